#include "engine/pdfkit/image_reduction.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "GfxState.h"
#include "Stream.h"

namespace pdfkit {
namespace {

constexpr long long kSamplesBetweenChecks = 1 << 16;

// Which of `targetSize` boxes source index `i` of `size` falls in.
int BoxOf(long long i, long long size, long long targetSize) {
  return static_cast<int>(i * targetSize / size);
}

// One row of `colorMap` samples as RGB bytes.
void ToRgb(GfxImageColorMap* colorMap, unsigned char* samples, int width, unsigned char* rgb) {
  if (colorMap->useRGBLine()) {
    colorMap->getRGBLine(samples, rgb, width);
    return;
  }
  const int components = colorMap->getNumPixelComps();
  for (int x = 0; x < width; ++x) {
    GfxRGB colour;
    colorMap->getRGB(samples + static_cast<ptrdiff_t>(x) * components, &colour);
    rgb[3 * x] = colToByte(colour.r);
    rgb[3 * x + 1] = colToByte(colour.g);
    rgb[3 * x + 2] = colToByte(colour.b);
  }
}

// Where each of `targetSize` boxes over `size` samples starts, and the end: box k at
// k * size / targetSize rounded down, where poppler's scaling starts its boxes.
std::vector<long long> BoxStarts(long long size, long long targetSize) {
  std::vector<long long> starts(static_cast<size_t>(targetSize) + 1);
  for (long long k = 0; k <= targetSize; ++k) starts[static_cast<size_t>(k)] = k * size / targetSize;
  return starts;
}

// Bits set among bits [from, to) of `row`, the first bit the high one of the first byte.
long long OnesIn(const unsigned char* row, long long from, long long to) {
  long long ones = 0;
  for (; from < to && from % 8 != 0; ++from) ones += (row[from / 8] >> (7 - from % 8)) & 1;
  for (; to - from >= 64; from += 64) {
    uint64_t word;
    std::memcpy(&word, row + from / 8, sizeof word);
    ones += std::popcount(word);
  }
  for (; to - from >= 8; from += 8) ones += std::popcount(row[from / 8]);
  for (; from < to; ++from) ones += (row[from / 8] >> (7 - from % 8)) & 1;
  return ones;
}

// An image's rows as poppler reads them (ImageStream), with the stop check asked every
// few thousand samples at a row's end. Closes the source when it goes.
class CheckedRows {
 public:
  // `values` of `bits` each a row, read as rows of `samples` image samples.
  CheckedRows(Stream* source, int values, int bits, long long samples, const std::function<bool()>& stopped)
      : rows_(source, values, 1, bits), samples_(samples), stopped_(stopped) {
    rows_.reset();
  }
  CheckedRows(Stream* source, int width, GfxImageColorMap* colorMap, const std::function<bool()>& stopped)
      : rows_(source, width, colorMap->getNumPixelComps(), colorMap->getBits()),
        samples_(width),
        stopped_(stopped) {
    rows_.reset();
  }
  ~CheckedRows() { rows_.close(); }
  CheckedRows(const CheckedRows&) = delete;
  CheckedRows& operator=(const CheckedRows&) = delete;

  // The next row; null once the check has said stop, or when poppler could not make its
  // row buffer.
  unsigned char* Next() {
    sinceCheck_ += samples_;
    if (sinceCheck_ >= kSamplesBetweenChecks) {
      sinceCheck_ = 0;
      if (stopped_()) return nullptr;
    }
    return rows_.getLine();
  }

