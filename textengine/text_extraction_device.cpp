#include "textengine/text_extraction_device.h"

namespace textengine {

TextExtractionDevice::TextExtractionDevice(const char* fileName, bool physicalLayout, double fixedPitch,
                                           bool rawOrder, bool append)
    : TextOutputDev(fileName, physicalLayout, physicalLayout ? fixedPitch : 0, rawOrder, append) {}

TextExtractionDevice::TextExtractionDevice(TextOutputFunc write, void* stream, bool physicalLayout,
                                           double fixedPitch, bool rawOrder)
    : TextOutputDev(write, stream, physicalLayout, physicalLayout ? fixedPitch : 0, rawOrder) {}

void TextExtractionDevice::startPage(int pageNum, GfxState* state, XRef* xref) {
  if (pageNumberOut) *pageNumberOut = pageNum;
  TextOutputDev::startPage(pageNum, state, xref);
}

}  // namespace textengine
