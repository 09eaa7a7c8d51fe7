#include "textengine/text_output_file.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/file_store.h"
#include "textengine/html_meta.h"

namespace textengine {

TextOutputFile::TextOutputFile(const std::string& name) {
  if (name == "-") {
    file_ = stdout;
    return;
  }
  // Through a link to its file, where writing always put the text; the link stays a link.
  const std::string target = platform::WrittenThroughLink(name);
  struct stat status {};
  if (::stat(target.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    // A device or a pipe; a folder does not open. Closed on exec ("e"), as every other open
    // is: a program started meanwhile must not hold a pipe's writing end open.
    file_ = std::fopen(target.c_str(), "wbe");
    return;
  }
  staged_ = std::make_unique<platform::StagedFile>(target);
  file_ = platform::OpenStream(staged_->descriptor(), "wb");
}

TextOutputFile::~TextOutputFile() {
  // An unfinished staged file is removed with staged_; the name keeps what it held.
  if (file_ == stdout)
    std::fflush(stdout);
  else if (file_ != nullptr)
    std::fclose(file_);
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

bool TextOutputFile::Close() {
  if (file_ == nullptr) return false;
  if (file_ == stdout) {
    failed_ |= std::fflush(stdout) != 0;
  } else {
    failed_ |= std::ferror(file_) != 0;
    // fclose can be the first to see a write error (a full disk on the last block).
    failed_ |= std::fclose(file_) != 0;
  }
  file_ = nullptr;
  closed_ = true;
  return !failed_;
}

bool TextOutputFile::Commit() {
  if (!closed_ || failed_) return false;
  if (staged_) failed_ = !staged_->Commit();
  return !failed_;
}

void TextOutputFile::WriteText(void* file, const char* text, int length) {
  if (length > 0) static_cast<TextOutputFile*>(file)->Write(std::string_view(text, length));
}

void TextOutputFile::WriteEscapedText(void* file, const char* text, int length) {
  if (length > 0) static_cast<TextOutputFile*>(file)->WriteEscaped(std::string_view(text, length));
}

}  // namespace textengine
