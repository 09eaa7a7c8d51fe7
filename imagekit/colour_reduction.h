// Grey conversion, octree colour quantisation and depth reduction.
#pragma once

#include <memory>

#include "imagekit/image.h"

namespace imagekit {

// The image becomes 8 bits with the 256-entry grey ramp (entry i = (i, i, i)); each level
// is (306 R + 601 G + 117 B) / 1024 rounded down. Palette images (1, 4, 8 bits) become
// 8-bit grey the same way through their palette. False (image unchanged, reason in
// LastError) when there is no image or no memory.
bool ConvertToGrey(Image& image);

// Gervautz-Purgathofer octree quantiser. Colours agreeing in their top `colourBits`
// (1..8) bits share a leaf; whenever the tree has more leaves than max(16, maxColours),
// the most recently created reducible node on the deepest level that has one is merged
// into a single leaf.
//
// Owns its tree. One thread at a time; separate quantisers may run on separate threads.
class OctreeQuantiser {
 public:
  OctreeQuantiser(int maxColours, int colourBits);
  ~OctreeQuantiser();
  OctreeQuantiser(const OctreeQuantiser&) = delete;
  OctreeQuantiser& operator=(const OctreeQuantiser&) = delete;

  // Adds every pixel of the image (any depth; palette images through their palette).
  // False when there is no image.
  bool ProcessImage(const Image& image);
  // Writes the leaves in depth-first order (children in index order), each the
  // average of its colours rounded down, into table; returns how many were written
  // (at most tableSize). Entries past that are left as they are.
  int BuildColourTable(PaletteEntry* table, int tableSize) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The image becomes a palette image of `bits` (1, 4 or 8) bits, from any depth. Its
// palette is the first `colourCount` entries of `table` (at most 2^bits; the rest of the
// palette zero), or with a null table the standard palette, the grey ramp of 2^bits
// entries (1 bit: black, white), colourCount then ignored. Each pixel takes the nearest
// entry: smallest sum of squared channel differences, the first such entry winning,
// searched from 0 to colourCount. False (image unchanged, reason in LastError) when there
// is no image, bits is not 1, 4 or 8, a table comes with a count below 1, or no memory.
bool DecreaseBpp(Image& image, int bits, const PaletteEntry* table, int colourCount);

}  // namespace imagekit
