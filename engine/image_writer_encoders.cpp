// The writer's raster encoders: each runs one page pipeline (import, rotation, watermark,
// colour, resize, resolution) and writes through the kit's encoders; they differ only in
// the colour step and the write. The watermark comes before the colours are reduced, so
// that a palette holds its colour.
#include <cstdio>
#include <functional>

#include "engine/image_writer.h"
#include "engine/tiff_image.h"
#include "imagekit/colour_reduction.h"
#include "imagekit/encoders.h"
#include "imagekit/image.h"
#include "platform/staged_file.h"

namespace engine {

namespace {

imagekit::JpegCoding JpegCodingFor(int mode) {
  switch (mode) {
    case IMG_JPEG_BASELINE:
      return imagekit::JpegCoding::Baseline;
    case IMG_JPEG_OPTIMIZED:
      return imagekit::JpegCoding::BaselineOptimised;
    default:
      return imagekit::JpegCoding::Progressive;
  }
}

imagekit::GifCoding GifCodingFor(int tiffCompression) {
  switch (tiffCompression) {
    case IMG_TIFF_NONE:
      return imagekit::GifCoding::Uncompressed;
    case IMG_TIFF_RLE:
      return imagekit::GifCoding::RunLength;
    default:
      return imagekit::GifCoding::Lzw;
  }
}

}  // namespace

bool CImageWriter::PreparePage(imagekit::Image& image, ColourStep colourStep) {
  if (!ImportPage(image)) return false;
  TurnAndStamp(image);
  (this->*colourStep)(image);
  outputSizeRefused_ = !ResizeAndLabel(image);
  return !outputSizeRefused_;
}

bool CImageWriter::SaveRaster(int fd, ColourStep colourStep, const RasterWrite& write) {
  imagekit::Image image;
  if (!PreparePage(image, colourStep)) return false;
  return imagekit::SaveImageFile(fd, [&](std::FILE* f) { return write(image, f); });
}

void CImageWriter::ApplyGreyStep(imagekit::Image& image) const {
  if (grey_) imagekit::ConvertToGrey(image);
}

void CImageWriter::ApplyTargaColourStep(imagekit::Image& image) const {
  if (paletteBits_ != 8) return;
  if (grey_) {
    imagekit::ConvertToGrey(image);
  } else {
    ReduceColors(image);
  }
}

void CImageWriter::ApplyTiffColourStep(imagekit::Image& image) const {
  const bool jpegPalette = paletteBits_ == 8 && tiffCompression_ == IMG_TIFF_JPEG;
  const bool grey = grey_ || jpegPalette;  // a JPEG-coded 8-bit page is always grey
  if (paletteBits_ == 1 || paletteBits_ == 4 || paletteBits_ == 8) {
    if (grey && paletteBits_ != 1) imagekit::ConvertToGrey(image);
    if (!jpegPalette) ReduceColors(image);
  }
}

// One row per format: its colour step and its write.
bool CImageWriter::SaveBmp(int fd) {
  return SaveRaster(fd, &CImageWriter::ApplyPaletteColourStep, imagekit::WriteBmp);
}

bool CImageWriter::SavePng(int fd) {
  return SaveRaster(fd, &CImageWriter::ApplyPaletteColourStep, imagekit::WritePng);
}

bool CImageWriter::SavePcx(int fd) {
  return SaveRaster(fd, &CImageWriter::ApplyPaletteColourStep, imagekit::WritePcx);
}

bool CImageWriter::SaveGif(int fd) {
  const imagekit::GifCoding coding = GifCodingFor(tiffCompression_);
  return SaveRaster(
      fd, &CImageWriter::ApplyPaletteColourStep,
      [coding](const imagekit::Image& image, std::FILE* f) { return imagekit::WriteGif(image, f, coding); });
}

bool CImageWriter::SaveJpg(int fd) {
  const imagekit::JpegOptions options{.quality = quality_, .coding = JpegCodingFor(jpegMode_)};
  return SaveRaster(fd, &CImageWriter::ApplyGreyStep, [&options](const imagekit::Image& image, std::FILE* f) {
    return imagekit::WriteJpeg(image, f, options);
  });
}

bool CImageWriter::SaveTga(int fd) {
  return SaveRaster(fd, &CImageWriter::ApplyTargaColourStep, imagekit::WriteTga);
}

bool CImageWriter::SaveRas(int fd) {
  return SaveRaster(fd, &CImageWriter::ApplyGreyStep, imagekit::WriteRas);
}

bool CImageWriter::SaveJp2(int fd) { return SaveJpeg2000(fd, imagekit::Jpeg2000Kind::Jp2File); }

bool CImageWriter::SaveJpc(int fd) { return SaveJpeg2000(fd, imagekit::Jpeg2000Kind::CodeStream); }

bool CImageWriter::SaveJpeg2000(int fd, imagekit::Jpeg2000Kind kind) {
  const double rate = quality_ / 100.0;  // share of the uncompressed size
  return SaveRaster(fd, &CImageWriter::ApplyGreyStep,
                    [kind, rate](const imagekit::Image& image, std::FILE* f) {
                      return imagekit::WriteJpeg2000(image, f, kind, rate);
                    });
}

bool CImageWriter::SaveTif(int fd) {
  if (!PreparePage(tiffImage_->image(), &CImageWriter::ApplyTiffColourStep)) return false;
  SetTiffCoding();
  return tiffImage_->SaveSinglePage(fd);
}

bool CImageWriter::AppendMergedTif(const char* path) {
  if (mergedFile_ == nullptr) {
    // Made once, under a temporary name; a page whose file cannot be made is left out
    // and the next merged page tries again.
    if (path == nullptr) return false;
    mergedStaging_ = std::make_unique<platform::StagedFile>(path);
    if ((mergedFile_ = platform::OpenStream(mergedStaging_->descriptor(), "w+b")) == nullptr) {
      mergedStaging_.reset();
      return false;
    }
  }
  if (!PreparePage(tiffImage_->image(), &CImageWriter::ApplyTiffColourStep)) return false;
  SetTiffCoding();
  const bool appended = tiffImage_->Append(mergedFile_, [this] { return !StopBeforeKeeping(); });
  // The merged file replaces an earlier one only once it holds a complete page.
  return appended && mergedStaging_->Commit();
}

void CImageWriter::SetTiffCoding() {
  tiffImage_->coding().codecOption = TiffCompressionValue();
  tiffImage_->coding().jpegQuality = quality_;
}

}  // namespace engine
