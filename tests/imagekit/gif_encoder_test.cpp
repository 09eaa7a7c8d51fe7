#include <map>

#include "encoder_checks.h"

namespace imagekit::test {
namespace {

// giflib's own decoder as a second, independent reader: red, green, blue, top row first.
std::vector<uint8_t> DecodeWithGiflib(const fenwolde::test::TempDir& dir, const std::string& path) {
  const std::string rgb = dir.File("decoded.rgb");
  int status = 0;
  fenwolde::test::RunCommand("gif2rgb -1 -o '" + rgb + "' '" + path + "' 2>&1", &status);
  if (status != 0) return {};
  return ReadBytes(rgb);
}

const GifCoding kCodings[] = {GifCoding::Lzw, GifCoding::Uncompressed, GifCoding::RunLength};

const char* CodingName(GifCoding coding) {
  switch (coding) {
    case GifCoding::Lzw:
      return "LZW";
    case GifCoding::Uncompressed:
      return "uncompressed";
    case GifCoding::RunLength:
      return "run-length";
  }
  return "?";
}

TEST(GifEncoder, EveryCodingAndDepthDecodesToTheSamePixelsInBothReaders) {
  // The global colour table holds 2^bpp entries.
  struct Case {
    Kind kind;
    const char* tableBits;
  };
  const Case cases[] = {
      {Kind::Bw, "BitsPerPixel = 1"},
      {Kind::Colour16, "BitsPerPixel = 4"},
      {Kind::Colour256, "BitsPerPixel = 8"},
      {Kind::Grey256, "BitsPerPixel = 8"},
  };
  fenwolde::test::TempDir dir;
  for (const Case& c : cases) {
    const Image image = MakeImage(c.kind);
    for (GifCoding coding : kCodings) {
      SCOPED_TRACE(std::string(KindName(c.kind)) + " " + CodingName(coding));
      const std::string path =
          Save(dir, "page.gif", [&](std::FILE* f) { return WriteGif(image, f, coding); });
      EXPECT_NE(fenwolde::test::RunCommand("giftext '" + path + "'").find(c.tableBits), std::string::npos);
      ExpectLosslessCopy(path, image, false);
      EXPECT_EQ(DecodeWithGiflib(dir, path), ExpectedRgb(image));
    }
  }
}

// Long runs, a noisy band and a page large enough to fill the LZW table many times, so
// that code widths grow to 12 bits and the coders have to clear the table.
Image MakePage(int bpp) {
  Image image;
  image.Create(613, 409, bpp);
  image.SetGreyPalette();
  const int colours = 1 << bpp;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      int index = colours - 1;                                       // white paper
      if (y % 40 < 9 && x % 97 < 60) index = (x / 3 + y) % colours;  // "text"
      if (y > 300 && y < 330) index = (x * 131 + y * 71) % colours;  // noise
      if (x == 612) index = 0;                                       // a run ends at every row end
      image.SetPixelIndex(x, y, uint8_t(index));
    }
  }
  return image;
}

TEST(GifEncoder, LargePagesStayValidAcrossTableClearsAndCodingsDifferInSize) {
  fenwolde::test::TempDir dir;
  for (int bpp : {1, 4, 8}) {
    const Image image = MakePage(bpp);
    std::map<GifCoding, size_t> sizes;
    for (GifCoding coding : kCodings) {
      SCOPED_TRACE(std::to_string(bpp) + " bits " + CodingName(coding));
      const std::string path =
          Save(dir, "page.gif", [&](std::FILE* f) { return WriteGif(image, f, coding); });
      EXPECT_EQ(DecodeRgb(path), ExpectedRgb(image));
      EXPECT_EQ(DecodeWithGiflib(dir, path), ExpectedRgb(image));
      sizes[coding] = ReadBytes(path).size();
    }
    // Uncompressed spends at least one code of codeSize + 1 bits on every pixel.
    const int codeBits = (bpp < 2 ? 2 : bpp) + 1;
    EXPECT_GE(sizes[GifCoding::Uncompressed], size_t(613) * 409 * codeBits / 8);
    EXPECT_LT(sizes[GifCoding::RunLength] * 2, sizes[GifCoding::Uncompressed]);
    EXPECT_LT(sizes[GifCoding::Lzw], sizes[GifCoding::RunLength]);
  }
}

TEST(GifEncoder, RefusesTrueColour) {
  fenwolde::test::TempDir dir;
  const Image image = MakeImage(Kind::TrueColour);
  EXPECT_FALSE(SaveImageFile(fenwolde::test::OpenFile(dir.File("page.gif")).fd(),
                             [&](std::FILE* f) { return WriteGif(image, f, GifCoding::Lzw); }));
}

}  // namespace
}  // namespace imagekit::test
