/*
 * Parses command-line entries against a caller's option table and builds the matching usage text.
 * ParseOptions walks argv from index 1 and looks each entry up by exact name with FindOption.
 * TakeOption stores the value through the option's variant target and reports how many entries it
 * used, and ParseOptions then shifts the remaining entries down over them. KindMarker and
 * FormatUsage rely on the variant's alternative order (bool*, int*, double*, TextTarget) to label
 * each option's kind.
 */
#include "platform/option_parser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/utf8_text.h"

namespace platform {
namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// An optional sign and at least one digit, nothing else.
std::optional<int> ReadInteger(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (!*p) return std::nullopt;
  for (const char* q = p; *q; ++q) {
    if (!IsDigit(*q)) return std::nullopt;
  }
  // Out-of-range values saturate the way atoi-style readers do on this platform.
  long value = std::strtol(text, nullptr, 10);
  // Clamping keeps the cast in range: "99999999999" reads as 2147483647.
  return static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// An optional sign, digits with at most one decimal point (at least one digit in all),
// and an optional exponent.
std::optional<double> ReadNumber(const char* text) {
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (IsDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, ++digits;
  }
  // The count covers digits on both sides of the point, so ".5" and "5." pass while ".", "+" and
  // "" fail.
  if (digits == 0) return std::nullopt;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    // An exponent needs at least one digit, so "1e" and "1e+" are rejected.
    if (!IsDigit(*p)) return std::nullopt;
    while (IsDigit(*p)) ++p;
  }
  // Any leftover character rejects the whole entry, e.g. "1.5x". strtod below only sees text
  // already shaped like a decimal number.
  if (*p) return std::nullopt;
  return std::strtod(text, nullptr);
}

const OptionSpec* FindOption(std::span<const OptionSpec> options, const char* entry) {
  for (const OptionSpec& option : options) {
    // The comparison is exact and case-sensitive, and the first table entry with that name wins.
    if (option.name == entry) return &option;
  }
  return nullptr;
}

// Stores the value of the option at argv[i] and returns how many entries it used
// (1 or 2); `ok` turns false when the value is missing or invalid.
int TakeOption(const OptionSpec& option, int i, int argc, char* argv[], bool& ok) {
  // A null value means the option was the last entry, and each kind that needs a value reports
  // failure on it.
  const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
  struct Visitor {
    const char* value;
    bool& ok;
    // A flag never takes the entry after it.
    int operator()(bool* flag) const {
      *flag = true;
      return 1;
    }
    int operator()(int* target) const {
      std::optional<int> parsed = value ? ReadInteger(value) : std::nullopt;
      // A missing or bad value uses only the option's own entry, so in "-n x" the "x" stays and is
      // examined next like any other entry.
      if (!parsed) return ok = false, 1;
      *target = *parsed;
      return 2;
    }
    int operator()(double* target) const {
      std::optional<double> parsed = value ? ReadNumber(value) : std::nullopt;
      if (!parsed) return ok = false, 1;
      *target = *parsed;
      return 2;
    }
    int operator()(const TextTarget& target) const {
      // Any following entry is taken as the text, even one that begins with a dash.
      if (!value) return ok = false, 1;
      *target.value = std::string(Utf8Prefix(value, target.limit));
      return 2;
    }
  };
  return std::visit(Visitor{value, ok}, option.target);
}

std::string_view KindMarker(const OptionSpec& option) {
  // Index 0 (bool*) gets no marker, so flags print bare.
  switch (option.target.index()) {
    case 1:
      return " <int>";
    case 2:
      return " <fp>";
    case 3:
      return " <string>";
    default:
      return "";
  }
}

}  // namespace

bool ParseOptions(std::span<const OptionSpec> options, int& argc, char* argv[]) {
  bool ok = true;
  int i = 1;
  while (i < argc) {
    int used = 0;
    bool endOfOptions = false;
    // For "--", used is 1 and only that entry is removed; everything after it stays.
    if (std::strcmp(argv[i], "--") == 0) {
      used = 1;
      endOfOptions = true;
    } else if (const OptionSpec* option = FindOption(options, argv[i])) {
      used = TakeOption(*option, i, argc, argv, ok);
    } else {
      // Unknown entries stay in place, so only this branch advances i.
      ++i;
      continue;
    }
    // Shifting moves the next entry to index i, which is why i is not advanced. With {prog, -n, 5,
    // file}, "-n" uses 2 entries and leaves {prog, file} with argc 2.
    std::copy(argv + i + used, argv + argc, argv + i);
    argc -= used;
    if (endOfOptions) break;
  }
  return ok;
}

std::string FormatUsage(std::string_view program, std::string_view positional,
                        std::span<const OptionSpec> options) {
  std::size_t nameWidth = 0;
  for (const OptionSpec& option : options) nameWidth = std::max(nameWidth, option.name.size());
  // The width uses the longest marker, so every help text starts in the same column.
  const std::size_t column = nameWidth + std::string_view(" <string>").size();

  std::string usage = "Usage: " + std::string(program) + " [options]";
  if (!positional.empty()) usage += " " + std::string(positional);
  usage += "\n";
  for (const OptionSpec& option : options) {
    std::string line = "  " + std::string(option.name) + std::string(KindMarker(option));
    // Because of max, resize only pads and never cuts a line.
    line.resize(std::max(line.size(), 2 + column), ' ');
    usage += line + ": " + std::string(option.help) + "\n";
  }
  return usage;
}

}  // namespace platform
