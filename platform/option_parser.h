// A command-line option parser and usage printer for tools that take a table of
// options: flags, integers, numbers and texts with a length limit.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// Where a text option's value goes. The value is cut to `limit` characters (UTF-8); an option not
// given leaves the optional empty, so "not given" and "given as empty" stay apart.
struct TextTarget {
  std::optional<std::string>* value;
  std::size_t limit;
};

// One option of a table. The target's type gives the option's kind: a flag sets a
// bool, an integer an int, a number a double, a text a TextTarget. Targets are the
// caller's and must outlive the parse.
struct OptionSpec {
  std::string_view name;
  std::variant<bool*, int*, double*, TextTarget> target;
  std::string_view help;
};

// Parses argv[1..argc-1] against `options`, in place. Every recognised option and its
// value are taken out of the vector and the entries after them move forward; an entry
// "--" is taken out and ends the options; any other entry (including one that begins
// with a dash but is not in the table) stays where it is, as a positional entry.
// argv[0] is never read. On return `argc` counts the entries left, argv[0] included.
//
// Returns false when an integer or number option lacks a valid value or a text option
// lacks any value; the parse still goes through the whole vector. Never frees or
// keeps an entry. Any thread; touches nothing but the vector and the targets.
bool ParseOptions(std::span<const OptionSpec> options, int& argc, char* argv[]);

// The usage text: "Usage: <program> [options] <positional>\n", then one line per
// option: two blanks, the name, its kind marker (" <int>", " <fp>", " <string>" or
// nothing for a flag) padded with blanks so that the help texts line up, ": " and the
// help text. Any thread.
std::string FormatUsage(std::string_view program, std::string_view positional,
                        std::span<const OptionSpec> options);

}  // namespace platform
