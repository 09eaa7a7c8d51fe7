// Fuzz target: a packed bitmap (information header, colour table, pixels) as the image
// writer hands it to the import.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/bitmap_import.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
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
