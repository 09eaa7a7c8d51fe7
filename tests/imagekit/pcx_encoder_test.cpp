// PCX pixels through netpbm's reader, which honours the 1-bit layout (bit 0 black,
// bit 1 white) that ImageMagick 6 reads inverted; layouts and resolution are checked
// with the other lossless formats.
#include "encoder_checks.h"

namespace imagekit::test {
namespace {

std::vector<uint8_t> DecodeWithNetpbm(const std::string& path) {
  int status = 0;
  const std::string out = fenwolde::test::RunCommand(
      "pcxtoppm '" + path + "' 2>/dev/null | convert ppm:- -depth 8 rgb:-", &status);
  if (status != 0) return {};
  return std::vector<uint8_t>(out.begin(), out.end());
}

TEST(PcxEncoder, EveryDepthDecodesInNetpbmWithItsResolution) {
  fenwolde::test::TempDir dir;
  for (Kind kind : kAllKinds) {
    SCOPED_TRACE(KindName(kind));
    const Image image = MakeImage(kind);
    const std::string path = Save(dir, "page.pcx", [&](std::FILE* f) { return WritePcx(image, f); });
    EXPECT_EQ(Identify(path, "%w %h %x %y %U"), "37 13 300 150 PixelsPerInch");
    EXPECT_EQ(DecodeWithNetpbm(path), ExpectedRgb(image));
  }
}

TEST(PcxEncoder, RunsAndLiteralsAboveC0AreCodedSoTheyDecode) {
  // Long runs (over the 63 a count byte holds), single bytes of 0xC0 and above that
  // need a count of their own, and runs ending at the padded end of a scan line.
  Image image;
  image.Create(201, 3, 8);
  image.SetGreyPalette();
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 201; ++x)
      image.SetPixelIndex(x, y, uint8_t(x < 150 ? 0xC1 * (y != 1) : 0xC0 + x % 3));
  fenwolde::test::TempDir dir;
  const std::string path = Save(dir, "page.pcx", [&](std::FILE* f) { return WritePcx(image, f); });
  EXPECT_EQ(DecodeWithNetpbm(path), ExpectedRgb(image));
  EXPECT_EQ(DecodeRgb(path), ExpectedRgb(image));
}

}  // namespace
}  // namespace imagekit::test
