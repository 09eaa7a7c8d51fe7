// SaveImageFile: the one place that opens and closes an encoder's output stream.
#include <cstdio>
#include <exception>

#include "imagekit/encoders.h"
#include "platform/staged_file.h"

namespace imagekit {

bool SaveImageFile(int fd, const std::function<bool(std::FILE*)>& encode) {
  std::FILE* file = platform::OpenStream(fd, "wb");
  if (file == nullptr) return false;
  bool written = false;
  try {
    written = encode(file);
  } catch (const std::exception&) {
    written = false;  // typically no memory for a codec buffer; the file is incomplete
  }
  written = std::fflush(file) == 0 && !std::ferror(file) && written;
  // fclose can be the first to see a write error (a full disk on the last block).
  return std::fclose(file) == 0 && written;
}

}  // namespace imagekit
