// Helpers the text engine's tests share: running the driver on a vector of texts, text
// jobs of the C interface, and reading back what they wrote.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "textengine/extract_text_main.h"
#include "textengine/text_api.h"

namespace textengine::test {

// Runs the driver with `args` after the program-name slot.
inline int RunExtraction(std::vector<std::string> args, int* pageNumberOut = nullptr) {
  args.insert(args.begin(), "");
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  return ExtractTextMain(static_cast<int>(argv.size()), argv.data(), pageNumberOut);
}

struct JobDeleter {
  void operator()(TxtJob* job) const { TxtFreeJob(job); }
};
using Job = std::unique_ptr<TxtJob, JobDeleter>;

// A job that reads `input` and writes its text to `output`.
inline Job NewJob(const std::string& input, const std::string& output) {
  Job job(TxtCreateJob());
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_INPUT_FILE, input.c_str(), 0, 0), 1);
  EXPECT_EQ(TxtSetOption(job.get(), TXT_OPT_OUTPUT_FILE, output.c_str(), 0, 0), 1);
  return job;
}

using fenwolde::test::ReadFileBytes;

}  // namespace textengine::test
