// An output file written under a temporary name beside its final name and put in place only
// once complete, so that a failed or stopped write never costs the file an earlier run left
// there, and two writers of one name each put a whole file there, the later one last.
#pragma once

#include <string>

namespace platform {

// Owns the temporary file until Commit renames it over the final name; the destructor
// removes a temporary file that was never committed. One thread at a time per object;
// objects in different threads get different temporary names. The process keeps a register
// of its uncommitted temporary files for RemoveStagedFilesBeforeExit.
class StagedFile {
 public:
  // Creates an empty temporary file in the final name's folder, readable and writable as a
  // new file there would be; when the final name holds a file, the temporary file takes
  // its permission bits, as writing over it would have kept them. path() is "" when it
  // cannot be created, or when the final name holds a file that may not be written (an
  // earlier file is never replaced against its permissions).
  explicit StagedFile(std::string finalPath);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Where to write: the temporary file, or "" when there is none.
  const std::string& path() const { return temporaryPath_; }
  bool committed() const { return committed_; }

  // Renames the temporary file over the final name; true once it stands there.
  bool Commit();

 private:
  std::string finalPath_;
  std::string temporaryPath_;
  bool committed_ = false;
};

// For a process about to end at once (std::_Exit) while a writer may still run on another
// thread: removes every temporary file that is not committed yet and keeps the lock of the
// files' register for good, so no writer makes or commits another one before the end.
// Never call it in a process that goes on.
void RemoveStagedFilesBeforeExit();

}  // namespace platform
