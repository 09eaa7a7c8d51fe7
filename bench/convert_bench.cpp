// Converts pages of PDFs through the image interface and has pdftoppm do the same work,
// then prints both sides' processor time and peak memory and their ratios.
//
//   convert_bench [--pages N] [--dpi D[,D...]] [--format jpeg|tiff|png] [--runs R] [file.pdf ...]
//
// Without files it measures the standard set: three text-heavy books in different
// scripts (Japanese, English, Arabic) and one scanned document from the shared corpus,
// and the open of a long document (the 2,415-page manual the test fixtures hold). Per
// file and resolution (default 150 dpi; --dpi 150,300,600 for the memory table): JPEG,
// uncompressed TIFF and PNG (or the one --format names) over the first N pages
// (default 30), per page; and for the largest file of the set, the open plus page 1 as
// JPEG at the first resolution.
//
// Each side runs in a child process of its own, so both pay for starting a process and
// the peak resident memory (getrusage of the child) is comparable. Each side runs R
// times (default 3), alternating, and the best run counts. The verdict compares
// processor time (user + system of the child): on a shared machine the wall time swings
// with the load of other processes, the processor time much less.
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
  double timeTarget;          // our processor time / pdftoppm's, at most
};

// The options pdftoppm gets are its defaults for these formats: baseline JPEG at quality 75,
// PNG, uncompressed 24-bit TIFF. Ours are set to the same.
const Workload kJpeg = {"JPEG q75 baseline", IMG_FMT_JPG, "-jpeg -jpegopt quality=75", 1.05};
const Workload kPageWorkloads[] = {
    kJpeg,
    {"TIFF 24-bit", IMG_FMT_TIF, "-tiff -tiffcompression none", 1.05},
    {"PNG", IMG_FMT_PNG, "-png", 0.30},
};
constexpr double kOpenTarget = 1.5;
// Peak resident memory / pdftoppm's: the page raster is the one page-sized buffer on
// both sides, so what is left is the program around it.
constexpr double kMemoryTarget = 1.2;

// The standard set: corpus files, then the long fixture for the open.
const char* const kStandardFiles[] = {"deb-debian-reference.ja.pdf", "deb-R-intro.pdf",
                                      "pypdf-habibi-rotated.pdf", "ocrmypdf-multipage.pdf"};
const char* const kLongDocument = "long-manual.pdf";

struct RunResult {
  bool ok = false;
  double cpuSeconds = 0;  // user + system
  long peakKilobytes = 0;
};

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// The best of two runs of the same work: least time, least memory.
RunResult Best(const RunResult& a, const RunResult& b) {
  if (!a.ok) return b;
  if (!b.ok) return a;
  return {true, std::min(a.cpuSeconds, b.cpuSeconds), std::min(a.peakKilobytes, b.peakKilobytes)};
}

