// The twelve encoders of the image writer, each file read back by an independent
// decoder (ImageMagick, libtiff, libwmf, emf2svg, OpenJPEG's decompressor).
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/image_writer.h"
#include "engine/metafile_encoders.h"
#include "page_image.h"
#include "support/temp_dir.h"

namespace {

using engine::CImageWriter;
using engine::test::PageImage;
using engine::test::PageSettings;

// The array is indexed by the format value, so slot 0 is empty and the order must follow the
// IMG_FMT_ numbering, from BMP at 1 to JPC at 12.
const char* Extension(int format) {
  static const char* names[] = {"",    "bmp", "emf", "wmf", "jpg", "png", "gif",
                                "tif", "pcx", "tga", "jp2", "ras", "jpc"};
  return names[format];
}

// Little-endian reads with no bounds check, so callers must make sure the file is long enough.
// Le32 joins two 16-bit halves, low half first.
uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at] | (b[at + 1] << 8)); }
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | (Le16(b, at + 2) << 16); }
// Big-endian 32-bit read, used for the Sun raster and JPEG 2000 headers.
uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

// Fields from the first TIFF directory. They stay zero when the file does not open.
struct TiffFields {
  int bitsPerPixel = 0;
  uint16_t compression = 0;
  uint16_t photometric = 0;
};

TiffFields ReadTiffFields(const std::string& path) {
  TiffFields f;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return f;
  uint16_t bps = 0, spp = 1;
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  // The defaulted getter counts a file without the tag as one sample. Bits per pixel is bits per
  // sample times samples, for example 8 × 3 = 24.
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &f.compression);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric);
  f.bitsPerPixel = bps * spp;
  TIFFClose(tif);
  return f;
}

// Bits per pixel as the file's own header states them.
int StoredBitsPerPixel(int format, const std::string& path) {
  const auto b = engine::test::ReadBytes(path);
  // -1 for a file under 32 bytes, which no expected depth matches.
  if (b.size() < 32) return -1;
  switch (format) {
    case IMG_FMT_BMP:
      // Offset 28 is the bit count in the info header that follows BMP's 14-byte file header.
      return int(Le16(b, 28));
    case IMG_FMT_PNG:
      // Byte 24 is the IHDR bit depth and byte 25 the colour type. RGB stores three samples per
      // pixel, so 8-bit RGB counts as 24.
      return b[25] == 2 ? 3 * b[24] : b[24];  // colour type 2: RGB
    case IMG_FMT_GIF:
      // The low three bits n of the screen descriptor's packed byte give a table of 2^(n+1)
      // colours, so n + 1 is the depth; for example, 7 gives 8 bits.
      return (b[10] & 7) + 1;  // global colour table size
    case IMG_FMT_TIF:
      return ReadTiffFields(path).bitsPerPixel;
    case IMG_FMT_PCX:
      return b[3] * b[65];  // bits per plane x planes
    case IMG_FMT_TGA:
      return b[16];
    case IMG_FMT_RAS:
      return int(Be32(b, 12));
    case IMG_FMT_JPG:
      // Finds the first start-of-frame marker. Nine bytes past the marker lies the component
      // count, so one component gives 8 bits and three give 24.
      for (size_t i = 2; i + 9 < b.size(); ++i) {
        if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC1 || b[i + 1] == 0xC2)) return 8 * b[i + 9];
      }
      return -1;
    default: {  // JPEG 2000: components as OpenJPEG's decompressor reports them
      const std::string info = fenwolde::test::RunCommand("identify -format '%[channels]' '" + path + "'");
      // Output starting with "gray" counts as 8 bits; anything else counts as 24.
      return info.rfind("gray", 0) == 0 ? 8 : 24;
    }
  }
}

