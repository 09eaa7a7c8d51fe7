/*
 * Tests the functions that read and write the settings profile, each run with HOME and
 * XDG_CONFIG_HOME pointed at a scratch folder so the profile path is built there. Values are
 * stored one key at a time through the platform profile writer or the app's own writers, then read
 * back as whole records and compared against the defaults with the expected change applied. The
 * tests cover per-key range limits and length cuts, case-insensitive lookup, the written byte
 * layout, the protected password, and values holding line breaks. The open counter checks through
 * file events that each record is read from one opening of the file.
 */
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/private_profile.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

using namespace app;

// `text` `times` times over.
std::string Repeat(const std::string& text, int times) {
  std::string result;
  // A count of zero or less gives an empty string.
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

using fenwolde::test::ReadFileBytes;

// Everything a start of the program reads from the file.
struct AllSettings {
  // The four records are compared one by one in ExpectSame, so a failure names the record that
  // differs.
  GeneralSettings general;
  ImageSettings image;
  StampSettings stamp;
  TextSettings text;
};

// Counts the opens of one file through the kernel's file events, which arrive as the
// opens happen.
class OpenCounter {
 public:
  // The descriptor is non-blocking so the read loop in Opens ends once the queue is empty instead
  // of waiting for the next event.
  explicit OpenCounter(const std::string& path) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Opens and closes alternate, so the kernel does not fold repeated opens into one event.
    EXPECT_GE(::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE_NOWRITE), 0);
  }
  ~OpenCounter() { ::close(fd_); }

  // Opens since the last call.
  int Opens() {
    int opens = 0;
    // Aligned for inotify_event so the casts below read each event header from a properly aligned
    // address.
    alignas(inotify_event) char buffer[4096];
    ssize_t got;
    // Drains every queued event; on a non-blocking descriptor read returns -1 once nothing is
    // left, which ends the loop.
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Close events are watched only to split opens apart and are not counted.
        if (event->mask & IN_OPEN) ++opens;
        // Each record is the fixed header followed by len bytes of name, so the next one starts
        // after both.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return opens;
  }

 private:
  int fd_;
};

// Each of the four readers is called on its own, so one ReadAll opens the file four times.
AllSettings ReadAll(const std::string& path) {
  return {ReadGeneralSettings(path), ReadImageSettings(path), ReadStampSettings(path),
          ReadTextSettings(path)};
}

// Each test runs as a user whose home and configuration live in a scratch folder.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment is set before MakeProfilePath, which builds the path and its folder from it.
    env_.Set("HOME", home_.path());
    env_.Set("XDG_CONFIG_HOME", home_.File(".config"));
    path_ = MakeProfilePath();
  }

  AllSettings Defaults() const {
    AllSettings defaults;
    // The output folder is the only default that depends on the home folder; every other field
    // keeps its member default.
    defaults.general.output = home_.path() + "/My Doc/";
    return defaults;
  }

  void ExpectSame(const AllSettings& read, const AllSettings& expected) const {
    EXPECT_EQ(read.general, expected.general);
    EXPECT_EQ(read.image, expected.image);
    EXPECT_EQ(read.stamp, expected.stamp);
    EXPECT_EQ(read.text, expected.text);
  }

  fenwolde::test::TempDir home_;
  fenwolde::test::ScopedEnvironment env_;
  std::string path_;
};

TEST_F(SettingsFile, ProfileLivesInTheConfigurationFolder) {
  // The profile sits two folders down inside XDG_CONFIG_HOME, not directly in HOME.
  EXPECT_EQ(path_, home_.path() + "/.config/Quilmar/Fenwolde/Profile.ini");
  EXPECT_TRUE(std::filesystem::is_directory(home_.path() + "/.config/Quilmar/Fenwolde"));
  EXPECT_FALSE(std::filesystem::exists(path_));  // made by the first write
}

