#include "engine/page_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "GlobalParams.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace engine {
namespace {

using fenwolde::test::CorpusPath;
using fenwolde::test::FixturePath;

using Rgb = std::array<int, 3>;
constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kBlack = {0, 0, 0};

// A page BMP image as GetPageBmp hands it out, read through its own header.
class PageImage {
 public:
  PageImage(const uint8_t* bmp, int size) : bmp_(bmp), size_(size) {}
  int Width() const { return Int32(18); }
  int Height() const { return Int32(22); }
  int Size() const { return size_; }
  // x from the left, y from the top of the page.
  // Row y from the top of the page: blue, green, red for each pixel.
  const uint8_t* Row(int y) const { return bmp_ + 54 + (Height() - 1 - y) * ((3 * Width() + 3) / 4 * 4); }
  Rgb Pixel(int x, int y) const {
    const uint8_t* p = Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
  }
  bool AnyDark(int x0, int y0, int x1, int y1) const {
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (Pixel(x, y)[0] < 128) return true;
      }
    }
    return false;
  }

 private:
  int Int32(int offset) const {
    return bmp_[offset] | bmp_[offset + 1] << 8 | bmp_[offset + 2] << 16 | bmp_[offset + 3] << 24;
  }
  const uint8_t* bmp_;
  int size_;
};

// Opens a fixture and renders one page at the given resolution; the image lives as
// long as the renderer.
class RenderedPage {
 public:
  RenderedPage(const std::string& path, int page, int dpi, int renderText = 1) {
    ok_ = renderer_.Open(path.c_str(), nullptr, nullptr) == OpenResult::Opened &&
          renderer_.SetRenderOption(RenderOption::Resolution, dpi, dpi) &&
          renderer_.SetRenderOption(RenderOption::RenderText, renderText, 0) && renderer_.RenderPage(page);
    int size = 0;
    const uint8_t* bmp = ok_ ? renderer_.GetPageBmp(&size) : nullptr;
    ok_ = bmp != nullptr;
    image_ = PageImage(bmp, size);
  }
  bool ok() const { return ok_; }
  const PageImage& image() const { return image_; }

 private:
  CPageRenderer renderer_;
  bool ok_ = false;
  PageImage image_{nullptr, 0};
};

TEST(PageRendererTest, OpenReportsWhyADocumentDoesNotOpen) {
  struct Case {
    std::string path;
    const char* owner;
    const char* user;
    OpenResult result;
  };
  CPageRenderer renderer;
  for (const Case& c : {
           Case{FixturePath("text-and-type3.pdf"), nullptr, nullptr, OpenResult::Opened},
           Case{FixturePath("no-such-file.pdf"), nullptr, nullptr, OpenResult::Failed},
           Case{FixturePath("bad-catalog.pdf"), nullptr, nullptr, OpenResult::Failed},  // catalog unreadable
           Case{FixturePath("not-a-pdf.pdf"), nullptr, nullptr, OpenResult::Failed},    // damaged
           Case{FixturePath("empty.pdf"), nullptr, nullptr, OpenResult::Failed},
           Case{FixturePath("truncated.pdf"), nullptr, nullptr, OpenResult::Failed},
           Case{FixturePath("zero-pages.pdf"), nullptr, nullptr, OpenResult::Failed},
           Case{FixturePath("encrypted.pdf"), nullptr, nullptr, OpenResult::PasswordRefused},
           Case{FixturePath("encrypted.pdf"), "wrong", "wrong", OpenResult::PasswordRefused},
           Case{FixturePath("encrypted.pdf"), nullptr, "user", OpenResult::Opened},
           Case{FixturePath("encrypted.pdf"), "owner", nullptr, OpenResult::Opened},
       }) {
    EXPECT_EQ(renderer.Open(c.path.c_str(), c.owner, c.user), c.result) << c.path;
    EXPECT_EQ(renderer.GetPageCount(), c.result == OpenResult::Opened ? 1 : 0)
        << c.path << ": holds nothing after a failure";
    renderer.Close();
  }
  EXPECT_EQ(renderer.Open(nullptr, nullptr, nullptr), OpenResult::Failed);
}

