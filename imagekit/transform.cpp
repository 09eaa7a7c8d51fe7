#include "imagekit/transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imagekit/kit_messages.h"
#include "imagekit/nearest_entry.h"
#include "imagekit/pixel_access.h"

namespace imagekit {

namespace {

// Creates `out` with the image's depth and palette, or records why it cannot.
bool CreateLike(Image& image, Image& out, int width, int height) {
  if (!out.Create(width, height, image.Bpp())) {
    image.SetLastError(out.LastError());
    return false;
  }
  out.Palette() = image.Palette();
  return true;
}

bool RequireImage(Image& image, const char* operation) {
  if (image.IsValid()) return true;
  image.SetLastError(std::string(operation) + ": no image");
  return false;
}

// ---------------------------------------------------------------------------------------
// Quarter turns

// The destination is filled in square tiles: within a tile each destination column
// reads one short contiguous run of a source row, so both images stay in cache.
template <int kBpp>
void TurnQuarter(const Image& from, Image& to, bool clockwise) {
  constexpr int kTile = 32;
  const int width = from.Width();
  const int height = from.Height();
  const uint8_t* sources[kTile];
  for (int i0 = 0; i0 < height; i0 += kTile) {
    const int i1 = std::min(height, i0 + kTile);
    // Bottom-up rows: clockwise, destination (i, j) is source (width-1-j, i);
    // counter-clockwise it is source (j, height-1-i).
    for (int i = i0; i < i1; ++i) sources[i - i0] = from.Row(clockwise ? i : height - 1 - i);
    for (int j0 = 0; j0 < width; j0 += kTile) {
      const int j1 = std::min(width, j0 + kTile);
      for (int j = j0; j < j1; ++j) {
        uint8_t* row = to.Row(j);
        const int x = clockwise ? width - 1 - j : j;
        for (int i = i0; i < i1; ++i) pixels::CopyPixel<kBpp>(sources[i - i0], x, row, i);
      }
    }
  }
}

bool RotateQuarter(Image& image, bool clockwise) {
  if (!RequireImage(image, "Rotate")) return false;
  Image turned;
  if (!CreateLike(image, turned, image.Height(), image.Width())) return false;
  pixels::DispatchDepth(image.Bpp(),
                        [&](auto depth) { TurnQuarter<decltype(depth)::value>(image, turned, clockwise); });
  image.Transfer(turned);
  return true;
}

// ---------------------------------------------------------------------------------------
// Free rotation

// Source positions advance in 32.32 fixed point along each destination row; tiles keep
// the (diagonal) source reads local. Quarter angles step by exact whole pixels.
template <int kBpp>
void TurnFree(const Image& from, Image& to, double cosine, double sine) {
  constexpr int kTile = 64;
  const auto fixed = [](double value) { return int64_t(std::llround(value * 4294967296.0)); };
  const int width = from.Width();
  const int height = from.Height();
  const int newWidth = to.Width();
  const int newHeight = to.Height();
  // Picture coordinates (rows counted from the top), around both centres.
  const double halfNewWidth = newWidth / 2.0;
  const double halfNewHeight = newHeight / 2.0;
  const int64_t stepX = fixed(cosine);
  const int64_t stepY = fixed(-sine);
  uint8_t background[3] = {};
  pixels::CopyPixel<kBpp>(from.Row(0), 0, background, 0);
  for (int j0 = 0; j0 < newHeight; j0 += kTile) {
    for (int i0 = 0; i0 < newWidth; i0 += kTile) {
      const int i1 = std::min(newWidth, i0 + kTile);
      for (int j = j0; j < std::min(newHeight, j0 + kTile); ++j) {
        const double dy = j + 0.5 - halfNewHeight;
        const double dx = i0 + 0.5 - halfNewWidth;
        // Turning back (counter-clockwise) finds the source point.
        int64_t sx = fixed(dx * cosine + dy * sine + width / 2.0);
        int64_t sy = fixed(dy * cosine - dx * sine + height / 2.0);
        uint8_t* row = to.Row(newHeight - 1 - j);
        for (int i = i0; i < i1; ++i, sx += stepX, sy += stepY) {
          const int64_t x = sx >> 32;  // floor: the nearest source pixel's column
          const int64_t y = sy >> 32;
          if (x >= 0 && x < width && y >= 0 && y < height) {
            pixels::CopyPixel<kBpp>(from.Row(height - 1 - int(y)), int(x), row, i);
          } else {
            pixels::CopyPixel<kBpp>(background, 0, row, i);
          }
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------------------
// Resampling

// Source rows as blue, green, red bytes; palette rows are expanded on demand, keeping
// the two most recent so bilinear rows are not expanded twice.
class ColourRows {
 public:
  explicit ColourRows(const Image& image) : image_(image) {
    if (image.Bpp() != 24) {
      for (auto& slot : slots_) slot.bytes.resize(size_t(image.Width()) * 3);
    }
  }

  const uint8_t* Row(int y) {
    if (image_.Bpp() == 24) return image_.Row(y);
    Slot& slot = slots_[0].y == y ? slots_[0] : slots_[1].y == y ? slots_[1] : Oldest();
    if (slot.y != y) {
      slot.y = y;
      Expand(y, slot.bytes.data());
    }
    slot.used = ++clock_;
    return slot.bytes.data();
  }

 private:
  struct Slot {
    int y = -1;
    uint64_t used = 0;
    std::vector<uint8_t> bytes;
  };
  Slot& Oldest() { return slots_[0].used <= slots_[1].used ? slots_[0] : slots_[1]; }

  void Expand(int y, uint8_t* out) const {
    const uint8_t* row = image_.Row(y);
    const std::vector<PaletteEntry>& palette = image_.Palette();
    pixels::DispatchDepth(image_.Bpp(), [&](auto depth) {
      constexpr int kBpp = decltype(depth)::value;
      if constexpr (kBpp != 24) {
        for (int x = 0; x < image_.Width(); ++x) {
          const PaletteEntry& e = palette[pixels::IndexAt<kBpp>(row, x)];
          out[3 * x] = e.blue;
          out[3 * x + 1] = e.green;
          out[3 * x + 2] = e.red;
        }
      }
    });
  }

  const Image& image_;
  Slot slots_[2];
  uint64_t clock_ = 0;
};

// Writes a row of blue, green, red bytes into the destination, through the nearest
// palette entry for palette images.
class RowWriter {
 public:
  explicit RowWriter(Image& image)
      : image_(image), nearest_(image.Palette().data(), int(image.Palette().size())) {}

  void Write(int y, const uint8_t* colours) {
    uint8_t* row = image_.Row(y);
    const int width = image_.Width();
    pixels::DispatchDepth(image_.Bpp(), [&](auto depth) {
      constexpr int kBpp = decltype(depth)::value;
      if constexpr (kBpp == 24) {
        std::memcpy(row, colours, size_t(width) * 3);
      } else {
        for (int x = 0; x < width; ++x, colours += 3) {
          pixels::SetIndexAt<kBpp>(row, x, nearest_.Find(colours[0], colours[1], colours[2]));
        }
      }
    });
  }

 private:
  Image& image_;
  NearestEntry nearest_;
};

// Sample positions of one axis: the centre of destination pixel i maps to source
// coordinate (i + 0.5) * from / to - 0.5, clamped to the source; weights in 1/256.
struct BilinearTap {
  int first;
  int second;
  int weight;  // of `second`
};

std::vector<BilinearTap> BilinearTaps(int from, int to) {
  std::vector<BilinearTap> taps(static_cast<size_t>(to));
  const double scale = double(from) / to;
  for (int i = 0; i < to; ++i) {
    const double position = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(from - 1));
    const int first = int(position);
    const int second = std::min(first + 1, from - 1);
    taps[size_t(i)] = BilinearTap{first, second, int(std::lround((position - first) * 256))};
  }
  return taps;
}

// Separable: each needed source row is interpolated across once (kept unrounded, in
// 1/256), then pairs of those rows are blended down for each destination row.
void ResampleBilinear(const Image& from, Image& to) {
  const int toWidth = to.Width();
  const std::vector<BilinearTap> columns = BilinearTaps(from.Width(), toWidth);
  const std::vector<BilinearTap> rows = BilinearTaps(from.Height(), to.Height());
  ColourRows source(from);
  RowWriter writer(to);
  std::vector<uint16_t> across[2] = {std::vector<uint16_t>(size_t(toWidth) * 3),
                                     std::vector<uint16_t>(size_t(toWidth) * 3)};
  int acrossY[2] = {-1, -1};
  // The across row of source row y, replacing the slot that does not hold `keep`.
  const auto acrossRow = [&](int y, int keep) -> const uint16_t* {
    for (int k = 0; k < 2; ++k)
      if (acrossY[k] == y) return across[k].data();
    const int k = acrossY[0] == keep ? 1 : 0;
    const uint8_t* src = source.Row(y);
    uint16_t* out = across[k].data();
    for (int x = 0; x < toWidth; ++x) {
      const BilinearTap& tx = columns[size_t(x)];
      const uint8_t* p0 = src + 3 * tx.first;
      const uint8_t* p1 = src + 3 * tx.second;
      for (int c = 0; c < 3; ++c) out[3 * x + c] = uint16_t(p0[c] * (256 - tx.weight) + p1[c] * tx.weight);
    }
    acrossY[k] = y;
    return out;
  };
  std::vector<uint8_t> out(size_t(toWidth) * 3);
  for (int y = 0; y < to.Height(); ++y) {
    const BilinearTap& ty = rows[size_t(y)];
    const uint16_t* a = acrossRow(ty.first, ty.second);
    const uint16_t* b = acrossRow(ty.second, ty.first);
    const int wy = ty.weight;
    for (size_t i = 0; i < out.size(); ++i) out[i] = uint8_t((a[i] * (256 - wy) + b[i] * wy + 32768) >> 16);
    writer.Write(y, out.data());
  }
}

// The source cells covered by one destination pixel of an axis, with the share of each.
struct AreaSpan {
  int first;
  std::vector<float> weights;  // sum to 1
};

std::vector<AreaSpan> AreaSpans(int from, int to) {
  std::vector<AreaSpan> spans(static_cast<size_t>(to));
  const double scale = double(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * scale;
    const double end = std::min(double(from), (i + 1) * scale);
    AreaSpan& span = spans[size_t(i)];
    span.first = int(begin);
    for (int s = span.first; s < from && s < end; ++s) {
      const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
      span.weights.push_back(float(covered / scale));
    }
  }
  return spans;
}

// Both sides shrink: every destination pixel is the mean of the source area it covers,
// computed separably (each source row reduced across, then rows summed down).
void ResampleArea(const Image& from, Image& to) {
  const int toWidth = to.Width();
  const std::vector<AreaSpan> columns = AreaSpans(from.Width(), toWidth);
  const std::vector<AreaSpan> rows = AreaSpans(from.Height(), to.Height());
  std::vector<float> across(size_t(toWidth) * 3);
  std::vector<float> sum(size_t(toWidth) * 3);
  std::vector<uint8_t> out(size_t(toWidth) * 3);
  int acrossRow = -1;
  for (int y = 0; y < to.Height(); ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    const AreaSpan& rowSpan = rows[size_t(y)];
    for (size_t k = 0; k < rowSpan.weights.size(); ++k) {
      const int sy = rowSpan.first + int(k);
      if (sy != acrossRow) {  // a row shared by two destination rows is reduced once
        const uint8_t* src = from.Row(sy);
        for (int x = 0; x < toWidth; ++x) {
          const AreaSpan& span = columns[size_t(x)];
          const uint8_t* p = src + 3 * span.first;
          float b = 0, g = 0, r = 0;
          for (float w : span.weights) {
            b += w * p[0];
            g += w * p[1];
            r += w * p[2];
            p += 3;
          }
          across[size_t(3 * x)] = b;
          across[size_t(3 * x + 1)] = g;
          across[size_t(3 * x + 2)] = r;
        }
        acrossRow = sy;
      }
      const float w = rowSpan.weights[k];
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += w * across[i];
    }
    for (size_t i = 0; i < sum.size(); ++i) out[i] = uint8_t(std::clamp(sum[i] + 0.5f, 0.0f, 255.0f));
    std::memcpy(to.Row(y), out.data(), out.size());
  }
}

}  // namespace

bool RotateClockwise(Image& image) { return RotateQuarter(image, true); }

bool RotateCounterClockwise(Image& image) { return RotateQuarter(image, false); }

bool RotateFree(Image& image, float degrees) {
  if (!RequireImage(image, "Rotate")) return false;
  if (!std::isfinite(degrees)) {
    image.SetLastError("Rotate: angle is not a number");
    return false;
  }
  double angle = std::fmod(double(degrees), 360.0);
  if (angle < 0) angle += 360.0;
  double cosine, sine;
  // Quarter angles take exact values so their turns move whole pixels.
  if (angle == 0.0) {
    cosine = 1, sine = 0;
  } else if (angle == 90.0) {
    cosine = 0, sine = 1;
  } else if (angle == 180.0) {
    cosine = -1, sine = 0;
  } else if (angle == 270.0) {
    cosine = 0, sine = -1;
  } else {
    const double radians = angle * 3.14159265358979323846 / 180.0;
    cosine = std::cos(radians);
    sine = std::sin(radians);
  }
  const double width = image.Width();
  const double height = image.Height();
  const double newWidth = std::floor(std::fabs(width * cosine) + std::fabs(height * sine) + 0.5);
  const double newHeight = std::floor(std::fabs(width * sine) + std::fabs(height * cosine) + 0.5);
  if (newWidth > 2147483647.0 || newHeight > 2147483647.0) {
    image.SetLastError(kMessageTooLarge);
    return false;
  }
  Image turned;
  if (!CreateLike(image, turned, std::max(1, int(newWidth)), std::max(1, int(newHeight)))) return false;
  pixels::DispatchDepth(image.Bpp(),
                        [&](auto depth) { TurnFree<decltype(depth)::value>(image, turned, cosine, sine); });
  image.Transfer(turned);
  return true;
}

bool Resample(Image& image, int width, int height) {
  if (!RequireImage(image, "Resample")) return false;
  if (width < 0 || height < 0) {
    image.SetLastError("Resample: negative size");
    return false;
  }
  if (width == 0 || height == 0) return true;
  if (width == image.Width() && height == image.Height()) return true;
  Image scaled;
  if (!CreateLike(image, scaled, width, height)) return false;
  if (image.Bpp() == 24 && width < image.Width() && height < image.Height()) {
    ResampleArea(image, scaled);
  } else {
    ResampleBilinear(image, scaled);
  }
  image.Transfer(scaled);
  return true;
}

}  // namespace imagekit
