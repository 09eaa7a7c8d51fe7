/*
 * Tests the raster container directly: the error text each creation refusal leaves in LastError,
 * rows borrowed from the caller without being taken over, zeroing by Create compared with
 * CreateForOverwrite, four-byte row padding, packed palette indices and the resolution fallback.
 * Each test builds its own Image, so no state is shared between them.
 */
#include "imagekit/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace imagekit {
namespace {

TEST(Image, CreateRefusesEmptyAndOversizedImages) {
  struct Case {
    int w, h, bpp;
    bool ok;
    const char* error;
  };
  // Limits are counted in bytes. 10000 x 9000 at 3 bytes is 270,000,000. One 8-bit pixel still
  // takes a 4-byte row, so 67,108,865 rows need 268,435,460 bytes. The last case must pass and
  // leave the error empty.
  const Case cases[] = {
      {0, 10, 24, false, "CxImage::Create : width and height must be greater than zero"},
      {10, 0, 24, false, "CxImage::Create : width and height must be greater than zero"},
      {10, -5, 24, false, "CxImage::Create : width and height must be greater than zero"},
      {10000, 9000, 24, false, "CXIMAGE_MAX_MEMORY exceeded"},             // 270 million bytes
      {2147483647, 2147483647, 24, false, "CXIMAGE_MAX_MEMORY exceeded"},  // product overflows 32 bits
      {1, 67108865, 8, false, "CXIMAGE_MAX_MEMORY exceeded"},              // 67 million pixels in 4-byte rows
      {101, 50, 24, true, ""},
  };
  // The creation without zero-filled pixels refuses exactly the same.
  for (auto create : {&Image::Create, &Image::CreateForOverwrite}) {
    for (const Case& c : cases) {
      Image image;
      // Called through a member pointer so that both creators run exactly the same cases.
      EXPECT_EQ((image.*create)(c.w, c.h, c.bpp), c.ok) << c.w << "x" << c.h;
      EXPECT_EQ(image.LastError(), c.error);
      EXPECT_EQ(image.IsValid(), c.ok);
    }
  }
}

TEST(Image, BorrowRefusesWhatCreateRefuses) {
  struct Case {
    int w, h;
    const char* error;
  };
  std::vector<uint8_t> rows(304 * 50);
  for (const Case& c : {Case{0, 10, "CxImage::Create : width and height must be greater than zero"},
                        Case{10, -5, "CxImage::Create : width and height must be greater than zero"},
                        Case{10000, 9000, "CXIMAGE_MAX_MEMORY exceeded"}}) {
    Image image;
    ASSERT_TRUE(image.Create(3, 3, 24));
    // A refused Borrow also drops the 3x3 raster made just before, leaving width 0 rather than the
    // old image.
    EXPECT_FALSE(image.Borrow(rows.data(), c.w, c.h, 24)) << c.w << "x" << c.h;
    EXPECT_EQ(image.LastError(), c.error);
    EXPECT_FALSE(image.IsValid());
    EXPECT_EQ(image.Width(), 0);
  }
  Image image;
  EXPECT_FALSE(image.Borrow(nullptr, 101, 50, 24));
  EXPECT_FALSE(image.IsValid());
}

TEST(Image, BorrowedRowsAreWorkedOnInPlaceAndLeftBehindUnchanged) {
  // Five 3-byte pixels fill 15 bytes, padded to 16, so Row(2) starts 32 bytes in and Row(1)[0] is
  // rows[16].
  std::vector<uint8_t> rows(size_t(Image::RowBytesFor(5, 24)) * 3, 7);
  Image image;
  ASSERT_TRUE(image.Borrow(rows.data(), 5, 3, 24));
  EXPECT_TRUE(image.IsValid());
  EXPECT_EQ(image.Bits(), rows.data());
  EXPECT_EQ(image.Row(2), rows.data() + 2 * 16);
  EXPECT_EQ(image.ImageBytes(), rows.size());
  image.Row(1)[0] = 42;
  EXPECT_EQ(rows[16], 42) << "in place";

  // An operation that builds a new raster swaps it in; the borrowed rows go with the
  // temporary, which lets go of them.
  Image turned;
  ASSERT_TRUE(turned.Create(3, 5, 24));
  image.Transfer(turned);
  EXPECT_NE(image.Bits(), rows.data());
  EXPECT_EQ(image.Width(), 3);
  EXPECT_FALSE(turned.IsValid());

  // Borrowing again at 8 bits brings a 256-entry palette with it. Destroy must then leave the
  // caller's bytes as they were written: 42 at index 16 and the fill value 7 beside it.
  ASSERT_TRUE(image.Borrow(rows.data(), 4, 3, 8));
  EXPECT_EQ(image.Palette().size(), 256u);
  image.Destroy();
  EXPECT_FALSE(image.IsValid());
  EXPECT_EQ(rows[16], 42);
  EXPECT_EQ(rows[17], 7);
}

TEST(Image, CreateZeroesPixelsAndPaletteWhateverWasThereBefore) {
  for (int bpp : {8, 24}) {
    Image image;
    // The raster is filled with junk after CreateForOverwrite, so Create at the same size has to
    // clear pixels and palette it may reuse.
    ASSERT_TRUE(image.CreateForOverwrite(101, 7, bpp));
    EXPECT_EQ(image.RowBytes(), Image::RowBytesFor(101, bpp));
    EXPECT_EQ(image.Palette().size(), bpp == 8 ? 256u : 0u);
    std::fill_n(image.Bits(), image.ImageBytes(), 0xA5);
    for (PaletteEntry& e : image.Palette()) e = PaletteEntry{1, 2, 3, 4};
    ASSERT_TRUE(image.Create(101, 7, bpp));
    EXPECT_TRUE(std::all_of(image.Bits(), image.Bits() + image.ImageBytes(), [](uint8_t b) {
      return b == 0;
    })) << bpp;
    for (const PaletteEntry& e : image.Palette()) EXPECT_EQ(e, PaletteEntry{}) << bpp;
  }
}

TEST(Image, RowsArePaddedToFourBytes) {
  struct Case {
    int w, bpp, rowBytes;
  };
  // Rows round up to a multiple of four bytes. 101 x 3 = 303 becomes 304, 33 one-bit pixels need 5
  // bytes and get 8, and 9 four-bit pixels need 36 bits and also get 8.
  for (Case c : {Case{101, 24, 304}, Case{100, 24, 300}, Case{1, 1, 4}, Case{33, 1, 8}, Case{9, 4, 8},
                 Case{5, 8, 8}}) {
    Image image;
    ASSERT_TRUE(image.Create(c.w, 2, c.bpp));
    EXPECT_EQ(image.RowBytes(), c.rowBytes) << c.w << " px at " << c.bpp;
    EXPECT_EQ(image.ImageBytes(), size_t(2 * c.rowBytes));
    EXPECT_EQ(image.Palette().size(), c.bpp <= 8 ? size_t(1) << c.bpp : 0u);
  }
}

TEST(Image, PixelIndexRoundTripsAtEveryPaletteDepth) {
  for (int bpp : {1, 4, 8}) {
    Image image;
    ASSERT_TRUE(image.Create(13, 3, bpp));
    // The mask keeps every index inside the palette. Thirteen pixels leave 1-bit and 4-bit rows
    // ending in a partial byte.
    const int mask = (1 << bpp) - 1;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 13; ++x) image.SetPixelIndex(x, y, uint8_t((x * 7 + y) & mask));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 13; ++x) EXPECT_EQ(image.PixelIndex(x, y), (x * 7 + y) & mask) << bpp;
  }
}

TEST(Image, ResolutionDefaultsAndPixelsPerMetre) {
  Image image;
  // Both zero and negative resolutions fall back to 96 dpi.
  image.SetXDpi(0);
  image.SetYDpi(-3);
  EXPECT_EQ(image.XDpi(), 96);
  EXPECT_EQ(image.YDpi(), 96);
  struct Case {
    int dpi, ppm;
  };
  // The dpi is divided by 0.0254 metres per inch and rounded. 72 / 0.0254 = 2834.6 gives 2835, and
  // 300 / 0.0254 = 11811.02 gives 11811.
  for (Case c : {Case{72, 2835}, Case{96, 3780}, Case{300, 11811}, Case{600, 23622}}) {
    image.SetXDpi(c.dpi);
    EXPECT_EQ(image.XPixelsPerMeter(), c.ppm);
  }
}

}  // namespace
}  // namespace imagekit
