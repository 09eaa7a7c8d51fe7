// A small file system that fills up, and a limit on file sizes, for tests of what a full
// disk does.
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <cstddef>
#include <string>

#include "support/temp_dir.h"

namespace fenwolde::test {

// A tmpfs of the given size mounted on a scratch folder for the object's lifetime. Mounting
// needs root (CAP_SYS_ADMIN); without it mounted() is false and the test should skip.
class SmallFilesystem {
 public:
  explicit SmallFilesystem(std::size_t bytes);
  ~SmallFilesystem();
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return folder_.path(); }
  std::string File(const std::string& name) const { return folder_.File(name); }

  // Takes all the free room with a filler file; Free removes it again.
  void Fill();
  void Free();

 private:
  TempDir folder_;
  bool mounted_ = false;
};

// For the object's lifetime, a write that would take any file of the process past `bytes`
// fails with EFBIG, as a full disk fails it (RLIMIT_FSIZE, with SIGXFSZ ignored so the
// write reports the failure rather than ending the process). Needs no privilege and no
// mount, unlike SmallFilesystem. The limit is the whole process's: hold it only around the
// writes under test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::size_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit old_ {};
  struct sigaction oldAction_ {};
};

}  // namespace fenwolde::test
