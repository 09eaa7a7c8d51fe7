// The rasterising device with the page's abort check asked inside fills that poppler
// would otherwise carry out in one piece.
#pragma once

#include "engine/pdfkit/pdf_document.h"
#include "engine/pdfkit/raster_output_device.h"

namespace pdfkit {

struct ReducedMask;

// RasterOutputDevice that asks the abort check inside drawing steps poppler carries out
// in one call that can take minutes or hours:
//  - a tiling-pattern fill that poppler's device declines (poppler then draws every
//    tile as a form, without a check) is drawn tile by tile here, the check asked every
//    kTilesPerCheck tiles; a fill the device takes is drawn by it in one piece;
//  - a stroke whose dash pattern would lay more than kDashesAtOnce dashes is stroked in
//    pieces of about kDashesPerPiece dashes, each starting at a whole cycle of the
//    pattern so that the dashes lie where they would, the check asked between pieces;
//  - an image of more than kSamplesAtOnce samples, and more than kSamplesPerPixel
//    samples for each pixel it covers, is read here a row at a time with the check
//    asked between rows, averaged down to about the size it covers, and drawn at that
//    size (poppler would scale it down to the same pixels from every sample, without
//    a check). Images with a colour-key mask are drawn by poppler as they are;
//  - a stencil mask of as many samples is read the same way into its coverage (the
//    share of each pixel's samples that paint) at the size poppler would scale it to,
//    and the coverage is laid in the fill colour as poppler lays its scaled mask. Masks
//    poppler draws nothing of without reading them stay with poppler;
//  - once the check has said stop, a form XObject about to start is left out: poppler
//    asks its check only every ten operators of one content stream, so a form of a few
//    operators drawn thousands of times, each drawing another, never asks it.
// Smaller steps are drawn exactly as poppler draws them. Once the check has said stop,
// the rest of the step is left out (the page is given up anyway).
class StoppableRasterDevice : public RasterOutputDevice {
 public:
  static constexpr long long kTilesPerCheck = 1024;
  static constexpr double kDashesAtOnce = 1 << 20;
  static constexpr double kDashesPerPiece = 1 << 13;
  static constexpr long long kSamplesAtOnce = 1LL << 28;
  static constexpr long long kSamplesPerPixel = 64;

  // As RasterOutputDevice; `abortCheck` (with `abortData`) is the page's abort check,
  // null for none.
  StoppableRasterDevice(SplashColorMode colourMode, int rowPad, bool reverse, SplashColorPtr paperColour,
                        bool topDown, bool antialiasAllowed, const KitConfig& config, AbortCheck abortCheck,
                        void* abortData);

  bool tilingPatternFill(GfxState* state, Gfx* gfx, Catalog* catalog, GfxTilingPattern* tPat,
                         const double* mat, int x0, int y0, int x1, int y1, double xStep,
                         double yStep) override;
  void stroke(GfxState* state) override;
  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                 bool interpolate, const int* maskColors, bool inlineImg) override;
  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                     bool interpolate, bool inlineImg) override;
  // poppler asks useDrawForm before each form XObject it draws: true once stopped, and
  // drawForm then leaves the form out.
  bool useDrawForm() override { return Stopped(); }
  void drawForm(Ref /*id*/) override {}

 private:
  bool Stopped() const { return abortCheck_ != nullptr && abortCheck_(abortData_); }
  // poppler's own way for a fill the device does not take: each tile drawn as a form.
  void DrawTilesAsForms(Gfx* gfx, GfxTilingPattern* tPat, const double* mat, int x0, int y0, int x1, int y1,
                        double xStep, double yStep);
  // Device length of one piece for a stroke of `state` laying more than kDashesAtOnce
  // dashes, else 0.
  double DashedPieceLength(GfxState* state) const;
  // Whether drawImage reduces this image itself rather than handing it to poppler.
  bool ReducesImage(GfxState* state, int width, int height, GfxImageColorMap* colorMap, const int* maskColors,
                    int* targetWidth, int* targetHeight) const;
  // Whether drawImageMask reduces this stencil mask itself rather than handing it to
  // poppler, and to which size.
  bool ReducesMask(GfxState* state, int width, int height, int* targetWidth, int* targetHeight);
  // Lays `mask` over the image's place in the current fill colour.
  void DrawCoverage(GfxState* state, const ReducedMask& mask);

  AbortCheck abortCheck_;
  void* abortData_;
};

}  // namespace pdfkit
