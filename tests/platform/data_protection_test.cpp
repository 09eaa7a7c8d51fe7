/*
 * Tests the per-user sealing of secrets: ProtectForUser turns a string into base64 text using a
 * key file kept under the user's configuration folder, and UnprotectForUser opens such text again.
 * SetUp points HOME and XDG_CONFIG_HOME into a fresh scratch folder, so each test starts with no
 * key file. The tests cover round trips, the key file's place, mode and size, reuse of one key
 * across calls, values that must read as empty, and a damaged key file being left alone.
 */
#include "platform/data_protection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace {

using platform::DataProtectionKeyPath;
using platform::ProtectForUser;
using platform::UnprotectForUser;

// Each test runs as a fresh user whose configuration folder lives in a scratch folder.
class DataProtection : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("HOME", home_.path());
    // The key's path is derived from this folder, as the path check in KeyFileIsPrivateToTheUser
    // expects.
    env_.Set("XDG_CONFIG_HOME", home_.File("config"));
  }
  fenwolde::test::TempDir home_;
  fenwolde::test::ScopedEnvironment env_;
};

TEST_F(DataProtection, SecretsRoundTripThroughPrintableText) {
  const std::string secrets[] = {"s3cret pass", "", "p", "p\xC3\xA4ss=w;rd[]\t", std::string(255, 'x')};
  for (const auto& secret : secrets) {
    const auto sealed = ProtectForUser(secret);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(sealed->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    if (secret.size() > 3) {  // a letter or two may turn up in any base64 text
      EXPECT_EQ(sealed->find(secret), std::string::npos);
    }
    EXPECT_EQ(UnprotectForUser(*sealed), secret);
  }
  // A fresh nonce each time: equal secrets do not give equal stored values.
  EXPECT_NE(*ProtectForUser("same"), *ProtectForUser("same"));
}

TEST_F(DataProtection, KeyFileIsPrivateToTheUser) {
  EXPECT_EQ(DataProtectionKeyPath(), home_.File("config") + "/Quilmar/Fenwolde/data-protection.key");
  ASSERT_TRUE(ProtectForUser("x"));
  struct stat st {};
  ASSERT_EQ(::stat(DataProtectionKeyPath().c_str(), &st), 0);
  // Only the owner may read or write the key, and it holds exactly 32 bytes.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
}

TEST_F(DataProtection, KeyIsMadeOnceAndKept) {
  const auto first = ProtectForUser("first");
  ASSERT_TRUE(first);
  const auto second = ProtectForUser("second");
  ASSERT_TRUE(second);
  EXPECT_EQ(UnprotectForUser(*first), "first");
  EXPECT_EQ(UnprotectForUser(*second), "second");
}

TEST_F(DataProtection, ValuesThatDoNotOpenReadAsEmpty) {
  const auto sealed = ProtectForUser("s3cret");
  ASSERT_TRUE(sealed);
  std::string altered = *sealed;
  // Changing one character, to 'B' if it was 'A' and to 'A' otherwise, always alters the value
  // while keeping it base64.
  altered[30] = altered[30] == 'A' ? 'B' : 'A';

  const std::string cases[] = {"",
                               "s3cret",
                               "not base64 at all!",
                               "QUJD",
                               altered,
                               sealed->substr(0, 40),  // shorter than nonce and tag
                               sealed->substr(0, sealed->size() - 4)};
  for (const auto& value : cases) EXPECT_EQ(UnprotectForUser(value), "") << value;
}

TEST_F(DataProtection, AnotherUsersKeyOpensNothingAndReadingMakesNoKey) {
  const auto sealed = ProtectForUser("s3cret");
  ASSERT_TRUE(sealed);

  // A different configuration folder stands for another user: reading there must not create a key,
  // and the key that ProtectForUser then makes still cannot open the first value.
  env_.Set("XDG_CONFIG_HOME", home_.File("other-user"));
  EXPECT_EQ(UnprotectForUser(*sealed), "");
  EXPECT_FALSE(std::filesystem::exists(DataProtectionKeyPath()));
  ASSERT_TRUE(ProtectForUser("own"));
  EXPECT_EQ(UnprotectForUser(*sealed), "");
}

TEST_F(DataProtection, DamagedKeyFileIsNotReplaced) {
  const auto sealed = ProtectForUser("s3cret");
  ASSERT_TRUE(sealed);
  // The cut-down key is unusable, so sealing fails; the unchanged size shows no new key was
  // written over it.
  std::filesystem::resize_file(DataProtectionKeyPath(), 5);
  EXPECT_FALSE(ProtectForUser("new"));
  EXPECT_EQ(UnprotectForUser(*sealed), "");
  EXPECT_EQ(std::filesystem::file_size(DataProtectionKeyPath()), 5u);
}

}  // namespace