// What the writer stores for each request, by its depth rules.
int ExpectedBits(int format, int bits, int grey) {
  // Examples: GIF has no 24-bit mode, so 24 becomes 8. TGA keeps 8 and raises 1 and 4 to 24. JPEG
  // gives 8 for grey or an 8-bit request and 24 otherwise. JPEG 2000 and Sun raster give only
  // 8-bit grey or 24-bit colour. Other formats store what was asked.
  switch (format) {
    case IMG_FMT_GIF:
      return bits == 24 ? 8 : bits;
    case IMG_FMT_TGA:
      return bits == 8 ? 8 : 24;
    case IMG_FMT_JPG:
      return (bits == 8 || grey) ? 8 : 24;
    case IMG_FMT_JP2:
    case IMG_FMT_JPC:
    case IMG_FMT_RAS:
      return grey ? 8 : 24;
    default:
      return bits;
  }
}

// Only lossless formats can be compared pixel for pixel with the source at 24 bits.
bool Lossless(int format) { return format != IMG_FMT_JPG && format != IMG_FMT_JP2 && format != IMG_FMT_JPC; }

TEST(FormatEncoders, EveryFormatAtEveryDepthReadsBack) {
  const int formats[] = {IMG_FMT_BMP, IMG_FMT_PNG, IMG_FMT_GIF, IMG_FMT_TIF, IMG_FMT_PCX,
                         IMG_FMT_TGA, IMG_FMT_JPG, IMG_FMT_JP2, IMG_FMT_JPC, IMG_FMT_RAS};
  // Every depth is requested with and without the grey flag, except 1 bit, which is requested only
  // without it.
  const struct { int bits, grey; } requests[] = {{1, 0}, {4, 0}, {4, 1}, {8, 0}, {8, 1}, {24, 0}, {24, 1}};
  fenwolde::test::TempDir dir;
  for (int format : formats) {
    for (const auto& r : requests) {
      const std::string what =
          std::string(Extension(format)) + " " + std::to_string(r.bits) + (r.grey ? " grey" : "");
      // At 37 pixels wide, rows are 5, 19, 37 and 111 bytes at 1, 4, 8 and 24 bits, and none of
      // these is a multiple of four.
      PageImage page = engine::test::BarsPage(37, 21);
      const std::string path =
          dir.File("page_" + std::to_string(r.bits) + std::to_string(r.grey) + "." + Extension(format));
      // LZW keeps TIFF lossless; quality 100 keeps the lossy formats close.
      PageSettings s{.format = format,
                     .bits = r.bits,
                     .grey = r.grey,
                     .dpiX = 300,
                     .dpiY = 150,
                     .quality = 100,
                     .tiffCompression = IMG_TIFF_LZW};
      // WritePage returns 1 when the page is written; the merged-TIFF tests below expect 0 for a
      // refusal.
      ASSERT_EQ(engine::test::WritePage(page, path, s), 1) << what;
      // ImageMagick must report the original 37 by 21 for every format and depth.
      EXPECT_EQ(engine::test::Identify(path, "%w %h"), "37 21") << what;
      const int bits = ExpectedBits(format, r.bits, r.grey);
      EXPECT_EQ(StoredBitsPerPixel(format, path), bits) << what;
      // A BMP of 8 bits or fewer carries a palette. Offset 46 is its colour count, which must be
      // the full 2^bits.
      if (format == IMG_FMT_BMP && bits <= 8) {
        // The colour table: 2, 16 or 256 entries.
        EXPECT_EQ(Le32(engine::test::ReadBytes(path), 46), 1u << bits) << what;
      }

      const auto rgb = engine::test::DecodeRgb(path);
      ASSERT_EQ(rgb.size(), 37u * 21 * 3) << what;
      std::set<uint32_t> colours;
      bool allGrey = true;
      for (size_t i = 0; i < rgb.size(); i += 3) {
        // Packs each decoded pixel as 0xRRGGBB so distinct colours can be counted.
        colours.insert(uint32_t(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
        allGrey = allGrey && rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2];
      }
      // Black and white, the grey-only formats at 8 bits, and grey palettes are all grey.
      const bool greyOnlyFormat =
          format == IMG_FMT_JPG || format == IMG_FMT_JP2 || format == IMG_FMT_JPC || format == IMG_FMT_RAS;
      // Grey is expected at 1 bit, for JPEG, JPEG 2000 and Sun raster at 8 bits, and for grey
      // requests at 4 and 8 bits. An 8-bit colour PNG, for example, is a colour palette and is not
      // covered.
      const bool greyOutput =
          bits == 1 || (greyOnlyFormat && bits == 8) || (r.grey && (bits == 4 || bits == 8));
      if (greyOutput) {
        EXPECT_TRUE(allGrey) << what;
      }
      // A palette of n bits holds at most 2^n colours, for example 16 at 4 bits.
      if (bits <= 8 && !greyOutput) {
        EXPECT_LE(colours.size(), size_t(1) << bits) << what;
      }
      if (bits == 24 && Lossless(format)) {
        EXPECT_EQ(rgb, page.TopDownRgb()) << what;
      }
      if (bits == 24 && !Lossless(format)) {
        // Lossy 24-bit output cannot be compared exactly, so it only has to keep more than eight
        // distinct colours.
        EXPECT_GT(colours.size(), 8u) << what;
      }
    }
  }
}

TEST(FormatEncoders, ResolutionIsWrittenWhereTheFormatKeepsIt) {
  fenwolde::test::TempDir dir;
  // Only these five formats are checked for storing the 300 by 150 resolution.
  for (int format : {IMG_FMT_BMP, IMG_FMT_PNG, IMG_FMT_TIF, IMG_FMT_PCX, IMG_FMT_JPG}) {
    PageImage page = engine::test::BarsPage(16, 8);
    const std::string path = dir.File(std::string("res.") + Extension(format));
    ASSERT_EQ(engine::test::WritePage(page, path, {.format = format, .dpiX = 300, .dpiY = 150}), 1);
    double x = 0, y = 0;
    const std::string res =
        fenwolde::test::RunCommand("identify -units PixelsPerInch -format '%x %y' '" + path + "'");
    // Both values must parse; if they do not, the raw output is printed.
    ASSERT_EQ(std::sscanf(res.c_str(), "%lf %lf", &x, &y), 2) << Extension(format) << ": " << res;
    // A tolerance of half a unit allows for resolutions stored per metre, as PNG does, and
    // converted back to inches.
    EXPECT_NEAR(x, 300, 0.5) << Extension(format);
    EXPECT_NEAR(y, 150, 0.5) << Extension(format);
  }
}

// The frame marker of a JPEG file (0xC0 baseline, 0xC2 progressive) and its size.
std::pair<int, size_t> JpegFrame(const std::string& path) {
  // The scan starts at byte 2, after the start-of-image marker. If neither frame marker is found,
  // it returns marker 0 with the file size.
  const auto b = engine::test::ReadBytes(path);
  for (size_t i = 2; i + 1 < b.size(); ++i) {
    if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) return {b[i + 1], b.size()};
  }
  return {0, b.size()};
}