 private:
  ImageStream rows_;
  long long samples_;
  const std::function<bool()>& stopped_;
  long long sinceCheck_ = 0;
};

}  // namespace

std::optional<ReducedImage> ReduceImage(Stream* source, int width, int height, GfxImageColorMap* colorMap,
                                        int targetWidth, int targetHeight,
                                        const std::function<bool()>& stopped) {
  ReducedImage reduced;
  reduced.width = targetWidth;
  reduced.height = targetHeight;
  reduced.rgb.resize(static_cast<size_t>(targetWidth) * targetHeight * 3);
  std::vector<long long> columnCounts(targetWidth, 0);
  for (int x = 0; x < width; ++x) ++columnCounts[BoxOf(x, width, targetWidth)];
  std::vector<unsigned char> rgbRow(static_cast<size_t>(width) * 3);
  std::vector<uint64_t> sums(static_cast<size_t>(targetWidth) * 3, 0);

  CheckedRows rows(source, width, colorMap, stopped);
  long long rowsInBox = 0;
  int box = 0;
  auto finishBox = [&] {
    unsigned char* out = reduced.rgb.data() + static_cast<size_t>(box) * targetWidth * 3;
    for (int tx = 0; tx < targetWidth; ++tx) {
      const uint64_t count = static_cast<uint64_t>(columnCounts[tx] * rowsInBox);
      for (int c = 0; c < 3; ++c) {
        uint64_t& sum = sums[3 * static_cast<size_t>(tx) + c];
        out[3 * tx + c] = static_cast<unsigned char>((sum + count / 2) / count);
        sum = 0;
      }
    }
    rowsInBox = 0;
  };
  for (int y = 0; y < height; ++y) {
    const int rowBox = BoxOf(y, height, targetHeight);
    if (rowBox != box) {
      finishBox();
      box = rowBox;
    }
    unsigned char* samples = rows.Next();
    if (samples == nullptr) return std::nullopt;
    ToRgb(colorMap, samples, width, rgbRow.data());
    const unsigned char* pixel = rgbRow.data();
    uint64_t* sum = sums.data();
    for (int tx = 0; tx < targetWidth; ++tx, sum += 3) {
      uint64_t r = 0, g = 0, b = 0;
      for (long long n = columnCounts[tx]; n > 0; --n, pixel += 3) {
        r += pixel[0];
        g += pixel[1];
        b += pixel[2];
      }
      sum[0] += r;
      sum[1] += g;
      sum[2] += b;
    }
    ++rowsInBox;
  }
  finishBox();
  return reduced;
}

std::optional<ReducedMask> ReduceMask(Stream* source, int width, int height, bool invert, int targetWidth,
                                      int targetHeight, const std::function<bool()>& stopped) {
  ReducedMask reduced;
  reduced.width = targetWidth;
  reduced.height = targetHeight;
  reduced.coverage.resize(static_cast<size_t>(targetWidth) * targetHeight);
  const std::vector<long long> columns = BoxStarts(width, targetWidth);
  const std::vector<long long> rowBoxes = BoxStarts(height, targetHeight);
  std::vector<uint64_t> painted(static_cast<size_t>(targetWidth), 0);

  // Read as bytes of 8-bit samples, the packed rows come with the bytes and the padding
  // poppler reads for a mask of 1-bit samples, without one byte made for every sample.
  CheckedRows rows(source, static_cast<int>((static_cast<long long>(width) + 7) / 8), 8, width, stopped);
  int box = 0;
  for (int y = 0; y < height; ++y) {
    const unsigned char* bits = rows.Next();
    if (bits == nullptr) return std::nullopt;
    for (int tx = 0; tx < targetWidth; ++tx) {
      const long long ones = OnesIn(bits, columns[tx], columns[tx + 1]);
      painted[tx] += static_cast<uint64_t>(invert ? ones : columns[tx + 1] - columns[tx] - ones);
    }
    if (y + 1 < rowBoxes[box + 1]) continue;
    // The box's last row: its coverage rounded to the nearest step (in floating point,
    // as a box of a mask as tall as poppler allows has too many samples to multiply).
    unsigned char* out = reduced.coverage.data() + static_cast<size_t>(box) * targetWidth;
    const double boxRows = static_cast<double>(rowBoxes[box + 1] - rowBoxes[box]);
    for (int tx = 0; tx < targetWidth; ++tx) {
      const double samples = boxRows * static_cast<double>(columns[tx + 1] - columns[tx]);
      out[tx] = static_cast<unsigned char>(std::lround(static_cast<double>(painted[tx]) * 255 / samples));
      painted[tx] = 0;
    }
    ++box;
  }
  return reduced;
}

}  // namespace pdfkit
