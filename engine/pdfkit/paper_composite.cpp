#include "engine/pdfkit/paper_composite.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace pdfkit {
namespace {

constexpr int kGroup = PaperUnderlay::kGroup;

// x / 255 as poppler's compositing rounds it; exact in 16 bits for x up to 255 x 255.
inline unsigned Div255(unsigned x) { return (x + (x >> 8) + 0x80) >> 8; }

void CompositePixels(const uint8_t* alpha, const uint8_t* from, const uint8_t* paper, uint8_t* to, int n) {
  for (int i = 0; i < n; ++i) {
    const unsigned a = alpha[i];
    for (int c = 0; c < 3; ++c) to[3 * i + c] = uint8_t(Div255((255 - a) * paper[c] + a * from[3 * i + c]));
  }
}

#ifdef __SSE2__
// Eight pixels in 16-bit lanes: 24 samples in three vectors, each lane with its pixel's
// alpha and its channel's paper byte.
struct PaperLanes {
  __m128i lanes[3];
};

inline __m128i Blend(__m128i a, __m128i pixel, __m128i paper) {
  const __m128i x =
      _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(_mm_set1_epi16(255), a), paper), _mm_mullo_epi16(a, pixel));
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), _mm_set1_epi16(0x80)), 8);
}

void CompositeGroup(const uint8_t* alpha, const uint8_t* from, const PaperLanes& paper, uint8_t* to) {
  const __m128i zero = _mm_setzero_si128();
  // a0..a7 in 16-bit lanes, then each repeated for the three samples of its pixel:
  // a0 a0 a0 a1 a1 a1 a2 a2 | a2 a3 a3 a3 a4 a4 a4 a5 | a5 a5 a6 a6 a6 a7 a7 a7.
  const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha)), zero);
  const __m128i a0 = _mm_unpacklo_epi64(_mm_shufflelo_epi16(a, _MM_SHUFFLE(1, 0, 0, 0)),
                                        _mm_shufflelo_epi16(a, _MM_SHUFFLE(2, 2, 1, 1)));
  const __m128i a1 =
      _mm_unpacklo_epi64(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 3, 2)),
                         _mm_unpackhi_epi64(_mm_shufflehi_epi16(a, _MM_SHUFFLE(1, 0, 0, 0)), a));
  const __m128i a2 = _mm_unpackhi_epi64(_mm_shufflehi_epi16(a, _MM_SHUFFLE(2, 2, 1, 1)),
                                        _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 2)));
  const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i pixelsTail = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + 16));
  const __m128i r0 = Blend(a0, _mm_unpacklo_epi8(pixels, zero), paper.lanes[0]);
  const __m128i r1 = Blend(a1, _mm_unpackhi_epi8(pixels, zero), paper.lanes[1]);
  const __m128i r2 = Blend(a2, _mm_unpacklo_epi8(pixelsTail, zero), paper.lanes[2]);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(r0, r1));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(to + 16), _mm_packus_epi16(r2, r2));
}
#else
struct PaperLanes {
  const uint8_t* paper;
};

void CompositeGroup(const uint8_t* alpha, const uint8_t* from, const PaperLanes& paper, uint8_t* to) {
  CompositePixels(alpha, from, paper.paper, to, kGroup);
}
#endif

}  // namespace

PaperUnderlay::PaperUnderlay(const uint8_t* paper) {
  std::memcpy(paper_, paper, sizeof paper_);
  for (int i = 0; i < kGroup; ++i) std::memcpy(group_ + 3 * i, paper, 3);
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group_));
  lanes_[0] = _mm_unpacklo_epi8(first, zero);
  lanes_[1] = _mm_unpackhi_epi8(first, zero);
  lanes_[2] = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(group_ + 16)), zero);
#endif
}

void PaperUnderlay::CompositeRow(const uint8_t* alpha, const uint8_t* from, uint8_t* to, int n) const {
#ifdef __SSE2__
  const PaperLanes paperLanes{{lanes_[0], lanes_[1], lanes_[2]}};
#else
  const PaperLanes paperLanes{group_};
#endif
  int x = 0;
  // Untouched pixels take the paper and opaque ones stay as drawn: the blend gives those
  // very bytes for alpha 0 and 255, so the shortcuts change nothing.
  for (; x + kGroup <= n; x += kGroup) {
    uint64_t group;
    std::memcpy(&group, alpha + x, sizeof group);
    if (group == ~uint64_t{0}) {
      if (to != from) std::memcpy(to + 3 * x, from + 3 * x, sizeof group_);
    } else if (group == 0) {
      std::memcpy(to + 3 * x, group_, sizeof group_);
    } else {
      CompositeGroup(alpha + x, from + 3 * x, paperLanes, to + 3 * x);
    }
  }
  CompositePixels(alpha + x, from + 3 * x, paper_, to + 3 * x, n - x);
}

void CompositeRowOverPaper(const uint8_t* alpha, const uint8_t* from, const uint8_t* paper, uint8_t* to,
                           int n) {
  PaperUnderlay(paper).CompositeRow(alpha, from, to, n);
}

}  // namespace pdfkit