TEST(FormatEncoders, JpegModes) {
  fenwolde::test::TempDir dir;
  // Modes 0, 1 and 7 must produce a progressive frame, and modes 2 and 3 a baseline frame.
  const struct { int mode, marker; } cases[] = {{0, 0xC2}, {1, 0xC2}, {7, 0xC2}, {2, 0xC0}, {3, 0xC0}};
  size_t baseline = 0, optimised = 0;
  for (const auto& c : cases) {
    PageImage page = engine::test::BarsPage(96, 64);
    const std::string path = dir.File("mode" + std::to_string(c.mode) + ".jpg");
    ASSERT_EQ(engine::test::WritePage(page, path, {.format = IMG_FMT_JPG, .jpegMode = c.mode}), 1);
    const auto frame = JpegFrame(path);
    EXPECT_EQ(frame.first, c.marker) << c.mode;
    // The sizes of the two baseline modes are kept so mode 3 can be checked to be smaller than
    // mode 2 on the same page.
    if (c.mode == 2) baseline = frame.second;
    if (c.mode == 3) optimised = frame.second;
  }
  EXPECT_LT(optimised, baseline) << "optimised Huffman tables make a smaller file";
}

TEST(FormatEncoders, GifCodingFollowsTheTiffCode) {
  fenwolde::test::TempDir dir;
  std::vector<uint8_t> lzwPixels;
  size_t lzw = 0, uncompressed = 0, runLength = 0;
  // AUTO has to come first, because its decoded pixels become the reference the other codings are
  // compared against.
  for (int code : {IMG_TIFF_AUTO, IMG_TIFF_NONE, IMG_TIFF_RLE}) {
    // Alternating pixels on the left (only LZW's strings shorten them), runs on the right.
    PageImage page(120, 40, [](int x, int y) {
      if (x < 60) return (x + y) % 2 ? PageImage::Rgb{255, 0, 0} : PageImage::Rgb{0, 0, 255};
      return PageImage::Rgb{uint8_t(y * 6), 200, 0};
    });
    const std::string path = dir.File("coding" + std::to_string(code) + ".gif");
    ASSERT_EQ(engine::test::WritePage(page, path, {.format = IMG_FMT_GIF, .tiffCompression = code}), 1);
    int status = -1;
    // giftext exits with 0 only when giflib can read the whole file.
    fenwolde::test::RunCommand("giftext '" + path + "' >/dev/null 2>&1", &status);
    EXPECT_EQ(status, 0) << "giflib reads coding " << code;
    const auto pixels = engine::test::DecodeRgb(path);
    if (code == IMG_TIFF_AUTO) lzwPixels = pixels;
    EXPECT_EQ(pixels, lzwPixels) << "every coding decodes to the same picture: " << code;
    const size_t size = engine::test::ReadBytes(path).size();
    (code == IMG_TIFF_AUTO ? lzw : code == IMG_TIFF_NONE ? uncompressed : runLength) = size;
  }
  // On this page, LZW must beat run-length coding, and run-length coding must beat no compression.
  EXPECT_LT(lzw, runLength);
  EXPECT_LT(runLength, uncompressed);
}

