#include "platform/private_profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace {

using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

size_t EntriesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

const char kSample[] =
    "; settings\n"
    "[Set]\n"
    "Mode = 2\n"
    "xdpi=1000abc\n"
    "neg=-15\n"
    "plus=+7\n"
    "dash=-\n"
    "decimal=1.9\n"
    "padded=  42  \n"
    "empty=\n"
    "word=x12\n"
    "huge=99999999999\n"
    "tiny=-99999999999\n"
    "dup=first\n"
    "dup=second\n"
    " spaced key =  value with spaces  \n"
    "a line without an equals sign\n"
    "; hidden=1\n"
    "\n"
    "[Other]\n"
    "mode=9\n";

class PrivateProfile : public ::testing::Test {
 protected:
  fenwolde::test::TempDir dir_;
  const std::string path_ = dir_.File("Profile.ini");
};

struct ReadCase {
  const char* section;
  const char* key;
  const char* text;  // expected GetPrivateProfileString with default "DEF"
  int number;        // expected GetPrivateProfileInt with default 42
};

TEST_F(PrivateProfile, ReadsLikeTheWindowsProfileFunctions) {
  WriteText(path_, kSample);
  const ReadCase cases[] = {
      {"set", "MODE", "2", 2},           // names without regard to case
      {"SET", "xdpi", "1000abc", 1000},  // the leading number
      {"Set", "neg", "-15", -15},
      {"Set", "plus", "+7", 7},
      {"Set", "dash", "-", 0},  // a sign without digits
      {"Set", "decimal", "1.9", 1},
      {"Set", "padded", "42", 42},  // blanks around the value dropped
      {"Set", "empty", "", 42},     // empty value: the default number
      {"Set", "word", "x12", 0},    // no leading number
      {"Set", "huge", "99999999999", INT_MAX},
      {"Set", "tiny", "-99999999999", INT_MIN},
      {"Set", "dup", "first", 0},
      {"Set", "spaced key", "value with spaces", 0},
      {"Set", "hidden", "DEF", 42},  // comments are no keys
      {"Set", "missing", "DEF", 42},
      {"Other", "Mode", "9", 9},  // the same key in another section
      {"Nowhere", "mode", "DEF", 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "DEF", path_), c.text);
    EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, 42, path_), c.number);
  }
}

TEST_F(PrivateProfile, MissingFileGivesDefaultsAndStaysMissing) {
  EXPECT_EQ(GetPrivateProfileString("Set", "range", "1-5", path_), "1-5");
  EXPECT_EQ(GetPrivateProfileInt("Set", "xdpi", 72, path_), 72);
  EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(PrivateProfile, FirstWriteCreatesFileAndSections) {
  ASSERT_TRUE(WritePrivateProfileString("Set", "type", "3", path_));
  ASSERT_TRUE(WritePrivateProfileString("Txt", "txtmode", "1", path_));
  ASSERT_TRUE(WritePrivateProfileString("Set", "mode", "0", path_));
  EXPECT_EQ(ReadText(path_), "[Set]\ntype=3\nmode=0\n\n[Txt]\ntxtmode=1\n");
  EXPECT_FALSE(WritePrivateProfileString("Set", "type", "1", dir_.File("no/such/folder/Profile.ini")));
}

TEST_F(PrivateProfile, WriteKeepsEveryOtherLine) {
  WriteText(path_, kSample);
  ASSERT_TRUE(WritePrivateProfileString("SET", "mode", "1", path_));       // replaced in place, name kept
  ASSERT_TRUE(WritePrivateProfileString("set", "angle", "90", path_));     // new key joins its section
  ASSERT_TRUE(WritePrivateProfileString("other", "added", "yes", path_));  // at the end of the last section

  std::string expected = kSample;
  expected.replace(expected.find("Mode = 2"), 8, "Mode=1");
  expected.replace(expected.find("; hidden=1\n"), 11, "; hidden=1\nangle=90\n");
  expected += "added=yes\n";
  EXPECT_EQ(ReadText(path_), expected);
}

TEST_F(PrivateProfile, WindowsLineBreaksAreReadAndFollowedByWrites) {
  WriteText(path_, "[Set]\r\ntype=3\r\noutput=/data/out/\r\n\r\n[Txt]\r\ntxtmode=1");  // no final break
  EXPECT_EQ(GetPrivateProfileInt("Set", "type", 0, path_), 3);
  EXPECT_EQ(GetPrivateProfileString("Set", "output", "", path_), "/data/out/");
  EXPECT_EQ(GetPrivateProfileString("Txt", "txtmode", "", path_), "1");

  ASSERT_TRUE(WritePrivateProfileString("Set", "type", "2", path_));
  ASSERT_TRUE(WritePrivateProfileString("Set", "mode", "0", path_));
  ASSERT_TRUE(WritePrivateProfileString("Txt", "txtpagebreak", "1", path_));
  EXPECT_EQ(ReadText(path_),
            "[Set]\r\ntype=2\r\noutput=/data/out/\r\nmode=0\r\n\r\n[Txt]\r\ntxtmode=1\r\ntxtpagebreak=1\r\n");
}

TEST_F(PrivateProfile, ValueIsStoredUpToItsFirstLineBreak) {
  // A second line must not turn into a key or a section of its own.
  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", "first line\nfsize=99\n[Set]", path_));
  EXPECT_EQ(GetPrivateProfileString("Stamp", "text", "", path_), "first line");
  EXPECT_EQ(GetPrivateProfileInt("Stamp", "fsize", 16, path_), 16);
  EXPECT_EQ(ReadText(path_), "[Stamp]\ntext=first line\n");

  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", "a\r\nb", path_));
  EXPECT_EQ(ReadText(path_), "[Stamp]\ntext=a\n");
}

TEST_F(PrivateProfile, RefusesNamesThatCannotBeStored) {
  WriteText(path_, kSample);
  const std::pair<const char*, const char*> bad[] = {{"", "key"},    {"Set", ""},     {"Se]t", "key"},
                                                     {"Set", "a=b"}, {"Set", "a\nb"}, {"S\net", "key"},
                                                     {" ", "key"}};
  for (const auto& [section, key] : bad)
    EXPECT_FALSE(WritePrivateProfileString(section, key, "1", path_)) << section << "/" << key;
  EXPECT_EQ(ReadText(path_), kSample);
}

TEST_F(PrivateProfile, WriteReplacesTheFileWholeAndKeepsItsMode) {
  WriteText(path_, kSample);
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path_.c_str(), &before), 0);

  ASSERT_TRUE(WritePrivateProfileString("Set", "xdpi", "300", path_));
  struct stat after {};
  ASSERT_EQ(::stat(path_.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino);  // a new file took the old one's name
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesIn(dir_.path()), 1u);  // no temporary file left behind
}

TEST_F(PrivateProfile, FailedWriteLeavesTheOldFileWhole) {
  WriteText(path_, kSample);
  // A child whose files may not grow past 64 bytes plays the full disk.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(WritePrivateProfileString("Set", "range", std::string(500, '1'), path_) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write was reported as success";
  EXPECT_EQ(ReadText(path_), kSample);
  EXPECT_EQ(EntriesIn(dir_.path()), 1u);
}

TEST_F(PrivateProfile, WritesThroughALinkToItsFileAndKeepsItsMode) {
  const std::string target = dir_.File("real.ini");
  WriteText(target, "[Set]\ntype=1\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);

  ASSERT_TRUE(WritePrivateProfileString("Set", "type", "2", path_));
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(ReadText(target), "[Set]\ntype=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesIn(dir_.path()), 2u);  // the link and its file, no temporary file
}

}  // namespace
