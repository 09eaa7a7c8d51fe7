// Writes tiny PDF documents with chosen page sizes and rotations for the image job's tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
  std::vector<std::string> objects;  // object n is objects[n - 1]
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  std::ostringstream kids;
  const int firstPage = 4;  // 3 is the shared content stream
  for (size_t i = 0; i < pages.size(); ++i) kids << (firstPage + int(i)) << " 0 R ";
  objects.push_back("<< /Type /Pages /Kids [" + kids.str() + "] /Count " + std::to_string(pages.size()) +
                    " >>");
  objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                    "\nendstream");
  for (const SmallPage& page : pages) {
    std::ostringstream object;
    object.precision(17);
    object << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " << page.width << ' ' << page.height
           << "] /Rotate " << page.rotate << " /Contents 3 0 R >>";
    objects.push_back(object.str());
  }

  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    char line[24];
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
    pdf += line;
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << pdf;
}

}  // namespace engine::test
