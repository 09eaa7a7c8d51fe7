/*
 * Tests the page bitmap, a SplashBitmap that can turn its raster into a 24-bit BMP image: a
 * 54-byte header, then rows padded to a multiple of four bytes and stored bottom row first.
 * PageBmpImage converts once and sets bmpMarker to kConvertedMarker, so later calls return the
 * same bytes until the marker is set back to 0. Resize reuses the allocation for a page of another
 * size. AdoptPageRows takes rows already drawn at the BMP stride and passes each pixel through a
 * caller's step while building the image. Row sizes by colour mode, readPixel, readAlpha and sizes
 * too large to allocate are covered as well.
 */
#include "engine/pdfkit/page_bitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pdfkit {
namespace {

// Reads little-endian. The top byte is widened to uint32_t before the shift by 24, so a byte of
// 128 or more is not shifted into int's sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Fills a top-down BGR raster so every pixel names its place: blue = x, green = y, red = 7.
void PaintCoordinates(SplashBitmap& bitmap) {
  for (int y = 0; y < bitmap.getHeight(); ++y) {
    uint8_t* row = bitmap.getDataPtr() + y * bitmap.getRowSize();
    for (int x = 0; x < bitmap.getWidth(); ++x) {
      row[3 * x] = uint8_t(x);
      row[3 * x + 1] = uint8_t(y);
      row[3 * x + 2] = 7;
    }
  }
}

// rowSize is the raster's bytes per row (3 × width). paddedRow is rowSize rounded up to a multiple
// of 4. bmpSize is 54 + height × paddedRow.
struct SizeCase {
  int width, height;
  int rowSize, paddedRow, bmpSize;
};

class PageBitmapSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(PageBitmapSizeTest, HeadersDescribeAPaddedBottomUpImage) {
  const SizeCase c = GetParam();
  // The arguments are width, height, row pad 1, BGR8, an alpha plane and top-down rows.
  SplashBitmap bitmap(c.width, c.height, 1, splashModeBGR8, true, true);
  EXPECT_EQ(bitmap.getRowSize(), c.rowSize);
  // The size is known before conversion and must be the same after it.
  EXPECT_EQ(bitmap.PageBmpSize(), c.bmpSize);
  const uint8_t* bmp = bitmap.PageBmpImage();
  EXPECT_EQ(bitmap.PageBmpSize(), c.bmpSize) << "size changed by the conversion";
  // The BMP header fields: file size at 2, reserved at 6, pixel offset 54 (14 + 40) at 10, info
  // size 40, width, a positive height for bottom-up rows, 1 plane, 24 bits, no compression, image
  // size, then zeros.
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(Le32(bmp + 2), uint32_t(c.bmpSize));
  EXPECT_EQ(Le32(bmp + 6), 0u);
  EXPECT_EQ(Le32(bmp + 10), 54u);
  EXPECT_EQ(Le32(bmp + 14), 40u);
  EXPECT_EQ(Le32(bmp + 18), uint32_t(c.width));
  EXPECT_EQ(Le32(bmp + 22), uint32_t(c.height));
  EXPECT_EQ(Le16(bmp + 26), 1);
  EXPECT_EQ(Le16(bmp + 28), 24);
  EXPECT_EQ(Le32(bmp + 30), 0u);
  EXPECT_EQ(Le32(bmp + 34), uint32_t(c.height * c.paddedRow));
  for (int offset = 38; offset < 54; offset += 4) EXPECT_EQ(Le32(bmp + offset), 0u) << offset;
}

// Worked example: 101 wide gives 303 bytes, rounded to 304, and 54 + 50 × 304 = 15254. 2 × 3 gives
// 6 bytes, rounded to 8, and 54 + 3 × 8 = 78.
INSTANTIATE_TEST_SUITE_P(Sizes, PageBitmapSizeTest,
                         testing::Values(SizeCase{1, 1, 3, 4, 58},            // the device's first raster
                                         SizeCase{100, 50, 300, 300, 15054},  // rows already aligned
                                         SizeCase{101, 50, 303, 304, 15254},  // rows move to 304 bytes
                                         SizeCase{2, 3, 6, 8, 78}));

struct LayoutCase {
  int width, height;
};

class PageBitmapConversionTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageBitmapConversionTest, RowsEndUpPaddedAndBottomRowFirst) {
  const LayoutCase c = GetParam();
  SplashBitmap bitmap(c.width, c.height, 1, splashModeBGR8, true, true);
  PaintCoordinates(bitmap);
  const uint8_t* bmp = bitmap.PageBmpImage();
  // Rounds up to four bytes; for example, width 5 gives 15 bytes, padded to 16.
  const int padded = (3 * c.width + 3) / 4 * 4;
  for (int r = 0; r < c.height; ++r) {
    const uint8_t* row = bmp + 54 + r * padded;
    const int y = c.height - 1 - r;  // BMP row r holds the raster's row from the bottom
    for (int x = 0; x < c.width; ++x) {
      ASSERT_EQ(row[3 * x], uint8_t(x)) << "row " << r << " x " << x;
      ASSERT_EQ(row[3 * x + 1], uint8_t(y)) << "row " << r << " x " << x;
      ASSERT_EQ(row[3 * x + 2], 7) << "row " << r << " x " << x;
    }
    // The raster rows are packed (row pad 1), so the conversion itself must write these padding
    // bytes as zero.
    for (int i = 3 * c.width; i < padded; ++i) ASSERT_EQ(row[i], 0) << "padding of row " << r;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PageBitmapConversionTest,
                         testing::Values(LayoutCase{1, 1}, LayoutCase{100, 50}, LayoutCase{101, 50},
                                         LayoutCase{101, 1}, LayoutCase{5, 3}, LayoutCase{7, 4}));

// A finished page's rows, drawn top-down at the BMP's stride in a block of their own,
// become the BMP image in that block: every pixel once through the step, bottom row first,
// padding cleared, the headers in front. Heights from 1 to many rows and every padding
// width, the narrowest rows (56 bytes) just longer than the headers they make room for.
class PageBitmapAdoptionTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageBitmapAdoptionTest, DrawnRowsBecomeTheBmpImageInTheirOwnBlock) {
  const LayoutCase c = GetParam();
  // The rows are drawn at the final BMP stride, so adoption needs no re-layout, only the step and
  // the row reversal.
  const size_t stride = size_t(SplashBitmap::BmpStride(c.width));
  platform::LargeBuffer rows = platform::MakeLargeBuffer(stride * c.height);
  for (int y = 0; y < c.height; ++y) {
    uint8_t* row = rows.get() + y * stride;
    std::memset(row, 0xEE, stride);  // padding as a raster may leave it
    for (int x = 0; x < c.width; ++x) {
      row[3 * x] = uint8_t(x);
      row[3 * x + 1] = uint8_t(y);
      // Red carries y >> 8, so rows past 255 stay distinguishable; one case has 300 rows.
      row[3 * x + 2] = uint8_t(y >> 8);
    }
  }
  std::vector<int> visits(c.height);
  std::vector<int> visitsWhenDone;
  // The step gets count pixels of row y starting at x. It may be called several times per row, so
  // visits sums the counts.
  auto bitmap = SplashBitmap::AdoptPageRows(
      std::move(rows), c.width, c.height,
      [&](int y, int x, int count, const uint8_t* from, uint8_t* to) {
        visits.at(y) += count;
        for (int i = 0; i < count; ++i) {
          ASSERT_EQ(from[3 * i], uint8_t(x + i)) << "the step gets the pixels it is told of";
          ASSERT_EQ(from[3 * i + 1], uint8_t(y));
          to[3 * i] = from[3 * i];
          to[3 * i + 1] = from[3 * i + 1];
          // Adding 100 to red shows that the image holds the step's output and not a copy of its
          // input.
          to[3 * i + 2] = uint8_t(from[3 * i + 2] + 100);
        }
      },
      [&] { visitsWhenDone = visits; });
  EXPECT_EQ(visits, std::vector<int>(c.height, c.width)) << "every pixel once";
  EXPECT_EQ(visitsWhenDone, visits) << "told once every row has been through the step";
  EXPECT_EQ(bitmap->bmpMarker, SplashBitmap::kConvertedMarker);
  // An adopted image has no alpha plane.
  EXPECT_EQ(bitmap->getAlphaPtr(), nullptr);
  EXPECT_EQ(bitmap->getWidth(), c.width);
  EXPECT_EQ(bitmap->getHeight(), c.height);
  const int size = int(54 + stride * c.height);
  EXPECT_EQ(bitmap->PageBmpSize(), size);
  const uint8_t* bmp = bitmap->PageBmpImage();
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(Le32(bmp + 2), uint32_t(size));
  EXPECT_EQ(Le32(bmp + 10), 54u);
  EXPECT_EQ(Le32(bmp + 18), uint32_t(c.width));
  EXPECT_EQ(Le32(bmp + 22), uint32_t(c.height));
  EXPECT_EQ(Le16(bmp + 28), 24);
  EXPECT_EQ(Le32(bmp + 34), uint32_t(stride * c.height));
  for (int r = 0; r < c.height; ++r) {
    const uint8_t* row = bmp + 54 + r * stride;
    const int y = c.height - 1 - r;
    for (int x = 0; x < c.width; ++x) {
      ASSERT_EQ(row[3 * x], uint8_t(x)) << "row " << r << " x " << x;
      ASSERT_EQ(row[3 * x + 1], uint8_t(y)) << "row " << r << " x " << x;
      ASSERT_EQ(row[3 * x + 2], uint8_t((y >> 8) + 100)) << "row " << r << " x " << x;
    }
    for (size_t i = 3 * c.width; i < stride; ++i) ASSERT_EQ(row[i], 0) << "padding of row " << r;
  }
}

