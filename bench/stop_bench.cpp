// How long after Stop a page of the image interface and a text job of the text interface
// end, on a page that would draw for minutes (the test fixtures' slow-page.pdf, about
// three minutes of processor time on either road): each call runs on a thread of its own
// and is stopped, as the window's Stop button stops its worker, once that thread has
// worked 200 ms of processor time; the shared helper of the engines' Stop tests does it.
//
//   stop_bench [--runs R] [file.pdf]
//
// Each road runs R times (default 7), alternating, in a scratch folder below $TMPDIR (or
// /tmp); the table gives the median and the worst of the wall time and of the stopped
// thread's processor time from the Stop to the call's return. The verdict compares the
// worst of each with what Stop promises, a second, and the exit status is 1 when either
// missed it; on a loaded machine the wall time grows with the wait for a processor, the
// processor time much less. A call still running past the Stop tests' ceiling on the wall
// time ends the benchmark at once, saying so.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/image_api.h"
#include "support/stop_during_call.h"
#include "textengine/text_api.h"

namespace {

namespace fs = std::filesystem;
using fenwolde::test::StopButton;
using fenwolde::test::StoppedCall;

constexpr std::chrono::milliseconds kWorkBeforeStop{200};
constexpr std::chrono::seconds kPromise{1};

// One road: a call through its interface that Stop can end (the opening of the document
// included), and the code it returns once stopped.
struct Road {
  const char* label;
  int cancelled;
  std::function<int(const std::string& pdf, const std::string& out)> call;
};

int ConvertImagePage(const std::string& pdf, const std::string& out) {
  const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
  if (h <= 0) return int(h);
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, out.c_str(), 0, nullptr);
  ImgSetOption(h, IMG_OPT_FORMAT, nullptr, IMG_FMT_JPG, nullptr);
  ImgSetOption(h, IMG_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<ImgOptionValue>(&StopButton::Query),
               nullptr);
  const int result = ImgConvertPage(h, 1, nullptr);
  ImgCloseDocument(h);
  return result;
}

int RunTextJob(const std::string& pdf, const std::string& out) {
  TxtJob* job = TxtCreateJob();
  if (job == nullptr) return -1;
  const std::string text = out + "/page.txt";
  TxtSetOption(job, TXT_OPT_INPUT_FILE, pdf.c_str(), 0, 0);
  TxtSetOption(job, TXT_OPT_OUTPUT_FILE, text.c_str(), 0, 0);
  TxtSetOption(job, TXT_OPT_CANCEL_QUERY, nullptr, reinterpret_cast<intptr_t>(&StopButton::Query), 0);
  const int result = TxtRunJob(job);
  TxtFreeJob(job);
  return result;
}

double Milliseconds(std::chrono::nanoseconds time) {
  return std::chrono::duration<double, std::milli>(time).count();
}

// The median (the upper one of an even count) and the largest.
std::pair<double, double> MedianAndWorst(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 7;
  std::string pdf = FENWOLDE_FIXTURE_DIR "/slow-page.pdf";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] != '-') {
      pdf = argv[i];
    } else {
      std::fprintf(stderr, "usage: stop_bench [--runs R] [file.pdf]\n");
      return 1;
    }
  }
  if (!fs::is_regular_file(pdf)) {
    std::fprintf(stderr, "%s: no such file (the test fixtures are written by the build of the tests)\n",
                 pdf.c_str());
    return 1;
  }
  const char* temporary = std::getenv("TMPDIR");
  std::string scratch =
      std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/stop_bench.XXXXXX";
  if (mkdtemp(scratch.data()) == nullptr) {
    std::perror(scratch.c_str());
    return 1;
  }

  const Road roads[] = {{"image page", IMG_ERR_CANCELLED, ConvertImagePage},
                        {"text job", TXT_EXIT_CANCELLED, RunTextJob}};
  std::vector<double> wall[2], work[2];
  for (int run = 0; run < runs; ++run) {
    for (int road = 0; road < 2; ++road) {
      StopButton::Release();
      const StoppedCall stopped = fenwolde::test::StopDuringCall(
          [&] { return roads[road].call(pdf, scratch); }, &StopButton::Press, kWorkBeforeStop);
      if (!stopped.failure.empty() || stopped.result != roads[road].cancelled) {
        std::fprintf(stderr, "%s, run %d: %s\n", roads[road].label, run + 1,
                     stopped.failure.empty() ? "the call was not cancelled" : stopped.failure.c_str());
        fs::remove_all(scratch);
        return 1;
      }
      wall[road].push_back(Milliseconds(stopped.wallAfterStop));
      work[road].push_back(Milliseconds(stopped.workAfterStop));
    }
  }
  fs::remove_all(scratch);

  std::printf("%s, stopped after %lld ms of processor time, %d runs\n", fs::path(pdf).filename().c_str(),
              static_cast<long long>(kWorkBeforeStop.count()), runs);
  std::printf("%-10s %25s %25s\n", "", "wall after Stop (ms)", "processor after Stop (ms)");
  std::printf("%-10s %12s %12s %12s %12s\n", "", "median", "worst", "median", "worst");
  double worstWall = 0;
  double worstWork = 0;
  for (int road = 0; road < 2; ++road) {
    const auto [wallMedian, wallWorst] = MedianAndWorst(wall[road]);
    const auto [workMedian, workWorst] = MedianAndWorst(work[road]);
    std::printf("%-10s %12.2f %12.2f %12.2f %12.2f\n", roads[road].label, wallMedian, wallWorst, workMedian,
                workWorst);
    worstWall = std::max(worstWall, wallWorst);
    worstWork = std::max(worstWork, workWorst);
  }
  bool met = true;
  const std::pair<const char*, double> worsts[] = {{"wall", worstWall}, {"processor", worstWork}};
  for (const auto& [what, worst] : worsts) {
    const bool within = worst <= Milliseconds(kPromise);
    std::printf("worst %s time after Stop %.2f ms; target <= %lld ms: %s\n", what, worst,
                static_cast<long long>(std::chrono::milliseconds(kPromise).count()),
                within ? "met" : "missed");
    met = met && within;
  }
  return met ? 0 : 1;
}
