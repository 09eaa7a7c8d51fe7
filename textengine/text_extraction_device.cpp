#include "textengine/text_extraction_device.h"

namespace textengine {

TextExtractionDevice::TextExtractionDevice(const char* fileName, bool physicalLayout, double fixedPitch,
                                           bool rawOrder, bool append)
    : TextOutputDev(fileName, physicalLayout, physicalLayout ? fixedPitch : 0, rawOrder, append) {}

void TextExtractionDevice::startPage(int pageNum, GfxState* state, XRef* xref) {
  if (pageNumberOut) *pageNumberOut = pageNum;
  TextOutputDev::startPage(pageNum, state, xref);
}

}  // namespace textengine
