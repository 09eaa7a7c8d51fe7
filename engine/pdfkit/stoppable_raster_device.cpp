#include "engine/pdfkit/stoppable_raster_device.h"

#include <algorithm>

#include "Gfx.h"
#include "GfxState.h"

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
  const long long columns = static_cast<long long>(x1) - x0;
  const long long rows = static_cast<long long>(y1) - y0;
  // A fill inside a tile of a banded fill is drawn whole: its tiles are few by then.
  if (inBands_ || columns <= 0 || rows <= 0 || columns * rows <= kTilesAtOnce)
    return RasterOutputDevice::tilingPatternFill(state, gfx, catalog, tPat, mat, x0, y0, x1, y1, xStep,
                                                 yStep);
  inBands_ = true;
  const int bandRows = static_cast<int>(std::max(1LL, kBandTiles / columns));
  int y = y0;
  while (y < y1 && !Stopped()) {
    const int bandEnd = y1 - y > bandRows ? y + bandRows : y1;
    if (!RasterOutputDevice::tilingPatternFill(state, gfx, catalog, tPat, mat, x0, y, x1, bandEnd, xStep,
                                               yStep))
      DrawTilesAsForms(gfx, tPat, mat, x0, y, x1, bandEnd, xStep, yStep);
    y = bandEnd;
  }
  inBands_ = false;
  return true;
}

void StoppableRasterDevice::DrawTilesAsForms(Gfx* gfx, GfxTilingPattern* tPat, const double* mat, int x0,
                                             int y0, int x1, int y1, double xStep, double yStep) {
  double tileMatrix[6] = {mat[0], mat[1], mat[2], mat[3], mat[4], mat[5]};
  for (int yi = y0; yi < y1; ++yi) {
    for (int xi = x0; xi < x1; ++xi) {
      if ((xi - x0) % 1024 == 0 && Stopped()) return;
      const double x = xi * xStep;
      const double y = yi * yStep;
      tileMatrix[4] = x * mat[0] + y * mat[2] + mat[4];
      tileMatrix[5] = x * mat[1] + y * mat[3] + mat[5];
      gfx->drawForm(tPat->getContentStream(), tPat->getResDict(), tileMatrix, tPat->getBBox());
    }
  }
}

}  // namespace pdfkit
