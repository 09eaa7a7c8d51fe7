/*
 * Tests grey conversion, octree colour quantisation and bit-depth reduction on small images. Most
 * cases build one pixel per colour in a single row with RowOf. They then run ConvertToGrey,
 * OctreeQuantiser or DecreaseBpp and check the resulting indices, palettes and depths. The
 * quantiser must see ProcessImage before BuildColourTable, and Quantise keeps that order. Several
 * cases pin exact rounding and tie-breaking, so a change to the arithmetic shows up here.
 */
#include "imagekit/colour_reduction.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "test_images.h"

namespace imagekit {
namespace {

using test::ColourAt;
using test::IndexAt;
using test::MakeImage;
using test::SetColour;
using test::SetIndex;

// PaletteEntry stores blue, green, red, then a fourth byte kept at 0, so this helper takes red
// first to let the cases read as ordinary RGB.
PaletteEntry Rgb(int red, int green, int blue) {
  return PaletteEntry{uint8_t(blue), uint8_t(green), uint8_t(red), 0};
}

// One pixel per colour, in one row.
Image RowOf(const std::vector<PaletteEntry>& colours) {
  Image image = MakeImage(int(colours.size()), 1, 24);
  for (size_t i = 0; i < colours.size(); ++i) SetColour(image, int(i), 0, colours[i]);
  return image;
}

// BuildColourTable writes no more than tableSize entries and returns how many it wrote, so the
// vector is cut to that count. A ProcessImage failure is recorded without stopping the test.
std::vector<PaletteEntry> Quantise(const Image& image, int maxColours, int colourBits, int tableSize = 256) {
  OctreeQuantiser quantiser(maxColours, colourBits);
  EXPECT_TRUE(quantiser.ProcessImage(image));
  std::vector<PaletteEntry> table(static_cast<size_t>(tableSize));
  table.resize(size_t(quantiser.BuildColourTable(table.data(), tableSize)));
  return table;
}

// The expected levels equal (306 r + 601 g + 117 b) / 1024 rounded down; the weights sum to 1024,
// so white stays 255. Examples: red 4 gives 1224 / 1024 = 1, red 3 gives 918 / 1024 = 0, and
// (200,100,50) gives 127150 / 1024 = 124.
TEST(ConvertToGrey, WeighsChannels306_601_117AndRoundsDown) {
  struct Case {
    PaletteEntry colour;
    int level;
  };
  const Case cases[] = {
      {Rgb(0, 0, 0), 0},        {Rgb(255, 255, 255), 255}, {Rgb(255, 0, 0), 76}, {Rgb(0, 255, 0), 149},
      {Rgb(0, 0, 255), 29},     {Rgb(1, 1, 1), 1},         {Rgb(3, 0, 0), 0},    {Rgb(128, 128, 127), 127},
      {Rgb(200, 100, 50), 124}, {Rgb(4, 0, 0), 1},
  };
  std::vector<PaletteEntry> colours;
  for (const Case& c : cases) colours.push_back(c.colour);
  Image image = RowOf(colours);
  ASSERT_TRUE(ConvertToGrey(image));
  EXPECT_EQ(image.Bpp(), 8);
  EXPECT_TRUE(image.IsGrey());
  for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(IndexAt(image, int(i), 0), cases[i].level) << i;
}

// Untouched pixels hold index 0 and so read palette entry 0 (red, level 76). Pixel (3,1) reads
// entry 1 (green, level 149). Only indices 0 and 1 are used, so the case holds for 1-bit images
// too, and the resolution must survive the conversion.
TEST(ConvertToGrey, PaletteImagesGoThroughTheirPalette) {
  for (int bpp : {1, 4, 8}) {
    Image image = MakeImage(5, 2, bpp);
    image.Palette()[0] = Rgb(255, 0, 0);
    image.Palette()[1] = Rgb(0, 255, 0);
    SetIndex(image, 3, 1, 1);
    image.SetXDpi(300);
    ASSERT_TRUE(ConvertToGrey(image));
    EXPECT_EQ(image.Bpp(), 8);
    EXPECT_TRUE(image.IsGrey());
    EXPECT_EQ(image.XDpi(), 300);
    EXPECT_EQ(IndexAt(image, 0, 0), 76) << bpp;
    EXPECT_EQ(IndexAt(image, 3, 1), 149) << bpp;
  }
}

TEST(ConvertToGrey, RefusesAnEmptyImage) {
  Image image;
  EXPECT_FALSE(ConvertToGrey(image));
  EXPECT_FALSE(image.LastError().empty());
}

// Each case gives the number of table entries produced. A maxColours below the distinct count
// still leaves 10 leaves for ten colours. With 7 bits, two neighbouring grey levels fall into one
// leaf, so the 256-step ramp gives 128.
TEST(OctreeQuantiser, LeafCounts) {
  std::vector<PaletteEntry> ramp;
  for (int i = 0; i < 256; ++i) ramp.push_back(Rgb(i, i, i));
  const std::vector<PaletteEntry> ten = {Rgb(1, 2, 3),       Rgb(200, 0, 0),  Rgb(0, 200, 0), Rgb(0, 0, 200),
                                         Rgb(9, 9, 9),       Rgb(90, 9, 9),   Rgb(9, 90, 9),  Rgb(9, 9, 90),
                                         Rgb(250, 250, 250), Rgb(128, 64, 32)};
  struct Case {
    const char* name;
    const std::vector<PaletteEntry>& colours;
    int maxColours, colourBits, tableSize, leaves;
  };
  const Case cases[] = {
      {"ten colours fit in 16", ten, 16, 8, 256, 10},
      {"fewer than 16 allowed still keeps 16 leaves", ten, 2, 8, 256, 10},
      {"table size limits what is written", ten, 16, 8, 4, 4},
      {"7 bits pair up the grey levels", ramp, 256, 7, 256, 128},
      {"8 bits keep every grey level", ramp, 256, 8, 256, 256},
      {"4 bits keep 16 grey levels", ramp, 256, 4, 256, 16},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Quantise(RowOf(c.colours), c.maxColours, c.colourBits, c.tableSize).size(), size_t(c.leaves))
        << c.name;
  }
  // A rich image never yields more than the maximum.
  Image rich = MakeImage(256, 256, 24);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) SetColour(rich, x, y, Rgb(x, y, (x * y) & 255));
  EXPECT_LE(Quantise(rich, 16, 8).size(), 16u);
  EXPECT_LE(Quantise(rich, 256, 7).size(), 256u);
  EXPECT_GE(Quantise(rich, 256, 7).size(), 200u);
}

