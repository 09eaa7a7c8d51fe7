// Private-profile ("ini") files with the semantics of the Windows profile functions:
// "[section]" lines followed by "key=value" lines.
//
// Section and key names match without regard to ASCII case; surrounding blanks of
// names and values are ignored; lines starting with ';' are comments. When a section or
// key occurs more than once, the first one counts. Values are single lines of bytes.
//
// All functions may be called from any thread; writes within this process are
// serialised, and each write replaces the file as a whole (new file, then rename), so a
// crash or a full disk leaves either the old or the new file, never a truncated one.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The value of `key` in `section` of the file at `path`; `default_value` when the file,
// the section or the key is missing. Never fails otherwise.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, const std::string& path);

// The signed decimal number at the start of the value (after an optional sign);
// 0 when the value does not start with one, and `default_value` when the file, the
// section or the key is missing or the value is empty. Numbers beyond int's range are
// held at its limits.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::string& path);

// Sets `key` in `section` to `value`. The file and the section come into being at the
// first write (the file's folder must exist); every other line is kept as it was, and a
// replaced key keeps its line and the spelling of its name. A value holds one line: it is
// stored up to its first line break. Returns false, leaving the file as it was, when the
// section or key name is empty or holds a line break, '=' (key) or ']' (section), or when
// the file cannot be read or written.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path);

}  // namespace platform
