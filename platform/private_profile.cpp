#include "platform/private_profile.h"

#include "platform/file_store.h"
#include "platform/utf8_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

// One line of the file as the profile rules see it. `text` excludes the line break.
struct Line {
  std::string_view text;
  bool has_break = false;
};

std::vector<Line> SplitLines(std::string_view content) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < content.size()) {
    const auto end = content.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back({content.substr(start), false});
      break;
    }
    lines.push_back({content.substr(start, end - start), true});
    start = end + 1;
  }
  return lines;
}

std::string_view WithoutCarriageReturn(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(WithoutCarriageReturn(line));
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  const auto close = line.find(']');
  return Trim(close == std::string_view::npos ? line : line.substr(0, close));
}

struct KeyLine {
  std::string_view name;
  std::string_view value;
};

// The key and value of a "key=value" line, or nothing for comments and other lines.
std::optional<KeyLine> ParseKeyLine(std::string_view line) {
  line = WithoutCarriageReturn(line);
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '[') return std::nullopt;
  const auto equals = trimmed.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return KeyLine{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

// Where section and key sit in the file's lines.
struct Location {
  std::optional<size_t> section;  // index of the "[section]" line
  std::optional<size_t> key;      // index of the key's line
  size_t insert_at = 0;           // where a new key of the section goes
};

Location Locate(const std::vector<Line>& lines, std::string_view section, std::string_view key) {
  Location where;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!where.section) {
      const auto name = SectionName(lines[i].text);
      if (name && EqualNoCaseAscii(*name, section)) {
        where.section = i;
        where.insert_at = i + 1;
      }
      continue;
    }
    if (SectionName(lines[i].text)) break;  // the next section begins
    if (!Trim(WithoutCarriageReturn(lines[i].text)).empty()) where.insert_at = i + 1;
    const auto entry = ParseKeyLine(lines[i].text);
    if (entry && EqualNoCaseAscii(entry->name, key)) {
      where.key = i;
      break;
    }
  }
  return where;
}

enum class ReadStatus { kRead, kMissing, kFailed };

// Only a regular file is read: a pipe would block and a device such as /dev/zero would
// never end.
ReadStatus ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadStatus::kFailed;
  }
  // Room for the whole file at once: a large file is not copied again at every growth.
  content.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return ReadStatus::kFailed;
    }
    if (got == 0) break;
    content.append(buffer, static_cast<size_t>(got));
  }
  ::close(fd);
  return ReadStatus::kRead;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

// Whether reading drops a pair of quotes around `value`.
bool IsQuoted(std::string_view value) {
  return value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front();
}

std::string_view WithoutQuotes(std::string_view value) {
  return IsQuoted(value) ? value.substr(1, value.size() - 2) : value;
}

// The signed decimal number at the start of a non-empty value, held at int's limits.
int ParseLeadingInt(std::string_view digits) {
  const bool negative = digits.front() == '-';
  if (negative || digits.front() == '+') digits.remove_prefix(1);
  long long number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    if (number > static_cast<long long>(INT_MAX) + 1) break;  // held at the limit below
  }
  if (negative) number = -number;
  if (number > INT_MAX) return INT_MAX;
  if (number < INT_MIN) return INT_MIN;
  return static_cast<int>(number);
}

bool ValidName(std::string_view name, char forbidden) {
  name = Trim(name);
  return !name.empty() && name.find_first_of(std::string{'\n', '\r', forbidden}) == std::string_view::npos;
}

// A key line starting with ';' reads as a comment and one starting with '[' as a section,
// so such a key could be written but never read back (and '[' would split its section).
bool ValidKeyName(std::string_view name) {
  return ValidName(name, '=') && Trim(name).find_first_of(";[") != 0;
}

}  // namespace

PrivateProfileSnapshot::PrivateProfileSnapshot(const std::string& path) {
  if (ReadWholeFile(path, content_) != ReadStatus::kRead) content_.clear();
  // One pass over the text that compares no names: which of several sections of one name
  // counts is settled when a key is looked up.
  std::string_view rest = content_;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (const auto name = SectionName(line)) {
      sections_.push_back({*name, entries_.size(), entries_.size()});
      continue;
    }
    if (sections_.empty()) continue;  // keys before the first section belong to none
    if (const auto entry = ParseKeyLine(line)) {
      entries_.push_back({entry->name, entry->value});
      sections_.back().end_entry = entries_.size();
    }
  }
}

