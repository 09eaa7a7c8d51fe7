/*
 * Tests for the page-image writer. Each test builds a page image in memory as a BMP-style byte
 * buffer with headers, either sets up a CImageWriter by hand or goes through the test helper
 * WritePage, saves a file, and reads it back with ImageMagick or by decoding its pixels. Setup
 * takes the page buffer and the writer's options act on it. So a setter called before Setup only
 * changes what Setup later applies: it does not touch the page. The tests cover resolution,
 * quality, rotation, depth, stamps, resizing and the writer's failures, which must not leave a
 * file behind.
 */
#include "engine/image_writer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "page_image.h"
#include "support/temp_dir.h"

namespace {

using engine::CImageWriter;
using engine::test::PageImage;
using engine::test::PageSettings;

// Reads a little-endian 32-bit signed field from the page's bytes. The top byte is widened to
// uint32_t before its 24-bit shift, so a byte of 128 or more does not overflow int. For example,
// 2835 is stored as the bytes 13 0B 00 00.
int32_t HeaderField(const PageImage& page, size_t at) {
  const uint8_t* p = page.bytes.data() + at;
  return int32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
}

TEST(ImageWriter, DpiSettersWritePixelsPerMetreIntoThePage) {
  PageImage page = engine::test::SolidPage(4, 4, {1, 2, 3});
  CImageWriter writer;
  writer.SetDpiX(300);  // no page yet: nothing happens
  EXPECT_EQ(writer.dpiX(), 72);
  writer.Setup(4, 4, 24, 0, 0, 0, IMG_FMT_BMP, "x.bmp", page.bytes.data(), int(page.bytes.size()), 0, 4, 4);
  // Offsets 38 and 42 are the horizontal and vertical pixels-per-metre fields of a BMP information
  // header. 72 dpi / 0.0254 is 2834.6, which rounds to 2835.
  EXPECT_EQ(HeaderField(page, 38), 2835) << "Setup applies the stored 72 dpi";
  const struct {
    int dpi, stored, ppm;
  } cases[] = {{50, 72, 2835}, {72, 72, 2835}, {96, 96, 3780}, {300, 300, 11811}, {600, 600, 23622}};
  for (const auto& c : cases) {
    writer.SetDpiX(c.dpi);
    writer.SetDpiY(c.dpi);
    EXPECT_EQ(writer.dpiX(), c.stored) << c.dpi;
    EXPECT_EQ(HeaderField(page, 38), c.ppm) << c.dpi;
    EXPECT_EQ(HeaderField(page, 42), c.ppm) << c.dpi;
  }
}

// A quality outside 1..100 writes the file of the nearer end, in every format that takes one.
TEST(ImageWriter, QualityOutsideItsRangeWritesTheNearestEnd) {
  fenwolde::test::TempDir dir;
  for (int format : {IMG_FMT_JPG, IMG_FMT_JP2, IMG_FMT_TIF}) {
    SCOPED_TRACE(format);
    auto written = [&](int quality) {
      PageImage page = engine::test::BarsPage(40, 30);
      // The file is named by quality and format number, so no case overwrites the file another
      // case compares against.
      const std::string path = dir.File("q" + std::to_string(quality) + "." + std::to_string(format));
      EXPECT_TRUE(engine::test::WritePage(page, path, {.format = format, .quality = quality}));
      return engine::test::ReadBytes(path);
    };
    // The outputs at quality 1 and quality 100 are the references. Out-of-range qualities must
    // match them byte for byte, and quality 50 must differ from both, which shows the setting
    // reaches the encoder.
    const std::vector<uint8_t> lowest = written(1);
    const std::vector<uint8_t> highest = written(100);
    EXPECT_EQ(written(0), lowest);
    EXPECT_EQ(written(-5), lowest);
    EXPECT_EQ(written(150), highest);
    EXPECT_NE(written(50), lowest);
    EXPECT_NE(written(50), highest);
  }
}

// Positive angles reduce modulo 360, so 450 gives 90. A negative angle becomes 360 plus the C++
// remainder: -450 % 360 is -90, giving 270, and -360 has remainder 0, giving 360, not 0.
TEST(ImageWriter, RotationNormalisation) {
  const struct {
    int in, out;
  } cases[] = {{0, 0},
               {90, 90},
               {359, 359},
               {360, 0},
               {450, 90},
               {720, 0},
               {-90, 270},
               {-450, 270},
               {-360, 360},
               {-1, 359},
               {-720, 360},
               {INT_MAX, INT_MAX % 360},
               {INT_MIN, 360 - int(-int64_t(INT_MIN) % 360)}};
  for (const auto& c : cases) {
    // The free function and the writer's setter must agree on every input.
    EXPECT_EQ(engine::NormaliseRotation(c.in), c.out) << c.in;
    CImageWriter writer;
    writer.SetRotation(c.in);
    EXPECT_EQ(writer.rotation(), c.out) << c.in;
  }
}

// Expected palette depth and grey flag per format and requested depth. JPG at 8 bits becomes grey
// even when colour is asked for. GIF always gets a palette, capped at 8 bits for 13 or 24. The
// unknown format 99 still takes a palette. EMF and WMF get neither a palette nor a grey flag.
TEST(ImageWriter, DepthRulesByFormat) {
  const struct {
    int format, bits, grey;
    int paletteBits, greyFlag;
  } cases[] = {
      {IMG_FMT_JPG, 8, 0, 0, 1},  {IMG_FMT_JPG, 24, 1, 0, 1}, {IMG_FMT_JPG, 24, 0, 0, 0},
      {IMG_FMT_TGA, 8, 1, 8, 1},  {IMG_FMT_TGA, 24, 1, 0, 1}, {IMG_FMT_TGA, 4, 0, 0, 0},
      {IMG_FMT_JP2, 8, 0, 0, 0},  {IMG_FMT_RAS, 1, 5, 0, 1},  {IMG_FMT_JPC, 4, 0, 0, 0},
      {IMG_FMT_GIF, 24, 0, 8, 0}, {IMG_FMT_GIF, 4, 0, 4, 0},  {IMG_FMT_GIF, 13, 1, 8, 1},
      {IMG_FMT_BMP, 1, 1, 1, 1},  {IMG_FMT_PNG, 4, 0, 4, 0},  {IMG_FMT_TIF, 8, 0, 8, 0},
      {IMG_FMT_PCX, 13, 0, 0, 0}, {99, 8, 1, 8, 1},           {IMG_FMT_EMF, 8, 1, 0, 0},
      {IMG_FMT_WMF, 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    PageImage page = engine::test::SolidPage(2, 2, {0, 0, 0});
    CImageWriter writer;
    // c.grey != 0 turns any nonzero grey value, such as the RAS case's 5, into true.
    writer.Setup(2, 2, c.bits, c.grey != 0, false, 0, c.format, "p", page.bytes.data(),
                 int(page.bytes.size()), false, 2, 2);
    EXPECT_EQ(writer.paletteBits(), c.paletteBits) << c.format << "/" << c.bits;
    EXPECT_EQ(writer.greyFlag(), c.greyFlag != 0) << c.format << "/" << c.bits;
  }
}

// Positions 1 to 9 run clockwise from the top left and end at the centre. x is 0, W/2 - tw/2 = 500
// - 150 = 350, or W - tw = 699. y is the text's bottom edge: 41 at the top, H/2 + th/2 = 750 + 20
// = 770 in the middle, and 1500 at the bottom. Positions 0, 10 and -3 fall back to the top left.
TEST(ImageWriter, StampPositions) {
  // W 1000, H 1500, text 301 x 41: halves are taken separately (W / 2 - tw / 2).
  const struct {
    int position, x, y;
  } cases[] = {
      {1, 0, 41},   {2, 350, 41}, {3, 699, 41},  {4, 699, 770}, {5, 699, 1500}, {6, 350, 1500},
      {7, 0, 1500}, {8, 0, 770},  {9, 350, 770}, {0, 0, 41},    {10, 0, 41},    {-3, 0, 41},
  };
  for (const auto& c : cases) {
    // A fresh stamp each iteration, so the offsets set below do not carry into the next case.
    engine::TextStamp stamp;
    stamp.position = c.position;
    stamp.textWidth = 301;
    stamp.textHeight = 41;
    const engine::StampOrigin o = engine::StampOriginFor(stamp, 1000, 1500);
    EXPECT_EQ(o.x, c.x) << c.position;
    EXPECT_EQ(o.y, c.y) << c.position;
    // The offsets are added after the position is chosen: dx moves right and a negative dy moves
    // up.
    stamp.dx = 7;
    stamp.dy = -5;
    const engine::StampOrigin shifted = engine::StampOriginFor(stamp, 1000, 1500);
    EXPECT_EQ(shifted.x, c.x + 7) << c.position;
    EXPECT_EQ(shifted.y, c.y - 5) << c.position;
  }
}

// Sizes and offsets at the ends of int: positions computed without overflow (the sanitizer
// build checks), saturating far off the image, and the page is still written.
TEST(ImageWriter, ExtremeStampValuesStayWithinInt) {
  // Expected origins saturate at INT_MAX or INT_MIN where the sum overflows. In the top-right
  // case, 200 - INT_MIN exceeds int and clamps to INT_MAX. In the centre case, 100 - INT_MIN/2 +
  // INT_MIN still fits, so it comes out exactly.
  const struct {
    int position, textWidth, textHeight, dx, dy;
    int x, y;
  } cases[] = {
      {IMG_STAMP_TOP_RIGHT, INT_MIN, 0, 0, 0, INT_MAX, 0},
      {IMG_STAMP_BOTTOM_RIGHT, 0, 0, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {IMG_STAMP_CENTER, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN / -2 + 100 + INT_MIN, INT_MIN},
      {IMG_STAMP_TOP_LEFT, 0, INT_MAX, 0, INT_MAX, 0, INT_MAX},
      {IMG_STAMP_RIGHT_CENTER, INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN, INT_MAX / 2 + 40 + INT_MIN},
  };
  fenwolde::test::TempDir dir;
  for (const auto& c : cases) {
    // Fields not named in the designated initialiser keep their defaults.
    const engine::TextStamp stamp{.text = "W",
                                  .fontFace = "DejaVu Sans",
                                  .size = 40,
                                  .colour = 0x0000FF,
                                  .position = c.position,
                                  .dx = c.dx,
                                  .dy = c.dy,
                                  .textWidth = c.textWidth,
                                  .textHeight = c.textHeight};
    const engine::StampOrigin o = engine::StampOriginFor(stamp, 200, 80);
    EXPECT_EQ(o.x, c.x) << c.position;
    EXPECT_EQ(o.y, c.y) << c.position;

    PageImage page = engine::test::SolidPage(200, 80, {255, 255, 255});
    const std::string path = dir.File("stamp.png");
    CImageWriter writer;
    writer.Setup(200, 80, 24, 0, 0, 0, IMG_FMT_PNG, path.c_str(), page.bytes.data(), int(page.bytes.size()),
                 0, 200, 80);
    writer.SetTextStamp(stamp);
    // An origin far off the image must not stop the save; the page is still written with a result
    // of 1.
    EXPECT_EQ(writer.Save(path.c_str()), 1) << c.position;
  }
}

// Resolutions as written into the file, "x y" in dots per inch rounded.
std::string ResolutionOf(const std::string& path) {
  // ImageMagick reports the resolution with its unit. PNG and similar formats store it per
  // centimetre, so 118.11 per centimetre times 2.54 becomes 300.
  std::istringstream in(engine::test::Identify(path, "%x %y %U"));
  double x = 0, y = 0;
  std::string units;
  in >> x >> y >> units;
  const double perInch = units == "PixelsPerCentimeter" ? 2.54 : 1.0;
  return std::to_string(std::lround(x * perInch)) + " " + std::to_string(std::lround(y * perInch));
}

// The resolution in a file describes its pixels: a quarter turn exchanges the two, and a
// page the budget lowered keeps the lowered resolution where the kit cannot bring it back
// to its size (a 24-bit image over 2^28 bytes); an output size chooses the pixels, not the
// resolution.
TEST(ImageWriter, ResolutionDescribesThePixelsWritten) {
  // targetWidth and targetHeight give the size the page should have at the requested 300 x 150
  // dpi. A smaller raster is scaled back up to the target when the kit allows. When it cannot, the
  // file keeps the raster and the resolution falls by the same ratio: 1600/16000 turns 300 x 150
  // into 30 x 15.
  const struct {
    int format, bits;
    int width, height, targetWidth, targetHeight, rotation, outputWidth, outputHeight;
    const char* size;
    const char* resolution;
  } cases[] = {
      {IMG_FMT_PNG, 24, 40, 20, 40, 20, 0, 0, 0, "40 20", "300 150"},
      {IMG_FMT_PNG, 24, 40, 20, 40, 20, 90, 0, 0, "20 40", "150 300"},
      {IMG_FMT_TIF, 24, 40, 20, 40, 20, 270, 0, 0, "20 40", "150 300"},
      {IMG_FMT_JPG, 24, 40, 20, 40, 20, 90, 0, 0, "20 40", "150 300"},
      {IMG_FMT_BMP, 8, 40, 20, 40, 20, 90, 0, 0, "20 40", "150 300"},
      {IMG_FMT_PNG, 24, 40, 20, 80, 40, 0, 0, 0, "80 40", "300 150"},      // brought back
      {IMG_FMT_PNG, 24, 40, 20, 80, 40, 90, 0, 0, "40 80", "150 300"},     // brought back, turned
      {IMG_FMT_PNG, 24, 40, 20, 40, 20, 0, 400, 1, "400 200", "300 150"},  // the output size chose
      // 16,000 x 6,000 24-bit pixels are refused by the kit: written as rendered, at a tenth.
      {IMG_FMT_PNG, 24, 1600, 600, 16000, 6000, 0, 0, 0, "1600 600", "30 15"},
      {IMG_FMT_TIF, 24, 1600, 600, 16000, 6000, 90, 0, 0, "600 1600", "15 30"},
      {IMG_FMT_JPG, 24, 1600, 600, 16000, 6000, 0, 0, 0, "1600 600", "30 15"},
  };
  fenwolde::test::TempDir dir;
  for (const auto& c : cases) {
    // One file per format is reused and overwritten by each later case of that format.
    const std::string path = dir.File("page." + std::to_string(c.format));
    PageImage page = engine::test::BarsPage(c.width, c.height);
    // Each raster is a pattern of bars rather than a solid colour, so resizing and encoding have
    // real content to work on.
    ASSERT_EQ(engine::test::WritePage(page, path,
                                      {.format = c.format,
                                       .bits = c.bits,
                                       .targetWidth = c.targetWidth,
                                       .targetHeight = c.targetHeight,
                                       .outputWidth = c.outputWidth,
                                       .outputHeight = c.outputHeight,
                                       .rotation = c.rotation,
                                       .dpiX = 300,
                                       .dpiY = 150}),
              1);
    SCOPED_TRACE(std::to_string(c.format) + " turned " + std::to_string(c.rotation));
    EXPECT_EQ(engine::test::Identify(path, "%w %h"), c.size);
    EXPECT_EQ(ResolutionOf(path), c.resolution);
  }
}

// Writes a BMP of a width x height bar page with the given settings and returns its "width height"
// as ImageMagick reads it.
std::string SizeAfter(const PageSettings& settings, int width = 100, int height = 150) {
  fenwolde::test::TempDir dir;
  PageImage page = engine::test::BarsPage(width, height);
  const std::string path = dir.File("page.bmp");
  EXPECT_EQ(engine::test::WritePage(page, path, settings), 1);
  return engine::test::Identify(path, "%w %h");
}

// A side of 1 means "follow the page's aspect": 800 by 1 on 1000 x 1500 gives 800 x 800*1500/1000
// = 1200, and 1 by 600 gives 600*1000/1500 = 400. 1 by 1 leaves the page as it is.
TEST(ImageWriter, ResizeRules) {
  const struct {
    const char* what;
    PageSettings settings;
    int width, height;
    std::string size;
  } cases[] = {
      {"800 by 1 follows the aspect", {.outputWidth = 800, .outputHeight = 1}, 1000, 1500, "800 1200"},
      {"1 by 600 follows the aspect", {.outputWidth = 1, .outputHeight = 600}, 1000, 1500, "400 600"},
      {"both given", {.outputWidth = 30, .outputHeight = 20}, 100, 150, "30 20"},
      {"1 by 1 leaves the page", {.outputWidth = 1, .outputHeight = 1}, 100, 150, "100 150"},
      {"target equal to the page", {}, 100, 150, "100 150"},
      {"target restores the resolution", {.targetWidth = 200, .targetHeight = 300}, 100, 150, "200 300"},
      // A quarter-turned page keeps its proportions; its target is exchanged.
      {"turned, aspect from the turned page",
       {.outputWidth = 300, .outputHeight = 1, .rotation = 90},
       100,
       150,
       "300 200"},
      {"turned, target exchanged",
       {.targetWidth = 200, .targetHeight = 300, .rotation = 270},
       100,
       150,
       "300 200"},
      {"half turn", {.targetWidth = 200, .targetHeight = 300, .rotation = 180}, 100, 150, "200 300"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeAfter(c.settings, c.width, c.height), c.size) << c.what;
}

TEST(ImageWriter, OutputSizeKeepsEachSideUntilReplaced) {
  // The merge writer is set up afresh for every page; a side of 0 or less keeps the
  // earlier value.
  fenwolde::test::TempDir dir;
  // One writer, set up once, saves twice to the same path, so the output size carries from one
  // save to the next.
  const std::string path = dir.File("page.bmp");
  PageImage page = engine::test::BarsPage(100, 150);
  CImageWriter writer;
  writer.Setup(100, 150, 24, 0, 0, 0, IMG_FMT_BMP, path.c_str(), page.bytes.data(), int(page.bytes.size()), 0,
               100, 150);
  // 0 and -5 both keep the earlier 30 x 20. Later, -1 keeps the width 30 and 40 replaces the
  // height.
  writer.SetOutputSize(30, 20);
  writer.SetOutputSize(0, -5);
  ASSERT_EQ(writer.Save(path.c_str()), 1);
  EXPECT_EQ(engine::test::Identify(path, "%w %h"), "30 20");
  writer.SetOutputSize(-1, 40);
  ASSERT_EQ(writer.Save(path.c_str()), 1);
  EXPECT_EQ(engine::test::Identify(path, "%w %h"), "30 40");
  EXPECT_FALSE(writer.OutputSizeRefused());

  // A size the kit cannot make fails the save, and the writer says why: the page is not
  // written at its rendered size as if it had been resized, and the earlier file stays.
  writer.SetOutputSize(2000000000, 1);
  EXPECT_FALSE(writer.Save(path.c_str()));
  // The writer records why the save failed, and the file written before keeps its 30 x 40 size.
  EXPECT_TRUE(writer.OutputSizeRefused());
  EXPECT_EQ(engine::test::Identify(path, "%w %h"), "30 40");
}

// 100 x (cos 45° + sin 45°) is about 141.4. Doubling for the 200 x 200 target gives about 282.8,
// within 2 of 283.
TEST(ImageWriter, FreeRotationScalesItsCanvasToTheTarget) {
  // A 45-degree turn of 100 x 100 gives a canvas of about 141 x 141; a target of twice the
  // page doubles the canvas rather than squeezing it into 200 x 200.
  const std::string size = SizeAfter({.targetWidth = 200, .targetHeight = 200, .rotation = 45}, 100, 100);
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
  EXPECT_NEAR(w, 283, 2);
  EXPECT_NEAR(h, 283, 2);
}

// Pixel indices run row by row from the top. A clockwise quarter turn of the 3 x 2 image makes it
// 2 x 3 with the red pixel at (1,0), index 1. A half turn puts it at (2,1), index 5. Three
// quarters puts it at (0,2), index 4.
TEST(ImageWriter, QuarterTurnsMovePixelsExactly) {
  // Red top-left corner pixel: after a clockwise turn it is the top-right one.
  PageImage page(3, 2, [](int x, int y) {
    return x == 0 && y == 0 ? PageImage::Rgb{255, 0, 0} : PageImage::Rgb{0, 0, 255};
  });
  const struct {
    int rotation;
    std::string size;
    size_t redAt;  // pixel index, top-down
  } cases[] = {{90, "2 3", 1}, {180, "3 2", 5}, {270, "2 3", 4}};
  for (const auto& c : cases) {
    fenwolde::test::TempDir dir;
    const std::string path = dir.File("turned.bmp");
    ASSERT_EQ(engine::test::WritePage(page, path, {.rotation = c.rotation}), 1);
    EXPECT_EQ(engine::test::Identify(path, "%w %h"), c.size) << c.rotation;
    const auto rgb = engine::test::DecodeRgb(path);
    ASSERT_EQ(rgb.size(), 18u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(rgb[3 * i] == 255, i == c.redAt) << c.rotation << " pixel " << i;
  }
}

// The channel sums 383 and 382 sit on either side of the threshold, so a single unit of green
// decides black or white with no dithering.
TEST(ImageWriter, OneBitIsAPlainThreshold) {
  // Left pixel (128, 128, 127): sum 383, white. Right pixel (128, 127, 127): black.
  PageImage page(2, 1, [](int x, int) {
    return x == 0 ? PageImage::Rgb{128, 128, 127} : PageImage::Rgb{128, 127, 127};
  });
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("bw.bmp");
  ASSERT_EQ(engine::test::WritePage(page, path, {.bits = 1, .grey = 1}), 1);
  EXPECT_EQ(engine::test::Identify(path, "%z %[type]"), "1 Bilevel");
  const auto rgb = engine::test::DecodeRgb(path);
  ASSERT_EQ(rgb.size(), 6u);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[3], 0);
}

// All 256 grey input levels must come out as between 100 and 128 distinct colours, and every
// decoded pixel must still have equal red, green and blue.
TEST(ImageWriter, GreyEightBitKeepsAtMost128Levels) {
  PageImage page(256, 4, [](int x, int) { return PageImage::Rgb{uint8_t(x), uint8_t(x), uint8_t(x)}; });
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("grey.bmp");
  ASSERT_EQ(engine::test::WritePage(page, path, {.bits = 8, .grey = 1}), 1);
  const std::string colours = engine::test::Identify(path, "%k");
  EXPECT_LE(std::stoi(colours), 128);
  EXPECT_GE(std::stoi(colours), 100);
  const auto rgb = engine::test::DecodeRgb(path);
  ASSERT_EQ(rgb.size(), 256u * 4 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    ASSERT_EQ(rgb[i], rgb[i + 1]);
    ASSERT_EQ(rgb[i], rgb[i + 2]);
  }
}

// The watermark comes before the colours are reduced: a red stamp on a palette page takes
// a red palette entry instead of the nearest of the page's own colours.
TEST(ImageWriter, WatermarkIsDrawnInItsColour) {
  for (const auto& [format, bits] :
       {std::pair{IMG_FMT_BMP, 24}, std::pair{IMG_FMT_BMP, 8}, std::pair{IMG_FMT_PNG, 4},
        std::pair{IMG_FMT_GIF, 8}, std::pair{IMG_FMT_TIF, 8}, std::pair{IMG_FMT_PCX, 4}}) {
    SCOPED_TRACE(std::to_string(format) + " at " + std::to_string(bits) + " bits");
    PageImage page = engine::test::SolidPage(200, 80, {255, 255, 255});
    fenwolde::test::TempDir dir;
    const std::string path = dir.File("stamp." + std::to_string(format));
    CImageWriter writer;
    writer.Setup(200, 80, bits, 0, 0, 0, format, path.c_str(), page.bytes.data(), int(page.bytes.size()), 0,
                 200, 80);
    // Windows colour value 0x0000FF is pure red.
    writer.SetTextStamp(engine::TextStamp{.text = "WWWW",
                                          .fontFace = "DejaVu Sans",
                                          .size = 40,
                                          .colour = 0x0000FF,
                                          .weight = 700,
                                          .position = IMG_STAMP_CENTER,
                                          .textWidth = 120,
                                          .textHeight = 40});
    ASSERT_EQ(writer.Save(path.c_str()), 1);
    const auto rgb = engine::test::DecodeRgb(path);
    ASSERT_EQ(rgb.size(), 200u * 80 * 3);
    // Counts pure-red pixels, and any pixel that is neither pure red nor the page's white. A
    // nonzero second count would mean blending or a nearest-colour substitution.
    size_t red = 0, other = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
      if (rgb[i] == 255 && rgb[i + 1] == 0 && rgb[i + 2] == 0) {
        ++red;
      } else if (!(rgb[i] == 255 && rgb[i + 1] == 255 && rgb[i + 2] == 255)) {
        ++other;
      }
    }
    EXPECT_GT(red, 200u);
    EXPECT_EQ(other, 0u) << "no blending: every pixel is the page's or the stamp's";
  }
}

TEST(ImageWriter, RefusedPageWritesNothing) {
  PageImage page = engine::test::SolidPage(4, 4, {0, 0, 0});
  // Byte 18 is the low byte of the information header's width. With width 4, clearing it makes the
  // width 0.
  page.bytes[18] = 0;  // width 0 in the information header
  fenwolde::test::TempDir dir;
  // Loops over every format whose value lies from IMG_FMT_BMP to IMG_FMT_JPC.
  for (int format = IMG_FMT_BMP; format <= IMG_FMT_JPC; ++format) {
    const std::string path = dir.File("refused." + std::to_string(format));
    EXPECT_EQ(engine::test::WritePage(page, path, {.format = format}), 0) << format;
    EXPECT_FALSE(engine::test::Exists(path)) << format;
  }
}

TEST(ImageWriter, ShortPageImageIsNeverReadPast) {
  // The page claims 64 x 64 but only its headers and one row arrived.
  PageImage page = engine::test::SolidPage(64, 64, {9, 9, 9});
  // 54 header bytes plus 64 pixels x 3 bytes, which is one row. shrink_to_fit asks the vector to
  // drop spare capacity, so a read past the claimed data leaves the buffer.
  page.bytes.resize(54 + 192);
  page.bytes.shrink_to_fit();
  fenwolde::test::TempDir dir;
  EXPECT_EQ(engine::test::WritePage(page, dir.File("short.bmp"), {}), 0);
}

TEST(ImageWriter, UnwritableFileIsReportedAndNotLeft) {
  fenwolde::test::TempDir dir;
  for (int format = IMG_FMT_BMP; format <= IMG_FMT_JPC; ++format) {
    PageImage page = engine::test::BarsPage(16, 16);
    // The "missing" folder is never created, so opening the file fails.
    const std::string path = dir.File("missing/page." + std::to_string(format));
    EXPECT_EQ(engine::test::WritePage(page, path, {.format = format}), 0) << format;
  }
  // An empty listing shows that no format left a partial file or created the missing folder.
  EXPECT_EQ(fenwolde::test::RunCommand("ls -A '" + dir.path() + "'"), "");
}

TEST(ImageWriter, FullDiskIsReportedAndLeavesNoFile) {
  // A child process whose files may not grow past 2000 bytes stands in for a full disk.
  fenwolde::test::TempDir dir;
  for (int format = IMG_FMT_BMP; format <= IMG_FMT_JPC; ++format) {
    const std::string path = dir.File("full." + std::to_string(format));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
      // child, so the writer sees the failure.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{2000, 2000};
      setrlimit(RLIMIT_FSIZE, &limit);
      // A 200 x 200 bar page at quality 100 encodes to more than 2000 bytes in each format.
      PageImage page = engine::test::BarsPage(200, 200);
      const int result = engine::test::WritePage(page, path, {.format = format, .quality = 100});
      // _exit skips the test framework's exit handlers in the forked copy. The child exits 0 only
      // when the write reported failure and removed its file.
      _exit(result == 0 && !engine::test::Exists(path) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "format " << format;
  }
}

}  // namespace
