#include "app/settings_file.h"

#include <gtest/gtest.h>

#include <QDir>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app_test_support.h"
#include "platform/private_profile.h"

namespace app {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override { path = MakeProfilePath(); }
  void Write(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(platform::WritePrivateProfileString(section, key, value, path));
  }

  test::ScratchConfig config;
  std::string path;
};

TEST_F(SettingsFileTest, ProfileLivesInTheUsersConfigurationFolder) {
  EXPECT_EQ(path, config.ProfilePath());
  EXPECT_TRUE(std::filesystem::is_directory(config.Folder() + "/Quilmar/Fenwolde")) << "folders made";
  EXPECT_FALSE(std::filesystem::exists(path)) << "the file waits for the first write";
}

TEST_F(SettingsFileTest, MissingFileReadsAsAllDefaults) {
  const GeneralSettings general = ReadGeneralSettings(path);
  EXPECT_EQ(general.mode, 1);
  EXPECT_EQ(general.output, QDir::homePath().toStdString() + "/My Doc/");
  EXPECT_EQ(general.type, 0);
  EXPECT_EQ(general.password, "");

  const ImageSettings image = ReadImageSettings(path);
  EXPECT_EQ(image, ImageSettings{});
  EXPECT_EQ(image.prange, 0);
  EXPECT_EQ(image.range, "1-5");
  EXPECT_EQ(image.xdpi, 72);
  EXPECT_EQ(image.ydpi, 72);
  EXPECT_EQ(image.width, 594);
  EXPECT_EQ(image.height, 842);
  EXPECT_EQ(image.each, 1);
  for (const std::string* colour : {&image.bmpc, &image.pngc, &image.pcxc, &image.tgac, &image.jp2c,
                                    &image.rasc, &image.jpcc, &image.jpgc, &image.tifc})
    EXPECT_EQ(*colour, "True Color");
  EXPECT_EQ(image.gifc, "256 Color");
  EXPECT_EQ(image.JQu, 75);
  EXPECT_EQ(image.TJQu, 75);
  EXPECT_EQ(image.compress, 3);

  const StampSettings stamp = ReadStampSettings(path);
  EXPECT_EQ(stamp.fuse, 0);
  EXPECT_EQ(stamp.text, "watermark");
  EXPECT_EQ(stamp.fname, "Arial");
  EXPECT_EQ(stamp.fsize, 16);
  EXPECT_EQ(stamp.fcolor, 255);
  EXPECT_EQ(stamp.fbold, 400);

  EXPECT_EQ(ReadTextSettings(path), TextSettings{});
  EXPECT_EQ(ReadAddFileFolder(path), "/");
  EXPECT_FALSE(std::filesystem::exists(path)) << "reading writes nothing";
}

// One stored value and what reading makes of it.
struct ReadCase {
  const char* section;
  const char* key;
  std::string stored;
  int (*field)(const std::string& path);
  int expected;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& c) {
  return out << "[" << c.section << "] " << c.key << "=" << c.stored;
}

int Mode(const std::string& p) { return ReadGeneralSettings(p).mode; }
int Type(const std::string& p) { return ReadGeneralSettings(p).type; }
int Xdpi(const std::string& p) { return ReadImageSettings(p).xdpi; }
int Ydpi(const std::string& p) { return ReadImageSettings(p).ydpi; }
int Jqu(const std::string& p) { return ReadImageSettings(p).JQu; }
int Prange(const std::string& p) { return ReadImageSettings(p).prange; }
int TxtMode(const std::string& p) { return ReadTextSettings(p).txtmode; }
int TxtPageBreak(const std::string& p) { return ReadTextSettings(p).txtpagebreak; }
int Fcolor(const std::string& p) { return ReadStampSettings(p).fcolor; }
int Foffx(const std::string& p) { return ReadStampSettings(p).foffx; }

