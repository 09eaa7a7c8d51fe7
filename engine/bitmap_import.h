// Import of a packed bitmap in memory (BMP information header, colour table, pixels)
// into an image of the imaging kit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imagekit/image.h"

namespace engine {

// Fills image from the packed bitmap at header, of which size bytes are readable.
// Accepts 1, 4, 8, 16, 24 and 32 bits per pixel, uncompressed, run-length (8-bit
// and 4-bit) and bit fields, with a 40-byte header (or a larger one of the same
// layout) or the 12-byte core header. Palette inputs give a palette image, all others
// 24 bits (blue, green, red); rows bottom-up, padded to 4 bytes. The resolution
// becomes the image's DPI (0 pixels per metre gives 72).
//
// Whatever image held before is released first. Returns false, with the reason in
// image.LastError() and no image held, for a null header, a refused header (width or
// height 0 or less, unknown depth or compression, an image over the kit's size limit)
// or uncompressed rows that would run past size. Never reads past size bytes, never
// writes outside the image; run-length data breaking the format is cut off at the
// row, the image or the input's end.
bool CreateFromDib(imagekit::Image& image, const uint8_t* header, int size);

// As CreateFromDib, but uncompressed 24-bit rows (the rendered page's) are not copied:
// the image works on them where they are (imagekit::Image::Borrow), so they must stay
// valid while it does and may be changed by its in-place steps. Other bitmaps are
// copied as CreateFromDib copies them.
bool ImportDibInPlace(imagekit::Image& image, uint8_t* header, int size);

}  // namespace engine
