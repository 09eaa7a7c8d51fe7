/*
 * Tests reading device-independent bitmaps (an information header, an optional colour table or
 * masks, then rows from the bottom up) into an Image. CreateFromDib always copies, while
 * ImportDibInPlace points the image at the caller's rows for a plain 24-bit page. MakeDib writes a
 * little-endian 40-byte header from a DibSpec and appends a tail, so each test states only the
 * fields it varies. The tests cover size and resolution, refusal with a reason and no image left
 * behind, 16- and 32-bit conversion, colour tables, core headers, run-length decoding, and bounds
 * on broken and random input.
 */
#include "engine/bitmap_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using imagekit::Image;
using imagekit::PaletteEntry;

// Little-endian, low byte first, as the header fields are stored. Put32 is two Put16 calls, low
// half first, so Put32(b, 0, 40) writes 40, 0, 0, 0.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}

// The defaults give a 4 x 2, 24-bit, uncompressed image with no colour count and no resolution.
// Tests list values in field order, so {4, 2, 8, 2} is 4 x 2 at 8 bits with compression 2.
struct DibSpec {
  int32_t width = 4;
  int32_t height = 2;
  int bits = 24;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  int32_t xPpm = 0;
  int32_t yPpm = 0;
};

// A 40-byte information header followed by `tail` (colour table, masks, pixels).
std::vector<uint8_t> MakeDib(const DibSpec& s, const std::vector<uint8_t>& tail) {
  // The offsets follow the standard 40-byte information header. The image-size field at 20 and the
  // important-colour count at 36 stay zero.
  std::vector<uint8_t> b(40, 0);
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(s.width));
  Put32(b, 8, uint32_t(s.height));
  Put16(b, 12, 1);
  Put16(b, 14, uint32_t(s.bits));
  Put32(b, 16, s.compression);
  Put32(b, 24, uint32_t(s.xPpm));
  Put32(b, 28, uint32_t(s.yPpm));
  Put32(b, 32, s.coloursUsed);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

// Entry i has blue, green and red all equal to i. Its fourth byte is 0x55, so a test can see that
// byte cleared on import.
std::vector<uint8_t> GreyTable(int entries) {
  std::vector<uint8_t> t;
  for (int i = 0; i < entries; ++i) t.insert(t.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0x55});
  return t;
}

// Both wrappers pass the whole vector; tests that need a short or invalid size call the engine
// directly.
bool Import(Image& image, const std::vector<uint8_t>& dib) {
  return engine::CreateFromDib(image, dib.data(), int(dib.size()));
}

bool ImportInPlace(Image& image, std::vector<uint8_t>& dib) {
  return engine::ImportDibInPlace(image, dib.data(), int(dib.size()));
}

TEST(BitmapImport, PageImageIsCopiedRowForRow) {
  // The page image of a 101 x 50 page: 304-byte rows, no colour table.
  const int rowBytes = 304;
  std::vector<uint8_t> rows(size_t(rowBytes) * 50);
  // The fill changes within each row and from one row to the next, so a swapped or shifted row
  // fails the memcmp.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7 + i / 304);
  const auto dib = MakeDib({101, 50, 24, 0, 0, 2835, 11811}, rows);
  Image image;
  ASSERT_TRUE(Import(image, dib));
  EXPECT_EQ(image.Width(), 101);
  EXPECT_EQ(image.Height(), 50);
  EXPECT_EQ(image.Bpp(), 24);
  EXPECT_EQ(image.RowBytes(), rowBytes);
  ASSERT_EQ(image.ImageBytes(), rows.size());
  EXPECT_EQ(std::memcmp(image.Bits(), rows.data(), rows.size()), 0);
  EXPECT_EQ(image.XDpi(), 72);
  EXPECT_EQ(image.YDpi(), 300);
}

