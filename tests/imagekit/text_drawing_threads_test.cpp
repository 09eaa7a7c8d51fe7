// Watermark text drawn on several threads at once, as page writers on several threads draw
// it: each draws what one thread alone draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "imagekit/text_drawing.h"
#include "test_images.h"

namespace imagekit {
namespace {

TEST(TextDrawing, PageWritersOnSeveralThreadsDrawTheSame) {
  const FontSpec font{"DejaVu Sans", 32, 700, true, true};
  if (MeasureText("H", font).height == 0) GTEST_SKIP() << "no scalable font installed";
  const PaletteEntry ink{30, 60, 200, 0};
  Image white = test::MakeImage(300, 80, 24);
  std::fill(white.Bits(), white.Bits() + white.ImageBytes(), uint8_t{255});
  // Each thread also looks up its own stand-in face for the characters DejaVu Sans lacks.
  const std::string text = "Thread\nsafe \u691c\u67fb";
  Image reference = white;
  ASSERT_TRUE(DrawText(reference, 3, 70, text, ink, font));
  std::vector<Image> images(4, white);
  std::vector<std::thread> threads;
  for (Image& image : images)
    threads.emplace_back([&image, &text, &ink, &font] {
      for (int i = 0; i < 5; ++i) DrawText(image, 3, 70, text, ink, font);
    });
  for (std::thread& t : threads) t.join();
  for (const Image& image : images)
    EXPECT_EQ(std::vector<uint8_t>(image.Bits(), image.Bits() + image.ImageBytes()),
              std::vector<uint8_t>(reference.Bits(), reference.Bits() + reference.ImageBytes()));
}

}  // namespace
}  // namespace imagekit
