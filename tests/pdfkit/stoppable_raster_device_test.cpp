#include "engine/pdfkit/stoppable_raster_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GfxState.h"
#include "GlobalParams.h"
#include "PDFDoc.h"
#include "SplashOutputDev.h"
#include "Stream.h"
#include "engine/pdfkit/image_reduction.h"
#include "engine/pdfkit/pdf_document.h"
#include "engine/pdfkit/stroke_pieces.h"
#include "splash/SplashBitmap.h"
#include "support/pdf_writer.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace pdfkit {
namespace {

using fenwolde::test::CorpusPath;
using fenwolde::test::FixturePath;
using fenwolde::test::TempDir;

class StoppableRasterDeviceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { globalParams = std::make_unique<GlobalParams>(); }
  static void TearDownTestSuite() { globalParams.reset(); }
};

// Dashed strokes of several kinds: a closed path, an odd pattern with a phase, round
// caps and joins.
constexpr const char* kDashedLines =
    "0 G 1.5 w [3 2] 0 d 10 10 m 190 30 l 100 190 l h S\n"
    "1 0 0 RG 2 J 1 j [4 1 2] 1 d 20 100 m 60 180 l 140 20 l 180 100 l S\n"
    "0 0 1 RG 0.3 w 0 J [0.7] 0.2 d 30 30 140 140 re S\n";
// A curve too.
constexpr const char* kDashedStrokes =
    "0 G 1.5 w [3 2] 0 d 10 10 m 190 30 l 100 190 l h S\n"
    "1 0 0 RG 2 J 1 j [4 1 2] 1 d 20 100 m 60 180 140 20 180 100 c S\n"
    "0 0 1 RG 0.3 w 0 J [0.7] 0.2 d 30 30 140 140 re S\n";

std::string HexBytes(int count, int step) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (int i = 0; i < count; ++i) {
    const int byte = (i * step) & 255;
    hex += {kDigits[byte >> 4], kDigits[byte & 15]};
  }
  return hex;
}

std::string WritePage(const TempDir& dir, const std::string& content) {
  fenwolde::test::PdfDocument document;
  document.pages.push_back({.width = 200, .height = 200, .content = content});
  const std::string path = dir.File("page.pdf");
  fenwolde::test::WritePdf(path, document);
  return path;
}

// Draws `page` of `document` at `dpi` on the device without the stop checks and on ours
// and expects the same bytes.
void ExpectDrawnAsWithoutChecks(PDFDoc& document, int page, double dpi) {
  SplashColor white = {255, 255, 255};
  RasterOutputDevice plain(splashModeBGR8, 1, false, white, true, true);
  StoppableRasterDevice stoppable(splashModeBGR8, 1, false, white, true, true, {}, nullptr, nullptr);
  plain.attachDocument(&document);
  stoppable.attachDocument(&document);
  document.displayPage(&plain, page, dpi, dpi, 0, false, true, true);
  document.displayPage(&stoppable, page, dpi, dpi, 0, false, true, true);
  ASSERT_NE(plain.PageRaster(), nullptr);
  ASSERT_NE(stoppable.PageRaster(), nullptr);
  SplashBitmap& want = *plain.PageRaster();
  SplashBitmap& got = *stoppable.PageRaster();
  ASSERT_EQ(got.getWidth(), want.getWidth());
  ASSERT_EQ(got.getHeight(), want.getHeight());
  ASSERT_EQ(got.PageBmpSize(), want.PageBmpSize());
  EXPECT_EQ(std::memcmp(got.PageBmpImage(), want.PageBmpImage(), size_t(want.PageBmpSize())), 0);
}

// An ordinary page draws byte for byte as on the device without the stop checks.
TEST_F(StoppableRasterDeviceTest, OrdinaryStrokesAndImagesDrawAsPopplerDrawsThem) {
  TempDir dir;
  const std::string content = std::string(kDashedStrokes) +
                              // An RGB image scaled up, a grey one scaled down.
                              "q 150 0 0 80 20 60 cm BI /W 3 /H 2 /CS /RGB /BPC 8 /F /AHx ID " +
                              HexBytes(18, 47) +
                              "> EI Q\n"
                              "q 20 0 0 20 150 150 cm BI /W 64 /H 64 /CS /G /BPC 8 /F /AHx ID " +
                              HexBytes(64 * 64, 5) + "> EI Q\n";
  PDFDoc document(std::make_unique<GooString>(WritePage(dir, content)));
  ASSERT_TRUE(document.isOk());
  ExpectDrawnAsWithoutChecks(document, 1, 100);
}

