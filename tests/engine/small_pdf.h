// Tiny PDF documents with chosen page sizes and rotations for the image job's tests,
// written by the shared test PDF writer.
#pragma once

#include <string>
#include <vector>

#include "support/pdf_writer.h"

namespace engine::test {

struct SmallPage {
  double width = 200;  // points
  double height = 100;
  long long rotate = 0;  // the page's own /Rotate
};

// The content of every page unless a test gives its own: a blue square near the corner.
inline constexpr const char* kSmallPageContent = "0 0 1 rg 2 2 6 6 re f";

// Writes a valid PDF of the given pages to path; every page shows content.
inline void WriteSmallPdf(const std::string& path, const std::vector<SmallPage>& pages,
                          const std::string& content = kSmallPageContent) {
  fenwolde::test::PdfDocument document;
  for (const SmallPage& page : pages) {
    document.pages.push_back(
        {.width = page.width, .height = page.height, .rotate = page.rotate, .content = content});
  }
  fenwolde::test::WritePdf(path, document);
}

}  // namespace engine::test
