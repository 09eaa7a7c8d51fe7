// Small builders and readers of kit images for the imaging kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "imagekit/image.h"

namespace imagekit::test {

inline Image MakeImage(int width, int height, int bpp) {
  Image image;
  EXPECT_TRUE(image.Create(width, height, bpp));
  return image;
}

// Picture coordinates: row 0 is the top row (the image stores rows bottom-up).
inline PaletteEntry ColourAt(const Image& image, int x, int top) {
  return image.PixelColor(x, image.Height() - 1 - top);
}
inline uint8_t IndexAt(const Image& image, int x, int top) {
  return image.PixelIndex(x, image.Height() - 1 - top);
}
inline void SetColour(Image& image, int x, int top, PaletteEntry colour) {
  uint8_t* p = image.Row(image.Height() - 1 - top) + 3 * x;
  p[0] = colour.blue;
  p[1] = colour.green;
  p[2] = colour.red;
}
inline void SetIndex(Image& image, int x, int top, uint8_t index) {
  image.SetPixelIndex(x, image.Height() - 1 - top, index);
}

// A pixel value that differs between neighbours, for any depth.
inline uint8_t PatternIndex(int x, int top, int bpp) {
  return uint8_t((x * 7 + top * 3 + 1) & ((1 << bpp) - 1));
}
inline PaletteEntry PatternColour(int x, int top) {
  return PaletteEntry{uint8_t(x * 5), uint8_t(top * 11), uint8_t(x * 3 + top), 0};
}

// Fills an image of any depth with the pattern above.
inline Image PatternImage(int width, int height, int bpp) {
  Image image = MakeImage(width, height, bpp);
  for (int top = 0; top < height; ++top)
    for (int x = 0; x < width; ++x) {
      if (bpp == 24) {
        SetColour(image, x, top, PatternColour(x, top));
      } else {
        SetIndex(image, x, top, PatternIndex(x, top, bpp));
      }
    }
  for (size_t i = 0; i < image.Palette().size(); ++i)
    image.Palette()[i] = PaletteEntry{uint8_t(i), 0, uint8_t(255 - i), 0};
  return image;
}

}  // namespace imagekit::test
