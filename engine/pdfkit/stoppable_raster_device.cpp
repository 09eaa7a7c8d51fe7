#include "engine/pdfkit/stoppable_raster_device.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Gfx.h"
#include "GfxState.h"
#include "Stream.h"
#include "engine/pdfkit/image_reduction.h"
#include "engine/pdfkit/stroke_pieces.h"
#include "splash/Splash.h"
#include "splash/SplashBitmap.h"
#include "splash/SplashClip.h"
#include "splash/SplashPattern.h"

namespace pdfkit {

StoppableRasterDevice::StoppableRasterDevice(SplashColorMode colourMode, int rowPad, bool reverse,
                                             SplashColorPtr paperColour, bool topDown, bool antialiasAllowed,
                                             const KitConfig& config, AbortCheck abortCheck, void* abortData)
    : RasterOutputDevice(colourMode, rowPad, reverse, paperColour, topDown, antialiasAllowed, config),
      abortCheck_(abortCheck),
      abortData_(abortData) {}

bool StoppableRasterDevice::tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog,
                                              GfxTilingPattern* tPat, const double* mat, int x0, int y0,
                                              int x1, int y1, double xStep, double yStep) {
  if (RasterOutputDevice::tilingPatternFill(state, gfx, catalog, tPat, mat, x0, y0, x1, y1, xStep, yStep))
    return true;
  // poppler's device puts the state's matrix back whenever it declines (only a fill it
  // drew leaves the matrix changed), so the state is as poppler's own loop finds it. That
  // loop draws the tiles with the pattern's opacity set, and asks no check.
  updatePatternOpacity(state);
  DrawTilesAsForms(gfx, tPat, mat, x0, y0, x1, y1, xStep, yStep);
  clearPatternOpacity(state);
  return true;
}

// poppler's library does not export the pattern classes' type information that the
// sanitizer's dynamic-type check of these calls refers to.
__attribute__((no_sanitize("vptr"))) void StoppableRasterDevice::DrawTilesAsForms(
    Gfx* gfx, GfxTilingPattern* tPat, const double* mat, int x0, int y0, int x1, int y1, double xStep,
    double yStep) {
  double tileMatrix[6] = {mat[0], mat[1], mat[2], mat[3], mat[4], mat[5]};
  long long drawn = 0;
  for (int yi = y0; yi < y1; ++yi) {
    for (int xi = x0; xi < x1; ++xi) {
      if (drawn++ % kTilesPerCheck == 0 && Stopped()) return;
      const double x = xi * xStep;
      const double y = yi * yStep;
      tileMatrix[4] = x * mat[0] + y * mat[2] + mat[4];
      tileMatrix[5] = x * mat[1] + y * mat[3] + mat[5];
      gfx->drawForm(tPat->getContentStream(), tPat->getResDict(), tileMatrix, tPat->getBBox());
    }
  }
}

double StoppableRasterDevice::DashedPieceLength(GfxState* state) const {
  const DashCycle cycle = DeviceDashCycle(*state);
  if (cycle.length == 0 || state->getPath() == nullptr) return 0;  // poppler draws nothing or the line whole
  const double dashes = DeviceLength(*state, *state->getPath()) / cycle.length * cycle.dashes;
  if (!(dashes > kDashesAtOnce)) return 0;
  return cycle.length * std::max(1.0, std::floor(kDashesPerPiece / cycle.dashes));
}

void StoppableRasterDevice::stroke(GfxState* state) {
  const double pieceLength = DashedPieceLength(state);
  if (pieceLength == 0) {
    RasterOutputDevice::stroke(state);
    return;
  }
  // The pieces take the state's path in turn; the whole is put back for what follows
  // the stroke (a clip by the same path).
  std::unique_ptr<GfxPath> whole(state->getPath()->copy());
  ForEachStrokePiece(*state, *whole, pieceLength, [&](std::unique_ptr<GfxPath> piece) {
    if (Stopped()) return false;
    state->setPath(piece.release());
    RasterOutputDevice::stroke(state);
    return true;
  });
  state->setPath(whole.release());
}

