#include "platform/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A small table with one option of each kind, and the vector the parser works on.
struct Fixture {
  bool flag = false;
  int count = 0;
  double pitch = 0;
  std::optional<std::string> name;
  const OptionSpec options[4] = {
      {"-x", &flag, "a flag"},
      {"-n", &count, "a count"},
      {"-pitch", &pitch, "a pitch"},
      {"-name", TextTarget{&name, 5}, "a name"},
  };

  std::vector<std::string> storage;
  std::vector<char*> argv;
  int argc = 0;

  bool Parse(std::vector<std::string> entries) {
    storage = std::move(entries);
    storage.insert(storage.begin(), "prog");
    argv.clear();
    for (std::string& s : storage) argv.push_back(s.data());
    argc = static_cast<int>(argv.size());
    return ParseOptions(options, argc, argv.data());
  }
  std::vector<std::string> Positional() const { return {argv.begin() + 1, argv.begin() + argc}; }
};

TEST(OptionParser, TakesRecognisedOptionsAndKeepsTheRestInOrder) {
  struct Case {
    std::vector<std::string> entries;
    bool ok;
    std::vector<std::string> positional;
    bool flag;
    int count;
    double pitch;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {{"a", "b"}, true, {"a", "b"}, false, 0, 0, std::nullopt},
      {{"-x", "a", "-n", "12", "b"}, true, {"a", "b"}, true, 12, 0, std::nullopt},
      {{"a", "-n", "-7", "-pitch", "2.5", "b"}, true, {"a", "b"}, false, -7, 2.5, std::nullopt},
      {{"-pitch", "+.5e1", "a"}, true, {"a"}, false, 0, 5, std::nullopt},
      // Texts are cut to their limit; an empty text is given, not missing.
      {{"-name", "abcdefgh", "a"}, true, {"a"}, false, 0, 0, "abcde"},
      {{"-name", "", "a"}, true, {"a"}, false, 0, 0, ""},
      // The limit counts characters, not UTF-8 bytes; a byte that is no UTF-8 counts as one.
      {{"-name", "\xe4\xb8\xad\xe6\x96\x87\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f", "a"},
       true,
       {"a"},
       false,
       0,
       0,
       "\xe4\xb8\xad\xe6\x96\x87\xc3\xa4\xc3\xb6\xc3\xbc"},
      {{"-name", "\xff\xfe\xe4\xb8\xadxyz", "a"}, true, {"a"}, false, 0, 0, "\xff\xfe\xe4\xb8\xadxy"},
      // An entry that looks like an option but is not in the table stays positional.
      {{"a", "-bogus", "b"}, true, {"a", "-bogus", "b"}, false, 0, 0, std::nullopt},
      // "--" is taken out and ends the options.
      {{"-x", "--", "-n", "3"}, true, {"-n", "3"}, true, 0, 0, std::nullopt},
      // Missing or invalid values fail the parse; the option itself is still taken out.
      {{"a", "-n"}, false, {"a"}, false, 0, 0, std::nullopt},
      {{"-n", "x1", "a"}, false, {"x1", "a"}, false, 0, 0, std::nullopt},
      {{"-n", "", "a"}, false, {"", "a"}, false, 0, 0, std::nullopt},
      {{"-n", "-", "a"}, false, {"-", "a"}, false, 0, 0, std::nullopt},
      {{"-pitch", "1.2.3"}, false, {"1.2.3"}, false, 0, 0, std::nullopt},
      {{"-pitch", "."}, false, {"."}, false, 0, 0, std::nullopt},
      {{"a", "-name"}, false, {"a"}, false, 0, 0, std::nullopt},
      // A failed value does not stop the parse of later options.
      {{"-n", "-x", "a"}, false, {"a"}, true, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    Fixture f;
    std::string label = ::testing::PrintToString(c.entries);
    EXPECT_EQ(f.Parse(c.entries), c.ok) << label;
    EXPECT_EQ(f.Positional(), c.positional) << label;
    EXPECT_EQ(f.flag, c.flag) << label;
    EXPECT_EQ(f.count, c.count) << label;
    EXPECT_DOUBLE_EQ(f.pitch, c.pitch) << label;
    EXPECT_EQ(f.name, c.name) << label;
  }
}

TEST(OptionParser, UsageLinesUpTheHelpTexts) {
  Fixture f;
  EXPECT_EQ(FormatUsage("prog", "<in> [<out>]", f.options),
            "Usage: prog [options] <in> [<out>]\n"
            "  -x             : a flag\n"
            "  -n <int>       : a count\n"
            "  -pitch <fp>    : a pitch\n"
            "  -name <string> : a name\n");
}

}  // namespace
}  // namespace platform
