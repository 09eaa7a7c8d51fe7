// Geometric operations on an image: quarter turns, free rotation, resampling.
//
// Each builds a new raster and swaps it in, keeping the resolution. On failure (no image,
// no memory, a result over Image::kMaxMemory) the image is unchanged, the call returns
// false and LastError says why. One thread per image.
#pragma once

#include "imagekit/image.h"

namespace imagekit {

// Exact quarter turns; width and height exchange. Any depth.
bool RotateClockwise(Image& image);
bool RotateCounterClockwise(Image& image);

// Turns the image clockwise by `degrees` onto a canvas as large as the turned image's
// bounding box (each side rounded to the nearest pixel). Each canvas pixel takes the
// source pixel nearest to its turned-back position; uncovered canvas takes the colour
// of the image's bottom-left pixel. Any depth; multiples of 90 degrees are exact.
bool RotateFree(Image& image, float degrees);

// Scales the image in place to exactly width x height by bilinear interpolation, or by an
// average over the covered area when a 24-bit image shrinks in both directions. Palette
// images are interpolated in colour and each result takes its nearest palette entry (a
// grey ramp image thus stays exact grey). A width or height of 0 leaves the image
// unchanged and returns true; a negative one is refused.
bool Resample(Image& image, int width, int height);

}  // namespace imagekit
