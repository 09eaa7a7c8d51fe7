// Row access shared by the encoders: turns a stored row of any depth into the one
// pixel layout a codec wants.
#pragma once

#include <cstdint>
#include <vector>

#include "imagekit/image.h"

namespace imagekit {

// Writes the palette indices of stored row y (counted from the bottom) as one byte per
// pixel into out, which holds image.Width() bytes. Only for 1/4/8-bit images.
void UnpackIndices(const Image& image, int y, uint8_t* out);

// Row y with at least one byte per pixel: the stored row for 8 and 24 bits, otherwise
// the indices unpacked into scratch (resized as needed). Valid until the next call.
const uint8_t* BytePerPixelRow(const Image& image, int y, std::vector<uint8_t>& scratch);

// Writes the colours of stored row y as blue, green, red triples into out, which holds
// 3 * image.Width() bytes; palette images are looked up through their palette.
void RowToBgr(const Image& image, int y, uint8_t* out);

// Stored row index of the picture row counted from the top.
inline int StoredRowFromTop(const Image& image, int topRow) { return image.Height() - 1 - topRow; }

}  // namespace imagekit
