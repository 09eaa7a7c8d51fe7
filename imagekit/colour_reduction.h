// Grey conversion, octree colour quantisation and depth reduction.
#pragma once

#include "imagekit/image.h"

namespace imagekit {

// A 24-bit image becomes 8 bits with the 256-entry grey ramp; each level is
// (306 R + 601 G + 117 B) / 1024 rounded down. A palette image's entries are
// mapped the same way. False (image unchanged) when there is no image.
bool ConvertToGrey(Image& image);

// Gervautz-Purgathofer octree quantiser. Colours agreeing in their top `colourBits`
// bits share a leaf; whenever the tree has more leaves than max(16, maxColours), the
// most recently created reducible node on the deepest level that has one is merged.
class OctreeQuantiser {
 public:
  OctreeQuantiser(int maxColours, int colourBits);
  ~OctreeQuantiser();
  OctreeQuantiser(const OctreeQuantiser&) = delete;
  OctreeQuantiser& operator=(const OctreeQuantiser&) = delete;

  // Adds every pixel of the image (any depth; palette images through their palette).
  bool ProcessImage(const Image& image);
  // Writes the leaves in depth-first order (children in index order), each the
  // average of its colours rounded down, into table; returns how many were written
  // (at most tableSize). Entries past that are left as they are.
  int BuildColourTable(PaletteEntry* table, int tableSize) const;

 private:
  struct Impl;
  Impl* impl_;
};

// The image becomes a palette image of `bits` (1, 4 or 8) bits. Its palette is the
// first `colourCount` entries of `table`, or with a null table the standard palette
// (1 bit: black, white). Each pixel takes the nearest entry: smallest sum of squared
// channel differences, the first such entry winning, searched from 0 to colourCount.
bool DecreaseBpp(Image& image, int bits, const PaletteEntry* table, int colourCount);

}  // namespace imagekit
