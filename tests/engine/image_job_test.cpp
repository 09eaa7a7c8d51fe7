#include "engine/image_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/output_path.h"
#include "engine/page_renderer.h"
#include "imagekit/image.h"
#include "page_image.h"
#include "small_pdf.h"
#include "support/small_filesystem.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

using engine::test::SmallPage;
using engine::test::WriteSmallPdf;
using fenwolde::test::RunCommand;
using fenwolde::test::TempDir;

// "width height" of an image file as ImageMagick reads it.
std::string PixelSize(const std::string& path) {
  return RunCommand("identify -format '%w %h' '" + path + "' 2>/dev/null");
}

// "width height xdpi ydpi" of an image file as ImageMagick reads it, resolutions in whole dots
// per inch whatever unit the format stores.
std::string SizeAndResolution(const std::string& path) {
  return RunCommand(
      "identify -ping -units PixelsPerInch -format "
      "'%w %h %[fx:round(resolution.x)] %[fx:round(resolution.y)]' '" +
      path + "' 2>/dev/null");
}

// "width height xdpi ydpi" from a PNG's header and pHYs chunk, read here: ImageMagick stops
// at 128 million pixels.
std::string PngSizeAndResolution(const std::string& path) {
  const std::vector<uint8_t> png = test::ReadBytes(path);
  auto field = [&png](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
  };
  if (png.size() < 33) return "";
  std::string text = std::to_string(field(16)) + " " + std::to_string(field(20));
  for (size_t at = 8; at + 12 <= png.size(); at += 12 + field(at)) {
    if (std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8) != "pHYs" || png[at + 16] != 1)
      continue;
    text += " " + std::to_string(std::lround(field(at + 8) * 0.0254)) + " " +
            std::to_string(std::lround(field(at + 12) * 0.0254));
  }
  return text;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

class ImageJobTest : public ::testing::Test {
 protected:
  // Writes doc.pdf with the given pages into the scratch folder and opens it.
  void OpenSmallPdf(const std::vector<SmallPage>& pages) {
    WriteSmallPdf(dir_.File("doc.pdf"), pages);
    ASSERT_EQ(job_.Open(dir_.File("doc.pdf").c_str(), nullptr, nullptr), IMG_OK);
  }
  std::string OutputFolder() const { return dir_.path() + "/out/"; }

  TempDir dir_;
  CImageJob job_;
};

TEST_F(ImageJobTest, OpenTakesFolderAndBaseNameFromThePdf) {
  OpenSmallPdf({SmallPage{}});
  EXPECT_EQ(job_.settings().outputFolder, dir_.path() + "/");
  EXPECT_EQ(job_.settings().outputName, "doc");
  EXPECT_EQ(job_.GetPageCount(), 1);
}

TEST_F(ImageJobTest, OpenOfARelativePathResolvesAgainstTheCurrentDirectory) {
  WriteSmallPdf(dir_.File("report.PDF"), {SmallPage{}});
  const auto before = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  const int result = job_.Open("report.PDF", nullptr, nullptr);
  std::filesystem::current_path(before);
  ASSERT_EQ(result, IMG_OK);
  EXPECT_EQ(job_.settings().outputFolder, std::filesystem::canonical(dir_.path()).string() + "/");
  EXPECT_EQ(job_.settings().outputName, "report");
}

TEST_F(ImageJobTest, OpenKeepsAFolderAndNameSetBeforehand) {
  WriteSmallPdf(dir_.File("doc.pdf"), {SmallPage{}});
  ASSERT_TRUE(job_.SetOutputFolder(OutputFolder().c_str()));
  ASSERT_TRUE(job_.SetOutputName("given"));
  ASSERT_EQ(job_.Open(dir_.File("doc.pdf").c_str(), nullptr, nullptr), IMG_OK);
  EXPECT_EQ(job_.settings().outputFolder, OutputFolder());
  EXPECT_EQ(job_.settings().outputName, "given");
}

TEST_F(ImageJobTest, NamesPagesWithAtLeastThreeDigits) {
  OpenSmallPdf(std::vector<SmallPage>(1000, SmallPage{20, 10, 0}));
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetOutputFolder(OutputFolder().c_str());
  for (int page : {1, 12, 1000}) ASSERT_EQ(job_.ConvertPage(page, nullptr), IMG_OK) << page;
  ASSERT_EQ(job_.ConvertPage(2, "cover"), IMG_OK);
  EXPECT_EQ(FilesIn(OutputFolder()),
            (std::vector<std::string>{"cover.png", "doc_001.png", "doc_012.png", "doc_1000.png"}));
}

