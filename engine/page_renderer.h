// Rasterises the pages of one PDF document into BMP images in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/pdfkit/kit_config.h"
#include "engine/pdfkit/kit_globals_hold.h"

namespace pdfkit {
class CPdfDocument;
class RasterOutputDevice;
}  // namespace pdfkit

namespace engine {

// SetRenderOption types.
enum class RenderOption {
  Zoom = 1,        // a = zoom percent, taken when a > 0
  Resolution = 2,  // a = DPI x, b = DPI y, taken when both > 0
  Reserved = 3,    // taken when 1 <= a <= 3; changes nothing
  RenderText = 4,  // a = the device's renderText switch
};

// What CPageRenderer::Open found.
enum class OpenResult {
  Opened,
  PasswordRefused,  // encrypted, and neither password accepted
  Failed,           // any other reason the document does not open
};

// The image job's bridge to the PDF kit: one open document, its rasterising device,
// the zoom and resolution of the next render, and the last rendered page.
//
// Every renderer holds the kit's shared set-up (pdfkit::KitGlobalsHold) for its whole
// life, and reads the configuration file once, when it is made. A renderer may be made and
// destroyed on any thread while a text job runs on another; each renderer is used by one
// thread at a time.
// Failures are reported by return values; nothing throws.
class CPageRenderer {
 public:
  CPageRenderer();
  ~CPageRenderer();
  CPageRenderer(const CPageRenderer&) = delete;
  CPageRenderer& operator=(const CPageRenderer&) = delete;

  // Opens the document (passwords may be null). Call on a closed renderer only.
  OpenResult Open(const char* path, const char* ownerPassword, const char* userPassword);
  // Drops the document and the device; harmless when nothing is open.
  void Close();

  // Whether the option was taken (never while nothing is open).
  bool SetRenderOption(RenderOption type, int a, int b);

  // Crop box size (without the page's own rotation) x scale + 0.5, truncated; 0 without
  // a document or for a page outside 1..GetPageCount(); INT_MAX for an edge beyond int.
  int GetPageWidth(int page);
  int GetPageHeight(int page);

  // Rasterises a page at the current zoom and resolution; a page beyond the device's size
  // limit is drawn whole at a lower resolution, so its raster is smaller than its measure
  // but of the same shape. Each resolution stays with the page's own axis: the raster of a
  // page turned a quarter by its own rotation runs DPI y along its width and DPI x along its
  // height (IsRasterTurned), as pdftoppm -rx -ry draws it. False without a
  // document, for a page out of range, an empty crop box, a page that cannot be read
  // or drawn, when memory runs out (the document stays open for further pages), or
  // when the stop query stopped the page (WasStopped()).
  bool RenderPage(int page);

  // Asked every few drawing operations while RenderPage draws; once it answers true the
  // page is given up. Empty: pages run to their end.
  void SetStopQuery(std::function<bool()> query) { stopQuery_ = std::move(query); }
  // Whether the stop query stopped the last RenderPage.
  bool WasStopped() const { return stopped_; }

  // The last rendered page as a complete BMP image; its size in bytes goes to *size.
  // Null without a document or before a page was rendered (*size untouched then).
  // The memory belongs to the renderer and stays valid until the next RenderPage or
  // Close.
  uint8_t* GetPageBmp(int* size);

  // Pages in the document, 0 without one.
  int GetPageCount();

  // Size of the raster that the last successful RenderPage produced.
  int GetRasterWidth() const { return rasterWidth_; }
  int GetRasterHeight() const { return rasterHeight_; }
  // Whether that raster was turned a quarter by the page's own rotation: its width is the
  // page's measured height and its height the measured width (smaller for the size limit).
  bool IsRasterTurned() const { return rasterTurned_; }

 private:
  void UpdateScale();
  // poppler's abort check: asks the stop query until it once says stop, then keeps
  // saying so, since every nested content stream checks on its own.
  static bool AbortCheck(void* renderer);

  // Declared first: the set-up outlives the document and the device.
  pdfkit::KitGlobalsHold globals_;
  // Each Open reads it for its device's antialiasing and stroke adjustment.
  const pdfkit::KitConfig config_;
  std::unique_ptr<pdfkit::CPdfDocument> document_;
  std::unique_ptr<pdfkit::RasterOutputDevice> device_;
  int zoom_ = 100;
  int dpiX_ = 72;
  int dpiY_ = 72;
  double scaleX_ = 1.0;
  double scaleY_ = 1.0;
  int rasterWidth_ = 0;
  int rasterHeight_ = 0;
  bool rasterTurned_ = false;
  bool pageReady_ = false;
  std::function<bool()> stopQuery_;
  bool stopped_ = false;
};

}  // namespace engine
