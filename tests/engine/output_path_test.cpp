/*
 * Checks the path helpers: the extension given for a numeric format code, the absolute form of a
 * path and its length limit, building the folders above an output path, and whether a path names a
 * readable regular file or an enterable folder. Each filesystem check runs in its own temporary
 * folder. FolderExists is also checked to leave the process's current directory unchanged.
 */
#include "engine/output_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace engine {
namespace {

std::string CurrentDirectory() { return std::filesystem::current_path().string(); }

TEST(OutputPath, ExtensionTableWithBmpForUnknownCodes) {
  // The array index is the format code. Codes 0, 1 and 13 expect "bmp", and so does -1 below, so
  // an unknown code still gets an extension.
  const char* expected[] = {"bmp", "bmp", "emf", "wmf", "jpg", "png", "gif",
                            "tif", "pcx", "tga", "jp2", "ras", "jpc", "bmp"};
  for (int format = 0; format <= 13; ++format)
    EXPECT_STREQ(GetFormatExtension(format), expected[format]) << format;
  EXPECT_STREQ(GetFormatExtension(-1), "bmp");
}

TEST(OutputPath, FullPathResolvesAgainstTheCurrentDirectory) {
  const std::string cwd = CurrentDirectory();
  struct Case {
    const char* path;
    std::string full;
  };
  // A trailing slash survives resolution, and "." and ".." are folded away: "/x/./y/../z" becomes
  // "/x/z".
  const Case cases[] = {
      {"report.PDF", cwd + "/report.PDF"},
      {"out/a/", cwd + "/out/a/"},
      {"/x/./y/../z", "/x/z"},
      {"/abs/folder/", "/abs/folder/"},
  };
  for (const Case& c : cases) EXPECT_EQ(FullPath(c.path, 259), c.full) << c.path;
  // A null or empty path has no absolute form, so both give nullopt rather than the current
  // directory.
  EXPECT_EQ(FullPath(nullptr, 259), std::nullopt);
  EXPECT_EQ(FullPath("", 259), std::nullopt);
}

TEST(OutputPath, FullPathRefusesAFormLongerThanTheLimit) {
  // The limit counts characters of the resolved form: a 259-character path passes at limit 259,
  // and one more character is refused.
  const std::string at = "/" + std::string(258, 'a');  // 259 characters
  EXPECT_EQ(FullPath(at.c_str(), 259), at);
  const std::string over = at + "b";
  EXPECT_EQ(FullPath(over.c_str(), 259), std::nullopt);
}

TEST(OutputPath, CreatesEveryMissingLevelButNotATrailingComponent) {
  fenwolde::test::TempDir dir;
  // With a trailing slash every component is a folder, so out, a and b are all made in one call.
  CreateFolderPath(dir.path() + "/out/a/b/");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/out/a/b"));
  // Without a trailing slash the last component is taken as a file name: x and y are made, but
  // "last" is not.
  CreateFolderPath(dir.path() + "/x/y/last");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "/x/y"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/x/y/last"));
  CreateFolderPath("");  // nothing to do, no crash
}

TEST(OutputPath, CreationStopsQuietlyBelowAFile) {
  fenwolde::test::TempDir dir;
  std::ofstream(dir.File("file")) << "x";
  // "file" is a regular file, so nothing can be made under it. The call must return without
  // throwing and leave no "sub".
  CreateFolderPath(dir.path() + "/file/sub/");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/file/sub"));
}

TEST(OutputPath, FileExistsOnlyForReadableRegularFiles) {
  fenwolde::test::TempDir dir;
  std::ofstream(dir.File("doc.pdf")) << "%PDF";
  EXPECT_TRUE(FileExists(dir.File("doc.pdf")));
  EXPECT_FALSE(FileExists(dir.File("missing.pdf")));
  EXPECT_FALSE(FileExists(dir.path()));  // a folder is not a file
  // Opening a FIFO for reading blocks until a writer appears, so a FileExists that opened the path
  // to test it would hang here.
  ASSERT_EQ(::mkfifo(dir.File("pipe").c_str(), 0600), 0);
  EXPECT_FALSE(FileExists(dir.File("pipe")));  // and does not block
}

// The answer of "could the folder be made the current directory", without making it so:
// a batch tests folders on its worker while other threads resolve relative paths.
TEST(OutputPath, FolderExistsLeavesTheCurrentDirectoryAlone) {
  fenwolde::test::TempDir dir;
  std::filesystem::create_directory(dir.path() + "/sub");
  std::ofstream(dir.File("file")) << "x";
  const std::string before = CurrentDirectory();
  EXPECT_TRUE(FolderExists(dir.path() + "/sub/"));
  EXPECT_TRUE(FolderExists(dir.path() + "/sub"));
  EXPECT_FALSE(FolderExists(dir.path() + "/none/"));
  EXPECT_FALSE(FolderExists(dir.File("file")));
  EXPECT_EQ(CurrentDirectory(), before);
  // Mode 0 removes the search permission a non-root owner needs to enter the folder. Root ignores
  // it, so this check runs only for other users.
  if (::geteuid() != 0) {  // root may enter any folder
    std::filesystem::create_directory(dir.path() + "/closed");
    ::chmod((dir.path() + "/closed").c_str(), 0);
    EXPECT_FALSE(FolderExists(dir.path() + "/closed/"));
    ::chmod((dir.path() + "/closed").c_str(), 0700);
  }
}

}  // namespace
}  // namespace engine
