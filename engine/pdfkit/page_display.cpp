#include "engine/pdfkit/page_display.h"

#include <memory>

#include "Annot.h"
#include "Gfx.h"
#include "OutputDev.h"
#include "PDFDoc.h"
#include "Page.h"
#include "engine/pdfkit/stop_aware_stream.h"

namespace pdfkit {

void DisplayPage(PDFDoc* doc, Page* page, OutputDev* out, double hDPI, double vDPI, int rotate,
                 bool useMediaBox, bool crop, const PageSlice& slice, bool printing, AbortCheck abortCheck,
                 void* abortData) {
  if (!out->checkPageSlice(page, hDPI, vDPI, rotate, useMediaBox, crop, slice.x, slice.y, slice.width,
                           slice.height, printing, abortCheck, abortData, nullptr, nullptr))
    return;
  XRef* xref = doc->getXRef();
  // The page ends (the device's endPage) when the Gfx goes.
  const std::unique_ptr<Gfx> gfx(page->createGfx(out, hDPI, vDPI, rotate, useMediaBox, crop, slice.x, slice.y,
                                                 slice.width, slice.height, printing, abortCheck, abortData,
                                                 xref));
  Object contents = StopAwareContents(page->getContents(), xref, abortCheck, abortData);
  if (!contents.isNull()) {
    gfx->saveState();
    gfx->display(&contents);
    gfx->restoreState();
  } else {
    out->dump();  // an empty page still sets up the device
  }
  // poppler asks the abort check only after ten operators of one content stream, and an
  // appearance stream often has fewer: the check is asked before each annotation.
  Annots* annots = page->getAnnots();
  if (!annots->getAnnots().empty()) {
    for (Annot* annot : annots->getAnnots()) {
      if (abortCheck != nullptr && abortCheck(abortData)) break;
      annot->draw(gfx.get(), printing);
    }
    out->dump();
  }
}

}  // namespace pdfkit