TEST_F(SettingsFile, MissingFileGivesEveryDefault) {
  // With no file present, each reader falls back to its defaults.
  const AllSettings read = ReadAll(path_);
  ExpectSame(read, Defaults());
  // The values a first start shows, spelled out.
  EXPECT_EQ(read.general.mode, 1);
  EXPECT_EQ(read.general.type, 0);
  EXPECT_EQ(read.general.password, "");
  EXPECT_EQ(read.image.xdpi, 72);
  EXPECT_EQ(read.image.ydpi, 72);
  EXPECT_EQ(read.image.prange, 0);
  EXPECT_EQ(read.image.range, "1-5");
  EXPECT_EQ(read.image.each, 1);
  EXPECT_EQ(read.image.width, 594);
  EXPECT_EQ(read.image.height, 842);
  for (const std::string* colour :
       {&read.image.bmpc, &read.image.pngc, &read.image.pcxc, &read.image.tgac, &read.image.jp2c,
        &read.image.rasc, &read.image.jpcc, &read.image.jpgc, &read.image.tifc})
    EXPECT_EQ(*colour, "True Color");
  EXPECT_EQ(read.image.gifc, "256 Color");
  EXPECT_EQ(read.image.JQu, 75);
  EXPECT_EQ(read.image.TJQu, 75);
  EXPECT_EQ(read.image.compress, 3);
  EXPECT_EQ(read.stamp.fuse, 0);
  EXPECT_EQ(read.stamp.text, "watermark");
  EXPECT_EQ(read.stamp.fname, "Arial");
  EXPECT_EQ(read.stamp.fsize, 16);
  EXPECT_EQ(read.stamp.fcolor, 255);
  EXPECT_EQ(read.stamp.fbold, 400);
  EXPECT_EQ(read.text.txtmode, 0);
  EXPECT_EQ(read.text.txtpagebreak, 0);
  // The add-file folder has its own reader and defaults to the root folder.
  EXPECT_EQ(ReadAddFileFolder(path_), "/");
  EXPECT_FALSE(std::filesystem::exists(path_));  // reading writes nothing
}

// One key stored with one value; the whole of every record is compared, so a value
// that lands in the wrong field, or changes a neighbour, shows.
struct KeyCase {
  // Section and key are passed as written to the platform profile writer.
  const char* section;
  const char* key;
  std::string stored;
  // Applied to a copy of the defaults to give the record expected after the read; an empty body
  // means the stored value is refused and the default stays.
  std::function<void(AllSettings&)> expect;
};

