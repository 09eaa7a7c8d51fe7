/*
 * Checks the per-pixel icon effects: the truncated grey copy, the disabled look built from the
 * channel mean, the darker copy, DarkenRgb's factor range and null input. OnePixel and PixelOf
 * wrap a single ARGB32 pixel, so each case states its input and output colour directly. Every case
 * keeps its alpha.
 */
#include "app/controls/icon_effects.h"

#include <gtest/gtest.h>

namespace app {
namespace {

QImage OnePixel(QRgb argb) {
  QImage image(1, 1, QImage::Format_ARGB32);
  image.setPixel(0, 0, argb);
  return image;
}

QRgb PixelOf(const QImage& image) { return image.pixel(0, 0); }

struct PixelCase {
  QRgb in;
  QRgb out;
};

TEST(IconEffects, GreyCopyTruncatesTheWeightedSum) {
  const PixelCase cases[] = {
      {qRgba(23, 23, 23, 255), qRgba(22, 22, 22, 255)},        // just below 23: truncated
      {qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 255)},  // white stays white
      {qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 255)},              // black stays black
      {qRgba(255, 0, 0, 200), qRgba(76, 76, 76, 200)},         // 0.299 * 255 = 76.2, alpha kept
      {qRgba(0, 255, 0, 255), qRgba(149, 149, 149, 255)},      // 0.587 * 255 = 149.7
      {qRgba(0, 0, 255, 0), qRgba(29, 29, 29, 0)},             // 0.114 * 255 = 29.07, alpha 0 kept
  };
  for (const PixelCase& c : cases)
    EXPECT_EQ(PixelOf(MakeGreyIcon(OnePixel(c.in))), c.out) << std::hex << c.in;
}

TEST(IconEffects, DisabledLookIsTheChannelMeanWithWhiteAt254) {
  const PixelCase cases[] = {
      {qRgba(255, 255, 255, 255), qRgba(254, 254, 254, 255)},  // mean 255 becomes 254
      {qRgba(10, 20, 32, 128), qRgba(20, 20, 20, 128)},        // mean 20 (62 / 3), alpha kept
      {qRgba(0, 0, 0, 0), qRgba(0, 0, 0, 0)},                  // transparent black kept exactly
      {qRgba(1, 0, 0, 0), qRgba(1, 0, 0, 0)},                  // alpha 0 and mean 0: kept as it is
      {qRgba(1, 0, 0, 9), qRgba(0, 0, 0, 9)},                  // mean 0, not transparent: grey 0
      {qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 255)},              // opaque black: grey 0
      {qRgba(100, 200, 255, 7), qRgba(185, 185, 185, 7)},
  };
  for (const PixelCase& c : cases)
    EXPECT_EQ(PixelOf(BuildDisabledIcon(OnePixel(c.in))), c.out) << std::hex << c.in;
}

TEST(IconEffects, DarkerCopyKeepsThreeQuartersTruncated) {
  const PixelCase cases[] = {
      {qRgba(255, 255, 255, 255), qRgba(191, 191, 191, 255)},  // 255 - 63.75 = 191.25
      {qRgba(3, 5, 7, 90), qRgba(2, 3, 5, 90)},
      {qRgba(0, 0, 0, 255), qRgba(0, 0, 0, 255)},
  };
  for (const PixelCase& c : cases)
    EXPECT_EQ(PixelOf(MakeDarkerIcon(OnePixel(c.in))), c.out) << std::hex << c.in;
}

// Factors in (0, 1] scale each channel by 1 - factor, so 0.5 halves (200, 100, 50) to (100, 50,
// 25) and 1.0 gives black. A factor of 0, a negative factor or one above 1 returns the colour as
// it is, with alpha kept.
TEST(IconEffects, DarkenRgbLeavesColourForFactorsOutsideZeroToOne) {
  const QRgb colour = qRgba(200, 100, 50, 255);
  EXPECT_EQ(DarkenRgb(colour, 0.0), colour);
  EXPECT_EQ(DarkenRgb(colour, -0.5), colour);
  EXPECT_EQ(DarkenRgb(colour, 1.5), colour);
  EXPECT_EQ(DarkenRgb(colour, 1.0), qRgba(0, 0, 0, 255));
  EXPECT_EQ(DarkenRgb(colour, 0.5), qRgba(100, 50, 25, 255));
}

TEST(IconEffects, RampAndNullImages) {
  const GreyRamp& ramp = DisabledGreyRamp();
  EXPECT_EQ(ramp[0], 0xFFFFFFu);
  EXPECT_EQ(ramp[255], 0u);
  EXPECT_EQ(ramp[1], 0xFEFEFEu);
  EXPECT_TRUE(BuildDisabledIcon(QImage()).isNull());
  EXPECT_TRUE(MakeGreyIcon(QImage()).isNull());
  EXPECT_TRUE(MakeDarkerIcon(QImage()).isNull());
}

// A 3 x 2 image checks that every pixel is mapped and the size kept. The transparent pixel at (2,
// 1) stays (0, 0, 0, 0).
TEST(IconEffects, EveryPixelOfALargerIconIsMapped) {
  QImage icon(3, 2, QImage::Format_ARGB32);
  icon.fill(qRgba(23, 23, 23, 255));
  icon.setPixel(2, 1, qRgba(0, 0, 0, 0));
  const QImage grey = MakeGreyIcon(icon);
  ASSERT_EQ(grey.size(), icon.size());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      EXPECT_EQ(grey.pixel(x, y), (x == 2 && y == 1) ? qRgba(0, 0, 0, 0) : qRgba(22, 22, 22, 255));
}

}  // namespace
}  // namespace app
