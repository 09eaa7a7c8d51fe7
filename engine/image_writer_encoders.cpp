// The writer's raster encoders: each runs the page pipeline (import, rotation, watermark,
// colour, resize, resolution) and writes through the kit's encoders. The watermark comes
// before the colours are reduced, so that a palette holds its colour.
#include <cstdio>
#include <functional>

#include "engine/image_writer.h"
#include "engine/staged_file.h"
#include "engine/tiff_image.h"
#include "imagekit/colour_reduction.h"
#include "imagekit/encoders.h"
#include "imagekit/image.h"

namespace engine {

namespace {

int Written(bool ok) { return ok ? 1 : 0; }

bool SaveFile(const char* path, const std::function<bool(std::FILE*)>& encode) {
  return path != nullptr && imagekit::SaveImageFile(path, encode);
}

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

int CImageWriter::SaveBmp(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  ApplyPaletteColourStep(image);
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) { return imagekit::WriteBmp(image, f); }));
}

int CImageWriter::SavePng(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  ApplyPaletteColourStep(image);
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) { return imagekit::WritePng(image, f); }));
}

int CImageWriter::SavePcx(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  ApplyPaletteColourStep(image);
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) { return imagekit::WritePcx(image, f); }));
}

int CImageWriter::SaveGif(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  ApplyPaletteColourStep(image);
  const imagekit::GifCoding coding = GifCodingFor(tiff_compression_);
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) { return imagekit::WriteGif(image, f, coding); }));
}

int CImageWriter::SaveJpg(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  imagekit::JpegOptions options;
  options.coding = JpegCodingFor(jpeg_mode_);
  TurnAndStamp(image);
  if (grey_) imagekit::ConvertToGrey(image);
  options.quality = quality_;
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) { return imagekit::WriteJpeg(image, f, options); }));
}

int CImageWriter::SaveTga(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  if (palette_bits_ == 8) {
    if (grey_) {
      imagekit::ConvertToGrey(image);
    } else {
      ReduceColors(image);
    }
  }
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) { return imagekit::WriteTga(image, f); }));
}

int CImageWriter::SaveRas(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  if (grey_) imagekit::ConvertToGrey(image);
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) { return imagekit::WriteRas(image, f); }));
}

int CImageWriter::SaveJp2(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  if (grey_) imagekit::ConvertToGrey(image);
  const double rate = quality_ / 100.0;  // share of the uncompressed size
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) {
    return imagekit::WriteJpeg2000(image, f, imagekit::Jpeg2000Kind::Jp2File, rate);
  }));
}

int CImageWriter::SaveJpc(const char* path) {
  imagekit::Image image;
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  if (grey_) imagekit::ConvertToGrey(image);
  const double rate = quality_ / 100.0;
  ResizeAndLabel(image);
  return Written(SaveFile(path, [&](std::FILE* f) {
    return imagekit::WriteJpeg2000(image, f, imagekit::Jpeg2000Kind::CodeStream, rate);
  }));
}

int CImageWriter::SaveTif(const char* path) {
  if (multi_page_ && merged_file_ == nullptr) {
    // Opened once, under a temporary name; a page whose file does not open is left out
    // and the next merged page tries again.
    if (path == nullptr) return 0;
    merged_staging_ = std::make_unique<StagedFile>(path);
    if (merged_staging_->path().empty() ||
        (merged_file_ = std::fopen(merged_staging_->path().c_str(), "w+b")) == nullptr) {
      merged_staging_.reset();
      return 0;
    }
  }
  imagekit::Image& image = tiff_image_->image();
  if (!ImportPage(image)) return 0;
  TurnAndStamp(image);
  const bool jpegPalette = palette_bits_ == 8 && tiff_compression_ == IMG_TIFF_JPEG;
  const bool grey = grey_ || jpegPalette;  // a JPEG-coded 8-bit page is always grey
  if (palette_bits_ == 1 || palette_bits_ == 4 || palette_bits_ == 8) {
    if (grey && palette_bits_ != 1) imagekit::ConvertToGrey(image);
    if (!jpegPalette) ReduceColors(image);
  }
  tiff_image_->coding().codecOption = TiffCompressionValue();
  tiff_image_->coding().jpegQuality = quality_;
  ResizeAndLabel(image);
  if (multi_page_) {
    const bool appended = tiff_image_->Append(merged_file_);
    // The merged file replaces an earlier one only once it holds a complete page.
    return Written(appended && merged_staging_->Commit());
  }
  return Written(path != nullptr && tiff_image_->SaveSinglePage(path));
}

}  // namespace engine
