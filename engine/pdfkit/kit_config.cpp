/*
 * Reads the kit's configuration. FindKitConfigFile picks the first file that opens: the explicit
 * name, then "xpdfrc" in HOME's folder, then in the program's folder. LoadKitConfig reads a
 * bounded amount of that file, and ParseKitConfig passes each line through Tokenize and ApplyLine
 * onto a defaulted KitConfig. Lines apply in order, so a later line for the same setting wins, and
 * malformed lines are skipped rather than failing.
 */
#include "engine/pdfkit/kit_config.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace pdfkit {
namespace {

constexpr const char* kConfigFileName = "xpdfrc";

// Splits one line into blank-separated tokens; "..." groups blanks into one token and
// an unquoted '#' ends the line.
std::vector<std::string> Tokenize(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // An unclosed quote runs to the end of the line: `a "b c` gives the tokens "a" and "b c",
      // and i then passes the end, which stops the loop.
      std::size_t end = line.find('"', i + 1);
      if (end == std::string_view::npos) end = line.size();
      tokens.emplace_back(line.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      // Only blanks end an unquoted token, so a '#' or '"' inside it stays in the token: `yes#x`
      // is one token.
      std::size_t end = line.find_first_of(" \t\r", i);
      if (end == std::string_view::npos) end = line.size();
      tokens.emplace_back(line.substr(i, end - i));
      i = end;
    }
  }
  return tokens;
}

std::optional<bool> YesNo(std::string_view value) {
  if (value == "yes") return true;
  if (value == "no") return false;
  return std::nullopt;
}

void ApplyLine(const std::vector<std::string>& tokens, KitConfig& config) {
  // Blank and comment-only lines give zero tokens, and `antialias yes no` gives three, so both are
  // ignored here.
  if (tokens.size() != 2) return;
  const std::string& command = tokens[0];
  const std::string& value = tokens[1];
  if (command == "textEncoding") {
    config.textEncoding = value;
  } else if (command == "textEOL") {
    if (auto eol = EndOfLineFromName(value)) config.endOfLine = *eol;
  } else {
    struct Switch {
      const char* command;
      bool KitConfig::*field;
    };
    static constexpr Switch kSwitches[] = {
        {"textPageBreaks", &KitConfig::pageBreaks},
        {"antialias", &KitConfig::antialias},
        {"vectorAntialias", &KitConfig::vectorAntialias},
        {"strokeAdjust", &KitConfig::strokeAdjust},
    };
    for (const Switch& s : kSwitches) {
      if (command == s.command) {
        // A value other than yes or no keeps whatever the setting held before.
        if (auto on = YesNo(value)) config.*s.field = *on;
      }
    }
  }
}

bool Opens(const std::string& path) { return std::ifstream(path).is_open(); }

std::string ProgramFolder() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  // Without /proc the error leaves the folder empty, and FindKitConfigFile skips that place.
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

std::optional<EndOfLine> EndOfLineFromName(std::string_view name) {
  if (name == "unix") return EndOfLine::kUnix;
  if (name == "dos") return EndOfLine::kDos;
  if (name == "mac") return EndOfLine::kMac;
  return std::nullopt;
}

KitConfig ParseKitConfig(std::string_view text) {
  KitConfig config;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    ApplyLine(Tokenize(text.substr(0, end)), config);
    // A last line without '\n' is still applied; a '\r' before '\n' is a blank to Tokenize, so CR
    // LF files parse too.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return config;
}

std::string FindKitConfigFile(const std::string& explicitFile) {
  if (!explicitFile.empty() && Opens(explicitFile)) return explicitFile;
  const char* home = std::getenv("HOME");
  // With HOME unset, the bare name is looked up in the current folder.
  std::string inHome = home ? (std::filesystem::path(home) / kConfigFileName).string() : kConfigFileName;
  if (Opens(inHome)) return inHome;
  std::string folder = ProgramFolder();
  if (!folder.empty()) {
    std::string inProgramFolder = (std::filesystem::path(folder) / kConfigFileName).string();
    if (Opens(inProgramFolder)) return inProgramFolder;
  }
  return {};
}

KitConfig LoadKitConfig(const std::string& explicitFile) {
  std::string path = FindKitConfigFile(explicitFile);
  if (path.empty()) return {};
  // Read no more than a configuration can sensibly hold: the name may lead to anything,
  // /dev/zero or a huge file included.
  std::ifstream in(path, std::ios::binary);
  std::string text(kMaxConfigFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // gcount tells how many bytes arrived: a 1048576-byte file keeps all of them and is parsed,
  // while a 1048577-byte file fills the whole buffer and is refused.
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxConfigFileBytes) return {};
  return ParseKitConfig(text);
}

}  // namespace pdfkit
