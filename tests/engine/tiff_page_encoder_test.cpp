/*
 * Tests the TIFF page encoder through engine::TiffImage, YCbCrConverter and EncodeTiffPage by
 * writing pages and reading them back with libtiff, tiffdump and tiffinfo. Filled builds a
 * one-colour image, and WrittenTiff saves it as a single page to a temporary file and reopens it,
 * so each test only reads tags and samples. The tests cover colour codes, the compression,
 * photometric and predictor chosen for each bit depth and codec option, row order, merged pages,
 * and failures on unwritable sinks and non-empty memory buffers.
 */
#include "engine/tiff_page_encoder.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/tiff_image.h"
#include "support/open_file.h"
#include "support/temp_dir.h"

namespace {

using imagekit::Image;
using imagekit::PaletteEntry;

// The defaulted == lets EXPECT_EQ compare all three codes of a pixel at once.
struct Ycc {
  int y, cb, cr;
  friend bool operator==(const Ycc&, const Ycc&) = default;
};

// The converter is run on a single pixel and must report 3 output bytes, which are read as Y, Cb,
// Cr in that order.
Ycc Convert(uint8_t r, uint8_t g, uint8_t b) {
  const engine::YCbCrConverter converter;
  const uint8_t rgb[3] = {r, g, b};
  uint8_t out[3] = {};
  EXPECT_EQ(converter.ConvertBlockToYCbCr(out, rgb, 1, 1, 1), 3);
  return {out[0], out[1], out[2]};
}

// Red follows from the coefficients checked later: Y = 0.299 × 255 ≈ 76, Cb = 128 − 76.2 / 1.772 ≈
// 85, and Cr = 128 + 178.8 / 1.402 ≈ 255.5, which is capped at 255.
TEST(TiffPageEncoder, YCbCrCodesOfTheEightColours) {
  const struct {
    const char* name;
    uint8_t r, g, b;
    Ycc expected;
  } cases[] = {
      {"white", 255, 255, 255, {255, 128, 128}},    {"black", 0, 0, 0, {0, 128, 128}},
      {"mid grey", 128, 128, 128, {128, 128, 128}}, {"red", 255, 0, 0, {76, 85, 255}},
      {"green", 0, 255, 0, {150, 44, 21}},          {"blue", 0, 0, 255, {29, 255, 107}},
      {"yellow", 255, 255, 0, {226, 1, 149}},       {"cyan", 0, 255, 255, {179, 171, 1}},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.r, c.g, c.b), c.expected) << c.name;
}

// ScaleToCode never returns more than 255; the second case would otherwise give a chroma code of
// 256. RoundUpToMultiple leaves exact multiples and 0 unchanged, so a multiple of 1 returns its
// input.
TEST(TiffPageEncoder, ScaleAndRoundingHelpers) {
  EXPECT_EQ(engine::YCbCrConverter::ScaleToCode(300, 0, 255, 255), 255);
  EXPECT_EQ(engine::YCbCrConverter::ScaleToCode(127.5f, 128, 255, 127), 255) << "chroma 256 capped";
  EXPECT_EQ(engine::YCbCrConverter::ScaleToCode(0, 128, 255, 127), 128);
  EXPECT_EQ(engine::RoundUpToMultiple(27, 8), 32u);
  EXPECT_EQ(engine::RoundUpToMultiple(32, 8), 32u);
  EXPECT_EQ(engine::RoundUpToMultiple(0, 8), 0u);
  EXPECT_EQ(engine::RoundUpToMultiple(5, 1), 5u);
}

