// The text job record behind the handles of text_api.h, and the argument vector a
// run hands the extraction driver.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "textengine/text_api.h"

// One extraction's options. Owns its texts; `pageNumberOut` stays the caller's.
// Invariants: layout and raw are never both set; a set last page is not below the
// first page.
struct TxtJob {
  std::optional<std::string> inputPath;
  std::optional<std::string> outputPath;
  std::optional<std::string> ownerPassword;
  std::optional<std::string> userPassword;
  int* pageNumberOut = nullptr;
  int (*cancelQuery)() = nullptr;
  int firstPage = 0;  // 0: not set
  int lastPage = 0;   // 0: not set
  bool layout = true;
  bool raw = false;
  bool noPageBreaks = false;
};

namespace textengine {

// Applies TxtSetOption's rules to `job`; false when the option is refused, in which
// case the job is unchanged.
bool SetJobOption(TxtJob& job, int id, const char* text, intptr_t a, int b);

// The driver's argument vector for `job`: the empty program name, input, output,
// then "-f" N, "-l" N, "-opw" P, "-upw" P, "-layout", "-raw", "-nopgbrk" for those
// that are set, in that order. Needs both paths (the caller checks).
std::vector<std::string> BuildDriverArguments(const TxtJob& job);

}  // namespace textengine
