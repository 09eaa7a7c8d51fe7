#include "imagekit/nearest_entry.h"

#include <algorithm>

namespace imagekit {

namespace {

int Distance(const PaletteEntry& e, int blue, int green, int red) {
  const int db = int(e.blue) - blue;
  const int dg = int(e.green) - green;
  const int dr = int(e.red) - red;
  return db * db + dg * dg + dr * dr;
}

// Squared distance from a channel value to the nearest and to the farthest value of
// [low, low + span].
int NearSquare(int value, int low, int span) {
  const int d = value < low ? low - value : value > low + span ? value - low - span : 0;
  return d * d;
}
int FarSquare(int value, int low, int span) {
  const int d = std::max(value - low, low + span - value);
  return d * d;
}

}  // namespace

NearestEntry::NearestEntry(const PaletteEntry* entries, int count)
    : entries_(entries, entries + std::clamp(count, 0, 256)),
      cellStart_(size_t(kCellsPerAxis) * kCellsPerAxis * kCellsPerAxis, -1),
      cellCount_(cellStart_.size(), 0),
      cacheColour_(size_t(1) << kCacheBits, 0xFFFFFFFFu),
      cacheIndex_(size_t(1) << kCacheBits, 0) {
  // A repeated colour can never win over its first occurrence.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const PaletteEntry& e = entries_[i];
    const bool seen = std::any_of(distinct_.begin(), distinct_.end(), [&](const Candidate& c) {
      return c.colour.blue == e.blue && c.colour.green == e.green && c.colour.red == e.red;
    });
    if (!seen) distinct_.push_back(Candidate{e, uint8_t(i)});
  }
}

uint8_t NearestEntry::Search(uint8_t blue, uint8_t green, uint8_t red) const {
  int best = 0;
  int bestDistance = 1 << 30;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const int distance = Distance(entries_[i], blue, green, red);
    if (distance < bestDistance) {  // strictly nearer: the first of equals stays
      bestDistance = distance;
      best = int(i);
      if (distance == 0) break;
    }
  }
  return uint8_t(best);
}

void NearestEntry::BuildCell(int cell) {
  constexpr int kSpan = (1 << kCellShift) - 1;
  const int blue = (cell % kCellsPerAxis) << kCellShift;
  const int green = (cell / kCellsPerAxis % kCellsPerAxis) << kCellShift;
  const int red = (cell / (kCellsPerAxis * kCellsPerAxis)) << kCellShift;
  // No colour of the cell is farther than `bound` from its nearest entry, so an entry
  // whose nearest point of the cell lies beyond `bound` never wins there. Every entry at
  // the smallest distance of some colour stays, so scanning the survivors in index order
  // gives the same first-of-equals answer as scanning all.
  int bound = 1 << 30;
  for (const Candidate& c : distinct_) {
    bound = std::min(bound, FarSquare(c.colour.blue, blue, kSpan) + FarSquare(c.colour.green, green, kSpan) +
                                FarSquare(c.colour.red, red, kSpan));
  }
  cellStart_[size_t(cell)] = int32_t(cellCandidates_.size());
  for (const Candidate& c : distinct_) {
    const int near = NearSquare(c.colour.blue, blue, kSpan) + NearSquare(c.colour.green, green, kSpan) +
                     NearSquare(c.colour.red, red, kSpan);
    if (near <= bound) cellCandidates_.push_back(c);
  }
  cellCount_[size_t(cell)] = uint16_t(cellCandidates_.size() - size_t(cellStart_[size_t(cell)]));
}

uint8_t NearestEntry::SearchCell(uint8_t blue, uint8_t green, uint8_t red) {
  if (distinct_.empty()) return 0;
  const int cell =
      ((red >> kCellShift) * kCellsPerAxis + (green >> kCellShift)) * kCellsPerAxis + (blue >> kCellShift);
  if (cellStart_[size_t(cell)] < 0) BuildCell(cell);
  const Candidate* candidate = cellCandidates_.data() + cellStart_[size_t(cell)];
  const Candidate* end = candidate + cellCount_[size_t(cell)];
  uint8_t best = candidate->index;
  int bestDistance = 1 << 30;
  for (; candidate != end; ++candidate) {
    const int distance = Distance(candidate->colour, blue, green, red);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = candidate->index;
    }
  }
  return best;
}

}  // namespace imagekit