// Widths 18 to 21 give 54, 57, 60 and 63 bytes, padded to 56, 60, 60 and 64, so the padding is 2,
// 3, 0 and 1.
INSTANTIATE_TEST_SUITE_P(Layouts, PageBitmapAdoptionTest,
                         testing::Values(LayoutCase{18, 1}, LayoutCase{18, 2}, LayoutCase{19, 3},
                                         LayoutCase{20, 4}, LayoutCase{21, 5}, LayoutCase{101, 50},
                                         LayoutCase{100, 51}, LayoutCase{37, 300}));

TEST(PageBitmapTest, RowsShorterThanTheHeadersAreNotTakenOver) {
  const auto nothing = [](int, int, int, const uint8_t*, uint8_t*) {};
  // 17 pixels are 51 bytes, padded to 52, which is shorter than the 54-byte headers, so adoption
  // throws invalid_argument instead of converting.
  EXPECT_THROW(SplashBitmap::AdoptPageRows(platform::MakeLargeBuffer(52 * 2), 17, 2, nothing),
               std::invalid_argument);
}

TEST(PageBitmapTest, SecondConversionReturnsTheSameImageUntouched) {
  SplashBitmap bitmap(101, 3, 1, splashModeBGR8, true, true);
  PaintCoordinates(bitmap);
  uint8_t* first = bitmap.PageBmpImage();
  // The first image is copied so that the second call can be shown to change no byte.
  std::vector<uint8_t> copy(first, first + bitmap.PageBmpSize());
  EXPECT_EQ(bitmap.bmpMarker, SplashBitmap::kConvertedMarker);
  uint8_t* second = bitmap.PageBmpImage();
  EXPECT_EQ(second, first);
  EXPECT_EQ(std::vector<uint8_t>(second, second + bitmap.PageBmpSize()), copy);
}