TEST(PageRendererTest, NothingAnswersWithoutAnOpenDocument) {
  CPageRenderer renderer;
  int size = 12345;
  EXPECT_EQ(renderer.SetRenderOption(RenderOption::Zoom, 200, 0), false);
  EXPECT_EQ(renderer.SetRenderOption(RenderOption::RenderText, 0, 0), false);
  EXPECT_EQ(renderer.GetPageWidth(1), 0);
  EXPECT_EQ(renderer.GetPageHeight(1), 0);
  EXPECT_EQ(renderer.RenderPage(1), false);
  EXPECT_EQ(renderer.GetPageBmp(&size), nullptr);
  EXPECT_EQ(size, 12345);
  EXPECT_EQ(renderer.GetPageCount(), 0);
  renderer.Close();
}

TEST(PageRendererTest, RenderOptionsAreTakenOnlyWithinTheirRanges) {
  // Each step applies to the state the previous steps left; the 300 x 200 point page
  // shows the zoom and resolution in force.
  struct Step {
    RenderOption type;
    int a, b;
    bool taken;
    int width, height;
  };
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(FixturePath("text-and-type3.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
  int index = 0;
  for (const Step& s : {
           Step{RenderOption::Zoom, 0, 0, 0, 300, 200},
           Step{RenderOption::Zoom, -5, 0, 0, 300, 200},
           Step{RenderOption::Zoom, 150, 0, 1, 450, 300},  // zoom 150 at 72 dpi
           Step{RenderOption::Resolution, 96, 0, 0, 450, 300},
           Step{RenderOption::Resolution, 0, 96, 0, 450, 300},
           Step{RenderOption::Resolution, 96, 144, 1, 600, 600},  // both scales follow the zoom
           Step{RenderOption::Zoom, 100, 0, 1, 400, 400},
           Step{RenderOption::Reserved, 4, 0, 0, 400, 400},
           Step{RenderOption::Reserved, 0, 0, 0, 400, 400},
           Step{RenderOption::Reserved, 2, 0, 1, 400, 400},
           Step{RenderOption::RenderText, 0, 0, 1, 400, 400},
           Step{static_cast<RenderOption>(5), 1, 1, 0, 400, 400},
           Step{static_cast<RenderOption>(0), 1, 1, 0, 400, 400},
       }) {
    EXPECT_EQ(renderer.SetRenderOption(s.type, s.a, s.b), s.taken) << "step " << index;
    EXPECT_EQ(renderer.GetPageWidth(1), s.width) << "step " << index;
    EXPECT_EQ(renderer.GetPageHeight(1), s.height) << "step " << index;
    ++index;
  }
}

TEST(PageRendererTest, PagesMeasureAndRenderAtZoomAndResolution) {
  const std::string path = CorpusPath("pdfjs-sizes.pdf");  // page 1 is 612 x 792 points
  FENWOLDE_REQUIRE_FILE(path);
  struct Case {
    int zoom, dpi;
    int width, height;
  };
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(path.c_str(), nullptr, nullptr), OpenResult::Opened);
  for (const Case& c : {Case{100, 72, 612, 792}, Case{100, 300, 2550, 3300}, Case{150, 96, 1224, 1584}}) {
    ASSERT_EQ(renderer.SetRenderOption(RenderOption::Zoom, c.zoom, 0), true);
    ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, c.dpi, c.dpi), true);
    EXPECT_EQ(renderer.GetPageWidth(1), c.width);
    EXPECT_EQ(renderer.GetPageHeight(1), c.height);
    ASSERT_EQ(renderer.RenderPage(1), true);
    EXPECT_EQ(renderer.GetRasterWidth(), c.width);
    EXPECT_EQ(renderer.GetRasterHeight(), c.height);
    int size = 0;
    const uint8_t* bmp = renderer.GetPageBmp(&size);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(size, 54 + c.height * ((3 * c.width + 3) / 4 * 4));
  }
  EXPECT_EQ(renderer.GetPageWidth(4), 0) << "page count + 1";
  EXPECT_EQ(renderer.GetPageHeight(0), 0);
  EXPECT_EQ(renderer.RenderPage(4), false);
}

TEST(PageRendererTest, QuarterTurnedPageExchangesItsRasterEdges) {
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(FixturePath("rotate-90.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
  ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 72, 72), true);
  EXPECT_EQ(renderer.GetPageWidth(1), 200) << "measured without the page's rotation";
  EXPECT_EQ(renderer.GetPageHeight(1), 100);
  ASSERT_EQ(renderer.RenderPage(1), true);
  int size = 0;
  const uint8_t* bmp = renderer.GetPageBmp(&size);
  ASSERT_NE(bmp, nullptr);
  const PageImage image(bmp, size);
  ASSERT_EQ(image.Width(), 100);
  ASSERT_EQ(image.Height(), 200);
  // The square in the unturned page's top-left corner is now top-right.
  EXPECT_EQ(image.Pixel(95, 5), kBlack);
  EXPECT_EQ(image.Pixel(5, 5), kWhite);
}