// Only the first section of a name is read, as the writer writes into that one only, and in
// it the first key of a name. Files hold a few sections of a few dozen keys: looking along
// them costs less than ordering or hashing them, and a file grown to very many sections
// costs one look along its section lines per key looked up, not one per section read.
const PrivateProfileSnapshot::Entry* PrivateProfileSnapshot::Find(std::string_view section,
                                                                  std::string_view key) const {
  section = Trim(section);
  key = Trim(key);
  const auto named = std::find_if(sections_.begin(), sections_.end(),
                                  [&](const Section& met) { return EqualNoCaseAscii(met.name, section); });
  if (named == sections_.end()) return nullptr;
  const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(named->first_entry);
  const auto last = entries_.begin() + static_cast<std::ptrdiff_t>(named->end_entry);
  const auto found =
      std::find_if(first, last, [&](const Entry& entry) { return EqualNoCaseAscii(entry.key, key); });
  return found == last ? nullptr : &*found;
}

std::string PrivateProfileSnapshot::GetString(std::string_view section, std::string_view key,
                                              std::string_view default_value) const {
  const Entry* entry = Find(section, key);
  return std::string(entry ? WithoutQuotes(entry->value) : default_value);
}

int PrivateProfileSnapshot::GetInt(std::string_view section, std::string_view key, int default_value) const {
  const Entry* entry = Find(section, key);
  if (!entry) return default_value;
  const std::string_view value = WithoutQuotes(entry->value);
  return value.empty() ? default_value : ParseLeadingInt(value);
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, const std::string& path) {
  return PrivateProfileSnapshot(path).GetString(section, key, default_value);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::string& path) {
  return PrivateProfileSnapshot(path).GetInt(section, key, default_value);
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path) {
  if (!ValidName(section, ']') || !ValidKeyName(key)) return false;
  section = Trim(section);
  key = Trim(key);
  value = Trim(value.substr(0, value.find_first_of("\r\n")));
  // A value that reading would strip of its quotes goes inside one more pair.
  std::string quoted;
  if (IsQuoted(value)) {
    quoted = std::string(1, value.front()).append(value).append(1, value.front());
    value = quoted;
  }

  static std::mutex write_mutex;
  std::lock_guard<std::mutex> lock(write_mutex);

  std::string content;
  if (ReadWholeFile(path, content) == ReadStatus::kFailed) return false;
  const auto lines = SplitLines(content);
  const auto where = Locate(lines, section, key);
  // New lines follow the file's own line-break convention.
  const std::string line_break =
      (!lines.empty() && lines[0].has_break && !lines[0].text.empty() && lines[0].text.back() == '\r')
          ? "\r\n"
          : "\n";
  // A last line without a break may end in the break's first half ("\r"); doubling that would
  // leave a "\r" in the line's text, and a section line so spoilt no longer matches its name.
  auto break_after = [&line_break](const Line& line) {
    return !line.text.empty() && line.text.back() == '\r' ? std::string("\n") : line_break;
  };

  std::string updated;
  updated.reserve(content.size() + section.size() + key.size() + value.size() + 8);
  auto append_line = [&](const Line& line) {
    updated.append(line.text);
    if (line.has_break) updated.append("\n");
  };
  auto append_entry = [&](std::string_view name) {
    updated.append(name).append("=").append(value).append(line_break);
  };

  if (!where.section) {
    for (const auto& line : lines) append_line(line);
    if (!lines.empty() && !lines.back().has_break) updated.append(break_after(lines.back()));
    if (!content.empty()) updated.append(line_break);
    updated.append("[").append(section).append("]").append(line_break);
    append_entry(key);
  } else {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (where.key && i == *where.key) {
        const bool had_break = lines[i].has_break;
        updated.append(ParseKeyLine(lines[i].text)->name).append("=").append(value);
        if (had_break) updated.append(line_break);
        continue;
      }
      if (!where.key && i == where.insert_at) append_entry(key);
      append_line(lines[i]);
      if (!where.key && i + 1 == where.insert_at && !lines[i].has_break)
        updated.append(break_after(lines[i]));
    }
    if (!where.key && where.insert_at == lines.size()) append_entry(key);
  }
  return StoreFile(path, content, updated);
}

}  // namespace platform
