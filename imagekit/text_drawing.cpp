#include "imagekit/text_drawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "imagekit/font_source.h"
#include "imagekit/nearest_entry.h"
#include "platform/utf8_text.h"

namespace imagekit {

namespace {

// Splits UTF-8 text into lines of code points at CR, LF or CRLF. A byte that does not
// start a valid sequence stands for itself (Latin-1), so older single-byte texts still come out.
std::vector<std::u32string> SplitLines(const std::string& text) {
  std::vector<std::u32string> lines(1);
  const std::u32string characters = platform::DecodeUtf8(text);
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const char32_t c = characters[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < characters.size() && characters[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

// Loads a glyph as the text drawing uses it: hinted for bi-level output, with the
// synthetic bold or slant the face lacks. Returns false when the glyph does not load.
bool LoadGlyph(const OpenedFont& font, char32_t c) {
  FT_Face face = static_cast<FT_Face>(font.face);
  if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP) != 0)
    return false;
  if (font.slantOutlines) FT_GlyphSlot_Oblique(face->glyph);
  if (font.emboldenOutlines) FT_GlyphSlot_Embolden(face->glyph);
  return true;
}

int AdvancePixels(const OpenedFont& font) {
  return int((static_cast<FT_Face>(font.face)->glyph->advance.x + 32) >> 6);
}

// The requested font and, for each character its face lacks, the face that stands in for
// it, as the platform's text drawing links fonts: same size and style, same baseline. The
// lines keep the requested font's height. Lives for one measuring or drawing.
class LinkedFont {
 public:
  bool Open(const FontSpec& spec) {
    spec_ = spec;
    if (!OpenFont(spec, main_)) return false;
    const FT_Face face = static_cast<FT_Face>(main_.face);
    // A face without a Unicode map (a symbol font) is taken as it is.
    links_ = face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_UNICODE;
    return true;
  }

  const OpenedFont& Main() const { return main_; }

  // The font that draws `c`: the requested one unless its face lacks `c` and another
  // installed face holds it. Control characters stay with the requested font.
  const OpenedFont& For(char32_t c) {
    if (!links_ || c < 0x20 || (c >= 0x7F && c < 0xA0) ||
        FT_Get_Char_Index(static_cast<FT_Face>(main_.face), FT_ULong(c)) != 0)
      return main_;
    auto found = fallbacks_.find(c);
    if (found == fallbacks_.end()) {
      OpenedFont fallback;
      found = fallbacks_.emplace(c, OpenFallbackFont(spec_, c, fallback) ? fallback : main_).first;
    }
    return found->second;
  }

 private:
  FontSpec spec_;
  OpenedFont main_;
  bool links_ = false;
  std::map<char32_t, OpenedFont> fallbacks_;
};

int64_t LineWidth(LinkedFont& font, const std::u32string& line) {
  int64_t width = 0;
  for (char32_t c : line) {
    const OpenedFont& drawing = font.For(c);
    if (LoadGlyph(drawing, c)) width += AdvancePixels(drawing);
  }
  return width;
}

TextExtent Measure(LinkedFont& font, const std::vector<std::u32string>& lines) {
  int64_t width = 0;
  for (const std::u32string& line : lines) width = std::max(width, LineWidth(font, line));
  const int64_t height = int64_t(lines.size()) * font.Main().lineHeight;
  constexpr int64_t kLargest = std::numeric_limits<int>::max();
  return TextExtent{int(std::min(width, kLargest)), int(std::min(height, kLargest))};
}

// Paints the image pixels under set mask pixels. Works in mask coordinates (x from the
// mask's left edge, y from its top row) and visits only the part of the mask that lies
// inside the image, so huge or far-off text costs nothing beyond what is visible.
class MaskPainter {
 public:
  MaskPainter(Image& image, int64_t left, int64_t top, int64_t width, int64_t height, PaletteEntry colour)
      : image_(image),
        left_(left),
        top_(top),
        visibleLeft_(std::max<int64_t>(0, -left)),
        visibleTop_(std::max<int64_t>(0, -top)),
        visibleRight_(std::min<int64_t>(width, image.Width() - left)),
        visibleBottom_(std::min<int64_t>(height, image.Height() - top)),
        colour_(colour) {
    if (image.Bpp() != 24) {
      NearestEntry nearest(image.Palette().data(), int(image.Palette().size()));
      index_ = nearest.Search(colour.blue, colour.green, colour.red);
    }
  }

  bool Touches(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
    return left < visibleRight_ && right > visibleLeft_ && top < visibleBottom_ && bottom > visibleTop_;
  }

  void FillRect(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    for (int64_t y = std::max(top, visibleTop_); y < std::min(bottom, visibleBottom_); ++y)
      for (int64_t x = std::max(left, visibleLeft_); x < std::min(right, visibleRight_); ++x) Paint(x, y);
  }

  // A bi-level (or grey) glyph bitmap whose top-left pixel lies at (left, top).
  void PaintBitmap(const FT_Bitmap& bitmap, int64_t left, int64_t top) {
    const int64_t firstRow = std::max<int64_t>(0, visibleTop_ - top);
    const int64_t endRow = std::min<int64_t>(bitmap.rows, visibleBottom_ - top);
    const int64_t firstColumn = std::max<int64_t>(0, visibleLeft_ - left);
    const int64_t endColumn = std::min<int64_t>(bitmap.width, visibleRight_ - left);
    for (int64_t r = firstRow; r < endRow; ++r) {
      const unsigned char* row = bitmap.buffer + r * bitmap.pitch;
      for (int64_t c = firstColumn; c < endColumn; ++c) {
        const bool set =
            bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1 : row[c] != 0;
        if (set) Paint(left + c, top + r);
      }
    }
  }

 private:
  // (x, y) is inside the visible part.
  void Paint(int64_t x, int64_t y) {
    const int px = int(left_ + x);
    const int row = image_.Height() - 1 - int(top_ + y);
    if (image_.Bpp() == 24) {
      uint8_t* p = image_.Row(row) + 3 * size_t(px);
      p[0] = colour_.blue;
      p[1] = colour_.green;
      p[2] = colour_.red;
    } else {
      image_.SetPixelIndex(px, row, index_);
    }
  }

  Image& image_;
  int64_t left_, top_;
  int64_t visibleLeft_, visibleTop_, visibleRight_, visibleBottom_;
  PaletteEntry colour_;
  uint8_t index_ = 0;
};

}  // namespace

TextExtent MeasureText(const std::string& utf8Text, const FontSpec& spec) {
  LinkedFont font;
  if (!font.Open(spec)) return TextExtent{};
  return Measure(font, SplitLines(utf8Text));
}

bool DrawText(Image& image, int x, int y, const std::string& utf8Text, PaletteEntry colour,
              const FontSpec& spec) {
  if (!image.IsValid()) {
    image.SetLastError("DrawText: no image");
    return false;
  }
  LinkedFont font;
  if (!font.Open(spec)) {
    image.SetLastError("DrawText: no font");
    return false;
  }
  const std::vector<std::u32string> lines = SplitLines(utf8Text);
  const TextExtent extent = Measure(font, lines);
  // The mask's bottom row lands on row y.
  const int64_t maskTop = int64_t(y) - extent.height + 1;
  MaskPainter painter(image, x, maskTop, int64_t(extent.width) + extent.height, extent.height, colour);
  const OpenedFont& main = font.Main();
  FT_Face mainFace = static_cast<FT_Face>(main.face);
  const double unitsToPixels = mainFace->size->metrics.y_scale / 65536.0 / 64.0;
  const int underlineOffset = int(std::lround(-mainFace->underline_position * unitsToPixels));
  const int underlineThickness = std::max(1, int(std::lround(mainFace->underline_thickness * unitsToPixels)));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int64_t baseline = int64_t(i) * main.lineHeight + main.ascent;
    int64_t pen = 0;
    for (char32_t c : lines[i]) {
      const OpenedFont& drawing = font.For(c);
      if (!LoadGlyph(drawing, c)) continue;
      FT_Face face = static_cast<FT_Face>(drawing.face);
      // Only glyphs that reach the visible part are rendered.
      FT_BBox box;
      FT_Outline_Get_CBox(&face->glyph->outline, &box);
      if (painter.Touches(pen + (box.xMin >> 6) - 1, baseline - ((box.yMax + 63) >> 6) - 1,
                          pen + ((box.xMax + 63) >> 6) + 1, baseline - (box.yMin >> 6) + 1) &&
          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
        painter.PaintBitmap(face->glyph->bitmap, pen + face->glyph->bitmap_left,
                            baseline - face->glyph->bitmap_top);
      }
      pen += AdvancePixels(drawing);
    }
    if (spec.underline) {
      const int64_t top = baseline + underlineOffset - underlineThickness / 2;
      painter.FillRect(0, top, pen, top + underlineThickness);
    }
  }
  return true;
}

}  // namespace imagekit