TEST(PageRendererTest, UnrenderablePagesFailInsteadOfBecomingTinyImages) {
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(FixturePath("zero-height-cropbox.pdf").c_str(), nullptr, nullptr),
            OpenResult::Opened);
  EXPECT_EQ(renderer.RenderPage(1), false) << "crop box of zero height";
  renderer.Close();

  // poppler draws nothing for a damaged page-tree entry and would leave a 1x1 raster.
  ASSERT_EQ(renderer.Open(FixturePath("damaged-page-entry.pdf").c_str(), nullptr, nullptr),
            OpenResult::Opened);
  ASSERT_EQ(renderer.GetPageCount(), 2);
  ASSERT_EQ(renderer.RenderPage(1), true);
  EXPECT_EQ(renderer.RenderPage(2), false);
  int size = 0;
  EXPECT_EQ(renderer.GetPageBmp(&size), nullptr) << "no image of a failed page";
  EXPECT_EQ(renderer.RenderPage(1), true) << "the document stays usable";
}

TEST(PageRendererTest, RasterPopplerCannotAllocateFailsThePageNotTheProgram) {
  // At 7200 dpi the 14400 x 20 point page needs about 8.6 GB, more than poppler's
  // raster can hold; poppler falls back to a 1x1 raster and draws on.
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(FixturePath("wide-14400.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
  ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 7200, 7200), true);
  EXPECT_EQ(renderer.RenderPage(1), false);
  ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 72, 72), true);
  EXPECT_EQ(renderer.RenderPage(1), true) << "the document stays usable";
}

TEST(PageRendererTest, RenderTextOffRemovesOrdinaryTextButKeepsType3Text) {
  const std::string path = FixturePath("text-and-type3.pdf");
  const RenderedPage with(path, 1, 72, 1);
  const RenderedPage without(path, 1, 72, 0);
  ASSERT_TRUE(with.ok());
  ASSERT_TRUE(without.ok());
  // Helvetica "HH" at the top left.
  EXPECT_TRUE(with.image().AnyDark(20, 28, 80, 62));
  EXPECT_FALSE(without.image().AnyDark(20, 28, 80, 62));
  for (const PageImage* image : {&with.image(), &without.image()}) {
    EXPECT_EQ(image->Pixel(170, 40), kBlack) << "Type 3 glyph declared with d1";
    EXPECT_EQ(image->Pixel(210, 40), kBlack) << "Type 3 glyph declared with d0";
    EXPECT_EQ(image->Pixel(50, 165), kBlack) << "graphics";
  }
  // Text in a clipping render mode: with text on the glyphs clip the later fill; with
  // text off nothing is added to the clip, so the whole rectangle is filled.
  EXPECT_EQ(with.image().Pixel(245, 127), kWhite);
  EXPECT_EQ(without.image().Pixel(245, 127), kBlack);
}

TEST(PageRendererTest, LargePagesStayWithin14400Points) {
  struct Case {
    const char* fixture;
    int dpi;
    int width, height;
  };
  for (const Case& c : {Case{"wide-14401.pdf", 72, 14400, 20}, Case{"wide-14400.pdf", 72, 14400, 20},
                        Case{"tall-14401.pdf", 72, 20, 14400}, Case{"wide-14400.pdf", 150, 29999, 42}}) {
    CPageRenderer renderer;
    ASSERT_EQ(renderer.Open(FixturePath(c.fixture).c_str(), nullptr, nullptr), OpenResult::Opened);
    ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, c.dpi, c.dpi), true);
    ASSERT_EQ(renderer.RenderPage(1), true) << c.fixture;
    EXPECT_EQ(renderer.GetRasterWidth(), c.width) << c.fixture << " @ " << c.dpi;
    EXPECT_EQ(renderer.GetRasterHeight(), c.height) << c.fixture << " @ " << c.dpi;
    int size = 0;
    ASSERT_NE(renderer.GetPageBmp(&size), nullptr);
    EXPECT_EQ(size, 54 + c.height * ((3 * c.width + 3) / 4 * 4));
  }
}

