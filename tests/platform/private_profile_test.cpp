#include "platform/private_profile.h"
#include "support/test_paths.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace {

using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

using fenwolde::test::ReadFileBytes;
using fenwolde::test::WriteFileBytes;

size_t EntriesIn(const std::string& folder) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// An ordinary user for the cases that need one: root passes every permission check.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Runs `write` in a child process, as `user` unless that is the current user, with files
// limited to `size_limit` bytes when given (a full disk or quota that the child meets).
// True when the child ran and `write` returned true.
bool WriteInChild(uid_t user, const std::function<bool()>& write, rlim_t size_limit = RLIM_INFINITY) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (user != ::geteuid() &&
        (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(user) != 0))
      ::_exit(2);
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{size_limit, size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
    ::_exit(write() ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  EXPECT_NE(WEXITSTATUS(status), 2) << "the child could not take its user or limit";
  return WEXITSTATUS(status) == 0;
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
  WriteFileBytes(path_, kSample);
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
  EXPECT_EQ(ReadFileBytes(path_), "[Set]\ntype=3\nmode=0\n\n[Txt]\ntxtmode=1\n");
  EXPECT_FALSE(WritePrivateProfileString("Set", "type", "1", dir_.File("no/such/folder/Profile.ini")));
}

TEST_F(PrivateProfile, WriteKeepsEveryOtherLine) {
  WriteFileBytes(path_, kSample);
  ASSERT_TRUE(WritePrivateProfileString("SET", "mode", "1", path_));       // replaced in place, name kept
  ASSERT_TRUE(WritePrivateProfileString("set", "angle", "90", path_));     // new key joins its section
  ASSERT_TRUE(WritePrivateProfileString("other", "added", "yes", path_));  // at the end of the last section

  std::string expected = kSample;
  expected.replace(expected.find("Mode = 2"), 8, "Mode=1");
  expected.replace(expected.find("; hidden=1\n"), 11, "; hidden=1\nangle=90\n");
  expected += "added=yes\n";
  EXPECT_EQ(ReadFileBytes(path_), expected);
}

TEST_F(PrivateProfile, WindowsLineBreaksAreReadAndFollowedByWrites) {
  WriteFileBytes(path_, "[Set]\r\ntype=3\r\noutput=/data/out/\r\n\r\n[Txt]\r\ntxtmode=1");  // no final break
  EXPECT_EQ(GetPrivateProfileInt("Set", "type", 0, path_), 3);
  EXPECT_EQ(GetPrivateProfileString("Set", "output", "", path_), "/data/out/");
  EXPECT_EQ(GetPrivateProfileString("Txt", "txtmode", "", path_), "1");

  ASSERT_TRUE(WritePrivateProfileString("Set", "type", "2", path_));
  ASSERT_TRUE(WritePrivateProfileString("Set", "mode", "0", path_));
  ASSERT_TRUE(WritePrivateProfileString("Txt", "txtpagebreak", "1", path_));
  EXPECT_EQ(ReadFileBytes(path_),
            "[Set]\r\ntype=2\r\noutput=/data/out/\r\nmode=0\r\n\r\n[Txt]\r\ntxtmode=1\r\ntxtpagebreak=1\r\n");

  // A file cut between the two halves of its last break gets the missing half, not a second
  // "\r" that would spoil the line (a spoilt section line no longer matches its name).
  WriteFileBytes(path_, "[Set]\r\ntype=3\r\n[Txt]\r");
  ASSERT_TRUE(WritePrivateProfileString("Txt", "mode", "1", path_));
  EXPECT_EQ(ReadFileBytes(path_), "[Set]\r\ntype=3\r\n[Txt]\r\nmode=1\r\n");
  WriteFileBytes(path_, "[Set]\r\ntype=3\r");
  ASSERT_TRUE(WritePrivateProfileString("New", "mode", "1", path_));
  EXPECT_EQ(ReadFileBytes(path_), "[Set]\r\ntype=3\r\n\r\n[New]\r\nmode=1\r\n");
  EXPECT_EQ(GetPrivateProfileInt("Set", "type", 0, path_), 3);
}

TEST_F(PrivateProfile, ValueIsStoredUpToItsFirstLineBreak) {
  // A second line must not turn into a key or a section of its own.
  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", "first line\nfsize=99\n[Set]", path_));
  EXPECT_EQ(GetPrivateProfileString("Stamp", "text", "", path_), "first line");
  EXPECT_EQ(GetPrivateProfileInt("Stamp", "fsize", 16, path_), 16);
  EXPECT_EQ(ReadFileBytes(path_), "[Stamp]\ntext=first line\n");

  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", "a\r\nb", path_));
  EXPECT_EQ(ReadFileBytes(path_), "[Stamp]\ntext=a\n");
}

TEST_F(PrivateProfile, RefusesNamesThatCannotBeStored) {
  WriteFileBytes(path_, kSample);
  const std::pair<const char*, const char*> bad[] = {{"", "key"},    {"Set", ""},     {"Se]t", "key"},
                                                     {"Set", "a=b"}, {"Set", "a\nb"}, {"S\net", "key"},
                                                     {" ", "key"},   {"Set", ";key"}, {"Set", " [key"}};
  for (const auto& [section, key] : bad)
    EXPECT_FALSE(WritePrivateProfileString(section, key, "1", path_)) << section << "/" << key;
  EXPECT_EQ(ReadFileBytes(path_), kSample);
}

TEST_F(PrivateProfile, WriteReplacesTheFileWholeAndKeepsItsMode) {
  WriteFileBytes(path_, kSample);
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
  WriteFileBytes(path_, kSample);
  // Files that may not grow past 64 bytes play the full disk.
  EXPECT_FALSE(WriteInChild(
      ::geteuid(), [&] { return WritePrivateProfileString("Set", "range", std::string(500, '1'), path_); },
      64))
      << "the failed write was reported as success";
  EXPECT_EQ(ReadFileBytes(path_), kSample);
  EXPECT_EQ(EntriesIn(dir_.path()), 1u);
}

TEST_F(PrivateProfile, WritesThroughALinkToItsFileAndKeepsItsMode) {
  const std::string target = dir_.File("real.ini");
  WriteFileBytes(target, "[Set]\ntype=1\n");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(::symlink(target.c_str(), path_.c_str()), 0);

  ASSERT_TRUE(WritePrivateProfileString("Set", "type", "2", path_));
  EXPECT_TRUE(std::filesystem::is_symlink(path_));
  EXPECT_EQ(ReadFileBytes(target), "[Set]\ntype=2\n");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesIn(dir_.path()), 2u);  // the link and its file, no temporary file
}

