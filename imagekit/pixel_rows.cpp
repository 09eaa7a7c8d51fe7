/*
 * Turns one stored row of any depth into one-byte palette indices or blue, green, red triples for
 * the encoders. BytePerPixelRow reuses UnpackIndices for depths below 8 bits, while RowToBgr
 * copies 24-bit rows whole and looks each palette pixel up through PixelIndex.
 */
#include "imagekit/pixel_rows.h"

#include <cstring>

namespace imagekit {

void UnpackIndices(const Image& image, int y, uint8_t* out) {
  const uint8_t* row = image.Row(y);
  const int width = image.Width();
  switch (image.Bpp()) {
    case 1:
      // The leftmost pixel sits in the high bit: x = 9 reads bit 6 of byte 1.
      for (int x = 0; x < width; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
      break;
    case 4:
      // Even x takes the high nibble, odd x the low one.
      for (int x = 0; x < width; ++x) out[x] = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
      break;
    case 8:
      std::memcpy(out, row, size_t(width));
      break;
    default:
      std::memset(out, 0, size_t(width));
      break;
  }
}

const uint8_t* BytePerPixelRow(const Image& image, int y, std::vector<uint8_t>& scratch) {
  // Rows of 8 and 24 bits already hold a byte per pixel, so they are returned without copying.
  if (image.Bpp() >= 8) return image.Row(y);
  scratch.resize(size_t(image.Width()));
  UnpackIndices(image, y, scratch.data());
  return scratch.data();
}

void RowToBgr(const Image& image, int y, uint8_t* out) {
  const int width = image.Width();
  if (image.Bpp() == 24) {
    std::memcpy(out, image.Row(y), size_t(width) * 3);
    return;
  }
  const auto& palette = image.Palette();
  for (int x = 0; x < width; ++x) {
    const PaletteEntry& e = palette[image.PixelIndex(x, y)];
    out[3 * x] = e.blue;
    out[3 * x + 1] = e.green;
    out[3 * x + 2] = e.red;
  }
}

}  // namespace imagekit
