/*
 * Writes one kit image as one TIFF directory on an open libtiff handle. EncodeTiffPage picks the
 * photometric interpretation from the bit depth and palette, sets the size, resolution, page and
 * compression tags, then hands the pixels to WriteScanlines or, for 24-bit colour coded as JPEG in
 * YCbCr, to WriteYCbCrStrips, which converts each strip with YCbCrConverter into subsampled blocks
 * for libtiff's raw JPEG mode. The image keeps its rows bottom first and its colour pixels blue
 * first, so both writers reverse the rows and reorder the bytes. A 1-bit image is changed in
 * place.
 */
#include "engine/tiff_page_encoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace engine {

// Example: 10 with a step of 4 gives 12; a step of 0 leaves the value as it is.
uint32_t RoundUpToMultiple(uint32_t value, uint32_t step) {
  if (step == 0) return value;
  return ((value + step - 1) / step) * step;
}

YCbCrConverter::YCbCrConverter() {
  // Each 8-bit level times its coefficient, so that luma takes three lookups and two additions per
  // pixel.
  for (int i = 0; i < 256; ++i) {
    red_[i] = float(i) * kCoefficients[0];
    green_[i] = float(i) * kCoefficients[1];
    blue_[i] = float(i) * kCoefficients[2];
  }
  // The scales are worked out in double from the float coefficients, then kept as
  // floats; this fixes the codes at the chroma extremes (cyan's Cr is 1, not 0).
  d1_ = float(1.0 / (2.0 - 2.0 * double(kCoefficients[2])));
  d2_ = float(1.0 / (2.0 - 2.0 * double(kCoefficients[0])));
  // The code a luma of 0 maps to, used to pad blocks past the image's edge.
  zeroLumaCode_ = ScaleToCode(0, kReferenceBlackWhite[0], kReferenceBlackWhite[1], 255);
}

int YCbCrConverter::ScaleToCode(float f, float black, float white, int range) {
  // Maps f from 0..range onto black..white and rounds half up; only the top is clamped. Example:
  // black 0, white 255, range 255, f 128 gives 128.
  const int code = int(black + (white - black) * f / float(range) + 0.5f);
  return std::min(code, 255);
}

int YCbCrConverter::ConvertBlockToYCbCr(uint8_t* out, const uint8_t* rgb, int rows, int columns,
                                        int width) const {
  float cbSum = 0;
  float crSum = 0;
  int n = 0;
  for (int r = 0; r < rows; ++r) {
    const uint8_t* p = rgb + size_t(r) * width * 3;
    for (int c = 0; c < columns; ++c, p += 3) {
      const uint8_t red = p[0], green = p[1], blue = p[2];
      float y = green_[green];
      y += blue_[blue];
      y += red_[red];
      // Chroma is summed over the block's real pixels only; padding adds luma codes but nothing to
      // these sums.
      cbSum += (float(blue) - y) * d1_;
      crSum += (float(red) - y) * d2_;
      out[n++] = uint8_t(ScaleToCode(y, kReferenceBlackWhite[0], kReferenceBlackWhite[1], 255));
    }
    for (int c = columns; c < kHorizontalSampling; ++c) out[n++] = uint8_t(zeroLumaCode_);
  }
  for (int r = rows; r < kVerticalSampling; ++r) {
    for (int c = 0; c < kHorizontalSampling; ++c) out[n++] = uint8_t(zeroLumaCode_);
  }
  const float count = float(rows * columns);
  out[n++] = uint8_t(ScaleToCode(cbSum / count, kReferenceBlackWhite[2], kReferenceBlackWhite[3], 127));
  out[n++] = uint8_t(ScaleToCode(crSum / count, kReferenceBlackWhite[4], kReferenceBlackWhite[5], 127));
  // Always kHorizontalSampling × kVerticalSampling luma bytes then one Cb and one Cr, however much
  // of the block lies inside the image, which is what stripBytes counts.
  return n;
}

void YCbCrConverter::ConvertStripToYCbCr(uint8_t* out, const uint8_t* rgb, int rows, int width) const {
  // Blocks go left to right, then down, each appended to out; the last row and column of blocks
  // may be partial.
  for (int top = 0; top < rows; top += kVerticalSampling) {
    const int blockRows = std::min(kVerticalSampling, rows - top);
    for (int left = 0; left < width; left += kHorizontalSampling) {
      const int blockColumns = std::min(kHorizontalSampling, width - left);
      out += ConvertBlockToYCbCr(out, rgb + (size_t(top) * width + left) * 3, blockRows, blockColumns, width);
    }
  }
}

