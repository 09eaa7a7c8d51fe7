#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using fenwolde::test::ReadFileBytes;

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The earlier file stays until a commit, which puts the whole new file in its place with
// the earlier file's permissions; an uncommitted file leaves nothing behind.
TEST(StagedFileTest, EarlierFileStaysUntilCommitAndNothingIsLeftBehind) {
  fenwolde::test::TempDir dir;
  const std::string target = dir.File("out.txt");
  WriteBytes(target, "earlier");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  {
    StagedFile file(target);
    ASSERT_FALSE(file.path().empty());
    EXPECT_EQ(fs::path(file.path()).parent_path(), fs::path(dir.path()));
    WriteBytes(file.path(), "half");
  }
  EXPECT_EQ(ReadFileBytes(target), "earlier");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.txt"});

  {
    StagedFile file(target);
    WriteBytes(file.path(), "new");
    EXPECT_EQ(ReadFileBytes(target), "earlier") << "not before the commit";
    EXPECT_TRUE(file.Commit());
    EXPECT_TRUE(file.committed());
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"out.txt"});

  // A new name gets a new file's mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  {
    StagedFile file(dir.File("fresh.txt"));
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(ModeOf(dir.File("fresh.txt")), 0666u & ~mask);

  // No folder to stage in: no temporary file, and no commit.
  StagedFile nowhere(dir.File("missing/out.txt"));
  EXPECT_TRUE(nowhere.path().empty());
  EXPECT_FALSE(nowhere.Commit());
}

}  // namespace
}  // namespace platform
