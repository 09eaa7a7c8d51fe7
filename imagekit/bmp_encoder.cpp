// Windows BMP: the image's own storage layout, so rows go out as they are.
#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"

namespace imagekit {

bool WriteBmp(const Image& image, std::FILE* out) {
  if (!image.IsValid()) return false;
  constexpr uint32_t kFileHeaderBytes = 14;
  constexpr uint32_t kInfoHeaderBytes = 40;
  const uint32_t paletteBytes = uint32_t(image.Palette().size()) * 4;
  const uint32_t offBits = kFileHeaderBytes + kInfoHeaderBytes + paletteBytes;
  const uint64_t fileBytes = uint64_t(offBits) + image.ImageBytes();
  if (fileBytes > 0xFFFFFFFFu) return false;

  ByteStream s(out);
  s.Bytes("BM", 2);
  s.Le32(uint32_t(fileBytes));
  s.Le32(0);  // reserved
  s.Le32(offBits);

  s.Le32(kInfoHeaderBytes);
  s.Le32(uint32_t(image.Width()));
  s.Le32(uint32_t(image.Height()));  // positive: bottom-up rows
  s.Le16(1);                         // planes
  s.Le16(uint32_t(image.Bpp()));
  s.Le32(0);  // BI_RGB
  s.Le32(uint32_t(image.ImageBytes()));
  s.Le32(uint32_t(image.XPixelsPerMeter()));
  s.Le32(uint32_t(image.YPixelsPerMeter()));
  s.Le32(uint32_t(image.Palette().size()));  // colours used
  s.Le32(0);                                 // all colours important

  for (const PaletteEntry& e : image.Palette()) {
    const uint8_t quad[4] = {e.blue, e.green, e.red, 0};
    s.Bytes(quad, 4);
  }
  s.Bytes(image.Bits(), image.ImageBytes());
  return s.Ok() && FinishStream(out);
}

}  // namespace imagekit
