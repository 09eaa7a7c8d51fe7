#include "engine/pdfkit/raster_output_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "GlobalParams.h"
#include "PDFDoc.h"
#include "splash/SplashBitmap.h"
#include "support/test_paths.h"

namespace pdfkit {
namespace {

class RasterOutputDeviceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { globalParams = std::make_unique<GlobalParams>(); }
  static void TearDownTestSuite() { globalParams.reset(); }
};

TEST_F(RasterOutputDeviceTest, ClampKeepsTheRasterWithin14400PointsOfThePage) {
  struct Case {
    double points;  // page edge
    double dpi;
    int pixels;  // raster edge after the clamp
    int clamped;
  };
  SplashColor white = {255, 255, 255};
  RasterOutputDevice device(splashModeBGR8, 1, false, white, true, true);
  for (const Case& c : {
           Case{14400, 72, 14400, 0},   // the quotient equals 14400: not greater
           Case{14401, 72, 14400, 1},   // the last point on the right is cut off
           Case{14400, 150, 29999, 1},  // 30000 pixels exceed 14400 points in double arithmetic
           Case{20000, 72, 14400, 1},
           Case{20000, 96, 19200, 1},
           Case{20000, 100, 20000, 1},
           Case{20000, 150, 29999, 1},
           Case{20000, 300, 59999, 1},
           Case{20000, 600, 119999, 1},
           Case{612, 600, 5100, 0},
       }) {
    int width = static_cast<int>(c.points * c.dpi / 72.0 + 0.5);
    int height = 100;
    EXPECT_EQ(device.ClampPageSize(c.dpi, c.dpi, &width, &height), c.clamped) << c.points << " @ " << c.dpi;
    EXPECT_EQ(device.pageClamped, c.clamped);
    EXPECT_EQ(width, c.pixels) << c.points << " @ " << c.dpi;
    EXPECT_EQ(height, 100);

    // The same rule holds for the height, on its own resolution.
    int w = 100;
    int h = static_cast<int>(c.points * c.dpi / 72.0 + 0.5);
    EXPECT_EQ(device.ClampPageSize(72, c.dpi, &w, &h), c.clamped);
    EXPECT_EQ(h, c.pixels) << c.points << " @ " << c.dpi;
    EXPECT_EQ(w, 100);

    // The size limit alone cuts the same and leaves the device's page state as it was.
    int limited = static_cast<int>(c.points * c.dpi / 72.0 + 0.5);
    int other = 100;
    device.pageClamped = 1 - c.clamped;
    EXPECT_EQ(RasterOutputDevice::LimitPageSize(c.dpi, c.dpi, &limited, &other), c.clamped != 0);
    EXPECT_EQ(limited, c.pixels) << c.points << " @ " << c.dpi;
    EXPECT_EQ(other, 100);
    EXPECT_EQ(device.pageClamped, 1 - c.clamped);
  }
}

TEST_F(RasterOutputDeviceTest, EveryDeviceStartsWithTextOn) {
  SplashColor white = {255, 255, 255};
  RasterOutputDevice device(splashModeBGR8, 1, false, white, true, true);
  EXPECT_EQ(device.renderText, 1);
  EXPECT_EQ(device.pageClamped, 0);
  EXPECT_EQ(device.PageRaster(), nullptr) << "no page drawn yet";
}

// The paper goes under the page on its way into the page raster: the BMP rows must be
// poppler's own device's composited rows, flipped, for white and for coloured paper
// (the text's antialiased edges blend the two). At 100 dpi poppler's raster becomes the
// image in place, at 4 dpi (17 pixels, rows too short for the headers) it is copied; a
// second page on the same device, drawn into a raster of poppler's own again, comes out
// as well.
TEST_F(RasterOutputDeviceTest, PageRasterHoldsThePageOnItsPaperAsPopplerCompositesIt) {
  const std::string path = fenwolde::test::FixturePath("text-and-type3.pdf");
  FENWOLDE_REQUIRE_FILE(path);
  PDFDoc document(std::make_unique<GooString>(path));
  ASSERT_TRUE(document.isOk());
  SplashColor papers[] = {{255, 255, 255}, {200, 150, 100}};
  for (const double dpi : {100.0, 4.0}) {
    for (SplashColorPtr paper : papers) {
      RasterOutputDevice ours(splashModeBGR8, 1, false, paper, true, true);
      ours.attachDocument(&document);
      SplashOutputDev reference(splashModeBGR8, 1, false, paper, true);
      reference.setFontAntialias(true);
      reference.setVectorAntialias(true);
      reference.startDoc(&document);
      document.displayPage(&reference, 1, dpi, dpi, 0, false, true, true);
      for (int page = 0; page < 2; ++page) {
        document.displayPage(&ours, 1, dpi, dpi, 0, false, true, true);

        ::SplashBitmap* expected = reference.getBitmap();
        SplashBitmap* raster = ours.PageRaster();
        ASSERT_NE(raster, nullptr);
        ASSERT_EQ(raster->getWidth(), expected->getWidth());
        ASSERT_EQ(raster->getHeight(), expected->getHeight());
        const uint8_t* image = raster->PageBmpImage();
        const int width = expected->getWidth();
        const int padded = (width * 3 + 3) / 4 * 4;
        int blended = 0;
        for (int y = 0; y < expected->getHeight(); ++y) {
          const uint8_t* want = expected->getDataPtr() + y * expected->getRowSize();
          const uint8_t* row =
              image + SplashBitmap::kHeaderSize + size_t(expected->getHeight() - 1 - y) * padded;
          ASSERT_EQ(std::memcmp(row, want, size_t(width) * 3), 0)
              << "row " << y << " paper " << int(paper[2]) << " at " << dpi << " dpi, page " << page;
          for (int i = width * 3; i < padded; ++i) EXPECT_EQ(row[i], 0) << "padding of row " << y;
          for (int x = 0; x < width; ++x) blended += want[3 * x] != paper[0] && want[3 * x] != 0;
        }
        EXPECT_GT(blended, 0) << "the page has edges between ink and paper";
      }
    }
  }
}

}  // namespace
}  // namespace pdfkit
