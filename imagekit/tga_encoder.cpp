// Truevision Targa, uncompressed, rows bottom-up as stored.
#include <vector>

#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "imagekit/pixel_rows.h"

namespace imagekit {

bool WriteTga(const Image& image, std::FILE* out) {
  if (!image.IsValid() || image.Width() > 65535 || image.Height() > 65535) return false;
  const bool trueColour = image.Bpp() == 24;
  const bool grey = image.IsGrey();
  const bool colourMapped = !trueColour && !grey;
  const auto& palette = image.Palette();

  ByteStream s(out);
  s.Byte(0);                              // no image id
  s.Byte(colourMapped ? 1 : 0);           // colour map present
  s.Byte(trueColour ? 2 : grey ? 3 : 1);  // true colour, grey or colour-mapped
  s.Le16(0);                              // first colour map entry
  s.Le16(colourMapped ? uint32_t(palette.size()) : 0);
  s.Byte(colourMapped ? 24 : 0);  // bits per colour map entry
  s.Le16(0);                      // x origin
  s.Le16(0);                      // y origin
  s.Le16(uint32_t(image.Width()));
  s.Le16(uint32_t(image.Height()));
  s.Byte(trueColour ? 24 : 8);
  s.Byte(0);  // bottom-left origin: the stored row order
  if (colourMapped) {
    for (const PaletteEntry& e : palette) {
      const uint8_t bgr[3] = {e.blue, e.green, e.red};
      s.Bytes(bgr, 3);
    }
  }
  const size_t rowBytes = size_t(image.Width()) * (trueColour ? 3 : 1);
  std::vector<uint8_t> scratch;
  for (int y = 0; y < image.Height() && s.Ok(); ++y) s.Bytes(BytePerPixelRow(image, y, scratch), rowBytes);
  return s.Ok() && FinishStream(out);
}

}  // namespace imagekit
