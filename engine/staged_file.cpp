#include "engine/staged_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace engine {
namespace {

std::atomic<unsigned> stagedCount{0};

// A short hidden name in the final name's folder: the final name's own length must not
// push the temporary one over the file system's name limit.
std::string TemporaryNameBeside(const std::string& finalPath) {
  const std::size_t slash = finalPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
  return folder + ".fenwolde-" + std::to_string(getpid()) + "-" + std::to_string(stagedCount++) + ".part";
}

}  // namespace

StagedFile::StagedFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  if (finalPath_.empty() || finalPath_.back() == '/') return;
  if (access(finalPath_.c_str(), F_OK) == 0 && access(finalPath_.c_str(), W_OK) != 0) return;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryNameBeside(finalPath_);
    // 0666 and the process's umask, as a file the encoders created directly would have.
    const int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      temporaryPath_ = std::move(candidate);
      return;
    }
    if (errno != EEXIST) return;
  }
}

StagedFile::~StagedFile() {
  if (!committed_ && !temporaryPath_.empty()) std::remove(temporaryPath_.c_str());
}

bool StagedFile::Commit() {
  if (committed_) return true;
  if (temporaryPath_.empty()) return false;
  committed_ = std::rename(temporaryPath_.c_str(), finalPath_.c_str()) == 0;
  return committed_;
}

}  // namespace engine
