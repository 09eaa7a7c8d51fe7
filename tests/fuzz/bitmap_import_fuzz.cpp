// Fuzz target: a packed bitmap (information header, colour table, pixels) as the image
// writer hands it to the import.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/bitmap_import.h"
#include "fuzz_check.h"

namespace {

using fuzz::Check;

// The bytes an input's image would take in the kit, from its header; 0 when the header does
// not name a positive size.
uint64_t ClaimedImageBytes(const uint8_t* data, size_t size) {
  auto u16 = [data](size_t at) { return uint32_t(data[at] | (data[at + 1] << 8)); };
  auto i32 = [&u16](size_t at) { return int32_t(u16(at) | (u16(at + 2) << 16)); };
  if (size < 16) return 0;
  const uint32_t headerBytes = uint32_t(i32(0));
  int64_t width = 0, height = 0, bits = 0;
  if (headerBytes == 12) {
    width = u16(4), height = u16(6), bits = u16(10);
  } else if (headerBytes >= 40 && size >= 40) {
    width = i32(4), height = i32(8), bits = u16(14);
  }
  if (width <= 0 || height <= 0) return 0;
  return imagekit::Image::PixelBytesFor(width, height, bits == 1 || bits == 4 || bits == 8 ? int(bits) : 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // Large images the kit takes only cost time to clear (up to 256 MiB each); their rows are
  // handled as those of small ones, so they are left out to keep the fuzzer fast. Images
  // beyond the kit's limit still run: they must be refused before anything is allocated.
  const uint64_t claimed = ClaimedImageBytes(data, size);
  if (claimed > (16u << 20) && claimed <= imagekit::Image::kMaxMemory) return 0;
  // libFuzzer's buffer holds exactly `size` bytes, so a read past the end is caught.
  imagekit::Image image;
  const bool imported = engine::CreateFromDib(image, data, int(size));
  if (!imported) {
    Check(!image.IsValid());
    return 0;
  }
  Check(image.IsValid() && image.Width() > 0 && image.Height() > 0);
  // The kit's size rule holds for what was really allocated, row padding included.
  Check(image.ImageBytes() <= imagekit::Image::kMaxMemory);
  return 0;
}
