// The batch's own cost: the real worker of the main window converts the text-heavy books
// of the corpus to JPEG, and the same page conversions run directly through the image
// interface; prints processor and wall time of both and the worker's cost per row.
//
//   batch_bench [--pages N] [--runs R] [file.pdf ...]
//
// Without files: the corpus's books deb-R-intro.pdf and deb-debian-reference.ja.pdf.
// --pages N converts the first N pages of each (default all). Both sides use the window's
// default image settings (72 dpi, JPEG quality 75, progressive, true colour) and write into
// a scratch folder. They run R times (default 2), alternating, and the best run counts.
// The verdict compares processor time (user + system of the whole process, the window's
// thread included): batch <= 1.05 x direct + the 200 ms pause per row, which is a wait
// and not processor time, so it is shown beside the wall time only.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/convert_dlg.h"
#include "app/res/resource.h"
#include "app/settings_file.h"
#include "engine/image_api.h"

namespace {

namespace fs = std::filesystem;

struct Cost {
  double cpu = 1e300;   // user + system seconds
  double wall = 1e300;  // seconds
};

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

template <typename Work>
Cost Measure(Work work) {
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  work();
  return {CpuSeconds() - cpu,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// The same calls the worker makes for the default settings, without the window.
bool ConvertDirectly(const std::vector<std::string>& pdfs, int pages, const std::string& out) {
  for (const std::string& pdf : pdfs) {
    const ImgHandle h = ImgLoadDocument(pdf.c_str(), nullptr, nullptr);
    if (h <= 0) return false;
    ImgSetOption(h, IMG_OPT_DPI_X, nullptr, 72, nullptr);
    ImgSetOption(h, IMG_OPT_DPI_Y, nullptr, 72, nullptr);
    ImgSetOption(h, IMG_OPT_FORMAT, nullptr, IMG_FMT_JPG, nullptr);
    ImgSetOption(h, IMG_OPT_JPEG_MODE, nullptr, IMG_JPEG_PROGRESSIVE, nullptr);
    ImgSetOption(h, IMG_OPT_QUALITY, nullptr, 75, nullptr);
    ImgSetOption(h, IMG_OPT_COLOR_BITS, nullptr, 24, nullptr);
    const std::string folder = out + fs::path(pdf).stem().string() + "/";
    fs::create_directories(folder);
    ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
    const int count = pages > 0 ? std::min(pages, ImgGetPageCount(h)) : ImgGetPageCount(h);
    for (int page = 1; page <= count; ++page) ImgConvertPage(h, page, nullptr);
    ImgCloseDocument(h);
  }
  return true;
}

// Start on the real window, then its event loop runs until the worker is done.
void ConvertThroughTheWorker(app::CConvertDlg& dlg) {
  dlg.GetDlgItem<QAbstractButton>(app::res::IDC_START)->click();
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dlg.IsConverting()) loop.quit();
  });
  poll.start(5);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int pages = 0, runs = 2;
  std::vector<std::string> pdfs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--pages" && i + 1 < argc)
      pages = std::atoi(argv[++i]);
    else if (arg == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else
      pdfs.push_back(fs::absolute(arg).string());
  }
  if (pdfs.empty())
    for (const char* book : {"deb-R-intro.pdf", "deb-debian-reference.ja.pdf"})
      pdfs.push_back(std::string(FENWOLDE_CORPUS_DIR) + "/" + book);

  // A scratch configuration and output folder: the window reads its Profile.ini there.
  const fs::path scratch = fs::temp_directory_path() / ("fenwolde-batch-bench-" + std::to_string(getpid()));
  fs::create_directories(scratch / "config");
  setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
  const std::string out = (scratch / "out").string() + "/";
  QApplication application(argc, argv);

  const std::string profile = app::MakeProfilePath();
  app::WriteSettingText(profile, "Set", "mode", "1");
  app::WriteSettingText(profile, "Set", "output", out);
  if (pages > 0) {
    app::WriteSettingText(profile, "Set", "prange", "1");
    app::WriteSettingText(profile, "Set", "range", "1-" + std::to_string(pages));
  }
  app::CConvertDlg window;  // reads the output folder and mode written above
  window.Create();
  for (const std::string& pdf : pdfs) window.AddPdfFile(pdf);
  if (window.Files().size() != pdfs.size()) {
    std::fprintf(stderr, "not every PDF could be added\n");
    return 1;
  }

  Cost direct, batch;
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(out);
    const Cost d = Measure([&] { ConvertDirectly(pdfs, pages, out); });
    fs::remove_all(out);
    const Cost b = Measure([&] { ConvertThroughTheWorker(window); });
    direct = {std::min(direct.cpu, d.cpu), std::min(direct.wall, d.wall)};
    batch = {std::min(batch.cpu, b.cpu), std::min(batch.wall, b.wall)};
  }
  fs::remove_all(scratch);

  const double rows = double(pdfs.size());
  const double allowed = 1.05 * direct.cpu + 0.2 * rows;
  std::printf("%zu rows, %s pages each, best of %d\n", pdfs.size(),
              pages > 0 ? std::to_string(pages).c_str() : "all", runs);
  std::printf("direct: cpu %.2f s  wall %.2f s\n", direct.cpu, direct.wall);
  std::printf("batch:  cpu %.2f s  wall %.2f s  (wall includes %.1f s of pauses)\n", batch.cpu, batch.wall,
              0.2 * rows);
  std::printf("cpu ratio %.3f; allowed %.2f s (1.05 x direct + 0.2 s per row): %s\n", batch.cpu / direct.cpu,
              allowed, batch.cpu <= allowed ? "met" : "NOT met");
  std::printf("wall ratio without pauses %.3f\n", (batch.wall - 0.2 * rows) / direct.wall);
  return 0;
}
