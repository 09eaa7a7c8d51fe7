/*
 * Checks CFileUtil's static helpers on real files in a scratch TempDir: the kilobyte size the file
 * list shows, making the folders of a path, whether a path names a readable file, and the program
 * and documents folders. Each test makes its own folder. One test changes the process's current
 * folder and sets it back before its last check.
 */
#include "app/file_util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using app::CFileUtil;
namespace fs = std::filesystem;

// Writes `size` bytes of 'x', replacing any file already there.
void MakeFileOfSize(const std::string& path, std::size_t size) {
  std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// The size is the floor of bytes / 1024 + 0.9: 102 gives 0.9996, so 0, and 103 gives 1.0006, so 1.
// 2151 gives 3.0006, so 3, and 1048576 gives 1024. A missing file, a folder or the empty path
// gives 0.
TEST(FileUtil, SizeInKilobytesAsTheListShowsIt) {
  fenwolde::test::TempDir dir;
  const std::pair<std::size_t, int> cases[] = {{0, 0},    {102, 0},  {103, 1},  {1024, 1},      {1126, 1},
                                               {1127, 2}, {2047, 2}, {2151, 3}, {1048576, 1024}};
  for (const auto& [bytes, kilobytes] : cases) {
    const std::string path = dir.File(std::to_string(bytes) + ".pdf");
    MakeFileOfSize(path, bytes);
    EXPECT_EQ(CFileUtil::GetFileSizeKB(path), kilobytes) << bytes << " bytes";
  }
  EXPECT_EQ(CFileUtil::GetFileSizeKB(dir.File("missing.pdf")), 0);
  EXPECT_EQ(CFileUtil::GetFileSizeKB(dir.path()), 0);
  EXPECT_EQ(CFileUtil::GetFileSizeKB(""), 0);
}

// Only the part before the last slash becomes folders, so a trailing file name is never created. A
// regular file in the way stops the making without failing, and existing folders and their files
// are left as they were.
TEST(FileUtil, CreatePathFoldersMakesEveryFolderBeforeASlash) {
  fenwolde::test::TempDir dir;
  CFileUtil::CreatePathFolders(dir.File("A/B/"));
  EXPECT_TRUE(fs::is_directory(dir.File("A/B")));

  CFileUtil::CreatePathFolders(dir.File("X/Y/Profile.ini"));
  EXPECT_TRUE(fs::is_directory(dir.File("X/Y")));
  EXPECT_FALSE(fs::exists(dir.File("X/Y/Profile.ini")));

  // Again on existing folders, and past a file in the way: nothing changes, nothing fails.
  MakeFileOfSize(dir.File("A/B/keep.txt"), 3);
  MakeFileOfSize(dir.File("X/Y/file"), 3);
  CFileUtil::CreatePathFolders(dir.File("X/Y/file/Z/"));
  CFileUtil::CreatePathFolders(dir.File("A/B/"));
  CFileUtil::CreatePathFolders("");
  EXPECT_TRUE(fs::is_regular_file(dir.File("X/Y/file")));
  EXPECT_FALSE(fs::exists(dir.File("X/Y/file/Z")));
  EXPECT_EQ(fs::file_size(dir.File("A/B/keep.txt")), 3u);
}

TEST(FileUtil, CanReadFileOnlyForReadableFiles) {
  fenwolde::test::TempDir dir;
  MakeFileOfSize(dir.File("a.pdf"), 10);
  ASSERT_EQ(::mkfifo(dir.File("pipe.pdf").c_str(), 0600), 0);  // opening it must not wait
  // A path within the limit once made absolute, and one just past it.
  const std::string deep = dir.path() + "/" + std::string(CFileUtil::kMaxPath - dir.path().size() - 7, 'd');
  fs::create_directories(deep);
  MakeFileOfSize(deep + "/a.pdf", 1);
  MakeFileOfSize(deep + "/ab.pdf", 1);

  const std::pair<std::string, int> cases[] = {
      {dir.File("a.pdf"), 1},
      {dir.File("missing.pdf"), 0},
      {dir.path(), 0},
      {dir.File("pipe.pdf"), 0},
      {"", 0},
      {deep + "/a.pdf", 1},
      {deep + "/ab.pdf", 0},
  };
  for (const auto& [path, readable] : cases) EXPECT_EQ(CFileUtil::CanReadFile(path), readable) << path;

  if (::geteuid() != 0) {  // the superuser reads every file
    MakeFileOfSize(dir.File("locked.pdf"), 1);
    ASSERT_EQ(::chmod(dir.File("locked.pdf").c_str(), 0), 0);
    EXPECT_EQ(CFileUtil::CanReadFile(dir.File("locked.pdf")), 0);
  }
}

// Relative names are resolved against the current folder at the time of the call.
// "./sub/../only-here.pdf" reads although sub was never made, so ".." is removed from the name
// before the file is looked up.
TEST(FileUtil, CanReadFileResolvesRelativeNamesInTheCurrentFolder) {
  fenwolde::test::TempDir dir;
  MakeFileOfSize(dir.File("only-here.pdf"), 10);
  const auto previous = fs::current_path();
  fs::current_path(dir.path());
  EXPECT_EQ(CFileUtil::CanReadFile("only-here.pdf"), 1);
  EXPECT_EQ(CFileUtil::CanReadFile("./sub/../only-here.pdf"), 1);
  EXPECT_EQ(CFileUtil::CanReadFile("missing.pdf"), 0);
  fs::current_path(previous);
  EXPECT_EQ(CFileUtil::CanReadFile("only-here.pdf"), 0);
}

// The program path is the name joined to the folder of /proc/self/exe. The documents folder is
// HOME with exactly one trailing slash, so "/" stays "/".
TEST(FileUtil, ProgramAndDocumentsFolders) {
  const auto exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(CFileUtil::MakeProgramPath("help.html"), (exe.parent_path() / "help.html").string());

  const std::pair<const char*, const char*> homes[] = {
      {"/home/user", "/home/user/"}, {"/home/user/", "/home/user/"}, {"/", "/"}};
  for (const auto& [home, documents] : homes) {
    fenwolde::test::ScopedEnvironment env;
    env.Set("HOME", home);
    EXPECT_EQ(CFileUtil::GetDocumentsFolder(), documents) << home;
  }
}

}  // namespace
