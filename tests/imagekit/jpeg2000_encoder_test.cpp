/*
 * Tests the JPEG 2000 encoder in both container kinds using OpenJPEG's own tools. It checks the
 * leading signature bytes, the extents and component count that opj_dump reports, exact pixels at
 * rate 1, and file sizes that shrink strictly as the rate falls.
 */
#include "encoder_checks.h"

namespace imagekit::test {
namespace {

// OpenJPEG's own decompressor as the independent reader, through a PNG it writes.
std::vector<uint8_t> DecodeWithOpenJpeg(const fenwolde::test::TempDir& dir, const std::string& path) {
  const std::string png = dir.File("decoded.png");
  // Removed first so that a PNG left by an earlier case is never read back as this file's
  // decoding.
  std::remove(png.c_str());
  int status = 0;
  fenwolde::test::RunCommand("opj_decompress -i '" + path + "' -o '" + png + "' 2>&1", &status);
  if (status != 0) return {};
  return DecodeRgb(png);
}

std::string Dump(const std::string& path) {
  return fenwolde::test::RunCommand("opj_dump -i '" + path + "' 2>&1");
}

struct KindCase {
  Jpeg2000Kind kind;
  const char* extension;
  std::vector<uint8_t> signature;
};

// A JP2 file opens with a 12-byte signature box, its length followed by its type. A bare code
// stream opens with its first two markers.
const KindCase kKinds[] = {
    {Jpeg2000Kind::Jp2File, "jp2", {0, 0, 0, 12, 'j', 'P', ' ', ' '}},
    {Jpeg2000Kind::CodeStream, "jpc", {0xFF, 0x4F, 0xFF, 0x51}},  // SOC, SIZ
};

TEST(Jpeg2000Encoder, RateOneIsLosslessWithOneComponentForGreyAndThreeOtherwise) {
  fenwolde::test::TempDir dir;
  for (const KindCase& k : kKinds) {
    for (Kind kind : kAllKinds) {
      SCOPED_TRACE(std::string(k.extension) + " " + KindName(kind));
      const Image image = MakeImage(kind);
      const std::string path = Save(dir, std::string("page.") + k.extension,
                                    [&](std::FILE* f) { return WriteJpeg2000(image, f, k.kind, 1.0); });
      const std::vector<uint8_t> bytes = ReadBytes(path);
      ASSERT_GE(bytes.size(), k.signature.size());
      EXPECT_TRUE(std::equal(k.signature.begin(), k.signature.end(), bytes.begin()));
      const std::string dump = Dump(path);
      // The reference grid must end at kWidth by kHeight, 37 by 13.
      EXPECT_NE(dump.find("x1=37, y1=13"), std::string::npos) << dump;
      // Only the grey ramp is written as one component. The 1-bit, 4-bit and 8-bit colour palettes
      // are expanded to three.
      EXPECT_NE(dump.find(kind == Kind::Grey256 ? "numcomps=1" : "numcomps=3"), std::string::npos) << dump;
      EXPECT_EQ(DecodeWithOpenJpeg(dir, path), ExpectedRgb(image));
    }
  }
}

// A picture with detail everywhere, so that every rate below 1 has to drop some.
Image MakeDetailedImage() {
  Image image;
  image.Create(160, 120, 24);
  // x walks bytes, not pixels, so the three samples of a pixel differ. 160 x 3 = 480 is a multiple
  // of four, so no row has padding.
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.RowBytes(); ++x)
      image.Row(y)[x] = uint8_t((x * x + y * 7 + (x ^ y) * 5) & 0xFF);
  return image;
}

TEST(Jpeg2000Encoder, LowerRatesGiveSmallerFilesWithinTheirShareOfTheRawSize) {
  const Image image = MakeDetailedImage();
  const double raw = 160.0 * 120 * 3;
  fenwolde::test::TempDir dir;
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.extension);
    // Starting at SIZE_MAX lets the first, rate-1 file pass. Each later size must be strictly
    // smaller than the one before it.
    size_t larger = SIZE_MAX;
    for (double rate : {1.0, 0.75, 0.25, 0.01}) {  // quality 100, 75, 25, 1
      const std::string path = Save(dir, std::string("page.") + k.extension,
                                    [&](std::FILE* f) { return WriteJpeg2000(image, f, k.kind, rate); });
      const size_t size = ReadBytes(path).size();
      EXPECT_LT(size, larger) << rate;
      // At 0.25, the 57,600 raw bytes allow 14,400 bytes of coded data plus 200 bytes of headers.
      if (rate < 1) {
        EXPECT_LE(size, rate * raw + 200) << rate;  // boxes and headers besides the coded data
      }
      EXPECT_FALSE(DecodeWithOpenJpeg(dir, path).empty()) << rate;
      larger = size;
    }
  }
}

TEST(Jpeg2000Encoder, RefusesARateOfZeroOrLess) {
  const Image image = MakeImage(Kind::TrueColour);
  fenwolde::test::TempDir dir;
  for (double rate : {0.0, -0.5}) {
    EXPECT_FALSE(SaveImageFile(fenwolde::test::OpenFile(dir.File("page.jp2")).fd(), [&](std::FILE* f) {
      return WriteJpeg2000(image, f, Jpeg2000Kind::Jp2File, rate);
    }));
  }
}

}  // namespace
}  // namespace imagekit::test
