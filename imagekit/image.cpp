/*
 * Implements Image. Create, CreateForOverwrite and Borrow all go through Allocate, which empties
 * the object, lets Shape check the size and set the shape fields, then provides pixels and a
 * palette of 2^bpp entries. Pixel access addresses bottom-up padded rows through Row, with 1- and
 * 4-bit indices packed leftmost pixel in the high bits. On failure the object is left empty and
 * LastError holds the reason.
 */
#include "imagekit/image.h"

#include <cmath>
#include <new>
#include <utility>

#include "imagekit/kit_messages.h"
#include "platform/bmp_layout.h"
#include "platform/resolution_units.h"

namespace imagekit {

std::vector<uint8_t> ColourTable(const std::vector<PaletteEntry>& palette) {
  std::vector<uint8_t> table;
  table.reserve(palette.size() * 4);
  for (const PaletteEntry& e : palette) table.insert(table.end(), {e.blue, e.green, e.red, 0});
  return table;
}

bool Image::Create(int width, int height, int bpp) { return Allocate(width, height, bpp, Pixels::kZeroed); }

bool Image::CreateForOverwrite(int width, int height, int bpp) {
  return Allocate(width, height, bpp, Pixels::kUnset);
}

int Image::RowBytesFor(int width, int bpp) { return int(platform::bmp::PaddedRowBytes(width, bpp)); }

uint64_t Image::PixelBytesFor(int64_t width, int64_t height, int bpp) {
  return uint64_t(platform::bmp::PaddedRowBytes(width, bpp)) * uint64_t(height);
}

bool Image::Shape(int width, int height, int bpp) {
  if (width <= 0 || height <= 0) {
    SetLastError(kMessageBadSize);
    return false;
  }
  // Any other depth becomes 24 bits rather than being refused: a request for 32 bits gives a
  // 24-bit image.
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) bpp = 24;
  // Refuse before multiplying into a size_t that could wrap; row padding counts, since
  // it is allocated too.
  if (PixelBytesFor(width, height, bpp) > kMaxMemory) {
    SetLastError(kMessageTooLarge);
    return false;
  }
  width_ = width;
  height_ = height;
  bpp_ = bpp;
  rowBytes_ = RowBytesFor(width, bpp);
  return true;
}

bool Image::Allocate(int width, int height, int bpp, Pixels pixels) {
  Destroy();
  if (!Shape(width, height, bpp)) return false;
  // Shape has already capped the padded size at kMaxMemory, so this size_t product stays in range.
  const size_t bytes = size_t(rowBytes_) * size_t(height_);
  try {
    if (pixels == Pixels::kZeroed) pixels_.assign(bytes, 0);
    // For kNone no pixels are provided: pixels_ stays empty after Destroy, and Borrow supplies the
    // rows.
    if (pixels == Pixels::kUnset) pixels_.resize(bytes);
    // 1, 4 and 8 bits get 2, 16 and 256 zeroed entries; 24 bits gets an empty palette.
    palette_.assign(bpp_ <= 8 ? size_t(1) << bpp_ : 0, PaletteEntry{});
  } catch (const std::bad_alloc&) {
    Destroy();
    SetLastError(kMessageNoMemory);
    return false;
  }
  return true;
}

bool Image::Borrow(uint8_t* rows, int width, int height, int bpp) {
  if (rows == nullptr) {
    Destroy();
    SetLastError("no pixels");
    return false;
  }
  if (!Allocate(width, height, bpp, Pixels::kNone)) return false;
  borrowed_ = rows;
  return true;
}

void Image::Destroy() {
  PixelBuffer().swap(pixels_);
  borrowed_ = nullptr;
  palette_.clear();
  width_ = height_ = bpp_ = rowBytes_ = 0;
}

bool Image::IsGrey() const {
  if (bpp_ != 8 || palette_.size() != 256) return false;
  for (size_t i = 0; i < palette_.size(); ++i) {
    const PaletteEntry& e = palette_[i];
    // Entry i must equal (i, i, i); the size check above keeps i within 0..255.
    if (e.red != i || e.green != i || e.blue != i) return false;
  }
  return true;
}

void Image::SetGreyPalette() {
  const size_t n = palette_.size();
  for (size_t i = 0; i < n; ++i) {
    // Spreads levels evenly from 0 to 255: with 16 entries, entry 5 is 5 * 255 / 15 = 85. With 2
    // entries the levels are 0 and 255.
    const uint8_t level = n > 1 ? uint8_t(i * 255 / (n - 1)) : 0;
    palette_[i] = PaletteEntry{level, level, level, 0};
  }
}

uint8_t Image::PixelIndex(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (bpp_) {
    case 1:
      // Eight pixels a byte, leftmost in bit 7: for x = 10 this reads byte 1, shifted right by 5.
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      // Two pixels a byte: even x is the high nibble and odd x the low nibble.
      return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8:
      return row[x];
    default:
      return 0;
  }
}

void Image::SetPixelIndex(int x, int y, uint8_t index) {
  uint8_t* row = Row(y);
  switch (bpp_) {
    case 1: {
      const uint8_t mask = uint8_t(0x80 >> (x & 7));
      // Only bit 0 of index is stored; the other seven pixels in the byte are kept.
      row[x >> 3] = (index & 1) ? (row[x >> 3] | mask) : (row[x >> 3] & ~mask);
      break;
    }
    case 4:
      row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | (index & 0x0F))
                            : uint8_t((row[x >> 1] & 0x0F) | (index << 4));
      break;
    case 8:
      row[x] = index;
      break;
    default:
      break;
  }
}

PaletteEntry Image::PixelColor(int x, int y) const {
  if (bpp_ == 24) {
    const uint8_t* p = Row(y) + size_t(x) * 3;
    return PaletteEntry{p[0], p[1], p[2], 0};
  }
  return palette_[PixelIndex(x, y)];
}

void Image::SetXDpi(int dpi) { xDpi_ = dpi <= 0 ? 96 : dpi; }
void Image::SetYDpi(int dpi) { yDpi_ = dpi <= 0 ? 96 : dpi; }
int Image::XPixelsPerMeter() const { return platform::PixelsPerMetre(xDpi_); }
int Image::YPixelsPerMeter() const { return platform::PixelsPerMetre(yDpi_); }

// The old pixels and palette move into other, whose Destroy then drops them. Resolution and
// LastError stay as they were.
void Image::Transfer(Image& other) {
  pixels_.swap(other.pixels_);
  std::swap(borrowed_, other.borrowed_);
  palette_.swap(other.palette_);
  width_ = other.width_;
  height_ = other.height_;
  bpp_ = other.bpp_;
  rowBytes_ = other.rowBytes_;
  other.Destroy();
}

}  // namespace imagekit
