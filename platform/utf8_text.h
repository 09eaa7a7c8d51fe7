// Texts in UTF-8: counted and cut in characters, not bytes, and read as code points.
// A byte that does not start a valid UTF-8 sequence counts as one character of its own
// (older single-byte texts keep working).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The characters of `text`, each as its code point (an invalid byte as its own value).
std::u32string DecodeUtf8(std::string_view text);

// Whether every byte of `text` belongs to a valid UTF-8 sequence.
bool IsValidUtf8(std::string_view text);

// Number of characters in `text`.
std::size_t Utf8Length(std::string_view text);

// `text` cut after its first `limit` characters, never inside a character.
std::string_view Utf8Prefix(std::string_view text, std::size_t limit);

// `c` with 'A'..'Z' made lower case; every other byte as it is, whatever the locale.
char LowerAscii(char c);

// Whether `a` and `b` are equal when 'A'..'Z' count as 'a'..'z'.
bool EqualNoCaseAscii(std::string_view a, std::string_view b);

}  // namespace platform