TEST_F(SettingsFile, EveryKeyWithItsClamp) {
  const std::string colour40 = "True Color and then some more text, 40ch";
  const std::string long300(300, 'r');
  // Traced limits: mode keeps its default 1 for 2 and -1; type accepts 0 to 3 and falls back to 0
  // otherwise; dpi is capped at 600 and goes to 72 below the floor or when unparsable, while
  // "150dpi" reads as 150 from its leading digits; paths, ranges and stamp text are cut to 255
  // characters, colour and font names to 31.
  const KeyCase cases[] = {
      {"Set", "mode", "0", [](AllSettings& s) { s.general.mode = 0; }},
      {"Set", "mode", "2", [](AllSettings&) {}},
      {"Set", "mode", "-1", [](AllSettings&) {}},
      {"Set", "output", "/data/out/", [](AllSettings& s) { s.general.output = "/data/out/"; }},
      {"Set", "output", long300, [&](AllSettings& s) { s.general.output = long300.substr(0, 255); }},
      {"Set", "type", "3", [](AllSettings& s) { s.general.type = 3; }},
      {"Set", "type", "4", [](AllSettings&) {}},
      {"Set", "type", "-1", [](AllSettings&) {}},
      {"Set", "type", "x", [](AllSettings&) {}},
      {"Set", "prange", "2", [](AllSettings& s) { s.image.prange = 2; }},
      {"Set", "range", "3,7-9", [](AllSettings& s) { s.image.range = "3,7-9"; }},
      {"Set", "range", long300, [&](AllSettings& s) { s.image.range = long300.substr(0, 255); }},
      {"Set", "resize", "1", [](AllSettings& s) { s.image.resize = 1; }},
      {"Set", "width", "1024", [](AllSettings& s) { s.image.width = 1024; }},
      {"Set", "height", "768", [](AllSettings& s) { s.image.height = 768; }},
      {"Set", "angle", "270", [](AllSettings& s) { s.image.angle = 270; }},
      {"Set", "xdpi", "300", [](AllSettings& s) { s.image.xdpi = 300; }},
      {"Set", "xdpi", "1000", [](AllSettings& s) { s.image.xdpi = 600; }},
      {"Set", "xdpi", "10", [](AllSettings& s) { s.image.xdpi = 72; }},
      {"Set", "xdpi", "x", [](AllSettings& s) { s.image.xdpi = 72; }},
      {"Set", "ydpi", "150dpi", [](AllSettings& s) { s.image.ydpi = 150; }},
      {"Set", "ydpi", "-5", [](AllSettings& s) { s.image.ydpi = 72; }},
      {"Set", "ydpi", "600", [](AllSettings& s) { s.image.ydpi = 600; }},
      {"Set", "ydpi", "601", [](AllSettings& s) { s.image.ydpi = 600; }},
      {"Set", "each", "0", [](AllSettings& s) { s.image.each = 0; }},
      {"Set", "bmpc", "B&W", [](AllSettings& s) { s.image.bmpc = "B&W"; }},
      {"Set", "pngc", "16 Grays", [](AllSettings& s) { s.image.pngc = "16 Grays"; }},
      {"Set", "pcxc", "16 Color", [](AllSettings& s) { s.image.pcxc = "16 Color"; }},
      {"Set", "gifc", "256 Grays", [](AllSettings& s) { s.image.gifc = "256 Grays"; }},
      {"Set", "tgac", "256 Color", [](AllSettings& s) { s.image.tgac = "256 Color"; }},
      {"Set", "jp2c", "256 Grays", [](AllSettings& s) { s.image.jp2c = "256 Grays"; }},
      {"Set", "rasc", "B&W", [](AllSettings& s) { s.image.rasc = "B&W"; }},
      {"Set", "jpcc", "256 Grays", [](AllSettings& s) { s.image.jpcc = "256 Grays"; }},
      {"Set", "jpgc", "256 Grays", [](AllSettings& s) { s.image.jpgc = "256 Grays"; }},
      {"Set", "jpgc", colour40, [&](AllSettings& s) { s.image.jpgc = colour40.substr(0, 31); }},
      {"Set", "tifc", "B&W", [](AllSettings& s) { s.image.tifc = "B&W"; }},
      {"Set", "JQu", "90", [](AllSettings& s) { s.image.JQu = 90; }},
      {"Set", "JMod", "1", [](AllSettings& s) { s.image.JMod = 1; }},
      {"Set", "JOpt", "1", [](AllSettings& s) { s.image.JOpt = 1; }},
      {"Set", "compress", "6", [](AllSettings& s) { s.image.compress = 6; }},
      {"Set", "TJQu", "40", [](AllSettings& s) { s.image.TJQu = 40; }},
      {"Set", "multpage", "1", [](AllSettings& s) { s.image.multpage = 1; }},
      {"Txt", "txtmode", "1", [](AllSettings& s) { s.text.txtmode = 1; }},
      {"Txt", "txtmode", "7", [](AllSettings&) {}},
      {"Txt", "txtpagebreak", "1", [](AllSettings& s) { s.text.txtpagebreak = 1; }},
      {"Txt", "txtpagebreak", "2", [](AllSettings&) {}},
      {"Stamp", "fuse", "1", [](AllSettings& s) { s.stamp.fuse = 1; }},
      {"Stamp", "text", "DRAFT", [](AllSettings& s) { s.stamp.text = "DRAFT"; }},
      {"Stamp", "text", long300, [&](AllSettings& s) { s.stamp.text = long300.substr(0, 255); }},
      {"Stamp", "fname", "DejaVu Sans", [](AllSettings& s) { s.stamp.fname = "DejaVu Sans"; }},
      {"Stamp", "fname", colour40, [&](AllSettings& s) { s.stamp.fname = colour40.substr(0, 31); }},
      // Widths count characters, not bytes: 20 two-byte letters fit 31; 40 are cut to 31.
      {"Stamp", "fname", Repeat("\xC3\xA4", 20),
       [](AllSettings& s) { s.stamp.fname = Repeat("\xC3\xA4", 20); }},
      {"Stamp", "fname", Repeat("\xE4\xB8\xAD", 40),
       [](AllSettings& s) { s.stamp.fname = Repeat("\xE4\xB8\xAD", 31); }},
      {"Stamp", "fsize", "24", [](AllSettings& s) { s.stamp.fsize = 24; }},
      {"Stamp", "fcolor", "16711680", [](AllSettings& s) { s.stamp.fcolor = 0xFF0000; }},
      {"Stamp", "fbold", "700", [](AllSettings& s) { s.stamp.fbold = 700; }},
      {"Stamp", "fitalic", "1", [](AllSettings& s) { s.stamp.fitalic = 1; }},
      {"Stamp", "funderline", "1", [](AllSettings& s) { s.stamp.funderline = 1; }},
      {"Stamp", "fpos", "8", [](AllSettings& s) { s.stamp.fpos = 8; }},
      {"Stamp", "foffx", "-12", [](AllSettings& s) { s.stamp.foffx = -12; }},
      {"Stamp", "foffy", "30", [](AllSettings& s) { s.stamp.foffy = 30; }},
  };
  // Every case starts from a new file holding just its one key.
  for (const auto& c : cases) {
    // Labels any failure with the key and the value that caused it.
    SCOPED_TRACE(std::string(c.section) + "/" + c.key + "=" + c.stored);
    // Without the removal, an earlier case's key would still be present and change the expected
    // record.
    std::filesystem::remove(path_);
    ASSERT_TRUE(platform::WritePrivateProfileString(c.section, c.key, c.stored, path_));
    AllSettings expected = Defaults();
    c.expect(expected);
    // All four records are compared, so a value that lands in a neighbouring field also fails.
    ExpectSame(ReadAll(path_), expected);
  }
}

