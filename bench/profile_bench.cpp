// The settings file's cost against its length: the main window's start-up reading (general,
// image, watermark and text settings) and its closing write, on files grown in two shapes:
//   sections: N "[Sn]" lines, then the real sections with their keys, so each lookup has
//             every other section before it;
//   keys:     one "[Set]" section of N "kn=n" lines before the real keys.
// Prints processor time per line; linear reading keeps it about the same from the smallest to the
// largest file.
//
//   profile_bench [--runs R] [N ...]     (default N: 80000 800000 2000000; R: 3, best counts)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/settings_file.h"

namespace {

namespace fs = std::filesystem;

// Keys of the three real sections with values other than their defaults.
const char kRealSections[] =
    "[Set]\nmode=0\noutput=/tmp/out/\ntype=3\nxdpi=300\nydpi=150\njpgc=256 Grays\nmultpage=1\n"
    "[Txt]\ntxtmode=1\ntxtpagebreak=1\n"
    "[Stamp]\nfuse=1\ntext=Draft\nfsize=20\nfoffy=-4\n";

std::string GrownFile(bool sections, long lines) {
  std::string text;
  text.reserve(static_cast<size_t>(lines) * 12 + sizeof kRealSections);
  if (!sections) text += "[Set]\n";
  for (long n = 1; n <= lines; ++n) {
    const std::string number = std::to_string(n);
    text += sections ? "[S" + number + "]\n" : "k" + number + "=" + number + "\n";
  }
  // In the keys shape the real [Set] keys join the grown section.
  text += sections ? kRealSections : kRealSections + 6;
  return text;
}

// Processor seconds (user + system) of the best of `runs`: the machine may be shared, and
// waiting for a processor is not the reader's cost.
double SecondsOf(void (*work)(const std::string&), const std::string& path, int runs) {
  auto cpu_now = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
  };
  double best = 1e300;
  for (int run = 0; run < runs; ++run) {
    const double start = cpu_now();
    work(path);
    best = std::min(best, cpu_now() - start);
  }
  return best;
}

// What the main window reads at start-up, in its order.
void ReadAtStartUp(const std::string& path) {
  const auto general = app::ReadGeneralSettings(path);
  const auto image = app::ReadImageSettings(path);
  const auto stamp = app::ReadStampSettings(path);
  const auto text = app::ReadTextSettings(path);
  if (general.type != 3 || image.xdpi != 300 || stamp.text != "Draft" || text.txtmode != 1) {
    std::fprintf(stderr, "settings read wrongly from %s\n", path.c_str());
    std::exit(1);
  }
}

// What the main window writes at close.
void WriteAtClose(const std::string& path) {
  app::GeneralSettings general;
  general.mode = 1;
  general.output = "/tmp/elsewhere/";
  general.type = 0;
  if (!app::SaveGeneralSettings(path, general)) {
    std::fprintf(stderr, "settings not written to %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<long> sizes;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      sizes.push_back(std::atol(argv[i]));
  }
  if (sizes.empty()) sizes = {80000, 800000, 2000000};

  const fs::path scratch = fs::temp_directory_path() / ("fenwolde-profile-bench-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string path = (scratch / "Profile.ini").string();

  std::printf("%-8s %9s %10s %10s %12s %10s %12s\n", "shape", "lines", "bytes", "read ms", "read ns/line",
              "write ms", "write ns/line");
  for (const bool sections : {true, false}) {
    for (const long lines : sizes) {
      const std::string text = GrownFile(sections, lines);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
      const double read = SecondsOf(ReadAtStartUp, path, runs);
      const double write = SecondsOf(WriteAtClose, path, runs);
      std::printf("%-8s %9ld %10zu %10.1f %12.1f %10.1f %12.1f\n", sections ? "sections" : "keys", lines,
                  text.size(), read * 1e3, read * 1e9 / double(lines), write * 1e3,
                  write * 1e9 / double(lines));
      std::fflush(stdout);
    }
  }
  fs::remove_all(scratch);
  return 0;
}
