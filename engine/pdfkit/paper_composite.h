// Laying the paper under a finished page, as poppler's own compositing does it.
#pragma once

#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pdfkit {

// A 3-byte paper colour made ready once for the rows of a page: the paper repeated over
// a group of pixels, and on SSE2 the same in 16-bit lanes.
class PaperUnderlay {
 public:
  static constexpr int kGroup = 8;  // pixels compared and blended at a time

  explicit PaperUnderlay(const uint8_t* paper);
  // CompositeRowOverPaper over this paper.
  void CompositeRow(const uint8_t* alpha, const uint8_t* from, uint8_t* to, int n) const;

 private:
  uint8_t paper_[3];
  uint8_t group_[3 * kGroup];
#ifdef __SSE2__
  __m128i lanes_[3];  // the group's 24 samples, 8 to a vector
#endif
};

// Writes a row of n pixels of 3 bytes: each source pixel over the 3-byte paper with its
// alpha byte, (255 - a) x paper + a x pixel divided by 255 with poppler's rounding, so
// the bytes equal those of poppler's compositing. Runs of opaque or untouched pixels,
// most of a page, are copied or filled without arithmetic. from and to may be the same.
// For the rows of one page, make the PaperUnderlay once instead.
void CompositeRowOverPaper(const uint8_t* alpha, const uint8_t* from, const uint8_t* paper, uint8_t* to,
                           int n);

}  // namespace pdfkit