TEST(PageBitmapTest, ResetMarkerLetsANewPageConvertAgain) {
  SplashBitmap bitmap(3, 2, 1, splashModeBGR8, true, true);
  PaintCoordinates(bitmap);
  bitmap.PageBmpImage();
  // Reuse for the next page: marker back to 0, rows painted again in raster layout.
  bitmap.bmpMarker = 0;
  // 18 bytes is 2 rows of 9-byte packed raster rows.
  std::memset(bitmap.getDataPtr(), 0, 3 * 3 * 2);
  bitmap.getDataPtr()[0] = 200;  // top-left pixel's blue
  const uint8_t* bmp = bitmap.PageBmpImage();
  // 3-pixel rows pad from 9 to 12 bytes, so the second BMP row, which is the raster's top row,
  // starts at 54 + 12.
  EXPECT_EQ(bmp[54 + 12], 200) << "top row is the last BMP row";
  EXPECT_EQ(bmp[54], 0);
}

TEST(PageBitmapTest, ResizeKeepsTheAllocationWhenTheNewPageFitsIt) {
  // A turned page: 101 x 50 (304-byte rows) and 50 x 101 (152-byte rows) both fit the
  // first page's allocation with its spare room.
  SplashBitmap bitmap(101, 50, 1, splashModeBGR8, false, true);
  const uint8_t* buffer = bitmap.PageBmpImage();
  // A successful Resize sets the marker back to 0, so the next PageBmpImage converts again.
  ASSERT_TRUE(bitmap.Resize(50, 101));
  EXPECT_EQ(bitmap.bmpMarker, 0);
  EXPECT_EQ(bitmap.getWidth(), 50);
  EXPECT_EQ(bitmap.getHeight(), 101);
  // 3 × 50 = 150 bytes in the raster, padded to 152 in the BMP.
  EXPECT_EQ(bitmap.getRowSize(), 150);
  EXPECT_EQ(bitmap.PageBmpSize(), 54 + 101 * 152);
  PaintCoordinates(bitmap);
  const uint8_t* bmp = bitmap.PageBmpImage();
  EXPECT_EQ(bmp, buffer) << "same allocation";
  EXPECT_EQ(Le32(bmp + 2), 54u + 101 * 152);
  EXPECT_EQ(Le32(bmp + 18), 50u);
  EXPECT_EQ(Le32(bmp + 22), 101u);
  EXPECT_EQ(Le32(bmp + 34), 101u * 152);
  const uint8_t* bottom = bmp + 54;
  EXPECT_EQ(bottom[3 * 49], 49) << "blue = x";
  // The bottom raster row of a 101-row page has y = 100.
  EXPECT_EQ(bottom[3 * 49 + 1], 100) << "green = y of the bottom row";

  // More than the allocation holds, or a raster with an alpha plane: not resized.
  EXPECT_FALSE(bitmap.Resize(1000, 1000));
  // A refused Resize leaves the size and dimensions as they were.
  EXPECT_EQ(bitmap.getWidth(), 50);
  EXPECT_EQ(bitmap.PageBmpSize(), 54 + 101 * 152);
  SplashBitmap withAlpha(10, 10, 1, splashModeBGR8, true, true);
  // A bitmap with an alpha plane refuses even a smaller size.
  EXPECT_FALSE(withAlpha.Resize(5, 5));
}

