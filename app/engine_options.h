// The batch's translation of the settings into the image engine's codes: the format code
// of a format-list entry, the JPEG mode, the colour depth of a colour text and the TIFF
// compression code. No Qt and no state; any thread.
#pragma once

#include "app/settings_file.h"

#include <string>
#include <string_view>

namespace app {

struct FormatChoice {
  int formatCode = 4;     // IMG_FMT_ code; JPEG when the entry names no image extension
  bool textRoad = false;  // the entry names ".txt"
};

// Every known extension found after the entry's first character (case-sensitive) counts,
// in the order .tif .jpg .bmp .gif .png .pcx .wmf .emf .tga .jp2 .ras .jpc; the last
// image extension found wins, ".txt" picks the text road.
FormatChoice FormatFromEntry(std::string_view entry);

// IMG_JPEG_PROGRESSIVE unless JMod is 1; then IMG_JPEG_OPTIMIZED with JOpt 1, else
// IMG_JPEG_BASELINE.
int JpegModeFor(int jmod, int jopt);

struct ColourDepth {
  int bits = 24;
  bool grey = false;
};

// "256 Color" 8, "256 Grays" 8 grey, "16 Color" 4, "16 Grays" 4 grey, "B&W" 1, compared
// without regard to case; anything else 24.
ColourDepth ColourDepthFor(std::string_view colourText);

// The format's colour setting; empty for the metafile formats.
std::string ColourTextFor(const ImageSettings& settings, int formatCode);

// The engine's code for the TIFF page's compression index; JPEG for an unknown index.
int TiffCompressionCode(int compressIndex);

}  // namespace app