TEST(FormatEncoders, TiffCompressionByDepthAndCode) {
  constexpr uint16_t J = COMPRESSION_JPEG;
  // Expected TIFF compression tags per request code and depth, in TIFF's numbering: 1 none, 2
  // CCITT RLE, 3 CCITT group 3, 4 group 4, 5 LZW, 32773 PackBits. The CCITT codes apply only at 1
  // bit, LZW is used at 4 and 8 bits, JPEG is used at 24, and an unknown code such as 77 behaves
  // as AUTO.
  const struct {
    int code;
    uint16_t one, four, eight, truecolour;
  } table[] = {
      {IMG_TIFF_NONE, 1, 1, 1, 1},
      {IMG_TIFF_LZW, 5, 5, 5, 5},
      {IMG_TIFF_JPEG, 4, 5, J, J},
      {IMG_TIFF_PACKBITS, 4, 32773, 32773, 32773},
      {IMG_TIFF_CCITT4, 4, 5, 5, J},
      {IMG_TIFF_CCITT3, 3, 5, 5, J},
      {IMG_TIFF_RLE, 2, 5, 5, J},
      {IMG_TIFF_AUTO, 4, 5, 5, J},
      {77, 4, 5, 5, J},
  };
  fenwolde::test::TempDir dir;
  for (const auto& row : table) {
    const std::pair<int, uint16_t> cells[] = {
        {1, row.one}, {4, row.four}, {8, row.eight}, {24, row.truecolour}};
    for (const auto& [bits, compression] : cells) {
      PageImage page = engine::test::BarsPage(40, 20);
      const std::string path = dir.File("c" + std::to_string(row.code) + "_" + std::to_string(bits) + ".tif");
      ASSERT_EQ(engine::test::WritePage(page, path,
                                        {.format = IMG_FMT_TIF, .bits = bits, .tiffCompression = row.code}),
                1);
      const TiffFields f = ReadTiffFields(path);
      EXPECT_EQ(f.compression, compression) << "code " << row.code << ", " << bits << " bits";
      // JPEG-compressed true colour must be stored as YCbCr.
      if (bits == 24 && compression == J) {
        EXPECT_EQ(f.photometric, PHOTOMETRIC_YCBCR);
      }
      int status = -1;
      // tiffinfo -D also reads the image data, so a non-zero exit means the strips did not decode.
      fenwolde::test::RunCommand("tiffinfo -D '" + path + "' >/dev/null 2>&1", &status);
      EXPECT_EQ(status, 0) << "code " << row.code << ", " << bits << " bits";
    }
  }
}