namespace {

// The pixels along one side of an image, at least one and at most its samples.
long long WithinSamples(double pixels, int samplesAlong) {
  if (!std::isfinite(pixels) || pixels >= samplesAlong) return samplesAlong;
  return std::max(1LL, static_cast<long long>(pixels));
}

// The pixels the sides of an image placed by `ctm` cover on the page.
void CoveredPixels(const double* ctm, int width, int height, long long* w, long long* h) {
  *w = WithinSamples(std::ceil(std::hypot(ctm[0], ctm[1])), width);
  *h = WithinSamples(std::ceil(std::hypot(ctm[2], ctm[3])), height);
}

// The pixels from the one holding `a` through the one holding `b`.
double PixelsSpanned(double a, double b) {
  return std::floor(std::max(a, b)) - std::floor(std::min(a, b)) + 1;
}

// Whether a `samples` image is one to reduce to w x h pixels; if so, w and h are halved
// until the reduced copy, at `bytesPerPixel`, fits the budget (an image spread far
// beyond the page still gets one).
bool WorthReducing(long long samples, long long bytesPerPixel, long long* w, long long* h) {
  // (At most kSamplesPerPixel samples a pixel, put so that nothing overflows.)
  constexpr long long kPerPixel = StoppableRasterDevice::kSamplesPerPixel;
  if (*w * *h >= (samples + kPerPixel - 1) / kPerPixel) return false;
  while (*w * *h * bytesPerPixel > RasterOutputDevice::kImageBudgetBytes) {
    *w = (*w + 1) / 2;
    *h = (*h + 1) / 2;
  }
  return true;
}

}  // namespace

bool StoppableRasterDevice::ReducesImage(GfxState* state, int width, int height, GfxImageColorMap* colorMap,
                                         const int* maskColors, int* targetWidth, int* targetHeight) const {
  const long long samples = static_cast<long long>(width) * height;
  if (samples <= kSamplesAtOnce || maskColors != nullptr || colorMap == nullptr || !colorMap->isOk())
    return false;
  // Images the base device leaves out stay with it.
  if (PageRefused() || static_cast<long long>(width) * colorMap->getNumPixelComps() > kImageBudgetBytes ||
      (pageClamped && (width > kMaxPagePoints || height > kMaxPagePoints)))
    return false;
  long long w = 0;
  long long h = 0;
  CoveredPixels(state->getCTM(), width, height, &w, &h);
  if (!WorthReducing(samples, 3, &w, &h)) return false;
  *targetWidth = static_cast<int>(w);
  *targetHeight = static_cast<int>(h);
  return true;
}

void StoppableRasterDevice::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                      GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                                      bool inlineImg) {
  int targetWidth = 0;
  int targetHeight = 0;
  if (!ReducesImage(state, width, height, colorMap, maskColors, &targetWidth, &targetHeight)) {
    RasterOutputDevice::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors,
                                  inlineImg);
    return;
  }
  std::optional<ReducedImage> reduced;
  try {
    reduced =
        ReduceImage(str, width, height, colorMap, targetWidth, targetHeight, [this] { return Stopped(); });
  } catch (const std::bad_alloc&) {
    return;  // left out, as poppler leaves out an image it has no memory for
  }
  if (!reduced) return;
  MemStream pixels(reinterpret_cast<const char*>(reduced->rgb.data()), 0,
                   static_cast<Goffset>(reduced->rgb.size()), Object(objNull));
  Object defaultDecode(objNull);
  GfxImageColorMap rgb(8, &defaultDecode, new GfxDeviceRGBColorSpace());
  RasterOutputDevice::drawImage(state, ref, &pixels, reduced->width, reduced->height, &rgb, interpolate,
                                nullptr, false);
}

