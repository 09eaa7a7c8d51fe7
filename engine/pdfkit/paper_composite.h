// Laying the paper under a finished page, as poppler's own compositing does it.
#pragma once

#include <cstdint>

namespace pdfkit {

// Writes a row of n pixels of 3 bytes: each source pixel over the 3-byte paper with its
// alpha byte, (255 - a) x paper + a x pixel divided by 255 with poppler's rounding, so
// the bytes equal those of poppler's compositing. Runs of opaque or untouched pixels,
// most of a page, are copied or filled without arithmetic. from and to may be the same.
void CompositeRowOverPaper(const uint8_t* alpha, const uint8_t* from, const uint8_t* paper, uint8_t* to,
                           int n);

}  // namespace pdfkit
