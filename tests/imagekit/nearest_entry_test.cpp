#include "imagekit/nearest_entry.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace imagekit {
namespace {

// The cell-pruned, cached search must give the plain search's answer for every colour,
// ties included: palettes on a coarse grid (many equal distances), with duplicates and
// zeroed entries, as the quantiser's tables have them.
TEST(NearestEntry, PrunedSearchAgreesWithThePlainSearch) {
  std::mt19937 random(7);
  for (int round = 0; round < 12; ++round) {
    const int count = round < 4 ? 2 + round : round < 8 ? 16 : 256;
    const int step = round % 2 ? 32 : 8;  // coarse grids make ties common
    std::vector<PaletteEntry> palette(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (i > count / 2 && round % 3 == 0) continue;  // zeroed tail
      palette[size_t(i)] =
          PaletteEntry{uint8_t(random() % 256 / step * step), uint8_t(random() % 256 / step * step),
                       uint8_t(random() % 256 / step * step), 0};
    }
    NearestEntry nearest(palette.data(), count);
    int wrong = 0;
    for (int n = 0; n < 200000; ++n) {
      const uint8_t b = uint8_t(random()), g = uint8_t(random()), r = uint8_t(random());
      // Odd coordinates between grid points give equal distances to several entries.
      const uint8_t tb = uint8_t(b / step * step + step / 2), tg = uint8_t(g / step * step + step / 2);
      wrong += nearest.Find(b, g, r) != nearest.Search(b, g, r);
      wrong += nearest.Find(tb, tg, r) != nearest.Search(tb, tg, r);
    }
    EXPECT_EQ(wrong, 0) << "round " << round;
  }
}

}  // namespace
}  // namespace imagekit
