// A scratch folder that lives as long as the object.
#pragma once

#include <string>

namespace fenwolde::test {

// Creates a fresh folder below $TMPDIR (or /tmp) and removes it with everything in it
// on destruction. Not thread-safe; one per test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string File(const std::string& name) const;

 private:
  std::string path_;
};

// Runs a shell command and returns its standard output; exit status in *status when given.
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace fenwolde::test
