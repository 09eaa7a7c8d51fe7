// ZSoft PCX version 5, run-length coded. Each plane of a scan line is coded on its own,
// so no run crosses a plane, which some readers require.
#include <algorithm>
#include <vector>

#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "imagekit/pixel_rows.h"

namespace imagekit {
namespace {

// A count byte has its top two bits set, so a single byte of that form needs a count too.
void WriteRunLengthPlane(ByteStream& s, const uint8_t* plane, size_t size) {
  size_t i = 0;
  while (i < size) {
    const uint8_t value = plane[i];
    size_t run = 1;
    while (i + run < size && run < 63 && plane[i + run] == value) ++run;
    if (run > 1 || value >= 0xC0) s.Byte(uint8_t(0xC0 | run));
    s.Byte(value);
    i += run;
  }
}

// Splits a stored row into the planes of one PCX scan line, each bytesPerLine long.
void FillPlanes(const Image& image, int y, size_t bytesPerLine, std::vector<uint8_t>& indices,
                std::vector<uint8_t>& line) {
  std::fill(line.begin(), line.end(), 0);
  const int width = image.Width();
  const uint8_t* row = image.Row(y);
  switch (image.Bpp()) {
    case 1:
    case 8:
      std::copy(row, row + (image.Bpp() == 1 ? (width + 7) / 8 : width), line.begin());
      break;
    case 4:  // four planes of one bit, plane k holding bit k of each index
      UnpackIndices(image, y, indices.data());
      for (int x = 0; x < width; ++x) {
        for (int k = 0; k < 4; ++k) {
          if (indices[size_t(x)] & (1 << k))
            line[k * bytesPerLine + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
        }
      }
      break;
    default:  // red, green and blue planes
      for (int x = 0; x < width; ++x) {
        line[size_t(x)] = row[3 * x + 2];
        line[bytesPerLine + size_t(x)] = row[3 * x + 1];
        line[2 * bytesPerLine + size_t(x)] = row[3 * x];
      }
      break;
  }
}

}  // namespace

bool WritePcx(const Image& image, std::FILE* out) {
  if (!image.IsValid() || image.Width() > 65535 || image.Height() > 65535) return false;
  const int bpp = image.Bpp();
  const int planes = bpp == 4 ? 4 : bpp == 24 ? 3 : 1;
  const int bitsPerPlane = bpp == 1 || bpp == 4 ? 1 : 8;
  size_t bytesPerLine = (size_t(image.Width()) * size_t(bitsPerPlane) + 7) / 8;
  bytesPerLine += bytesPerLine & 1;  // scan lines of an even number of bytes
  const auto& palette = image.Palette();

  ByteStream s(out);
  s.Byte(0x0A);  // ZSoft
  s.Byte(5);     // version 3.0 and later, with a palette
  s.Byte(1);     // run-length coding
  s.Byte(uint8_t(bitsPerPlane));
  s.Le16(0);
  s.Le16(0);
  s.Le16(uint32_t(image.Width() - 1));
  s.Le16(uint32_t(image.Height() - 1));
  s.Le16(uint32_t(image.XDpi() > 65535 ? 65535 : image.XDpi()));
  s.Le16(uint32_t(image.YDpi() > 65535 ? 65535 : image.YDpi()));
  for (size_t i = 0; i < 16; ++i) {  // the header palette serves 1- and 4-bit images
    const PaletteEntry e = bpp <= 4 && i < palette.size() ? palette[i] : PaletteEntry{};
    const uint8_t rgb[3] = {e.red, e.green, e.blue};
    s.Bytes(rgb, 3);
  }
  s.Byte(0);
  s.Byte(uint8_t(planes));
  s.Le16(uint32_t(bytesPerLine));
  s.Le16(image.IsGrey() ? 2 : 1);  // palette interpretation: grey or colour
  s.Le16(0);
  s.Le16(0);
  s.Zeros(54);

  std::vector<uint8_t> indices(size_t(image.Width()));
  std::vector<uint8_t> line(bytesPerLine * size_t(planes));
  for (int top = 0; top < image.Height() && s.Ok(); ++top) {
    FillPlanes(image, StoredRowFromTop(image, top), bytesPerLine, indices, line);
    for (int k = 0; k < planes; ++k)
      WriteRunLengthPlane(s, line.data() + size_t(k) * bytesPerLine, bytesPerLine);
  }
  if (bpp == 8) {  // 256-colour palette after the pixels
    s.Byte(0x0C);
    for (const PaletteEntry& e : palette) {
      const uint8_t rgb[3] = {e.red, e.green, e.blue};
      s.Bytes(rgb, 3);
    }
  }
  return s.Ok() && FinishStream(out);
}

}  // namespace imagekit
