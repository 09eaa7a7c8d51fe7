/*
 * Checks CompositeRowOverPaper, which blends a row of 3-byte pixels, each with its own alpha, over
 * a single paper colour. It writes the result to an output row that may be the input row itself.
 * The results must match poppler's byte for byte, and nothing past the row's 3 × n bytes may be
 * written.
 */
#include "engine/pdfkit/paper_composite.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pdfkit {
namespace {

// poppler's compositing of one sample: (255 - a) x paper + a x pixel, / 255 rounded its way.
uint8_t Expected(unsigned a, unsigned pixel, unsigned paper) {
  // Worked example: for a = 255 and pixel 200, x = 51000, and 51000 + 199 + 128 = 51327, which
  // shifted right by 8 gives 200. Adding x >> 8 and 0x80 makes the shift by 8 a rounded division
  // by 255. With a = 0 the result is the paper.
  const unsigned x = (255 - a) * paper + a * pixel;
  return uint8_t((x + (x >> 8) + 0x80) >> 8);
}

// Every alpha against every sample value in every channel, alpha changing from pixel
// to pixel, after untouched and opaque runs, over rows that leave every tail length.
TEST(PaperCompositeTest, EveryAlphaAndSampleGivesPopplersBytesOnAnyPaper) {
  const uint8_t papers[][3] = {{255, 255, 255}, {0, 0, 0}, {100, 150, 200}};
  for (const uint8_t* paper : papers) {
    for (int tail = 0; tail < 8; ++tail) {
      // 65536 + 64 pixels cover every pair below. The tail of 0 to 7 makes n mod 8 take every
      // value.
      const int n = 65536 + 64 + tail;
      std::vector<uint8_t> alpha(n), pixels(3 * size_t(n));
      for (int i = 0; i < n; ++i) {
        // The first 32 pixels have alpha 0 and the next 32 have 255. After that, with k = i - 64,
        // alpha is (k >> 8) + 67k mod 256 and blue is k mod 256. For a fixed blue b, k = b + 256m
        // gives alpha m + 67b, and m from 0 to 255 reaches all 256 alphas.
        alpha[i] = i < 32 ? 0 : i < 64 ? 255 : uint8_t(((i - 64) >> 8) + (i - 64) * 67);
        pixels[3 * i] = uint8_t(i - 64);
        pixels[3 * i + 1] = uint8_t((i - 64) * 7 + 3);
        pixels[3 * i + 2] = uint8_t(255 - (i - 64));
      }
      for (bool inPlace : {false, true}) {
        std::vector<uint8_t> out;
        if (inPlace) {
          out = pixels;
          CompositeRowOverPaper(alpha.data(), out.data(), paper, out.data(), n);
        } else {
          // The 0xAB fill makes any byte the function failed to write show up.
          out.assign(pixels.size(), 0xAB);
          CompositeRowOverPaper(alpha.data(), pixels.data(), paper, out.data(), n);
        }
        int wrong = 0;
        // Stops after 5 mismatches per pass to keep the output short.
        for (int i = 0; i < n && wrong < 5; ++i) {
          for (int c = 0; c < 3; ++c) {
            const uint8_t want = Expected(alpha[i], pixels[3 * i + c], paper[c]);
            if (out[3 * i + c] != want) {
              ADD_FAILURE() << "pixel " << i << " channel " << c << " alpha " << int(alpha[i]) << " in place "
                            << inPlace << ": " << int(out[3 * i + c]) << ", want " << int(want);
              ++wrong;
            }
          }
        }
      }
    }
  }
}

TEST(PaperCompositeTest, WritesNothingBeyondTheRow) {
  const uint8_t paper[3] = {1, 2, 3};
  for (int n = 0; n < 20; ++n) {
    // 16 guard bytes of 0xEE follow the row. n = 0 is included, where nothing at all may be
    // written.
    std::vector<uint8_t> alpha(n, 128), pixels(3 * size_t(n), 9), out(3 * size_t(n) + 16, 0xEE);
    CompositeRowOverPaper(alpha.data(), pixels.data(), paper, out.data(), n);
    for (size_t i = 3 * size_t(n); i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << "n " << n << " byte " << i;
  }
}

}  // namespace
}  // namespace pdfkit
