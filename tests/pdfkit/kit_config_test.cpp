/*
 * Checks how the kit's settings are read: the defaults, line-by-line parsing of a settings text,
 * the end-of-line names, where the settings file is searched for, and a size limit on that file.
 * ParseKitConfig turns text into a KitConfig, FindKitConfigFile picks a path, and LoadKitConfig
 * gives the settings of the file that search finds. The search tries a given file first, then
 * xpdfrc in HOME, the current folder when HOME is unset, and last the program's folder. Tests that
 * change HOME or the working folder put them back before they end, because later tests in the same
 * process read them too.
 */
#include "engine/pdfkit/kit_config.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace pdfkit {
namespace {

TEST(KitConfig, DefaultsAreUtf8WithUnixLineEnds) {
  KitConfig config;
  EXPECT_EQ(config.textEncoding, "UTF-8");
  EXPECT_EQ(config.endOfLine, EndOfLine::kUnix);
  EXPECT_TRUE(config.pageBreaks);
  EXPECT_TRUE(config.antialias);
  EXPECT_TRUE(config.vectorAntialias);
  EXPECT_TRUE(config.strokeAdjust);
  // An empty text parses to exactly the defaults, so a blank file changes nothing.
  EXPECT_EQ(ParseKitConfig(""), config);
}

TEST(KitConfig, ReadsTheSettingsItKnowsAndIgnoresTheRest) {
  KitConfig all;
  all.textEncoding = "Latin1";
  all.endOfLine = EndOfLine::kDos;
  all.pageBreaks = false;
  all.antialias = false;
  all.vectorAntialias = false;
  all.strokeAdjust = false;
  KitConfig mac;
  mac.endOfLine = EndOfLine::kMac;
  KitConfig quoted;
  quoted.textEncoding = "My Map";

  struct Case {
    const char* text;
    KitConfig expected;
  };
  // The first case sets every known setting to its non-default value. The second shows CRLF line
  // ends, leading spaces, a tab separator and a trailing comment. The third keeps a quoted value
  // with a space as one value.
  const Case cases[] = {
      {"textEncoding Latin1\ntextEOL dos\ntextPageBreaks no\nantialias no\n"
       "vectorAntialias no\nstrokeAdjust no\n",
       all},
      {"# a comment\r\n  textEOL\tmac   # trailing comment\r\n", mac},
      {"textEncoding \"My Map\"\n", quoted},
      // Unknown commands, bad values and wrong value counts leave the defaults.
      {"fontFile Times-Roman /x.pfb\ntextEOL vms\nantialias maybe\ntextPageBreaks\n"
       "strokeAdjust no extra\n#textEncoding Latin1\n",
       KitConfig{}},
      // Commands are case-sensitive.
      {"TextEOL dos\nAntialias no\n", KitConfig{}},
  };
  // The text is streamed with the failure so that the failing case is named.
  for (const Case& c : cases) EXPECT_EQ(ParseKitConfig(c.text), c.expected) << c.text;
}

TEST(KitConfig, EndOfLineNames) {
  EXPECT_EQ(EndOfLineFromName("unix"), EndOfLine::kUnix);
  EXPECT_EQ(EndOfLineFromName("dos"), EndOfLine::kDos);
  EXPECT_EQ(EndOfLineFromName("mac"), EndOfLine::kMac);
  // Names must match exactly: upper case, another word or a trailing space each give nullopt.
  for (const char* bad : {"", "UNIX", "crlf", "dos "}) EXPECT_EQ(EndOfLineFromName(bad), std::nullopt) << bad;
}

// Points HOME somewhere for the life of the object and restores it after.
class ScopedHome {
 public:
  explicit ScopedHome(const std::string& home) {
    // old_ stays empty when HOME was unset, so the destructor removes HOME rather than setting it
    // to an empty value.
    if (const char* old = std::getenv("HOME")) old_ = old;
    ::setenv("HOME", home.c_str(), 1);
  }
  ~ScopedHome() {
    if (old_)
      ::setenv("HOME", old_->c_str(), 1);
    else
      ::unsetenv("HOME");
  }

