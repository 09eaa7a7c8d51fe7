// The generated looks of a button icon: the disabled look, the grey copy and the darker
// copy, each computed pixel by pixel from the icon's 32-bit pixels. Pure functions on
// images; any thread.
#pragma once

#include <QImage>
#include <QRgb>

#include <array>

namespace app {

// 256 greys, entry i being 255 - i in all three channels (alpha 0). Built once per
// process on first use.
using GreyRamp = std::array<QRgb, 256>;
const GreyRamp& DisabledGreyRamp();

// The disabled look through `ramp`: each pixel's channel mean m = (r + g + b) / 3 becomes
// its grey, ramp[255 - m] (with index 1 where that gives 0, so white turns 254); alpha is
// kept, and a fully transparent black pixel keeps its exact value. A null icon gives a null
// image.
QImage MakeDisabledIcon(const QImage& icon, const GreyRamp& ramp);
// MakeDisabledIcon with DisabledGreyRamp().
QImage BuildDisabledIcon(const QImage& icon);

// Grey copy: black stays black, any other colour becomes grey g, the integer part of
// 0.587 green + 0.114 blue + 0.299 red. Alpha is kept. Null in, null out.
QImage MakeGreyIcon(const QImage& icon);
// Darker copy: DarkenRgb of each pixel with factor 0.25; black stays black, alpha is kept.
QImage MakeDarkerIcon(const QImage& icon);

// Each channel v becomes the integer part of v - v * factor; a factor not above 0 or above 1
// returns the colour unchanged. The alpha of `colour` is carried over.
QRgb DarkenRgb(QRgb colour, double factor);

}  // namespace app
