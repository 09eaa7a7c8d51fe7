#include "platform/private_profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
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

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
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
      if (name && EqualNoCase(*name, section)) {
        where.section = i;
        where.insert_at = i + 1;
      }
      continue;
    }
    if (SectionName(lines[i].text)) break;  // the next section begins
    if (!Trim(WithoutCarriageReturn(lines[i].text)).empty()) where.insert_at = i + 1;
    const auto entry = ParseKeyLine(lines[i].text);
    if (entry && EqualNoCase(entry->name, key)) {
      where.key = i;
      break;
    }
  }
  return where;
}

enum class ReadStatus { kRead, kMissing, kFailed };

ReadStatus ReadWholeFile(const std::string& path, std::string& content) {
  content.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? ReadStatus::kMissing : ReadStatus::kFailed;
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

std::optional<std::string_view> FindValue(std::string_view content, std::string_view section,
                                          std::string_view key) {
  const auto lines = SplitLines(content);
  const auto where = Locate(lines, section, key);
  if (!where.key) return std::nullopt;
  return ParseKeyLine(lines[*where.key].text)->value;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t put = ::write(fd, data.data(), data.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data.remove_prefix(static_cast<size_t>(put));
  }
  return true;
}

// Replaces the file at `path` by `content` through a new file in the same folder and a
// rename, so readers see the old or the new file whole. An existing file's mode is kept.
bool ReplaceFile(const std::string& path, std::string_view content) {
  static std::atomic<unsigned> serial{0};
  std::string target = path;
  struct stat st {};
  std::optional<mode_t> mode;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Write through a link to its file rather than replacing the link.
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
      target = resolved;
      std::free(resolved);
    }
  }
  if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, content) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

bool ValidName(std::string_view name, char forbidden) {
  name = Trim(name);
  return !name.empty() && name.find_first_of(std::string{'\n', '\r', forbidden}) == std::string_view::npos;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view default_value, const std::string& path) {
  std::string content;
  if (ReadWholeFile(path, content) != ReadStatus::kRead) return std::string(default_value);
  const auto value = FindValue(content, Trim(section), Trim(key));
  return std::string(value ? *value : default_value);
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int default_value,
                         const std::string& path) {
  std::string content;
  if (ReadWholeFile(path, content) != ReadStatus::kRead) return default_value;
  const auto value = FindValue(content, Trim(section), Trim(key));
  if (!value || value->empty()) return default_value;

  std::string_view digits = *value;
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

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path) {
  if (!ValidName(section, ']') || !ValidName(key, '=')) return false;
  section = Trim(section);
  key = Trim(key);
  value = Trim(value.substr(0, value.find_first_of("\r\n")));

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
    if (!lines.empty() && !lines.back().has_break) updated.append(line_break);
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
      if (!where.key && i + 1 == where.insert_at && !lines[i].has_break) updated.append(line_break);
    }
    if (!where.key && where.insert_at == lines.size()) append_entry(key);
  }
  return ReplaceFile(path, updated);
}

}  // namespace platform
