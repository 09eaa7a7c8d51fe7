#include "platform/data_protection.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace platform {
namespace {

// Points the user's configuration folder at a scratch folder for the test's life.
class DataProtectionTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) oldConfig = old;
    UseConfig(dir.File("user-a"));
  }
  void TearDown() override {
    if (oldConfig)
      ::setenv("XDG_CONFIG_HOME", oldConfig->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  static void UseConfig(const std::string& folder) { ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1); }

  fenwolde::test::TempDir dir;
  std::optional<std::string> oldConfig;
};

TEST_F(DataProtectionTest, SecretsRoundTripAndNeverShowInClearText) {
  EXPECT_EQ(DataProtectionKeyPath(), dir.File("user-a") + "/Quilmar/Fenwolde/data-protection.key");
  for (const std::string& secret : {std::string(), std::string("p"), std::string("secret password"),
                                    std::string(255, 'x'), std::string("\xc3\xa9t\xc3\xa9")}) {
    const std::optional<std::string> sealed = ProtectForUser(secret);
    ASSERT_TRUE(sealed.has_value()) << secret;
    if (secret.size() > 3) {  // a letter or two may turn up in any base64 text
      EXPECT_EQ(sealed->find(secret), std::string::npos) << secret;
    }
    for (char c : *sealed) ASSERT_TRUE(c > ' ' && c < 127) << "printable, one line: " << *sealed;
    EXPECT_EQ(UnprotectForUser(*sealed), secret);
  }
  EXPECT_NE(*ProtectForUser("same"), *ProtectForUser("same")) << "a fresh nonce each time";
}

TEST_F(DataProtectionTest, KeyFileIsTheUsersAlone) {
  ASSERT_TRUE(ProtectForUser("x").has_value());
  struct stat st {};
  ASSERT_EQ(::stat(DataProtectionKeyPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(DataProtectionTest, ValuesThatDoNotOpenReadAsEmpty) {
  const std::string sealed = *ProtectForUser("secret password");
  std::string altered = sealed;
  altered[altered.size() / 2] = altered[altered.size() / 2] == 'A' ? 'B' : 'A';
  for (const std::string& value : {std::string("secret password"), std::string("not base64 !"),
                                   std::string("AAAA"), altered, sealed.substr(0, sealed.size() - 4)}) {
    EXPECT_EQ(UnprotectForUser(value), "") << value;
  }

  // Another user (another key) cannot open it, and reading makes no key.
  UseConfig(dir.File("user-b"));
  EXPECT_EQ(UnprotectForUser(sealed), "");
  EXPECT_FALSE(std::filesystem::exists(DataProtectionKeyPath()));
  ASSERT_TRUE(ProtectForUser("other").has_value());
  EXPECT_EQ(UnprotectForUser(sealed), "");
}

}  // namespace
}  // namespace platform
