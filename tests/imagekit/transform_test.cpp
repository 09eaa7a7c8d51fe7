/*
 * Tests the quarter turns, free rotation and resampling on images built at 1, 4, 8 and 24 bits,
 * mostly from PatternImage, whose neighbouring pixels differ. Positions are compared in picture
 * coordinates (top row 0) through the test_images helpers, while SamePixels and the byte compares
 * work on the stored rows. Free rotation at quarter angles is checked against the exact turns, and
 * resampling is checked for size, interpolated values, uniform input and palette mapping.
 */
#include "imagekit/transform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "test_images.h"

namespace imagekit {
namespace {

using test::ColourAt;
using test::IndexAt;
using test::MakeImage;
using test::PatternImage;
using test::SetColour;
using test::SetIndex;

// Arguments follow PaletteEntry's field order, blue first, as SetColour stores them.
PaletteEntry Bgr(int blue, int green, int red) {
  return PaletteEntry{uint8_t(blue), uint8_t(green), uint8_t(red), 0};
}

// Compares size, depth and each pixel's colour and index through the accessors, so row padding
// bytes play no part, unlike the memcmp below.
bool SamePixels(const Image& a, const Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Bpp() != b.Bpp()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelColor(x, y) == b.PixelColor(x, y)) || a.PixelIndex(x, y) != b.PixelIndex(x, y))
        return false;
  return true;
}

struct Size {
  int width, height;
};
// Widths such as 13, 33 and 17 are not multiples of 8, so 1- and 4-bit rows end partway through a
// byte; 1x1, 17x1 and 3x40 cover single pixels, single rows and tall narrow images.
constexpr Size kOddSizes[] = {{1, 1}, {13, 5}, {5, 13}, {33, 17}, {3, 40}, {17, 1}};

TEST(QuarterTurn, MovesEveryPixelExactlyAtEachDepth) {
  for (int bpp : {1, 4, 8, 24}) {
    for (Size size : kOddSizes) {
      const Image source = PatternImage(size.width, size.height, bpp);
      const int w = size.width, h = size.height;
      Image clockwise = source;
      // The two resolutions differ, and XDpi must still read 150 after the turn.
      clockwise.SetXDpi(150);
      clockwise.SetYDpi(300);
      ASSERT_TRUE(RotateClockwise(clockwise));
      Image counter = source;
      ASSERT_TRUE(RotateCounterClockwise(counter));
      SCOPED_TRACE(::testing::Message() << bpp << " bits " << w << "x" << h);
      ASSERT_EQ(clockwise.Width(), h);
      ASSERT_EQ(clockwise.Height(), w);
      ASSERT_EQ(counter.Width(), h);
      ASSERT_EQ(counter.Height(), w);
      EXPECT_EQ(clockwise.Bpp(), bpp);
      EXPECT_EQ(clockwise.Palette(), source.Palette());
      EXPECT_EQ(clockwise.XDpi(), 150);
      int wrong = 0;
      // The turned image is h wide and w tall. For a 13x5 source, the clockwise pixel at x 0 of
      // the top row is source pixel (0, 4), the bottom of the left column.
      for (int top = 0; top < w; ++top) {
        for (int x = 0; x < h; ++x) {
          // Clockwise the source's left column becomes the top row, read right to left.
          wrong += !(ColourAt(clockwise, x, top) == ColourAt(source, top, h - 1 - x));
          wrong += IndexAt(clockwise, x, top) != IndexAt(source, top, h - 1 - x);
          // Counter-clockwise the source's right column becomes the top row.
          wrong += !(ColourAt(counter, x, top) == ColourAt(source, w - 1 - top, x));
          wrong += IndexAt(counter, x, top) != IndexAt(source, w - 1 - top, x);
        }
      }
      EXPECT_EQ(wrong, 0);
      // Four clockwise turns give the source back byte for byte, row padding included.
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(RotateClockwise(clockwise));
      ASSERT_EQ(clockwise.ImageBytes(), source.ImageBytes());
      EXPECT_EQ(std::memcmp(clockwise.Bits(), source.Bits(), source.ImageBytes()), 0);
    }
  }
}

TEST(QuarterTurn, RefusesAnEmptyImage) {
  Image image;
  EXPECT_FALSE(RotateClockwise(image));
  EXPECT_FALSE(RotateCounterClockwise(image));
  // A refusal also leaves a message in LastError.
  EXPECT_FALSE(image.LastError().empty());
}