TEST(FormatEncoders, EightBitJpegTiffIsAFullGreyPage) {
  // A colour gradient with JPEG compression at 8 bits: grey, never quantised to 128 levels.
  PageImage page(256, 8, [](int x, int) { return PageImage::Rgb{uint8_t(x), uint8_t(x), uint8_t(255 - x)}; });
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("grey.tif");
  ASSERT_EQ(
      engine::test::WritePage(
          page, path, {.format = IMG_FMT_TIF, .bits = 8, .quality = 100, .tiffCompression = IMG_TIFF_JPEG}),
      1);
  const TiffFields f = ReadTiffFields(path);
  EXPECT_EQ(f.compression, COMPRESSION_JPEG);
  // At 8 bits with JPEG, the page is stored as one grey sample per pixel, not as a palette.
  EXPECT_EQ(f.photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(f.bitsPerPixel, 8);
  const auto rgb = engine::test::DecodeRgb(path);
  std::set<uint8_t> levels;
  for (size_t i = 0; i < rgb.size(); i += 3) levels.insert(rgb[i]);
  // Red and green rise with x while blue falls, so each of the 256 columns has its own grey. More
  // than 128 levels shows the full range was kept.
  EXPECT_GT(levels.size(), 128u);
}

TEST(FormatEncoders, MergedTiffHoldsThePagesInConversionOrder) {
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("merged.tif");
  {
    // One writer handles every page so they merge into one file. The block ends its life before
    // the file is opened for reading.
    CImageWriter mergeWriter;
    // A first page that does not import leaves the file empty; the next pages fill it.
    PageImage broken = engine::test::SolidPage(4, 4, {0, 0, 0});
    broken.bytes[18] = 0;
    // The altered image must be refused, with 0 returned.
    EXPECT_EQ(engine::test::WritePage(mergeWriter, broken, path, {.format = IMG_FMT_TIF, .multiPage = 1}), 0);
    for (int page = 1; page <= 3; ++page) {
      PageImage image = engine::test::BarsPage(10 * page, 8);
      EXPECT_EQ(engine::test::WritePage(mergeWriter, image, path,
                                        {.format = IMG_FMT_TIF, .bits = page == 2 ? 1 : 24, .multiPage = 1}),
                1)
          << page;
    }
  }
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tif, nullptr);
  // Exactly three directories: the refused page added none.
  ASSERT_EQ(TIFFNumberOfDirectories(tif), 3);
  for (int page = 1; page <= 3; ++page) {
    ASSERT_TRUE(TIFFSetDirectory(tif, uint16_t(page - 1)));
    uint32_t width = 0;
    uint16_t number = 0, count = 0;
    char* name = nullptr;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    // PAGENUMBER holds two values. At each directory both must equal the page's position, so the
    // second directory holds 2 and 2.
    TIFFGetField(tif, TIFFTAG_PAGENUMBER, &number, &count);
    TIFFGetField(tif, TIFFTAG_PAGENAME, &name);
    EXPECT_EQ(width, uint32_t(10 * page));
    EXPECT_EQ(number, page);
    EXPECT_EQ(count, page);
    EXPECT_EQ(std::string(name ? name : ""), "Page " + std::to_string(page));
  }
  TIFFClose(tif);
  // Reading %w per frame gives the widths in file order, which must be 10, 20 and 30.
  EXPECT_EQ(engine::test::Identify(path, "%w,"), "10,20,30,");
}

TEST(FormatEncoders, MergedTiffThatDoesNotOpenIsTriedAgainAtTheNextPage) {
  fenwolde::test::TempDir dir;
  // The folder "later" does not exist yet, so the first write cannot create the file.
  const std::string path = dir.File("later/merged.tif");
  {
    CImageWriter mergeWriter;
    PageImage first = engine::test::BarsPage(10, 8);
    EXPECT_EQ(engine::test::WritePage(mergeWriter, first, path, {.format = IMG_FMT_TIF, .multiPage = 1}), 0);
    fenwolde::test::RunCommand("mkdir '" + dir.File("later") + "'");
    PageImage second = engine::test::BarsPage(20, 8);
    // Once the folder exists, the same writer tries to open the file again at the next page and
    // succeeds.
    EXPECT_EQ(engine::test::WritePage(mergeWriter, second, path, {.format = IMG_FMT_TIF, .multiPage = 1}), 1);
  }
  // Only the second page is in the file; the first page is not added later.
  EXPECT_EQ(engine::test::Identify(path, "%w,"), "20,");
}