// Tiling fills draw byte for byte as without the checks: a hatch of eight million tiles
// and one of half a million, which poppler's device draws in one piece, and spaced tiles
// at half opacity, which it declines and which are then drawn one by one.
TEST_F(StoppableRasterDeviceTest, TilingFillsDrawAsPopplerDrawsThem) {
  const std::string path = fenwolde::test::FixturePath("tiling-fills.pdf");
  FENWOLDE_REQUIRE_FILE(path);
  PDFDoc document(std::make_unique<GooString>(path));
  ASSERT_TRUE(document.isOk());
  const struct {
    int page;
    double dpi;
  } kFills[] = {{1, 72}, {2, 150}, {3, 100}};
  for (const auto& fill : kFills) {
    SCOPED_TRACE("page " + std::to_string(fill.page));
    ExpectDrawnAsWithoutChecks(document, fill.page, fill.dpi);
  }
}

// poppler's device, but each dashed stroke is stroked piece by piece, every piece
// `cycles` whole cycles of the pattern long.
class PieceStrokingDevice : public SplashOutputDev {
 public:
  PieceStrokingDevice(SplashColorPtr paper, double cycles)
      : SplashOutputDev(splashModeRGB8, 1, false, paper, true), cycles_(cycles) {}
  int pieces = 0;

  void stroke(GfxState* state) override {
    const DashCycle cycle = DeviceDashCycle(*state);
    if (cycle.length == 0) {
      SplashOutputDev::stroke(state);
      return;
    }
    std::unique_ptr<GfxPath> whole(state->getPath()->copy());
    ForEachStrokePiece(*state, *whole, cycle.length * cycles_, [&](std::unique_ptr<GfxPath> piece) {
      ++pieces;
      state->setPath(piece.release());
      SplashOutputDev::stroke(state);
      return true;
    });
    state->setPath(whole.release());
  }

 private:
  double cycles_;
};

// Stroked in pieces of a few cycles each, straight lines get the dashes poppler lays
// when it strokes the whole path: without antialiasing, to the pixel but for a pixel or
// two where a cut meets a dash's end (rounding places that end a hair apart).
TEST_F(StoppableRasterDeviceTest, DashedStrokeInPiecesLaysTheWholeStrokesDashes) {
  TempDir dir;
  PDFDoc document(std::make_unique<GooString>(WritePage(dir, kDashedLines)));
  ASSERT_TRUE(document.isOk());
  SplashColor white = {255, 255, 255};
  SplashOutputDev whole(splashModeRGB8, 1, false, white, true);
  PieceStrokingDevice pieces(white, 3);
  for (SplashOutputDev* device : {&whole, static_cast<SplashOutputDev*>(&pieces)}) {
    device->setVectorAntialias(false);
    device->startDoc(&document);
    document.displayPage(device, 1, 150, 150, 0, false, true, true);
  }
  const int cuts = pieces.pieces - 3;  // three subpaths
  EXPECT_GT(cuts, 20) << "the strokes were cut";
  ::SplashBitmap* want = whole.getBitmap();
  ::SplashBitmap* got = pieces.getBitmap();
  ASSERT_EQ(got->getWidth(), want->getWidth());
  ASSERT_EQ(got->getHeight(), want->getHeight());
  int differing = 0;
  int ink = 0;
  for (int y = 0; y < want->getHeight(); ++y) {
    const unsigned char* a = want->getDataPtr() + ptrdiff_t{y} * want->getRowSize();
    const unsigned char* b = got->getDataPtr() + ptrdiff_t{y} * got->getRowSize();
    for (int x = 0; x < want->getWidth() * 3; x += 3) {
      differing += std::memcmp(a + x, b + x, 3) != 0;
      ink += a[x] != 255 || a[x + 1] != 255 || a[x + 2] != 255;
    }
  }
  EXPECT_GT(ink, 1000);
  EXPECT_LE(differing, 2 * cuts);
}

