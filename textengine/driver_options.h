// The extraction driver's command line: its option values, option table, and the
// version and usage texts it writes to standard error.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/option_parser.h"

namespace textengine {

// The values the options set. A default-constructed object holds every default, so a
// run that builds a fresh one never sees what an earlier run parsed.
struct DriverOptions {
  int firstPage = 1;
  int lastPage = 0;  // 0: the document's last page
  bool physicalLayout = false;
  double fixedPitch = 0;  // non-zero also means physical layout
  bool rawOrder = false;
  bool htmlMeta = false;
  std::optional<std::string> textEncoding;  // empty or not given: the configuration's
  std::optional<std::string> endOfLine;     // empty or not given: the configuration's
  bool noPageBreaks = false;
  std::optional<std::string> ownerPassword;  // not given is not the same as empty
  std::optional<std::string> userPassword;
  bool quiet = false;
  std::optional<std::string> configFile;  // empty or not given: the kit's own search
  bool printVersion = false;
  bool printHelp = false;
};

// Longest password taken, in characters; longer ones are cut. PDF 2.0 passwords are up
// to 127 bytes of UTF-8.
inline constexpr std::size_t kMaxPasswordLength = 127;

inline constexpr int kDriverOptionCount = 18;

// The option table over `options`, whose fields it points into.
std::array<platform::OptionSpec, kDriverOptionCount> DriverOptionTable(DriverOptions& options);

// "pdftotext version 1.00", a line of blanks, and unless `versionOnly` the usage.
std::string DriverBanner(bool versionOnly);

}  // namespace textengine
