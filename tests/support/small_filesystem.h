// A small file system that fills up, for tests of what a full disk does.
#pragma once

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

}  // namespace fenwolde::test
