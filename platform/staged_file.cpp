#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/file_store.h"

namespace platform {
namespace {

// The temporary files made and not yet committed or removed, and the lock under which
// each is made, committed or removed: a file is never on disk without being listed.
std::mutex& RegisterLock() {
  static auto* lock = new std::mutex;  // never destroyed: it may be held as the process ends
  return *lock;
}

std::vector<std::string>& Register() {
  static auto* files = new std::vector<std::string>;
  return *files;
}

void Unregister(const std::string& path) {
  std::vector<std::string>& files = Register();
  const auto listed = std::find(files.begin(), files.end(), path);
  if (listed != files.end()) files.erase(listed);
}

std::atomic<StagedFileMadeHook> madeHook{nullptr};

// Whether `path` names the very file open as `fd` (not a link to it, nor a copy).
bool NameHoldsFile(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

}  // namespace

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
  {
    const std::lock_guard<std::mutex> lock(RegisterLock());
    Register().reserve(Register().size() + 1);  // listing the file made cannot fail
    descriptor_ = CreateUniqueFile(folder + ".fenwolde-", ".part", temporaryPath_);
    if (descriptor_ < 0) return;
    Register().push_back(temporaryPath_);
  }
  if (replaces)
    static_cast<void>(::fchmod(descriptor_, earlier.st_mode & 0777));  // the default mode otherwise
  if (const StagedFileMadeHook hook = madeHook.load()) hook(temporaryPath_);
}

StagedFile::~StagedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
  if (committed_ || temporaryPath_.empty()) return;
  const std::lock_guard<std::mutex> lock(RegisterLock());
  std::remove(temporaryPath_.c_str());
  Unregister(temporaryPath_);
}

bool StagedFile::Commit() {
  if (committed_) return true;
  if (descriptor_ < 0) return false;
  const std::lock_guard<std::mutex> lock(RegisterLock());
  // Whatever else was put at the temporary name never takes the final one.
  committed_ = NameHoldsFile(temporaryPath_, descriptor_) &&
               std::rename(temporaryPath_.c_str(), finalPath_.c_str()) == 0;
  if (committed_) Unregister(temporaryPath_);
  return committed_;
}

std::FILE* OpenStream(int fd, const char* mode) {
  if (fd < 0) return nullptr;
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) return nullptr;
  std::FILE* stream = ::fdopen(own, mode);
  if (stream == nullptr) ::close(own);
  return stream;
}

void RemoveStagedFilesBeforeExit() {
  RegisterLock().lock();  // not released: the process ends holding it
  for (const std::string& path : Register()) std::remove(path.c_str());
  Register().clear();
}

void SetStagedFileMadeHookForTest(StagedFileMadeHook hook) { madeHook.store(hook); }

}  // namespace platform
