// A file of the fuzz target's own (one per process, in TMPDIR or /tmp) that each input is
// written to, for readers that take a path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

class ScratchFile {
 public:
  explicit ScratchFile(const char* stem) {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder && *folder ? folder : "/tmp") + "/" + stem + "-" + std::to_string(getpid());
  }
  ~ScratchFile() { std::remove(path_.c_str()); }

  // Replaces the file's content by size bytes at data; aborts when that fails, since
  // every later check would be meaningless.
  void Write(const uint8_t* data, size_t size) const {
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    if (file == nullptr) std::abort();
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) std::abort();
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace fuzz