TEST_F(ImageJobTest, PagesOutsideTheDocumentWriteNothing) {
  OpenSmallPdf({SmallPage{}, SmallPage{}});
  job_.SetOutputFolder(OutputFolder().c_str());
  for (int page : {0, -1, 3}) EXPECT_EQ(job_.ConvertPage(page, nullptr), IMG_ERR_PAGE) << page;
  EXPECT_FALSE(std::filesystem::exists(OutputFolder()));
}

TEST_F(ImageJobTest, MergedTiffIsNamedAfterThePdfAndIgnoresTheName) {
  WriteSmallPdf(dir_.File("doc.pdf"), {SmallPage{}, SmallPage{100, 50, 0}, SmallPage{}});
  {
    CImageJob job;
    ASSERT_EQ(job.Open(dir_.File("doc.pdf").c_str(), nullptr, nullptr), IMG_OK);
    job.SetFormat(IMG_FMT_TIF);
    job.SetMultiPageTiff(5);
    job.SetOutputFolder(OutputFolder().c_str());
    for (int page : {3, 2, 1}) ASSERT_EQ(job.ConvertPage(page, "ignored"), IMG_OK);
  }  // the merged file is complete once the job is gone
  EXPECT_EQ(FilesIn(OutputFolder()), std::vector<std::string>{"doc.tif"});
  EXPECT_EQ(RunCommand("identify -format '%w %h\\n' '" + OutputFolder() + "doc.tif'"),
            "200 100\n100 50\n200 100\n");
}

TEST_F(ImageJobTest, CreatesTheOutputFolderLevelByLevel) {
  OpenSmallPdf({SmallPage{}});
  const std::string folder = dir_.path() + "/out/a/b/";
  job_.SetOutputFolder(folder.c_str());
  job_.SetFormat(IMG_FMT_BMP);
  ASSERT_EQ(job_.ConvertPage(1, nullptr), IMG_OK);
  EXPECT_EQ(PixelSize(folder + "doc_001.bmp"), "200 100");
}