// Cuts fall every piece length along each subpath, which is left whole in between.
TEST_F(StoppableRasterDeviceTest, StrokePiecesCutEachSubpathEveryPieceLength) {
  const PDFRectangle box(0, 0, 100, 100);
  GfxState state(72, 72, &box, 0, false);
  state.setCTM(1, 0, 0, 1, 0, 0);
  GfxPath path;
  path.moveTo(0, 0);
  path.lineTo(10, 0);
  path.lineTo(10, 5);  // 15 long
  path.moveTo(20, 20);
  path.lineTo(20, 24);  // 4 long, shorter than a piece
  std::vector<std::vector<std::pair<double, double>>> pieces;
  ASSERT_TRUE(ForEachStrokePiece(state, path, 6, [&](std::unique_ptr<GfxPath> piece) {
    EXPECT_EQ(piece->getNumSubpaths(), 1);
    const GfxSubpath& subpath = *piece->getSubpath(0);
    pieces.emplace_back();
    for (int i = 0; i < subpath.getNumPoints(); ++i)
      pieces.back().emplace_back(subpath.getX(i), subpath.getY(i));
    return true;
  }));
  using Points = std::vector<std::pair<double, double>>;
  ASSERT_EQ(pieces.size(), 4u);
  EXPECT_EQ(pieces[0], (Points{{0, 0}, {6, 0}}));
  EXPECT_EQ(pieces[1], (Points{{6, 0}, {10, 0}, {10, 2}}));
  EXPECT_EQ(pieces[2], (Points{{10, 2}, {10, 5}}));
  EXPECT_EQ(pieces[3], (Points{{20, 20}, {20, 24}}));
  EXPECT_DOUBLE_EQ(DeviceLength(state, path), 19);

  // The walk ends when the stroke says so.
  int calls = 0;
  EXPECT_FALSE(ForEachStrokePiece(state, path, 6, [&](std::unique_ptr<GfxPath>) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
}

// A grey image averaged into boxes (uneven ones where the sizes do not divide), and the
// reading given up when the stop check says so.
TEST_F(StoppableRasterDeviceTest, ReduceImageAveragesBoxesAndStops) {
  // 5 x 4 samples; columns fall into boxes of 3 and 2, rows into boxes of 2 and 2.
  const unsigned char samples[] = {
      0,  30, 60, 100, 200,  //
      0,  30, 60, 100, 200,  //
      10, 10, 10, 255, 255,  //
      20, 20, 20, 255, 254,  //
  };
  Object decode(objNull);
  GfxImageColorMap grey(8, &decode, new GfxDeviceGrayColorSpace());
  ASSERT_TRUE(grey.isOk());
  MemStream stream(reinterpret_cast<const char*>(samples), 0, sizeof samples, Object(objNull));
  const std::optional<ReducedImage> reduced = ReduceImage(&stream, 5, 4, &grey, 2, 2, [] { return false; });
  ASSERT_TRUE(reduced.has_value());
  EXPECT_EQ(reduced->width, 2);
  EXPECT_EQ(reduced->height, 2);
  // (0+30+60)*2/6 = 30; (100+200)*2/4 = 150; 90/6 = 15 rounded; (255*3+254)/4 = 254.75
  const std::vector<unsigned char> expected = {30, 30, 30, 150, 150, 150, 15, 15, 15, 255, 255, 255};
  EXPECT_EQ(reduced->rgb, expected);

  // Rows of many samples are read with the check between them.
  std::vector<unsigned char> wide(size_t{1} << 17, 7);
  MemStream wideStream(reinterpret_cast<const char*>(wide.data()), 0, wide.size(), Object(objNull));
  int asks = 0;
  EXPECT_FALSE(ReduceImage(&wideStream, 1 << 16, 2, &grey, 1, 1, [&] { return ++asks == 2; }).has_value());
  EXPECT_EQ(asks, 2);
}

// A stencil mask's coverage: boxes start where poppler's scaling starts them, short data
// is padded as poppler pads it (with set bits), and the check ends the reading.
TEST_F(StoppableRasterDeviceTest, ReduceMaskAveragesCoverageAndStops) {
  // 10 x 3 samples, two bytes a row. Columns fall into boxes of 3, 3 and 4 samples, rows
  // into boxes of 1 and 2 (the boxes start at 0, 3, 6 and at 0, 1).
  const unsigned char bits[] = {
      0b11100000, 0b00000000,  // 111 000 0000
      0b00011111, 0b11000000,  // 000 111 1111
      0b00011011, 0b00000000,  // 000 110 1100
  };
  struct Case {
    size_t bytes;
    bool invert;  // set bits paint
    std::vector<unsigned char> coverage;
  };
  const Case cases[] = {
      // Clear bits paint: 0/3, 3/3, 4/4; 6/6, 1/6 (42.5), 2/8 (63.75).
      {sizeof bits, false, {0, 255, 255, 255, 43, 64}},
      {sizeof bits, true, {255, 0, 0, 0, 213, 191}},
      // The last row is missing: read as all set, so 3/6 (127.5), 0/6, 0/8.
      {4, false, {0, 255, 255, 128, 0, 0}},
  };
  for (const Case& c : cases) {
    MemStream stream(reinterpret_cast<const char*>(bits), 0, static_cast<Goffset>(c.bytes), Object(objNull));
    const std::optional<ReducedMask> reduced =
        ReduceMask(&stream, 10, 3, c.invert, 3, 2, [] { return false; });
    ASSERT_TRUE(reduced.has_value());
    EXPECT_EQ(reduced->width, 3);
    EXPECT_EQ(reduced->height, 2);
    EXPECT_EQ(reduced->coverage, c.coverage) << c.bytes << " bytes, invert " << c.invert;
  }

  // Rows of many samples are read with the check between them.
  std::vector<unsigned char> wide(size_t{1} << 14, 0);
  MemStream wideStream(reinterpret_cast<const char*>(wide.data()), 0, wide.size(), Object(objNull));
  int asks = 0;
  EXPECT_FALSE(ReduceMask(&wideStream, 1 << 16, 2, false, 1, 1, [&] { return ++asks == 2; }).has_value());
  EXPECT_EQ(asks, 2);
}

// The page drawn by poppler (its page display, its device) and by ours with the abort
// check asked throughout and never saying stop.
struct DrawnBoth {
  std::vector<unsigned char> poppler;
  std::vector<unsigned char> ours;
  int asks = 0;
};

bool CountAsk(void* data) {
  ++*static_cast<int*>(data);
  return false;
}

std::vector<unsigned char> PageBytes(RasterOutputDevice& device) {
  SplashBitmap* page = device.PageRaster();
  if (page == nullptr) return {};
  return {page->PageBmpImage(), page->PageBmpImage() + page->PageBmpSize()};
}

DrawnBoth DrawBoth(const std::string& path, int page, double dpi) {
  CPdfDocument document(std::make_unique<GooString>(path.c_str()), nullptr, nullptr);
  DrawnBoth drawn;
  if (!document.IsOk()) return drawn;
  SplashColor white = {255, 255, 255};
  RasterOutputDevice plain(splashModeBGR8, 1, false, white, true, true);
  StoppableRasterDevice ours(splashModeBGR8, 1, false, white, true, true, {}, &CountAsk, &drawn.asks);
  plain.attachDocument(document.GetPdfDoc());
  ours.attachDocument(document.GetPdfDoc());
  document.GetPdfDoc()->displayPage(&plain, page, dpi, dpi, 0, false, true, true);
  document.DrawPage(&ours, page, dpi, dpi, 0, false, true, true, &CountAsk, &drawn.asks);
  drawn.poppler = PageBytes(plain);
  drawn.ours = PageBytes(ours);
  return drawn;
}

// With no stop asked for, pages come out byte for byte as poppler draws them, though the
// checks are asked: 9000 annotations (checked before each), a stencil mask of exactly as
// many samples as poppler still reads itself, and real pages of annotations, form fields,
// transparency groups, optional content, images and Type 3 text.
TEST_F(StoppableRasterDeviceTest, PagesWithoutAStopDrawAsPopplerDrawsThem) {
  struct Case {
    std::string path;
    int page;
    double dpi;
    int asksAtLeast;
  };
  const Case cases[] = {
      {FixturePath("many-annotations.pdf"), 1, 9, 9000},
      {FixturePath("threshold-masks.pdf"), 2, 72, 0},
      {CorpusPath("pdfium-annotation_stamp_with_ap.pdf"), 1, 72, 0},
      {CorpusPath("pdfjs-prefilled_f1040.pdf"), 1, 72, 0},
      {CorpusPath("pdfjs-transparency_group.pdf"), 1, 72, 0},
      {CorpusPath("pdfjs-visibility_expressions.pdf"), 1, 72, 0},
      {CorpusPath("pdfjs-tracemonkey.pdf"), 2, 72, 0},
      {CorpusPath("pdfjs-simpletype3font.pdf"), 1, 150, 0},
  };
  for (const Case& c : cases) {
    FENWOLDE_REQUIRE_FILE(c.path);
    const DrawnBoth drawn = DrawBoth(c.path, c.page, c.dpi);
    ASSERT_FALSE(drawn.poppler.empty()) << c.path;
    EXPECT_GE(drawn.asks, c.asksAtLeast) << c.path;
    EXPECT_TRUE(drawn.ours == drawn.poppler) << c.path << " page " << c.page;
  }
}

// Stencil masks just past that size are read and averaged here (the check asked while
// they are read) and look as poppler draws them: upright, and upside down and inverted,
// each colour channel within one step of poppler's.
TEST_F(StoppableRasterDeviceTest, MasksPastThresholdLookAsPopplerDrawsThem) {
  const std::string path = FixturePath("threshold-masks.pdf");
  FENWOLDE_REQUIRE_FILE(path);
  const DrawnBoth drawn = DrawBoth(path, 1, 72);
  ASSERT_FALSE(drawn.poppler.empty());
  ASSERT_EQ(drawn.ours.size(), drawn.poppler.size());
  EXPECT_GT(drawn.asks, 1000) << "the masks were read here";
  int largest = 0;
  for (size_t i = SplashBitmap::kHeaderSize; i < drawn.poppler.size(); ++i)
    largest = std::max(largest, std::abs(int{drawn.ours[i]} - int{drawn.poppler[i]}));
  EXPECT_LE(largest, 1);
}

}  // namespace
}  // namespace pdfkit
