/*
 * Gives the tests a tmpfs of a chosen size, mounted over a temporary folder. Fill writes a filler
 * file until the space runs out, and Free removes it. FileSizeLimit lowers the file-size limit and
 * ignores SIGXFSZ; both are restored on destruction.
 */
#include "support/small_filesystem.h"

#include <sys/mount.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace fenwolde::test {
namespace {
constexpr const char* kFiller = ".filler";
}

SmallFilesystem::SmallFilesystem(std::size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  // The mount can fail without privilege, and mounted_ makes the destructor unmount only what was
  // mounted.
  mounted_ = ::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFilesystem::~SmallFilesystem() {
  if (mounted_) ::umount2(folder_.path().c_str(), MNT_DETACH);
}

void SmallFilesystem::Fill() {
  std::FILE* filler = std::fopen(File(kFiller).c_str(), "ab");
  if (filler == nullptr) return;
  // Without buffering, each fwrite reaches the filesystem directly, so a full disk shows at once.
  std::setvbuf(filler, nullptr, _IONBF, 0);
  const std::vector<char> block(4096, 'x');
  // Whole blocks are written until one fails; then single bytes fill the rest.
  while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
  }
  // The last partial block, down to single bytes.
  while (std::fwrite(block.data(), 1, 1, filler) == 1) {
  }
  std::fclose(filler);
}

void SmallFilesystem::Free() { std::remove(File(kFiller).c_str()); }

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
  struct sigaction ignore {};
  // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
  // process.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGXFSZ, &ignore, &oldAction_);
  ::getrlimit(RLIMIT_FSIZE, &old_);
  struct rlimit limit = old_;
  // The soft limit may not exceed the hard limit.
  limit.rlim_cur = std::min(static_cast<rlim_t>(bytes), old_.rlim_max);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &old_);
  ::sigaction(SIGXFSZ, &oldAction_, nullptr);
}

}  // namespace fenwolde::test
