// The PDF kit's text output device with a hook that reports the page being extracted.
#pragma once

#include "TextOutputDev.h"
#include "engine/pdfkit/output_device_base.h"
#include "engine/pdfkit/pdf_document.h"

namespace textengine {

// Writes the text of each page to a file (which it owns) or an output function as the
// page ends. Carries the
// renderText switch of all our devices (on), which text extraction does not consult.
// One thread at a time.
class TextExtractionDevice : public TextOutputDev, public pdfkit::OutputDeviceBase {
 public:
  // `fileName` "-" writes to standard output; otherwise the file is opened for
  // appending when `append` is set, else created or truncated. isOk() is false when it
  // does not open. `pitch` applies only with `physicalLayout`; `streamOrder` keeps
  // the text in content-stream order.
  TextExtractionDevice(const char* fileName, bool physicalLayout, double pitch, bool streamOrder,
                       bool append);
  // Hands the text to `write` with `stream` instead of writing a file of its own.
  TextExtractionDevice(TextOutputFunc write, void* stream, bool physicalLayout, double pitch,
                       bool streamOrder);

  // Borrowed; receives the 1-based number of each page as it starts. Null: no reports.
  int* pageNumberOut = nullptr;
  // The run's abort check (with its data), asked before each form XObject poppler draws:
  // poppler asks its own only after ten operators of one content stream, so forms of a
  // few operators drawn by the thousand never ask it. Once it says stop, forms not yet
  // begun are left out (the run is given up). Null: never asked.
  pdfkit::AbortCheck abortCheck = nullptr;
  void* abortData = nullptr;

  void startPage(int pageNum, GfxState* state, XRef* xref) override;
  bool useDrawForm() override { return abortCheck != nullptr && abortCheck(abortData); }
  void drawForm(Ref /*id*/) override {}
};

}  // namespace textengine