TEST(FormatEncoders, EnhancedMetafileFrameOnTheReferenceScreen) {
  // The default ScreenMetrics gives the reference screen. The numbers follow the arithmetic shown
  // in the turned test: trunc(1000 × 508 × 100 / 1920) = 26458 and trunc(1500 × 286 × 100 / 1080)
  // = 39722.
  const platform::MetaRect frame = engine::EnhancedMetafileFrame(1000, 1500, platform::ScreenMetrics{});
  EXPECT_EQ(frame.left, 0);
  EXPECT_EQ(frame.top, 0);
  EXPECT_EQ(frame.right, 26458);
  EXPECT_EQ(frame.bottom, 39722);

  PageImage page = engine::test::SolidPage(1000, 1500, {0, 128, 255});
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("page.emf");
  ASSERT_EQ(engine::test::WritePage(page, path, {.format = IMG_FMT_EMF, .bits = 8, .grey = 1}), 1);
  const auto f = engine::test::ReadBytes(path);
  // The file must be larger than the raw 24-bit pixels, since the bitmap is stored in true colour.
  ASSERT_GT(f.size(), 1000u * 1500 * 3);
  // In the EMF header, the frame's right and bottom are at offsets 32 and 36, and the total byte
  // count is at 48, which must equal the file size.
  EXPECT_EQ(Le32(f, 32), 26458u);
  EXPECT_EQ(Le32(f, 36), 39722u);
  EXPECT_EQ(Le32(f, 48), f.size());
  // The page is stretched into 0, 0, 1000, 1500, in true colour whatever the depth asked.
  // The description: "quilmar" as the application name, an empty picture name.
  ASSERT_EQ(Le32(f, 60), 9u);
  std::string description;
  // Only the low byte of each UTF-16 character is kept, which is enough for the plain ASCII
  // expected.
  for (size_t i = 0; i < 9; ++i) description.push_back(char(Le16(f, Le32(f, 64) + 2 * i)));
  EXPECT_EQ(description, std::string("quilmar\0\0", 9));
  size_t at = 0;
  bool found = false;
  bool background = false;
  std::set<uint32_t> white;  // record types of the white pen and brush
  uint32_t stretchMode = 0;
  // Walks the records from offset 0. Each record has its type at +0 and its total size at +4, and
  // the header record is the first step.
  while (at + 8 <= f.size()) {
    // Type 38 is read as style at +12, width at +16 and colour at +24. Type 39 is read as style at
    // +12 and colour at +16. Only solid white ones are recorded.
    if (Le32(f, at) == 38 && Le32(f, at + 12) == 0 && Le32(f, at + 16) == 1 && Le32(f, at + 24) == 0xFFFFFF) {
      white.insert(38);  // solid pen of width 1
    }
    if (Le32(f, at) == 39 && Le32(f, at + 12) == 0 && Le32(f, at + 16) == 0xFFFFFF) white.insert(39);
    // Type 21 carries the stretch mode at +8; the last one seen is kept.
    if (Le32(f, at) == 21) stretchMode = Le32(f, at + 8);
    if (Le32(f, at) == 43) {  // the white background rectangle
      EXPECT_EQ(Le32(f, at + 8), 0u);
      EXPECT_EQ(Le32(f, at + 16), 1000u);
      EXPECT_EQ(Le32(f, at + 20), 1500u);
      background = true;
    }
    // The image record holds destination x and y at +24 and +28 and destination size at +72 and
    // +76. It also holds source size at +40 and +44, colour usage at +64, and the raster operation
    // at +68. The bitmap header sits at the offset stored at +48, and its bit count is 14 bytes
    // in.
    if (Le32(f, at) == 81) {
      EXPECT_EQ(Le32(f, at + 24), 0u);
      EXPECT_EQ(Le32(f, at + 28), 0u);
      EXPECT_EQ(Le32(f, at + 72), 1000u);
      EXPECT_EQ(Le32(f, at + 76), 1500u);
      EXPECT_EQ(Le32(f, at + 40), 1000u) << "from the image's full size";
      EXPECT_EQ(Le32(f, at + 44), 1500u);
      EXPECT_EQ(Le32(f, at + 64), 0u) << "DIB_RGB_COLORS";
      EXPECT_EQ(Le32(f, at + 68), 0x00CC0020u) << "SRCCOPY";
      EXPECT_EQ(Le16(f, at + Le32(f, at + 48) + 14), 24u);
      found = true;
    }
    at += Le32(f, at + 4);
  }
  EXPECT_TRUE(found);
  EXPECT_TRUE(background);
  EXPECT_EQ(white, (std::set<uint32_t>{38, 39}));
  EXPECT_EQ(stretchMode, 3u) << "COLORONCOLOR";
  int status = -1;
  fenwolde::test::RunCommand("emf2svg-conv -i '" + path + "' -o '" + dir.File("page.svg") + "' 2>&1",
                             &status);
  EXPECT_EQ(status, 0);
}

