// Fuzz target: the private-profile reader and writer over a file of any content. The
// input gives a section and a key name, then the file's content.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_file.h"
#include "platform/private_profile.h"

namespace {

using fuzz::Check;

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A name as the profile rules compare it: blanks around it dropped, ASCII case folded.
std::string Folded(std::string_view name) {
  std::string folded(Trimmed(name));
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return folded;
}

// The lookup rules written plainly, line by line, as the reader's reference: the first
// section line of the name, in it the first key line of the name, one pair of quotes off.
std::string ReferenceLookup(std::string_view content, std::string_view section, std::string_view key,
                            const std::string& default_value) {
  bool in_section = false;  // in the first section of the name
  while (!content.empty()) {
    const size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trimmed(line);
    if (!line.empty() && line.front() == '[') {
      if (in_section) return default_value;
      const std::string_view name = line.substr(1);
      in_section = Folded(name.substr(0, name.find(']'))) == Folded(section);
      continue;
    }
    const size_t equals = line.find('=');
    if (!in_section || line.empty() || line.front() == ';' || equals == std::string_view::npos) continue;
    if (Folded(line.substr(0, equals)) != Folded(key)) continue;
    std::string_view value = Trimmed(line.substr(equals + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return default_value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::ScratchFile file("private-profile-fuzz");
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(40);
  const std::string key = input.ConsumeRandomLengthString(40);
  const std::string content = input.ConsumeRemainingBytesAsString();
  file.Write(reinterpret_cast<const uint8_t*>(content.data()), content.size());
  const std::string& path = file.Path();

  Check(platform::GetPrivateProfileString(section, key, "default", path) ==
        ReferenceLookup(content, section, key, "default"));
  platform::GetPrivateProfileInt(section, key, -1, path);

  // A successful write reads back, and another key of the same section keeps its value.
  constexpr std::string_view kOtherKey = "OtherKey";
  const bool sameKey = Folded(key) == Folded(kOtherKey);
  const std::string otherBefore = platform::GetPrivateProfileString(section, kOtherKey, "\n", path);
  if (!platform::WritePrivateProfileString(section, key, "fuzz value", path)) return 0;
  Check(platform::GetPrivateProfileString(section, key, "\n", path) == "fuzz value");
  if (!sameKey) Check(platform::GetPrivateProfileString(section, kOtherKey, "\n", path) == otherBefore);
  return 0;
}
