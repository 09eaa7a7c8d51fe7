// A text file that is a pipe: the engine writes the text into it while a reader on another
// thread takes it out. Devices and links beside it are written where they point.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver_test_support.h"
#include "support/temp_dir.h"
#include "test_pdf.h"
#include "textengine/text_api.h"
#include "textengine/text_output_file.h"

namespace textengine {
namespace {

using fenwolde::test::NamesIn;
using fenwolde::test::TempDir;
using test::ReadFileBytes;
using test::RunExtraction;
using test::WriteLongPdf;

// What is not a plain file is written as it stands: a device, a pipe (its reader gets the
// text), and the file a link points at (the link stays a link).
TEST(TextOutput, DevicesPipesAndLinksAreWrittenWhereTheyPoint) {
  TempDir dir;
  const std::string pdf = dir.File("doc.pdf");
  WriteLongPdf(pdf, 3);
  ASSERT_EQ(RunExtraction({pdf, dir.File("plain.txt")}), TXT_EXIT_OK);
  const std::string expected = ReadFileBytes(dir.File("plain.txt"));

  EXPECT_EQ(RunExtraction({pdf, "/dev/null"}), TXT_EXIT_OK);
  struct stat null {};
  ASSERT_EQ(::stat("/dev/null", &null), 0);
  EXPECT_TRUE(S_ISCHR(null.st_mode));

  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = ReadFileBytes(pipe); });
  EXPECT_EQ(RunExtraction({pdf, pipe}), TXT_EXIT_OK);
  reader.join();
  EXPECT_EQ(piped, expected);

  std::filesystem::create_directory(dir.File("sub"));
  {
    std::ofstream earlier(dir.File("sub/target.txt"), std::ios::binary);
    earlier << "earlier";
  }
  std::filesystem::create_symlink("sub/target.txt", dir.File("link.txt"));
  EXPECT_EQ(RunExtraction({pdf, dir.File("link.txt")}), TXT_EXIT_OK);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.txt")));
  EXPECT_EQ(ReadFileBytes(dir.File("sub/target.txt")), expected);
  EXPECT_EQ(NamesIn(dir.File("sub")), std::vector<std::string>{"target.txt"});
}

// The descriptor open for writing on `path`, or -1.
int WritingDescriptorOn(const std::string& path) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const int fd = std::stoi(entry.path().filename().string());
    if (std::filesystem::read_symlink(entry.path(), error) == path &&
        (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY)
      return fd;
  }
  return -1;
}

// A pipe's writing end is not handed to a program started while the text is written: its
// reader would wait for that program to end before it saw the end of the text.
TEST(TextOutput, APipeIsClosedOnExec) {
  TempDir dir;
  const std::string pipe = dir.File("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&] { piped = ReadFileBytes(pipe); });
  {
    TextOutputFile out(pipe);
    ASSERT_TRUE(out.IsOpen());
    const int fd = WritingDescriptorOn(pipe);
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    out.Write("text");
    EXPECT_TRUE(out.Close());
  }
  reader.join();
  EXPECT_EQ(piped, "text");
}

}  // namespace
}  // namespace textengine