TEST(FormatEncoders, TurnedMetafileFrameFollowsTheTurnedPage) {
  PageImage page = engine::test::BarsPage(100, 150);
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("turned.emf");
  // Rotation 90 turns the 100 by 150 page into 150 by 100, and the frame is computed from the
  // turned size.
  ASSERT_EQ(engine::test::WritePage(page, path, {.format = IMG_FMT_EMF, .rotation = 90}), 1);
  const auto f = engine::test::ReadBytes(path);
  ASSERT_GT(f.size(), 108u);
  EXPECT_EQ(Le32(f, 32), 3968u) << "150 px wide: trunc(150 * 508 * 100 / 1920)";
  EXPECT_EQ(Le32(f, 36), 2648u) << "100 px high: trunc(100 * 286 * 100 / 1080)";
}

TEST(FormatEncoders, ClassicMetafileRendersThePage) {
  // Left half red, right half blue, turned a half turn: red ends up on the right.
  PageImage page(40, 30, [](int x, int) {
    return x < 20 ? PageImage::Rgb{255, 0, 0} : PageImage::Rgb{0, 0, 255};
  });
  fenwolde::test::TempDir dir;
  const std::string path = dir.File("page.wmf");
  ASSERT_EQ(engine::test::WritePage(page, path, {.format = IMG_FMT_WMF, .rotation = 180}), 1);
  const std::string png = dir.File("page.png");
  int status = -1;
  // wmf2gd renders the metafile to PNG for sampling. On the 40 by 30 picture, (35, 15) lies in the
  // right half and (5, 15) in the left.
  fenwolde::test::RunCommand("wmf2gd -o '" + png + "' '" + path + "' 2>&1", &status);
  ASSERT_EQ(status, 0);
  auto pixel = [&](int x, int y) {
    return fenwolde::test::RunCommand("convert '" + png + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                                      std::to_string(y) + "}]' info:");
  };
  EXPECT_EQ(pixel(35, 15), "srgba(255,0,0,1)");
  EXPECT_EQ(pixel(5, 15), "srgba(0,0,255,1)");

  // Under the page: a white background rectangle drawn with a white pen and brush, then
  // the page stretched over the whole picture (records after the 18-byte header).
  const auto f = engine::test::ReadBytes(path);
  uint32_t penColour = 0, penWidth = 0, brushColour = 0;  // the last created before the rectangle
  bool background = false, stretched = false;
  // Records start after the 18-byte header. Each gives its size in 16-bit words at +0 and its
  // function at +4, so the next record is 2 × size bytes on. A size below 3 ends the walk.
  for (size_t at = 18; at + 6 <= f.size() && Le32(f, at) >= 3; at += 2 * size_t(Le32(f, at))) {
    const uint32_t function = Le16(f, at + 4);
    // Only pens and brushes created before the background rectangle count; ones created after it
    // are ignored.
    if (function == 0x02FA && !background) {
      // The pen record holds its width at +8 and its colour at +12; the brush record holds its
      // colour at +8.
      penWidth = Le16(f, at + 8);
      penColour = Le32(f, at + 12);
    }
    if (function == 0x02FC && !background) brushColour = Le32(f, at + 8);
    if (function == 0x041B) {  // bottom, right, top, left
      background =
          Le16(f, at + 6) == 30 && Le16(f, at + 8) == 40 && Le16(f, at + 10) == 0 && Le16(f, at + 12) == 0;
    }
    if (function == 0x0F43) {  // rop, usage, source h, w, y, x, destination h, w, y, x
      // The raster operation is a 32-bit value at +6. Source and destination must both be 40 by
      // 30, so the page is drawn at its own size.
      stretched = Le32(f, at + 6) == 0x00CC0020 && Le16(f, at + 12) == 30 && Le16(f, at + 14) == 40 &&
                  Le16(f, at + 20) == 30 && Le16(f, at + 22) == 40;
    }
  }
  EXPECT_TRUE(background);
  EXPECT_EQ(penColour, 0xFFFFFFu);
  EXPECT_EQ(penWidth, 1u);
  EXPECT_EQ(brushColour, 0xFFFFFFu);
  EXPECT_TRUE(stretched);
}