TEST(FreeRotation, CanvasIsTheRoundedBoundingBox) {
  struct Case {
    int width, height;
    float degrees;
    int newWidth, newHeight;
  };
  // The canvas is w|cos|+h|sin| by w|sin|+h|cos|, rounded to nearest. At 30 degrees 100x50 gives
  // 86.6+25=111.6 and 50+43.3=93.3, so 112x93; at 45 degrees 106.07 gives 106; 1x1 gives 1.41, so
  // 1.
  const Case cases[] = {
      {100, 50, 90, 50, 100},  {100, 50, 270, 50, 100}, {100, 50, -90, 50, 100}, {100, 50, 180, 100, 50},
      {100, 50, 360, 100, 50}, {100, 50, 0, 100, 50},   {100, 50, 45, 106, 106}, {100, 50, 30, 112, 93},
      {100, 50, 150, 112, 93}, {10, 10, 45, 14, 14},    {1, 1, 45, 1, 1},        {100, 50, 1, 101, 52},
  };
  for (const Case& c : cases) {
    Image image = MakeImage(c.width, c.height, 24);
    ASSERT_TRUE(RotateFree(image, c.degrees));
    EXPECT_EQ(image.Width(), c.newWidth) << c.degrees;
    EXPECT_EQ(image.Height(), c.newHeight) << c.degrees;
  }
}

TEST(FreeRotation, QuarterAnglesMatchTheExactTurnsAtEachDepth) {
  for (int bpp : {1, 4, 8, 24}) {
    for (Size size : kOddSizes) {
      const Image source = PatternImage(size.width, size.height, bpp);
      Image expected = source;
      Image free = source;
      SCOPED_TRACE(::testing::Message() << bpp << " bits " << size.width << "x" << size.height);
      // 360 degrees must leave the image as it was; after that, `expected` gains one clockwise
      // turn per angle, so 90, 180 and 270 are compared with one, two and three exact turns.
      ASSERT_TRUE(RotateFree(free, 360));
      EXPECT_TRUE(SamePixels(free, expected));
      for (float degrees : {90.0f, 180.0f, 270.0f}) {
        ASSERT_TRUE(RotateClockwise(expected));
        free = source;
        ASSERT_TRUE(RotateFree(free, degrees));
        EXPECT_TRUE(SamePixels(free, expected)) << degrees;
      }
    }
  }
}

TEST(FreeRotation, UncoveredCanvasTakesTheBottomLeftPixel) {
  const PaletteEntry corner = Bgr(0, 0, 255);
  const PaletteEntry body = Bgr(255, 0, 0);
  Image image = MakeImage(40, 20, 24);
  for (int top = 0; top < 20; ++top)
    for (int x = 0; x < 40; ++x) SetColour(image, x, top, body);
  // Top 19 is the bottom row of this 20-row image.
  SetColour(image, 0, 19, corner);  // the bottom-left pixel
  // After 30 degrees each canvas corner lies outside the turned source, so it shows the fill; the
  // centre stays inside the body.
  ASSERT_TRUE(RotateFree(image, 30));
  const int w = image.Width(), h = image.Height();
  for (auto [x, top] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}}) {
    EXPECT_EQ(ColourAt(image, x, top), corner) << x << "," << top;
  }
  EXPECT_EQ(ColourAt(image, w / 2, h / 2), body);

  // The same with a palette image: the index of the bottom-left pixel fills.
  Image mono = MakeImage(40, 20, 1);
  // Only indices are checked, so the palette colours play no part here.
  SetIndex(mono, 0, 19, 1);
  ASSERT_TRUE(RotateFree(mono, 45));
  EXPECT_EQ(IndexAt(mono, 0, 0), 1);
  EXPECT_EQ(IndexAt(mono, mono.Width() / 2, mono.Height() / 2), 0);
}

TEST(FreeRotation, TurnsClockwise) {
  // A mark at the top-left corner moves right along the top edge when turned clockwise.
  Image image = MakeImage(41, 41, 8);
  SetIndex(image, 2, 2, 9);
  // A fill of 3 keeps uncovered canvas from being taken for the mark (9) or the body (0).
  SetIndex(image, 0, 40, 3);  // bottom-left: the fill
  // The 45-degree canvas is 58x58 (41 times 1.414 is 57.98), and a clockwise turn brings the
  // top-left corner to the middle of the top edge.
  ASSERT_TRUE(RotateFree(image, 45));
  int markX = -1, markTop = -1;
  for (int top = 0; top < image.Height(); ++top)
    for (int x = 0; x < image.Width(); ++x)
      if (IndexAt(image, x, top) == 9) markX = x, markTop = top;
  ASSERT_GE(markX, 0);
  EXPECT_NEAR(markX, image.Width() / 2, 2);
  EXPECT_LE(markTop, 3);
}

TEST(Resample, GivesExactlyTheRequestedSizeAtEachDepth) {
  // Targets cover enlarging, shrinking, one side larger and one smaller (200x3, 60x50), keeping
  // one side (100x25) and 1x1.
  const Size targets[] = {{37, 91}, {200, 3}, {1, 1}, {150, 60}, {100, 25}, {60, 50}};
  for (int bpp : {1, 4, 8, 24}) {
    for (Size target : targets) {
      Image image = PatternImage(100, 50, bpp);
      image.SetXDpi(300);
      ASSERT_TRUE(Resample(image, target.width, target.height));
      EXPECT_EQ(image.Width(), target.width) << bpp;
      EXPECT_EQ(image.Height(), target.height) << bpp;
      EXPECT_EQ(image.Bpp(), bpp);
      // Resampling keeps the stored resolution rather than scaling it.
      EXPECT_EQ(image.XDpi(), 300);
    }
  }
}