// Read back, one pair of surrounding quotes goes, as the Windows readers do it; the
// writer adds a pair where that would take away the user's own.
TEST_F(PrivateProfile, ValuesLoseOnePairOfSurroundingQuotes) {
  const struct {
    const char* stored;
    const char* text;  // read with default "DEF"
    int number;        // read with default 42
  } cases[] = {
      {R"("quoted")", "quoted", 0},
      {"'single'", "single", 0},
      {R"("42")", "42", 42},
      {"  '-7'  ", "-7", -7},              // blanks go first, then the quotes
      {R"("  inner  ")", "  inner  ", 0},  // blanks inside the quotes stay
      {R"("")", "", 42},                   // empty once unquoted: the default number
      {R"(""twice"")", R"("twice")", 0},   // one pair only
      {R"("a"b")", R"(a"b)", 0},
      {R"(")", R"(")", 0},  // a lone quote is no pair
      {R"("mixed')", R"("mixed')", 0},
      {R"(x"y")", R"(x"y")", 0},
  };
  std::string file = "[Set]\n";
  for (size_t i = 0; i < std::size(cases); ++i)
    file += "k" + std::to_string(i) + "=" + cases[i].stored + "\n";
  WriteFileBytes(path_, file);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].stored);
    const std::string key = "k" + std::to_string(i);
    EXPECT_EQ(GetPrivateProfileString("Set", key, "DEF", path_), cases[i].text);
    EXPECT_EQ(GetPrivateProfileInt("Set", key, 42, path_), cases[i].number);
  }

  const char* written[] = {R"("Draft")", "'x'", R"("")", R"(")", R"(a "b" c)", R"(""")"};
  for (const char* value : written) {
    ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", value, path_));
    EXPECT_EQ(GetPrivateProfileString("Stamp", "text", "", path_), value);
  }
  ASSERT_TRUE(WritePrivateProfileString("Stamp", "text", R"("Draft")", path_));
  EXPECT_NE(ReadFileBytes(path_).find(R"(text=""Draft"")"), std::string::npos);
}

// One snapshot reads and parses the file once: every later lookup answers from that
// reading, however the file changes.
TEST_F(PrivateProfile, SnapshotAnswersEveryKeyFromOneReading) {
  std::string before = "[Set]\n", after = "[Set]\n";
  for (int i = 0; i < 200; ++i) {
    before += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    after += "key" + std::to_string(i) + "=changed\n";
  }
  WriteFileBytes(path_, before + kSample);
  const platform::PrivateProfileSnapshot snapshot(path_);
  WriteFileBytes(path_, after);
  for (int i = 0; i < 200; ++i) {
    const std::string key = "KEY" + std::to_string(i);
    EXPECT_EQ(snapshot.GetInt("set", key, -1), i);
    EXPECT_EQ(snapshot.GetString("Set", key, ""), std::to_string(i));
  }
  // Only the first of two sections of one name counts, as for single reads.
  EXPECT_EQ(snapshot.GetString("Set", "dup", "DEF"), "DEF");
  EXPECT_EQ(snapshot.GetString("Other", "mode", ""), "9");
  EXPECT_EQ(snapshot.GetInt("Set", "missing", 42), 42);
  std::filesystem::remove(path_);
  EXPECT_EQ(snapshot.GetInt("Set", "key7", -1), 7);
  EXPECT_EQ(platform::PrivateProfileSnapshot(path_).GetInt("Set", "key7", -1), -1);
}

// Which line answers a lookup when names repeat or are spelt oddly: the first section of a
// name (without regard to ASCII case and surrounding blanks) is the only one read, and in
// it the first key of a name.
TEST_F(PrivateProfile, FirstSectionAndFirstKeyOfANameAnswer) {
  WriteFileBytes(path_,
                 "orphan=before any section\n"
                 "[Set]\r\n"
                 "mode=1\r\n"
                 "Dup=first\n"
                 "dup=second\n"
                 "=nameless key\n"
                 "[ Other ]\n"
                 "k=other\n"
                 "[set]\n"
                 "mode=2\n"
                 "late=only in a later Set\n"
                 "[Empty]\n"
                 "[EMPTY]\n"
                 "k=in the second Empty\n"
                 "[\xC3\x84rger]\n"
                 "k=upper umlaut\n"
                 "[\xC3\xA4rger]\n"
                 "k=lower umlaut\n"
                 "[Unclosed\n"
                 "k=unclosed\n"
                 "[Trail]junk\n"
                 "k=trail\n"
                 "[]\n"
                 "k=nameless section\n"
                 "[\tOTHER\t]\n"
                 "k=second other\n"
                 "extra=in the second Other\n");
  const struct {
    const char* section;
    const char* key;
    const char* text;  // read with default "DEF"
  } cases[] = {
      {"Set", "mode", "1"},
      {" SET ", " MODE ", "1"},  // lookup names trimmed and compared without case
      {"Set", "dup", "first"},
      {"Set", "DUP", "first"},
      {"Set", "", "nameless key"},
      {"Set", "late", "DEF"},  // a later section of the name is not read
      {"Set", "orphan", "DEF"},
      {"", "orphan", "DEF"},
      {"Other", "k", "other"},
      {"other", "extra", "DEF"},
      {"Empty", "k", "DEF"},                  // the first of the name counts even when it is empty
      {"\xC3\x84rger", "k", "upper umlaut"},  // only ASCII letters fold
      {"\xC3\xA4rger", "k", "lower umlaut"},
      {"Unclosed", "k", "unclosed"},
      {"Trail", "k", "trail"},
      {"", "k", "nameless section"},
      {"Nowhere", "k", "DEF"},
  };
  const platform::PrivateProfileSnapshot snapshot(path_);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("[") + c.section + "] " + c.key);
    EXPECT_EQ(snapshot.GetString(c.section, c.key, "DEF"), c.text);
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "DEF", path_), c.text);
  }
  // The writer keeps to the same sections: a key of a later "set" is added to the first.
  ASSERT_TRUE(WritePrivateProfileString("SET", "late", "written", path_));
  EXPECT_EQ(GetPrivateProfileString("Set", "late", "DEF", path_), "written");
  EXPECT_NE(ReadFileBytes(path_).find("=nameless key\nlate=written\n[ Other ]"), std::string::npos);
}

// Only regular files are read: a pipe would block the reader, /dev/zero never ends.
TEST_F(PrivateProfile, OtherKindsOfFileReadAsMissingAndAreNotWritten) {
  const std::string fifo = dir_.File("fifo.ini"), zero = dir_.File("zero.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  for (const std::string& path : {fifo, zero, dir_.path()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(GetPrivateProfileString("Set", "range", "1-5", path), "1-5");
    EXPECT_EQ(GetPrivateProfileInt("Set", "xdpi", 72, path), 72);
    EXPECT_FALSE(WritePrivateProfileString("Set", "xdpi", "300", path));
  }
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A read-only file (its owner's write bit clear) is never written, not even by root,
// whom the system lets write anything. A writable file is written even where its folder
// takes no new file (then in place), and keeps its mode and owner.
TEST_F(PrivateProfile, ReadOnlyFileIsKeptAndWritableFileKeepsModeAndOwner) {
  const bool root = ::geteuid() == 0;
  // The files belong to an ordinary user; as root, both root and that user write them.
  const uid_t owner = root ? kNobody : ::geteuid();
  const gid_t group = root ? kNoGroup : ::getegid();
  std::vector<uid_t> writers = {::geteuid()};
  if (root) writers.push_back(kNobody);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);

  const struct {
    const char* what;
    mode_t folder, file;
    bool written;
  } cases[] = {
      {"writable", 0755, 0644, true},
      {"private", 0700, 0600, true},
      {"group-readable", 0750, 0640, true},
      {"read-only", 0755, 0444, false},
      {"read-only, private", 0700, 0400, false},
      {"read-only in a read-only folder", 0555, 0444, false},
      {"writable in a read-only folder", 0555, 0644, true},
      {"private in a read-only folder", 0500, 0600, true},
  };
  int serial = 0;
  for (const uid_t writer : writers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (writer == 0 ? ", written by root" : ", written by its owner"));
      const std::string folder = dir_.File("case" + std::to_string(serial++));
      const std::string file = folder + "/Profile.ini";
      ASSERT_TRUE(std::filesystem::create_directory(folder));
      WriteFileBytes(file, kSample);
      ASSERT_EQ(::chown(file.c_str(), owner, group), 0);
      ASSERT_EQ(::chown(folder.c_str(), owner, group), 0);
      ASSERT_EQ(::chmod(file.c_str(), c.file), 0);
      ASSERT_EQ(::chmod(folder.c_str(), c.folder), 0);
      const struct stat before = StatOf(file);

      EXPECT_EQ(WriteInChild(writer, [&] { return WritePrivateProfileString("Set", "type", "2", file); }),
                c.written);
      if (c.written) {
        EXPECT_EQ(GetPrivateProfileInt("Set", "type", 0, file), 2);
      } else {
        EXPECT_EQ(ReadFileBytes(file), kSample);
      }
      const struct stat after = StatOf(file);
      EXPECT_EQ(after.st_mode & 07777, c.file);
      EXPECT_EQ(after.st_uid, owner);
      EXPECT_EQ(after.st_gid, group);
      if (writer != 0 && !(c.folder & S_IWUSR)) {
        EXPECT_EQ(after.st_ino, before.st_ino) << "not written in place";
      }
      ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
      EXPECT_EQ(EntriesIn(folder), 1u);  // no temporary file left
    }
  }
}

// Written in place, a write that fails part-way (here a quota met halfway) leaves the
// old text, since no new file could take its place.
TEST_F(PrivateProfile, FailedWriteInPlaceLeavesTheOldText) {
  const uid_t writer = ::geteuid() == 0 ? kNobody : ::geteuid();
  const std::string folder = dir_.File("locked"), file = folder + "/Profile.ini";
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  WriteFileBytes(file, kSample);
  if (writer != ::geteuid()) {
    ASSERT_EQ(::chown(file.c_str(), writer, kNoGroup), 0);
    ASSERT_EQ(::chown(folder.c_str(), writer, kNoGroup), 0);
  }
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const ino_t inode = StatOf(file).st_ino;

  EXPECT_FALSE(WriteInChild(
      writer, [&] { return WritePrivateProfileString("Set", "range", std::string(500, '1'), file); },
      sizeof kSample + 16));
  EXPECT_EQ(ReadFileBytes(file), kSample);
  EXPECT_EQ(StatOf(file).st_ino, inode);
  ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
}

}  // namespace
