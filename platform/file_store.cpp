#include "platform/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace platform {
namespace {

bool WriteAllAt(int fd, std::string_view data, off_t offset) {
  while (!data.empty()) {
    const ssize_t put = ::pwrite(fd, data.data(), data.size(), offset);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data.remove_prefix(static_cast<size_t>(put));
    offset += put;
  }
  return true;
}

// A user makes a file read-only by taking away its owner's write bit (chmod -w, or a file
// manager's "read-only"). The kernel's own check ignores that bit for root, who may write
// any file, so the bit is tested here as well; the kernel's check adds what the bits do
// not show: a read-only file system, access lists, another owner's file.
bool MayWrite(const std::string& path, const struct stat& st) {
  return (st.st_mode & S_IWUSR) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

enum class Replaced { kDone, kFailed, kNotHere };

// Writes `content` to a new file beside `target` and renames it over `target`. The new
// file takes the status of the file it replaces (`existing`, null for none). kNotHere:
// the folder takes no new file, or the new file cannot carry the old one's owner.
Replaced ReplaceByRename(const std::string& target, std::string_view content, const struct stat* existing) {
  std::string temporary;
  const int fd = CreateUniqueFile(target + ".tmp", "", temporary);
  if (fd < 0) return (errno == EACCES || errno == EPERM) ? Replaced::kNotHere : Replaced::kFailed;

  if (existing) {
    // Owner before mode: a change of owner clears the set-id bits.
    struct stat made {};
    const bool owned =
        ::fstat(fd, &made) == 0 && ((made.st_uid == existing->st_uid && made.st_gid == existing->st_gid) ||
                                    ::fchown(fd, existing->st_uid, existing->st_gid) == 0);
    if (!owned || ::fchmod(fd, existing->st_mode & 07777) != 0) {
      ::close(fd);
      ::unlink(temporary.c_str());
      return Replaced::kNotHere;
    }
  }
  bool ok = WriteAllAt(fd, content, 0) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return Replaced::kDone;
  ::unlink(temporary.c_str());
  return Replaced::kFailed;
}

// Rewrites `target` where it stands, so it keeps its inode and with it mode and owner.
bool RewriteInPlace(const std::string& target, std::string_view old_content, std::string_view content) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return false;
  bool ok = true;
  // Claiming the room first lets a full disk or quota refuse before anything changed;
  // file systems that cannot claim it rely on the put-back below.
  if (content.size() > old_content.size() &&
      ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(content.size())) != 0)
    ok = (errno == EOPNOTSUPP || errno == ENOSYS);
  if (ok) {
    ok = WriteAllAt(fd, content, 0) && ::ftruncate(fd, static_cast<off_t>(content.size())) == 0;
    if (!ok) {
      const bool restored =
          WriteAllAt(fd, old_content, 0) && ::ftruncate(fd, static_cast<off_t>(old_content.size())) == 0;
      static_cast<void>(restored);  // nothing more can be done
    }
    ok = (::fsync(fd) == 0) && ok;
  }
  return (::close(fd) == 0) && ok;
}

}  // namespace

int CreateUniqueFile(const std::string& before, const std::string& after, std::string& path) {
  static std::atomic<unsigned> serial{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = before + std::to_string(::getpid()) + "-" + std::to_string(serial++) + after;
    const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      path = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

std::string WrittenThroughLink(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string file = resolved;
  std::free(resolved);
  return file;
}

bool StoreFile(const std::string& path, std::string_view old_content, std::string_view content) {
  const std::string target = WrittenThroughLink(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0)
    return errno == ENOENT && ReplaceByRename(target, content, nullptr) == Replaced::kDone;
  if (!S_ISREG(st.st_mode) || !MayWrite(target, st)) return false;
  switch (ReplaceByRename(target, content, &st)) {
    case Replaced::kDone:
      return true;
    case Replaced::kNotHere:
      return RewriteInPlace(target, old_content, content);
    case Replaced::kFailed:
      break;
  }
  return false;
}

}  // namespace platform
