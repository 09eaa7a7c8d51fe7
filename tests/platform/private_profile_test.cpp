#include "platform/private_profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace platform {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

class PrivateProfileTest : public testing::Test {
 protected:
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("Profile.ini");
};

TEST_F(PrivateProfileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(GetPrivateProfileString("Set", "range", "1-5", path), "1-5");
  EXPECT_EQ(GetPrivateProfileInt("Set", "xdpi", 72, path), 72);
  EXPECT_FALSE(std::filesystem::exists(path)) << "reading creates nothing";

  WriteFile(path, "[Set]\nmode=0\n");
  EXPECT_EQ(GetPrivateProfileInt("Stamp", "mode", 9, path), 9) << "other section";
  EXPECT_EQ(GetPrivateProfileInt("Set", "type", 9, path), 9) << "other key";
  EXPECT_EQ(GetPrivateProfileString("Set", "output", "none", path), "none");
}

TEST_F(PrivateProfileTest, IntegersAreTheLeadingSignedNumberOfTheValue) {
  struct Case {
    const char* value;
    int expected;
  };
  std::string content = "[Set]\n";
  const Case cases[] = {
      {"600", 600},
      {"-5", -5},
      {"+7", 7},
      {"12abc", 12},
      {"x", 0},
      {"x12", 0},
      {"-", 0},
      {" 42 ", 42},
      {"1.9", 1},
      {"", 5},  // empty: default
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
  };
  for (size_t i = 0; i < std::size(cases); ++i)
    content += "k" + std::to_string(i) + "=" + cases[i].value + "\n";
  WriteFile(path, content);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(GetPrivateProfileInt("Set", "k" + std::to_string(i), 5, path), cases[i].expected)
        << "value \"" << cases[i].value << "\"";
  }
}

TEST_F(PrivateProfileTest, SectionsAndKeysMatchWithoutRegardToCase) {
  WriteFile(path, "; settings\n[sET]\n  XDpi = 300 \nJQu=80\n[Stamp]\nxdpi=1\n");
  EXPECT_EQ(GetPrivateProfileInt("Set", "xdpi", 0, path), 300);
  EXPECT_EQ(GetPrivateProfileString("SET", "XDPI", "", path), "300") << "blanks around the value dropped";
  EXPECT_EQ(GetPrivateProfileInt("set", "jqu", 0, path), 80);
  EXPECT_EQ(GetPrivateProfileInt("STAMP", "XDPI", 0, path), 1);

  ASSERT_TRUE(WritePrivateProfileString("SET", "xdpi", "150", path));
  EXPECT_EQ(ReadFile(path), "; settings\n[sET]\nXDpi=150\nJQu=80\n[Stamp]\nxdpi=1\n")
      << "the key keeps its line and its spelling, the section is not repeated";
}

TEST_F(PrivateProfileTest, FirstWriteCreatesTheFileAndTheSection) {
  ASSERT_TRUE(WritePrivateProfileString("Set", "output", "/data/out/", path));
  EXPECT_EQ(ReadFile(path), "[Set]\noutput=/data/out/\n");
  ASSERT_TRUE(WritePrivateProfileString("Set", "type", "2", path));
  ASSERT_TRUE(WritePrivateProfileString("Txt", "txtmode", "1", path));
  EXPECT_EQ(ReadFile(path), "[Set]\noutput=/data/out/\ntype=2\n\n[Txt]\ntxtmode=1\n");
  EXPECT_EQ(GetPrivateProfileString("Set", "output", "", path), "/data/out/");
  EXPECT_EQ(GetPrivateProfileInt("Txt", "txtmode", 0, path), 1);
}

TEST_F(PrivateProfileTest, WritesKeepEveryOtherLine) {
  const std::string before =
      "; written by hand\r\n[Set]\r\nmode=0\r\nunknown line\r\n\r\n[Stamp]\r\ntext=x\r\n";
  WriteFile(path, before);
  ASSERT_TRUE(WritePrivateProfileString("Set", "type", "3", path));
  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", "hello world", path));
  EXPECT_EQ(ReadFile(path),
            "; written by hand\r\n[Set]\r\nmode=0\r\nunknown line\r\ntype=3\r\n\r\n[Stamp]\r\ntext=hello "
            "world\r\n");
}

TEST_F(PrivateProfileTest, AValueIsOneLine) {
  // A line break in a value must not smuggle further keys into the file.
  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", "first\nfuse=1", path));
  EXPECT_EQ(GetPrivateProfileString("Stamp", "text", "", path), "first");
  EXPECT_EQ(GetPrivateProfileInt("Stamp", "fuse", 0, path), 0);
  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", "a\r\nb", path));
  EXPECT_EQ(GetPrivateProfileString("Stamp", "text", "", path), "a");
}

TEST_F(PrivateProfileTest, BadNamesAndUnwritableFilesLeaveTheFileAsItWas) {
  WriteFile(path, "[Set]\nmode=0\n");
  for (auto [section, key] : {std::pair{"", "k"}, std::pair{"Set", ""}, std::pair{"S]et", "k"},
                              std::pair{"Set", "k=v"}, std::pair{"Set", "k\nx"}}) {
    EXPECT_FALSE(WritePrivateProfileString(section, key, "1", path)) << section << "/" << key;
  }
  EXPECT_FALSE(WritePrivateProfileString("Set", "mode", "1", dir.File("no-folder/Profile.ini")));
  EXPECT_EQ(ReadFile(path), "[Set]\nmode=0\n");
}

TEST_F(PrivateProfileTest, AWriteReplacesTheFileWholeAndLeavesNothingBehind) {
  WriteFile(path, "[Set]\nmode=0\n");
  ::chmod(path.c_str(), 0640);
  const auto link = dir.File("link.ini");
  std::filesystem::create_symlink(path, link);
  ASSERT_TRUE(WritePrivateProfileString("Set", "mode", "1", link));
  EXPECT_TRUE(std::filesystem::is_symlink(link)) << "written through the link";
  EXPECT_EQ(ReadFile(path), "[Set]\nmode=1\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "mode kept";
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2) << "no temporary file left";
}

}  // namespace
}  // namespace platform
