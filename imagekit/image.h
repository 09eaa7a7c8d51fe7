// The imaging kit's image object: a device-independent bitmap in memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagekit/pixel_buffer.h"

namespace imagekit {

// One palette entry, in the byte order of a BMP colour table.
struct PaletteEntry {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// The palette as a BMP colour table: blue, green, red and 0 for each entry.
std::vector<uint8_t> ColourTable(const std::vector<PaletteEntry>& palette);
// The entry a colour table holds at entry: blue, green, red (a fourth byte is not read).
inline PaletteEntry ColourTableEntry(const uint8_t* entry) {
  return PaletteEntry{entry[0], entry[1], entry[2], 0};
}

// Width x height pixels of 1, 4, 8 (palette) or 24 (blue, green, red) bits.
// Rows are stored bottom-up, each padded to a multiple of 4 bytes: Row(0) is the
// bottom row of the picture, exactly as in a BMP file. Palette images always carry
// 2^bpp palette entries (zero-filled until set).
//
// Owns its pixels. Not thread-safe; one thread at a time. Operations that can fail
// return false and leave a reason in LastError().
class Image {
 public:
  // Largest pixel buffer Create accepts (PixelBytesFor: rows with their padding).
  static constexpr uint64_t kMaxMemory = 268435456;

  Image() = default;

  // Replaces whatever the object held by a new image with all pixels 0 and a zeroed
  // palette. Refuses a width or height of 0 or less and images over kMaxMemory.
  bool Create(int width, int height, int bpp);
  // As Create (same refusals and messages), but the pixels are left unset: only for
  // callers that write every byte of every row, padding included, right after.
  bool CreateForOverwrite(int width, int height, int bpp);
  // Makes the image a view of rows that someone else owns, laid out as this class lays
  // out its own (bottom-up, RowBytesFor(width, bpp) bytes a row), instead of a copy.
  // The rows must stay valid, and are changed in place, while the image uses them:
  // until the next Create, Destroy or Borrow, or an operation that builds a new raster.
  // Same refusals as Create; 1, 4 and 8 bits get a zeroed palette.
  bool Borrow(uint8_t* rows, int width, int height, int bpp);
  void Destroy();

  bool IsValid() const { return borrowed_ != nullptr || !pixels_.empty(); }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Bpp() const { return bpp_; }
  bool IsGrey() const;  // 8 bits whose palette is the ramp i -> (i, i, i)

  // Bytes per stored row: the bits of a row padded to whole 4-byte words.
  int RowBytes() const { return rowBytes_; }
  static int RowBytesFor(int width, int bpp);
  // The pixel buffer of a width x height image: padded rows, so a 1-pixel-wide image
  // counts 4 bytes a row. Exact for any int sizes of 1 or more.
  static uint64_t PixelBytesFor(int64_t width, int64_t height, int bpp);
  // Owned pixels are allocated as exactly these bytes, so borrowed or not, this is the raster.
  // Owned pixels count by what is held, so an image whose buffer was moved away reports
  // none rather than its old shape.
  size_t ImageBytes() const { return borrowed_ != nullptr ? size_t(rowBytes_) * height_ : pixels_.size(); }

  // Row y counted from the bottom of the picture (storage order).
  uint8_t* Row(int y) { return Bits() + size_t(y) * rowBytes_; }
  const uint8_t* Row(int y) const { return Bits() + size_t(y) * rowBytes_; }
  uint8_t* Bits() { return borrowed_ != nullptr ? borrowed_ : pixels_.data(); }
  const uint8_t* Bits() const { return borrowed_ != nullptr ? borrowed_ : pixels_.data(); }

  // Palette of a 1/4/8-bit image; empty for 24 bits.
  std::vector<PaletteEntry>& Palette() { return palette_; }
  const std::vector<PaletteEntry>& Palette() const { return palette_; }
  void SetGreyPalette();  // entry i = (i, i, i) over all entries

  // Palette index of a pixel (x from the left, y from the bottom); 0 for 24 bits.
  uint8_t PixelIndex(int x, int y) const;
  void SetPixelIndex(int x, int y, uint8_t index);
  // Colour of a pixel through the palette for palette images.
  PaletteEntry PixelColor(int x, int y) const;

  // Resolution in dots per inch; a value of 0 or less is stored as 96.
  void SetXDpi(int dpi);
  void SetYDpi(int dpi);
  int XDpi() const { return xDpi_; }
  int YDpi() const { return yDpi_; }
  // platform::PixelsPerMetre of the resolution
  int XPixelsPerMeter() const;
  int YPixelsPerMeter() const;

  const std::string& LastError() const { return lastError_; }
  void SetLastError(std::string text) { lastError_ = std::move(text); }

  // Takes over another image's pixels, palette and size (resolution kept); used by
  // operations that build a new raster and then swap it in.
  void Transfer(Image& other);

 private:
  // How Allocate provides the pixels: zeroed, unset (for overwriting) or not at all (Borrow).
  enum class Pixels { kZeroed, kUnset, kNone };

  // Checks the size (false with the reason set) and sets width, height, bpp and row bytes.
  bool Shape(int width, int height, int bpp);
  // Replaces what the image held by the shape, a zeroed palette and the pixels.
  bool Allocate(int width, int height, int bpp, Pixels pixels);

  int width_ = 0;
  int height_ = 0;
  int bpp_ = 0;
  int rowBytes_ = 0;
  int xDpi_ = 96;
  int yDpi_ = 96;
  PixelBuffer pixels_;
  uint8_t* borrowed_ = nullptr;  // rows of someone else's (Borrow), else pixels_
  std::vector<PaletteEntry> palette_;
  std::string lastError_;
};

}  // namespace imagekit
