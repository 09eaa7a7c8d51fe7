// PNG through libpng. libpng reports errors by long-jumping to the setjmp in
// WritePngRows, whose frame holds only plain C state.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <png.h>

#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "imagekit/pixel_rows.h"

namespace imagekit {
namespace {

void FailQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// Pages are large. Deflate level 1 on unfiltered rows writes a rendered page three to
// four times faster than libpng's defaults (level 6, adaptive filtering); on text pages
// the file is hardly larger, since their rows are mostly long runs of white.
void ChooseFastCompression(png_structp png) {
  png_set_compression_level(png, 1);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_buffer_size(png, 1 << 16);
}

bool WritePngRows(const Image& image, std::FILE* out, const png_color* palette) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailQuietly, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, out);
  ChooseFastCompression(png);

  const bool grey = image.IsGrey();
  int colourType = PNG_COLOR_TYPE_PALETTE;
  int bitDepth = image.Bpp();
  if (image.Bpp() == 24) {
    colourType = PNG_COLOR_TYPE_RGB;
    bitDepth = 8;
  } else if (grey) {
    colourType = PNG_COLOR_TYPE_GRAY;
  }
  png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), bitDepth, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, int(image.Palette().size()));
  png_set_pHYs(png, info, png_uint_32(image.XPixelsPerMeter()), png_uint_32(image.YPixelsPerMeter()),
               PNG_RESOLUTION_METER);
  png_write_info(png, info);
  if (image.Bpp() == 24) png_set_bgr(png);  // the stored order is blue, green, red

  // Stored rows are bottom-up; PNG wants the top row first.
  for (int top = 0; top < image.Height(); ++top) png_write_row(png, image.Row(StoredRowFromTop(image, top)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const Image& image, std::FILE* out) {
  if (!image.IsValid()) return false;
  std::vector<png_color> palette;
  for (const PaletteEntry& e : image.Palette()) palette.push_back(png_color{e.red, e.green, e.blue});
  return WritePngRows(image, out, palette.data()) && FinishStream(out);
}

}  // namespace imagekit