// Levels 2k and 2k+1 share a leaf, and their mean (4k + 1) / 2 rounds down to 2k.
TEST(OctreeQuantiser, SevenBitGreysAverageEachPairDownward) {
  std::vector<PaletteEntry> ramp;
  for (int i = 0; i < 256; ++i) ramp.push_back(Rgb(i, i, i));
  const std::vector<PaletteEntry> table = Quantise(RowOf(ramp), 256, 7);
  ASSERT_EQ(table.size(), 128u);
  for (int k = 0; k < 128; ++k)
    EXPECT_EQ(table[size_t(k)], Rgb(2 * k, 2 * k, 2 * k)) << k;  // (2k + 2k+1) / 2
}

TEST(OctreeQuantiser, MergesTheNewestDeepestNodeAndListsLeavesDepthFirst) {
  // Thirteen greys, then two pairs that each share a node on the deepest level. The 17th
  // leaf forces one merge: of the pair added last, (255,255,254) with three (255,255,255).
  std::vector<PaletteEntry> colours;
  // 13 greys plus (0,0,0), (0,0,1), (255,255,254) and (255,255,255) make 17 distinct colours. The
  // three repeats of white give that leaf a count of 3, which weights the merged mean.
  for (int k = 1; k <= 13; ++k) colours.push_back(Rgb(16 * k, 16 * k, 16 * k));
  colours.push_back(Rgb(0, 0, 0));
  colours.push_back(Rgb(0, 0, 1));
  colours.push_back(Rgb(255, 255, 254));
  for (int i = 0; i < 3; ++i) colours.push_back(Rgb(255, 255, 255));
  const std::vector<PaletteEntry> table = Quantise(RowOf(colours), 16, 8);
  std::vector<PaletteEntry> expected = {Rgb(0, 0, 0), Rgb(0, 0, 1)};
  for (int k = 1; k <= 13; ++k) expected.push_back(Rgb(16 * k, 16 * k, 16 * k));
  expected.push_back(Rgb(255, 255, 254));  // blue (254 + 3 * 255) / 4 rounded down
  EXPECT_EQ(table, expected);
}

