// The text file of a run: write failures and the file an earlier run left, devices, pipes
// and links, two runs on one file, a text file that is the PDF itself, and names that only
// differ in case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "driver_test_support.h"
#include "support/small_filesystem.h"
#include "support/staged_name_link.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "test_pdf.h"
#include "textengine/text_api.h"

namespace textengine {
namespace {

using fenwolde::test::NamesIn;
using fenwolde::test::SmallFilesystem;
using fenwolde::test::TempDir;
using test::Job;
using test::NewJob;
using test::ReadFileBytes;
using test::RunExtraction;
using test::WriteLongPdf;

// A write failure part-way (a full disk, a device that refuses) ends with exit 2, and a
// text file an earlier run wrote keeps its bytes: the new text never took its place.
TEST(TextOutput, WriteFailuresEndWithExit2AndKeepTheEarlierFile) {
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

  // Files may not grow past 16 KB: the disk is full after a few pages.
  const std::string shortPdf = dir.File("short.pdf");
  WriteLongPdf(shortPdf, 2);
  for (const char* option : {"-layout", "-htmlmeta"}) {
    const std::string text = dir.File("out.txt");
    ASSERT_EQ(RunExtraction({option, shortPdf, text}), TXT_EXIT_OK) << option;
    const std::string earlier = ReadFileBytes(text);
    int result = -1;
    {
      fenwolde::test::FileSizeLimit fullDisk(16 * 1024);
      result = RunExtraction({option, pdf, text});
    }
    EXPECT_EQ(result, TXT_EXIT_OUTPUT) << option;
    EXPECT_EQ(ReadFileBytes(text), earlier) << option;
    EXPECT_EQ(NamesIn(dir.path()), (std::vector<std::string>{"long.pdf", "out.txt", "short.pdf"})) << option;
  }

  // A file system that fills up, where one can be mounted.
  SmallFilesystem small(64 * 1024);
  if (!small.mounted()) GTEST_SKIP() << "no small file system could be mounted here";
  for (const char* option : {"-layout", "-htmlmeta"}) {
    const std::string text = small.File("out.txt");
    EXPECT_EQ(RunExtraction({option, shortPdf, text}), TXT_EXIT_OK) << option;
    const std::string earlier = ReadFileBytes(text);
    EXPECT_EQ(RunExtraction({option, pdf, text}), TXT_EXIT_OUTPUT) << option;
    EXPECT_EQ(ReadFileBytes(text), earlier) << option;
    EXPECT_EQ(NamesIn(small.path()), std::vector<std::string>{"out.txt"}) << option;
  }
  EXPECT_TRUE(ReadFileBytes(small.File("out.txt")).ends_with("</pre>\n</body>\n</html>\n"));
}

// Two processes writing one text file at once: each puts a whole file there, so the file
// holds one run's text, never a mix of both.
TEST(TextOutput, TwoRunsWritingOneFileLeaveOneWholeText) {
  TempDir dir;
  const std::string first = dir.File("first.pdf");
  const std::string second = dir.File("second.pdf");
  WriteLongPdf(first, 40);
  WriteLongPdf(second, 30);
  ASSERT_EQ(RunExtraction({first, dir.File("first.txt")}), TXT_EXIT_OK);
  ASSERT_EQ(RunExtraction({second, dir.File("second.txt")}), TXT_EXIT_OK);
  const std::string target = dir.File("shared.txt");

  std::vector<pid_t> children;
  for (const std::string& pdf : {first, second}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(RunExtraction({pdf, target}));
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == TXT_EXIT_OK) << status;
  }
  const std::string shared = ReadFileBytes(target);
  EXPECT_TRUE(shared == ReadFileBytes(dir.File("first.txt")) ||
              shared == ReadFileBytes(dir.File("second.txt")))
      << shared.size() << " bytes";
  EXPECT_EQ(NamesIn(dir.path()),
            (std::vector<std::string>{"first.pdf", "first.txt", "second.pdf", "second.txt", "shared.txt"}));
}

// A link put at the temporary name right after it is made is never written through: the
// job fails as on a failed write, the link's file keeps its bytes and the text file of an
// earlier run stays.
TEST(TextOutput, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
  TempDir dir;
  const std::string pdf = dir.File("doc.pdf");
  WriteLongPdf(pdf, 2);
  const std::string outside = dir.File("outside.txt");
  fenwolde::test::WriteFileBytes(outside, "outside\n");
  TempDir out;
  const std::string text = out.File("doc.txt");
  fenwolde::test::WriteFileBytes(text, "earlier text\n");
  {
    const fenwolde::test::LinkAtStagedNames links(outside);
    const Job job = NewJob(pdf, text);
    EXPECT_EQ(TxtRunJob(job.get()), TXT_EXIT_OUTPUT);
    EXPECT_EQ(links.links(), 1);
  }
  EXPECT_TRUE(ReadFileBytes(outside) == "outside\n") << "the link's file was written";
  EXPECT_FALSE(std::filesystem::is_symlink(text));
  EXPECT_TRUE(ReadFileBytes(text) == "earlier text\n") << "the text file was replaced";
  EXPECT_EQ(NamesIn(out.path()), std::vector<std::string>{"doc.txt"});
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
