/*
 * Static path and file helpers built on POSIX calls, std::filesystem and the platform folder
 * lookups. Each call stands alone and keeps nothing between calls; the file checks open or stat
 * the path and release it before returning.
 */
#include "app/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>

#include "platform/special_folders.h"
#include "platform/utf8_text.h"

namespace app {

// The limit is compared with platform::Utf8Length's count of the path, not with its byte size.
bool CFileUtil::IsTooLong(std::string_view path) { return platform::Utf8Length(path) > kMaxPath; }

std::string CFileUtil::MakeProgramPath(std::string_view name) {
  std::string path = platform::ProgramFolder();
  // An empty program folder gives "/" followed by the name, a path from the root.
  if (path.empty() || path.back() != '/') path += '/';
  return path.append(name);
}

void CFileUtil::CreatePathFolders(std::string_view path) {
  for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
    // A leading '/' would ask mkdir for the empty path; mkdir's result is ignored, so existing
    // folders are passed over.
    if (slash == 0) continue;  // the root
    ::mkdir(std::string(path.substr(0, slash)).c_str(), 0777);
  }
}

std::string CFileUtil::GetDocumentsFolder() {
  const std::string home = platform::HomeFolder();
  if (home.empty()) return {};
  // A home of "/" already ends in the separator; "/home/u" becomes "/home/u/".
  return home == "/" ? home : home + "/";
}

int CFileUtil::CanReadFile(std::string_view path) {
  if (path.empty()) return 0;
  std::filesystem::path full(path);
  if (full.is_relative()) {
    std::error_code error;
    const auto current = std::filesystem::current_path(error);
    if (error) return 0;
    full = current / full;
  }
  // lexically_normal folds "." and ".." without touching the disk, so the length limit applies to
  // the folded form: "docs/../a.pdf" under /w is checked as /w/a.pdf.
  const std::string resolved = full.lexically_normal().string();
  if (IsTooLong(resolved)) return 0;
  // Non-blocking, so that a FIFO without a writer does not hold the caller.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return 0;
  struct stat st {};
  // fstat on the opened descriptor tests the file that was actually opened, so a folder or device
  // gives 0 even though open succeeded.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular ? 1 : 0;
}

int CFileUtil::GetFileSizeKB(std::string_view path) {
  if (path.empty()) return 0;
  struct stat st {};
  if (::stat(std::string(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  // Adding 0.9 before truncating rounds up any remainder of at least 0.1 KB: 2150 bytes is 2.0996
  // + 0.9 = 2.9996, giving 2, while 2151 bytes gives 3.0006, giving 3.
  const double kilobytes = static_cast<double>(st.st_size) / 1024.0 + 0.9;
  return kilobytes >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(kilobytes);
}

}  // namespace app