// A width x height image filled with one colour (24 bits) or one index (palette).
Image Filled(int width, int height, int bpp, PaletteEntry colour = {0, 0, 255, 0}, uint8_t index = 0) {
  Image image;
  EXPECT_TRUE(image.Create(width, height, bpp));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // 24-bit rows store blue, green, red, and PaletteEntry lists its fields in that same order,
      // so the default {0, 0, 255, 0} is pure red.
      if (bpp == 24) {
        uint8_t* p = image.Row(y) + 3 * x;
        p[0] = colour.blue;
        p[1] = colour.green;
        p[2] = colour.red;
      } else {
        image.SetPixelIndex(x, y, index);
      }
    }
  }
  // The two axes get different resolutions so the tests can tell XResolution from YResolution.
  image.SetXDpi(150);
  image.SetYDpi(300);
  return image;
}

// Writes image as a one-page file with the codec option and opens it for reading.
struct WrittenTiff {
  // The destructor closes tif before any member is destroyed, so the temporary directory is
  // removed only after the file is closed.
  fenwolde::test::TempDir dir;
  std::string path;
  TIFF* tif = nullptr;
  WrittenTiff(const Image& image, int codec, int quality = 75) {
    engine::TiffImage tiffImage;
    tiffImage.image() = image;
    tiffImage.coding().codecOption = codec;
    tiffImage.coding().jpegQuality = quality;
    path = dir.File("page.tif");
    // The temporary OpenFile lives until the end of this full expression, so its descriptor stays
    // open for the whole save.
    EXPECT_TRUE(tiffImage.SaveSinglePage(fenwolde::test::OpenFile(path).fd()));
    tif = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(tif, nullptr);
  }
  ~WrittenTiff() {
    if (tif) TIFFClose(tif);
  }
  uint16_t U16(uint32_t tag) {
    // 0xFFFF is the result when the tag is missing, so a missing tag cannot pass as 0.
    uint16_t v = 0xFFFF;
    TIFFGetField(tif, tag, &v);
    return v;
  }
  // tiffdump lists the tags that are actually stored, which shows whether a tag is present at all.
  std::string Dump() { return fenwolde::test::RunCommand("tiffdump '" + path + "'"); }
};

