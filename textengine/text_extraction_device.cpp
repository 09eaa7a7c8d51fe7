/*
 * Forwards construction to the kit's text device, passing pitch 0 outside physical layout, and
 * reports each page's number as the page starts.
 */
#include "textengine/text_extraction_device.h"

namespace textengine {

TextExtractionDevice::TextExtractionDevice(const char* fileName, bool physicalLayout, double pitch,
                                           bool streamOrder, bool append)
    : TextOutputDev(fileName, physicalLayout, physicalLayout ? pitch : 0, streamOrder, append) {}

TextExtractionDevice::TextExtractionDevice(TextOutputFunc write, void* stream, bool physicalLayout,
                                           double pitch, bool streamOrder)
    : TextOutputDev(write, stream, physicalLayout, physicalLayout ? pitch : 0, streamOrder) {}

void TextExtractionDevice::startPage(int pageNum, GfxState* state, XRef* xref) {
  // Set before the base call, so the number already names the new page during its setup.
  if (pageNumberOut) *pageNumberOut = pageNum;
  TextOutputDev::startPage(pageNum, state, xref);
}

}  // namespace textengine
