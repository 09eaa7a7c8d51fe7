// Times the imaging kit's page operations on full pages and compares each with a plain
// copy of the same page, the memory-bound floor that no operation can beat.
//
//   imagekit_bench [--repeat N]   (default 5)
//
// Pages: A4 at 150 dpi (1240 x 1754) and at 600 dpi (4960 x 7016), once with text-like
// content (few colours, long runs) and once with photo-like noise (a new colour nearly
// every pixel, the worst case for the colour caches). Each time is the best of N runs.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "imagekit/colour_reduction.h"
#include "imagekit/text_drawing.h"
#include "imagekit/transform.h"

namespace {

using imagekit::Image;
using imagekit::PaletteEntry;

Image MakePage(int width, int height, bool photo) {
  Image page;
  if (!page.Create(width, height, 24)) std::exit(1);
  uint32_t seed = 1;
  for (int y = 0; y < height; ++y) {
    uint8_t* p = page.Row(y);
    for (int x = 0; x < width; ++x, p += 3) {
      if (photo) {
        seed = seed * 1103515245u + 12345u;
        p[0] = uint8_t(x / 8 + (seed >> 28));
        p[1] = uint8_t(y / 8 + (seed >> 26));
        p[2] = uint8_t((x ^ y) / 8 + (seed >> 29));
      } else {
        const bool ink = (x / 7 + y / 11) % 13 == 0;
        p[0] = p[1] = p[2] = ink ? 20 : 255;
        if (x % 97 < 3) p[0] = 200, p[1] = 30;  // a coloured rule now and then
      }
    }
  }
  return page;
}

double Milliseconds(const std::function<void()>& work, int repeat) {
  double best = 1e30;
  for (int i = 0; i < repeat; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(
        best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

struct Operation {
  const char* name;
  double target;  // at most this many times the page copy
  std::function<void(Image&)> run;
};

void Reduce(Image& image, int maxColours, int colourBits, int bits) {
  std::vector<PaletteEntry> table(size_t(1) << bits);
  imagekit::OctreeQuantiser quantiser(maxColours, colourBits);
  quantiser.ProcessImage(image);
  quantiser.BuildColourTable(table.data(), int(table.size()));
  imagekit::DecreaseBpp(image, bits, table.data(), int(table.size()));
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--repeat") == 0) repeat = std::max(1, std::atoi(argv[i + 1]));

  const Operation operations[] = {
      {"grey", 4, [](Image& im) { imagekit::ConvertToGrey(im); }},
      {"1 bit (threshold 383)", 6, [](Image& im) { imagekit::DecreaseBpp(im, 1, nullptr, 2); }},
      {"16 colours (octree + nearest)", 30, [](Image& im) { Reduce(im, 16, 8, 4); }},
      {"256 colours (octree + nearest)", 50, [](Image& im) { Reduce(im, 256, 7, 8); }},
      {"quarter turn 24 bit", 8, [](Image& im) { imagekit::RotateClockwise(im); }},
      {"quarter turn 8 bit", 8,
       [](Image& im) {
         imagekit::ConvertToGrey(im);
         imagekit::RotateClockwise(im);
       }},
      {"free rotation 30 degrees", 15, [](Image& im) { imagekit::RotateFree(im, 30); }},
      {"resample to half (area)", 6,
       [](Image& im) { imagekit::Resample(im, im.Width() / 2, im.Height() / 2); }},
      {"resample to 130% (bilinear)", 15,
       [](Image& im) { imagekit::Resample(im, im.Width() * 13 / 10, im.Height() * 13 / 10); }},
      {"watermark 200 px", 2,
       [](Image& im) {
         imagekit::DrawText(im, 100, im.Height() / 2, "CONFIDENTIAL\nDraft", PaletteEntry{0, 0, 255, 0},
                            imagekit::FontSpec{"DejaVu Sans", 200, 700, false, true});
       }},
  };

  int misses = 0;
  for (const auto& [width, height] : {std::pair{1240, 1754}, std::pair{4960, 7016}}) {
    for (bool photo : {false, true}) {
      const Image page = MakePage(width, height, photo);
      const double copy = Milliseconds([&] { Image duplicate = page; }, repeat);
      std::printf("\n%d x %d, %s content: page copy %.1f ms\n", width, height, photo ? "photo" : "text",
                  copy);
      std::printf("  %-32s %10s %8s %8s\n", "operation", "ms", "x copy", "target");
      for (const Operation& op : operations) {
        // Each run starts from a fresh copy; the copy's own time is taken off.
        const double total = Milliseconds(
            [&] {
              Image image = page;
              op.run(image);
            },
            repeat);
        const double ms = std::max(0.0, total - copy);
        const double ratio = ms / std::max(copy, 0.001);
        const bool met = ratio <= op.target;
        misses += !met;
        std::printf("  %-32s %10.1f %8.1f %7.0fx %s\n", op.name, ms, ratio, op.target, met ? "" : "MISSED");
      }
    }
  }
  std::printf("\n%s\n", misses == 0 ? "all targets met" : "some targets missed");
  return misses == 0 ? 0 : 1;
}