// Codec option 0 with 24 bits gives JPEG in YCbCr with no chroma subsampling and centred
// positioning; quality 100 keeps decoding close to the exact codes.
TEST(TiffPageEncoder, TrueColourDefaultsToJpegInYCbCr) {
  WrittenTiff t(Filled(100, 50, 24, {0, 0, 255, 0}), 0, 100);
  ASSERT_NE(t.tif, nullptr);
  EXPECT_EQ(t.U16(TIFFTAG_COMPRESSION), COMPRESSION_JPEG);
  EXPECT_EQ(t.U16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_YCBCR);
  uint16_t h = 0, v = 0;
  ASSERT_TRUE(TIFFGetField(t.tif, TIFFTAG_YCBCRSUBSAMPLING, &h, &v));
  EXPECT_EQ(h, 1);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(t.U16(TIFFTAG_YCBCRPOSITIONING), YCBCRPOSITION_CENTERED);
  float* rbw = nullptr;
  ASSERT_TRUE(TIFFGetField(t.tif, TIFFTAG_REFERENCEBLACKWHITE, &rbw));
  // Luma runs from 0 to 255, and both chroma channels run from 128 to 255 around their centre.
  const float expectedRbw[] = {0, 255, 128, 255, 128, 255};
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(rbw[i], expectedRbw[i]) << i;
  float* coefficients = nullptr;
  ASSERT_TRUE(TIFFGetField(t.tif, TIFFTAG_YCBCRCOEFFICIENTS, &coefficients));
  EXPECT_FLOAT_EQ(coefficients[0], 0.299f);
  EXPECT_FLOAT_EQ(coefficients[1], 0.587f);
  EXPECT_FLOAT_EQ(coefficients[2], 0.114f);
  float xres = 0, yres = 0;
  TIFFGetField(t.tif, TIFFTAG_XRESOLUTION, &xres);
  TIFFGetField(t.tif, TIFFTAG_YRESOLUTION, &yres);
  EXPECT_FLOAT_EQ(xres, 150);
  EXPECT_FLOAT_EQ(yres, 300);
  EXPECT_EQ(t.U16(TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH);

  // RowsPerStrip 32 (8192 / 300 = 27, rounded up to 8): strips of 32 and 18 rows of
  // Y, Cb, Cr; the decoded samples are the red page's codes.
  uint32_t rowsPerStrip = 0;
  TIFFGetField(t.tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  EXPECT_EQ(rowsPerStrip, 32u);
  ASSERT_EQ(TIFFNumberOfStrips(t.tif), 2u);
  // RAW colour mode makes libtiff return the stored Y, Cb, Cr samples instead of converting them
  // to RGB.
  TIFFSetField(t.tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RAW);
  // 32 rows × 100 pixels × 3 samples = 9600 bytes in the first strip, and the last strip holds 18
  // × 100 × 3 = 5400.
  std::vector<uint8_t> strip(9600);
  EXPECT_EQ(TIFFReadEncodedStrip(t.tif, 0, strip.data(), -1), 9600);
  // A tolerance of 2 allows for JPEG loss; the expected values are red's codes.
  EXPECT_NEAR(strip[0], 76, 2);
  EXPECT_NEAR(strip[1], 85, 2);
  EXPECT_NEAR(strip[2], 255, 2);
  EXPECT_EQ(TIFFReadEncodedStrip(t.tif, 1, strip.data(), -1), 5400);
}

TEST(TiffPageEncoder, YCbCrPageDecodesToItsColours) {
  // Top half red, bottom half blue: the strips run from the top of the page down.
  Image image = Filled(40, 40, 24, {255, 0, 0, 0});  // blue
  for (int y = 20; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = image.Row(y) + 3 * x;
      p[0] = 0;
      p[2] = 255;
    }
  }
  WrittenTiff t(image, engine::TIFF_CODEC_JPEG_YCBCR, 95);
  std::vector<uint32_t> rgba(40 * 40);
  // With top-left orientation, index 5 × 40 + 5 lies near the top of the page and 35 × 40 + 5 near
  // the bottom.
  ASSERT_TRUE(TIFFReadRGBAImageOriented(t.tif, 40, 40, rgba.data(), ORIENTATION_TOPLEFT, 0));
  EXPECT_NEAR(TIFFGetR(rgba[5 * 40 + 5]), 255, 8);  // top: red
  EXPECT_NEAR(TIFFGetB(rgba[5 * 40 + 5]), 0, 8);
  EXPECT_NEAR(TIFFGetB(rgba[35 * 40 + 5]), 255, 8);  // bottom: blue
  EXPECT_NEAR(TIFFGetR(rgba[35 * 40 + 5]), 0, 8);
  int status = 0;
  // tiffinfo -D decodes the image data; a zero exit status means it read the data without error.
  fenwolde::test::RunCommand("tiffinfo -D '" + t.path + "' >/dev/null 2>&1", &status);
  EXPECT_EQ(status, 0);
}

// The codec options are TIFF compression codes: 1 none, 2 modified Huffman, 3 Group 3, 5 LZW,
// 32773 PackBits, and 0 leaves the choice to the encoder by depth. A predictor is expected only
// when LZW is asked for explicitly on 8 or 24 bits.
TEST(TiffPageEncoder, CompressionAndPredictorByDepthAndCodec) {
  const struct {
    const char* what;
    int bpp;
    int codec;
    uint16_t compression;
    bool predictor;
  } cases[] = {
      {"1 bit, no option", 1, 0, COMPRESSION_CCITTFAX4, false},
      {"4 bits, no option", 4, 0, COMPRESSION_LZW, false},
      {"8 bits, no option", 8, 0, COMPRESSION_LZW, false},
      {"8 bits, LZW option", 8, 5, COMPRESSION_LZW, true},
      {"4 bits, LZW option", 4, 5, COMPRESSION_LZW, false},
      {"24 bits, LZW option", 24, 5, COMPRESSION_LZW, true},
      {"24 bits, none", 24, 1, COMPRESSION_NONE, false},
      {"24 bits, PackBits", 24, 32773, COMPRESSION_PACKBITS, false},
      {"1 bit, Group 3", 1, 3, COMPRESSION_CCITTFAX3, false},
      {"1 bit, modified Huffman", 1, 2, COMPRESSION_CCITTRLE, false},
  };
  for (const auto& c : cases) {
    // Palette depths are filled with index 1; 8-bit images then get a grey palette.
    Image image = Filled(16, 8, c.bpp, {0, 0, 255, 0}, 1);
    if (c.bpp == 8) image.SetGreyPalette();
    WrittenTiff t(image, c.codec);
    ASSERT_NE(t.tif, nullptr) << c.what;
    EXPECT_EQ(t.U16(TIFFTAG_COMPRESSION), c.compression) << c.what;
    // Predictor presence is read from tiffdump's listing by the tag's name and number.
    EXPECT_EQ(t.Dump().find("Predictor (317)") != std::string::npos, c.predictor) << c.what;
  }
}

TEST(TiffPageEncoder, GreyJpegHasNoYCbCrTags) {
  // A grey 8-bit page asked for YCbCr JPEG is still written as JPEG, but as MinIsBlack with none
  // of the YCbCr tags.
  Image image = Filled(16, 16, 8, {}, 200);
  image.SetGreyPalette();
  WrittenTiff t(image, engine::TIFF_CODEC_JPEG_YCBCR);
  EXPECT_EQ(t.U16(TIFFTAG_COMPRESSION), COMPRESSION_JPEG);
  EXPECT_EQ(t.U16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_MINISBLACK);
  const std::string dump = t.Dump();
  EXPECT_EQ(dump.find("YCbCrSubsampling"), std::string::npos) << dump;
  EXPECT_EQ(dump.find("ReferenceBlackWhite"), std::string::npos) << dump;
}

TEST(TiffPageEncoder, OneBitPagesAreStoredMinIsWhite) {
  // Pixel (0, top row) is index 1, the rest index 0.
  for (bool blackFirst : {true, false}) {
    Image image;
    ASSERT_TRUE(image.Create(8, 2, 1));
    const PaletteEntry black{0, 0, 0, 0}, white{255, 255, 255, 0};
    image.Palette()[0] = blackFirst ? black : white;
    image.Palette()[1] = blackFirst ? white : black;
    // Image row 1 is the top row of this two-row image, so the top-left pixel takes index 1.
    image.SetPixelIndex(0, 1, 1);
    engine::TiffImage tiffImage;
    tiffImage.image() = image;
    fenwolde::test::TempDir dir;
    ASSERT_TRUE(tiffImage.SaveSinglePage(fenwolde::test::OpenFile(dir.File("bw.tif")).fd()));
    // The swap stays with the image: entry 0 is now white.
    EXPECT_EQ(tiffImage.image().Palette()[0], white) << blackFirst;
    TIFF* tif = TIFFOpen(dir.File("bw.tif").c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t photometric = 9;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Both palette orders must come out MinIsWhite, which is why the encoder swaps the entries
    // when black comes first.
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISWHITE);
    std::vector<uint8_t> row(TIFFScanlineSize(tif));
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), 0, 0), 1);
    // Top row: pixel 0 is white when black came first (bit 0), black otherwise (bit 1).
    EXPECT_EQ(row[0], blackFirst ? 0x7F : 0x80) << blackFirst;
    TIFFClose(tif);
  }
}

