// Writes sample outputs through the two engine interfaces only, so that the same source
// builds against any revision and tools/compare_outputs.sh can compare the files byte for
// byte.
//
//   output_sample image file.pdf format pages folder/ variant   variant: plain, stamp, palette
//   output_sample text file.pdf out.txt mode                     mode: TXT_MODE_ value
//
// Exits 0 when every page (or the text run) succeeded.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/image_api.h"
#include "textengine/text_api.h"

namespace {

void Option(ImgHandle h, int id, ImgOptionValue value) { ImgSetOption(h, id, nullptr, value, nullptr); }

// Settings beyond the defaults: the watermark, rotation, depth, resize and codings.
void ApplyVariant(ImgHandle h, const std::string& variant) {
  if (variant == "stamp") {
    ImgSetTextStamp(h, "Fenwolde sample 1/2\nsecond line", "DejaVu Sans", 28, 0x3366CC, 700, 1, 1,
                    IMG_STAMP_BOTTOM_RIGHT, -12, -9, 260, 60);
    Option(h, IMG_OPT_ROTATION, 90);
    Option(h, IMG_OPT_COLOR_BITS, IMG_BITS_8);
    Option(h, IMG_OPT_WIDTH, 500);
    Option(h, IMG_OPT_HEIGHT, 1);
    Option(h, IMG_OPT_QUALITY, 60);
    Option(h, IMG_OPT_JPEG_MODE, IMG_JPEG_OPTIMIZED);
    Option(h, IMG_OPT_TIFF_COMPRESSION, IMG_TIFF_LZW);
  } else if (variant == "palette") {
    ImgSetTextStamp(h, "Centre", nullptr, 40, 0x00AA00, 400, 0, 0, IMG_STAMP_CENTER, 0, 0, 120, 40);
    Option(h, IMG_OPT_ROTATION, -30);
    Option(h, IMG_OPT_COLOR_BITS, IMG_BITS_4);
    Option(h, IMG_OPT_GRAYSCALE, 1);
    Option(h, IMG_OPT_QUALITY, 20);
    Option(h, IMG_OPT_TIFF_COMPRESSION, IMG_TIFF_RLE);
    Option(h, IMG_OPT_MULTIPAGE_TIFF, 1);
    Option(h, IMG_OPT_DPI_X, 96);
    Option(h, IMG_OPT_DPI_Y, 120);
  }
}

int Image(const char* pdf, int format, int pages, const char* folder, const std::string& variant) {
  const ImgHandle h = ImgLoadDocument(pdf, nullptr, nullptr);
  if (h <= 0) return 1;
  ImgSetOption(h, IMG_OPT_OUTPUT_FOLDER, folder, 0, nullptr);
  Option(h, IMG_OPT_FORMAT, format);
  Option(h, IMG_OPT_DPI_X, 100);
  Option(h, IMG_OPT_DPI_Y, 100);
  ApplyVariant(h, variant);
  int failures = 0;
  for (int page = 1; page <= pages && page <= ImgGetPageCount(h); ++page) {
    if (ImgConvertPage(h, page, nullptr) != IMG_OK) ++failures;
  }
  ImgCloseDocument(h);
  return failures == 0 ? 0 : 1;
}

int Text(const char* pdf, const char* out, int mode) {
  TxtJob* job = TxtCreateJob();
  TxtSetOption(job, TXT_OPT_INPUT_FILE, pdf, 0, 0);
  TxtSetOption(job, TXT_OPT_OUTPUT_FILE, out, 0, 0);
  TxtSetOption(job, TXT_OPT_MODE, nullptr, mode, 0);
  const int code = TxtRunJob(job);
  TxtFreeJob(job);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "image") == 0) {
    return Image(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5], argv[6]);
  }
  if (argc == 5 && std::strcmp(argv[1], "text") == 0) return Text(argv[2], argv[3], std::atoi(argv[4]));
  std::fprintf(stderr,
               "usage: %s image file.pdf format pages folder/ plain|stamp|palette\n"
               "       %s text file.pdf out.txt mode\n",
               argv[0], argv[0]);
  return 2;
}