TEST(FormatEncoders, Jpeg2000QualityIsTheRate) {
  fenwolde::test::TempDir dir;
  for (int format : {IMG_FMT_JP2, IMG_FMT_JPC}) {
    size_t sizes[2] = {};
    int i = 0;
    // Quality 100 runs first and quality 1 second, so sizes[0] is the high-quality file, and q1
    // stays on disk for the header check below.
    for (int quality : {100, 1}) {
      PageImage page = engine::test::BarsPage(64, 64);
      const std::string path = dir.File("q" + std::to_string(quality) + "." + Extension(format));
      ASSERT_EQ(engine::test::WritePage(page, path, {.format = format, .quality = quality}), 1);
      int status = -1;
      fenwolde::test::RunCommand(
          "opj_decompress -i '" + path + "' -o '" + dir.File("out" + std::to_string(i) + ".pgm") + "' 2>&1",
          &status);
      EXPECT_EQ(status, 0) << Extension(format) << " quality " << quality;
      sizes[i++] = engine::test::ReadBytes(path).size();
    }
    // Quality 1 must come out under a quarter of the size of quality 100.
    EXPECT_GT(sizes[0], 4 * sizes[1]) << Extension(format);
    // Quality 25 is rate 0.25: at most a quarter of the raw samples (plus headers), even
    // on a page of noise that lossless coding cannot shrink.
    PageImage noise(64, 64, [](int x, int y) {
      // Mixes the coordinates into pixels with no pattern that compression could exploit.
      const uint32_t v = uint32_t(x * 2654435761u ^ y * 40503u) * 2246822519u;
      return PageImage::Rgb{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8)};
    });
    const std::string quarter = dir.File(std::string("q25.") + Extension(format));
    ASSERT_EQ(engine::test::WritePage(noise, quarter, {.format = format, .quality = 25}), 1);
    // The limit is 64 × 64 × 3 / 4 = 3072 bytes of samples, plus 300 for headers.
    EXPECT_LE(engine::test::ReadBytes(quarter).size(), 64u * 64 * 3 / 4 + 300) << Extension(format);
    // Reuses the quality 1 file written in the loop above.
    const auto head = engine::test::ReadBytes(dir.File(std::string("q1.") + Extension(format)));
    ASSERT_GE(head.size(), 12u);
    if (format == IMG_FMT_JPC) {
      // A code stream begins with the SOC marker FF4F, which is the top half of the first
      // big-endian word.
      EXPECT_EQ(Be32(head, 0) >> 16, 0xFF4Fu) << "code stream starts with SOC";
    } else {
      // A JP2 file opens with the signature box; its type sits after the 4-byte length field.
      EXPECT_EQ(Be32(head, 4), 0x6A502020u) << "JP2 signature box";
    }
  }
}

}  // namespace
