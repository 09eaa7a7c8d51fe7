// SaveImageFile: the one place that opens, closes and, on failure, removes an output file.
#include <cstdio>
#include <exception>

#include "imagekit/encoders.h"

namespace imagekit {

bool SaveImageFile(const std::string& path, const std::function<bool(std::FILE*)>& encode) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = false;
  try {
    written = encode(file);
  } catch (const std::exception&) {
    written = false;  // typically no memory for a codec buffer; the file is incomplete
  }
  written = std::fflush(file) == 0 && !std::ferror(file) && written;
  // fclose can be the first to see a write error (a full disk on the last block).
  written = std::fclose(file) == 0 && written;
  if (!written) std::remove(path.c_str());
  return written;
}

}  // namespace imagekit