TEST(PageRendererTest, PageBeyondTheLimitIsDrawnWholeAtALowerResolution) {
  // Both pages carry a black bar in their last-but-one point and a grey one in their
  // last point, and three black images along the bottom: 14401 x 1 samples at x 0,
  // 14400 x 1 at x 20, 1 x 14401 at x 40. The wider page is drawn at 72 x 14400 / 14401
  // dpi: nothing is cut and no image is skipped.
  const RenderedPage shrunk(FixturePath("wide-14401.pdf"), 1, 72);
  const RenderedPage whole(FixturePath("wide-14400.pdf"), 1, 72);
  for (const RenderedPage* page : {&shrunk, &whole}) {
    ASSERT_TRUE(page->ok());
    ASSERT_EQ(page->image().Width(), 14400);
    EXPECT_EQ(page->image().Pixel(14398, 5), kBlack);
    EXPECT_NE(page->image().Pixel(14399, 5), kBlack) << "the grey last point is there";
    EXPECT_NE(page->image().Pixel(14399, 5), kWhite);
    for (int x : {5, 25, 45}) EXPECT_EQ(page->image().Pixel(x, 15), kBlack) << "image at " << x;
  }
}

// An image whose row, or whose soft mask decoded whole, would take more than the raster
// budget fails its page before poppler allocates anything for it; a small image draws.
TEST(PageRendererTest, ImagesBeyondTheBudgetFailTheirPage) {
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(FixturePath("images-beyond-budget.pdf").c_str(), nullptr, nullptr),
            OpenResult::Opened);
  ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 72, 72), true);
  EXPECT_EQ(renderer.RenderPage(1), false) << "a 300 MB row";
  EXPECT_EQ(renderer.GetPageBmp(nullptr), nullptr);
  EXPECT_EQ(renderer.RenderPage(2), false) << "a 400 MB soft mask";
  EXPECT_EQ(renderer.RenderPage(3), true);
  EXPECT_EQ(renderer.RenderPage(1), false) << "and again after a page that drew";
}

