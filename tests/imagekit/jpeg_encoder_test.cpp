/*
 * Tests the JPEG encoder in two ways: it parses the marker segments up to the first scan, and it
 * compares ImageMagick's decoding within a tolerance. The coding choice must set the frame marker
 * and whether standard Huffman tables are kept. Only the grey ramp may become one component, the
 * resolution must survive, and quality must be clamped.
 */
#include <map>
#include <utility>

#include "encoder_checks.h"

namespace imagekit::test {
namespace {

// What the headers of a JPEG file say up to its first scan.
struct JpegHeaders {
  int frameMarker = 0;  // 0xC0 baseline, 0xC2 progressive
  int components = 0;
  std::map<std::pair<int, int>, int> huffmanSymbols;  // (class, id) -> symbol count
};

// Segments are walked from offset 2. Each one is 0xFF, a marker byte and a big-endian length that
// counts itself but not the marker, so the next segment starts 2 + length further on. The walk
// stops at the first scan, at a byte that is not 0xFF, or at a segment that runs past the end.
JpegHeaders ReadJpegHeaders(const std::vector<uint8_t>& file) {
  JpegHeaders headers;
  size_t pos = 2;  // after SOI
  while (pos + 4 <= file.size() && file[pos] == 0xFF) {
    const int marker = file[pos + 1];
    const size_t length = size_t(file[pos + 2]) << 8 | file[pos + 3];
    const uint8_t* body = file.data() + pos + 4;
    if (pos + 2 + length > file.size()) break;
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      headers.frameMarker = marker;
      // The frame body holds precision, height and width before the component count at offset 5.
      headers.components = body[5];
    } else if (marker == 0xC4) {
      // Each table is one class/id byte, then 16 counts of codes per length, then as many symbols
      // as the counts add up to. A full luminance AC table of 162 symbols moves at forward by 179.
      for (size_t at = 0; at + 17 <= length - 2;) {
        int symbols = 0;
        for (int i = 1; i <= 16; ++i) symbols += body[at + i];
        headers.huffmanSymbols[{body[at] >> 4, body[at] & 15}] = symbols;
        at += 17 + size_t(symbols);
      }
    } else if (marker == 0xDA) {
      break;
    }
    pos += 2 + length;
  }
  return headers;
}

// JPEG drops detail and halves the chroma resolution, so pixels are compared on smooth
// pictures, where a flipped, swapped or shifted picture is still far off.
Image MakeSmoothImage(Kind kind) {
  Image image = MakeImage(kind);
  const int colours = image.Bpp() == 24 ? 0 : 1 << image.Bpp();
  // The grey ramp keeps its own palette. Every other palette becomes a smooth ramp, so entry 1 of
  // 16 gets level 17.
  for (int i = 0; i < colours && kind != Kind::Grey256; ++i) {
    const int level = i * 255 / (colours - 1);
    image.Palette()[size_t(i)] =
        PaletteEntry{uint8_t(level), uint8_t(255 - level), uint8_t(level / 2 + 60), 0};
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (colours == 0) {
        uint8_t* p = image.Row(y) + 3 * x;
        p[0] = uint8_t(x * 6);
        p[1] = uint8_t(y * 18);
        p[2] = uint8_t(200 - (x + y) * 4);
      } else {
        // Indices scale with x + 2y over its largest value, 36 + 24 = 60, so only the far corner
        // reaches the last entry. At 1 bit, only that corner gets index 1.
        image.SetPixelIndex(x, y, uint8_t((x + 2 * y) * (colours - 1) / (kWidth - 1 + 2 * (kHeight - 1))));
      }
    }
  }
  return image;
}

TEST(JpegEncoder, CodingSelectsTheFrameTypeAndHuffmanTables) {
  // The standard luminance AC table lists all 162 symbols; an optimised one only the
  // symbols the picture uses.
  struct Case {
    JpegCoding coding;
    int frameMarker;
    bool standardTables;
  };
  const Case cases[] = {
      {JpegCoding::Progressive, 0xC2, false},
      {JpegCoding::Baseline, 0xC0, true},
      {JpegCoding::BaselineOptimised, 0xC0, false},
  };
  const Image image = MakeSmoothImage(Kind::TrueColour);
  fenwolde::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.coding));
    const std::string path = Save(dir, "page.jpg", [&](std::FILE* f) {
      return WriteJpeg(image, f, {75, c.coding});
    });
    const JpegHeaders headers = ReadJpegHeaders(ReadBytes(path));
    EXPECT_EQ(headers.frameMarker, c.frameMarker);
    // Progressive coding is skipped here because the reader stops at the first scan and only
    // counts tables written before it.
    if (c.coding != JpegCoding::Progressive) {
      ASSERT_TRUE(headers.huffmanSymbols.count({1, 0}));
      EXPECT_EQ(headers.huffmanSymbols.at({1, 0}) == 162, c.standardTables);
    }
    EXPECT_LT(MeanDifference(DecodeRgb(path), ExpectedRgb(image)), 6);
  }
}

TEST(JpegEncoder, GreyRampIsOneComponentAndEverythingElseThree) {
  struct Case {
    Kind kind;
    int components;
    double tolerance;
  };
  const Case cases[] = {
      {Kind::Grey256, 1, 1},   {Kind::Bw, 3, 6},         {Kind::Colour16, 3, 6},
      {Kind::Colour256, 3, 6}, {Kind::TrueColour, 3, 6},
  };
  fenwolde::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    const Image image = MakeSmoothImage(c.kind);
    const std::string path = Save(dir, "page.jpg", [&](std::FILE* f) {
      return WriteJpeg(image, f, {100, JpegCoding::Baseline});
    });
    EXPECT_EQ(ReadJpegHeaders(ReadBytes(path)).components, c.components);
    // The size and the 300 by 150 resolution must read back, with pixels per inch as the unit.
    EXPECT_EQ(Identify(path, "%w %h %x %y %U"), "37 13 300 150 PixelsPerInch");
    EXPECT_LT(MeanDifference(DecodeRgb(path), ExpectedRgb(image)), c.tolerance);
  }
}

TEST(JpegEncoder, QualityIsClampedAndOrdersTheFileSizes) {
  const Image image = MakeImage(Kind::TrueColour);
  fenwolde::test::TempDir dir;
  std::vector<size_t> sizes;
  // The values -5 and 400 lie outside 1 to 100. Each quality is written to its own file name, all
  // with baseline coding.
  for (int quality : {-5, 1, 50, 100, 400}) {
    const std::string path = Save(dir, "q" + std::to_string(quality) + ".jpg", [&](std::FILE* f) {
      return WriteJpeg(image, f, {quality, JpegCoding::Baseline});
    });
    sizes.push_back(ReadBytes(path).size());
  }
  EXPECT_EQ(sizes[0], sizes[1]);  // below 1 acts as 1
  EXPECT_LT(sizes[1], sizes[2]);
  EXPECT_LT(sizes[2], sizes[3]);
  EXPECT_EQ(sizes[3], sizes[4]);  // above 100 acts as 100
}

}  // namespace
}  // namespace imagekit::test
