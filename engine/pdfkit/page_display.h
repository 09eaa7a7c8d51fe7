// Draws one page as poppler's page display does, with the page contents read so that
// the abort check can end them anywhere.
#pragma once

#include "engine/pdfkit/pdf_document.h"

namespace pdfkit {

// The part of the page to draw, in pixels of the page as displayed; a width of -1 draws
// the whole page.
struct PageSlice {
  int x = -1;
  int y = -1;
  int width = -1;
  int height = -1;
};

// poppler's Page::displaySlice (no annotation filter, the document's own cross-reference
// table) with the page's content streams read through StopAwareStream: once the abort
// check says stop, the contents end at the next check interval even when no operator
// comes. The annotations are drawn as usual, the abort check asked before each: once it
// says stop, the rest are left out.
void DisplayPage(PDFDoc* doc, Page* page, OutputDev* out, double hDPI, double vDPI, int rotate,
                 bool useMediaBox, bool crop, const PageSlice& slice, bool printing, AbortCheck abortCheck,
                 void* abortData);

}  // namespace pdfkit