TEST(PageBitmapTest, RowSizeByColourModeAndRowPad) {
  struct Case {
    SplashColorMode mode;
    int width, rowPad, rowSize, bitsPerPixel;
  };
  // Worked example: 9 Mono1 pixels are 9 bits, which take 2 bytes; Mono8 takes 9 bytes, and row
  // pad 4 rounds that to 12; RGB8 takes 27. For the last case, 715827883 × 3 = 2147483649 exceeds
  // int's maximum, so the row size is -1, yet the header still says 24 bits.
  for (const Case& c : {Case{splashModeMono1, 9, 1, 2, 1}, Case{splashModeMono8, 9, 1, 9, 8},
                        Case{splashModeMono8, 9, 4, 12, 8}, Case{splashModeRGB8, 9, 1, 27, 24},
                        Case{splashModeBGR8, 715827883, 1, -1, 24}}) {
    SplashBitmap bitmap(c.width, 1, c.rowPad, c.mode, false, true);
    EXPECT_EQ(bitmap.getRowSize(), c.rowSize) << c.mode << " " << c.width;
    EXPECT_EQ(Le16(bitmap.PageBmpImage() + 28), c.bitsPerPixel) << c.mode;
  }
}

TEST(PageBitmapTest, BottomUpRasterKeepsAPositiveHeaderHeight) {
  SplashBitmap bitmap(4, 3, 1, splashModeBGR8, false, false);
  // A bottom-up raster has a negative row size: -(4 × 3).
  EXPECT_EQ(bitmap.getRowSize(), -12);
  bitmap.getDataPtr()[0] = 9;  // row 0 is the last row in memory
  SplashColor pixel = {};
  // readPixel returns red, green, blue, so the stored blue byte lands in pixel[2].
  bitmap.readPixel(0, 0, pixel);
  EXPECT_EQ(pixel[2], 9);
  const uint8_t* headers = bitmap.PageBmpImage();
  EXPECT_EQ(Le32(headers + 22), 3u) << "height";
  // The header height stays positive, and the image size uses the row size's magnitude.
  EXPECT_EQ(Le32(headers + 34), 3u * 12) << "image size from the row size's magnitude";
}

