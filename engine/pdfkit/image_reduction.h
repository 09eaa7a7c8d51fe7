// An image or a stencil mask averaged down to a smaller size, read a row at a time so
// that the reading can be stopped.
#pragma once

#include <functional>
#include <optional>
#include <vector>

class GfxImageColorMap;
class Stream;

namespace pdfkit {

// 8-bit RGB pixels, top row first, no row padding.
struct ReducedImage {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// Reads the `width` x `height` image in `source` (samples as `colorMap` describes them,
// decoded as poppler decodes them, short data padded as poppler pads it), turns each
// pixel into RGB and averages it into a box of `targetWidth` x `targetHeight` pixels
// (each at least 1 and at most the image's own size). `stopped` is asked every few
// thousand samples, at a row's end; once it says true the reading ends and the result
// is empty, as it is when poppler cannot make its row buffer. Throws std::bad_alloc when the pixels do not
// fit in memory.
std::optional<ReducedImage> ReduceImage(Stream* source, int width, int height, GfxImageColorMap* colorMap,
                                        int targetWidth, int targetHeight,
                                        const std::function<bool()>& stopped);

// A stencil mask's coverage: for each pixel the share of its box's samples that paint,
// 0 (none) to 255 (all), top row first, no row padding.
struct ReducedMask {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> coverage;
};

// Reads the `width` x `height` stencil mask in `source` (one bit a sample, each row
// whole bytes, short data padded as poppler pads it; a sample paints when it is 0, or
// 1 when `invert`) and averages it into `targetWidth` x `targetHeight` boxes (each
// side at least 1 and at most the mask's own), the boxes starting where poppler's
// scaling starts them. `stopped` is asked as by ReduceImage, with the same results.
// Throws std::bad_alloc when the coverage does not fit in memory.
std::optional<ReducedMask> ReduceMask(Stream* source, int width, int height, bool invert, int targetWidth,
                                      int targetHeight, const std::function<bool()>& stopped);

}  // namespace pdfkit
