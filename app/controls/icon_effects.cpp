/*
 * Each look is made by MapPixels, which converts the icon to unpremultiplied ARGB32 and rewrites
 * every pixel in place through a per-pixel rule; a null icon or a failed conversion gives a null
 * image. The disabled look maps each pixel through a 256-entry grey ramp built once as a
 * function-local static, whose initialisation C++ guards across threads.
 */
#include "app/controls/icon_effects.h"

namespace app {
namespace {

// Pixels are handled unpremultiplied, so that alpha stays what it was and the colour
// channels are the icon's own.
QImage AsArgb32(const QImage& icon) { return icon.convertToFormat(QImage::Format_ARGB32); }

template <typename PixelRule>
QImage MapPixels(const QImage& icon, PixelRule rule) {
  if (icon.isNull()) return {};
  QImage out = AsArgb32(icon);
  if (out.isNull()) return {};
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] = rule(row[x]);
  }
  return out;
}

}  // namespace

const GreyRamp& DisabledGreyRamp() {
  static const GreyRamp kRamp = [] {
    GreyRamp ramp{};
    // Entry i is 255 - i in each colour byte with alpha 0: entry 195 is grey 60.
    for (int i = 0; i < 256; ++i) ramp[i] = static_cast<QRgb>(255 - i) * 0x010101u;
    return ramp;
  }();
  return kRamp;
}

QImage MakeDisabledIcon(const QImage& icon, const GreyRamp& ramp) {
  return MapPixels(icon, [&ramp](QRgb pixel) -> QRgb {
    const int mean = (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
    const int alpha = qAlpha(pixel);
    // Only fully transparent black is skipped; other transparent pixels are still greyed.
    if (alpha == 0 && mean == 0) return pixel;
    int index = 255 - mean;
    // Mean 60 gives index 195 and grey 60; white, mean 255, gives index 0, moved to 1, so grey
    // 254.
    if (index == 0) index = 1;
    // The ramp's zero alpha is masked away and the pixel's own alpha put back.
    return (static_cast<QRgb>(alpha) << 24) | (ramp[index] & 0x00FFFFFFu);
  });
}

QImage BuildDisabledIcon(const QImage& icon) {
  if (icon.isNull()) return {};
  return MakeDisabledIcon(icon, DisabledGreyRamp());
}

QImage MakeGreyIcon(const QImage& icon) {
  return MapPixels(icon, [](QRgb pixel) -> QRgb {
    const QRgb colour = pixel & 0x00FFFFFFu;
    if (colour == 0) return pixel;
    // Summed in this order in double precision and truncated: (23,23,23) gives 22.
    const double sum = 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel) + 0.299 * qRed(pixel);
    // Red (255,0,0) gives 76.245, so grey 76.
    const int grey = static_cast<int>(sum);
    return qRgba(grey, grey, grey, qAlpha(pixel));
  });
}

QImage MakeDarkerIcon(const QImage& icon) {
  return MapPixels(icon, [](QRgb pixel) -> QRgb {
    if ((pixel & 0x00FFFFFFu) == 0) return pixel;
    // A channel of 200 becomes 150.
    return DarkenRgb(pixel, 0.25);
  });
}

QRgb DarkenRgb(QRgb colour, double factor) {
  if (factor <= 0.0 || factor > 1.0) return colour;
  // Truncation: a channel of 3 with factor 0.25 gives 2.25, so 2.
  auto darken = [factor](int v) { return static_cast<int>(v - v * factor); };
  return qRgba(darken(qRed(colour)), darken(qGreen(colour)), darken(qBlue(colour)), qAlpha(colour));
}

}  // namespace app
