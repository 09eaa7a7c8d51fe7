#include "engine/output_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/utf8_text.h"

namespace engine {

std::optional<std::string> FullPath(const char* path, std::size_t maxLength) {
  if (path == nullptr || *path == '\0') return std::nullopt;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  std::string full = absolute.lexically_normal().string();
  if (platform::Utf8Length(full) > maxLength) return std::nullopt;
  return full;
}

void CreateFolderPath(const std::string& path) {
  for (std::size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    if (slash == 0) continue;                      // the root
    ::mkdir(path.substr(0, slash).c_str(), 0777);  // an existing level simply fails
  }
}

const char* GetFormatExtension(int format) {
  static constexpr const char* kExtensions[] = {"bmp", "emf", "wmf", "jpg", "png", "gif",
                                                "tif", "pcx", "tga", "jp2", "ras", "jpc"};
  if (format < 1 || format > 12) return "bmp";
  return kExtensions[format - 1];
}

// Non-blocking, so that a named pipe cannot hold the caller; only regular files count.
bool FileExists(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  const bool isFile = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  return isFile;
}

bool FolderExists(const std::string& path) {
  // The same answer as trying to make the folder the current directory: a folder we may search.
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace engine
