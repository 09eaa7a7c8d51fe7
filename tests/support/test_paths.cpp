/*
 * Builds paths from the folders the build defines, and reads, writes and lists files for tests.
 * Listing and searching use error codes rather than exceptions, so a folder that is missing or
 * vanishes gives an empty or false result instead of ending the test.
 */
#include "support/test_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fenwolde::test {

std::string CorpusPath(const std::string& name) { return std::string(FENWOLDE_CORPUS_DIR) + "/" + name; }

std::string FixturePath(const std::string& name) { return std::string(FENWOLDE_FIXTURE_DIR) + "/" + name; }

std::string SourcePath(const std::string& relative) {
  return std::string(FENWOLDE_SOURCE_DIR) + "/" + relative;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  // A file that could not be opened yields no bytes, so the result stays empty.
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // An unreadable folder sets `error` and leaves the iterator at its end, so the list stays empty.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  // Sorted so that listings compare equal whatever order the directory returns them in.
  std::sort(names.begin(), names.end());
  return names;
}

bool SomeFileHolds(const std::string& folder, const std::string& bytes) {
  // A staged file's folder may go while it is read: that ends this look, not the test.
  std::error_code error;
  // The loop stops at the first error, so the result is false unless a match came before it.
  for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error))
    if (entry->is_regular_file(error) && ReadFileBytes(entry->path()) == bytes) return true;
  return false;
}

}  // namespace fenwolde::test
