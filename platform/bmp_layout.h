// The Windows bitmap (BMP / DIB) layout as every layer writes or reads it: header sizes,
// field offsets, compression codes, little-endian fields and padded rows. Header-only, so
// that the PDF kit, the imaging kit and the engine share it without depending on each
// other.
#pragma once

#include <cstdint>
#include <cstring>

namespace platform::bmp {

inline constexpr int kFileHeaderBytes = 14;  // BITMAPFILEHEADER
inline constexpr int kInfoHeaderBytes = 40;  // BITMAPINFOHEADER
inline constexpr int kCoreHeaderBytes = 12;  // BITMAPCOREHEADER, the OS/2 form
inline constexpr int kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
// Red, green and blue masks of a bit-field bitmap: after a 40-byte header, or inside a
// header at least this much longer.
inline constexpr int kBitFieldMaskBytes = 12;
inline constexpr int kColourEntryBytes = 4;      // blue, green, red, 0 (RGBQUAD)
inline constexpr int kCoreColourEntryBytes = 3;  // blue, green, red (RGBTRIPLE)

// Offsets in the file header.
inline constexpr int kFileSizeAt = 2;
inline constexpr int kPixelOffsetAt = 10;

// Offsets in the information header.
inline constexpr int kWidthAt = 4;
inline constexpr int kHeightAt = 8;
inline constexpr int kBitCountAt = 14;
inline constexpr int kCompressionAt = 16;
inline constexpr int kXPixelsPerMetreAt = 24;
inline constexpr int kYPixelsPerMetreAt = 28;
inline constexpr int kColoursUsedAt = 32;
// In the core header.
inline constexpr int kCoreWidthAt = 4;
inline constexpr int kCoreHeightAt = 6;
inline constexpr int kCoreBitCountAt = 10;

// Compression codes.
inline constexpr uint32_t kCompressionNone = 0;  // BI_RGB
inline constexpr uint32_t kCompressionRle8 = 1;
inline constexpr uint32_t kCompressionRle4 = 2;
inline constexpr uint32_t kCompressionBitFields = 3;

inline void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}
inline uint16_t GetLe16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Bytes of one row of width pixels at bits per pixel, padded to 4 bytes.
inline constexpr int64_t PaddedRowBytes(int64_t width, int bits) {
  return (int64_t{bits} * width + 31) / 32 * 4;
}

// The fields of an uncompressed information header that differ between bitmaps.
struct InfoHeader {
  uint32_t width = 0;
  uint32_t height = 0;  // rows bottom-up
  uint32_t bitCount = 24;
  uint32_t imageBytes = 0;
  uint32_t xPixelsPerMetre = 0;
  uint32_t yPixelsPerMetre = 0;
  uint32_t coloursUsed = 0;
};

// Writes kInfoHeaderBytes at to: one plane, no compression, every colour important.
inline void WriteInfoHeader(uint8_t* to, const InfoHeader& h) {
  std::memset(to, 0, kInfoHeaderBytes);
  PutLe32(to, kInfoHeaderBytes);
  PutLe32(to + kWidthAt, h.width);
  PutLe32(to + kHeightAt, h.height);
  PutLe16(to + 12, 1);  // planes
  PutLe16(to + kBitCountAt, h.bitCount);
  PutLe32(to + 20, h.imageBytes);
  PutLe32(to + kXPixelsPerMetreAt, h.xPixelsPerMetre);
  PutLe32(to + kYPixelsPerMetreAt, h.yPixelsPerMetre);
  PutLe32(to + kColoursUsedAt, h.coloursUsed);
}

// Writes kFileHeaderBytes at to: "BM", the file's size and where its pixels start.
inline void WriteFileHeader(uint8_t* to, uint32_t fileBytes, uint32_t pixelOffset) {
  std::memset(to, 0, kFileHeaderBytes);
  to[0] = 'B';
  to[1] = 'M';
  PutLe32(to + kFileSizeAt, fileBytes);
  PutLe32(to + kPixelOffsetAt, pixelOffset);
}

}  // namespace platform::bmp
