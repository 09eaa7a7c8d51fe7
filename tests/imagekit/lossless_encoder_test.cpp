// BMP, PNG, PCX, Targa and Sun raster at every depth, read back by ImageMagick: the same
// size and pixels, the layout each format should have, and the resolution where the
// format keeps one.
#include "encoder_checks.h"

namespace imagekit::test {
namespace {

struct Format {
  const char* extension;
  bool (*write)(const Image&, std::FILE*);
  const char* layoutQuery;   // identify's view of how the file stores the picture
  bool keepsPixelsPerMetre;  // PCX keeps dots per inch, checked with its own tests
};

// "%z %r": bits per sample, whether the reader built a colour map (PseudoClass) or holds
// direct samples, and the colour space. PNG names its own bit depth and colour type
// (3 palette, 0 grey, 2 true colour).
const Format kBmp{"bmp", WriteBmp, "%m %z %r", true};
const Format kPng{"png", WritePng, "%m %[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]", true};
const Format kPcx{"pcx", WritePcx, "%m %z %r", false};
const Format kTga{"tga", WriteTga, "%m %r", false};
const Format kRas{"ras", WriteRas, "%m %r", false};

struct Case {
  const Format& format;
  Kind kind;
  const char* layout;
};

const Case kCases[] = {
    {kBmp, Kind::Bw, "BMP3 1 PseudoClass Gray"},
    {kBmp, Kind::Colour16, "BMP3 4 PseudoClass sRGB"},
    {kBmp, Kind::Colour256, "BMP3 8 PseudoClass sRGB"},
    {kBmp, Kind::Grey256, "BMP3 8 PseudoClass Gray"},
    {kBmp, Kind::TrueColour, "BMP3 8 DirectClass sRGB"},
    {kPng, Kind::Bw, "PNG 1 3"},
    {kPng, Kind::Colour16, "PNG 4 3"},
    {kPng, Kind::Colour256, "PNG 8 3"},
    {kPng, Kind::Grey256, "PNG 8 0"},
    {kPng, Kind::TrueColour, "PNG 8 2"},
    // 16 colours as four planes of one bit each. 1-bit PCX: pcx_encoder_test (ImageMagick 6
    // reads it inverted).
    {kPcx, Kind::Colour16, "PCX 1 PseudoClass sRGB"},
    {kPcx, Kind::Colour256, "PCX 8 PseudoClass sRGB"},
    {kPcx, Kind::Grey256, "PCX 8 PseudoClass Gray"},
    {kPcx, Kind::TrueColour, "PCX 8 DirectClass sRGB"},
    // Targa: grey as a grey image, other palettes colour-mapped.
    {kTga, Kind::Bw, "TGA PseudoClass Gray"},
    {kTga, Kind::Colour16, "TGA PseudoClass sRGB"},
    {kTga, Kind::Colour256, "TGA PseudoClass sRGB"},
    {kTga, Kind::Grey256, "TGA DirectClass Gray"},
    {kTga, Kind::TrueColour, "TGA DirectClass sRGB"},
    // Sun raster: every palette, grey included, as 8 bits with a colour map.
    {kRas, Kind::Bw, "SUN PseudoClass Gray"},
    {kRas, Kind::Colour16, "SUN PseudoClass sRGB"},
    {kRas, Kind::Colour256, "SUN PseudoClass sRGB"},
    {kRas, Kind::Grey256, "SUN PseudoClass Gray"},
    {kRas, Kind::TrueColour, "SUN DirectClass sRGB"},
};

TEST(LosslessEncoders, EveryDepthReadsBackWithItsLayoutPixelsAndResolution) {
  fenwolde::test::TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.format.extension) + " " + KindName(c.kind));
    const Image image = MakeImage(c.kind);
    const std::string path = Save(dir, std::string("page.") + c.format.extension,
                                  [&](std::FILE* f) { return c.format.write(image, f); });
    EXPECT_EQ(Identify(path, c.format.layoutQuery), c.layout);
    ExpectLosslessCopy(path, image, c.format.keepsPixelsPerMetre);
  }
}

TEST(PngEncoder, AnEightBitPaletteThatIsNotTheGreyRampStaysAPalette) {
  Image image = MakeImage(Kind::Grey256);
  image.Palette()[255] = PaletteEntry{0, 0, 255, 0};  // one entry breaks the ramp
  image.SetPixelIndex(0, 0, 255);
  fenwolde::test::TempDir dir;
  const std::string path = Save(dir, "page.png", [&](std::FILE* f) { return WritePng(image, f); });
  EXPECT_EQ(Identify(path, "%[png:IHDR.color-type-orig]"), "3");
  EXPECT_EQ(DecodeRgb(path), ExpectedRgb(image));
}

}  // namespace
}  // namespace imagekit::test
