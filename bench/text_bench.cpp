// Extracts the text of whole PDFs through the text interface and has pdftotext do the
// same work, then prints the time per page of both and their ratio.
//
//   text_bench [--runs R] file.pdf ...
//
// Each side runs as a process of its own (this program runs itself for our side), so
// both pay for starting a process; they alternate, R times (default 3), and the best
// run counts. The ratio compares processor time (user + system of the child),
// which swings much less than wall time on a shared machine. Target: at most 1.05.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "textengine/text_api.h"

namespace {

constexpr double kTimeTarget = 1.05;

struct Mode {
  const char* label;
  int txtMode;
  const char* pdftotextOption;
};
const Mode kModes[] = {
    {"layout", TXT_MODE_LAYOUT, "-layout"},
    {"reading order", TXT_MODE_PLAIN, nullptr},
    {"raw", TXT_MODE_RAW, "-raw"},
};

struct RunResult {
  bool ok = false;
  double wallSeconds = 0;
  double cpuSeconds = 0;
};

// Runs `child` in a forked process and measures it; the child's exit status 0 is ok.
template <typename Child>
RunResult Measure(Child child) {
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) _exit(child());
  if (pid < 0) return result;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
                      usage.ru_stime.tv_usec / 1e6;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// Our side's process: text_bench --extract file.pdf out.txt mode
int Extract(const char* pdf, const char* out, int mode) {
  TxtJob* job = TxtCreateJob();
  TxtSetOption(job, TXT_OPT_INPUT_FILE, pdf, 0, 0);
  TxtSetOption(job, TXT_OPT_OUTPUT_FILE, out, 0, 0);
  TxtSetOption(job, TXT_OPT_MODE, nullptr, mode, 0);
  const int code = TxtRunJob(job);
  TxtFreeJob(job);
  return code;
}

int RunOurs(const std::string& pdf, const std::string& out, int mode) {
  const std::string modeText = std::to_string(mode);
  const char* argv[] = {"text_bench", "--extract", pdf.c_str(), out.c_str(), modeText.c_str(), nullptr};
  execv("/proc/self/exe", const_cast<char* const*>(argv));
  return 127;
}

int RunPdftotext(const std::string& pdf, const std::string& out, const char* option) {
  std::vector<const char*> argv = {"pdftotext", "-q"};
  if (option) argv.push_back(option);
  argv.insert(argv.end(), {pdf.c_str(), out.c_str(), nullptr});
  execvp("pdftotext", const_cast<char* const*>(argv.data()));
  return 127;
}

int PageCount(const std::string& pdf) {
  std::string command = "pdfinfo '" + pdf + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return 0;
  char line[512];
  int pages = 0;
  while (std::fgets(line, sizeof line, pipe)) {
    if (std::strncmp(line, "Pages:", 6) == 0) pages = std::atoi(line + 6);
  }
  pclose(pipe);
  return pages;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--extract") == 0)
    return Extract(argv[2], argv[3], std::atoi(argv[4]));
  int runs = 3;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: text_bench [--runs R] file.pdf ...\n");
    return 1;
  }

  const std::string out = (std::filesystem::temp_directory_path() / "fenwolde-text-bench.txt").string();
  double ourTotal = 0, theirTotal = 0;
  std::printf("%-32s %-14s %6s %12s %12s %7s\n", "file", "mode", "pages", "ours ms/pg", "pdftotext", "ratio");
  for (const std::string& pdf : files) {
    const int pages = PageCount(pdf);
    if (pages <= 0) {
      std::printf("%s: cannot read\n", pdf.c_str());
      continue;
    }
    for (const Mode& mode : kModes) {
      RunResult ours, theirs;
      ours.cpuSeconds = theirs.cpuSeconds = 1e30;
      for (int r = 0; r < runs; ++r) {
        RunResult a = Measure([&] { return RunOurs(pdf, out, mode.txtMode); });
        RunResult b = Measure([&] { return RunPdftotext(pdf, out, mode.pdftotextOption); });
        if (!a.ok || !b.ok) {
          std::printf("%s (%s): a run failed\n", pdf.c_str(), mode.label);
          return 1;
        }
        if (a.cpuSeconds < ours.cpuSeconds) ours = a;
        if (b.cpuSeconds < theirs.cpuSeconds) theirs = b;
      }
      ourTotal += ours.cpuSeconds;
      theirTotal += theirs.cpuSeconds;
      std::printf("%-32s %-14s %6d %12.2f %12.2f %7.3f\n",
                  std::filesystem::path(pdf).filename().string().substr(0, 32).c_str(), mode.label, pages,
                  1000 * ours.cpuSeconds / pages, 1000 * theirs.cpuSeconds / pages,
                  ours.cpuSeconds / theirs.cpuSeconds);
    }
  }
  std::filesystem::remove(out);
  if (theirTotal <= 0) return 1;
  const double ratio = ourTotal / theirTotal;
  std::printf("total processor time: ours %.2f s, pdftotext %.2f s, ratio %.3f (target <= %.2f): %s\n",
              ourTotal, theirTotal, ratio, kTimeTarget, ratio <= kTimeTarget ? "met" : "NOT met");
  return ratio <= kTimeTarget ? 0 : 2;
}
