// Text drawn onto an image with FreeType, faces found through fontconfig.
#pragma once

#include <string>

#include "imagekit/image.h"

namespace imagekit {

struct FontSpec {
  std::string face;     // family name; fontconfig's best match when not installed
  int height = 0;       // character cell height in pixels (> 0)
  int weight = 400;     // 400 normal, 700 bold
  bool italic = false;
  bool underline = false;
};

struct TextExtent {
  int width = 0;   // widest line
  int height = 0;  // all lines
};

// Size of the text (lines separated by '\n'; "\r\n" counts as one break).
TextExtent MeasureText(const std::string& utf8Text, const FontSpec& font);

// Renders the text white on black as a mask as high as the measured text and as wide
// as its width plus its height, places the mask's left edge at x and its bottom row at
// row y counted from the top of the image, and paints every image pixel under a
// non-black mask pixel in `colour` (no blending). Pixels outside the image are dropped.
// On a palette image the nearest palette entry is used. False when no font loads.
bool DrawText(Image& image, int x, int y, const std::string& utf8Text, PaletteEntry colour,
              const FontSpec& font);

}  // namespace imagekit
