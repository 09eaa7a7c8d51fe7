#include "engine/page_renderer.h"

#include <gtest/gtest.h>

#include "support/test_paths.h"

namespace engine {
namespace {

using fenwolde::test::CorpusPath;

TEST(PageRendererTest, RendersALetterPageAsBmpImage) {
  const std::string path = CorpusPath("pdfjs-sizes.pdf");
  FENWOLDE_REQUIRE_FILE(path);
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(path.c_str(), nullptr, nullptr), 1);
  EXPECT_EQ(renderer.GetPageCount(), 3);
  ASSERT_EQ(renderer.SetRenderOption(kRenderOptionResolution, 72, 72), 1);
  EXPECT_EQ(renderer.GetPageWidth(1), 612);
  EXPECT_EQ(renderer.GetPageHeight(1), 792);
  ASSERT_EQ(renderer.RenderPage(1), 1);
  int size = 0;
  const uint8_t* bmp = renderer.GetPageBmp(&size);
  ASSERT_NE(bmp, nullptr);
  EXPECT_EQ(size, 54 + 792 * 612 * 3);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
}

}  // namespace
}  // namespace engine
