#include "engine/pdfkit/raster_output_device.h"

#include <gtest/gtest.h>

#include "GlobalParams.h"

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
  }
}

TEST_F(RasterOutputDeviceTest, EveryDeviceStartsWithTextOn) {
  SplashColor white = {255, 255, 255};
  RasterOutputDevice device(splashModeBGR8, 1, false, white, true, true);
  EXPECT_EQ(device.renderText, 1);
  EXPECT_EQ(device.pageClamped, 0);
  EXPECT_EQ(device.PageRaster(), nullptr) << "no page drawn yet";
}

}  // namespace
}  // namespace pdfkit
