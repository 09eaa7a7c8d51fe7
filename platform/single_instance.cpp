/*
 * Tells whether another process already runs under a name by taking a non-blocking exclusive flock
 * on "<name>.lock" in RuntimeFolder(). When the lock is taken, the descriptor is left open.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/special_folders.h"

namespace platform {

InstanceClaim ClaimSingleInstance(const std::string& name) {
  const std::string folder = RuntimeFolder();
  // A name with '/' is refused so the lock file stays directly in the runtime folder.
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos)
    return InstanceClaim::kUnavailable;
  const std::string path = folder + "/" + name + ".lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceClaim::kUnavailable;
  // Only EWOULDBLOCK counts as held by another process; any other failure means no claim could be
  // made.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? InstanceClaim::kAlreadyRunning : InstanceClaim::kUnavailable;
  }
  // The descriptor is deliberately never closed: the lock lives as long as the process.
  return InstanceClaim::kFirst;
}

}  // namespace platform
