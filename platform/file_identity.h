// Telling whether two paths lead to one file, whatever their spelling or links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// What makes a file itself: its device and inode. Every path to the file (another spelling, a
// symbolic or hard link) gives the same identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file path leads to, links followed; none when nothing is there or it
// cannot be examined. Any thread.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// Whether both paths lead to the same existing file: writing the one would replace the other.
bool IsSameFile(const std::string& first, const std::string& second);

}  // namespace platform
