#include "engine/page_renderer.h"

#include <algorithm>
#include <climits>
#include <new>
#include <utility>

#include "Page.h"
#include "engine/pdfkit/pdf_document.h"
#include "engine/pdfkit/raster_output_device.h"
#include "engine/pdfkit/stoppable_raster_device.h"
#include "platform/resolution_units.h"

namespace engine {
namespace {

std::unique_ptr<GooString> KitString(const char* text) {
  return text ? std::make_unique<GooString>(text) : nullptr;
}

// Pixels of a page edge of `points` at `dpi`, laid out as poppler lays out its raster.
bool PagePixels(double points, double dpi, int* pixels) {
  const double exact = dpi / platform::kPointsPerInch * points + 0.5;
  if (!(exact < INT_MAX)) return false;
  *pixels = exact < 1 ? 1 : static_cast<int>(exact);
  return true;
}

// The measure of a page edge: points x scale + 0.5, truncated. An edge beyond int (a page
// box of billions of points) measures INT_MAX, which no raster can be.
int MeasuredPixels(double points, double scale) {
  const double exact = points * scale + 0.5;
  if (!(exact < INT_MAX)) return INT_MAX;
  return exact > 0 ? static_cast<int>(exact) : 0;
}

// poppler turns the page's raster only for these two values of its normalised /Rotate;
// any other angle (45, 100, ...) is drawn unturned.
bool IsQuarterTurn(int rotate) { return rotate == 90 || rotate == 270; }

}  // namespace

CPageRenderer::CPageRenderer() : config_(pdfkit::LoadKitConfig()) {}

CPageRenderer::~CPageRenderer() { Close(); }

OpenResult CPageRenderer::Open(const char* path, const char* ownerPassword, const char* userPassword) {
  Close();
  if (!path) return OpenResult::Failed;
  try {
    auto document = std::make_unique<pdfkit::CPdfDocument>(KitString(path), KitString(ownerPassword).get(),
                                                           KitString(userPassword).get());
    if (!document->IsOk()) {
      return document->GetErrorCode() == pdfkit::kPdfErrorEncrypted ? OpenResult::PasswordRefused
                                                                    : OpenResult::Failed;
    }
    SplashColor paper = {255, 255, 255};
    std::unique_ptr<pdfkit::RasterOutputDevice> device = std::make_unique<pdfkit::StoppableRasterDevice>(
        splashModeBGR8, 1, false, paper, true, true, config_, AbortCheck, this);
    device->attachDocument(document->GetPdfDoc());
    document_ = std::move(document);
    device_ = std::move(device);
  } catch (const std::bad_alloc&) {
    Close();
    return OpenResult::Failed;
  }
  return OpenResult::Opened;
}

void CPageRenderer::Close() {
  // The device refers to the document, so it goes first.
  device_.reset();
  document_.reset();
  pageReady_ = false;
}

void CPageRenderer::UpdateScale() {
  scaleX_ = (zoom_ * 0.01) * (dpiX_ * platform::kInchesPerPoint);
  scaleY_ = (zoom_ * 0.01) * (dpiY_ * platform::kInchesPerPoint);
}

bool CPageRenderer::SetRenderOption(RenderOption type, int a, int b) {
  if (!document_ || !device_) return false;
  switch (type) {
    case RenderOption::Zoom:
      if (a <= 0) return false;
      zoom_ = a;
      UpdateScale();
      return true;
    case RenderOption::Resolution:
      if (a <= 0 || b <= 0) return false;
      dpiX_ = a;
      dpiY_ = b;
      UpdateScale();
      return true;
    case RenderOption::Reserved:
      return a >= 1 && a <= 3;
    case RenderOption::RenderText:
      device_->renderText = a;
      return true;
  }
  return false;
}

int CPageRenderer::GetPageWidth(int page) {
  if (!document_ || page < 1 || page > GetPageCount()) return 0;
  const Page* p = document_->GetPage(page);
  return p ? MeasuredPixels(p->getCropWidth(), scaleX_) : 0;
}

int CPageRenderer::GetPageHeight(int page) {
  if (!document_ || page < 1 || page > GetPageCount()) return 0;
  const Page* p = document_->GetPage(page);
  return p ? MeasuredPixels(p->getCropHeight(), scaleY_) : 0;
}

bool CPageRenderer::AbortCheck(void* renderer) {
  auto* self = static_cast<CPageRenderer*>(renderer);
  if (!self->stopped_ && self->stopQuery_ && self->stopQuery_()) self->stopped_ = true;
  return self->stopped_;
}

bool CPageRenderer::RenderPage(int page) {
  pageReady_ = false;
  stopped_ = false;
  if (!document_ || page < 1 || page > GetPageCount()) return false;
  double hDPI = zoom_ == 100 ? dpiX_ : scaleX_ * platform::kPointsPerInch;
  double vDPI = zoom_ == 100 ? dpiY_ : scaleY_ * platform::kPointsPerInch;

  // poppler draws nothing for a page whose tree entry is damaged and leaves a 1x1
  // raster behind; such a page fails instead.
  const Page* p = document_->GetPage(page);
  if (!p) return false;
  const double cropWidth = p->getCropWidth();
  const double cropHeight = p->getCropHeight();
  if (cropWidth == 0 || cropHeight == 0) return false;

  // The raster poppler will lay out: a quarter-turned page exchanges its edges. poppler
  // applies the horizontal resolution to the raster's width, which runs along such a page's
  // height, so the resolutions are exchanged too: each stays with the page's own axis and
  // unequal ones do not distort the page.
  const bool quarterTurn = IsQuarterTurn(p->getRotate());
  if (quarterTurn) std::swap(hDPI, vDPI);
  const double rasterPointsWide = quarterTurn ? cropHeight : cropWidth;
  const double rasterPointsHigh = quarterTurn ? cropWidth : cropHeight;
  int width = 0;
  int height = 0;
  if (!PagePixels(rasterPointsWide, hDPI, &width) || !PagePixels(rasterPointsHigh, vDPI, &height))
    return false;

  // A page beyond the device's size limit is drawn whole, at the largest resolution whose
  // raster stays within the limit, by one factor in both directions so that it keeps its
  // shape; the writer brings it back to the page's size. Nothing is cut.
  int limitWidth = width;
  int limitHeight = height;
  if (pdfkit::RasterOutputDevice::LimitPageSize(hDPI, vDPI, &limitWidth, &limitHeight)) {
    const double factor = std::min(limitWidth / (hDPI / platform::kPointsPerInch * rasterPointsWide),
                                   limitHeight / (vDPI / platform::kPointsPerInch * rasterPointsHigh));
    hDPI *= factor;
    vDPI *= factor;
    if (!PagePixels(rasterPointsWide, hDPI, &width) || !PagePixels(rasterPointsHigh, vDPI, &height))
      return false;
  }

  bool drawn = false;
  try {
    drawn = document_->DrawPage(device_.get(), page, hDPI, vDPI, 0, false, true, true, AbortCheck, this);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A stop asked for during the page's last drawing operation gives the page up too:
  // nothing of a page the caller stopped is handed on.
  if (stopped_ || AbortCheck(this)) return false;
  // When poppler cannot allocate the raster it falls back to 1x1 and draws on; a raster
  // of any other size than the page's is a failed page.
  const pdfkit::SplashBitmap* raster = device_->PageRaster();
  if (device_->PageRefused()) return false;
  if (!drawn || !raster || raster->getWidth() != width || raster->getHeight() != height) return false;
  rasterWidth_ = width;
  rasterHeight_ = height;
  rasterTurned_ = quarterTurn;
  pageReady_ = true;
  return true;
}

uint8_t* CPageRenderer::GetPageBmp(int* size) {
  if (!document_ || !pageReady_) return nullptr;
  pdfkit::SplashBitmap* raster = device_->PageRaster();
  if (!raster) return nullptr;
  if (size) *size = raster->PageBmpSize();
  try {
    return raster->PageBmpImage();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

int CPageRenderer::GetPageCount() { return document_ ? document_->GetPageCount() : 0; }

}  // namespace engine
