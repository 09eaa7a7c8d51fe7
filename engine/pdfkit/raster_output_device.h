// poppler's rasterising device with our render-text switch, page clamp and BMP page raster.
#pragma once

#include <memory>

#include "SplashOutputDev.h"
#include "engine/pdfkit/kit_config.h"
#include "engine/pdfkit/output_device_base.h"
#include "engine/pdfkit/page_bitmap.h"

class PDFDoc;

namespace pdfkit {

// SplashOutputDev that
//  - leaves ordinary text out while renderText is 0 (Type 3 glyphs are then drawn as
//    plain graphics, uncached),
//  - keeps the page raster within 14400 points of the page in either direction
//    (ClampPageSize; a caller may cut such a page with CPdfDocument::DrawPageSlice,
//    while the page renderer draws it whole at a lower resolution instead) and skips
//    images over 14400 samples on a cut page,
//  - refuses a page holding an image whose buffers would pass kImageBudgetBytes
//    (PageRefused), before poppler allocates them: poppler cannot report every such
//    allocation failure,
//  - makes each finished page a pdfkit::SplashBitmap (colour only, no alpha plane),
//    so that the page can be handed on as a BMP image in memory: a 3-byte top-down
//    page is taken over from poppler and laid out as the BMP image in place, its paper
//    laid on the way, so that no second page-sized buffer exists; other pages (and
//    pages under 18 pixels wide) are copied.
//
// Owns its rasters and font engine. Used by one thread at a time.
class RasterOutputDevice : public SplashOutputDev, public OutputDeviceBase {
 public:
  static constexpr double kMaxPagePoints = 14400;
  // Largest buffer poppler may make for one image: one row of its samples, or a mask that
  // it decodes whole. The page raster's own budget.
  static constexpr long long kImageBudgetBytes = 268435456;

  // colourMode as poppler's; the page renderer passes splashModeBGR8, row pad 1,
  // no reverse video, white paper, top-down, antialiasing allowed. Glyph and vector
  // antialiasing need antialiasAllowed and the configuration's switch (and more than
  // one bit a pixel); stroke adjustment is the configuration's.
  RasterOutputDevice(SplashColorMode colourMode, int rowPad, bool reverse, SplashColorPtr paperColour,
                     bool topDown, bool antialiasAllowed, const KitConfig& config = {});
  ~RasterOutputDevice() override;

  // Start of a document: keeps its cross-reference table and makes a new font engine.
  void attachDocument(PDFDoc* document);

  // Cuts width x height (pixels at hDPI x vDPI) to 14400 points of the page in either
  // direction; true when it cut. Touches no device state.
  static bool LimitPageSize(double hDPI, double vDPI, int* width, int* height);
  // LimitPageSize, and sets and returns pageClamped for the page about to be drawn.
  int ClampPageSize(double hDPI, double vDPI, int* width, int* height);

  // 1 when the clamp cut the current page, else 0.
  int pageClamped = 0;

  // The last finished page as our raster, or null when no page has finished since the
  // last page start (poppler drew nothing, or memory ran out while copying). Owned by
  // the device; valid until the next page starts.
  SplashBitmap* PageRaster() { return pageFinished_ ? pageRaster_.get() : nullptr; }

  // True when the page started last holds an image beyond kImageBudgetBytes; nothing of
  // such an image was decoded, and the page is not to be used.
  bool PageRefused() const { return pageRefused_; }

  void startPage(int pageNum, GfxState* state, XRef* pageXRef) override;
  void endPage() override;

  void drawChar(GfxState* state, double x, double y, double dx, double dy, double originX, double originY,
                CharCode code, int nBytes, const Unicode* u, int uLen) override;
  bool beginType3Char(GfxState* state, double x, double y, double dx, double dy, CharCode code,
                      const Unicode* u, int uLen) override;
  void endType3Char(GfxState* state) override;
  void type3D0(GfxState* state, double wx, double wy) override;
  void type3D1(GfxState* state, double wx, double wy, double llx, double lly, double urx,
               double ury) override;
  void drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height, bool invert,
                     bool interpolate, bool inlineImg) override;
  void drawImage(GfxState* state, Object* ref, Stream* str, int width, int height, GfxImageColorMap* colorMap,
                 bool interpolate, const int* maskColors, bool inlineImg) override;
  void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                       GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                       int maskHeight, bool maskInvert, bool maskInterpolate) override;
  void drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                           GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr, int maskWidth,
                           int maskHeight, GfxImageColorMap* maskColorMap, bool maskInterpolate) override;

 private:
  // Whether an image whose rows take rowBytes, and whose mask decoded whole takes
  // wholeBytes, fits kImageBudgetBytes; refuses the page when not.
  bool ImageFits(long long rowBytes, long long wholeBytes);
  bool CompositesIntoPageRaster();
  bool CanTakeOverFinishedPage();
  bool TakeOverFinishedPage();
  bool CopyFinishedRaster(bool composite);

  SplashColorMode colourMode_;
  int rowPad_;
  bool topDown_;
  bool strokeAdjust_;
  uint8_t paper_[3];
  std::unique_ptr<SplashBitmap> pageRaster_;
  bool pageFinished_ = false;
  bool pageTakenOver_ = false;  // pageRaster_ is poppler's raster of the last page
  bool pageRefused_ = false;
};

}  // namespace pdfkit