TEST_F(SettingsFile, KeysAreFoundWhateverTheirCase) {
  // The section and key names are in mixed case, unlike the names the readers ask for.
  std::ofstream(path_) << "[SET]\nXDPI=300\nJqu=50\n[stamp]\nFNAME=Courier\n[TXT]\nTxtMode=1\n";
  EXPECT_EQ(ReadImageSettings(path_).xdpi, 300);
  EXPECT_EQ(ReadImageSettings(path_).JQu, 50);
  EXPECT_EQ(ReadStampSettings(path_).fname, "Courier");
  EXPECT_EQ(ReadTextSettings(path_).txtmode, 1);
}

TEST_F(SettingsFile, GeneralSettingsRoundTripInTheirOrder) {
  GeneralSettings general;
  general.output = "/srv/images/";
  general.type = 2;
  general.mode = 0;
  ASSERT_TRUE(SaveGeneralSettings(path_, general));
  // The saved bytes hold only the [Set] header and the three keys, in the order output, type,
  // mode.
  EXPECT_EQ(ReadFileBytes(path_), "[Set]\noutput=/srv/images/\ntype=2\nmode=0\n");
  EXPECT_EQ(ReadGeneralSettings(path_), general);
}

TEST_F(SettingsFile, TextSettingsAndAddFileRoundTrip) {
  // The save returns false on failure, so the ASSERT stops the round trip before reading a file
  // that was never written.
  ASSERT_TRUE(WriteTextSettings(path_, {1, 1}));
  EXPECT_EQ(ReadTextSettings(path_), (TextSettings{1, 1}));
  // The stored value is the whole path as given; no folder is taken from it.
  ASSERT_TRUE(WriteAddFileFolder(path_, "/home/u/docs/last.pdf"));
  EXPECT_EQ(ReadAddFileFolder(path_), "/home/u/docs/last.pdf");
}

TEST_F(SettingsFile, PageKeysWrittenAsTextReadBackThroughTheRules) {
  // The common page writes the resolution as typed; the watermark page its offsets.
  ASSERT_TRUE(WriteSettingText(path_, settings::kSet, settings::kXdpi, "1200"));
  ASSERT_TRUE(WriteSettingInt(path_, settings::kStamp, settings::kFoffx, -40));
  // The write keeps "1200" as typed; the 600 cap comes from the reader's rules.
  EXPECT_EQ(ReadImageSettings(path_).xdpi, 600);
  // Negative offsets go through the integer writer and are read back unchanged.
  EXPECT_EQ(ReadStampSettings(path_).foffx, -40);
}