TEST(BitmapImport, WritersImportWorksOnThePageRowsWhereTheyAre) {
  std::vector<uint8_t> rows(size_t(304) * 50);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = uint8_t(i * 7 + i / 304);
  auto page = MakeDib({101, 50, 24, 0, 0, 2835, 11811}, rows);
  Image image;
  ASSERT_TRUE(ImportInPlace(image, page));
  // The bits start right after the 40-byte header, since this page has no colour table.
  EXPECT_EQ(image.Bits(), page.data() + 40) << "no copy of the rows";
  EXPECT_EQ(image.RowBytes(), 304);
  EXPECT_EQ(image.ImageBytes(), rows.size());
  EXPECT_EQ(image.XDpi(), 72);
  EXPECT_EQ(image.YDpi(), 300);

  // Anything else is copied into an image of its own, as CreateFromDib copies it.
  std::vector<uint8_t> tail = GreyTable(256);
  tail.insert(tail.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  auto grey = MakeDib({4, 2, 8}, tail);
  // The image that pointed at page's rows is reused. An 8-bit grey picture is copied instead, so
  // its bits lie outside grey's buffer.
  ASSERT_TRUE(ImportInPlace(image, grey));
  EXPECT_TRUE(image.Bits() < grey.data() || image.Bits() >= grey.data() + grey.size());
  // Row 1 is the second 4-byte row, 5 6 7 8, so its fourth pixel is 8.
  EXPECT_EQ(image.Row(1)[3], 8);
  // A 256-entry table with red, green and blue equal in every entry makes the image grey.
  EXPECT_TRUE(image.IsGrey());
}

// Dpi is pixels a metre times 0.0254, rounded. For example, 3780 gives 96.01, so 96, and 23622
// gives 600. A zero resolution falls back to 72.
TEST(BitmapImport, PixelsPerMetreBecomeDpi) {
  const struct {
    int32_t ppm;
    int dpi;
  } cases[] = {{2835, 72}, {0, 72}, {3780, 96}, {11811, 300}, {23622, 600}};
  for (const auto& c : cases) {
    Image image;
    // A 1 x 1 24-bit image needs one 4-byte row, and that row is the whole tail.
    ASSERT_TRUE(Import(image, MakeDib({1, 1, 24, 0, 0, c.ppm, c.ppm}, std::vector<uint8_t>(4))));
    EXPECT_EQ(image.XDpi(), c.dpi) << c.ppm;
    EXPECT_EQ(image.YDpi(), c.dpi) << c.ppm;
  }
}

TEST(BitmapImport, RefusesBadHeadersAndLeavesNoImage) {
  const struct {
    const char* what;
    DibSpec spec;
    // The bytes after the header. For "rows run past the size", three 12-byte rows need 36 bytes
    // and only 35 are given.
    size_t tailBytes;
  } cases[] = {
      {"width 0", {0, 2, 24}, 64},
      {"height 0", {2, 0, 24}, 64},
      {"negative height (top-down)", {2, -2, 24}, 64},
      {"negative width", {-2, 2, 24}, 64},
      {"270 million bytes", {10000, 9000, 24}, 64},
      {"8 bits with 4-bit run length", {4, 2, 8, 2}, 2048},
      {"4 bits with 8-bit run length", {4, 2, 4, 1}, 2048},
      {"32 bits with run length", {4, 2, 32, 1}, 64},
      {"1 bit bit fields", {4, 2, 1, 3}, 64},
      {"unknown depth", {4, 2, 7}, 64},
      {"rows run past the size", {4, 3, 24}, 12 * 3 - 1},
      {"colour table past the size", {4, 1, 8, 0, 256}, 100},
      {"huge colour count", {4, 1, 8, 0, 0xFFFFFFFF}, 100},
  };
  for (const auto& c : cases) {
    for (bool inPlace : {false, true}) {
      Image image;
      // Each case goes through both imports, starting from an image that holds a 3 x 3 picture.
      // The image must end invalid with a reason set.
      ASSERT_TRUE(image.Create(3, 3, 24));  // a previous page is released either way
      auto dib = MakeDib(c.spec, std::vector<uint8_t>(c.tailBytes));
      EXPECT_FALSE(inPlace ? ImportInPlace(image, dib) : Import(image, dib)) << c.what;
      EXPECT_FALSE(image.IsValid()) << c.what;
      EXPECT_FALSE(image.LastError().empty()) << c.what;
    }
  }
  Image image;
  // Cases outside the table: a null pointer, a size shorter than the 40-byte header, and a
  // negative size.
  EXPECT_FALSE(engine::CreateFromDib(image, nullptr, 100));
  const auto dib = MakeDib({4, 2, 24}, std::vector<uint8_t>(24));
  EXPECT_FALSE(engine::CreateFromDib(image, dib.data(), 39)) << "header cut short";
  EXPECT_FALSE(engine::CreateFromDib(image, dib.data(), -1));
}

TEST(BitmapImport, RefusalReasons) {
  // Each refusal leaves its own message in LastError. At 8 bits, compression 2 is "not supported",
  // while at 32 bits compression 1 is "unknown".
  Image image;
  EXPECT_FALSE(Import(image, MakeDib({10000, 9000, 24}, {})));
  EXPECT_EQ(image.LastError(), "CXIMAGE_MAX_MEMORY exceeded");
  EXPECT_FALSE(Import(image, MakeDib({4, 2, 8, 2}, GreyTable(256))));
  EXPECT_EQ(image.LastError(), "compression type not supported");
  EXPECT_FALSE(Import(image, MakeDib({4, 2, 32, 1}, std::vector<uint8_t>(32))));
  EXPECT_EQ(image.LastError(), "unknown compression");
  EXPECT_FALSE(Import(image, MakeDib({0, 2, 24}, {})));
  EXPECT_EQ(image.LastError(), "CxImage::Create : width and height must be greater than zero");
  // The size is refused before the pixel coding.
  EXPECT_FALSE(Import(image, MakeDib({0, 2, 8, 2}, GreyTable(256))));
  EXPECT_EQ(image.LastError(), "CxImage::Create : width and height must be greater than zero");
  // 20000 x 20000 at 32 bits is 1.6 billion bytes. The size is refused before the compression is
  // looked at.
  EXPECT_FALSE(Import(image, MakeDib({20000, 20000, 32, 1}, {})));
  EXPECT_EQ(image.LastError(), "CXIMAGE_MAX_MEMORY exceeded");
  // One pixel a row in 268 million run-length rows: each row takes 4 bytes, about 1 GiB.
  EXPECT_FALSE(Import(image, MakeDib({1, 268000000, 8, 1}, GreyTable(256))));
  EXPECT_EQ(image.LastError(), "CXIMAGE_MAX_MEMORY exceeded");
}

// Each 5-bit channel moves up three bits, so 31 becomes 248; the 6-bit green of 5-6-5 moves up
// two, so 63 becomes 252. PaletteEntry lists blue first, so the red 0x7C00 reads {0, 0, 248}.
TEST(BitmapImport, SixteenBitPixelsBecomeTrueColour) {
  // One row of two pixels: 5-5-5 without masks, or 5-6-5 through bit fields.
  const struct {
    const char* what;
    uint32_t compression;
    std::vector<uint32_t> masks;
    uint16_t pixel;
    PaletteEntry expected;
  } cases[] = {
      {"white 5-5-5", 0, {}, 0x7FFF, {248, 248, 248, 0}},
      {"red 5-5-5", 0, {}, 0x7C00, {0, 0, 248, 0}},
      {"blue 5-5-5 under run-length compression", 1, {}, 0x001F, {248, 0, 0, 0}},
      {"white 5-6-5", 3, {0xF800, 0x07E0, 0x001F}, 0xFFFF, {248, 252, 248, 0}},
      {"green 5-6-5", 3, {0xF800, 0x07E0, 0x001F}, 0x07E0, {0, 252, 0, 0}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> tail;
    // Each mask is a 32-bit little-endian word with only its low two bytes set. The row that
    // follows holds two 16-bit pixels, and the second is zero.
    for (uint32_t m : c.masks) tail.insert(tail.end(), {uint8_t(m), uint8_t(m >> 8), 0, 0});
    tail.insert(tail.end(), {uint8_t(c.pixel), uint8_t(c.pixel >> 8), 0, 0});
    Image image;
    // Compression 1 on a 16-bit image is accepted, and the pixels are read as plain ones.
    ASSERT_TRUE(Import(image, MakeDib({2, 1, 16, c.compression}, tail))) << c.what;
    EXPECT_EQ(image.Bpp(), 24);
    EXPECT_EQ(image.PixelColor(0, 0), c.expected) << c.what;
    EXPECT_EQ(image.PixelColor(1, 0), (PaletteEntry{0, 0, 0, 0})) << c.what;
  }
}

TEST(BitmapImport, ThirtyTwoBitPixels) {
  Image image;
  // Blue, green, red, unused.
  ASSERT_TRUE(Import(image, MakeDib({1, 1, 32, 0}, {10, 20, 30, 99})));
  EXPECT_EQ(image.PixelColor(0, 0), (PaletteEntry{10, 20, 30, 0}));
  // Bit fields with red in the lowest byte and blue in the third.
  ASSERT_TRUE(Import(image, MakeDib({1, 1, 32, 3}, {0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF, 0, /*pixel*/ 10,
                                                    20, 30, 99})));
  // The red mask picks the lowest byte, 10, and the blue mask the third, 30, so the entry reads
  // blue 30, green 20, red 10.
  EXPECT_EQ(image.PixelColor(0, 0), (PaletteEntry{30, 20, 10, 0}));
}

TEST(BitmapImport, ColourTableOfColoursUsed) {
  // 16 entries: rows begin 64 bytes after the header, the other 240 entries stay black.
  std::vector<uint8_t> tail = GreyTable(16);
  // Scales each grey level by ten and leaves the 0x55 fourth bytes alone; entry 15 becomes 150.
  for (auto& e : tail) e = e == 0x55 ? 0x55 : uint8_t(e * 10);
  tail.insert(tail.end(), {15, 3, 0, 7});  // one row of four indices
  Image image;
  // With coloursUsed at 16 the table holds only 16 four-byte entries, so the rows start 64 bytes
  // after the header.
  ASSERT_TRUE(Import(image, MakeDib({4, 1, 8, 0, 16}, tail)));
  EXPECT_EQ(image.Bpp(), 8);
  EXPECT_EQ(image.Palette()[15], (PaletteEntry{150, 150, 150, 0})) << "fourth byte cleared";
  for (int i = 16; i < 256; ++i) ASSERT_EQ(image.Palette()[i], PaletteEntry{}) << i;
  EXPECT_EQ(image.PixelIndex(0, 0), 15);
  EXPECT_EQ(image.PixelIndex(3, 0), 7);
}

TEST(BitmapImport, OneAndFourBitRowsAreCopied) {
  Image image;
  // A two-entry table, black then white, then one padded row. Bits 101 at the top of the first
  // byte give pixels 1, 0, 1, most significant bit first.
  std::vector<uint8_t> tail = {0, 0, 0, 0, 255, 255, 255, 0, 0b10100000, 0, 0, 0};
  ASSERT_TRUE(Import(image, MakeDib({3, 1, 1}, tail)));
  EXPECT_EQ(image.Bpp(), 1);
  EXPECT_EQ(image.PixelIndex(0, 0), 1);
  EXPECT_EQ(image.PixelIndex(1, 0), 0);
  EXPECT_EQ(image.PixelIndex(2, 0), 1);
  tail = GreyTable(16);
  // 0x12 0x30 holds the nibbles 1, 2, 3, high nibble first.
  tail.insert(tail.end(), {0x12, 0x30, 0, 0});
  ASSERT_TRUE(Import(image, MakeDib({3, 1, 4}, tail)));
  EXPECT_EQ(image.PixelIndex(0, 0), 1);
  EXPECT_EQ(image.PixelIndex(1, 0), 2);
  EXPECT_EQ(image.PixelIndex(2, 0), 3);
}

TEST(BitmapImport, CoreHeaderWithThreeByteColourTable) {
  // A 12-byte core header: the size, then 16-bit width, height, planes and bit count. Its colour
  // table has three bytes an entry.
  std::vector<uint8_t> dib = {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 1, 0};  // 2 x 1, 1 bit
  dib.insert(dib.end(), {10, 20, 30, 40, 50, 60});                   // two 3-byte entries
  // The top bits 01 give pixel 0 index 0 and pixel 1 index 1.
  dib.insert(dib.end(), {0b01000000, 0, 0, 0});
  Image image;
  ASSERT_TRUE(Import(image, dib));
  EXPECT_EQ(image.Width(), 2);
  EXPECT_EQ(image.Palette()[0], (PaletteEntry{10, 20, 30, 0}));
  EXPECT_EQ(image.Palette()[1], (PaletteEntry{40, 50, 60, 0}));
  EXPECT_EQ(image.PixelIndex(1, 0), 1);
}

TEST(BitmapImport, TrueColourWithCompressionStaysBlack) {
  Image image;
  // 24 bits with compression 1 and no data still imports, and every byte is left zero.
  ASSERT_TRUE(Import(image, MakeDib({2, 2, 24, 1}, {})));
  for (size_t i = 0; i < image.ImageBytes(); ++i) ASSERT_EQ(image.Bits()[i], 0);
}

TEST(BitmapImport, RunLengthEightBit) {
  // 6 x 3: bottom row "5 5 5 | abs 1 2 3", delta (1, 1) onto the top row, run "9 9", end.
  const std::vector<uint8_t> data = {3, 5, 0, 3, 1, 2, 3, 0,  // run, absolute run padded
                                     0, 0,                    // end of line
                                     0, 2, 1, 1,              // delta: x + 1, y + 1
                                     2, 9, 0, 1};             // run, end of bitmap
  std::vector<uint8_t> tail = GreyTable(256);
  tail.insert(tail.end(), data.begin(), data.end());
  Image image;
  ASSERT_TRUE(Import(image, MakeDib({6, 3, 8, 1}, tail)));
  // y = 0 is the first row decoded. End of line moves to (0, 1), and the delta moves on to (1, 2),
  // where the run of two 9s lands. Row 1 is skipped and stays 0.
  const std::vector<std::vector<int>> expected = {{5, 5, 5, 1, 2, 3}, {0, 0, 0, 0, 0, 0}, {0, 9, 9, 0, 0, 0}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(image.PixelIndex(x, y), expected[y][x]) << x << "," << y;
  }
}

TEST(BitmapImport, RunLengthFourBit) {
  // 6 x 1: a run of 3 alternating 1 and 2, then an absolute run of 3 (nibbles 7, 8, 9).
  std::vector<uint8_t> tail = GreyTable(16);
  // The run of 3 with 0x12 alternates the nibbles 1, 2, 1. Then 0 3 starts an absolute run of
  // three nibbles from 0x78 0x90, and 0 1 ends the bitmap.
  tail.insert(tail.end(), {3, 0x12, 0, 3, 0x78, 0x90, 0, 1});
  Image image;
  ASSERT_TRUE(Import(image, MakeDib({6, 1, 4, 2}, tail)));
  const int expected[] = {1, 2, 1, 7, 8, 9};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(image.PixelIndex(x, 0), expected[x]) << x;
}

TEST(BitmapImport, BrokenRunLengthDataStaysInsideTheImage) {
  const struct {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"run past the row end", {255, 7, 0, 0, 255, 8}},
      {"delta past the image", {0, 2, 255, 255, 4, 4}},
      {"delta far right then a run", {0, 2, 250, 0, 0, 2, 250, 0, 10, 3}},
      {"absolute run past the input", {0, 200, 1, 2, 3}},
      {"no end-of-bitmap code", {2, 1}},
      {"end of line past the top", {0, 0, 0, 0, 0, 0, 0, 0, 3, 3}},
      {"cut after the escape", {0}},
      {"cut inside a delta", {0, 2, 1}},
  };
  for (const auto& c : cases) {
    for (int bits : {4, 8}) {
      std::vector<uint8_t> tail = GreyTable(1 << bits);
      tail.insert(tail.end(), c.data.begin(), c.data.end());
      Image image;
      // 4-bit data uses compression 2 and 8-bit data compression 1. Every case must still import
      // at its 3-pixel width, so broken data is clipped or cut off rather than refused.
      EXPECT_TRUE(Import(image, MakeDib({3, 2, bits, bits == 8 ? 1u : 2u}, tail))) << c.what;
      EXPECT_EQ(image.Width(), 3) << c.what;
    }
  }
}

TEST(BitmapImport, RandomInputNeverReadsOrWritesOutside) {
  // Random headers and data at every cut: the sanitizer build catches any stray access.
  std::mt19937 random(1234);
  for (int round = 0; round < 3000; ++round) {
    DibSpec spec;
    const int depths[] = {1, 4, 8, 16, 24, 32, 0, 2};
    // Depths 0 and 2 and compressions up to 4 are included, so unsupported headers turn up
    // alongside valid ones. Widths and heights run from -2 to 37.
    spec.bits = depths[random() % 8];
    spec.compression = random() % 5;
    spec.width = int32_t(random() % 40) - 2;
    spec.height = int32_t(random() % 40) - 2;
    spec.coloursUsed = random() % 3 == 0 ? random() % 300 : 0;
    std::vector<uint8_t> tail(random() % 1500);
    // About one byte in four is zero, so the escape codes of run-length data come up often.
    for (auto& b : tail) b = uint8_t(random() % 4 == 0 ? 0 : random());
    std::vector<uint8_t> dib = MakeDib(spec, tail);
    // Every seventh round the header size is overwritten: sometimes with 12, the core size,
    // otherwise with any value under 200.
    if (round % 7 == 0) Put32(dib, 0, random() % 4 == 0 ? 12 : uint32_t(random() % 200));
    const int size = int(random() % (dib.size() + 1));
    // An exact-size copy so that any read past `size` is outside the allocation.
    std::vector<uint8_t> exact(dib.begin(), dib.begin() + size);
    Image image;
    // When the cut leaves nothing, the exact copy is empty, so the full buffer is passed with size
    // 0 instead.
    engine::CreateFromDib(image, exact.empty() ? dib.data() : exact.data(), size);
    // A successful import must give a positive width and height.
    if (image.IsValid()) {
      ASSERT_GT(image.Width(), 0);
      ASSERT_GT(image.Height(), 0);
    }
  }
}

}  // namespace