TEST(Resample, ZeroSideLeavesTheImageUnchangedAndNegativeIsRefused) {
  const Image source = PatternImage(30, 20, 24);
  // A zero side, and the image's own size of 30x20, return true without changing any pixel.
  for (Size target : {Size{0, 10}, Size{10, 0}, Size{0, 0}, Size{30, 20}}) {
    Image image = source;
    EXPECT_TRUE(Resample(image, target.width, target.height));
    EXPECT_TRUE(SamePixels(image, source));
  }
  Image image = source;
  // A negative side is refused and leaves the image as it was; so is resampling an empty image.
  EXPECT_FALSE(Resample(image, -5, 10));
  EXPECT_TRUE(SamePixels(image, source));
  Image empty;
  EXPECT_FALSE(Resample(empty, 10, 10));
}

TEST(Resample, InterpolatesBilinearlyAndAveragesAreasWhenShrinking) {
  struct Case {
    const char* name;
    std::vector<int> row;  // one row of grey values (blue = green = red)
    int width;
    std::vector<int> expected;
  };
  // Enlarging 2 to 4, centres map to (i+0.5)*2/4-0.5, clamped at the ends. Shrinking 3 to 2, each
  // output covers 1.5 sources: (0+90*0.5)/1.5=30 and (90*0.5+30)/1.5=50.
  const Case cases[] = {
      {"enlarge: centres at -0.25, 0.25, 0.75, 1.25", {0, 200}, 4, {0, 50, 150, 200}},
      {"shrink by two: pair means", {0, 100, 200, 40}, 2, {50, 120}},
      {"shrink by three halves: fractional cover", {0, 90, 30}, 2, {30, 50}},
      {"shrink to one: mean of all", {10, 20, 30, 40, 50}, 1, {30}},
  };
  for (const Case& c : cases) {
    // Two rows so a shrink halves the height too (the area path needs both sides smaller).
    const int width = int(c.row.size());
    Image image = MakeImage(width, 2, 24);
    for (int top = 0; top < 2; ++top)
      for (int x = 0; x < width; ++x)
        SetColour(image, x, top, Bgr(c.row[size_t(x)], c.row[size_t(x)], c.row[size_t(x)]));
    // Enlarging keeps two rows, and each shrink goes to one row. Green alone is compared because
    // the three channels are equal.
    ASSERT_TRUE(Resample(image, c.width, c.width > width ? 2 : 1));
    for (int x = 0; x < c.width; ++x)
      EXPECT_EQ(ColourAt(image, x, 0).green, c.expected[size_t(x)]) << c.name << " @" << x;
  }
}

TEST(Resample, UniformImagesStayUniformOnEveryPath) {
  const PaletteEntry colour = Bgr(10, 200, 31);
  // 17x9 shrinks both sides, 300x7 and 3x200 mix growing and shrinking, 250x190 grows both;
  // rounding must not move a flat colour on any path.
  for (Size target : {Size{17, 9}, Size{300, 7}, Size{3, 200}, Size{250, 190}}) {
    Image image = MakeImage(120, 80, 24);
    for (int top = 0; top < 80; ++top)
      for (int x = 0; x < 120; ++x) SetColour(image, x, top, colour);
    ASSERT_TRUE(Resample(image, target.width, target.height));
    int wrong = 0;
    for (int top = 0; top < target.height; ++top)
      for (int x = 0; x < target.width; ++x) wrong += !(ColourAt(image, x, top) == colour);
    EXPECT_EQ(wrong, 0) << target.width << "x" << target.height;
  }
}

TEST(Resample, PaletteImagesTakeTheNearestEntryOfTheInterpolatedColour) {
  Image grey = MakeImage(2, 1, 8);
  grey.SetGreyPalette();
  SetIndex(grey, 1, 0, 200);
  // The values interpolate to 0, 50, 150, 200 as in the grey row above; on the grey ramp the
  // nearest entry's index equals that value, and the palette must still be the ramp.
  ASSERT_TRUE(Resample(grey, 4, 1));
  EXPECT_TRUE(grey.IsGrey());
  const int expected[] = {0, 50, 150, 200};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(IndexAt(grey, x, 0), expected[x]);

  // Black and white stays black and white: 0, 0.25, 0.75, 1 of white round to 0, 0, 1, 1.
  Image mono = MakeImage(2, 1, 1);
  mono.Palette()[1] = Bgr(255, 255, 255);
  SetIndex(mono, 1, 0, 1);
  ASSERT_TRUE(Resample(mono, 4, 1));
  const int bits[] = {0, 0, 1, 1};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(IndexAt(mono, x, 0), bits[x]);
}

}  // namespace
}  // namespace imagekit
