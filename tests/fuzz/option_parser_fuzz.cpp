// Fuzz target: the option parser over the text extraction driver's own option table.
// The input is the argument vector after the program name, entries separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "platform/option_parser.h"
#include "platform/utf8_text.h"
#include "textengine/driver_options.h"

using fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> entries(1, "pdftotext");
  std::string entry;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      entries.push_back(entry);
      entry.clear();
    } else {
      entry.push_back(char(data[i]));
    }
  }
  entries.push_back(entry);

  std::vector<char*> argv;
  for (std::string& e : entries) argv.push_back(e.data());
  const std::vector<char*> original = argv;
  argv.push_back(nullptr);
  int argc = int(original.size());

  textengine::DriverOptions options;
  const auto table = textengine::DriverOptionTable(options);
  platform::ParseOptions(table, argc, argv.data());

  // What is left is argv[0] and a subsequence of the entries, in their order.
  Check(argc >= 1 && argc <= int(original.size()));
  Check(argv[0] == original[0]);
  size_t next = 1;
  for (int i = 1; i < argc; ++i) {
    while (next < original.size() && original[next] != argv[i]) ++next;
    Check(next < original.size());
    ++next;
  }
  // Texts are cut to their fields' lengths in characters.
  for (const platform::OptionSpec& option : table) {
    if (const auto* text = std::get_if<platform::TextTarget>(&option.target);
        text && text->value->has_value()) {
      Check(platform::Utf8Length(**text->value) <= text->limit);
    }
  }
  platform::FormatUsage("pdftotext", "<PDF-file> [<text-file>]", table);
  return 0;
}
