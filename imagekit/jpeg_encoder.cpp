// JPEG through libjpeg. libjpeg reports errors by calling error_exit, which must not
// return; it long-jumps back to WriteJpegRows, whose frame holds only plain C state.
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

#include "imagekit/byte_stream.h"
#include "imagekit/encoders.h"
#include "imagekit/pixel_rows.h"

namespace imagekit {
namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void ExitToCaller(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1); }

void IgnoreMessage(j_common_ptr) {}

// How the stored rows reach libjpeg.
enum class Source {
  Grey,     // 8-bit grey ramp: the stored bytes are the samples
  Bgr,      // 24 bits: the stored bytes in libjpeg-turbo's BGR order
  Palette,  // any other palette image: expanded row by row into scratch
};

// Everything libjpeg touches lives in C structures of this frame, so the long jump
// skips no destructor. scratch is sized by the caller.
bool WriteJpegRows(const Image& image, std::FILE* out, const JpegOptions& options, Source source,
                   uint8_t* scratch) {
  jpeg_compress_struct cinfo;
  ErrorManager errors;
  cinfo.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = ExitToCaller;
  errors.pub.output_message = IgnoreMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);

  cinfo.image_width = JDIMENSION(image.Width());
  cinfo.image_height = JDIMENSION(image.Height());
  if (source == Source::Grey) {
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
  } else {
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_EXT_BGR;
  }
  jpeg_set_defaults(&cinfo);
  const int quality = options.quality < 1 ? 1 : options.quality > 100 ? 100 : options.quality;
  jpeg_set_quality(&cinfo, quality, TRUE);  // TRUE: keep baseline-compatible tables
  switch (options.coding) {
    case JpegCoding::Progressive:
      jpeg_simple_progression(&cinfo);
      break;
    case JpegCoding::Baseline:
      cinfo.optimize_coding = FALSE;
      break;
    case JpegCoding::BaselineOptimised:
      cinfo.optimize_coding = TRUE;
      break;
  }
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = UINT16(image.XDpi() > 65535 ? 65535 : image.XDpi());
  cinfo.Y_density = UINT16(image.YDpi() > 65535 ? 65535 : image.YDpi());

  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = StoredRowFromTop(image, int(cinfo.next_scanline));
    JSAMPROW row;
    if (source == Source::Palette) {
      RowToBgr(image, y, scratch);
      row = scratch;
    } else {
      row = const_cast<JSAMPROW>(image.Row(y));  // libjpeg's row type is not const
      // Stored rows run bottom-up, so each row read starts below the last one, where
      // the processor's own prefetching does not look; fetch the next one ahead.
      if (y > 0) {
        const uint8_t* next = image.Row(y - 1);
        for (int i = 0; i < image.RowBytes(); i += 64) __builtin_prefetch(next + i);
      }
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool WriteJpeg(const Image& image, std::FILE* out, const JpegOptions& options) {
  if (!image.IsValid()) return false;
  const Source source = image.IsGrey() ? Source::Grey : image.Bpp() == 24 ? Source::Bgr : Source::Palette;
  std::vector<uint8_t> scratch(source == Source::Palette ? size_t(image.Width()) * 3 : 0);
  return WriteJpegRows(image, out, options, source, scratch.data()) && FinishStream(out);
}

}  // namespace imagekit
