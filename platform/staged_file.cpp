#include "platform/staged_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/file_store.h"

namespace platform {

StagedFile::StagedFile(std::string finalPath) : finalPath_(std::move(finalPath)) {
  if (finalPath_.empty() || finalPath_.back() == '/') return;
  struct stat earlier {};
  const bool replaces = ::stat(finalPath_.c_str(), &earlier) == 0;
  if (replaces && ::access(finalPath_.c_str(), W_OK) != 0) return;
  // A short hidden name in the final name's folder: the final name's own length must not
  // push the temporary one over the file system's name limit. 0666 and the process's
  // umask, as a file the encoders created directly would have.
  const std::size_t slash = finalPath_.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : finalPath_.substr(0, slash + 1);
  const int fd = CreateUniqueFile(folder + ".fenwolde-", ".part", temporaryPath_);
  if (fd < 0) return;
  if (replaces) static_cast<void>(::fchmod(fd, earlier.st_mode & 0777));  // the default mode otherwise
  ::close(fd);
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

}  // namespace platform
