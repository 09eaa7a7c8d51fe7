/*
 * Checks how the platform layer works out its special folders from HOME, XDG_CONFIG_HOME,
 * XDG_RUNTIME_DIR and TMPDIR, and from /proc/self/exe. Each test changes the environment through a
 * ScopedEnvironment, which puts the variables back when it goes out of scope.
 */
#include "platform/special_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

struct ConfigCase {
  const char* home;
  const char* xdg_config_home;  // null: unset
  const char* expected_home;
  const char* expected_config;
};

TEST(SpecialFolders, HomeAndApplicationDataFollowTheXdgRules) {
  const ConfigCase cases[] = {
      {"/home/u", nullptr, "/home/u", "/home/u/.config"},
      {"/home/u/", nullptr, "/home/u", "/home/u/.config"},
      {"/home/u/", "", "/home/u", "/home/u/.config"},
      {"/home/u/", "relative/config", "/home/u", "/home/u/.config"},  // only absolute folders count
      {"/home/u/", "/etc/xdg-user/", "/home/u", "/etc/xdg-user"},
      {"/", nullptr, "/", "/.config"},
  };
  // Each case makes its own ScopedEnvironment, so its variables are restored before the next case
  // starts.
  for (const auto& c : cases) {
    // For example, with HOME "/home/u/" and XDG_CONFIG_HOME "relative/config", the trailing slash
    // is dropped and the relative path is ignored, which gives "/home/u/.config".
    SCOPED_TRACE(std::string(c.home) + " " + (c.xdg_config_home ? c.xdg_config_home : "unset"));
    fenwolde::test::ScopedEnvironment env;
    env.Set("HOME", c.home);
    if (c.xdg_config_home) {
      env.Set("XDG_CONFIG_HOME", c.xdg_config_home);
    } else {
      env.Unset("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(platform::HomeFolder(), c.expected_home);
    EXPECT_EQ(platform::ApplicationDataFolder(), c.expected_config);
  }
}

TEST(SpecialFolders, RuntimeFolderFromTheSession) {
  fenwolde::test::ScopedEnvironment env;
  env.Set("XDG_RUNTIME_DIR", "/run/user/1000/");
  // The trailing slash of the session's folder is dropped.
  EXPECT_EQ(platform::RuntimeFolder(), "/run/user/1000");
}

TEST(SpecialFolders, RuntimeFallbackIsPrivate) {
  fenwolde::test::TempDir tmp;
  fenwolde::test::ScopedEnvironment env;
  env.Unset("XDG_RUNTIME_DIR");
  env.Set("TMPDIR", tmp.path());
  // With XDG_RUNTIME_DIR unset, the fallback is TMPDIR joined with "runtime-" and the user id, for
  // example "runtime-1000" for user 1000.
  const std::string expected = tmp.File("runtime-" + std::to_string(::getuid()));

  EXPECT_EQ(platform::RuntimeFolder(), expected);
  struct stat st {};
  ASSERT_EQ(::stat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ASSERT_EQ(::chmod(expected.c_str(), 0777), 0);  // opened up by someone: closed again
  // Asking again tightens the permissions back to 0700.
  EXPECT_EQ(platform::RuntimeFolder(), expected);
  ASSERT_EQ(::stat(expected.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SpecialFolders, RuntimeFallbackRefusesAPlantedFolder) {
  fenwolde::test::TempDir tmp;
  fenwolde::test::ScopedEnvironment env;
  env.Unset("XDG_RUNTIME_DIR");
  env.Set("TMPDIR", tmp.path());
  const std::string fallback = tmp.File("runtime-" + std::to_string(::getuid()));
  ASSERT_EQ(::mkdir(tmp.File("elsewhere").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(tmp.File("elsewhere").c_str(), fallback.c_str()), 0);
  // A symbolic link at the fallback name is refused, and an empty string is returned.
  EXPECT_EQ(platform::RuntimeFolder(), "");

  if (::getuid() == 0) {  // only the superuser can give a folder away
    ASSERT_EQ(::unlink(fallback.c_str()), 0);
    ASSERT_EQ(::mkdir(fallback.c_str(), 0700), 0);
    // A real folder owned by another user, here 4321, is refused as well.
    ASSERT_EQ(::chown(fallback.c_str(), 4321, 4321), 0);
    EXPECT_EQ(platform::RuntimeFolder(), "");
  }
}

TEST(SpecialFolders, ProgramFolderAndNameComeFromTheExecutable) {
  const auto exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(platform::ExecutablePath(), exe.string());
  EXPECT_EQ(platform::ProgramFolder(), exe.parent_path().string());
  // The expected name is the name of this test binary.
  EXPECT_EQ(platform::ExecutableBaseName(), "platform_tests");
}

}  // namespace