// Index 3 on a grey palette is written as MinIsBlack with no colour map; once entry 3 is no longer
// grey, the page turns into a palette image.
TEST(TiffPageEncoder, GreyRampOrColourMap) {
  Image image = Filled(4, 2, 8, {}, 3);
  image.SetGreyPalette();
  {
    WrittenTiff t(image, 0);
    EXPECT_EQ(t.U16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_MINISBLACK);
    EXPECT_EQ(t.Dump().find("Colormap"), std::string::npos);
  }
  image.Palette()[3] = PaletteEntry{10, 20, 30, 0};
  WrittenTiff t(image, 0);
  EXPECT_EQ(t.U16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_PALETTE);
  uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  ASSERT_TRUE(TIFFGetField(t.tif, TIFFTAG_COLORMAP, &red, &green, &blue));
  // Colour map entries are 16-bit, so 8-bit values are scaled by 257. Entry {10, 20, 30, 0} is
  // blue 10, green 20, red 30, so red[3] = 30 × 257 = 7710.
  EXPECT_EQ(red[3], 30 * 257);
  EXPECT_EQ(green[3], 20 * 257);
  EXPECT_EQ(blue[3], 10 * 257);
  EXPECT_EQ(red[255], 255 * 257);
  std::vector<uint8_t> row(TIFFScanlineSize(t.tif));
  ASSERT_EQ(TIFFReadScanline(t.tif, row.data(), 0, 0), 1);
  // Pixels keep their index, and the colour map holds the colour.
  EXPECT_EQ(row[0], 3);
}