bool StoppableRasterDevice::ReducesMask(GfxState* state, int width, int height, int* targetWidth,
                                        int* targetHeight) {
  const long long samples = static_cast<long long>(width) * height;
  if (samples <= kSamplesAtOnce) return false;
  // Masks the base device leaves out stay with it, and so do masks poppler draws nothing
  // of without reading them: no marks, an unusable or singular matrix, all clipped away.
  if (PageRefused() || width > kImageBudgetBytes || state->getFillColorSpace()->isNonMarking() ||
      !getSplash()->getFillPattern()->isStatic())
    return false;
  const double* ctm = state->getCTM();
  if (!std::all_of(ctm, ctm + 6, [](double v) { return std::isfinite(v); }) ||
      !(std::fabs(ctm[0] * ctm[3] - ctm[1] * ctm[2]) >= 0.000001))
    return false;
  const double xs[] = {ctm[4], ctm[0] + ctm[4], ctm[2] + ctm[4], ctm[0] + ctm[2] + ctm[4]};
  const double ys[] = {ctm[5], ctm[1] + ctm[5], ctm[3] + ctm[5], ctm[1] + ctm[3] + ctm[5]};
  const auto [xMin, xMax] = std::minmax_element(std::begin(xs), std::end(xs));
  const auto [yMin, yMax] = std::minmax_element(std::begin(ys), std::end(ys));
  const double left = std::floor(*xMin);
  const double right = std::floor(*xMax);
  const double top = std::floor(*yMin);
  const double bottom = std::floor(*yMax);
  // The mask's pixels wholly outside the clip's rectangle (clip paths lie within it).
  SplashClip* clip = getSplash()->getClip();
  if (!(right + 1 > clip->getXMin() && left < clip->getXMax() && bottom + 1 > clip->getYMin() &&
        top < clip->getYMax()))
    return false;
  // poppler scales a mask to the pixels each of its sides spans, along the page's rows or
  // columns, whichever are more; upright, at that size the coverage is laid as it is.
  const double x0 = ctm[2] + ctm[4];
  const double y0 = ctm[3] + ctm[5];
  long long w =
      WithinSamples(std::max(PixelsSpanned(x0, x0 + ctm[0]), PixelsSpanned(y0, y0 + ctm[1])), width);
  long long h =
      WithinSamples(std::max(PixelsSpanned(x0, x0 - ctm[2]), PixelsSpanned(y0, y0 - ctm[3])), height);
  // The coverage, and the copy of it poppler lays (colour and coverage).
  if (!WorthReducing(samples, 5, &w, &h)) return false;
  *targetWidth = static_cast<int>(w);
  *targetHeight = static_cast<int>(h);
  return true;
}

void StoppableRasterDevice::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                          bool invert, bool interpolate, bool inlineImg) {
  int targetWidth = 0;
  int targetHeight = 0;
  if (!ReducesMask(state, width, height, &targetWidth, &targetHeight)) {
    RasterOutputDevice::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
    return;
  }
  std::optional<ReducedMask> reduced;
  try {
    reduced = ReduceMask(str, width, height, invert, targetWidth, targetHeight, [this] { return Stopped(); });
  } catch (const std::bad_alloc&) {
    // Left out, as poppler leaves out a mask it has no memory for; nothing was read yet,
    // and an inline mask's data is skipped so the content stream goes on.
    if (inlineImg) OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, true);
    return;
  }
  if (reduced) DrawCoverage(state, *reduced);
}

namespace {

// Bytes of one pixel of an image Splash draws in `mode` (poppler's own table of them is
// not exported).
int PixelBytes(SplashColorMode mode) {
  switch (mode) {
    case splashModeMono1:
    case splashModeMono8:
      return 1;
    case splashModeRGB8:
    case splashModeBGR8:
      return 3;
    case splashModeXBGR8:
    case splashModeCMYK8:
      return 4;
    case splashModeDeviceN8:
      return SPOT_NCOMPS + 4;
  }
  return static_cast<int>(splashMaxColorComps);
}

// Rows of a coverage in one colour, for Splash's image drawing.
struct CoverageRows {
  const ReducedMask* mask;
  const unsigned char* colour;
  int colourBytes;
  int row = 0;

  static bool Next(void* data, SplashColorPtr colourLine, unsigned char* alphaLine) {
    auto* rows = static_cast<CoverageRows*>(data);
    const int width = rows->mask->width;
    for (int x = 0; x < width; ++x)
      std::memcpy(colourLine + static_cast<ptrdiff_t>(x) * rows->colourBytes, rows->colour,
                  rows->colourBytes);
    std::memcpy(alphaLine, rows->mask->coverage.data() + static_cast<size_t>(rows->row) * width, width);
    ++rows->row;
    return true;
  }
};

}  // namespace

void StoppableRasterDevice::DrawCoverage(GfxState* state, const ReducedMask& mask) {
  Splash* target = getSplash();
  SplashColor colour = {};
  target->getFillPattern()->getColor(0, 0, colour);
  SplashColorMode mode = target->getBitmap()->getMode();
  if (mode == splashModeMono1) mode = splashModeMono8;  // as poppler draws images there
  // The image's unit square with its first row at the top, as poppler places a mask.
  const double* ctm = state->getCTM();
  SplashCoord matrix[6] = {ctm[0], ctm[1], -ctm[2], -ctm[3], ctm[2] + ctm[4], ctm[3] + ctm[5]};
  CoverageRows rows{&mask, colour, PixelBytes(mode)};
  // The coverage is laid as the colour's opacity, as poppler lays a scaled mask.
  target->drawImage(&CoverageRows::Next, nullptr, &rows, mode, true, mask.width, mask.height, matrix, false);
}

}  // namespace pdfkit
