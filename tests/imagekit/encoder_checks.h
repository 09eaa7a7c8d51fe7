// Synthetic images and independent-decoder checks shared by the encoder tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imagekit/encoders.h"
#include "imagekit/image.h"
#include "support/open_file.h"
#include "support/temp_dir.h"

namespace imagekit::test {

// Odd sizes so that row padding and partial bytes of 1- and 4-bit rows show up.
constexpr int kWidth = 37;
constexpr int kHeight = 13;
constexpr int kXDpi = 300;
constexpr int kYDpi = 150;

// The kinds of image an encoder can be handed.
enum class Kind { Bw, Colour16, Colour256, Grey256, TrueColour };

constexpr Kind kAllKinds[] = {Kind::Bw, Kind::Colour16, Kind::Colour256, Kind::Grey256, Kind::TrueColour};

inline const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Bw:
      return "1-bit";
    case Kind::Colour16:
      return "4-bit";
    case Kind::Colour256:
      return "8-bit colour";
    case Kind::Grey256:
      return "8-bit grey";
    case Kind::TrueColour:
      return "24-bit";
  }
  return "?";
}

inline int KindBpp(Kind kind) {
  switch (kind) {
    case Kind::Bw:
      return 1;
    case Kind::Colour16:
      return 4;
    case Kind::Colour256:
    case Kind::Grey256:
      return 8;
    case Kind::TrueColour:
      return 24;
  }
  return 24;
}

// Every pixel differs from its neighbours and the top row differs from the bottom, so
// a flipped, shifted or mis-padded file cannot decode to the same pixels.
inline Image MakeImage(Kind kind) {
  Image image;
  image.Create(kWidth, kHeight, KindBpp(kind));
  image.SetXDpi(kXDpi);
  image.SetYDpi(kYDpi);
  auto& palette = image.Palette();
  if (kind == Kind::Grey256) {
    image.SetGreyPalette();
  } else if (kind == Kind::Bw) {
    palette[0] = PaletteEntry{0, 0, 0, 0};
    palette[1] = PaletteEntry{255, 255, 255, 0};
  } else {
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = PaletteEntry{uint8_t(i * 37 + 5), uint8_t(255 - i), uint8_t(i * 91 % 256), 0};
  }
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (kind == Kind::TrueColour) {
        uint8_t* p = image.Row(y) + 3 * x;
        p[0] = uint8_t(x * 7);
        p[1] = uint8_t(y * 19);
        p[2] = uint8_t(x * y * 3 + 11);
      } else {
        const int colours = 1 << image.Bpp();
        image.SetPixelIndex(x, y, uint8_t((x * 5 + y * 11 + (x * y) % 7) % colours));
      }
    }
  }
  return image;
}

// Red, green, blue of every pixel, top row first: what a decoder hands back.
inline std::vector<uint8_t> ExpectedRgb(const Image& image) {
  std::vector<uint8_t> rgb;
  for (int top = 0; top < image.Height(); ++top) {
    for (int x = 0; x < image.Width(); ++x) {
      const PaletteEntry c = image.PixelColor(x, image.Height() - 1 - top);
      rgb.insert(rgb.end(), {c.red, c.green, c.blue});
    }
  }
  return rgb;
}

// ImageMagick's reading of the file as 8-bit red, green, blue, top row first (turned
// upright where the file says its rows run bottom-up, as Targa does).
inline std::vector<uint8_t> DecodeRgb(const std::string& path) {
  int status = 0;
  const std::string out =
      fenwolde::test::RunCommand("convert '" + path + "' -auto-orient -depth 8 rgb:- 2>/dev/null", &status);
  if (status != 0) return {};
  return std::vector<uint8_t>(out.begin(), out.end());
}

// ImageMagick's identify with a format string, e.g. "%w %h"; trailing blanks dropped.
inline std::string Identify(const std::string& path, const std::string& format) {
  std::string out = fenwolde::test::RunCommand("identify -format '" + format + "' '" + path + "' 2>&1");
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Resolution as ImageMagick reports it for formats that keep pixels per metre
// ("%x %y" in pixels per centimetre), turned back into whole pixels per metre.
inline std::string PixelsPerMetre(const std::string& path) {
  double x = 0, y = 0;
  std::sscanf(Identify(path, "%x %y").c_str(), "%lf %lf", &x, &y);
  return std::to_string(std::lround(x * 100)) + " " + std::to_string(std::lround(y * 100));
}

inline std::string ExpectedPixelsPerMetre(const Image& image) {
  return std::to_string(image.XPixelsPerMeter()) + " " + std::to_string(image.YPixelsPerMeter());
}

// Mean absolute difference per sample, for lossy formats; 255 when the sizes differ.
inline double MeanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 255;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
  return sum / double(a.size());
}

// What every lossless format must show: the image's size and, read back by ImageMagick,
// exactly its pixels; with keepsPixelsPerMetre also its resolution.
inline void ExpectLosslessCopy(const std::string& path, const Image& image, bool keepsPixelsPerMetre) {
  EXPECT_EQ(Identify(path, "%w %h"), std::to_string(image.Width()) + " " + std::to_string(image.Height()));
  if (keepsPixelsPerMetre) {
    EXPECT_EQ(PixelsPerMetre(path), ExpectedPixelsPerMetre(image));
  }
  EXPECT_EQ(DecodeRgb(path), ExpectedRgb(image));
}

// Writes through SaveImageFile; the file's path within dir.
inline std::string Save(const fenwolde::test::TempDir& dir, const std::string& name,
                        const std::function<bool(std::FILE*)>& encode) {
  const std::string path = dir.File(name);
  EXPECT_TRUE(SaveImageFile(fenwolde::test::OpenFile(path).fd(), encode)) << name;
  return path;
}

}  // namespace imagekit::test
