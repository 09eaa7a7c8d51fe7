// The TIFF page encoder: writes one page (tags and rows) of a kit image through an
// open libtiff handle, including the JPEG-in-YCbCr coding that converts colour pixels
// itself and hands them to libtiff's JPEG codec as raw YCbCr samples.
#pragma once

#include <array>
#include <cstdint>

#include "imagekit/image.h"

struct tiff;  // libtiff's handle (TIFF)

namespace engine {

// Codec option value that stands for JPEG compression (TIFF compression 7) with the
// colour pixels converted to YCbCr by the encoder. Never handed to libtiff as such.
constexpr int TIFF_CODEC_JPEG_YCBCR = 19999;

// The smallest multiple of step that is not below value.
uint32_t RoundUpToMultiple(uint32_t value, uint32_t step);

// Colour conversion to YCbCr (CCIR 601 coefficients, full-range reference black and
// white) with 1x1 sampling, in single-precision floats.
class YCbCrConverter {
 public:
  YCbCrConverter();  // fills the tables (InitYCbCr)

  static constexpr int kHorizontalSampling = 1;
  static constexpr int kVerticalSampling = 1;
  static constexpr std::array<float, 3> kCoefficients{0.299f, 0.587f, 0.114f};
  static constexpr std::array<float, 6> kReferenceBlackWhite{0, 255, 128, 255, 128, 255};

  // int(black + (white - black) * f / range + 0.5), capped at 255.
  static int ScaleToCode(float f, float black, float white, int range);

  // Converts rows x width pixels (red, green, blue, 3 bytes each; rows consecutive,
  // the strip's top row first) into sampling blocks of Y..., Cb, Cr.
  void ConvertStripToYCbCr(uint8_t* out, const uint8_t* rgb, int rows, int width) const;
  // One block of rows x columns pixels starting at rgb (rows width pixels apart);
  // returns the bytes written.
  int ConvertBlockToYCbCr(uint8_t* out, const uint8_t* rgb, int rows, int columns, int width) const;

 private:
  std::array<float, 256> red_{};
  std::array<float, 256> green_{};
  std::array<float, 256> blue_{};
  float d1_ = 0;  // blue-difference scale
  float d2_ = 0;  // red-difference scale
  int zeroLumaCode_ = 0;
};

// How one page is coded: the kit's TIFF codec option (0: by depth) and JPEG quality.
struct TiffCoding {
  int codecOption = 0;
  int jpegQuality = 75;
};

// Sets the page's tags and writes its rows through tif (the directory is left to the
// caller). For 1-bit images whose entry 0 is darker than entry 1 the palette entries
// are swapped and the pixels inverted in image itself, so the page is stored
// min-is-white. With multiPage the page carries SubfileType 2, PageNumber (page,
// pageCount) and PageName "Page <page>". Returns false when libtiff refuses a row or
// strip or a buffer cannot be allocated. Caller's thread; tif and image are borrowed.
bool EncodeTiffPage(tiff* tif, imagekit::Image& image, const TiffCoding& coding, bool multiPage, int page,
                    int pageCount);

// Writes the whole 24-bit image as YCbCr strips of rowsPerStrip rows, top of the page first.
bool WriteYCbCrStrips(tiff* tif, const imagekit::Image& image, uint32_t rowsPerStrip);

}  // namespace engine
