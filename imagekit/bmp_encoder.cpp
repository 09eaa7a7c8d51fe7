// Windows BMP: the image's own storage layout, so rows go out as they are.
#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "platform/bmp_layout.h"

namespace imagekit {

// The header's coloursUsed is the palette's entry count, and the colour table built from that same
// palette follows it directly, so both describe the same entries.
std::vector<uint8_t> BitmapInfo(const Image& image) {
  std::vector<uint8_t> info(platform::bmp::kInfoHeaderBytes);
  platform::bmp::WriteInfoHeader(info.data(),
                                 {.width = uint32_t(image.Width()),
                                  .height = uint32_t(image.Height()),  // positive: bottom-up rows
                                  .bitCount = uint32_t(image.Bpp()),
                                  .imageBytes = uint32_t(image.ImageBytes()),
                                  .xPixelsPerMetre = uint32_t(image.XPixelsPerMeter()),
                                  .yPixelsPerMetre = uint32_t(image.YPixelsPerMeter()),
                                  .coloursUsed = uint32_t(image.Palette().size())});
  const std::vector<uint8_t> colourTable = ColourTable(image.Palette());
  info.insert(info.end(), colourTable.begin(), colourTable.end());
  return info;
}

bool WriteBmp(const Image& image, std::FILE* out) {
  namespace bmp = platform::bmp;
  if (!image.IsValid()) return false;
  const uint32_t paletteBytes = uint32_t(image.Palette().size()) * bmp::kColourEntryBytes;
  // The pixel offset counts the fixed headers plus kColourEntryBytes per palette entry; it matches
  // the file only while ColourTable writes exactly that many bytes per entry.
  const uint32_t offBits = bmp::kHeaderBytes + paletteBytes;
  const uint64_t fileBytes = uint64_t(offBits) + image.ImageBytes();
  // The file-size field holds 32 bits, so a file longer than 0xFFFFFFFF bytes is refused before
  // anything is written.
  if (fileBytes > 0xFFFFFFFFu) return false;

  uint8_t fileHeader[bmp::kFileHeaderBytes];
  bmp::WriteFileHeader(fileHeader, uint32_t(fileBytes), offBits);
  ByteStream s(out);
  s.Bytes(fileHeader, sizeof fileHeader);
  const std::vector<uint8_t> info = BitmapInfo(image);
  s.Bytes(info.data(), info.size());
  s.Bytes(image.Bits(), image.ImageBytes());
  // A failed write skips the flush through the short-circuit; otherwise a failing flush still
  // makes the result false.
  return s.Ok() && FinishStream(out);
}

}  // namespace imagekit
