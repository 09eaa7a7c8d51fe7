#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/open_file.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using fenwolde::test::NamesIn;
using fenwolde::test::ReadFileBytes;
using fenwolde::test::WriteAll;
using fenwolde::test::WriteFileBytes;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The earlier file stays until a commit, which puts the whole new file in its place with
// the earlier file's permissions; an uncommitted file leaves nothing behind.
TEST(StagedFileTest, EarlierFileStaysUntilCommitAndNothingIsLeftBehind) {
  fenwolde::test::TempDir dir;
  const std::string target = dir.File("out.txt");
  WriteFileBytes(target, "earlier");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  {
    StagedFile file(target);
    ASSERT_TRUE(file.made());
    EXPECT_EQ(fs::path(file.path()).parent_path(), fs::path(dir.path()));
    EXPECT_TRUE(WriteAll(file.descriptor(), "half"));
  }
  EXPECT_EQ(ReadFileBytes(target), "earlier");
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.txt"});

  {
    StagedFile file(target);
    // A stream over the descriptor goes on where the descriptor is, and closing it leaves
    // the descriptor open for the commit.
    EXPECT_TRUE(WriteAll(file.descriptor(), "ne"));
    std::FILE* stream = OpenStream(file.descriptor(), "w+b");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::fputs("w", stream), 1);
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(ReadFileBytes(target), "earlier") << "not before the commit";
    EXPECT_TRUE(file.Commit());
    EXPECT_TRUE(file.committed());
  }
  EXPECT_EQ(ReadFileBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0640u);
  EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"out.txt"});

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
  EXPECT_FALSE(nowhere.made());
  EXPECT_TRUE(nowhere.path().empty());
  EXPECT_EQ(OpenStream(nowhere.descriptor(), "wb"), nullptr);
  EXPECT_FALSE(nowhere.Commit());
}

// Only the file written through the descriptor takes the final name. Whatever stands at
// the temporary name instead (anyone who may write the folder can put it there) is never
// renamed into place: the commit fails and the final name keeps its earlier file.
TEST(StagedFileTest, CommitsOnlyTheFileItWrote) {
  struct Case {
    const char* name;
    void (*replace)(const std::string& temporary, const std::string& outside);
  };
  const Case cases[] = {
      {"removed", [](const std::string& temporary, const std::string&) { ::unlink(temporary.c_str()); }},
      {"a link to an outside file",
       [](const std::string& temporary, const std::string& outside) {
         ::unlink(temporary.c_str());
         ASSERT_EQ(::symlink(outside.c_str(), temporary.c_str()), 0);
       }},
      {"another file",
       [](const std::string& temporary, const std::string&) {
         ::unlink(temporary.c_str());
         WriteFileBytes(temporary, "planted");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fenwolde::test::TempDir dir;
    fenwolde::test::TempDir elsewhere;
    const std::string target = dir.File("out.txt");
    const std::string outside = elsewhere.File("outside.txt");
    WriteFileBytes(target, "earlier");
    WriteFileBytes(outside, "outside");
    {
      StagedFile file(target);
      ASSERT_TRUE(file.made());
      c.replace(file.path(), outside);
      EXPECT_TRUE(WriteAll(file.descriptor(), "new"));
      EXPECT_FALSE(file.Commit());
      EXPECT_FALSE(file.committed());
    }
    EXPECT_EQ(ReadFileBytes(outside), "outside");
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadFileBytes(target), "earlier");
  }
}

}  // namespace
}  // namespace platform
