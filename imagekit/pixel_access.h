// Inline access to palette indices inside a stored row, for the kit's pixel loops.
#pragma once

#include <cstdint>
#include <type_traits>

namespace imagekit::pixels {

// Index of pixel x in a row of `Bpp` (1, 4 or 8) bits, leftmost pixel in the high bits.
template <int Bpp>
inline uint8_t IndexAt(const uint8_t* row, int x) {
  if constexpr (Bpp == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  if constexpr (Bpp == 4) return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
  if constexpr (Bpp == 8) return row[x];
  return 0;
}

template <int Bpp>
inline void SetIndexAt(uint8_t* row, int x, uint8_t index) {
  if constexpr (Bpp == 1) {
    const uint8_t mask = uint8_t(0x80 >> (x & 7));
    row[x >> 3] = (index & 1) ? uint8_t(row[x >> 3] | mask) : uint8_t(row[x >> 3] & ~mask);
  } else if constexpr (Bpp == 4) {
    uint8_t& byte = row[x >> 1];
    byte = (x & 1) ? uint8_t((byte & 0xF0) | (index & 0x0F)) : uint8_t((byte & 0x0F) | (index << 4));
  } else if constexpr (Bpp == 8) {
    row[x] = index;
  }
}

// Copies one pixel of any depth (24 bits: three bytes) between rows.
template <int Bpp>
inline void CopyPixel(const uint8_t* from, int fromX, uint8_t* to, int toX) {
  if constexpr (Bpp == 24) {
    const uint8_t* s = from + 3 * fromX;
    uint8_t* d = to + 3 * toX;
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
  } else {
    SetIndexAt<Bpp>(to, toX, IndexAt<Bpp>(from, fromX));
  }
}

// Calls f with std::integral_constant<int, bpp> so a pixel loop is compiled once per depth.
template <typename F>
inline void DispatchDepth(int bpp, F&& f) {
  switch (bpp) {
    case 1:
      f(std::integral_constant<int, 1>{});
      break;
    case 4:
      f(std::integral_constant<int, 4>{});
      break;
    case 8:
      f(std::integral_constant<int, 8>{});
      break;
    default:
      f(std::integral_constant<int, 24>{});
      break;
  }
}

}  // namespace imagekit::pixels
