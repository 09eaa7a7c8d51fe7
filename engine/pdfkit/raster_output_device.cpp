#include "engine/pdfkit/raster_output_device.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "GfxState.h"
#include "PDFDoc.h"
#include "engine/pdfkit/paper_composite.h"
#include "platform/resolution_units.h"
#include "splash/Splash.h"
#include "splash/SplashBitmap.h"

namespace pdfkit {
namespace {

// Lays the paper under a finished 3-byte page as poppler's compositing does (same
// bytes) and writes each row straight to its place in the BMP image, padding zeroed:
// one pass instead of compositing, copying and flipping.
void CompositeIntoBmp(::SplashBitmap& source, const uint8_t* paper, SplashBitmap& target) {
  const int width = source.getWidth();
  const size_t padding = size_t(target.BmpRowBytes()) - size_t(width) * 3;
  const PaperUnderlay underlay(paper);
  for (int y = 0; y < source.getHeight(); ++y) {
    uint8_t* out = target.BmpRow(y);
    underlay.CompositeRow(source.getAlphaPtr() + size_t(y) * width,
                          source.getDataPtr() + ptrdiff_t{y} * source.getRowSize(), out, width);
    std::memset(out + size_t(width) * 3, 0, padding);
  }
}

// Whether a device's finished pages are taken over as their BMP images
// (TakeOverFinishedPage): 3-byte top-down pages whose rows a 4-byte pad leaves as asked.
bool TakesOverPages(SplashColorMode colourMode, int rowPad, bool topDown) {
  return colourMode == splashModeBGR8 && topDown && rowPad > 0 && 4 % rowPad == 0;
}

// The row pad poppler draws with. A page taken over has its rows drawn at the BMP's
// 4-byte stride already, as pdftoppm draws them; poppler's own working rasters only get
// the same padding.
int DrawnRowPad(SplashColorMode colourMode, int rowPad, bool topDown) {
  return TakesOverPages(colourMode, rowPad, topDown) ? 4 : rowPad;
}

}  // namespace

RasterOutputDevice::RasterOutputDevice(SplashColorMode colourMode, int rowPad, bool reverse,
                                       SplashColorPtr paperColour, bool topDown, bool antialiasAllowed,
                                       const KitConfig& config)
    : SplashOutputDev(colourMode, DrawnRowPad(colourMode, rowPad, topDown), reverse, paperColour, topDown),
      colourMode_(colourMode),
      rowPad_(rowPad),
      topDown_(topDown),
      strokeAdjust_(config.strokeAdjust) {
  std::memcpy(paper_, paperColour, sizeof paper_);
  const bool antialias = antialiasAllowed && colourMode != splashModeMono1;
  setFontAntialias(antialias && config.antialias);
  setVectorAntialias(antialias && config.vectorAntialias);
}

RasterOutputDevice::~RasterOutputDevice() = default;

void RasterOutputDevice::attachDocument(PDFDoc* document) { startDoc(document); }

bool RasterOutputDevice::LimitPageSize(double hDPI, double vDPI, int* width, int* height) {
  bool cut = false;
  // 1/72 rounded to a double: at some resolutions the clamped size lies one pixel below
  // the exact product (29999 rather than 30000 at 150 dpi).
  const double kx = hDPI * platform::kInchesPerPoint;
  const double ky = vDPI * platform::kInchesPerPoint;
  if (*width / kx > kMaxPagePoints) {
    *width = static_cast<int>(kx * kMaxPagePoints);
    cut = true;
  }
  if (*height / ky > kMaxPagePoints) {
    *height = static_cast<int>(ky * kMaxPagePoints);
    cut = true;
  }
  return cut;
}

int RasterOutputDevice::ClampPageSize(double hDPI, double vDPI, int* width, int* height) {
  pageClamped = LimitPageSize(hDPI, vDPI, width, height) ? 1 : 0;
  return pageClamped;
}

void RasterOutputDevice::startPage(int pageNum, GfxState* state, XRef* pageXRef) {
  pageFinished_ = false;
  pageRefused_ = false;
  // A page taken over from poppler is handed back to the allocator before poppler makes
  // the next one, which may then take the same memory.
  if (pageTakenOver_) pageRaster_.reset();
  pageTakenOver_ = false;
  // Even the first page's raster and alpha plane come from the heap, so that the next
  // page's reuse their memory instead of faulting in new pages.
  if (state && TakesOverPages(colourMode_, rowPad_, topDown_)) {
    const double width = state->getPageWidth() + 0.5;
    const double height = state->getPageHeight() + 0.5;
    if (width < INT_MAX && height < INT_MAX)
      platform::PreferHeapFor(size_t(SplashBitmap::BmpStride(int(width))) * size_t(height));
  }
  if (pageRaster_) pageRaster_->bmpMarker = 0;
  SplashOutputDev::startPage(pageNum, state, pageXRef);
  getSplash()->setStrokeAdjust(strokeAdjust_);
}

bool RasterOutputDevice::CompositesIntoPageRaster() {
  const ::SplashBitmap* source = getBitmap();
  return colourMode_ == splashModeBGR8 && topDown_ && source && source->getDataPtr() && source->getAlphaPtr();
}

void RasterOutputDevice::endPage() {
  // A 3-byte page gets its paper as its rows become the BMP image, in poppler's raster
  // (TakeOverFinishedPage) or, for a page too narrow for that, in the copy to the page
  // raster (CompositeIntoBmp).
  const bool composite = CompositesIntoPageRaster();
  if (composite && CanTakeOverFinishedPage()) {
    pageTakenOver_ = true;
    pageFinished_ = TakeOverFinishedPage();
    return;
  }
  if (!composite) SplashOutputDev::endPage();
  pageFinished_ = CopyFinishedRaster(composite);
}

bool RasterOutputDevice::CanTakeOverFinishedPage() {
  const ::SplashBitmap* source = getBitmap();
  const int64_t stride = SplashBitmap::BmpStride(source->getWidth());
  return source->getRowSize() == stride && stride >= SplashBitmap::kHeaderSize;
}

bool RasterOutputDevice::TakeOverFinishedPage() {
  // The finished raster becomes the page's BMP image where it is, rather than being
  // copied into a second page-sized buffer: a page is in memory once, with its alpha
  // plane until its paper is laid, as in pdftoppm. poppler makes a new raster for the
  // next page. Called from poppler's page teardown, so nothing may escape from here.
  std::unique_ptr<::SplashBitmap> drawn(takeBitmap());
  const int width = drawn->getWidth();
  const int height = drawn->getHeight();
  const uint8_t* alpha = drawn->getAlphaPtr();
  platform::LargeBuffer rows(drawn->takeData());
  pageRaster_.reset();
  // poppler allocates the alpha plane right after the raster. Where the heap put it
  // behind the raster, the image keeps the alpha plane's place too once it is freed: the
  // raster grows by its headers without moving, nothing else settles there while the page
  // is written, and the next page's raster and alpha plane find their room again in
  // memory that is already in use, instead of in new pages from the system.
  const size_t alphaBytes = size_t(width) * height;
  const size_t keepBytes =
      platform::FollowsInHeap(rows.get(), alpha)
          ? size_t(reinterpret_cast<uintptr_t>(alpha) - reinterpret_cast<uintptr_t>(rows.get())) + alphaBytes
          : 0;
  try {
    const PaperUnderlay underlay(paper_);
    pageRaster_ = SplashBitmap::AdoptPageRows(
        std::move(rows), width, height,
        [&](int y, int x, int count, const uint8_t* from, uint8_t* to) {
          underlay.CompositeRow(alpha + size_t(y) * width + x, from, to, count);
        },
        [&] { drawn.reset(); }, keepBytes);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool RasterOutputDevice::CopyFinishedRaster(bool composite) {
  // Called from poppler's page teardown, so nothing may escape from here.
  ::SplashBitmap* source = getBitmap();
  if (!source || !source->getDataPtr()) return false;
  const int width = source->getWidth();
  const int height = source->getHeight();
  try {
    const bool sameSize =
        pageRaster_ && pageRaster_->getWidth() == width && pageRaster_->getHeight() == height;
    // A page of another size, such as a turned one, fits the allocation more often than
    // not: a new one would cost the kernel's zeroing of every byte.
    if (!sameSize && !(pageRaster_ && pageRaster_->Resize(width, height))) {
      pageRaster_.reset();
      // Pages are handed on without transparency: no alpha plane.
      pageRaster_ = std::make_unique<SplashBitmap>(width, height, rowPad_, colourMode_, false, topDown_);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  pageRaster_->bmpMarker = 0;
  if (composite) {
    CompositeIntoBmp(*source, paper_, *pageRaster_);
    pageRaster_->MarkConverted();
    return true;
  }
  const int sourceRow = source->getRowSize();
  const int targetRow = pageRaster_->getRowSize();
  const size_t rowBytes = static_cast<size_t>(std::min(std::abs(sourceRow), std::abs(targetRow)));
  const uint8_t* from = source->getDataPtr();
  uint8_t* to = pageRaster_->getDataPtr();
  if (sourceRow == targetRow && sourceRow > 0) {
    std::memcpy(to, from, rowBytes * height);
  } else {
    for (int y = 0; y < height; ++y)
      std::memcpy(to + ptrdiff_t{y} * targetRow, from + ptrdiff_t{y} * sourceRow, rowBytes);
  }
  return true;
}

void RasterOutputDevice::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                                  double originY, CharCode code, int nBytes, const Unicode* u, int uLen) {
  // Nothing is filled, stroked or added to the text clip path.
  if (renderText == 0) return;
  SplashOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
}

bool RasterOutputDevice::beginType3Char(GfxState* state, double x, double y, double dx, double dy,
                                        CharCode code, const Unicode* u, int uLen) {
  // Without a glyph record poppler runs the glyph's procedure straight onto the page,
  // so Type 3 text still shows, drawn as graphics and never cached.
  if (renderText == 0) return false;
  return SplashOutputDev::beginType3Char(state, x, y, dx, dy, code, u, uLen);
}

void RasterOutputDevice::endType3Char(GfxState* state) {
  if (renderText == 0) return;
  SplashOutputDev::endType3Char(state);
}

void RasterOutputDevice::type3D0(GfxState* state, double wx, double wy) {
  if (renderText == 0) return;  // no glyph record is open
  SplashOutputDev::type3D0(state, wx, wy);
}

void RasterOutputDevice::type3D1(GfxState* state, double wx, double wy, double llx, double lly, double urx,
                                 double ury) {
  if (renderText == 0) return;  // no glyph record is open
  SplashOutputDev::type3D1(state, wx, wy, llx, lly, urx, ury);
}

bool RasterOutputDevice::ImageFits(long long rowBytes, long long wholeBytes) {
  if (rowBytes <= kImageBudgetBytes && wholeBytes <= kImageBudgetBytes) return true;
  pageRefused_ = true;
  return false;
}

namespace {
// Samples of one pixel (at most 32 in any colour space), as poppler decodes them a row at a time.
long long Components(GfxImageColorMap* colorMap) {
  return colorMap != nullptr ? std::max(1, colorMap->getNumPixelComps()) : 1;
}
}  // namespace

void RasterOutputDevice::drawImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                                       bool invert, bool interpolate, bool inlineImg) {
  if (pageRefused_ || !ImageFits(width, 0)) {
    // Not decoded; an inline image's data is only skipped so the content stream goes on.
    if (inlineImg) OutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, true);
    return;
  }
  SplashOutputDev::drawImageMask(state, ref, str, width, height, invert, interpolate, inlineImg);
}

void RasterOutputDevice::drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                         GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                                         int maskWidth, int maskHeight, bool maskInvert,
                                         bool maskInterpolate) {
  // The mask is decoded whole, a bit a pixel.
  const long long maskBytes = (static_cast<long long>(maskWidth) + 7) / 8 * maskHeight;
  if (pageRefused_ || !ImageFits(std::max<long long>(width * Components(colorMap), maskWidth), maskBytes))
    return;
  SplashOutputDev::drawMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr, maskWidth,
                                   maskHeight, maskInvert, maskInterpolate);
}

void RasterOutputDevice::drawSoftMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                             GfxImageColorMap* colorMap, bool interpolate, Stream* maskStr,
                                             int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                             bool maskInterpolate) {
  // The soft mask is decoded whole, a byte a pixel.
  const long long maskBytes = static_cast<long long>(maskWidth) * maskHeight;
  if (pageRefused_ || !ImageFits(std::max<long long>(width * Components(colorMap), maskWidth), maskBytes))
    return;
  SplashOutputDev::drawSoftMaskedImage(state, ref, str, width, height, colorMap, interpolate, maskStr,
                                       maskWidth, maskHeight, maskColorMap, maskInterpolate);
}

void RasterOutputDevice::drawImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                   GfxImageColorMap* colorMap, bool interpolate, const int* maskColors,
                                   bool inlineImg) {
  if (pageRefused_ || !ImageFits(width * Components(colorMap), 0) ||
      (pageClamped && (width > kMaxPagePoints || height > kMaxPagePoints))) {
    // Not decoded; an inline image's data is only skipped so the content stream goes on.
    if (inlineImg)
      OutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, true);
    return;
  }
  SplashOutputDev::drawImage(state, ref, str, width, height, colorMap, interpolate, maskColors, inlineImg);
}

}  // namespace pdfkit
