// Text drawn onto an image with FreeType, faces found through fontconfig.
#pragma once

#include <string>

#include "imagekit/image.h"

namespace imagekit {

struct FontSpec {
  std::string face;  // family name; fontconfig's best match when not installed
  int height = 0;    // character cell height in pixels (> 0); below 0 an em height, as Windows takes it;
                     // beyond 16384 either way no font loads
  int weight = 400;  // 400 normal, 700 bold (600 and above are bold)
  bool italic = false;
  bool underline = false;
};

struct TextExtent {
  int width = 0;   // widest line
  int height = 0;  // all lines: line count times the cell height
};

// Size of the text (UTF-8; bytes that are not UTF-8 are read as Latin-1). Lines are
// separated by "\r\n", "\n" or "\r". An empty text is one empty line. A zero extent
// when no font loads. Any thread.
//
// A character the font's face lacks is measured and drawn in the installed face that
// stands in for it (OpenFallbackFont), at the same size and style and on the same
// baseline, so a text in any script shows; control characters, and characters no face
// holds, keep the font's own missing-glyph shape. Lines keep the font's cell height.
TextExtent MeasureText(const std::string& utf8Text, const FontSpec& font);

// Renders the text as a white-on-black mask as high as the measured text and as wide as
// its width plus its height, places the mask's left edge at x and its bottom row at
// row y counted from the top of the image, and paints every image pixel under a
// non-black mask pixel in `colour` (no blending; glyphs are rendered bi-level). Mask
// pixels outside the image are dropped. On a palette image the nearest palette entry is
// used. False (image unchanged) when there is no image or no font loads. Any thread;
// one thread per image.
bool DrawText(Image& image, int x, int y, const std::string& utf8Text, PaletteEntry colour,
              const FontSpec& font);

}  // namespace imagekit
