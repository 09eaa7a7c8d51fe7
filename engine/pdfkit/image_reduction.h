// An image averaged down to a smaller size, read a row at a time so that the reading
// can be stopped.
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

}  // namespace pdfkit
