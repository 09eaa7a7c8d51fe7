#include "textengine/text_output_file.h"

#include <sys/stat.h>

#include <cstdio>

#include "textengine/html_meta.h"

namespace textengine {

TextOutputFile::TextOutputFile(std::string name) : name_(std::move(name)) {
  file_ = name_ == "-" ? stdout : std::fopen(name_.c_str(), "wb");
  struct stat status {};
  if (file_ != nullptr && file_ != stdout && ::fstat(::fileno(file_), &status) == 0 &&
      S_ISREG(status.st_mode)) {
    removable_ = true;
    device_ = status.st_dev;
    inode_ = status.st_ino;
  }
}

void TextOutputFile::Remove() {
  // Only the regular file this run made: never a device such as /dev/full, nor a file
  // that took the name meanwhile.
  struct stat status {};
  if (removable_ && ::stat(name_.c_str(), &status) == 0 && status.st_dev == device_ &&
      status.st_ino == inode_) {
    std::remove(name_.c_str());
  }
}

TextOutputFile::~TextOutputFile() {
  if (finished_ || file_ == nullptr) return;
  if (file_ == stdout) {
    std::fflush(stdout);
    return;
  }
  std::fclose(file_);
  Remove();
}

void TextOutputFile::Write(std::string_view text) {
  if (failed_ || file_ == nullptr || text.empty()) return;
  failed_ = std::fwrite(text.data(), 1, text.size(), file_) != text.size();
}

void TextOutputFile::WriteEscaped(std::string_view text) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Page text stands outside any attribute, so its quotes stay as they are.
    const char* reference = text[i] == '"' ? nullptr : MarkupReference(static_cast<unsigned char>(text[i]));
    if (reference == nullptr) continue;
    Write(text.substr(start, i - start));
    Write(reference);
    start = i + 1;
  }
  Write(text.substr(start));
}

bool TextOutputFile::Finish() {
  if (file_ == nullptr) return false;
  if (file_ == stdout) {
    failed_ |= std::fflush(stdout) != 0;
  } else {
    failed_ |= std::ferror(file_) != 0;
    failed_ |= std::fclose(file_) != 0;
    if (failed_) Remove();
  }
  file_ = nullptr;
  finished_ = !failed_;
  return finished_;
}

void TextOutputFile::WriteText(void* file, const char* text, int length) {
  if (length > 0) static_cast<TextOutputFile*>(file)->Write(std::string_view(text, length));
}

void TextOutputFile::WriteEscapedText(void* file, const char* text, int length) {
  if (length > 0) static_cast<TextOutputFile*>(file)->WriteEscaped(std::string_view(text, length));
}

}  // namespace textengine
