#include "engine/bitmap_import.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imagekit/kit_messages.h"
#include "platform/bmp_layout.h"
#include "platform/resolution_units.h"

namespace engine {

namespace {

namespace bmp = platform::bmp;

int32_t ReadI32(const uint8_t* p) { return int32_t(bmp::GetLe32(p)); }

// What the import needs of either header kind.
struct DibHeader {
  int64_t headerBytes = 0;
  int64_t width = 0;
  int64_t height = 0;
  int bits = 0;
  uint32_t compression = 0;
  int32_t xPixelsPerMeter = 0;
  int32_t yPixelsPerMeter = 0;
  uint32_t coloursUsed = 0;
  int paletteEntryBytes = bmp::kColourEntryBytes;
};

bool ReadHeader(const uint8_t* data, int64_t size, DibHeader& h, std::string& error) {
  if (size < 4) {
    error = "bitmap header is truncated";
    return false;
  }
  h.headerBytes = bmp::GetLe32(data);
  if (h.headerBytes > size) {
    error = "bitmap header is truncated";
    return false;
  }
  if (h.headerBytes == bmp::kCoreHeaderBytes) {
    // The old 12-byte header: 16-bit sizes, no compression, 3-byte colour entries.
    h.width = bmp::GetLe16(data + bmp::kCoreWidthAt);
    h.height = bmp::GetLe16(data + bmp::kCoreHeightAt);
    h.bits = bmp::GetLe16(data + bmp::kCoreBitCountAt);
    h.paletteEntryBytes = bmp::kCoreColourEntryBytes;
    return true;
  }
  if (h.headerBytes < bmp::kInfoHeaderBytes) {
    error = "unsupported bitmap header size";
    return false;
  }
  h.width = ReadI32(data + bmp::kWidthAt);
  h.height = ReadI32(data + bmp::kHeightAt);
  h.bits = bmp::GetLe16(data + bmp::kBitCountAt);
  h.compression = bmp::GetLe32(data + bmp::kCompressionAt);
  h.xPixelsPerMeter = ReadI32(data + bmp::kXPixelsPerMetreAt);
  h.yPixelsPerMeter = ReadI32(data + bmp::kYPixelsPerMetreAt);
  h.coloursUsed = bmp::GetLe32(data + bmp::kColoursUsedAt);
  return true;
}

int DpiFromPixelsPerMeter(int32_t ppm) { return ppm == 0 ? 72 : platform::DpiFromPixelsPerMetre(ppm); }

// Channel value of a bit-field pixel: the mask's highest bit lands on bit 7.
struct ChannelMask {
  uint32_t mask = 0;
  int shift = 0;  // right shift (negative: left shift)
  explicit ChannelMask(uint32_t m) : mask(m) {
    if (m == 0) return;
    int high = 31;
    while (!(m & (uint32_t(1) << high))) --high;
    shift = high - 7;
  }
  uint8_t Extract(uint32_t pixel) const {
    const uint32_t v = pixel & mask;
    return uint8_t((shift >= 0 ? v >> shift : v << -shift) & 0xFF);
  }
};

// Decodes BMP run-length data (8-bit or 4-bit indices) into a palette image, bottom row
// first. Stops at the end of the input, the end-of-bitmap code or the image's top;
// pixels past a row's end are dropped.
void DecodeRunLength(imagekit::Image& image, const uint8_t* data, int64_t size, bool fourBit) {
  const int width = image.Width();
  const int height = image.Height();
  int64_t pos = 0;
  int x = 0;
  int y = 0;
  auto put = [&](uint8_t index) {
    if (x < width) image.SetPixelIndex(x, y, index);
    if (x <= width) ++x;  // never grows past width + 1: everything beyond is dropped
  };
  while (y < height && pos + 2 <= size) {
    const uint8_t count = data[pos];
    const uint8_t value = data[pos + 1];
    pos += 2;
    if (count > 0) {
      for (int i = 0; i < count; ++i) {
        put(fourBit ? uint8_t((i & 1) ? value & 0x0F : value >> 4) : value);
      }
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      ++y;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      if (pos + 2 > size) return;
      x = int(std::min<int64_t>(int64_t(x) + data[pos], width));
      y += data[pos + 1];
      pos += 2;
    } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
      const int64_t bytes = fourBit ? (value + 1) / 2 : value;
      if (pos + bytes > size) return;
      for (int i = 0; i < value; ++i) {
        const uint8_t b = data[pos + (fourBit ? i / 2 : i)];
        put(fourBit ? uint8_t((i & 1) ? b & 0x0F : b >> 4) : b);
      }
      pos += (bytes + 1) & ~int64_t(1);
    }
  }
}

// 16-bit and 32-bit pixels through their channel masks into 24 bits.
void ConvertBitFields(imagekit::Image& image, const uint8_t* data, int bits, int64_t rowBytes,
                      const ChannelMask& red, const ChannelMask& green, const ChannelMask& blue) {
  for (int y = 0; y < image.Height(); ++y) {
    const uint8_t* src = data + y * rowBytes;
    uint8_t* dst = image.Row(y);
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t pixel = bits == 16 ? bmp::GetLe16(src + 2 * x) : bmp::GetLe32(src + 4 * x);
      dst[3 * x] = blue.Extract(pixel);
      dst[3 * x + 1] = green.Extract(pixel);
      dst[3 * x + 2] = red.Extract(pixel);
    }
  }
}

bool Refuse(imagekit::Image& image, const char* reason) {
  image.Destroy();
  image.SetLastError(reason);
  return false;
}