TEST_F(SettingsFile, PasswordIsStoredOnlyInProtectedForm) {
  ASSERT_TRUE(WriteRememberedPassword(path_, "open sesame"));
  // The clear text appears nowhere in the file's bytes.
  EXPECT_EQ(ReadFileBytes(path_).find("open sesame"), std::string::npos);
  // Something is still stored under the key, so the password was not simply dropped.
  EXPECT_FALSE(platform::GetPrivateProfileString("Set", "password", "", path_).empty());
  EXPECT_EQ(ReadRememberedPassword(path_), "open sesame");
  // The general record also unprotects the password when it is read.
  EXPECT_EQ(ReadGeneralSettings(path_).password, "open sesame");

  ASSERT_TRUE(WriteRememberedPassword(path_, std::string(300, 'p')));
  // A 300-character password comes back cut to 255 characters.
  EXPECT_EQ(ReadRememberedPassword(path_), std::string(255, 'p'));

  // Writing an empty password gives an empty read, not an unprotect failure.
  ASSERT_TRUE(WriteRememberedPassword(path_, ""));
  EXPECT_EQ(ReadRememberedPassword(path_), "");
}

TEST_F(SettingsFile, PasswordThatDoesNotUnprotectReadsAsEmpty) {
  ASSERT_TRUE(WriteRememberedPassword(path_, "open sesame"));
  // Written in clear by hand, altered, or sealed under a key the user no longer has.
  const std::string stored = platform::GetPrivateProfileString("Set", "password", "", path_);
  // A value written in clear is not taken as the password.
  ASSERT_TRUE(platform::WritePrivateProfileString("Set", "password", "open sesame", path_));
  EXPECT_EQ(ReadRememberedPassword(path_), "");

  std::string altered = stored;
  // The middle character is switched to whichever of A and B it is not, so the value always
  // changes.
  altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';
  ASSERT_TRUE(platform::WritePrivateProfileString("Set", "password", altered, path_));
  EXPECT_EQ(ReadRememberedPassword(path_), "");

  // The valid protected form is put back so that only the missing key file explains the empty read
  // that follows.
  ASSERT_TRUE(platform::WritePrivateProfileString("Set", "password", stored, path_));
  // The key file sits next to the profile; once it is deleted, the stored value can no longer be
  // unprotected.
  std::filesystem::remove(home_.path() + "/.config/Quilmar/Fenwolde/data-protection.key");
  EXPECT_EQ(ReadRememberedPassword(path_), "");
  EXPECT_EQ(ReadGeneralSettings(path_).password, "");
}

TEST_F(SettingsFile, StampTextReadsBackUpToItsLineBreak) {
  // The value holds a line break followed by text shaped like another key.
  ASSERT_TRUE(WriteSettingText(path_, settings::kStamp, settings::kText, "CONFIDENTIAL\nfsize=99"));
  StampSettings expected;
  expected.text = "CONFIDENTIAL";
  // The default record with just the text set means fsize keeps 16: the text after the break is
  // not read as a key.
  EXPECT_EQ(ReadStampSettings(path_), expected);
}

// A long file must not be read and parsed again for every key: each read of the
// settings takes all its keys from one reading.
TEST_F(SettingsFile, EachReadOpensTheFileOnce) {
  // Each reader gets at least one stored key to find, including the protected password and a stamp
  // text inside quotes.
  ASSERT_TRUE(WriteRememberedPassword(path_, "secret"));
  ASSERT_TRUE(WriteSettingInt(path_, settings::kSet, settings::kXdpi, 300));
  ASSERT_TRUE(WriteSettingText(path_, settings::kStamp, settings::kText, "\"Draft\""));
  // Created after the writes, so their opens are not counted.
  OpenCounter counter(path_);
  const std::pair<const char*, std::function<void()>> reads[] = {
      {"general", [&] { EXPECT_EQ(ReadGeneralSettings(path_).password, "secret"); }},
      {"image", [&] { EXPECT_EQ(ReadImageSettings(path_).xdpi, 300); }},
      {"stamp", [&] { EXPECT_EQ(ReadStampSettings(path_).text, "\"Draft\""); }},
      {"text", [&] { ReadTextSettings(path_); }},
  };
  for (const auto& [what, read] : reads) {
    read();
    // Opens reports only the opens since its last call, so each reader is checked on its own.
    EXPECT_EQ(counter.Opens(), 1) << what;
  }
}

}  // namespace
