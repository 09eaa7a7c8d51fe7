// Text PDFs for the text engine's tests: pages of lines in a standard font and an optional
// information dictionary, written by the shared test PDF writer.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/pdf_writer.h"

namespace textengine::test {

struct TestPdf {
  // One entry per page; each text is drawn as one line in Helvetica (WinAnsi bytes).
  std::vector<std::vector<std::string>> pages;
  // Information entries as (key, raw bytes); written as hex strings so any byte fits.
  std::vector<std::pair<std::string, std::string>> info;
  // Further information entries written as they stand (numbers, names, arrays).
  std::vector<std::pair<std::string, std::string>> infoObjects;
};

inline void WriteTestPdf(const std::string& path, const TestPdf& pdf) {
  fenwolde::test::PdfDocument document{.info = pdf.info, .infoObjects = pdf.infoObjects};
  for (const std::vector<std::string>& lines : pdf.pages) document.pages.push_back({.lines = lines});
  fenwolde::test::WritePdf(path, document);
}

// A document whose text is `pages` x 50 lines of 60 characters.
inline void WriteLongPdf(const std::string& path, int pages) {
  TestPdf pdf;
  for (int p = 0; p < pages; ++p) {
    pdf.pages.emplace_back();
    for (int line = 0; line < 50; ++line) pdf.pages.back().push_back(std::string(60, char('a' + line % 26)));
  }
  WriteTestPdf(path, pdf);
}

}  // namespace textengine::test
