#include "textengine/text_api.h"

#include <new>

#include "textengine/extract_text_main.h"
#include "textengine/text_job.h"

extern "C" {

TxtJob* TxtCreateJob() { return new (std::nothrow) TxtJob(); }

int TxtSetOption(TxtJob* job, int id, const char* text, intptr_t a, int b) {
  if (!TxtCheckJob(job)) return 0;
  try {
    return textengine::SetJobOption(*job, id, text, a, b) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

int TxtRunJob(TxtJob* job) {
  if (!TxtCheckJob(job)) return TXT_EXIT_ARGS;
  // The driver takes both paths as positional entries; without them it would read
  // whatever came next as a path.
  if (!job->inputPath || !job->outputPath) return TXT_EXIT_ARGS;
  try {
    std::vector<std::string> args = textengine::BuildDriverArguments(*job);
    // The driver reorders this list of pointers; the strings stay in `args`.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    return textengine::ExtractTextMain(static_cast<int>(argv.size()), argv.data(), job->pageNumberOut,
                                       job->cancelQuery);
  } catch (...) {
    return TXT_EXIT_ARGS;
  }
}

void TxtFreeJob(TxtJob* job) {
  if (!TxtCheckJob(job)) return;
  delete job;
}

int TxtCheckJob(const TxtJob* job) { return job != nullptr; }

}  // extern "C"
