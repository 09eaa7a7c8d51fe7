// Private-profile ("ini") files with the semantics of the Windows profile functions:
// "[section]" lines followed by "key=value" lines.
//
// Section and key names match without regard to ASCII case; surrounding blanks of
// names and values are ignored; lines starting with ';' are comments. When a section or
// key occurs more than once, the first one counts. Values are single lines of bytes; a
// value read back loses one pair of surrounding quotes (' or "), as the Windows readers
// do, and a value that would lose them is written inside one more pair.
//
// Only regular files are read. All functions may be called from any thread; writes
// within this process are serialised and go through StoreFile (file_store.h): a
// read-only file is never written, the file keeps its mode and owner, and a crash or a
// full disk leaves either the old or the new file, never a truncated one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One reading of a profile file, parsed once: many keys are looked up without touching
// the file again, and all of them come from the same state of it. Lookups are const and
// may run on several threads at once. Not copyable (it points into its own text).
class PrivateProfileSnapshot {
 public:
  // Reads the file at `path` now; a missing or unreadable file reads as empty, so every
  // lookup gives its default.
  explicit PrivateProfileSnapshot(const std::string& path);
  PrivateProfileSnapshot(const PrivateProfileSnapshot&) = delete;
  PrivateProfileSnapshot& operator=(const PrivateProfileSnapshot&) = delete;

  // As GetPrivateProfileString and GetPrivateProfileInt below, on this snapshot.
  std::string GetString(std::string_view section, std::string_view key, std::string_view default_value) const;
  int GetInt(std::string_view section, std::string_view key, int default_value) const;

 private:
  // One "key=value" line; views into content_.
  struct Entry {
    std::string_view key;
    std::string_view value;  // blanks trimmed, quotes kept
  };
  // One "[name]" line and the entries [first_entry, end_entry) that follow it.
  struct Section {
    std::string_view name;
    size_t first_entry = 0;
    size_t end_entry = 0;
  };
  const Entry* Find(std::string_view section, std::string_view key) const;

  std::string content_;
  std::vector<Section> sections_;  // in file order, a repeated name as often as it occurs
  std::vector<Entry> entries_;     // in file order
};

// The value of `key` in `section` of the file at `path`; `default_value` when the file,
// the section or the key is missing. Never fails otherwise. Each call reads the file;
// several keys are read through one PrivateProfileSnapshot.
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
// section or key name is empty or holds a line break, '=' (key) or ']' (section), when the
// key name starts with ';' or '[' (such a line reads as a comment or a section), or when
// the file cannot be read or written or is read-only.
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path);

}  // namespace platform
