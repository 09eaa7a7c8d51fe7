#include "app/file_util.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/special_folders.h"
#include "support/temp_dir.h"

namespace app {
namespace {

namespace fs = std::filesystem;

void WriteBytes(const std::string& path, size_t count) {
  std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

TEST(FileUtilTest, FileSizeInKilobytesRoundsUpFromNineTenths) {
  struct Case {
    size_t bytes;
    int kilobytes;
  };
  fenwolde::test::TempDir dir;
  for (const Case& c : {Case{0, 0}, Case{102, 0}, Case{103, 1}, Case{1024, 1}, Case{1126, 1}, Case{1127, 2},
                        Case{2047, 2}, Case{2151, 3}, Case{1048576, 1024}}) {
    const std::string path = dir.File("f" + std::to_string(c.bytes));
    WriteBytes(path, c.bytes);
    EXPECT_EQ(CFileUtil::GetFileSizeKB(path), c.kilobytes) << c.bytes << " bytes";
  }
  EXPECT_EQ(CFileUtil::GetFileSizeKB(dir.File("missing.pdf")), 0);
  EXPECT_EQ(CFileUtil::GetFileSizeKB(""), 0);
}

TEST(FileUtilTest, CreatePathFoldersMakesEveryFolderBeforeASlash) {
  fenwolde::test::TempDir dir;
  const std::string root = dir.path();
  CFileUtil::CreatePathFolders(root + "/A/B/");
  EXPECT_TRUE(fs::is_directory(root + "/A"));
  EXPECT_TRUE(fs::is_directory(root + "/A/B"));

  CFileUtil::CreatePathFolders(root + "/X/Y/Profile.ini");
  EXPECT_TRUE(fs::is_directory(root + "/X/Y"));
  EXPECT_FALSE(fs::exists(root + "/X/Y/Profile.ini")) << "the last part is never made";

  WriteBytes(root + "/A/B/keep.txt", 3);
  CFileUtil::CreatePathFolders(root + "/A/B/");
  EXPECT_TRUE(fs::exists(root + "/A/B/keep.txt")) << "existing folders are left as they are";

  // A file in the way stops nothing after it, and an empty path does nothing.
  WriteBytes(root + "/file", 1);
  CFileUtil::CreatePathFolders(root + "/file/C/");
  EXPECT_TRUE(fs::is_regular_file(root + "/file"));
  CFileUtil::CreatePathFolders("");
}

TEST(FileUtilTest, CanReadFileOpensForReading) {
  fenwolde::test::TempDir dir;
  const std::string file = dir.File("report.pdf");
  WriteBytes(file, 10);
  EXPECT_EQ(CFileUtil::CanReadFile(file), 1);
  EXPECT_EQ(CFileUtil::CanReadFile(dir.File("missing.pdf")), 0);
  EXPECT_EQ(CFileUtil::CanReadFile(""), 0);
  EXPECT_EQ(CFileUtil::CanReadFile(dir.path()), 0) << "a folder is no file";
  const std::string fifo = dir.File("pipe.pdf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(CFileUtil::CanReadFile(fifo), 0) << "and opening it does not wait";

  // Longer than a path field holds once made absolute.
  const std::string deep = dir.path() + "/" + std::string(250, 'd');
  fs::create_directory(deep);
  WriteBytes(deep + "/f.pdf", 1);
  EXPECT_EQ(CFileUtil::CanReadFile(deep + "/f.pdf"), 0);

  if (::geteuid() != 0) {  // root reads every file
    const std::string locked = dir.File("locked.pdf");
    WriteBytes(locked, 1);
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(CFileUtil::CanReadFile(locked), 0);
  }

  // A relative name is looked for in the current folder.
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(CFileUtil::CanReadFile("report.pdf"), 1);
  EXPECT_EQ(CFileUtil::CanReadFile("./report.pdf"), 1);
  EXPECT_EQ(CFileUtil::CanReadFile("missing.pdf"), 0);
  fs::current_path(previous);
  EXPECT_EQ(CFileUtil::CanReadFile("report.pdf"), 0);
}

TEST(FileUtilTest, ProgramPathAndDocumentsFolder) {
  EXPECT_EQ(CFileUtil::MakeProgramPath("Profile.ini"), platform::ProgramFolder() + "/Profile.ini");
  EXPECT_EQ(CFileUtil::MakeProgramPath("help.html"), platform::ProgramFolder() + "/help.html");

  std::optional<std::string> old;
  if (const char* home = std::getenv("HOME")) old = home;
  ::setenv("HOME", "/home/user", 1);
  EXPECT_EQ(CFileUtil::GetDocumentsFolder(), "/home/user/");
  ::setenv("HOME", "/home/user/", 1);
  EXPECT_EQ(CFileUtil::GetDocumentsFolder(), "/home/user/");
  if (old)
    ::setenv("HOME", old->c_str(), 1);
  else
    ::unsetenv("HOME");
}

}  // namespace
}  // namespace app
