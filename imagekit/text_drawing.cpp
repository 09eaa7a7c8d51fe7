#include "imagekit/text_drawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imagekit/font_source.h"
#include "imagekit/nearest_entry.h"

namespace imagekit {

namespace {

// Splits UTF-8 text into lines of code points. A byte that does not start a valid
// sequence stands for itself (Latin-1), so older single-byte texts still come out.
std::vector<std::u32string> SplitLines(const std::string& text) {
  std::vector<std::u32string> lines(1);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    char32_t c = *p;
    int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (length > 1 && end - p >= length) {
      char32_t value = c & (0xFF >> (length + 1));
      bool valid = true;
      for (int i = 1; i < length; ++i) {
        valid = valid && (p[i] & 0xC0) == 0x80;
        value = value << 6 | (p[i] & 0x3F);
      }
      static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
      if (valid && value >= kSmallest[length] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF)) {
        c = value;
      } else {
        length = 1;
      }
    } else {
      length = 1;
    }
    p += length;
    if (c == '\r' || c == '\n') {
      if (c == '\r' && p < end && *p == '\n') ++p;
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

int LineWidth(const OpenedFont& font, const std::u32string& line) {
  int width = 0;
  for (char32_t c : line)
    if (LoadGlyph(font, c)) width += AdvancePixels(font);
  return width;
}

TextExtent Measure(const OpenedFont& font, const std::vector<std::u32string>& lines) {
  TextExtent extent;
  for (const std::u32string& line : lines) extent.width = std::max(extent.width, LineWidth(font, line));
  extent.height = int(lines.size()) * font.lineHeight;
  return extent;
}

// Paints image pixels inside the mask's rectangle (picture coordinates, rows from the
// top) and inside the image.
class MaskPainter {
 public:
  MaskPainter(Image& image, int left, int top, int width, int height, PaletteEntry colour)
      : image_(image), left_(left), top_(top), right_(left + width), bottom_(top + height), colour_(colour) {
    if (image.Bpp() != 24) {
      NearestEntry nearest(image.Palette().data(), int(image.Palette().size()));
      index_ = nearest.Search(colour.blue, colour.green, colour.red);
    }
  }

  // (x, y) relative to the mask's top-left corner.
  void Paint(int x, int y) {
    const int px = left_ + x;
    const int py = top_ + y;
    if (px < left_ || px >= right_ || py < top_ || py >= bottom_) return;
    if (px < 0 || px >= image_.Width() || py < 0 || py >= image_.Height()) return;
    const int row = image_.Height() - 1 - py;
    if (image_.Bpp() == 24) {
      uint8_t* p = image_.Row(row) + 3 * size_t(px);
      p[0] = colour_.blue;
      p[1] = colour_.green;
      p[2] = colour_.red;
    } else {
      image_.SetPixelIndex(px, row, index_);
    }
  }

 private:
  Image& image_;
  int left_, top_, right_, bottom_;
  PaletteEntry colour_;
  uint8_t index_ = 0;
};

void PaintBitmap(MaskPainter& painter, const FT_Bitmap& bitmap, int left, int top) {
  for (unsigned r = 0; r < bitmap.rows; ++r) {
    const unsigned char* row = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
    for (unsigned c = 0; c < bitmap.width; ++c) {
      const bool set =
          bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1 : row[c] != 0;
      if (set) painter.Paint(left + int(c), top + int(r));
    }
  }
}

}  // namespace

TextExtent MeasureText(const std::string& utf8Text, const FontSpec& spec) {
  OpenedFont font;
  if (!OpenFont(spec, font)) return TextExtent{};
  return Measure(font, SplitLines(utf8Text));
}

bool DrawText(Image& image, int x, int y, const std::string& utf8Text, PaletteEntry colour,
              const FontSpec& spec) {
  if (!image.IsValid()) {
    image.SetLastError("DrawText: no image");
    return false;
  }
  OpenedFont font;
  if (!OpenFont(spec, font)) {
    image.SetLastError("DrawText: no font");
    return false;
  }
  const std::vector<std::u32string> lines = SplitLines(utf8Text);
  const TextExtent extent = Measure(font, lines);
  // The mask's bottom row lands on row y.
  const int maskTop = y - extent.height + 1;
  MaskPainter painter(image, x, maskTop, extent.width + extent.height, extent.height, colour);
  FT_Face face = static_cast<FT_Face>(font.face);
  const double unitsToPixels = face->size->metrics.y_scale / 65536.0 / 64.0;
  const int underlineOffset = int(std::lround(-face->underline_position * unitsToPixels));
  const int underlineThickness = std::max(1, int(std::lround(face->underline_thickness * unitsToPixels)));
  for (size_t i = 0; i < lines.size(); ++i) {
    const int baseline = int(i) * font.lineHeight + font.ascent;
    int pen = 0;
    for (char32_t c : lines[i]) {
      if (!LoadGlyph(font, c)) continue;
      if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO) == 0) {
        PaintBitmap(painter, face->glyph->bitmap, pen + face->glyph->bitmap_left,
                    baseline - face->glyph->bitmap_top);
      }
      pen += AdvancePixels(font);
    }
    if (spec.underline) {
      const int top = baseline + underlineOffset - underlineThickness / 2;
      for (int r = 0; r < underlineThickness; ++r)
        for (int c = 0; c < pen; ++c) painter.Paint(c, top + r);
    }
  }
  return true;
}

}  // namespace imagekit
