// Helpers the text engine's tests share: running the driver on a vector of texts and
// reading back what it wrote.
#pragma once

#include <string>
#include <vector>

#include "support/test_paths.h"
#include "textengine/extract_text_main.h"

namespace textengine::test {

// Runs the driver with `args` after the program-name slot.
inline int RunExtraction(std::vector<std::string> args, int* pageNumberOut = nullptr) {
  args.insert(args.begin(), "");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return ExtractTextMain(static_cast<int>(argv.size()), argv.data(), pageNumberOut);
}

using fenwolde::test::ReadFileBytes;

}  // namespace textengine::test