// A folder that cannot be created (a file stands where a level should be) leaves the
// page unwritten, and the caller learns it.
TEST_F(ImageJobTest, UnwritableFolderReportsAWriteFailureAndLeavesNoFile) {
  OpenSmallPdf({SmallPage{}});
  std::ofstream(dir_.File("blocker")) << "x";
  const std::string folder = dir_.path() + "/blocker/sub/";
  job_.SetOutputFolder(folder.c_str());
  for (int format : {IMG_FMT_JPG, IMG_FMT_PNG, IMG_FMT_TIF, IMG_FMT_EMF}) {
    job_.SetFormat(format);
    EXPECT_EQ(job_.ConvertPage(1, nullptr), IMG_ERR_WRITE) << format;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/blocker/sub"));
}

// A name longer than a path allows is refused, not cut; one holding a '/' would lead out of
// the output folder and is refused too.
TEST_F(ImageJobTest, NamesThatDoNotFitOrLeadElsewhereAreRefused) {
  OpenSmallPdf({SmallPage{}});
  job_.SetOutputFolder(OutputFolder().c_str());
  const std::string tooLong(300 - OutputFolder().size(), 'n');
  for (const std::string& name : {tooLong, std::string("../escaped"), std::string("sub/page")}) {
    EXPECT_EQ(job_.ConvertPage(1, name.c_str()), IMG_ERR_WRITE) << name;
  }
  EXPECT_FALSE(job_.SetOutputName("../escaped"));
  EXPECT_EQ(job_.settings().outputName, "doc");
  EXPECT_EQ(FilesIn(dir_.path()), std::vector<std::string>{"doc.pdf"});
}

// A portrait page turned a quarter by its own /Rotate renders landscape; the target size
// follows the raster, so the page is not squeezed back into portrait.
TEST_F(ImageJobTest, QuarterTurnedPageKeepsItsLandscapeSize) {
  OpenSmallPdf({SmallPage{200, 400, 90}, SmallPage{200, 400, 180}});
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetOutputFolder(OutputFolder().c_str());
  job_.SetDpiX(144);
  job_.SetDpiY(144);
  ASSERT_EQ(job_.ConvertPage(1, nullptr), IMG_OK);
  ASSERT_EQ(job_.ConvertPage(2, nullptr), IMG_OK);
  EXPECT_EQ(PixelSize(OutputFolder() + "doc_001.png"), "800 400");
  EXPECT_EQ(PixelSize(OutputFolder() + "doc_002.png"), "400 800");
}

// A page wider than the device's limit is drawn 14400 pixels wide at 72 DPI; it is not turned,
// so its target keeps the page's own orientation.
TEST_F(ImageJobTest, PageDrawnSmallerForTheSizeLimitIsNotTakenForTurned) {
  OpenSmallPdf({SmallPage{14401, 100, 0}});
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetOutputFolder(OutputFolder().c_str());
  ASSERT_EQ(job_.ConvertPage(1, nullptr), IMG_OK);
  EXPECT_EQ(PixelSize(OutputFolder() + "doc_001.png"), "14401 100");
}

TEST_F(ImageJobTest, WidthWithoutHeightIsNeverApplied) {
  OpenSmallPdf({SmallPage{}});
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetOutputFolder(OutputFolder().c_str());
  job_.SetOutputWidth(50);
  job_.SetOutputHeight(0);
  ASSERT_EQ(job_.ConvertPage(1, "w"), IMG_OK);
  EXPECT_EQ(PixelSize(OutputFolder() + "w.png"), "200 100");
  job_.SetOutputHeight(30);
  ASSERT_EQ(job_.ConvertPage(1, "wh"), IMG_OK);
  EXPECT_EQ(PixelSize(OutputFolder() + "wh.png"), "50 30");
}

// 14400 x 14400 points at 72 DPI would need 622 million bytes; the budget lowers the
// resolution to 62, 52 and 42 DPI (8400 x 8400 pixels), while the target stays the page
// at the requested resolution.
TEST(PixelBudget, LowersTheResolutionInStepsOfTen) {
  TempDir dir;
  WriteSmallPdf(dir.File("big.pdf"),
                {SmallPage{14400, 14400, 0}, SmallPage{14401, 100, 0}, SmallPage{9459, 9459, 0}});
  CPageRenderer renderer;
  ASSERT_EQ(renderer.Open(dir.File("big.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
  ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 72, 72), true);
  const PageFit big = FitPixelBudget(renderer, 1, 72, 72);
  EXPECT_TRUE(big.fits);
  EXPECT_EQ(big.dpiX, 42);
  EXPECT_EQ(big.dpiY, 42);
  EXPECT_EQ(big.width, 8400);
  EXPECT_EQ(big.height, 8400);
  EXPECT_EQ(big.requestedWidth, 14400);
  EXPECT_EQ(big.requestedHeight, 14400);
  EXPECT_EQ(renderer.GetPageWidth(1), 8400);  // the renderer keeps the lowered resolution

  ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 72, 72), true);
  const PageFit wide = FitPixelBudget(renderer, 2, 72, 72);
  EXPECT_TRUE(wide.fits);
  EXPECT_EQ(wide.dpiX, 72);
  EXPECT_EQ(wide.width, 14401);

  // Padded rows count: 9459 x 9459 pixels are 268,418,043 bytes of pixels but 268,446,420
  // bytes of rows, more than the imaging kit takes.
  ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, 72, 72), true);
  const PageFit padded = FitPixelBudget(renderer, 3, 72, 72);
  EXPECT_TRUE(padded.fits);
  EXPECT_EQ(padded.dpiX, 62);
  EXPECT_LE(imagekit::Image::PixelBytesFor(padded.width, padded.height, 24), imagekit::Image::kMaxMemory);
}

