// Path and file operations of the desktop program. Paths use '/'.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace app {

// Stateless: the operations depend on nothing in the object, keep no state, report no
// errors and may run on any thread. The main window and the About box each hold one.
class CFileUtil {
 public:
  // The longest path the program handles in its fixed-width fields.
  static constexpr std::size_t kMaxPath = 255;

  // Whether `path` has more than kMaxPath characters.
  static bool IsTooLong(std::string_view path);

  // The program's folder, a '/', and `name` ("/opt/fenwolde/help.html").
  static std::string MakeProgramPath(std::string_view name);

  // Creates, left to right, every folder that ends at a '/' of `path`: "/a/b/" makes /a
  // and /a/b; "/a/b/Profile.ini" makes /a and /a/b but not Profile.ini. Failures
  // (existing folders, missing rights) are skipped. An empty path does nothing.
  static void CreatePathFolders(std::string_view path);

  // The user's profile (home) folder with a closing '/'; the default output folder is
  // this followed by "My Doc/". Empty when the home folder is unknown.
  static std::string GetDocumentsFolder();

  // 1 when `path` (relative to the current folder, at most kMaxPath characters once made
  // absolute) names a file that can be opened for reading, else 0. Folders and other
  // non-regular files give 0; opening never waits (a FIFO gives 0 at once).
  static int CanReadFile(std::string_view path);

  // The size shown in the file list: bytes / 1024.0 + 0.9, truncated (0..102 bytes give
  // 0, 103 give 1, 1127 give 2). 0 when `path` names no regular file.
  static int GetFileSizeKB(std::string_view path);
};

}  // namespace app
