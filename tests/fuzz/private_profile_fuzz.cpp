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

// The key name as the profile rules compare it: blanks around it dropped, ASCII case folded.
std::string Folded(std::string_view name) {
  const size_t first = name.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  name = name.substr(first, name.find_last_not_of(" \t") - first + 1);
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return folded;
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

  platform::GetPrivateProfileString(section, key, "default", path);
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
