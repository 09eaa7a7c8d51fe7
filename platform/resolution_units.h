// Conversions between the units of resolution the engines meet: dots per inch, pixels per
// metre (BMP headers, PNG) and PDF points. Each factor is the exact double the program's
// files and page sizes have always been computed with, so results stay the same to the bit.
#pragma once

#include <cmath>
#include <cstdint>

namespace platform {

inline constexpr double kPointsPerInch = 72.0;

// 1 / 72 as a double: pixels per point = dpi x kInchesPerPoint.
inline constexpr double kInchesPerPoint = 1.0 / kPointsPerInch;
static_assert(kInchesPerPoint == 0.013888888888888888);

// 100 / 2.54 as a double: dpi to pixels per metre.
inline constexpr double kInchesPerMetre = 100.0 / 2.54;
static_assert(kInchesPerMetre == 39.37007874015748);

// 2.54 x 0.01 as the kit's BMP reader computes it: one unit in the last place above the
// double nearest to 0.0254, which would turn some pixels-per-metre values (-2547500 for
// one) into another dpi.
inline constexpr double kMetresPerInch = 2.54 * 0.01;
static_assert(kMetresPerInch == 0.025400000000000002);

// floor(dpi x 39.37007874015748 + 0.5): 72 gives 2835, 300 gives 11811.
inline int PixelsPerMetre(int dpi) { return int(std::floor(dpi * kInchesPerMetre + 0.5)); }

// floor(ppm x 0.025400000000000002 + 0.5): 2835 gives 72, 11811 gives 300.
inline int DpiFromPixelsPerMetre(int32_t pixelsPerMetre) {
  return int(std::floor(double(pixelsPerMetre) * kMetresPerInch + 0.5));
}

}  // namespace platform