// Only palette entries that pixels actually use reach the table, so entries 0 and the other unused
// slots do not appear.
TEST(OctreeQuantiser, PaletteImagesAddTheirColours) {
  Image image = MakeImage(4, 1, 4);
  image.Palette()[2] = Rgb(10, 20, 30);
  image.Palette()[5] = Rgb(40, 50, 60);
  SetIndex(image, 0, 0, 2);
  SetIndex(image, 1, 0, 5);
  SetIndex(image, 2, 0, 5);
  SetIndex(image, 3, 0, 2);
  EXPECT_EQ(Quantise(image, 16, 8), (std::vector<PaletteEntry>{Rgb(10, 20, 30), Rgb(40, 50, 60)}));
  Image empty;
  OctreeQuantiser quantiser(16, 8);
  EXPECT_FALSE(quantiser.ProcessImage(empty));
}

// 4096 × 4096 pixels cover all 16777216 colours. p[0..2] are blue, green, red to match the
// PaletteEntry order, and the loop below decodes the same layout.
TEST(DecreaseBpp, OneBitIsTheThreshold383OverEveryColour) {
  // Every 24-bit colour once: white exactly when red + green + blue >= 383.
  Image image = MakeImage(4096, 4096, 24);
  for (int y = 0; y < 4096; ++y) {
    uint8_t* p = image.Row(y);
    for (int x = 0; x < 4096; ++x, p += 3) {
      const uint32_t colour = uint32_t(y) * 4096 + uint32_t(x);
      p[0] = uint8_t(colour);
      p[1] = uint8_t(colour >> 8);
      p[2] = uint8_t(colour >> 16);
    }
  }
  ASSERT_TRUE(DecreaseBpp(image, 1, nullptr, 2));
  ASSERT_EQ(image.Bpp(), 1);
  EXPECT_EQ(image.Palette()[0], Rgb(0, 0, 0));
  EXPECT_EQ(image.Palette()[1], Rgb(255, 255, 255));
  int wrong = 0;
  for (int y = 0; y < 4096; ++y) {
    for (int x = 0; x < 4096; ++x) {
      const uint32_t colour = uint32_t(y) * 4096 + uint32_t(x);
      const int sum = int(colour & 255) + int((colour >> 8) & 255) + int(colour >> 16);
      wrong += image.PixelIndex(x, y) != (sum >= 383 ? 1 : 0);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// The sums are 383, 382, 383, 255, 510 and 383, which puts each case on one side of the threshold.
TEST(DecreaseBpp, OneBitEdgeColours) {
  struct Case {
    PaletteEntry colour;
    int index;
  };
  const Case cases[] = {{Rgb(128, 128, 127), 1}, {Rgb(128, 127, 127), 0}, {Rgb(127, 128, 128), 1},
                        {Rgb(0, 0, 255), 0},     {Rgb(255, 255, 0), 1},   {Rgb(191, 192, 0), 1}};
  std::vector<PaletteEntry> colours;
  for (const Case& c : cases) colours.push_back(c.colour);
  Image image = RowOf(colours);
  ASSERT_TRUE(DecreaseBpp(image, 1, nullptr, 2));
  for (size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(IndexAt(image, int(i), 0), cases[i].index) << i;

  // A grey page: level 127 sums to 381, level 128 to 384.
  Image grey = MakeImage(2, 1, 8);
  grey.SetGreyPalette();
  SetIndex(grey, 0, 0, 127);
  SetIndex(grey, 1, 0, 128);
  ASSERT_TRUE(DecreaseBpp(grey, 1, nullptr, 2));
  EXPECT_EQ(IndexAt(grey, 0, 0), 0);
  EXPECT_EQ(IndexAt(grey, 1, 0), 1);
}

// Entries 4 to 15 stay zero and count as black whenever the colour count reaches them. (4,4,4) is
// 4 per channel from black but 6 from (10,10,10), so entry 4 wins. With count 4 the zero entries
// are out of reach and black maps to entry 0.
TEST(DecreaseBpp, NearestEntryTiesAndZeroedEntries) {
  std::vector<PaletteEntry> table(16);  // zeroed past the first entries, as the writer allocates it
  table[0] = Rgb(10, 10, 10);
  table[1] = Rgb(10, 10, 10);
  table[2] = Rgb(20, 20, 20);
  table[3] = Rgb(200, 200, 200);
  struct Case {
    const char* name;
    PaletteEntry colour;
    int count;
    int index;
  };
  const Case cases[] = {
      {"exact match, first of duplicates", Rgb(10, 10, 10), 16, 0},
      {"equal distance keeps the earlier entry", Rgb(15, 15, 15), 16, 0},
      {"strictly nearer later entry wins", Rgb(16, 16, 16), 16, 2},
      {"zeroed entries take part", Rgb(0, 0, 0), 16, 4},
      {"zeroed entry nearer than a used one", Rgb(4, 4, 4), 16, 4},
      {"search stops at the colour count", Rgb(0, 0, 0), 4, 0},
      {"far colour", Rgb(255, 250, 190), 16, 3},
  };
  for (const Case& c : cases) {
    // Two pixels in the row; only the second is checked.
    Image image = RowOf({c.colour, c.colour});
    ASSERT_TRUE(DecreaseBpp(image, 4, table.data(), c.count));
    EXPECT_EQ(image.Bpp(), 4);
    EXPECT_EQ(IndexAt(image, 1, 0), c.index) << c.name;
    // Palette entry 3 holds the table's (200,200,200) only when the colour count includes it.
    EXPECT_EQ(image.Palette()[3], c.count > 3 ? Rgb(200, 200, 200) : Rgb(0, 0, 0)) << c.name;
  }
}

// Table entries are 0, 2, …, 254 after quantising.
TEST(DecreaseBpp, GreyPageTo8BitsKeepsAtMost128Levels) {
  // The writer's 8-bit grey road: grey conversion, quantiser (256, 7), DecreaseBpp(8).
  Image image = MakeImage(256, 3, 24);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 3; ++y) SetColour(image, x, y, Rgb(x, x, x));
  ASSERT_TRUE(ConvertToGrey(image));
  std::vector<PaletteEntry> table(256);
  OctreeQuantiser quantiser(256, 7);
  ASSERT_TRUE(quantiser.ProcessImage(image));
  EXPECT_EQ(quantiser.BuildColourTable(table.data(), 256), 128);
  ASSERT_TRUE(DecreaseBpp(image, 8, table.data(), 256));
  ASSERT_EQ(image.Bpp(), 8);
  std::set<int> levels;
  for (int x = 0; x < 256; ++x) {
    const PaletteEntry c = ColourAt(image, x, 1);
    levels.insert(c.red);
    // Level 255 maps to 254, at distance 1.
    EXPECT_EQ(c, Rgb(x & ~1, x & ~1, x & ~1)) << x;  // odd levels tie between neighbours: the lower wins
  }
  EXPECT_EQ(levels.size(), 128u);
  // The table vector is zero-filled past the 128 entries that were built. DecreaseBpp is given all
  // 256, so those zeros reach the palette.
  for (int i = 128; i < 256; ++i) EXPECT_EQ(image.Palette()[size_t(i)], Rgb(0, 0, 0));
}

TEST(DecreaseBpp, StandardPaletteAndRefusals) {
  Image image = RowOf({Rgb(0, 0, 0), Rgb(130, 130, 130), Rgb(255, 255, 255)});
  // A null table with count 0 selects a standard 16-entry palette, here checked to end at white.
  ASSERT_TRUE(DecreaseBpp(image, 4, nullptr, 0));
  EXPECT_EQ(image.Palette()[15], Rgb(255, 255, 255));
  EXPECT_EQ(IndexAt(image, 1, 0), 8);  // entries step by 17: entry 8 (136) is nearest to 130
  EXPECT_EQ(IndexAt(image, 2, 0), 15);

  Image other = RowOf({Rgb(1, 2, 3)});
  PaletteEntry one[1] = {Rgb(1, 2, 3)};
  // Depth 2 is refused, as is a non-null table with count 0. After a refusal the image keeps 24
  // bits and records an error message.
  EXPECT_FALSE(DecreaseBpp(other, 2, one, 1));
  EXPECT_FALSE(DecreaseBpp(other, 8, one, 0));
  EXPECT_EQ(other.Bpp(), 24);
  EXPECT_FALSE(other.LastError().empty());
  Image empty;
  EXPECT_FALSE(DecreaseBpp(empty, 8, one, 1));
}

}  // namespace
}  // namespace imagekit