 private:
  std::optional<std::string> old_;
};

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(KitConfig, FindsTheGivenFileThenTheOneInHome) {
  fenwolde::test::TempDir home;
  fenwolde::test::TempDir other;
  ScopedHome scope(home.path());
  const std::string explicitFile = other.File("my.cfg");

  // With an empty HOME and no file given, loading yields the defaults.
  EXPECT_EQ(LoadKitConfig(), KitConfig{});
  WriteFile(home.File("xpdfrc"), "textEOL dos\n");
  EXPECT_EQ(FindKitConfigFile(), home.File("xpdfrc"));
  // A given file that does not open falls back to the search.
  EXPECT_EQ(FindKitConfigFile(explicitFile), home.File("xpdfrc"));
  EXPECT_EQ(LoadKitConfig().endOfLine, EndOfLine::kDos);

  WriteFile(explicitFile, "textEOL mac\n");
  // Once the given file exists, it wins over the one in HOME.
  EXPECT_EQ(FindKitConfigFile(explicitFile), explicitFile);
  EXPECT_EQ(LoadKitConfig(explicitFile).endOfLine, EndOfLine::kMac);
}

TEST(KitConfig, AFileBeyondAnySaneSizeIsRefusedWhole) {
  fenwolde::test::TempDir home;
  ScopedHome scope(home.path());
  const std::string settings = "textEOL dos\n";
  struct Case {
    std::size_t padding;  // comment bytes after the settings
    EndOfLine expected;
  };
  // Worked example: the settings are 12 bytes, so a padding of kMaxConfigFileBytes - 12 ("#" plus
  // padding - 1 x's) makes the file exactly the limit, and its dos setting is read. One byte more
  // and the whole file is refused, leaving unix; the settings at its start are not kept either.
  for (Case c : {Case{kMaxConfigFileBytes - settings.size(), EndOfLine::kDos},
                 Case{kMaxConfigFileBytes - settings.size() + 1, EndOfLine::kUnix}}) {
    WriteFile(home.File("xpdfrc"), settings + "#" + std::string(c.padding - 1, 'x'));
    EXPECT_EQ(LoadKitConfig().endOfLine, c.expected) << c.padding;
  }
  // An endless file: only a bounded part is ever read.
  std::filesystem::remove(home.File("xpdfrc"));
  // /dev/zero never ends, so reading it has to stop, and the result is the defaults.
  std::filesystem::create_symlink("/dev/zero", home.File("xpdfrc"));
  EXPECT_EQ(LoadKitConfig(), KitConfig{});
}

TEST(KitConfig, WithoutHomeLooksInTheCurrentFolder) {
  fenwolde::test::TempDir folder;
  WriteFile(folder.File("xpdfrc"), "textPageBreaks no\n");
  std::filesystem::path oldCwd = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  // HOME is saved by hand because ScopedHome always sets HOME, and here it must be unset.
  std::optional<std::string> oldHome;
  if (const char* h = std::getenv("HOME")) oldHome = h;
  ::unsetenv("HOME");
  EXPECT_FALSE(LoadKitConfig().pageBreaks);
  // EXPECT does not abort the test, so HOME and the working folder are always put back.
  if (oldHome) ::setenv("HOME", oldHome->c_str(), 1);
  std::filesystem::current_path(oldCwd);
}

TEST(KitConfig, LastLooksInTheProgramFolder) {
  fenwolde::test::TempDir home;
  ScopedHome scope(home.path());
  // The program's folder is where the running binary lies, read from /proc/self/exe.
  const std::string besideProgram =
      (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "xpdfrc").string();
  // Only a comment, so that other tests of this binary running meanwhile see the defaults.
  WriteFile(besideProgram, "# written by a test\n");
  EXPECT_EQ(FindKitConfigFile(), besideProgram);
  std::filesystem::remove(besideProgram);
  // With that file removed, nothing is found anywhere and the path is empty.
  EXPECT_EQ(FindKitConfigFile(), "");
}

}  // namespace
}  // namespace pdfkit
