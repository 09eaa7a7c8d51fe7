// Geometric operations on an image: quarter turns, free rotation, resampling.
#pragma once

#include "imagekit/image.h"

namespace imagekit {

// Exact quarter turns; width and height exchange. Any depth.
bool RotateClockwise(Image& image);
bool RotateCounterClockwise(Image& image);

// Turns the image clockwise by `degrees` onto a canvas as large as the turned image's
// bounding box (each side rounded to the nearest pixel). Each canvas pixel takes the
// source pixel nearest to its turned-back position; uncovered canvas takes the colour
// of the image's bottom-left pixel. Any depth.
bool RotateFree(Image& image, float degrees);

// Scales the image in place to exactly width x height: bilinear interpolation, or an
// average over the covered area when a 24-bit image shrinks in both directions.
// Palette images are scaled by nearest neighbour. A width or height of 0 leaves the
// image unchanged (and returns true).
bool Resample(Image& image, int width, int height);

}  // namespace imagekit