namespace {

constexpr uint16_t kPhotometricMinIsWhite = 0;
constexpr uint16_t kPhotometricMinIsBlack = 1;
constexpr uint16_t kPhotometricRgb = 2;
constexpr uint16_t kPhotometricPalette = 3;
constexpr uint16_t kPhotometricYCbCr = 6;

// The three weights add to 1024, so shifting by 10 keeps the result within 0..255.
int Luma(const imagekit::PaletteEntry& e) { return (117 * e.blue + 601 * e.green + 306 * e.red) >> 10; }

// Stores a 1-bit page min-is-white: when entry 0 is the darker one the entries are
// swapped and every pixel inverted.
void MakeMinIsWhite(imagekit::Image& image) {
  auto& palette = image.Palette();
  // Entry 0 must be the lighter one for min-is-white, where a 0 bit is white; an equal pair or a
  // palette of fewer than two entries is left alone.
  if (palette.size() < 2 || Luma(palette[0]) >= Luma(palette[1])) return;
  std::swap(palette[0], palette[1]);
  uint8_t* bits = image.Bits();
  // Inverting whole bytes flips every pixel, so each keeps its colour under the swapped palette.
  for (size_t i = 0; i < image.ImageBytes(); ++i) bits[i] = uint8_t(~bits[i]);
}

bool IsIdentityRamp(const imagekit::Image& image) {
  const auto& palette = image.Palette();
  for (size_t i = 0; i < palette.size(); ++i) {
    // Where entry i is grey level i the pixels are grey levels themselves, so the page is stored
    // min-is-black with no colour map; an empty palette passes too.
    if (palette[i].red != i || palette[i].green != i || palette[i].blue != i) return false;
  }
  return true;
}

bool SetColorMap(tiff* tif, const imagekit::Image& image) {
  std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
  const auto& palette = image.Palette();
  for (size_t i = 0; i < palette.size() && i < 256; ++i) {
    // TIFF colour maps hold 16-bit levels: times 257 maps 255 to 65535. The map always has 256
    // entries, those past the palette black.
    red[i] = uint16_t(palette[i].red * 257);
    green[i] = uint16_t(palette[i].green * 257);
    blue[i] = uint16_t(palette[i].blue * 257);
  }
  return TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data()) == 1;
}

// Rows top of the page first, through a row buffer (codecs may change it in place).
bool WriteScanlines(tiff* tif, const imagekit::Image& image, bool swapRedBlue) {
  const size_t rowBytes = size_t(image.RowBytes());
  std::vector<uint8_t> row(rowBytes);
  for (int y = 0; y < image.Height(); ++y) {
    // The image keeps its bottom row first, so the file's row y is the image's row Height - 1 - y.
    std::copy_n(image.Row(image.Height() - 1 - y), rowBytes, row.begin());
    if (swapRedBlue) {
      // Colour pixels are stored blue first; TIFF RGB wants red first.
      for (int x = 0; x < image.Width(); ++x) std::swap(row[3 * x], row[3 * x + 2]);
    }
    if (TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == -1) return false;
  }
  return true;
}

}  // namespace

bool WriteYCbCrStrips(tiff* tif, const imagekit::Image& image, uint32_t rowsPerStrip) {
  using C = YCbCrConverter;
  const uint32_t width = uint32_t(image.Width());
  const uint32_t height = uint32_t(image.Height());
  const uint32_t roundedWidth = RoundUpToMultiple(width, C::kHorizontalSampling);
  const uint32_t roundedHeight = RoundUpToMultiple(height, C::kVerticalSampling);
  // Both buffers are sized for the largest strip and reused for every strip.
  const uint32_t fullRows = std::min(rowsPerStrip, roundedHeight);
  auto stripBytes = [&](uint32_t rows) {
    const size_t r = RoundUpToMultiple(rows, C::kVerticalSampling);
    const size_t samples = r * roundedWidth;
    // If both samplings were 2: 5 rows round to 6 and a width of 7 to 8, giving 48 luma bytes plus
    // 2 for each of 12 blocks, 72 in all.
    return samples + 2 * (samples / (C::kHorizontalSampling * C::kVerticalSampling));
  };
  std::vector<uint8_t> strip, rgb;
  try {
    strip.resize(stripBytes(fullRows));
    rgb.resize(size_t(fullRows) * width * 3);
  } catch (const std::bad_alloc&) {
    return false;
  }
  const C converter;
  uint32_t rowsLeft = height;
  uint32_t top = 0;
  for (uint32_t stripNo = 0; rowsLeft > 0; ++stripNo) {
    const uint32_t k = std::min(fullRows, rowsLeft);
    for (uint32_t r = 0; r < k; ++r) {
      const uint8_t* src = image.Row(int(height - 1 - (top + r)));
      uint8_t* dst = rgb.data() + size_t(r) * width * 3;
      for (uint32_t x = 0; x < width; ++x) {
        dst[3 * x] = src[3 * x + 2];
        dst[3 * x + 1] = src[3 * x + 1];
        dst[3 * x + 2] = src[3 * x];
      }
    }
    converter.ConvertStripToYCbCr(strip.data(), rgb.data(), int(k), int(width));
    // The last strip may be shorter; its size counts its rows rounded up to whole blocks, as the
    // converter pads them. Both -1 and 0 bytes written count as failure.
    const tmsize_t written = TIFFWriteEncodedStrip(tif, stripNo, strip.data(), tmsize_t(stripBytes(k)));
    if (written == 0 || written == -1) return false;
    rowsLeft -= k;
    top += k;
  }
  return true;
}

