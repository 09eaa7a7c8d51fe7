// Writes small PDF files for the tests of every layer: pages of a chosen size and
// rotation, lines of text in a standard font, content operators of the test's own, and
// an information dictionary. Files that need a tool (encryption) or a damaged structure
// come from tests/fixtures/make_fixtures.py instead.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fenwolde::test {

struct PdfPage {
  double width = 612;  // points
  double height = 792;
  long long rotate = 0;  // the page's own /Rotate
  // One line each in Helvetica 12 (WinAnsi bytes), from 72 points below the top edge.
  std::vector<std::string> lines{};
  // Content operators drawn after the lines.
  std::string content{};
};

struct PdfDocument {
  std::vector<PdfPage> pages{};
  // Information entries as (key, raw bytes); written as hex strings so any byte fits.
  std::vector<std::pair<std::string, std::string>> info{};
  // Further information entries written as they stand (numbers, names, arrays).
  std::vector<std::pair<std::string, std::string>> infoObjects{};
};

inline std::string PdfHexString(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex = "<";
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex + ">";
}

inline std::string PdfLiteralString(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "(" + escaped + ")";
}

// The whole file: catalog (object 1), page tree (2), font (3), then each page and its
// content stream, then the information dictionary.
inline std::string PdfFileText(const PdfDocument& pdf) {
  std::vector<std::string> objects;  // object i + 1
  const int firstPageObject = 4;
  std::string kids;
  for (size_t i = 0; i < pdf.pages.size(); ++i) kids += std::to_string(firstPageObject + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pdf.pages.size()) +
                    " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (size_t i = 0; i < pdf.pages.size(); ++i) {
    const PdfPage& page = pdf.pages[i];
    std::ostringstream box;
    box.precision(17);
    box << "[0 0 " << page.width << ' ' << page.height << "]";
    std::string content{};
    if (!page.lines.empty() || page.content.empty()) {  // a page of neither has an empty text block
      std::ostringstream top;
      top.precision(17);
      top << page.height - 72;
      content = "BT /F1 12 Tf 72 " + top.str() + " Td 14 TL\n";
      for (const std::string& line : page.lines) content += PdfLiteralString(line) + " Tj T*\n";
      content += "ET\n";
    }
    if (!page.content.empty()) content += page.content + "\n";
    const std::string rotate = page.rotate != 0 ? " /Rotate " + std::to_string(page.rotate) : "";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + box.str() + rotate +
                      " /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                      std::to_string(firstPageObject + 2 * i + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  std::string infoRef;
  if (!pdf.info.empty() || !pdf.infoObjects.empty()) {
    std::string dict = "<< ";
    for (const auto& [key, value] : pdf.info) dict += "/" + key + " " + PdfHexString(value) + " ";
    for (const auto& [key, value] : pdf.infoObjects) dict += "/" + key + " " + value + " ";
    objects.push_back(dict + ">>");
    infoRef = " /Info " + std::to_string(objects.size()) + " 0 R";
  }

  std::string file = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(file.size());
    file += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = file.size();
  file += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t offset : offsets) {
    const std::string number = std::to_string(offset);
    file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + infoRef +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  return file;
}

inline void WritePdf(const std::string& path, const PdfDocument& pdf) {
  std::ofstream(path, std::ios::binary) << PdfFileText(pdf);
}

}  // namespace fenwolde::test
