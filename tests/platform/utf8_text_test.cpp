#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(Utf8Text, CountsAndCutsCharactersNotBytes) {
  struct Case {
    std::string text;
    std::size_t length;
    bool valid;
    std::u32string decoded;
  };
  const Case cases[] = {
      {"", 0, true, U""},
      {"abc", 3, true, U"abc"},
      {"\xe4\xb8\xad\xe6\x96\x87", 2, true, U"\u4e2d\u6587"},
      {"\xf0\x9f\x98\x80!", 2, true, U"\U0001F600!"},
      // Bytes outside a valid sequence stand for themselves, one character each:
      // a lone continuation, a cut sequence, an overlong form, a surrogate.
      {"\x80x", 2, false, U"\x80x"},
      {"\xe4\xb8", 2, false, U"\xe4\xb8"},
      {"\xc0\xaf", 2, false, U"\xc0\xaf"},
      {"\xed\xa0\x80", 3, false, U"\xed\xa0\x80"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8Length(c.text), c.length) << c.text;
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
    EXPECT_EQ(DecodeUtf8(c.text), c.decoded) << c.text;
  }
  EXPECT_EQ(Utf8Prefix("\xe4\xb8\xad\xe6\x96\x87x", 1), "\xe4\xb8\xad");
  EXPECT_EQ(Utf8Prefix("\xe4\xb8\xad\xe6\x96\x87x", 2), "\xe4\xb8\xad\xe6\x96\x87");
  EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
  EXPECT_EQ(Utf8Prefix("\xe4\xb8", 1), "\xe4");
}

}  // namespace
}  // namespace platform