// Runs argv in a child and measures its processor time and peak resident memory.
RunResult RunChild(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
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

int PageCount(const std::string& pdf) {
  const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
  if (h <= 0) return 0;
  const int count = ImgGetPageCount(h);
  ImgCloseDocument(h);
  return count;
}

std::vector<std::string> Split(const std::string& text, char separator = ' ') {
  std::vector<std::string> words;
  size_t pos = 0;
  while ((pos = text.find_first_not_of(separator, pos)) != std::string::npos) {
    const size_t end = text.find(separator, pos);
    words.push_back(text.substr(pos, end - pos));
    pos = end == std::string::npos ? text.size() : end;
  }
  return words;
}

struct Options {
  int pages = 30;
  std::vector<int> dpis = {150};
  const char* format = nullptr;  // a workload's first word in lower case, or all
  int runs = 3;
};

// "150,300,600" -> {150, 300, 600}; empty when any entry is not a positive number.
std::vector<int> ParseResolutions(const char* text) {
  std::vector<int> dpis;
  for (const std::string& word : Split(std::string(text), ',')) {
    const int dpi = std::atoi(word.c_str());
    if (dpi <= 0) return {};
    dpis.push_back(dpi);
  }
  return dpis;
}

bool WorkloadNamed(const Workload& w, const char* name) {
  const std::string first = Split(w.label, ' ').front();
  return name == nullptr || strcasecmp(first.c_str(), name) == 0;
}

class Bench {
 public:
  explicit Bench(const Options& options) : options_(options) {
    self_ = std::filesystem::canonical("/proc/self/exe").string();
    scratch_ = std::filesystem::temp_directory_path() / ("convert_bench." + std::to_string(getpid()));
    std::printf("%-28s %-32s %4s %6s %9s %9s %7s %6s %8s %8s %6s %s\n", "file", "workload", "dpi", "pages",
                "ours ms", "pop ms", "cpu x", "target", "ours MB", "pop MB", "mem x", "verdict");
  }

  // pages 1..pages of pdf in the workload's format, both sides; prints one row.
  void Measure(const std::string& pdf, const Workload& w, int dpi, int pages, double timeTarget,
               bool perPage) {
    const std::filesystem::path oursDir = scratch_ / "ours";
    const std::filesystem::path popplerDir = scratch_ / "poppler";
    std::vector<std::string> popplerArgs = {"pdftoppm", "-r", std::to_string(dpi),  "-f",
                                            "1",        "-l", std::to_string(pages)};
    for (const std::string& word : Split(w.popplerFormat)) popplerArgs.push_back(word);
    popplerArgs.push_back(pdf);
    popplerArgs.push_back((popplerDir / "page").string());

    RunResult ours;
    RunResult poppler;
    for (int run = 0; run < options_.runs; ++run) {
      std::filesystem::create_directories(oursDir);
      std::filesystem::create_directories(popplerDir);
      ours = Best(ours, RunChild({self_, "--engine", pdf, std::to_string(w.format), std::to_string(dpi),
                                  std::to_string(pages), oursDir.string() + "/"}));
      poppler = Best(poppler, RunChild(popplerArgs));
      std::filesystem::remove_all(scratch_);
    }
    const std::string name = std::filesystem::path(pdf).filename().string();
    const std::string label = perPage ? w.label : std::string("open + page 1, ") + w.label;
    if (!ours.ok || !poppler.ok) {
      std::printf("%-28s %-32s %4d failed (ours %s, pdftoppm %s)\n", name.c_str(), label.c_str(), dpi,
                  ours.ok ? "ok" : "failed", poppler.ok ? "ok" : "failed");
      allMet_ = false;
      return;
    }
    const double ratio = ours.cpuSeconds / poppler.cpuSeconds;
    const double memory = double(ours.peakKilobytes) / double(poppler.peakKilobytes);
    const bool met = ratio <= timeTarget && memory <= kMemoryTarget;
    allMet_ = allMet_ && met;
    const double divisor = perPage ? pages : 1;
    std::printf("%-28s %-32s %4d %6d %9.1f %9.1f %7.2f %6.2f %8.1f %8.1f %6.2f %s\n", name.c_str(),
                label.c_str(), dpi, pages, 1000 * ours.cpuSeconds / divisor,
                1000 * poppler.cpuSeconds / divisor, ratio, timeTarget, ours.peakKilobytes / 1024.0,
                poppler.peakKilobytes / 1024.0, memory, met ? "met" : "MISSED");
    std::fflush(stdout);
  }

  void MeasurePages(const std::string& pdf) {
    const int pages = std::min(PageCount(pdf), options_.pages);
    if (pages <= 0) {
      std::printf("%s: does not open or has no pages\n", pdf.c_str());
      allMet_ = false;
      return;
    }
    for (const int dpi : options_.dpis)
      for (const Workload& w : kPageWorkloads)
        if (WorkloadNamed(w, options_.format)) Measure(pdf, w, dpi, pages, w.timeTarget, true);
  }

  void MeasureOpen(const std::string& pdf) {
    Measure(pdf, kJpeg, options_.dpis.front(), 1, kOpenTarget, false);
  }

  bool AllMet() const { return allMet_; }

 private:
  Options options_;
  std::string self_;
  std::filesystem::path scratch_;
  bool allMet_ = true;
};

}  // namespace

int main(int argc, char** argv) {
  // Child mode: --engine pdf format dpi pages folder
  if (argc == 7 && std::strcmp(argv[1], "--engine") == 0) {
    return ConvertWithEngine(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), argv[6]);
  }
  Options options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--pages") == 0 && hasValue) {
      options.pages = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--dpi") == 0 && hasValue && !ParseResolutions(argv[i + 1]).empty()) {
      options.dpis = ParseResolutions(argv[++i]);
    } else if (std::strcmp(argv[i], "--format") == 0 && hasValue) {
      options.format = argv[++i];
    } else if (std::strcmp(argv[i], "--runs") == 0 && hasValue) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (argv[i][0] == '-') {
      std::fprintf(
          stderr,
          "usage: %s [--pages N] [--dpi D[,D...]] [--format jpeg|tiff|png] [--runs R] [file.pdf ...]\n",
          argv[0]);
      return 2;
    } else {
      files.push_back(std::filesystem::absolute(argv[i]).string());
    }
  }
  std::vector<std::string> openFiles;
  if (files.empty()) {
    for (const char* name : kStandardFiles) files.push_back(std::string(FENWOLDE_CORPUS_DIR) + "/" + name);
    const std::string longDocument = std::string(FENWOLDE_FIXTURE_DIR) + "/" + kLongDocument;
    if (std::filesystem::exists(longDocument)) {
      openFiles.push_back(longDocument);
    } else {
      std::printf("(%s not built: the open is measured on the largest file only)\n", longDocument.c_str());
    }
  }
  // The open of the file with the most pages, too.
  std::string largest;
  int largestPages = 0;
  for (const std::string& file : files) {
    if (const int pages = PageCount(file); pages > largestPages) {
      largest = file;
      largestPages = pages;
    }
  }
  if (!largest.empty()) openFiles.push_back(largest);

  std::printf("up to %d pages a file, best of %d runs; times are per page (open: per run)\n", options.pages,
              options.runs);
  Bench bench(options);
  for (const std::string& file : openFiles) bench.MeasureOpen(file);
  for (const std::string& file : files) bench.MeasurePages(file);
  return bench.AllMet() ? 0 : 3;
}
