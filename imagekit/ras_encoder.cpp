// Sun raster, standard type: big-endian header, rows top-down padded to 16 bits.
#include <vector>

#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "imagekit/pixel_rows.h"

namespace imagekit {

bool WriteRas(const Image& image, std::FILE* out) {
  if (!image.IsValid()) return false;
  const bool trueColour = image.Bpp() == 24;
  const auto& palette = image.Palette();
  const size_t rowBytes = size_t(image.Width()) * (trueColour ? 3 : 1);
  const size_t padding = rowBytes & 1;
  const uint64_t dataBytes = uint64_t(rowBytes + padding) * uint64_t(image.Height());
  if (dataBytes > 0xFFFFFFFFu) return false;

  ByteStream s(out);
  s.Be32(0x59A66A95);  // magic
  s.Be32(uint32_t(image.Width()));
  s.Be32(uint32_t(image.Height()));
  s.Be32(trueColour ? 24 : 8);
  s.Be32(uint32_t(dataBytes));
  s.Be32(1);                   // standard type: 24-bit pixels as blue, green, red
  s.Be32(trueColour ? 0 : 1);  // colour map of equal red, green and blue parts
  s.Be32(trueColour ? 0 : uint32_t(palette.size() * 3));
  if (!trueColour) {
    std::vector<uint8_t> map;
    for (const PaletteEntry& e : palette) map.push_back(e.red);
    for (const PaletteEntry& e : palette) map.push_back(e.green);
    for (const PaletteEntry& e : palette) map.push_back(e.blue);
    s.Bytes(map.data(), map.size());
  }
  std::vector<uint8_t> scratch;
  for (int top = 0; top < image.Height() && s.Ok(); ++top) {
    s.Bytes(BytePerPixelRow(image, StoredRowFromTop(image, top), scratch), rowBytes);
    s.Zeros(padding);
  }
  return s.Ok() && FinishStream(out);
}

}  // namespace imagekit
