#include "engine/pdfkit/stoppable_raster_device.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Gfx.h"
#include "GfxState.h"
#include "Stream.h"
#include "engine/pdfkit/image_reduction.h"
#include "engine/pdfkit/stroke_pieces.h"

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

bool StoppableRasterDevice::ReducesImage(GfxState* state, int width, int height, GfxImageColorMap* colorMap,
                                         const int* maskColors, int* targetWidth, int* targetHeight) const {
  const long long samples = static_cast<long long>(width) * height;
  if (samples <= kSamplesAtOnce || maskColors != nullptr || colorMap == nullptr || !colorMap->isOk())
    return false;
  // Images the base device leaves out stay with it.
  if (PageRefused() || static_cast<long long>(width) * colorMap->getNumPixelComps() > kImageBudgetBytes ||
      (pageClamped && (width > kMaxPagePoints || height > kMaxPagePoints)))
    return false;
  // The pixels the image's sides cover on the page, at least one and at most its samples.
  const double* ctm = state->getCTM();
  auto cover = [](double a, double b, int samplesAlong) {
    const double pixels = std::ceil(std::hypot(a, b));
    if (!std::isfinite(pixels) || pixels >= samplesAlong) return samplesAlong;
    return std::max(1, static_cast<int>(pixels));
  };
  long long w = cover(ctm[0], ctm[1], width);
  long long h = cover(ctm[2], ctm[3], height);
  if (samples <= kSamplesPerPixel * w * h) return false;
  // An image spread far beyond the page still gets a reduced copy within the budget.
  while (w * h * 3 > kImageBudgetBytes) {
    w = (w + 1) / 2;
    h = (h + 1) / 2;
  }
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

}  // namespace pdfkit