TEST(TiffPageEncoder, UncompressedRowsReadBackTopFirst) {
  Image image = Filled(3, 2, 24, {1, 2, 3, 0});
  // Image row 1 is the top of this two-row image, so it must come out as TIFF scanline 0,
  // reordered to red, green, blue.
  uint8_t* top = image.Row(1);
  top[0] = 10;  // blue
  top[1] = 20;
  top[2] = 30;  // red
  WrittenTiff t(image, 1);
  EXPECT_EQ(t.U16(TIFFTAG_PHOTOMETRIC), PHOTOMETRIC_RGB);
  std::vector<uint8_t> row(TIFFScanlineSize(t.tif));
  ASSERT_EQ(TIFFReadScanline(t.tif, row.data(), 0, 0), 1);
  EXPECT_EQ(row[0], 30);
  EXPECT_EQ(row[1], 20);
  EXPECT_EQ(row[2], 10);
  ASSERT_EQ(TIFFReadScanline(t.tif, row.data(), 1, 0), 1);
  // Scanline 1 is the bottom row, still Filled's colour, whose red byte is 3.
  EXPECT_EQ(row[0], 3);
}

TEST(TiffPageEncoder, MergedPagesCarryPageTags) {
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("merged.tif");
  // All three pages are appended to one stream opened for reading and writing.
  std::FILE* file = std::fopen(path.c_str(), "w+b");
  ASSERT_NE(file, nullptr);
  {
    engine::TiffImage tiffImage;
    for (int page = 1; page <= 3; ++page) {
      tiffImage.image() = Filled(10 * page, 5, 24);
      ASSERT_TRUE(tiffImage.Append(file)) << page;
    }
  }
  std::fclose(file);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  EXPECT_EQ(TIFFNumberOfDirectories(tif), 3);
  // Directory 2 counts from zero and is the third page, 30 pixels wide.
  ASSERT_TRUE(TIFFSetDirectory(tif, 2));
  uint32_t subfileType = 9, width = 0;
  uint16_t page = 0, count = 0;
  char* name = nullptr;
  TIFFGetField(tif, TIFFTAG_SUBFILETYPE, &subfileType);
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENUMBER, &page, &count));
  ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_PAGENAME, &name));
  EXPECT_EQ(subfileType, uint32_t(FILETYPE_PAGE));
  EXPECT_EQ(width, 30u) << "pages in the order appended";
  EXPECT_EQ(page, 3);
  EXPECT_EQ(count, 3);
  EXPECT_STREQ(name, "Page 3");
  TIFFClose(tif);

  // A single page written alone carries subfile type 0 and no page name or page number.
  WrittenTiff single(Filled(4, 4, 24), 0);
  uint32_t singleType = 9;
  TIFFGetField(single.tif, TIFFTAG_SUBFILETYPE, &singleType);
  EXPECT_EQ(singleType, 0u);
  char* singleName = nullptr;
  EXPECT_FALSE(TIFFGetField(single.tif, TIFFTAG_PAGENAME, &singleName));
  EXPECT_EQ(single.Dump().find("PageNumber"), std::string::npos);
}