class SettingsReadTest : public SettingsFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(SettingsReadTest, StoredValueReadsWithItsClamp) {
  const ReadCase& c = GetParam();
  Write(c.section, c.key, c.stored);
  EXPECT_EQ(c.field(path), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsReadTest,
    testing::Values(ReadCase{"Set", "xdpi", "1000", Xdpi, 600}, ReadCase{"Set", "xdpi", "10", Xdpi, 72},
                    ReadCase{"Set", "xdpi", "x", Xdpi, 72}, ReadCase{"Set", "xdpi", "300", Xdpi, 300},
                    ReadCase{"Set", "ydpi", "-5", Ydpi, 72}, ReadCase{"Set", "ydpi", "600", Ydpi, 600},
                    ReadCase{"Set", "type", "4", Type, 0}, ReadCase{"Set", "type", "-1", Type, 0},
                    ReadCase{"Set", "type", "3", Type, 3}, ReadCase{"Set", "type", "x", Type, 0},
                    ReadCase{"Set", "mode", "2", Mode, 1}, ReadCase{"Set", "mode", "0", Mode, 0},
                    ReadCase{"Set", "mode", "-1", Mode, 1}, ReadCase{"Txt", "txtmode", "7", TxtMode, 0},
                    ReadCase{"Txt", "txtmode", "1", TxtMode, 1},
                    ReadCase{"Txt", "txtpagebreak", "2", TxtPageBreak, 0},
                    ReadCase{"Txt", "txtpagebreak", "1", TxtPageBreak, 1},
                    ReadCase{"Set", "JQu", "80abc", Jqu, 80}, ReadCase{"Set", "prange", "3", Prange, 3},
                    ReadCase{"Stamp", "fcolor", "16711680", Fcolor, 16711680},
                    ReadCase{"Stamp", "foffx", "-20", Foffx, -20}));

TEST_F(SettingsFileTest, LongTextsAreCutToTheirFields) {
  const std::string forty(40, 'c');
  const std::string long_text(300, 't');
  Write("Set", "bmpc", forty);
  Write("Set", "gifc", "256 Grays");
  Write("Set", "range", long_text);
  Write("Set", "output", long_text);
  Write("Stamp", "fname", forty);
  Write("Stamp", "text", long_text);
  Write("Stamp", "fsize", "20");

  const ImageSettings image = ReadImageSettings(path);
  EXPECT_EQ(image.bmpc, forty.substr(0, 31));
  EXPECT_EQ(image.gifc, "256 Grays") << "the neighbouring field is untouched";
  EXPECT_EQ(image.pngc, "True Color");
  EXPECT_EQ(image.range, long_text.substr(0, 255));
  EXPECT_EQ(ReadGeneralSettings(path).output, long_text.substr(0, 255));
  const StampSettings stamp = ReadStampSettings(path);
  EXPECT_EQ(stamp.fname, forty.substr(0, 31));
  EXPECT_EQ(stamp.text, long_text.substr(0, 255));
  EXPECT_EQ(stamp.fsize, 20);
}

TEST_F(SettingsFileTest, StampTextReadsBackUpToItsFirstLineBreak) {
  ASSERT_TRUE(WriteSettingText(path, settings::kStamp, settings::kText, "DRAFT\nfuse=1"));
  EXPECT_EQ(ReadStampSettings(path).text, "DRAFT");
  EXPECT_EQ(ReadStampSettings(path).fuse, 0);
}

TEST_F(SettingsFileTest, GeneralKeysAreSavedAsOutputTypeMode) {
  const GeneralSettings general{0, "/data/pictures/", 2, ""};
  ASSERT_TRUE(SaveGeneralSettings(path, general));
  EXPECT_EQ(ReadFile(path), "[Set]\noutput=/data/pictures/\ntype=2\nmode=0\n");
  const GeneralSettings back = ReadGeneralSettings(path);
  EXPECT_EQ(back.mode, 0);
  EXPECT_EQ(back.output, "/data/pictures/");
  EXPECT_EQ(back.type, 2);

  ASSERT_TRUE(WriteTextSettings(path, TextSettings{1, 1}));
  EXPECT_EQ(ReadTextSettings(path), (TextSettings{1, 1}));
  ASSERT_TRUE(WriteAddFileFolder(path, "/data/in/report.pdf"));
  EXPECT_EQ(ReadAddFileFolder(path), "/data/in/report.pdf");
}

TEST_F(SettingsFileTest, PasswordIsStoredOnlyInProtectedForm) {
  ASSERT_TRUE(WriteRememberedPassword(path, "open sesame"));
  EXPECT_EQ(ReadFile(path).find("open sesame"), std::string::npos);
  EXPECT_FALSE(platform::GetPrivateProfileString("Set", "password", "", path).empty());
  EXPECT_EQ(ReadRememberedPassword(path), "open sesame");
  EXPECT_EQ(ReadGeneralSettings(path).password, "open sesame");

  const std::string long_password(300, 'p');
  ASSERT_TRUE(WriteRememberedPassword(path, long_password));
  EXPECT_EQ(ReadRememberedPassword(path), long_password.substr(0, 255));
}

TEST_F(SettingsFileTest, PasswordThatDoesNotUnprotectReadsAsEmpty) {
  Write("Set", "password", "open sesame");  // clear text, as some other program might leave it
  EXPECT_EQ(ReadRememberedPassword(path), "");
  ASSERT_TRUE(WriteRememberedPassword(path, "open sesame"));
  std::string stored = platform::GetPrivateProfileString("Set", "password", "", path);
  stored[stored.size() / 2] = stored[stored.size() / 2] == 'A' ? 'B' : 'A';
  Write("Set", "password", stored);
  EXPECT_EQ(ReadRememberedPassword(path), "");
}

}  // namespace
}  // namespace app
