// The driver's text equals what poppler's pdftotext writes with the same options: both
// run the same text device, so any difference is ours.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

// Wraps `s` in single quotes for the shell and closes the quote around each embedded quote: it's
// becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TEST(CorpusText, EqualsPdftotextWithTheSameOptions) {
  struct Document {
    const char* name;
    std::vector<std::string> options;  // given to both
  };
  // Every document runs in every mode below; a page range keeps the long manuals short, and -upw
  // opens the encrypted one.
  const Document documents[] = {
      {"pdfjs-tracemonkey.pdf", {}},
      {"deb-R-intro.pdf", {"-f", "1", "-l", "12"}},
      {"deb-debian-reference.ja.pdf", {"-f", "1", "-l", "6"}},
      {"pdfjs-standard_fonts.pdf", {}},
      {"pdfjs-mixedfonts.pdf", {}},
      {"pypdf-habibi-rotated.pdf", {}},
      {"qpdf-to-rotate.pdf", {}},
      {"pdfjs-prefilled_f1040.pdf", {}},  // form field text comes from the annotations
      {"qpdf-enc-XI-R6-V5-U_view-O_master.pdf", {"-upw", "view", "-l", "3"}},
  };
  // Each mode goes after the document's options, so both programs get the same list in the same
  // order.
  const std::vector<std::vector<std::string>> modes = {{}, {"-layout"}, {"-raw"}, {"-nopgbrk"}};

  fenwolde::test::TempDir dir;
  const std::string ours = dir.File("ours.txt");
  const std::string theirs = dir.File("theirs.txt");
  for (const Document& d : documents) {
    const std::string pdf = fenwolde::test::CorpusPath(d.name);
    // A missing corpus file fails rather than skips.
    if (!fenwolde::test::FileExists(pdf)) {
      ADD_FAILURE() << "missing " << pdf;
      continue;
    }
    for (const std::vector<std::string>& mode : modes) {
      std::vector<std::string> options = d.options;
      options.insert(options.end(), mode.begin(), mode.end());

      std::string command = "pdftotext -q";
      for (const std::string& o : options) command += " " + ShellQuote(o);
      int status = -1;
      // A nonzero status means pdftotext itself failed, and nothing is compared.
      fenwolde::test::RunCommand(command + " " + ShellQuote(pdf) + " " + ShellQuote(theirs), &status);
      ASSERT_EQ(status, 0) << command;

      std::vector<std::string> args = options;
      args.insert(args.end(), {pdf, ours});
      ASSERT_EQ(test::RunExtraction(args), TXT_EXIT_OK);

      const std::string expected = test::ReadFileBytes(theirs);
      // An empty reference would let two empty outputs look equal, so it is flagged on its own.
      EXPECT_FALSE(expected.empty()) << d.name;
      // With EXPECT_TRUE, a mismatch prints only the name and mode, not both whole texts.
      EXPECT_TRUE(test::ReadFileBytes(ours) == expected) << d.name << " " << testing::PrintToString(mode);
    }
  }
}

}  // namespace
}  // namespace textengine
