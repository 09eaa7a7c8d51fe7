// The text file of one extraction run: one stream for the whole run, every write checked,
// and nothing left behind unless the run completes.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace textengine {

// Opened once for the run ("-" is standard output). Writes stop at the first failure and
// Failed() tells. Unless Finish() succeeded, the destructor closes the file and removes it,
// so a failed or stopped run leaves no partial text file (only a regular file is removed:
// standard output or a device stays).
// One thread at a time.
class TextOutputFile {
 public:
  // Creates or truncates `name`; IsOpen() is false when that fails.
  explicit TextOutputFile(std::string name);
  ~TextOutputFile();
  TextOutputFile(const TextOutputFile&) = delete;
  TextOutputFile& operator=(const TextOutputFile&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  bool Failed() const { return failed_; }

  // Writes `text` as it stands.
  void Write(std::string_view text);
  // Writes `text` with &, < and > as character references (page text inside HTML).
  void WriteEscaped(std::string_view text);

  // Writes whatever is buffered and closes the file; true when every write and the close
  // worked, and the file is then kept.
  bool Finish();

  // poppler's text output function over a TextOutputFile (the stream argument).
  static void WriteText(void* file, const char* text, int length);
  static void WriteEscapedText(void* file, const char* text, int length);

 private:
  void Remove();

  std::string name_;
  FILE* file_ = nullptr;
  bool removable_ = false;  // a regular file: removed when the run does not complete
  dev_t device_ = 0;
  ino_t inode_ = 0;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace textengine