// A sink that accepts the file header and then refuses every write, like a full disk.
struct FullDisk {
  // The handle points to a byte count: Write accepts data until 8 bytes are counted and then fails
  // every call.
  static tmsize_t Read(thandle_t, void*, tmsize_t) { return 0; }
  static tmsize_t Write(thandle_t h, void*, tmsize_t size) {
    auto* written = static_cast<tmsize_t*>(h);
    if (*written >= 8) return -1;
    *written += size;
    return size;
  }
  // Seek reports the requested offset only once something has been written, and 0 before that.
  static toff_t Seek(thandle_t h, toff_t offset, int) { return *static_cast<tmsize_t*>(h) > 0 ? offset : 0; }
  static int Close(thandle_t) { return 0; }
  static toff_t Size(thandle_t) { return 0; }
  // Returning 0 makes libtiff do without memory mapping.
  static int Map(thandle_t, void**, toff_t*) { return 0; }
  static void Unmap(thandle_t, void*, toff_t) {}
};

// Used as both the error and the warning handler, so the expected failures do not fill the test
// log.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TEST(TiffPageEncoder, FailedStripWriteEndsTheEncoding) {
  for (int codec : {0, 1}) {  // YCbCr strips, then plain scanlines
    tmsize_t written = 0;
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
    TIFF* tif = TIFFClientOpenExt("full", "w", &written, FullDisk::Read, FullDisk::Write, FullDisk::Seek,
                                  FullDisk::Close, FullDisk::Size, FullDisk::Map, FullDisk::Unmap, options);
    TIFFOpenOptionsFree(options);
    ASSERT_NE(tif, nullptr);
    Image image = Filled(300, 300, 24);
    // Either way, the refused strip or scanline write must make the whole page encoding return
    // false.
    EXPECT_FALSE(engine::EncodeTiffPage(tif, image, {codec, 75}, false, 1, 1)) << codec;
    TIFFClose(tif);
  }
}

// A file that is not open, and one where every write fails as on a full disk.
TEST(TiffPageEncoder, UnwritableFileIsReported) {
  // On Linux every write to /dev/full fails as on a full disk; -1 is a descriptor that is not
  // open.
  const fenwolde::test::OpenFile full("/dev/full");
  for (const int fd : {-1, full.fd()}) {
    engine::TiffImage tiffImage;
    tiffImage.image() = Filled(4, 4, 24);
    EXPECT_FALSE(tiffImage.SaveSinglePage(fd)) << fd;
    // Both kinds of failure must leave the same message in LastError.
    EXPECT_EQ(tiffImage.LastError(), "Error saving TIFF file") << fd;
  }
}

TEST(TiffPageEncoder, EncodeToMemory) {
  engine::TiffImage tiffImage;
  tiffImage.image() = Filled(20, 10, 24);
  uint8_t dummy = 0;
  uint8_t* buffer = &dummy;
  size_t size = 0;
  // A buffer that is not null is refused, and the caller's pointer is left as it was.
  EXPECT_FALSE(tiffImage.EncodeToMemory(&buffer, &size));
  EXPECT_EQ(tiffImage.LastError(), "the buffer must be empty");
  EXPECT_EQ(buffer, &dummy);

  buffer = nullptr;
  // With a null buffer the encoder allocates one and sets size. The test writes it to a file,
  // frees it with std::free, and reads the width back to check that the bytes form a valid TIFF.
  ASSERT_TRUE(tiffImage.EncodeToMemory(&buffer, &size));
  ASSERT_NE(buffer, nullptr);
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("memory.tif");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_EQ(std::fwrite(buffer, 1, size, f), size);
  std::fclose(f);
  std::free(buffer);
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  uint32_t width = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  EXPECT_EQ(width, 20u);
  TIFFClose(tif);
}

}  // namespace
