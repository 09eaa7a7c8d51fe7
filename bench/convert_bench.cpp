// Converts every page of a PDF through the image interface and has pdftoppm do the same
// work, then prints pages per second, the time ratio and both peak memories.
//
//   convert_bench file.pdf [--pages N] [--dpi D] [--runs R]
//
// Each side runs in a child process of its own, so wall time includes the start of a
// process for both and the peak resident memory (getrusage of the child) is comparable.
// Each side runs R times (default 3), alternating, and the best run counts. The verdict
// compares processor time (user + system of the child): on a shared machine the wall
// time swings with the load of other processes, the processor time much less.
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

#include "engine/image_api.h"

namespace {

struct Workload {
  const char* label;
  int format;                 // IMG_FMT_
  const char* popplerFormat;  // pdftoppm's options for the same output
  double timeTarget;          // our time / pdftoppm's time, at most
};

// The options pdftoppm gets are its defaults for these formats: baseline JPEG at quality 75,
// PNG, uncompressed 24-bit TIFF. Ours are set to the same.
const Workload kWorkloads[] = {
    {"JPEG q75 baseline", IMG_FMT_JPG, "-jpeg -jpegopt quality=75", 1.10},
    {"PNG", IMG_FMT_PNG, "-png", 0.50},
    {"TIFF 24-bit", IMG_FMT_TIF, "-tiff -tiffcompression none", 1.10},
};
constexpr double kMemoryTarget = 2.0;

struct RunResult {
  bool ok = false;
  double seconds = 0;     // wall
  double cpuSeconds = 0;  // user + system
  long peakKilobytes = 0;
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The best of two runs of the same work: least time, least memory.
RunResult Best(const RunResult& a, const RunResult& b) {
  if (!a.ok) return b;
  if (!b.ok) return a;
  return {true, std::min(a.seconds, b.seconds), std::min(a.cpuSeconds, b.cpuSeconds),
          std::min(a.peakKilobytes, b.peakKilobytes)};
}

// Runs argv in a child and measures its wall time and peak resident memory.
RunResult RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  RunResult result;
  if (pid < 0) return result;
  int status = 0;
  struct rusage usage {};
  if (wait4(pid, &status, 0, &usage) != pid) return result;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.cpuSeconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  result.peakKilobytes = usage.ru_maxrss;
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// The child side of our run: converts pages 1..pages of pdf into folder.
int ConvertWithEngine(const char* pdf, int format, int dpi, int pages, const char* folder) {
  const ImgHandle h = ImgLoadDocument(pdf, nullptr, nullptr);
  if (h <= 0) {
    std::fprintf(stderr, "cannot open %s: %ld\n", pdf, long(h));
    return 1;
  }
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, folder, 0, nullptr);
  ImgSetOption(h, IMG_OPT_FORMAT, nullptr, format, nullptr);
  ImgSetOption(h, IMG_OPT_DPI_X, nullptr, dpi, nullptr);
  ImgSetOption(h, IMG_OPT_DPI_Y, nullptr, dpi, nullptr);
  ImgSetOption(h, IMG_OPT_QUALITY, nullptr, 75, nullptr);
  ImgSetOption(h, IMG_OPT_JPEG_MODE, nullptr, IMG_JPEG_BASELINE, nullptr);
  ImgSetOption(h, IMG_OPT_TIFF_COMPRESSION, nullptr, IMG_TIFF_NONE, nullptr);
  ImgSetOption(h, IMG_OPT_COLOR_BITS, nullptr, IMG_BITS_24, nullptr);
  int failures = 0;
  for (int page = 1; page <= pages; ++page) {
    const int result = ImgConvertPage(h, page, nullptr);
    if (result != IMG_OK) {
      std::fprintf(stderr, "page %d: %d\n", page, result);
      ++failures;
    }
  }
  ImgCloseDocument(h);
  return failures == 0 ? 0 : 1;
}

int PageCount(const char* pdf) {
  const ImgHandle h = ImgLoadDocument(pdf, nullptr, nullptr);
  if (h <= 0) return 0;
  const int count = ImgGetPageCount(h);
  ImgCloseDocument(h);
  return count;
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> words;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(' ', pos)) != std::string::npos) {
    const size_t end = text.find(' ', pos);
    words.push_back(text.substr(pos, end - pos));
    pos = end == std::string::npos ? text.size() : end;
  }
  return words;
}

}  // namespace

int main(int argc, char** argv) {
  // Child mode: --engine pdf format dpi pages folder
  if (argc == 7 && std::strcmp(argv[1], "--engine") == 0) {
    return ConvertWithEngine(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s file.pdf [--pages N] [--dpi D] [--runs R]\n", argv[0]);
    return 2;
  }
  const std::string pdf = std::filesystem::absolute(argv[1]).string();
  int pages = PageCount(pdf.c_str());
  int dpi = 150;
  int runs = 3;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--pages") == 0) pages = std::min(pages, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--dpi") == 0) dpi = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
  }
  if (pages <= 0) {
    std::fprintf(stderr, "%s: no pages\n", pdf.c_str());
    return 1;
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("convert_bench." + std::to_string(getpid()));

  std::printf("%s: %d pages at %d dpi, best of %d runs\n", pdf.c_str(), pages, dpi, runs);
  std::printf("%-18s %8s %8s %8s %8s %8s %7s %6s %8s %8s %6s %s\n", "workload", "ours s", "ours cpu",
              "ours p/s", "pop s", "pop cpu", "cpu x", "target", "ours MB", "pop MB", "mem x", "verdict");
  bool allMet = true;
  for (const Workload& w : kWorkloads) {
    const std::filesystem::path oursDir = scratch / "ours";
    const std::filesystem::path popplerDir = scratch / "poppler";
    std::vector<std::string> popplerArgs = {"pdftoppm", "-r", std::to_string(dpi),  "-f",
                                            "1",        "-l", std::to_string(pages)};
    for (const std::string& word : Split(w.popplerFormat)) popplerArgs.push_back(word);
    popplerArgs.push_back(pdf);
    popplerArgs.push_back((popplerDir / "page").string());

    RunResult ours;
    RunResult poppler;
    for (int run = 0; run < runs; ++run) {
      std::filesystem::create_directories(oursDir);
      std::filesystem::create_directories(popplerDir);
      ours = Best(ours, RunChild({self, "--engine", pdf, std::to_string(w.format), std::to_string(dpi),
                                  std::to_string(pages), oursDir.string() + "/"}));
      poppler = Best(poppler, RunChild(popplerArgs));
      std::filesystem::remove_all(scratch);
    }
    if (!ours.ok || !poppler.ok) {
      std::printf("%-18s failed (ours %s, pdftoppm %s)\n", w.label, ours.ok ? "ok" : "failed",
                  poppler.ok ? "ok" : "failed");
      allMet = false;
      continue;
    }
    const double ratio = ours.cpuSeconds / poppler.cpuSeconds;
    const double memory = double(ours.peakKilobytes) / double(poppler.peakKilobytes);
    const bool met = ratio <= w.timeTarget && memory <= kMemoryTarget;
    allMet = allMet && met;
    std::printf("%-18s %8.2f %8.2f %8.2f %8.2f %8.2f %7.2f %6.2f %8.1f %8.1f %6.2f %s\n", w.label,
                ours.seconds, ours.cpuSeconds, pages / ours.cpuSeconds, poppler.seconds, poppler.cpuSeconds,
                ratio, w.timeTarget, ours.peakKilobytes / 1024.0, poppler.peakKilobytes / 1024.0, memory,
                met ? "met" : "MISSED");
  }
  return allMet ? 0 : 3;
}
