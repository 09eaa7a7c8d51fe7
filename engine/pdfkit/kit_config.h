// The PDF kit's configuration file ("xpdfrc"): the few settings this system's output
// depends on, shared by the text engine and the image engine's renderer.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pdfkit {

enum class EndOfLine { kUnix, kDos, kMac };  // LF, CR LF, CR

// "unix", "dos" or "mac"; anything else has no end-of-line convention.
std::optional<EndOfLine> EndOfLineFromName(std::string_view name);

// The settings, with this platform's defaults: UTF-8 text with LF line ends (so no
// character is lost to a narrower encoding), a form feed after each page, and
// antialiased, stroke-adjusted drawing.
struct KitConfig {
  std::string textEncoding = "UTF-8";  // a Unicode map name of the kit
  EndOfLine endOfLine = EndOfLine::kUnix;
  bool pageBreaks = true;
  bool antialias = true;        // glyphs
  bool vectorAntialias = true;  // paths
  bool strokeAdjust = true;

  friend bool operator==(const KitConfig&, const KitConfig&) = default;
};

// Reads the text of a configuration file over the defaults. Understood lines:
//   textEncoding <name>                 textEOL unix|dos|mac
//   textPageBreaks yes|no               antialias yes|no
//   vectorAntialias yes|no              strokeAdjust yes|no
// A '#' starts a comment; a value may be quoted ("..."). Any other command, a line
// with a bad value or a wrong number of values is ignored, so a file written for the
// kit's other programs still loads. Never fails.
KitConfig ParseKitConfig(std::string_view text);

// Which file LoadKitConfig reads: `explicitFile` when it is not empty and opens;
// else "xpdfrc" in the folder named by HOME (the current folder when HOME is unset);
// else "xpdfrc" in the running program's folder. Returns empty when none opens.
std::string FindKitConfigFile(const std::string& explicitFile = {});

// Longest configuration file read; a longer one (or an endless one such as /dev/zero) is
// refused whole, as if there were none. Real ones are a few kilobytes.
inline constexpr std::size_t kMaxConfigFileBytes = 1 << 20;

// The configuration from FindKitConfigFile's file, or the defaults when there is none
// or it is longer than kMaxConfigFileBytes.
// Reads the file system and the environment; any thread.
KitConfig LoadKitConfig(const std::string& explicitFile = {});

}  // namespace pdfkit