bool EncodeTiffPage(tiff* tif, imagekit::Image& image, const TiffCoding& coding, bool multiPage, int page,
                    int pageCount) {
  // Page images carry no alpha channel, so samples are 1 (palette) or 3 (colour).
  const int bits = image.Bpp();
  const uint16_t samplesPerPixel = bits == 24 ? 3 : 1;
  const uint16_t bitsPerSample = uint16_t(bits / samplesPerPixel);

  uint16_t photometric = kPhotometricRgb;
  if (bits == 1) {
    MakeMinIsWhite(image);
    photometric = kPhotometricMinIsWhite;
  } else if (bits == 4 || bits == 8) {
    photometric = IsIdentityRamp(image) ? kPhotometricMinIsBlack : kPhotometricPalette;
  }

  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.Width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.Height()));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bitsPerSample);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(image.XDpi()));
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(image.YDpi()));

  if (multiPage) {
    char pageName[32];
    std::snprintf(pageName, sizeof pageName, "Page %d", page);
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(tif, TIFFTAG_PAGENUMBER, uint16_t(page), uint16_t(pageCount));
    TIFFSetField(tif, TIFFTAG_PAGENAME, pageName);
  } else {
    // 0 marks a single image, not a page of a multi-page file.
    TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0);
  }

  if (photometric == kPhotometricPalette && !SetColorMap(tif, image)) return false;

  int c = coding.codecOption;
  uint16_t compression = COMPRESSION_NONE;
  // A non-zero option is used as a TIFF compression code, except the YCbCr option, which becomes
  // COMPRESSION_JPEG; otherwise the depth picks Group 4 fax for 1 bit, LZW for 4 and 8, JPEG YCbCr
  // for 24, none for others.
  if (c != 0) {
    compression = uint16_t(c == TIFF_CODEC_JPEG_YCBCR ? COMPRESSION_JPEG : c);
  } else if (bits == 1) {
    compression = COMPRESSION_CCITTFAX4;
  } else if (bits == 4 || bits == 8) {
    compression = COMPRESSION_LZW;
  } else if (bits == 24) {
    c = TIFF_CODEC_JPEG_YCBCR;
    compression = COMPRESSION_JPEG;
  }
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);

  // c is still the caller's option here, so the predictor is set only when LZW was asked for, not
  // when the depth chose it.
  if (c == COMPRESSION_LZW && bits >= 8) {
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  } else if (c == COMPRESSION_JPEG) {
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, coding.jpegQuality);
  } else if (c == TIFF_CODEC_JPEG_YCBCR) {
    // Raw mode has libtiff take strips already in subsampled YCbCr, as WriteYCbCrStrips makes
    // them; the tags go through plain float arrays, the form TIFFSetField takes for them. A
    // palette or grey image keeps its photometric and only gets a quality.
    if (photometric == kPhotometricRgb) {
      using C = YCbCrConverter;
      float referenceBlackWhite[6];
      std::copy(C::kReferenceBlackWhite.begin(), C::kReferenceBlackWhite.end(), referenceBlackWhite);
      float coefficients[3];
      std::copy(C::kCoefficients.begin(), C::kCoefficients.end(), coefficients);
      TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RAW);
      TIFFSetField(tif, TIFFTAG_REFERENCEBLACKWHITE, referenceBlackWhite);
      TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(C::kHorizontalSampling),
                   uint16_t(C::kVerticalSampling));
      TIFFSetField(tif, TIFFTAG_YCBCRPOSITIONING, YCBCRPOSITION_CENTERED);
      TIFFSetField(tif, TIFFTAG_YCBCRCOEFFICIENTS, coefficients);
      photometric = kPhotometricYCbCr;
    }
    TIFFSetField(tif, TIFFTAG_JPEGQUALITY, coding.jpegQuality);
  }
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);

  // Asked once the compression is set, so the chosen codec's default applies; WriteYCbCrStrips
  // cuts its strips by the same count.
  const uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);

  // The writers allocate their buffers; running out of memory fails the page instead of escaping.
  try {
    switch (bits) {
      case 1:
      case 4:
      case 8:
        return WriteScanlines(tif, image, false);
      case 24:
        if (photometric == kPhotometricYCbCr) return WriteYCbCrStrips(tif, image, rowsPerStrip);
        return WriteScanlines(tif, image, true);
      // Other depths write no pixels and report success.
      default:
        return true;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
}

}  // namespace engine
