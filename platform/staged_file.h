// An output file written under a temporary name beside its final name and put in place only
// once complete, so that a failed or stopped write never costs the file an earlier run left
// there, and two writers of one name each put a whole file there, the later one last.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Owns the temporary file until Commit renames it over the final name; the destructor
// removes a temporary file that was never committed. One thread at a time per object;
// objects in different threads get different temporary names. The process keeps a register
// of its uncommitted temporary files for RemoveStagedFilesBeforeExit.
//
// Whoever may write the output folder can put a link or another file at any name there,
// or move a folder aside and put their own at its name. So the temporary file lives in a
// folder of its own that only this process's user may enter (".fenwolde-" and six random
// characters, beside the final name), it is written only through the descriptor that made
// it, and it is renamed from that folder's descriptor to one of the final name's folder:
// no step after the file is made looks a name up in a folder others may write.
class StagedFile {
 public:
  // Creates an empty temporary file in a private folder in the final name's folder,
  // readable and writable as a new file there would be; when the final name holds a file,
  // the temporary file takes its permission bits, as writing over it would have kept them.
  // made() is false when it cannot be created, or when the final name holds a file that may
  // not be written (an earlier file is never replaced against its permissions).
  explicit StagedFile(const std::string& finalPath);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  bool made() const { return descriptor_ >= 0; }
  // The temporary file, open for reading and writing at its start; -1 when there is none.
  // Owned: closed with the object. Write through it or a stream of OpenStream.
  int descriptor() const { return descriptor_; }
  // The temporary file's name (inside its private folder), "" when there is none: for
  // tests and messages; nothing here opens it.
  const std::string& path() const { return temporaryPath_; }
  bool committed() const { return committed_; }

  // Renames the temporary file over the final name and removes its private folder; true
  // once the file stands there. False, with nothing renamed, when the temporary name no
  // longer holds the file written through descriptor() (only this process's user can have
  // changed it) or the rename fails.
  bool Commit();

 private:
  friend void RemoveStagedFilesBeforeExit();
  // Removes the temporary file and its private folder; with the register locked.
  void RemoveTemporary() const;

  std::string name_;         // the final name within its folder, and the temporary one's
  std::string privateName_;  // the private folder's name within the final name's folder
  std::string temporaryPath_;
  int folder_ = -1;  // the final name's folder
  int privateFolder_ = -1;
  int descriptor_ = -1;
  bool committed_ = false;
};

// A stream of its own over the open file `fd`, in fopen's `mode` ("wb", "w+b"), sharing
// its position: closing the stream (which tells whether its writes worked) leaves `fd`
// open. Null when `fd` is not open in a fitting mode or no stream can be made.
std::FILE* OpenStream(int fd, const char* mode);

// For a process about to end at once (std::_Exit) while a writer may still run on another
// thread: removes every temporary file that is not committed yet, with its private folder,
// and keeps the lock of the files' register for good, so no writer makes or commits
// another one before the end. A writer that goes on writes into a file without a name,
// which ends with the process. Never call it in a process that goes on.
void RemoveStagedFilesBeforeExit();

// For tests, called on the staging thread with the temporary file's name: `made` right
// after the file is made, `beforeRename` in Commit between the last check and the rename.
// Null (the default) calls nothing. Set them while no file is being staged.
using StagedFileHook = void (*)(const std::string& temporaryPath);
void SetStagedFileMadeHookForTest(StagedFileHook made);
void SetStagedFileRenameHookForTest(StagedFileHook beforeRename);

}  // namespace platform
