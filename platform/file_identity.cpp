/*
 * Compares files by the device and inode that stat reports after following links.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return FileIdentity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

bool IsSameFile(const std::string& first, const std::string& second) {
  const std::optional<FileIdentity> one = IdentifyFile(first);
  // Two missing paths give false, not a match of two empty results.
  return one && one == IdentifyFile(second);
}

}  // namespace platform
