// The nearest-palette-entry rule shared by depth reduction, resampling and text drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "imagekit/image.h"

namespace imagekit {

// Finds, for a colour, the palette entry with the smallest sum of squared channel
// differences; among equally near entries the lowest index wins. Whole pages stay fast:
// answers are cached per colour, and a search only visits the entries that can be
// nearest for some colour of the colour's cell of the RGB cube.
//
// Owns a copy of the entries. One thread at a time.
class NearestEntry {
 public:
  NearestEntry(const PaletteEntry* entries, int count);

  uint8_t Find(uint8_t blue, uint8_t green, uint8_t red) {
    const uint32_t colour = uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
    const uint32_t slot = (colour * 2654435761u) >> (32 - kCacheBits);
    if (cacheColour_[slot] != colour) {
      cacheColour_[slot] = colour;
      cacheIndex_[slot] = SearchCell(blue, green, red);
    }
    return cacheIndex_[slot];
  }

  // The plain search over every entry in index order; same answer as Find.
  uint8_t Search(uint8_t blue, uint8_t green, uint8_t red) const;

 private:
  static constexpr int kCacheBits = 16;
  static constexpr int kCellShift = 3;  // cells of 8 x 8 x 8 colours
  static constexpr int kCellsPerAxis = 256 >> kCellShift;

  struct Candidate {
    PaletteEntry colour;
    uint8_t index;
  };

  uint8_t SearchCell(uint8_t blue, uint8_t green, uint8_t red);
  void BuildCell(int cell);

  std::vector<PaletteEntry> entries_;
  std::vector<Candidate> distinct_;  // first entry of each colour, in index order
  // Per cell, the distinct entries (in index order) that are nearest for at least one
  // colour of the cell could be; built when a cell is first needed.
  std::vector<int32_t> cellStart_;  // -1: not built yet
  std::vector<uint16_t> cellCount_;
  std::vector<Candidate> cellCandidates_;
  std::vector<uint32_t> cacheColour_;  // 0xFFFFFFFF: empty (no 24-bit colour has it)
  std::vector<uint8_t> cacheIndex_;
};

}  // namespace imagekit
