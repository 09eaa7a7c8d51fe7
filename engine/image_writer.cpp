/*
 * Turns one rendered page, a 24-bit BMP image in memory borrowed from the caller, into an output
 * file. Setup fixes the palette depth and grey flag for the chosen format, points the writer at
 * the page's information header and writes the stored resolution into it. Save either appends to
 * the merged TIFF file or writes a staged file through the format's encoder, asks the stop query,
 * and only then commits the file. The raster steps here run on the imported page in a fixed order:
 * rotation, watermark, colour reduction, resize, and finally the resolution written with the
 * pixels.
 */
#include "engine/image_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/bitmap_import.h"
#include "engine/tiff_image.h"
#include "imagekit/colour_reduction.h"
#include "imagekit/image.h"
#include "imagekit/text_drawing.h"
#include "imagekit/transform.h"
#include "platform/bmp_layout.h"
#include "platform/resolution_units.h"
#include "platform/staged_file.h"

namespace engine {

namespace {

using platform::bmp::kFileHeaderBytes;
using platform::bmp::kInfoHeaderBytes;
// Floor applied by SetDpiX and SetDpiY.
constexpr int kMinDpi = 72;

// Only quarter turns exchange width and height; 180 degrees and free angles keep the page's axes.
bool IsQuarterTurn(int rotation) { return rotation == 90 || rotation == 270; }

// A side worked out by the resize rules: trunc(value + 0.5), kept within int so that an
// absurd output size is refused by the resampler instead of overflowing here.
int RoundedSide(double value) {
  // For example, 199.5 becomes 200 and 199.49 becomes 199.
  const double side = std::trunc(value + 0.5);
  return side >= double(INT32_MAX) ? INT32_MAX : int(side);
}

}  // namespace

StampOrigin StampOriginFor(const TextStamp& stamp, int width, int height) {
  // In 64 bits: text sizes and offsets may be anything up to the ends of int.
  const int64_t w = width;
  const int64_t h = height;
  const int64_t tw = stamp.textWidth;
  const int64_t th = stamp.textHeight;
  // Each half is truncated on its own: an 801-wide image with 201-wide text gives 400 - 100 = 300.
  const int64_t centreX = w / 2 - tw / 2;
  const int64_t middleY = th / 2 + h / 2;
  int64_t x = 0;
  // y marks the bottom row of the text box, so the top-left default of y = th puts the top of the
  // text at row 0.
  int64_t y = th;
  switch (stamp.position) {
    case IMG_STAMP_TOP_CENTER:
      x = centreX;
      break;
    case IMG_STAMP_TOP_RIGHT:
      x = w - tw;
      break;
    case IMG_STAMP_RIGHT_CENTER:
      x = w - tw;
      y = middleY;
      break;
    case IMG_STAMP_BOTTOM_RIGHT:
      x = w - tw;
      y = h;
      break;
    case IMG_STAMP_BOTTOM_CENTER:
      x = centreX;
      y = h;
      break;
    case IMG_STAMP_BOTTOM_LEFT:
      y = h;
      break;
    case IMG_STAMP_LEFT_CENTER:
      y = middleY;
      break;
    case IMG_STAMP_CENTER:
      x = centreX;
      y = middleY;
      break;
    default:
      break;  // IMG_STAMP_TOP_LEFT and anything unknown
  }
  // A position beyond int lies far off the image either way.
  auto saturate = [](int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // Example: on an 800 x 600 image with 200 x 40 text at IMG_STAMP_CENTER, the origin is (300,
  // 320) before dx and dy are added.
  return StampOrigin{saturate(x + stamp.dx), saturate(y + stamp.dy)};
}

// Examples: -90 gives 270, -450 gives 270, 450 gives 90 and 360 gives 0.
int NormaliseRotation(int angle) {
  if (angle < 0) {
    // Computed in 64 bits so that INT_MIN has a magnitude.
    return int(360 - (-int64_t(angle)) % 360);
  }
  return angle >= 360 ? angle % 360 : angle;
}

// One TIFF writer serves both the one-page TIFF files and the merged file that stays open across
// Save calls.
CImageWriter::CImageWriter() : tiffImage_(std::make_unique<TiffImage>()) {}

CImageWriter::~CImageWriter() {
  // The TIFF writer lets go of the merged file before the file is closed; every page
  // was completed when it was appended.
  tiffImage_->CloseMerged();
  if (mergedFile_ != nullptr) std::fclose(mergedFile_);
  // A merged file that never received a complete page goes with its temporary name.
  mergedStaging_.reset();
}

// The switch fixes the output depth per format: JPEG never gets a palette, and 8 bits means grey;
// Targa gets a palette only at 8 bits; GIF always gets one, 8 bits when the requested depth has
// none; EMF and WMF get neither a palette nor grey; the other formats get one only at 1, 4 or 8
// bits.
void CImageWriter::Setup(int width, int height, int colorBits, bool grey, bool /*reserved*/,
                         int /*background*/, int format, const char* path, unsigned char* image,
                         int imageSize, bool multiPage, int targetWidth, int targetHeight) {
  bitmapWidth_ = width;
  bitmapHeight_ = height;
  format_ = format;
  multiPage_ = multiPage;
  targetWidth_ = targetWidth;
  targetHeight_ = targetHeight;
  grey_ = grey;
  const bool paletteDepth = colorBits == IMG_BITS_1 || colorBits == IMG_BITS_4 || colorBits == IMG_BITS_8;
  switch (format) {
    case IMG_FMT_JPG:
      paletteBits_ = 0;
      if (colorBits == IMG_BITS_8) grey_ = true;
      break;
    case IMG_FMT_TGA:
      paletteBits_ = colorBits == IMG_BITS_8 ? 8 : 0;
      break;
    case IMG_FMT_JP2:
    case IMG_FMT_RAS:
    case IMG_FMT_JPC:
      paletteBits_ = 0;
      break;
    case IMG_FMT_GIF:
      paletteBits_ = paletteDepth ? colorBits : 8;
      break;
    case IMG_FMT_EMF:
    case IMG_FMT_WMF:
      paletteBits_ = 0;
      grey_ = false;
      break;
    default:
      paletteBits_ = paletteDepth ? colorBits : 0;
      break;
  }
  // A null path keeps the path of the previous page.
  if (path != nullptr) outputPath_ = path;
  AttachBmpImage(image, imageSize);
  // Must run after AttachBmpImage, because the setters write only into an attached header.
  SetDpiX(dpiX_);
  SetDpiY(dpiY_);
}

void CImageWriter::AttachBmpImage(unsigned char* image, int imageSize) {
  // A buffer too small to hold both headers leaves no page, so ImportPage refuses it and the DPI
  // setters do nothing.
  pageHeader_ = image != nullptr && imageSize >= kFileHeaderBytes + kInfoHeaderBytes
                    ? image + kFileHeaderBytes
                    : nullptr;
  // The rows are always measured at 24 bits, whatever colorBits asked for, because the rendered
  // page is 24-bit.
  rowBytes_ = imagekit::Image::RowBytesFor(bitmapWidth_, 24);
  // PaletteColorCount(24) is 0, so this comes to the information header alone.
  headerAndPaletteBytes_ = kInfoHeaderBytes + platform::bmp::kColourEntryBytes * PaletteColorCount(24);
  const int64_t rows = int64_t(bitmapHeight_) * rowBytes_;
  // The import never reads past the image it was given, whatever the page size says.
  const int64_t available = pageHeader_ != nullptr ? int64_t(imageSize) - kFileHeaderBytes : 0;
  // Example: with rows of 300 bytes and 50 rows the page expects 15000 bytes, but an imageSize of
  // 10054 leaves 10000 after the two headers, so 10000 is used. Without a page the result is
  // clamped to 0.
  imageBytes_ = int(std::clamp<int64_t>(std::min(rows, available - headerAndPaletteBytes_), 0, INT32_MAX));
}

int CImageWriter::PaletteColorCount(int bits) {
  switch (bits) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

void CImageWriter::SetDpiX(int dpi) {
  if (pageHeader_ == nullptr) return;
  // The value is stored only when a page is attached; otherwise the earlier DPI is kept.
  dpiX_ = std::max(dpi, kMinDpi);
  platform::bmp::PutLe32(pageHeader_ + platform::bmp::kXPixelsPerMetreAt,
                         uint32_t(platform::PixelsPerMetre(dpiX_)));
}

void CImageWriter::SetDpiY(int dpi) {
  if (pageHeader_ == nullptr) return;
  dpiY_ = std::max(dpi, kMinDpi);
  platform::bmp::PutLe32(pageHeader_ + platform::bmp::kYPixelsPerMetreAt,
                         uint32_t(platform::PixelsPerMetre(dpiY_)));
}

void CImageWriter::SetQuality(int quality) { quality_ = std::clamp(quality, 1, 100); }

void CImageWriter::SetTiffCompression(int code) { tiffCompression_ = code; }

void CImageWriter::SetOutputSize(int width, int height) {
  // A side of 0 or less leaves its earlier value in place.
  if (width > 0) outputWidth_ = width;
  if (height > 0) outputHeight_ = height;
}

void CImageWriter::SetRotation(int angle) { rotation_ = NormaliseRotation(angle); }

void CImageWriter::SetTextStamp(const TextStamp& stamp) {
  stamp_ = stamp;
  // The stamp is switched on whatever flag the copy carried.
  stamp_.on = 1;
}

void CImageWriter::SetJpegMode(int mode) { jpegMode_ = mode; }

bool CImageWriter::Save(const char* path) {
  // Both flags describe only the latest Save, so they are cleared first.
  outputSizeRefused_ = false;
  stoppedBeforeKept_ = false;
  // Merged pages go to the one merged file, which keeps its earlier pages by itself.
  if (format_ == IMG_FMT_TIF && multiPage_) return AppendMergedTif(path);
  if (path == nullptr) return false;
  platform::StagedFile file(path);
  // The order of the && chain matters: the stop query is asked only for a fully written page, and
  // the file is renamed over path only after the query allows it. On any earlier false the staged
  // file is not committed.
  return file.made() && SaveInFormat(file.descriptor()) && !StopBeforeKeeping() && file.Commit();
}

bool CImageWriter::StopBeforeKeeping() {
  // With no query set, the answer is "keep".
  stoppedBeforeKept_ = stopQuery_ && stopQuery_();
  return stoppedBeforeKept_;
}

bool CImageWriter::SaveInFormat(int fd) {
  switch (format_) {
    case IMG_FMT_EMF:
      return SaveEmf(fd);
    case IMG_FMT_WMF:
      return SaveWmf(fd);
    case IMG_FMT_JPG:
      return SaveJpg(fd);
    case IMG_FMT_PNG:
      return SavePng(fd);
    case IMG_FMT_GIF:
      return SaveGif(fd);
    case IMG_FMT_TIF:
      return SaveTif(fd);
    case IMG_FMT_PCX:
      return SavePcx(fd);
    case IMG_FMT_TGA:
      return SaveTga(fd);
    case IMG_FMT_JP2:
      return SaveJp2(fd);
    case IMG_FMT_RAS:
      return SaveRas(fd);
    case IMG_FMT_JPC:
      return SaveJpc(fd);
    default:
      return SaveBmp(fd);
  }
}

// Hands the kit the headers plus no more pixel bytes than AttachBmpImage found in the buffer.
bool CImageWriter::ImportPage(imagekit::Image& image) const {
  if (pageHeader_ == nullptr) {
    image.Destroy();
    image.SetLastError("no page image");
    return false;
  }
  // The page belongs to the renderer and is not needed once written: the writer's
  // steps work on its rows in place.
  return ImportDibInPlace(image, pageHeader_, headerAndPaletteBytes_ + imageBytes_);
}

void CImageWriter::ApplyPaletteColourStep(imagekit::Image& image) const {
  // A 1-bit page skips the grey conversion, because ReduceColors takes it to two colours directly.
  if ((paletteBits_ == 4 || paletteBits_ == 8) && grey_) imagekit::ConvertToGrey(image);
  ReduceColors(image);
}

void CImageWriter::TurnAndStamp(imagekit::Image& image) const {
  ApplyRotation(image);
  DrawTextStamp(image);
}

bool CImageWriter::ResizeAndLabel(imagekit::Image& image) const {
  // The turned size is recorded before the resize so that WrittenResolution can tell how far the
  // resize moved the pixels.
  const int turnedWidth = image.Width();
  const int turnedHeight = image.Height();
  if (!ApplyOutputSize(image)) return false;
  const Resolution resolution = WrittenResolution(image.Width(), image.Height(), turnedWidth, turnedHeight);
  image.SetXDpi(resolution.x);
  image.SetYDpi(resolution.y);
  return true;
}

// Example: at 300 dpi, with a bitmap 1000 wide, a target of 2000 and a refused resample that
// leaves 1000 pixels, the scale is (1000/2000)*(1000/1000) = 0.5, so 150 dpi is written; a
// successful resample to 2000 pixels gives a scale of 1 and 300 dpi.
CImageWriter::Resolution CImageWriter::WrittenResolution(int width, int height, int turnedWidth,
                                                         int turnedHeight) const {
  const bool quarter = IsQuarterTurn(rotation_);
  const double askedX = quarter ? dpiY_ : dpiX_;
  const double askedY = quarter ? dpiX_ : dpiY_;
  // An explicit output size keeps the asked resolutions unscaled.
  if (OutputSizeChoosesPixels()) return Resolution{int(askedX), int(askedY)};
  // Pixels per page pixel at the asked resolution, along one axis of the written image.
  auto scale = [](double written, double turned, double reference, double target) {
    if (written <= 0 || turned <= 0 || reference <= 0 || target <= 0) return 1.0;
    return (reference / target) * (written / turned);
  };
  // Pixels per metre stay within int.
  auto resolution = [](double dpi) { return int(std::clamp(std::round(dpi), 1.0, double(INT32_MAX / 40))); };
  return Resolution{
      resolution(askedX * scale(width, turnedWidth, ReferenceWidth(), TargetWidthAfterRotation())),
      resolution(askedY * scale(height, turnedHeight, ReferenceHeight(), TargetHeightAfterRotation()))};
}

CImageWriter::SizeRule CImageWriter::OutputSizeRule() const {
  const int ow = outputWidth_;
  const int oh = outputHeight_;
  // A side of 1 means "follow the page's shape". Examples: 800 x 1 selects kWidth, 0 x 0 selects
  // kRequestedResolution, and 0 x 600 or 1 x 1 selects kNone.
  if (ow > 1 && oh == 1) return SizeRule::kWidth;
  if (ow == 1 && oh > 1) return SizeRule::kHeight;
  if (ow > 1 && oh > 1) return SizeRule::kWidthAndHeight;
  if (ow == 0 && oh == 0) return SizeRule::kRequestedResolution;
  return SizeRule::kNone;
}

bool CImageWriter::OutputSizeChoosesPixels() const {
  const SizeRule rule = OutputSizeRule();
  return rule == SizeRule::kWidth || rule == SizeRule::kHeight || rule == SizeRule::kWidthAndHeight;
}

void CImageWriter::ReduceColors(imagekit::Image& image) const {
  if (paletteBits_ == 1) {
    // At 1 bit the kit gets no colour table, only a count of 2.
    imagekit::DecreaseBpp(image, 1, nullptr, 2);
    return;
  }
  if (paletteBits_ != 4 && paletteBits_ != 8) return;
  const int colours = PaletteColorCount(paletteBits_);
  // The second argument is 8 for a 16-colour palette and 7 for a 256-colour one.
  imagekit::OctreeQuantiser quantiser(colours, paletteBits_ == 4 ? 8 : 7);
  quantiser.ProcessImage(image);
  std::vector<imagekit::PaletteEntry> table(static_cast<size_t>(colours));
  quantiser.BuildColourTable(table.data(), colours);
  imagekit::DecreaseBpp(image, paletteBits_, table.data(), colours);
}

void CImageWriter::ApplyRotation(imagekit::Image& image) const {
  switch (rotation_) {
    case 0:
      break;
    case 90:
      imagekit::RotateClockwise(image);
      break;
    case 180:
      // 180 degrees is done as two clockwise quarter turns.
      imagekit::RotateClockwise(image);
      imagekit::RotateClockwise(image);
      break;
    case 270:
      imagekit::RotateCounterClockwise(image);
      break;
    default:
      imagekit::RotateFree(image, float(rotation_));
      break;
  }
}

void CImageWriter::DrawTextStamp(imagekit::Image& image) const {
  // The stamp is off when on is 0 or less.
  if (stamp_.on <= 0) return;
  const StampOrigin origin = StampOriginFor(stamp_, image.Width(), image.Height());
  const uint32_t c = uint32_t(stamp_.colour);
  // The colour is read as 0xRRGGBB: bits 16–23, 8–15 and 0–7 fill the entry's first three fields
  // in that order.
  const imagekit::PaletteEntry colour{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0};
  imagekit::FontSpec font;
  font.face = stamp_.fontFace;
  font.height = stamp_.size;
  font.weight = stamp_.weight;
  // Only the low byte of each flag counts.
  font.italic = uint8_t(stamp_.italic) != 0;
  font.underline = uint8_t(stamp_.underline) != 0;
  imagekit::DrawText(image, origin.x, origin.y, stamp_.text, colour, font);
}

int CImageWriter::ReferenceWidth() const { return IsQuarterTurn(rotation_) ? bitmapHeight_ : bitmapWidth_; }
int CImageWriter::ReferenceHeight() const { return IsQuarterTurn(rotation_) ? bitmapWidth_ : bitmapHeight_; }
int CImageWriter::TargetWidthAfterRotation() const {
  return IsQuarterTurn(rotation_) ? targetHeight_ : targetWidth_;
}
int CImageWriter::TargetHeightAfterRotation() const {
  return IsQuarterTurn(rotation_) ? targetWidth_ : targetHeight_;
}

bool CImageWriter::ApplyOutputSize(imagekit::Image& image) const {
  // The page's shape after rotation: a quarter-turned page keeps its proportions and
  // its target is exchanged; a freely turned page is measured on its larger canvas.
  const int64_t w = image.Width();
  const int64_t h = image.Height();
  // An empty image has nothing to resize, and that counts as success.
  if (w <= 0 || h <= 0) return true;
  const int ow = outputWidth_;
  const int oh = outputHeight_;
  switch (OutputSizeRule()) {
    case SizeRule::kWidth:
      // Example: a 1000 x 500 image with width 800 becomes 800 x 400. A false from Resample means
      // the kit refused that size.
      return imagekit::Resample(image, ow, RoundedSide(double(int64_t(ow) * h) / double(w)));
    case SizeRule::kHeight:
      return imagekit::Resample(image, RoundedSide(double(int64_t(oh) * w) / double(h)), oh);
    case SizeRule::kWidthAndHeight:
      return imagekit::Resample(image, ow, oh);
    case SizeRule::kNone:
      return true;
    case SizeRule::kRequestedResolution: {
      // Restores the requested resolution's size when the pixel budget lowered it; the
      // canvas of a free rotation scales by the same factors. Beyond the kit's image limit
      // the page keeps its rendered pixels, and its written resolution says so.
      const int rw = ReferenceWidth();
      const int rh = ReferenceHeight();
      const int tw = TargetWidthAfterRotation();
      const int th = TargetHeightAfterRotation();
      // Nothing is done when the target equals the reference or any size is unknown.
      if (rw > 0 && rh > 0 && tw > 0 && th > 0 && (tw != rw || th != rh)) {
        // A canvas larger than the reference, as after a free rotation, scales by the same factor:
        // 1400 wide with a reference of 1000 and a target of 2000 becomes 2800. The Resample
        // result is ignored here, and WrittenResolution accounts for a refusal.
        const int newWidth = w == rw ? tw : RoundedSide(double(w * tw) / rw);
        const int newHeight = h == rh ? th : RoundedSide(double(h * th) / rh);
        imagekit::Resample(image, newWidth, newHeight);
      }
      return true;
    }
  }
  return true;
}

int CImageWriter::TiffCompressionValue() const {
  // Any depth that is not a palette depth falls into the 24-bit column.
  const int depth = (paletteBits_ == 1 || paletteBits_ == 4 || paletteBits_ == 8) ? paletteBits_ : 24;
  // Columns: 1, 4, 8 and 24 bits.
  auto pick = [depth](int one, int four, int eight, int truecolour) {
    switch (depth) {
      case 1:
        return one;
      case 4:
        return four;
      case 8:
        return eight;
      default:
        return truecolour;
    }
  };
  // These are the standard TIFF compression tag values.
  constexpr int kNone = 1, kHuffman = 2, kGroup3 = 3, kGroup4 = 4, kLzw = 5, kPackBits = 32773;
  constexpr int kJpeg = TIFF_CODEC_JPEG_YCBCR;
  switch (tiffCompression_) {
    case IMG_TIFF_NONE:
      return kNone;
    case IMG_TIFF_LZW:
      return kLzw;
    case IMG_TIFF_JPEG:
      // JPEG cannot code a bilevel or 16-colour page, so a 1-bit page gets Group 4 and a 4-bit
      // page gets LZW.
      return pick(kGroup4, kLzw, kJpeg, kJpeg);
    case IMG_TIFF_PACKBITS:
      return pick(kGroup4, kPackBits, kPackBits, kPackBits);
    case IMG_TIFF_CCITT3:
      return pick(kGroup3, kLzw, kLzw, kJpeg);
    case IMG_TIFF_RLE:
      return pick(kHuffman, kLzw, kLzw, kJpeg);
    default:
      // For example, a 24-bit page with the default setting is written with JPEG, and an 8-bit
      // page with LZW.
      return pick(kGroup4, kLzw, kLzw, kJpeg);  // CCITT4, AUTO and anything else
  }
}

}  // namespace engine
