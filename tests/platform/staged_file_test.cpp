#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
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
    const fs::path folder = fs::path(file.path()).parent_path();
    EXPECT_EQ(folder.parent_path(), fs::path(dir.path()));
    EXPECT_EQ(folder.filename().string().rfind(".fenwolde-", 0), 0u) << folder;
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

// An output folder whose final name holds an earlier file, and a file outside it.
struct FolderWithEarlierFile {
  fenwolde::test::TempDir dir;
  fenwolde::test::TempDir elsewhere;
  const std::string target = dir.File("out.txt");
  const std::string outside = elsewhere.File("outside.txt");

  FolderWithEarlierFile() {
    WriteFileBytes(target, "earlier");
    WriteFileBytes(outside, "outside");
  }
};

// Only the file written through the descriptor takes the final name. Whatever stands at
// the temporary name instead (only the process's own user can put it there) is never
// renamed into place: the commit fails, the final name keeps its earlier file, and the
// temporary file goes with its private folder.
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
    const FolderWithEarlierFile folder;
    const std::string& target = folder.target;
    const std::string& outside = folder.outside;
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
    EXPECT_EQ(NamesIn(folder.dir.path()), std::vector<std::string>{"out.txt"}) << "nothing left behind";
  }
}

// What another user who may write the output folder does between the commit's check and
// its rename, given the temporary file's name and a file outside the folder.
std::function<void(const std::string&)> g_beforeRename;
void BeforeRename(const std::string& temporaryPath) { g_beforeRename(temporaryPath); }

// Whoever may write the output folder cannot come between the commit's check and its
// rename: whatever they put at the private folder's name or the final name, the bytes
// written go to the final name as a file of their own, and no outside file is touched.
TEST(StagedFileTest, NoOneWhoMayWriteTheFolderComesBetweenCheckAndRename) {
  struct Case {
    const char* name;
    void (*swap)(const std::string& temporaryPath, const std::string& target, const std::string& outside);
  };
  const Case cases[] = {
      {"the private folder moved aside, a folder with a link at the temporary name at its name",
       [](const std::string& temporaryPath, const std::string&, const std::string& outside) {
         const std::string folder = fs::path(temporaryPath).parent_path().string();
         ASSERT_EQ(::rename(folder.c_str(), (folder + "-aside").c_str()), 0);
         ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
         ASSERT_EQ(::symlink(outside.c_str(), temporaryPath.c_str()), 0);
       }},
      {"the private folder moved aside, a link to the outside file's folder at its name",
       [](const std::string& temporaryPath, const std::string&, const std::string& outside) {
         const std::string folder = fs::path(temporaryPath).parent_path().string();
         ASSERT_EQ(::rename(folder.c_str(), (folder + "-aside").c_str()), 0);
         ASSERT_EQ(::symlink(fs::path(outside).parent_path().c_str(), folder.c_str()), 0);
       }},
      {"a link to the outside file at the final name",
       [](const std::string&, const std::string& target, const std::string& outside) {
         ASSERT_EQ(::unlink(target.c_str()), 0);
         ASSERT_EQ(::symlink(outside.c_str(), target.c_str()), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FolderWithEarlierFile folder;
    const std::string& target = folder.target;
    const std::string& outside = folder.outside;
    int swaps = 0;
    g_beforeRename = [&](const std::string& temporaryPath) {
      ++swaps;
      c.swap(temporaryPath, target, outside);
    };
    SetStagedFileRenameHookForTest(&BeforeRename);
    {
      StagedFile file(target);
      ASSERT_TRUE(file.made());
      EXPECT_TRUE(WriteAll(file.descriptor(), "new"));
      EXPECT_TRUE(file.Commit());
    }
    SetStagedFileRenameHookForTest(nullptr);
    EXPECT_EQ(swaps, 1);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(ReadFileBytes(outside), "outside");
    EXPECT_EQ(NamesIn(folder.elsewhere.path()), std::vector<std::string>{"outside.txt"});
  }
}

// The private folder is the process user's alone: no one else may put, take or rename
// anything in it, though they may do all of that in the output folder around it.
TEST(StagedFileTest, ThePrivateFolderIsTheUsersAlone) {
  fenwolde::test::TempDir dir;
  // A shared folder without the sticky bit: anyone may add, remove and rename its entries.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  const std::string outside = dir.File("outside.txt");
  WriteFileBytes(outside, "outside");
  StagedFile file(dir.File("out.txt"));
  ASSERT_TRUE(file.made());
  const std::string privateFolder = fs::path(file.path()).parent_path().string();
  struct stat st {};
  ASSERT_EQ(::lstat(privateFolder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  if (::geteuid() == 0) {
    // As another user, each step in the private folder must be refused and each in the
    // output folder allowed; the exit status has a bit for each step that went otherwise.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int wrong = 0;
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(128);
      if (::symlink(outside.c_str(), dir.File("planted").c_str()) != 0) wrong |= 1;
      if (::symlink(outside.c_str(), (privateFolder + "/planted").c_str()) == 0 || errno != EACCES)
        wrong |= 2;
      if (::unlink(file.path().c_str()) == 0 || errno != EACCES) wrong |= 4;
      if (::rename(file.path().c_str(), dir.File("taken").c_str()) == 0 || errno != EACCES) wrong |= 8;
      ::_exit(wrong);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: no link in the output folder, 2: a link in the private "
                                         "folder, 4: the file removed, 8: the file renamed, 128: no "
                                         "other user";
  }
  EXPECT_TRUE(WriteAll(file.descriptor(), "new"));
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), "new");
  EXPECT_EQ(ReadFileBytes(outside), "outside");
}

}  // namespace
}  // namespace platform
