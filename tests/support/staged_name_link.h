// A link put at every staged output file's temporary name, for tests that the writers
// write only the file they made and never open a name again. Only the process's own user
// can reach that name (it is in a folder of its own), so this is what a slip of the
// process itself would meet.
#pragma once

#include <unistd.h>

#include <string>

#include "platform/staged_file.h"

namespace fenwolde::test {

// While the object lives, each temporary file is replaced, right after it is made, by a
// symbolic link to `target`. One at a time in a process.
class LinkAtStagedNames {
 public:
  explicit LinkAtStagedNames(const std::string& target) {
    Target() = target;
    Links() = 0;
    platform::SetStagedFileMadeHookForTest(&PutLink);
  }
  ~LinkAtStagedNames() { platform::SetStagedFileMadeHookForTest(nullptr); }
  LinkAtStagedNames(const LinkAtStagedNames&) = delete;
  LinkAtStagedNames& operator=(const LinkAtStagedNames&) = delete;

  // How many temporary names were replaced so far.
  int links() const { return Links(); }

 private:
  static std::string& Target() {
    static std::string target;
    return target;
  }
  static int& Links() {
    static int links = 0;
    return links;
  }
  static void PutLink(const std::string& temporaryPath) {
    if (::unlink(temporaryPath.c_str()) == 0 && ::symlink(Target().c_str(), temporaryPath.c_str()) == 0)
      ++Links();
  }
};

}  // namespace fenwolde::test