// Each page is drawn anew: nothing of the page before is left in the next page's image.
// (Whether pages of one size reuse the same memory is the allocator's business: the
// benchmark's peak memory shows it, a sanitizer's allocator never reuses it at once.)
TEST(PageRendererTest, EachPageIsDrawnAnewAtItsOwnSize) {
  // Pages 1 and 2 are 200 x 100 points, page 3 is 300 x 150; each page carries a square
  // 10 points wide at x = 10 + 15 x its number, 10 points above the bottom.
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(FixturePath("three-pages.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
  ASSERT_EQ(renderer.RenderPage(1), true);
  int size = 0;
  const uint8_t* first = renderer.GetPageBmp(&size);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(PageImage(first, size).Pixel(30, 85), kBlack);

  ASSERT_EQ(renderer.RenderPage(2), true);
  const uint8_t* second = renderer.GetPageBmp(&size);
  ASSERT_NE(second, nullptr);
  const PageImage page2(second, size);
  EXPECT_EQ(page2.Pixel(30, 85), kWhite) << "page 1's square is gone";
  EXPECT_EQ(page2.Pixel(45, 85), kBlack) << "converted anew, bottom row first";

  ASSERT_EQ(renderer.RenderPage(3), true);
  const PageImage page3(renderer.GetPageBmp(&size), size);
  EXPECT_EQ(page3.Width(), 300);
  EXPECT_EQ(page3.Height(), 150);
  EXPECT_EQ(page3.Pixel(60, 135), kBlack);
}

TEST(PageRendererTest, RenderersAliveTogetherShareTheKitSetUp) {
  ASSERT_EQ(globalParams, nullptr);
  auto first = std::make_unique<CPageRenderer>();
  GlobalParams* shared = globalParams.get();
  ASSERT_NE(shared, nullptr);
  auto second = std::make_unique<CPageRenderer>();
  EXPECT_EQ(globalParams.get(), shared);
  ASSERT_EQ(second->Open(FixturePath("three-pages.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
  first.reset();
  EXPECT_EQ(globalParams.get(), shared) << "still in use by the second renderer";
  EXPECT_EQ(second->RenderPage(1), true);
  second.reset();
  EXPECT_EQ(globalParams, nullptr);
}

TEST(PageRendererTest, HostileAndDamagedFilesGiveResultCodes) {
  struct Case {
    const char* file;
    OpenResult open;
  };
  for (const Case& c :
       {Case{"qpdf-issue-146.pdf", OpenResult::Failed},                   // nested arrays, no usable xref
        Case{"pdfjs-poppler-67295-0.pdf", OpenResult::Failed},            // page count overflows
        Case{"qpdf-bad1.pdf", OpenResult::Failed},                        // five bytes of text
        Case{"derived-empty-0-bytes.pdf", OpenResult::Failed},            // empty file
        Case{"pdfjs-poppler-90-0-fuzzed.pdf", OpenResult::Opened},        // corrupt offsets and operators
        Case{"derived-GeoTopo-truncated-90pct.pdf", OpenResult::Opened},  // cut off at 90 %
        Case{"qpdf-damaged-stream.pdf", OpenResult::Opened},
        Case{"safedocs-ContentStreamCycleType3insideType3.pdf", OpenResult::Opened},
        Case{"pdfassoc-UnknownFilter-PageContentStream.pdf", OpenResult::Opened}}) {
    SCOPED_TRACE(c.file);
    const std::string path = CorpusPath(c.file);
    if (!fenwolde::test::FileExists(path)) continue;
    CPageRenderer renderer;
    ASSERT_EQ(renderer.Open(path.c_str(), nullptr, nullptr), c.open);
    if (c.open != OpenResult::Opened) continue;
    ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 36, 36), true);
    const int count = renderer.GetPageCount();
    ASSERT_GT(count, 0);
    for (int page = 1; page <= std::min(count, 16); ++page) {
      const int rendered = renderer.RenderPage(page);
      ASSERT_TRUE(rendered == 0 || rendered == 1) << "page " << page;
      int size = 0;
      const uint8_t* bmp = renderer.GetPageBmp(&size);
      EXPECT_EQ(bmp != nullptr, rendered == 1) << "page " << page;
      if (bmp) {
        const PageImage image(bmp, size);
        EXPECT_EQ(image.Width(), renderer.GetRasterWidth());
        EXPECT_EQ(size, 54 + image.Height() * ((3 * image.Width() + 3) / 4 * 4));
      }
    }
  }
}

// Reads a binary PPM (P6, 255) as pdftoppm writes it.
struct Ppm {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

bool ReadPpm(const std::string& path, Ppm* ppm) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> ppm->width >> ppm->height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255) return false;
  ppm->rgb.assign(std::istreambuf_iterator<char>(in), {});
  return ppm->rgb.size() == size_t(ppm->width) * ppm->height * 3;
}

TEST(PageRendererTest, PagesMatchPopplersOwnRasteriserAt150Dpi) {
  struct Case {
    const char* file;
    int page;
  };
  for (const Case& c : {Case{"pdfjs-tracemonkey.pdf", 1}, Case{"pdfjs-tiling-pattern-box.pdf", 1},
                        Case{"pypdf-habibi-rotated.pdf", 2}, Case{"pdfjs-simpletype3font.pdf", 1},
                        Case{"ocrmypdf-palette.pdf", 1}, Case{"pdfjs-transparency_group.pdf", 1},
                        Case{"pdfjs-standard_fonts.pdf", 3}}) {
    SCOPED_TRACE(c.file);
    const std::string path = CorpusPath(c.file);
    if (!fenwolde::test::FileExists(path)) continue;
    fenwolde::test::TempDir dir;
    int status = -1;
    fenwolde::test::RunCommand("pdftoppm -r 150 -cropbox -f " + std::to_string(c.page) + " -l " +
                                   std::to_string(c.page) + " -singlefile '" + path + "' '" +
                                   dir.File("ref") + "'",
                               &status);
    ASSERT_EQ(status, 0);
    Ppm reference;
    ASSERT_TRUE(ReadPpm(dir.File("ref.ppm"), &reference));

    const RenderedPage ours(path, c.page, 150);
    ASSERT_TRUE(ours.ok());
    const PageImage& image = ours.image();
    // pdftoppm rounds the page edge up where we round it to nearest; compare the overlap.
    EXPECT_LE(std::abs(image.Width() - reference.width), 1);
    EXPECT_LE(std::abs(image.Height() - reference.height), 1);
    const int width = std::min(image.Width(), reference.width);
    const int height = std::min(image.Height(), reference.height);
    long differing = 0;
    for (int y = 0; y < height; ++y) {
      const uint8_t* expected = &reference.rgb[size_t(y) * reference.width * 3];
      const uint8_t* actual = image.Row(y);
      for (int x = 0; x < width; ++x, expected += 3, actual += 3) {
        if (actual[0] != expected[2] || actual[1] != expected[1] || actual[2] != expected[0]) ++differing;
      }
    }
    EXPECT_EQ(differing, 0) << "pixels differing from pdftoppm";
  }
}

}  // namespace
}  // namespace engine
