// The text file of a run: write failures, a text file that is the PDF itself, and names
// that only differ in case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"
#include "test_pdf.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

using fenwolde::test::SmallFilesystem;
using fenwolde::test::TempDir;
using test::ReadFileBytes;
using test::RunExtraction;

// A document whose text is `pages` x 50 lines of 60 characters.
void WriteLongPdf(const std::string& path, int pages) {
  test::TestPdf pdf;
  for (int p = 0; p < pages; ++p) {
    pdf.pages.emplace_back();
    for (int line = 0; line < 50; ++line) pdf.pages.back().push_back(std::string(60, char('a' + line % 26)));
  }
  test::WriteTestPdf(path, pdf);
}

TEST(TextOutput, WriteFailuresEndWithExit2AndLeaveNoPartialFile) {
  TempDir dir;
  const std::string pdf = dir.File("long.pdf");
  WriteLongPdf(pdf, 40);  // about 120 KB of text

  // A device that refuses every write: the run fails, the device stays.
  for (const char* option : {"-layout", "-htmlmeta"}) {
    EXPECT_EQ(RunExtraction({option, pdf, "/dev/full"}), TXT_EXIT_OUTPUT) << option;
  }
  struct stat full {};
  ASSERT_EQ(::stat("/dev/full", &full), 0);
  EXPECT_TRUE(S_ISCHR(full.st_mode));

  SmallFilesystem small(64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "no small file system could be mounted here";
  for (const char* option : {"-layout", "-htmlmeta"}) {
    const std::string text = small.File("long.txt");
    EXPECT_EQ(RunExtraction({option, pdf, text}), TXT_EXIT_OUTPUT) << option;
    EXPECT_FALSE(std::filesystem::exists(text)) << option;
  }
  // What fits is written whole.
  const std::string shortPdf = dir.File("short.pdf");
  WriteLongPdf(shortPdf, 2);
  EXPECT_EQ(RunExtraction({"-htmlmeta", shortPdf, small.File("short.html")}), TXT_EXIT_OK);
  EXPECT_TRUE(ReadFileBytes(small.File("short.html")).ends_with("</pre>\n</body>\n</html>\n"));
}

TEST(TextOutput, TextFileNamingThePdfIsRefusedBeforeWriting) {
  TempDir dir;
  const std::string pdf = dir.File("doc.pdf");
  WriteLongPdf(pdf, 1);
  const std::string original = ReadFileBytes(pdf);
  std::filesystem::create_directory(dir.File("sub"));
  std::filesystem::create_hard_link(pdf, dir.File("hard-link.txt"));
  std::filesystem::create_symlink(pdf, dir.File("symlink.txt"));
  for (const std::string& text :
       {pdf, dir.path() + "/./sub/../doc.pdf", dir.File("hard-link.txt"), dir.File("symlink.txt")}) {
    for (const char* option : {"-layout", "-htmlmeta"}) {
      EXPECT_EQ(RunExtraction({option, pdf, text}), TXT_EXIT_OUTPUT) << text << " " << option;
      EXPECT_EQ(ReadFileBytes(pdf), original) << text << " " << option;
    }
  }
  EXPECT_EQ(RunExtraction({pdf, dir.File("doc.txt")}), TXT_EXIT_OK);
}

TEST(TextOutput, ANameInAnotherCaseIsNotFound) {
  TempDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  WriteLongPdf(dir.File("sub/other.pdf"), 1);
  EXPECT_EQ(RunExtraction({dir.File("SUB/OTHER.PDF"), dir.File("out.txt")}), TXT_EXIT_OPEN);
  EXPECT_EQ(RunExtraction({dir.File("sub/OTHER.pdf"), dir.File("out.txt")}), TXT_EXIT_OPEN);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.txt")));
}

}  // namespace
}  // namespace textengine
