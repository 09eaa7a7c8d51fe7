#include "engine/pdfkit/image_reduction.h"

#include <cstdint>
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

  ImageStream rows(source, width, colorMap->getNumPixelComps(), colorMap->getBits());
  rows.reset();
  long long sinceCheck = 0;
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
    sinceCheck += width;
    if (sinceCheck >= kSamplesBetweenChecks) {
      sinceCheck = 0;
      if (stopped()) {
        rows.close();
        return std::nullopt;
      }
    }
    const int rowBox = BoxOf(y, height, targetHeight);
    if (rowBox != box) {
      finishBox();
      box = rowBox;
    }
    unsigned char* samples = rows.getLine();
    if (samples == nullptr) {  // poppler could not make its row buffer
      rows.close();
      return std::nullopt;
    }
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
  rows.close();
  return reduced;
}

}  // namespace pdfkit