// The import; with inPlace (the same bytes as data, writable) 24-bit rows already in
// the kit's layout are taken as they are instead of being copied.
bool Import(imagekit::Image& image, const uint8_t* data, int size, uint8_t* inPlace) {
  image.Destroy();
  if (data == nullptr) return Refuse(image, "no bitmap header");
  const int64_t available = size < 0 ? 0 : size;
  DibHeader h;
  std::string error;
  if (!ReadHeader(data, available, h, error)) return Refuse(image, error.c_str());

  const bool palette = h.bits == 1 || h.bits == 4 || h.bits == 8;
  if (!palette && h.bits != 16 && h.bits != 24 && h.bits != 32) {
    return Refuse(image, "bit depth not supported");
  }
  // The image's size is refused before its pixel coding, so a bitmap that fails both
  // reports its size.
  const int kitBits = palette ? h.bits : 24;
  if (h.width <= 0 || h.height <= 0) {
    return Refuse(image, imagekit::kMessageBadSize);
  }
  if (imagekit::Image::PixelBytesFor(h.width, h.height, kitBits) > imagekit::Image::kMaxMemory) {
    return Refuse(image, imagekit::kMessageTooLarge);
  }
  if (palette &&
      !(h.compression == bmp::kCompressionNone || (h.bits == 8 && h.compression == bmp::kCompressionRle8) ||
        (h.bits == 4 && h.compression == bmp::kCompressionRle4))) {
    return Refuse(image, "compression type not supported");
  }
  if (h.bits == 32 && h.compression != bmp::kCompressionNone && h.compression != bmp::kCompressionBitFields) {
    return Refuse(image, "unknown compression");
  }

  // Where the colour table (or the masks) and the pixel rows begin.
  int64_t offset = h.headerBytes;
  int64_t paletteEntries = 0;
  if (palette) {
    paletteEntries = h.coloursUsed != 0 ? int64_t(h.coloursUsed) : int64_t(1) << h.bits;
    offset += paletteEntries * h.paletteEntryBytes;
  }
  const bool bitFields = h.compression == bmp::kCompressionBitFields && (h.bits == 16 || h.bits == 32);
  int64_t maskOffset = 0;
  if (bitFields) {
    // A larger header holds the masks itself; after a 40-byte header they follow it.
    const bool masksInHeader = h.headerBytes >= bmp::kInfoHeaderBytes + bmp::kBitFieldMaskBytes;
    maskOffset = masksInHeader ? bmp::kInfoHeaderBytes : h.headerBytes;
    if (!masksInHeader) offset += bmp::kBitFieldMaskBytes;
  }
  if (offset > available) return Refuse(image, "bitmap data is truncated");

  const bool runLength = palette && h.compression != bmp::kCompressionNone;
  const int64_t srcRowBytes = bmp::PaddedRowBytes(h.width, h.bits);
  const bool copiesRows = !runLength && !(h.bits == 24 && h.compression != bmp::kCompressionNone);
  if (copiesRows && srcRowBytes * h.height > available - offset) {
    return Refuse(image, "bitmap data is truncated");
  }

  // Uncompressed rows of the kit's own depth are copied over every byte below, or
  // taken where they are.
  const bool copiedWhole = copiesRows && h.bits != 16 && h.bits != 32;
  const bool borrowed = copiedWhole && h.bits == 24 && inPlace != nullptr;
  const bool created = borrowed      ? image.Borrow(inPlace + offset, int(h.width), int(h.height), kitBits)
                       : copiedWhole ? image.CreateForOverwrite(int(h.width), int(h.height), kitBits)
                                     : image.Create(int(h.width), int(h.height), kitBits);
  if (!created) {
    std::string reason = image.LastError();
    return Refuse(image, reason.c_str());
  }
  image.SetXDpi(DpiFromPixelsPerMeter(h.xPixelsPerMeter));
  image.SetYDpi(DpiFromPixelsPerMeter(h.yPixelsPerMeter));

  if (palette) {
    const int64_t copied = std::min<int64_t>(paletteEntries, int64_t(1) << h.bits);
    const uint8_t* table = data + h.headerBytes;
    for (int64_t i = 0; i < copied; ++i) {
      image.Palette()[size_t(i)] = imagekit::ColourTableEntry(table + i * h.paletteEntryBytes);
    }
  }

  const uint8_t* pixels = data + offset;
  const int64_t pixelBytes = available - offset;
  if (runLength) {
    DecodeRunLength(image, pixels, pixelBytes, h.bits == 4);
  } else if (h.bits == 16 || h.bits == 32) {
    uint32_t red = h.bits == 16 ? 0x7C00 : 0x00FF0000;
    uint32_t green = h.bits == 16 ? 0x03E0 : 0x0000FF00;
    uint32_t blue = h.bits == 16 ? 0x001F : 0x000000FF;
    if (bitFields) {
      red = bmp::GetLe32(data + maskOffset);
      green = bmp::GetLe32(data + maskOffset + 4);
      blue = bmp::GetLe32(data + maskOffset + 8);
    }
    ConvertBitFields(image, pixels, h.bits, srcRowBytes, ChannelMask(red), ChannelMask(green),
                     ChannelMask(blue));
  } else if (copiedWhole && !borrowed) {
    // Same row layout as the kit's image: one block copy.
    std::memcpy(image.Bits(), pixels, size_t(srcRowBytes * h.height));
  }
  // A 24-bit bitmap with a compression value stays black.
  return true;
}

}  // namespace

bool CreateFromDib(imagekit::Image& image, const uint8_t* header, int size) {
  return Import(image, header, size, nullptr);
}

bool ImportDibInPlace(imagekit::Image& image, uint8_t* header, int size) {
  return Import(image, header, size, header);
}

}  // namespace engine
