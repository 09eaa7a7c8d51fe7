/*
 * Decodes UTF-8 through one helper, NextCharacter, which gives the byte length and code point of
 * the character at a position; every public walk advances by those lengths. A byte that cannot
 * start a well-formed sequence is taken as one character holding its own value, so each step moves
 * at least one byte and no input makes a walk fail. IsValidUtf8 tells these fallback bytes apart
 * from plain ASCII. The case helpers change only 'A'..'Z'.
 */
#include "platform/utf8_text.h"

namespace platform {
namespace {

// Length in bytes of the character at `at` and its code point; an invalid sequence is
// one byte standing for itself.
std::size_t NextCharacter(std::string_view text, std::size_t at, char32_t* codePoint) {
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const char32_t first = byte(at);
  *codePoint = first;
  // Lead byte 110xxxxx gives 2, 1110xxxx gives 3 and 11110xxx gives 4; continuation bytes and
  // 0xF8..0xFF give 0, which the next line treats like a bad byte.
  const std::size_t length = first < 0x80           ? 1
                             : (first >> 5) == 0x6  ? 2
                             : (first >> 4) == 0xE  ? 3
                             : (first >> 3) == 0x1E ? 4
                                                    : 0;
  // Also catches a sequence cut off by the end of the text; at < size, so the subtraction cannot
  // wrap.
  if (length < 2 || text.size() - at < length) return 1;
  // Keeps the lead byte's payload bits. For "é" (C3 A9): 0xC3 & 0x1F = 3, then 3 << 6 | 0x29 =
  // 0xE9, length 2.
  char32_t value = first & (0xFFu >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 1;
    value = value << 6 | (byte(at + i) & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Rejects overlong forms (C0 80 would give 0, below 0x80), UTF-16 surrogates and values past the
  // Unicode range.
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
  *codePoint = value;
  return length;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string decoded;
  char32_t c = 0;
  for (std::size_t at = 0; at < text.size();) {
    at += NextCharacter(text, at, &c);
    decoded.push_back(c);
  }
  return decoded;
}

bool IsValidUtf8(std::string_view text) {
  char32_t c = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = NextCharacter(text, at, &c);
    // Length 1 with a byte of 0x80 or more can only be the fallback for a bad byte.
    if (length == 1 && static_cast<unsigned char>(text[at]) >= 0x80) return false;
    at += length;
  }
  return true;
}

std::size_t Utf8Length(std::string_view text) {
  char32_t c = 0;
  std::size_t count = 0;
  for (std::size_t at = 0; at < text.size(); ++count) at += NextCharacter(text, at, &c);
  return count;
}

std::string_view Utf8Prefix(std::string_view text, std::size_t limit) {
  char32_t c = 0;
  std::size_t at = 0;
  // Stops at `limit` characters or at the end, so the cut lies on a character boundary: "aé" with
  // limit 1 gives "a".
  for (std::size_t count = 0; at < text.size() && count < limit; ++count) at += NextCharacter(text, at, &c);
  return text.substr(0, at);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

}  // namespace platform
