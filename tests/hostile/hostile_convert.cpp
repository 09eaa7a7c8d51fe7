// Converts the first pages of one PDF through one engine interface and says what came back,
// for tools/hostile-run.sh, which runs it once per file and format under the sanitizers.
//
//   hostile_convert <pdf> <empty output folder> <bmp|emf|...|jpc|text> [pages] [dpi] [zoom]
//
// Prints one line to standard output:
//   image: "open=<code> pages=<count> results=<code>,<code>,... lies=<n>"
//   text:  "text=<exit code> lies=<n>"
// where a lie is a result that does not match the output folder: success without a non-empty
// file, or failure that leaves a file behind. Before each call it names the call on standard
// error, so a crash can be put down to one page. Exit status 0 whatever the engines return.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/image_api.h"
#include "engine/output_path.h"
#include "textengine/text_api.h"

namespace {

namespace fs = std::filesystem;

int FormatCode(std::string_view name) {
  for (int format = IMG_FMT_BMP; format <= IMG_FMT_JPC; ++format) {
    if (name == engine::GetFormatExtension(format)) return format;
  }
  return 0;
}

// Size of the file, or -1 when there is none.
long long FileSize(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? -1 : static_cast<long long>(size);
}

bool FolderEmpty(const fs::path& folder) {
  std::error_code error;
  return fs::is_empty(folder, error) || error;
}

int ConvertImages(const char* pdf, const fs::path& folder, int format, int maxPages, int dpi, int zoom) {
  std::fprintf(stderr, "call: ImgLoadDocument\n");
  const ImgHandle handle = ImgLoadDocument(pdf, nullptr, nullptr);
  if (handle <= 0) {
    std::printf("open=%d pages=0 results= lies=%d\n", int(handle), FolderEmpty(folder) ? 0 : 1);
    return 0;
  }
  ImgSetOption(handle, IMG_OPT_OUTPUT_FOLDER, folder.c_str(), 0, nullptr);
  ImgSetOption(handle, IMG_OPT_FORMAT, nullptr, format, nullptr);
  ImgSetOption(handle, IMG_OPT_DPI_X, nullptr, dpi, nullptr);
  ImgSetOption(handle, IMG_OPT_DPI_Y, nullptr, dpi, nullptr);
  ImgSetOption(handle, IMG_OPT_ZOOM, nullptr, zoom, nullptr);
  const int pageCount = ImgGetPageCount(handle);
  std::string results;
  int lies = 0;
  for (int page = 1; page <= pageCount && page <= maxPages; ++page) {
    const std::string name = "p" + std::to_string(page);
    std::fprintf(stderr, "call: ImgConvertPage %d\n", page);
    const int code = ImgConvertPage(handle, page, name.c_str());
    const long long size = FileSize(folder / (name + "." + engine::GetFormatExtension(format)));
    if (code == IMG_OK ? size <= 0 : size >= 0) ++lies;
    results += (results.empty() ? "" : ",") + std::to_string(code);
  }
  std::fprintf(stderr, "call: ImgCloseDocument\n");
  ImgCloseDocument(handle);
  std::printf("open=1 pages=%d results=%s lies=%d\n", pageCount, results.c_str(), lies);
  return 0;
}

int ConvertText(const char* pdf, const fs::path& folder, int maxPages) {
  const fs::path output = folder / "text.txt";
  TxtJob* job = TxtCreateJob();
  TxtSetOption(job, TXT_OPT_INPUT_FILE, pdf, 0, 0);
  TxtSetOption(job, TXT_OPT_OUTPUT_FILE, output.c_str(), 0, 0);
  TxtSetOption(job, TXT_OPT_PAGE_RANGE, nullptr, 1, maxPages);
  std::fprintf(stderr, "call: TxtRunJob\n");
  const int code = TxtRunJob(job);
  TxtFreeJob(job);
  const long long size = FileSize(output);
  const bool lie = code == TXT_EXIT_OK ? size < 0 : size >= 0;
  std::printf("text=%d lies=%d\n", code, lie ? 1 : 0);
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s <pdf> <empty output folder> <format|text> [pages] [dpi] [zoom]\n",
                 argv[0]);
    return 2;
  }
  const fs::path folder = argv[2];
  const std::string_view kind = argv[3];
  const int maxPages = argc > 4 ? std::atoi(argv[4]) : 3;
  const int dpi = argc > 5 ? std::atoi(argv[5]) : 72;
  const int zoom = argc > 6 ? std::atoi(argv[6]) : 50;
  if (kind == "text") return ConvertText(argv[1], folder, maxPages);
  const int format = FormatCode(kind);
  if (format == 0) {
    std::fprintf(stderr, "unknown format %s\n", argv[3]);
    return 2;
  }
  return ConvertImages(argv[1], folder, format, maxPages, dpi, zoom);
}
