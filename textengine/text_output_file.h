// The text file of one extraction run: one stream for the whole run, every write checked,
// and a file in place only once the run completes.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/staged_file.h"

namespace textengine {

// Opened once for the run ("-" is standard output). Writes stop at the first failure and
// Failed() tells. A file is written under a temporary name beside it and takes its name in
// Commit(), after a Close() that found every write worked; a failed or stopped run removes
// only the temporary file, so an earlier file of that name keeps its bytes. Standard output and a device
// (anything that is not a regular file) are written directly, as a temporary file cannot
// stand in for them.
// One thread at a time.
class TextOutputFile {
 public:
  // Opens `name` for the run (a link to a file stands for that file); IsOpen() is false
  // when that fails.
  explicit TextOutputFile(const std::string& name);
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
  // worked. The text is not under its name yet.
  bool Close();
  // Puts the closed text under its name (standard output and a device hold it already);
  // true once it stands there. False after a failed write or without a Close.
  bool Commit();

  // poppler's text output function over a TextOutputFile (the stream argument).
  static void WriteText(void* file, const char* text, int length);
  static void WriteEscapedText(void* file, const char* text, int length);

 private:
  std::unique_ptr<platform::StagedFile> staged_;  // none for standard output or a device
  FILE* file_ = nullptr;
  bool failed_ = false;
  bool closed_ = false;
};

}  // namespace textengine
