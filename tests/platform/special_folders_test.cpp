#include "platform/special_folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "platform/single_instance.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

// Sets environment variables for the test's life and puts the old values back after.
class EnvironmentTest : public testing::Test {
 protected:
  void Set(const char* name, const char* value) {
    if (!saved.count(name)) {
      const char* old = std::getenv(name);
      saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

  fenwolde::test::TempDir dir;
  std::map<std::string, std::optional<std::string>> saved;
};

using SpecialFoldersTest = EnvironmentTest;

TEST_F(SpecialFoldersTest, ConfigurationFolderFollowsXdgThenHome) {
  struct Case {
    const char* home;
    const char* config;
    std::string expectedHome, expectedConfig;
  };
  for (const Case& c : {
           Case{"/home/user", nullptr, "/home/user", "/home/user/.config"},
           Case{"/home/user/", nullptr, "/home/user", "/home/user/.config"},
           Case{"/home/user", "/xdg/config/", "/home/user", "/xdg/config"},
           Case{"/home/user", "relative/config", "/home/user", "/home/user/.config"},  // not absolute
           Case{"/home/user", "", "/home/user", "/home/user/.config"},
           Case{"/", nullptr, "/", "/.config"},
       }) {
    Set("HOME", c.home);
    Set("XDG_CONFIG_HOME", c.config);
    EXPECT_EQ(HomeFolder(), c.expectedHome) << c.home;
    EXPECT_EQ(ApplicationDataFolder(), c.expectedConfig) << c.home << " " << (c.config ? c.config : "unset");
  }
}

TEST_F(SpecialFoldersTest, RuntimeFolderFallsBackToAPrivateFolder) {
  Set("XDG_RUNTIME_DIR", "/run/user/1234/");
  EXPECT_EQ(RuntimeFolder(), "/run/user/1234");
  Set("XDG_RUNTIME_DIR", nullptr);
  Set("TMPDIR", dir.path().c_str());
  const std::string fallback = dir.File("runtime-" + std::to_string(::getuid()));
  EXPECT_EQ(RuntimeFolder(), fallback);
  struct stat st {};
  ASSERT_EQ(::stat(fallback.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(SpecialFoldersTest, ProgramFolderAndNameComeFromTheExecutable) {
  const std::string path = ExecutablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(ProgramFolder() + "/" + ExecutableBaseName(), path) << "the test binary has no extension";
  EXPECT_EQ(ExecutableBaseName(), "platform_tests");
}

using SingleInstanceTest = EnvironmentTest;

TEST_F(SingleInstanceTest, SecondClaimFailsWhileTheFirstProcessLives) {
  Set("XDG_RUNTIME_DIR", dir.path().c_str());
  int toChild[2], toParent[2];
  ASSERT_EQ(::pipe(toChild), 0);
  ASSERT_EQ(::pipe(toParent), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The first copy: claims, reports, and holds the claim until told to end.
    const char claimed = ClaimSingleInstance("fenwolde") == InstanceClaim::kFirst ? '1' : '0';
    char go = 0;
    const bool ok = ::write(toParent[1], &claimed, 1) == 1 && ::read(toChild[0], &go, 1) == 1;
    ::_exit(ok ? 0 : 1);
  }
  char claimed = 0;
  ASSERT_EQ(::read(toParent[0], &claimed, 1), 1);
  EXPECT_EQ(claimed, '1');
  EXPECT_EQ(ClaimSingleInstance("fenwolde"), InstanceClaim::kAlreadyRunning);
  EXPECT_EQ(ClaimSingleInstance("other-program"), InstanceClaim::kFirst) << "locks are per program name";

  const char go = 'x';
  ASSERT_EQ(::write(toChild[1], &go, 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ClaimSingleInstance("fenwolde"), InstanceClaim::kFirst) << "the lock went with the process";
  for (int fd : {toChild[0], toChild[1], toParent[0], toParent[1]}) ::close(fd);
}

}  // namespace
}  // namespace platform
