// The rasterising device with the page's abort check asked inside fills that poppler
// would otherwise carry out in one piece.
#pragma once

#include "engine/pdfkit/pdf_document.h"
#include "engine/pdfkit/raster_output_device.h"

namespace pdfkit {

// RasterOutputDevice that draws a tiling-pattern fill of more than kTilesAtOnce tiles in
// bands of whole tile rows (each of at most kBandTiles tiles), asking the abort check
// between bands: poppler draws a fill in one call that can take hours for a pattern of
// tiny steps. Smaller fills are drawn exactly as poppler draws them. Once the check has
// said stop, the rest of the fill is left out (the page is given up anyway).
class StoppableRasterDevice : public RasterOutputDevice {
 public:
  static constexpr long long kTilesAtOnce = 1 << 22;
  static constexpr long long kBandTiles = 1 << 16;

  // As RasterOutputDevice; `abortCheck` (with `abortData`) is the page's abort check,
  // null for none.
  StoppableRasterDevice(SplashColorMode colourMode, int rowPad, bool reverse, SplashColorPtr paperColour,
                        bool topDown, bool antialiasAllowed, const KitConfig& config, AbortCheck abortCheck,
                        void* abortData);

  bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* tPat,
                         const double* mat, int x0, int y0, int x1, int y1, double xStep,
                         double yStep) override;

 private:
  bool Stopped() const { return abortCheck_ != nullptr && abortCheck_(abortData_); }
  // poppler's own way for a fill the device does not take: each tile drawn as a form.
  void DrawTilesAsForms(Gfx* gfx, GfxTilingPattern* tPat, const double* mat, int x0, int y0, int x1, int y1,
                        double xStep, double yStep);

  AbortCheck abortCheck_;
  void* abortData_;
  bool inBands_ = false;
};

}  // namespace pdfkit