TEST(PageBitmapTest, ReadPixelGivesRedGreenBlueAndIgnoresOutsidePoints) {
  SplashBitmap bgr(4, 2, 1, splashModeBGR8, true, true);
  uint8_t* p = bgr.getDataPtr() + bgr.getRowSize() + 3;  // pixel (1, 1)
  p[0] = 10;
  p[1] = 20;
  p[2] = 30;
  SplashColor pixel = {1, 2, 3};
  // Stored as blue, green, red; read back as red, green, blue.
  bgr.readPixel(1, 1, pixel);
  EXPECT_EQ(pixel[0], 30);
  EXPECT_EQ(pixel[1], 20);
  EXPECT_EQ(pixel[2], 10);
  // Each point lies one step outside an edge. The colour passed in must come back unchanged.
  for (auto [x, y] : {std::pair{4, 0}, std::pair{0, -1}, std::pair{-1, 0}, std::pair{0, 2}}) {
    SplashColor untouched = {1, 2, 3};
    bgr.readPixel(x, y, untouched);
    EXPECT_EQ(untouched[0], 1) << x << "," << y;
    EXPECT_EQ(untouched[1], 2) << x << "," << y;
    EXPECT_EQ(untouched[2], 3) << x << "," << y;
  }

  SplashBitmap mono(10, 1, 1, splashModeMono1, false, true);
  // Mono1 bits run from the high bit down, so pixel 9 is byte 1, mask 0x40. A set bit reads as 255
  // and a clear one as 0.
  mono.getDataPtr()[1] = 0x40;  // pixel 9
  SplashColor bit = {};
  mono.readPixel(9, 0, bit);
  EXPECT_EQ(bit[0], 255);
  mono.readPixel(8, 0, bit);
  EXPECT_EQ(bit[0], 0);

  SplashBitmap grey(3, 2, 1, splashModeMono8, false, true);
  // Mono8 uses one byte per pixel, so (2, 1) is at rowSize + 2.
  grey.getDataPtr()[grey.getRowSize() + 2] = 123;  // pixel (2, 1)
  SplashColor level = {};
  grey.readPixel(2, 1, level);
  EXPECT_EQ(level[0], 123);

  SplashBitmap rgb(2, 1, 1, splashModeRGB8, false, true);
  // RGB8 is read back in its stored order.
  rgb.getDataPtr()[3] = 10;  // pixel (1, 0), stored red, green, blue
  rgb.getDataPtr()[4] = 20;
  rgb.getDataPtr()[5] = 30;
  SplashColor asStored = {};
  rgb.readPixel(1, 0, asStored);
  EXPECT_EQ(asStored[0], 10);
  EXPECT_EQ(asStored[1], 20);
  EXPECT_EQ(asStored[2], 30);

  SplashBitmap alpha(2, 2, 1, splashModeBGR8, true, true);
  // The alpha plane holds one byte per pixel; with width 2, index 3 is (1, 1).
  alpha.getAlphaPtr()[3] = 77;
  EXPECT_EQ(alpha.readAlpha(1, 1), 77);
}

TEST(PageBitmapTest, ImpossibleSizesRaiseOutOfMemory) {
  // Beyond what a BMP image (and one allocation of this system) can describe.
  EXPECT_THROW(SplashBitmap(715827882, 2147483647, 1, splashModeBGR8, false, true), std::bad_alloc);
  EXPECT_THROW(SplashBitmap(100000, 100000, 1, splashModeMono1, true, true), std::bad_alloc);
}

}  // namespace
}  // namespace pdfkit
