/*
 * Checks that WritePng gives each kit image depth its own PNG bit depth and colour type, read back
 * from the header through identify's png:IHDR properties, and that the pixels and resolution come
 * back unchanged. A grey 256-entry ramp is written as grey (type 0), so the second test breaks the
 * ramp at one entry to show that a palette that only nearly matches stays a palette.
 */
#include "encoder_checks.h"

namespace imagekit::test {
namespace {

TEST(PngEncoder, EveryDepthReadsBackLosslesslyWithItsColourTypeAndResolution) {
  // PNG colour type 3 is a palette, 0 grey, 2 true colour.
  struct Case {
    Kind kind;
    const char* depthAndType;
  };
  const Case cases[] = {
      {Kind::Bw, "1 3"},      {Kind::Colour16, "4 3"},   {Kind::Colour256, "8 3"},
      {Kind::Grey256, "8 0"}, {Kind::TrueColour, "8 2"},
  };
  fenwolde::test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    const Image image = MakeImage(c.kind);
    const std::string path = Save(dir, "page.png", [&](std::FILE* f) { return WritePng(image, f); });
    EXPECT_EQ(Identify(path, "%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]"), c.depthAndType);
    ExpectLosslessCopy(path, image, true);
  }
}

TEST(PngEncoder, AnEightBitPaletteThatIsNotTheGreyRampStaysAPalette) {
  Image image = MakeImage(Kind::Grey256);
  image.Palette()[255] = PaletteEntry{0, 0, 255, 0};  // one entry breaks the ramp
  // Pixel (0, 0) uses the changed entry, so the decoded colours compare that entry as well as the
  // ramp.
  image.SetPixelIndex(0, 0, 255);
  fenwolde::test::TempDir dir;
  const std::string path = Save(dir, "page.png", [&](std::FILE* f) { return WritePng(image, f); });
  EXPECT_EQ(Identify(path, "%[png:IHDR.color-type-orig]"), "3");
  EXPECT_EQ(DecodeRgb(path), ExpectedRgb(image));
}

}  // namespace
}  // namespace imagekit::test
