// The switch that every output device of ours carries, whatever poppler device it extends.
#pragma once

namespace pdfkit {

// Mixed into each of our output devices next to the poppler device it extends
// (RasterOutputDevice next to SplashOutputDev, the text engine's extraction device
// next to TextOutputDev).
//
// renderText: 0 leaves the glyphs of ordinary fonts out of the page and draws Type 3
// glyphs as plain graphics without the glyph cache; any other value draws text as
// usual. Every device starts with 1. Only the rasterising device's glyph operations
// read it; the owner writes it between pages, from the thread that drives the device.
class OutputDeviceBase {
 public:
  int renderText = 1;

 protected:
  OutputDeviceBase() = default;
  ~OutputDeviceBase() = default;
  OutputDeviceBase(const OutputDeviceBase&) = default;
  OutputDeviceBase& operator=(const OutputDeviceBase&) = default;
};

}  // namespace pdfkit
