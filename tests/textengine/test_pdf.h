// Writes small PDF files for the text engine's tests: pages of text in a standard
// font and an optional information dictionary.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace textengine::test {

struct TestPdf {
  // One entry per page; each text is drawn as one line in Helvetica (WinAnsi bytes).
  std::vector<std::vector<std::string>> pages;
  // Information entries as (key, raw bytes); written as hex strings so any byte fits.
  std::vector<std::pair<std::string, std::string>> info;
  // Further information entries written as they stand (numbers, names, arrays).
  std::vector<std::pair<std::string, std::string>> infoObjects;
};

inline std::string HexString(const std::string& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex = "<";
  for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
  return hex + ">";
}

inline std::string PdfText(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return "(" + escaped + ")";
}

inline void WriteTestPdf(const std::string& path, const TestPdf& pdf) {
  std::vector<std::string> objects;  // object i + 1
  const int pageCount = static_cast<int>(pdf.pages.size());
  const int firstPageObject = 4;
  std::string kids;
  for (int i = 0; i < pageCount; ++i) kids += std::to_string(firstPageObject + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageCount) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int i = 0; i < pageCount; ++i) {
    std::string content = "BT /F1 12 Tf 72 720 Td 14 TL\n";
    for (const std::string& line : pdf.pages[i]) content += PdfText(line) + " Tj T*\n";
    content += "ET\n";
    objects.push_back(
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> "
        "/Contents " +
        std::to_string(firstPageObject + 2 * i + 1) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "endstream");
  }
  std::string infoRef;
  if (!pdf.info.empty() || !pdf.infoObjects.empty()) {
    std::string dict = "<< ";
    for (const auto& [key, value] : pdf.info) dict += "/" + key + " " + HexString(value) + " ";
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
    std::string number = std::to_string(offset);
    file += std::string(10 - number.size(), '0') + number + " 00000 n \n";
  }
  file += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R" + infoRef +
          " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  std::ofstream(path, std::ios::binary) << file;
}

}  // namespace textengine::test