// Which rasters are turned a quarter by the page's own rotation: the renderer knows, where a
// guess from the raster's size against the measure could not tell (a square raster, or a page
// drawn smaller for the device's size limit, whose shape lies as near either way).
TEST(PixelBudget, RendererTellsWhichRastersAreTurned) {
  struct Case {
    SmallPage page;
    int dpiX, dpiY;
    int rasterWidth, rasterHeight;
    bool turned;
  };
  const Case cases[] = {
      {{200, 400, 90}, 144, 144, 800, 400, true},
      {{200, 400, 180}, 144, 144, 400, 800, false},
      {{200, 400, 270}, 144, 144, 800, 400, true},
      {{200, 200, 90}, 72, 72, 200, 200, true},
      {{200, 100, 45}, 72, 72, 200, 100, false},  // drawn unturned, as poppler draws it
      // Each resolution stays with the page's own axis: the turned raster's width, along the
      // page's height, is drawn at DPI y.
      {{200, 400, 90}, 144, 72, 400, 400, true},
      {{200, 400, 0}, 144, 72, 400, 400, false},
      // 30,000 x 20,000 points at 10 dpi measure 4167 x 2778; drawn turned and within
      // 14,400 points, the raster is 1333 x 2000, as far from the one measure as the other.
      {{30000, 20000, 90}, 10, 10, 1333, 2000, true},
      {{20000, 30000, 0}, 10, 10, 1333, 2000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page.width) + " x " + std::to_string(c.page.height) + " /Rotate " +
                 std::to_string(c.page.rotate) + " at " + std::to_string(c.dpiX) + " x " +
                 std::to_string(c.dpiY));
    TempDir dir;
    WriteSmallPdf(dir.File("page.pdf"), {c.page});
    CPageRenderer renderer;
    ASSERT_EQ(renderer.Open(dir.File("page.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
    ASSERT_TRUE(renderer.SetRenderOption(RenderOption::Resolution, c.dpiX, c.dpiY));
    ASSERT_TRUE(renderer.RenderPage(1));
    EXPECT_EQ(renderer.GetRasterWidth(), c.rasterWidth);
    EXPECT_EQ(renderer.GetRasterHeight(), c.rasterHeight);
    EXPECT_EQ(renderer.IsRasterTurned(), c.turned);
  }
}

// An A4 page (595 x 842 points) under each /Rotate at unequal resolutions: every resolution
// stays with the page's own axis, so a turned page keeps its shape, has the size pdftoppm
// -rx -ry gives it (within its rounding up of a pixel) and says so in the resolution it
// writes, exchanged with the raster's axes.
TEST_F(ImageJobTest, TurnedPagesKeepTheirShapeAtUnequalResolutions) {
  OpenSmallPdf(
      {SmallPage{595, 842, 0}, SmallPage{595, 842, 90}, SmallPage{595, 842, 180}, SmallPage{595, 842, 270}});
  job_.SetOutputFolder(OutputFolder().c_str());
  struct Case {
    int dpiX, dpiY;
    int page;
    int popplerWidth, popplerHeight;  // pdftoppm -rx dpiX -ry dpiY
    int writtenX, writtenY;
  };
  const Case cases[] = {
      {150, 100, 1, 1240, 1170, 150, 100}, {150, 100, 2, 1170, 1240, 100, 150},
      {150, 100, 3, 1240, 1170, 150, 100}, {150, 100, 4, 1170, 1240, 100, 150},
      {100, 200, 1, 827, 2339, 100, 200},  {100, 200, 2, 2339, 827, 200, 100},
      {100, 200, 3, 827, 2339, 100, 200},  {100, 200, 4, 2339, 827, 200, 100},
  };
  // The formats that write a resolution.
  for (int format : {IMG_FMT_BMP, IMG_FMT_JPG, IMG_FMT_PNG, IMG_FMT_TIF, IMG_FMT_PCX}) {
    job_.SetFormat(format);
    for (const Case& c : cases) {
      SCOPED_TRACE("format " + std::to_string(format) + ", " + std::to_string(c.dpiX) + " x " +
                   std::to_string(c.dpiY) + " dpi, page " + std::to_string(c.page));
      job_.SetDpiX(c.dpiX);
      job_.SetDpiY(c.dpiY);
      const std::string name = "p" + std::to_string(c.page) + "-" + std::to_string(c.dpiX);
      ASSERT_EQ(job_.ConvertPage(c.page, name.c_str()), IMG_OK);
      std::istringstream found(SizeAndResolution(OutputFolder() + name + "." + GetFormatExtension(format)));
      int width = 0, height = 0, x = 0, y = 0;
      ASSERT_TRUE(found >> width >> height >> x >> y);
      EXPECT_NEAR(width, c.popplerWidth, 1);
      EXPECT_NEAR(height, c.popplerHeight, 1);
      EXPECT_EQ(x, c.writtenX);
      EXPECT_EQ(y, c.writtenY);
    }
  }
}

// The user's rotation and an output size act on the turned page as on any other: a quarter
// turn exchanges the written resolution back, and a size by one side keeps the page's shape.
TEST_F(ImageJobTest, RotationAndOutputSizeFollowATurnedPage) {
  OpenSmallPdf({SmallPage{595, 842, 0}, SmallPage{595, 842, 90}});
  job_.SetOutputFolder(OutputFolder().c_str());
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetDpiX(150);
  job_.SetDpiY(100);
  struct Case {
    int page, rotation, outputWidth, outputHeight;
    const char* expected;  // width, height, written resolution
  };
  const Case cases[] = {
      {1, 90, 0, 0, "1169 1240 100 150"},  {2, 90, 0, 0, "1240 1169 150 100"},
      {2, 270, 0, 0, "1240 1169 150 100"}, {2, 0, 600, 1, "600 636 100 150"},
      {2, 90, 600, 1, "600 566 150 100"},
  };
  int index = 0;
  for (const Case& c : cases) {  // an output size, once set, stays: the sized cases come last
    job_.SetRotation(c.rotation);
    job_.SetOutputWidth(c.outputWidth);
    job_.SetOutputHeight(c.outputHeight);
    const std::string name = "case" + std::to_string(index++);
    ASSERT_EQ(job_.ConvertPage(c.page, name.c_str()), IMG_OK);
    EXPECT_EQ(PngSizeAndResolution(OutputFolder() + name + ".png"), c.expected) << name;
  }
}

TEST_F(ImageJobTest, PageBeyondTheBudgetAtTheLowestStepFailsAndWritesNothing) {
  // At 2 DPI this page still needs 3 x 11111 x 11111 bytes.
  OpenSmallPdf({SmallPage{400000, 400000, 0}});
  job_.SetOutputFolder(OutputFolder().c_str());
  EXPECT_EQ(job_.ConvertPage(1, nullptr), IMG_ERR_PAGE);
  EXPECT_FALSE(std::filesystem::exists(OutputFolder()));
  EXPECT_EQ(job_.settings().dpiX, 72);  // the job keeps the requested resolution
}

// Page boxes beyond int, or beyond the budget at every step, are refused without a file;
// a /Rotate that is no quarter turn is drawn unturned, as poppler draws it.
TEST_F(ImageJobTest, PagesOfAnySizeAndRotationGiveTruthfulResults) {
  OpenSmallPdf({SmallPage{3e9, 3e9, 0}, SmallPage{3e9, 100, 0}, SmallPage{3e8, 100, 0},
                SmallPage{200, 100, 45}, SmallPage{200, 100, 100}, SmallPage{200, 100, 2147483647},
                SmallPage{200, 100, -90}, SmallPage{200, 100, 450}});
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetOutputFolder(OutputFolder().c_str());
  struct Case {
    int page;
    int result;
    const char* size;  // "" when no file is written
  };
  for (const Case& c : {Case{1, IMG_ERR_PAGE, ""}, Case{2, IMG_ERR_PAGE, ""}, Case{3, IMG_OK, "400 1"},
                        Case{4, IMG_OK, "200 100"}, Case{5, IMG_OK, "200 100"}, Case{6, IMG_OK, "200 100"},
                        Case{7, IMG_OK, "100 200"}, Case{8, IMG_OK, "100 200"}}) {
    SCOPED_TRACE(c.page);
    const std::string name = "page" + std::to_string(c.page);
    EXPECT_EQ(job_.ConvertPage(c.page, name.c_str()), c.result);
    EXPECT_EQ(PixelSize(OutputFolder() + name + ".png"), c.size);
  }
}

// 20,000 x 1,000 points with a bar 10 points wide every 1,000 points: beyond the device's
// limit the page is drawn whole at a lower resolution and brought back to its size, so
// every bar lands where the page has it.
TEST_F(ImageJobTest, PageBeyondTheDeviceLimitShowsWholeAtItsTrueProportions) {
  std::string bars = "0 g";
  for (int x = 1000; x < 20000; x += 1000) bars += " " + std::to_string(x) + " 0 10 1000 re";
  WriteSmallPdf(dir_.File("wide.pdf"), {SmallPage{20000, 1000, 0}}, bars + " f");
  ASSERT_EQ(job_.Open(dir_.File("wide.pdf").c_str(), nullptr, nullptr), IMG_OK);
  job_.SetFormat(IMG_FMT_BMP);  // read here directly: ImageMagick stops at 16,384 pixels
  job_.SetOutputFolder(OutputFolder().c_str());
  ASSERT_EQ(job_.ConvertPage(1, nullptr), IMG_OK);
  const std::vector<uint8_t> bmp = test::ReadBytes(OutputFolder() + "wide_001.bmp");
  ASSERT_GT(bmp.size(), 54u);
  auto field = [&bmp](size_t at) {
    return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24;
  };
  ASSERT_EQ(field(18), 20000);
  ASSERT_EQ(field(22), 1000);
  const size_t middleRow = size_t(field(10)) + size_t(499) * ((3 * 20000 + 3) / 4 * 4);  // bottom-up
  ASSERT_LE(middleRow + 3 * 20000, bmp.size());
  auto level = [&](int x) { return bmp[middleRow + 3 * size_t(x)]; };
  for (int x = 1000; x < 20000; x += 1000) {
    EXPECT_LT(level(x + 5), 64) << "bar at " << x;
    EXPECT_GT(level(x - 5), 192) << "left of the bar at " << x;
    EXPECT_GT(level(x + 15), 192) << "right of the bar at " << x;
  }
}

// Squares at unequal resolutions beyond the budget: both resolutions fall in the same
// proportion, so the raster keeps the page's shape and always fits (300 x 150 dpi used to
// run the lower one down to 10 first and fail).
TEST(PixelBudget, UnequalResolutionsKeepThePageShape) {
  struct Case {
    double side;  // points
    int dpiX, dpiY;
  };
  for (const Case& c : {Case{7000, 150, 100}, Case{17000, 300, 150}, Case{7000, 100, 600}}) {
    SCOPED_TRACE(std::to_string(c.dpiX) + " x " + std::to_string(c.dpiY));
    TempDir dir;
    WriteSmallPdf(dir.File("square.pdf"), {SmallPage{c.side, c.side, 0}});
    CPageRenderer renderer;
    ASSERT_EQ(renderer.Open(dir.File("square.pdf").c_str(), nullptr, nullptr), OpenResult::Opened);
    ASSERT_EQ(renderer.SetRenderOption(RenderOption::Resolution, c.dpiX, c.dpiY), true);
    const PageFit fit = FitPixelBudget(renderer, 1, c.dpiX, c.dpiY);
    ASSERT_TRUE(fit.fits);
    EXPECT_LT(3LL * fit.width * fit.height, kPixelBudgetBytes);
    EXPECT_EQ(std::max(fit.dpiX, fit.dpiY) % 10, 0) << "the larger resolution steps by 10";
    const double shape = double(c.dpiX) / c.dpiY;
    EXPECT_NEAR(double(fit.dpiX) / fit.dpiY / shape, 1.0, 0.02);
    EXPECT_NEAR(double(fit.width) / fit.height / shape, 1.0, 0.02);
  }
}

// A 7,000-point square at 150 x 100 dpi is rendered at 110 x 73 dpi. At 24 bits the kit
// cannot bring it back to 14,583 x 9,722 pixels (over 2^28 bytes), so the file keeps the
// rendered pixels and says so in its resolution; at 1 bit it is brought back.
TEST_F(ImageJobTest, PageLoweredByTheBudgetKeepsItsShapeAndTrueResolution) {
  OpenSmallPdf({SmallPage{7000, 7000, 0}});
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetOutputFolder(OutputFolder().c_str());
  job_.SetDpiX(150);
  job_.SetDpiY(100);
  for (const auto& [bits, expected] :
       {std::pair{24, "10694 7097 110 73"}, std::pair{1, "14583 9722 150 100"}}) {
    SCOPED_TRACE(bits);
    job_.SetColorBits(bits);
    const std::string name = "square" + std::to_string(bits);
    ASSERT_EQ(job_.ConvertPage(1, name.c_str()), IMG_OK);
    EXPECT_EQ(PngSizeAndResolution(OutputFolder() + name + ".png"), expected);
  }
}

// Merged TIFF on a disk that fills up for a moment: the failed page is left out and the
// pages after it find room again; a merged file that never gets a complete page is not left
// behind, and the file an earlier run left under its name stays as it was.
TEST(MergedTiffOnAFullDisk, RecoversAndKeepsOnlyCompletePages) {
  fenwolde::test::SmallFilesystem disk(4 << 20);
  if (!disk.mounted()) GTEST_SKIP() << "no small file system to fill (needs root)";
  TempDir dir;
  std::vector<SmallPage> pages;
  for (int page = 1; page <= 6; ++page) pages.push_back(SmallPage{100.0 * page, 100, 0});
  WriteSmallPdf(dir.File("doc.pdf"), pages);
  auto convert = [&](const std::vector<int>& fullAt) {
    std::vector<int> results;
    CImageJob job;
    EXPECT_EQ(job.Open(dir.File("doc.pdf").c_str(), nullptr, nullptr), IMG_OK);
    job.SetOutputFolder(disk.path().c_str());
    job.SetFormat(IMG_FMT_TIF);
    job.SetMultiPageTiff(1);
    for (int page = 1; page <= 6; ++page) {
      const bool full = std::find(fullAt.begin(), fullAt.end(), page) != fullAt.end();
      if (full) disk.Fill();
      results.push_back(job.ConvertPage(page, nullptr));
      if (full) disk.Free();
    }
    return results;
  };
  const std::string merged = disk.File("doc.tif");
  const int W = IMG_ERR_WRITE;
  EXPECT_EQ(convert({3}), (std::vector<int>{1, 1, W, 1, 1, 1}));
  EXPECT_EQ(RunCommand("identify -format '%w,' '" + merged + "'"), "100,200,400,500,600,");
  const std::string digest = RunCommand("md5sum < '" + merged + "'");

  EXPECT_EQ(convert({1, 2, 3, 4, 5, 6}), (std::vector<int>(6, W)));
  EXPECT_EQ(RunCommand("md5sum < '" + merged + "'"), digest) << "the earlier file is kept";
  EXPECT_EQ(FilesIn(disk.path()), std::vector<std::string>{"doc.tif"});

  std::filesystem::remove(merged);
  EXPECT_EQ(convert({1, 2, 3, 4, 5, 6}), (std::vector<int>(6, W)));
  EXPECT_EQ(FilesIn(disk.path()), std::vector<std::string>{}) << "no file without a complete page";

  EXPECT_EQ(convert({1}), (std::vector<int>{W, 1, 1, 1, 1, 1}));
  EXPECT_EQ(RunCommand("identify -format '%w,' '" + merged + "'"), "200,300,400,500,600,");
}

int g_notified = -1;
int g_queryAnswer = 0;
std::string g_stopOnceWritten;  // when set: the answer is 2 once this file exists, else g_queryAnswer
void RecordNotify(int value) { g_notified = value; }
int AnswerQuery() {
  if (!g_stopOnceWritten.empty()) return std::filesystem::exists(g_stopOnceWritten) ? 2 : 0;
  return g_queryAnswer;
}

TEST_F(ImageJobTest, CancelQueryIsAskedAfterEachWrittenPage) {
  OpenSmallPdf({SmallPage{}, SmallPage{}});
  job_.SetFormat(IMG_FMT_PNG);
  job_.SetOutputFolder(OutputFolder().c_str());
  g_notified = -1;
  g_queryAnswer = 0;

  // A stop that comes only once the page has its name: the query alone is not asked after
  // the page is written, so the page is converted.
  job_.SetCancelQuery(AnswerQuery);
  g_stopOnceWritten = OutputFolder() + "doc_001.png";
  EXPECT_EQ(job_.ConvertPage(1, nullptr), IMG_OK);

  // With the notify too it is asked again after the page is written: a page cancelled
  // then is on disk.
  job_.SetCancelNotify(RecordNotify);
  job_.SetCancelNotify(nullptr);  // a null callback leaves the stored one
  g_stopOnceWritten = OutputFolder() + "doc_002.png";
  EXPECT_EQ(job_.ConvertPage(2, nullptr), IMG_ERR_CANCELLED);
  EXPECT_EQ(g_notified, 0);
  EXPECT_TRUE(std::filesystem::exists(OutputFolder() + "doc_002.png"));
  g_stopOnceWritten.clear();

  // A stop that comes while the page draws gives the page up: nothing is written.
  g_queryAnswer = 2;
  g_notified = -1;
  std::filesystem::remove(OutputFolder() + "doc_001.png");
  EXPECT_EQ(job_.ConvertPage(1, nullptr), IMG_ERR_CANCELLED);
  EXPECT_EQ(g_notified, 0);
  EXPECT_FALSE(std::filesystem::exists(OutputFolder() + "doc_001.png"));

  g_queryAnswer = 1;
  g_notified = -1;
  EXPECT_EQ(job_.ConvertPage(1, nullptr), IMG_OK);
  EXPECT_EQ(g_notified, -1);
}

}  // namespace
}  // namespace engine
