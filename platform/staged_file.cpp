#include "platform/staged_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace platform {
namespace {

// The staged files not yet committed or removed, and the lock under which each is made,
// committed or removed: a temporary file is never on disk without being listed.
std::mutex& RegisterLock() {
  static auto* lock = new std::mutex;  // never destroyed: it may be held as the process ends
  return *lock;
}

std::vector<const StagedFile*>& Register() {
  static auto* files = new std::vector<const StagedFile*>;
  return *files;
}

void Unregister(const StagedFile* file) {
  std::vector<const StagedFile*>& files = Register();
  const auto listed = std::find(files.begin(), files.end(), file);
  if (listed != files.end()) files.erase(listed);
}

std::atomic<StagedFileHook> madeHook{nullptr};
std::atomic<StagedFileHook> renameHook{nullptr};

void Call(const std::atomic<StagedFileHook>& hook, const std::string& temporaryPath) {
  if (const StagedFileHook call = hook.load()) call(temporaryPath);
}

// Whether `name` in `folder` is the very file open as `fd` (not a link to it, nor a copy).
bool NameHoldsFile(int folder, const std::string& name, int fd) {
  struct stat named {};
  struct stat open {};
  return ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Opens `name` in `folder` as a folder that only this process's user may enter, or -1:
// not a link, owned by the user, nothing for group or others. Full rights for the owner
// whatever the umask left, as the file is made in it.
int OpenPrivateFolder(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
      ((st.st_mode & 0700) == 0700 || ::fchmod(fd, 0700) == 0))
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace

StagedFile::StagedFile(const std::string& finalPath) {
  if (finalPath.empty() || finalPath.back() == '/') return;
  const std::size_t slash = finalPath.rfind('/');
  const std::string folderPath = slash == std::string::npos ? std::string() : finalPath.substr(0, slash + 1);
  name_ = finalPath.substr(slash == std::string::npos ? 0 : slash + 1);
  folder_ = ::open(folderPath.empty() ? "." : folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder_ < 0) return;
  struct stat earlier {};
  const bool replaces = ::fstatat(folder_, name_.c_str(), &earlier, 0) == 0;
  if (replaces && ::faccessat(folder_, name_.c_str(), W_OK, 0) != 0) return;

  const std::lock_guard<std::mutex> lock(RegisterLock());
  Register().reserve(Register().size() + 1);  // listing the file made cannot fail
  std::string privatePath = folderPath + ".fenwolde-XXXXXX";
  if (::mkdtemp(privatePath.data()) == nullptr) return;
  privateName_ = privatePath.substr(folderPath.size());
  // By the folder's descriptor, not following a link: whatever stands at the name now is
  // used only if it is a folder of this user's that no one else may enter.
  privateFolder_ = OpenPrivateFolder(folder_, privateName_);
  // 0666 and the process's umask, as a file the encoders created directly would have.
  if (privateFolder_ >= 0)
    descriptor_ =
        ::openat(privateFolder_, name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (descriptor_ < 0) {
    RemoveTemporary();
    privateName_.clear();
    return;
  }
  temporaryPath_ = privatePath + "/" + name_;
  Register().push_back(this);
  if (replaces)
    static_cast<void>(::fchmod(descriptor_, earlier.st_mode & 0777));  // the default mode otherwise
  Call(madeHook, temporaryPath_);
}

StagedFile::~StagedFile() {
  if (!privateName_.empty() && !committed_) {
    const std::lock_guard<std::mutex> lock(RegisterLock());
    RemoveTemporary();
    Unregister(this);
  }
  for (const int fd : {descriptor_, privateFolder_, folder_})
    if (fd >= 0) ::close(fd);
}

void StagedFile::RemoveTemporary() const {
  if (descriptor_ >= 0) ::unlinkat(privateFolder_, name_.c_str(), 0);
  // A folder is removed by its name only. Should someone have moved this one aside, only
  // an empty folder they put at its name can go, which they could remove themselves.
  ::unlinkat(folder_, privateName_.c_str(), AT_REMOVEDIR);
}

bool StagedFile::Commit() {
  if (committed_) return true;
  if (descriptor_ < 0) return false;
  const std::lock_guard<std::mutex> lock(RegisterLock());
  // No one else can put anything in the private folder; this keeps the process itself from
  // renaming anything but the file it wrote.
  if (!NameHoldsFile(privateFolder_, name_, descriptor_)) return false;
  Call(renameHook, temporaryPath_);
  // Both folders by descriptor: moving either aside, or putting something at either one's
  // name, cannot change which file goes where.
  if (::renameat(privateFolder_, name_.c_str(), folder_, name_.c_str()) != 0) return false;
  committed_ = true;
  ::unlinkat(folder_, privateName_.c_str(), AT_REMOVEDIR);
  Unregister(this);
  return true;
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
  for (const StagedFile* file : Register()) file->RemoveTemporary();
  Register().clear();
}

void SetStagedFileMadeHookForTest(StagedFileHook made) { madeHook.store(made); }
void SetStagedFileRenameHookForTest(StagedFileHook beforeRename) { renameHook.store(beforeRename); }

}  // namespace platform
