/*
 * Implements grey conversion, the octree quantiser and depth reduction over Image rows.
 * ForEachColour turns a pixel of any depth into a blue, green, red triple; ConvertToGrey and
 * OctreeQuantiser::ProcessImage use it for palette images. The quantiser keeps its tree in a flat
 * node vector linked by int32_t indices, reuses the slots of merged-away nodes, and yields its
 * palette only through BuildColourTable after one or more ProcessImage calls. DecreaseBpp fills a
 * new image's palette, maps every pixel to its nearest entry, and only then moves the result into
 * the caller's image.
 */
#include "imagekit/colour_reduction.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "imagekit/nearest_entry.h"
#include "imagekit/pixel_access.h"

namespace imagekit {

namespace {

// The weights sum to 1024, so white gives (1024 * 255) >> 10 = 255 and the level never exceeds
// 255. Arguments come in stored order, blue first.
uint8_t GreyLevel(uint8_t blue, uint8_t green, uint8_t red) {
  return uint8_t((306 * red + 601 * green + 117 * blue) >> 10);
}

// Calls f(x, y, blue, green, red) for every pixel, palette images through their palette.
template <typename F>
void ForEachColour(const Image& image, F&& f) {
  const int width = image.Width();
  // The depth arrives as a type whose value is the bit count, so the 24-bit or palette branch is
  // chosen at compile time for each depth.
  pixels::DispatchDepth(image.Bpp(), [&](auto depth) {
    constexpr int kBpp = decltype(depth)::value;
    for (int y = 0; y < image.Height(); ++y) {
      const uint8_t* row = image.Row(y);
      for (int x = 0; x < width; ++x) {
        if constexpr (kBpp == 24) {
          f(x, y, row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        } else {
          const PaletteEntry& e = image.Palette()[pixels::IndexAt<kBpp>(row, x)];
          f(x, y, e.blue, e.green, e.red);
        }
      }
    }
  });
}

}  // namespace

bool ConvertToGrey(Image& image) {
  if (!image.IsValid()) {
    image.SetLastError("ConvertToGrey: no image");
    return false;
  }
  // The loop reads palette entries 0 to 255, so an 8-bit image must carry a full 256-entry palette
  // here.
  if (image.Bpp() == 8) {  // same layout: map the indices in place
    std::array<uint8_t, 256> level{};
    for (size_t i = 0; i < 256; ++i) {
      const PaletteEntry& e = image.Palette()[i];
      level[i] = GreyLevel(e.blue, e.green, e.red);
    }
    for (int y = 0; y < image.Height(); ++y) {
      uint8_t* row = image.Row(y);
      for (int x = 0; x < image.Width(); ++x) row[x] = level[row[x]];
    }
    // After the mapping each index equals its grey level, so the ramp makes index i show as (i, i,
    // i).
    image.SetGreyPalette();
    return true;
  }
  // Other depths need a new 8-bit image; if it cannot be created the original stays as it was and
  // gets grey's error text.
  Image grey;
  if (!grey.Create(image.Width(), image.Height(), 8)) {
    image.SetLastError(grey.LastError());
    return false;
  }
  grey.SetGreyPalette();
  if (image.Bpp() == 24) {
    for (int y = 0; y < image.Height(); ++y) {
      const uint8_t* from = image.Row(y);
      uint8_t* to = grey.Row(y);
      // 24-bit pixels are stored blue, green, red, the order GreyLevel takes.
      for (int x = 0; x < image.Width(); ++x, from += 3) to[x] = GreyLevel(from[0], from[1], from[2]);
    }
  } else {
    ForEachColour(
        image, [&](int x, int y, uint8_t b, uint8_t g, uint8_t r) { grey.Row(y)[x] = GreyLevel(b, g, r); });
  }
  image.Transfer(grey);
  return true;
}

// ---------------------------------------------------------------------------------------
// Octree quantiser

struct OctreeQuantiser::Impl {
  // Channel sums and the pixel count are kept so the average is taken only at the end; child -1
  // means absent, and nextReducible chains the interior nodes of one level into a stack headed by
  // reducible.
  struct Node {
    uint64_t blue = 0, green = 0, red = 0, pixels = 0;
    std::array<int32_t, 8> child{-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t nextReducible = -1;
    bool leaf = false;
  };

  int maxLeaves;
  int colourBits;
  std::vector<Node> nodes;
  std::vector<int32_t> freeNodes;  // slots of merged-away nodes, reused first
  int32_t root = -1;
  int leafCount = 0;
  std::array<int32_t, 9> reducible;  // per level, the most recently created interior node first

  // Leaves found for recent colours. A merge can free or re-purpose any leaf, so every
  // merge starts a new generation and older cache entries no longer count.
  static constexpr int kCacheBits = 12;
  struct CacheSlot {
    // A packed colour uses 24 bits, so this value never matches a real colour.
    uint32_t colour = 0xFFFFFFFFu;
    uint32_t generation = 0;
    int32_t leaf = -1;
  };
  std::vector<CacheSlot> cache = std::vector<CacheSlot>(size_t(1) << kCacheBits);
  // Slots start at generation 0, so none counts before its first fill.
  uint32_t generation = 1;

  // Fewer than 16 colours still allows 16 leaves; bits 0 becomes 1 and bits 10 becomes 8.
  Impl(int maxColours, int bits) : maxLeaves(std::max(16, maxColours)), colourBits(std::clamp(bits, 1, 8)) {
    reducible.fill(-1);
  }

  int32_t CreateNode(int level) {
    int32_t index;
    if (!freeNodes.empty()) {
      index = freeNodes.back();
      freeNodes.pop_back();
      // A reused slot is reset, dropping the sums and children of the node merged away.
      nodes[size_t(index)] = Node{};
    } else {
      index = int32_t(nodes.size());
      nodes.emplace_back();
    }
    Node& node = nodes[size_t(index)];
    // Only nodes at depth colourBits are born leaves; every shallower node is pushed onto its
    // level's reducible stack.
    if (level == colourBits) {
      node.leaf = true;
      ++leafCount;
    } else {
      node.nextReducible = reducible[size_t(level)];
      reducible[size_t(level)] = index;
    }
    return index;
  }

  // Walks from the root to the colour's leaf, creating the missing nodes.
  int32_t FindOrCreateLeaf(uint8_t blue, uint8_t green, uint8_t red) {
    if (root < 0) root = CreateNode(0);
    int32_t index = root;
    // The walk also stops at a merged leaf above colourBits, so every colour sharing that prefix
    // lands on it.
    for (int level = 0; !nodes[size_t(index)].leaf; ++level) {
      const int shift = 7 - level;
      // Bit (7 - level) of red, green and blue form the slot: at level 0, red 200, green 100, blue
      // 50 give 1, 0, 0, slot 4.
      const int slot = (((red >> shift) & 1) << 2) | (((green >> shift) & 1) << 1) | ((blue >> shift) & 1);
      int32_t child = nodes[size_t(index)].child[size_t(slot)];
      if (child < 0) {
        child = CreateNode(level + 1);
        nodes[size_t(index)].child[size_t(slot)] = child;
      }
      index = child;
    }
    return index;
  }

  bool MergeOnce() {
    // Searches from the deepest interior level upward; false only when even the root level has
    // nothing left to merge.
    int level = colourBits - 1;
    while (level > 0 && reducible[size_t(level)] < 0) --level;
    const int32_t index = reducible[size_t(level)];
    if (index < 0) return false;
    reducible[size_t(level)] = nodes[size_t(index)].nextReducible;
    // No deeper level holds an interior node, so every child here is a leaf and its sums fold into
    // this node.
    Node merged = nodes[size_t(index)];
    int children = 0;
    for (int32_t& child : merged.child) {
      if (child < 0) continue;
      const Node& c = nodes[size_t(child)];
      merged.blue += c.blue;
      merged.green += c.green;
      merged.red += c.red;
      merged.pixels += c.pixels;
      freeNodes.push_back(child);
      child = -1;
      ++children;
    }
    merged.leaf = true;
    nodes[size_t(index)] = merged;
    // Children leaves vanish and this node becomes one leaf: three children lower leafCount by
    // two.
    leafCount -= children - 1;
    // Freed slots may now be reused for other nodes, so every cached leaf becomes stale.
    ++generation;
    return true;
  }

  void AddColour(uint8_t blue, uint8_t green, uint8_t red) {
    const uint32_t colour = uint32_t(blue) | uint32_t(green) << 8 | uint32_t(red) << 16;
    // Multiplicative hashing; the top 12 bits of the product choose one of 4096 slots.
    CacheSlot& slot = cache[(colour * 2654435761u) >> (32 - kCacheBits)];
    int32_t leaf;
    if (slot.colour == colour && slot.generation == generation) {
      leaf = slot.leaf;  // the walk would end here without creating anything
    } else {
      leaf = FindOrCreateLeaf(blue, green, red);
      slot = CacheSlot{colour, generation, leaf};
    }
    // The pixel is counted before any merge, so a merge carries it into the parent's sums.
    Node& node = nodes[size_t(leaf)];
    node.blue += blue;
    node.green += green;
    node.red += red;
    ++node.pixels;
    // Merging a node with one child removes no leaf, so several merges may be needed.
    while (leafCount > maxLeaves && MergeOnce()) {
    }
  }

  void CollectLeaves(int32_t index, PaletteEntry* table, int tableSize, int& written) const {
    if (index < 0 || written >= tableSize) return;
    const Node& node = nodes[size_t(index)];
    if (node.leaf) {
      // Averages round down (sum 511 over 2 pixels gives 255); the max guards against a zero
      // count.
      const uint64_t n = std::max<uint64_t>(node.pixels, 1);
      table[written++] =
          PaletteEntry{uint8_t(node.blue / n), uint8_t(node.green / n), uint8_t(node.red / n), 0};
      return;
    }
    for (int32_t child : node.child) CollectLeaves(child, table, tableSize, written);
  }
};

OctreeQuantiser::OctreeQuantiser(int maxColours, int colourBits)
    : impl_(std::make_unique<Impl>(maxColours, colourBits)) {}

OctreeQuantiser::~OctreeQuantiser() = default;

// The tree persists between calls, so several images can feed one palette.
bool OctreeQuantiser::ProcessImage(const Image& image) {
  if (!image.IsValid()) return false;
  Impl& impl = *impl_;
  if (image.Bpp() == 24) {
    for (int y = 0; y < image.Height(); ++y) {
      const uint8_t* p = image.Row(y);
      for (int x = 0; x < image.Width(); ++x, p += 3) impl.AddColour(p[0], p[1], p[2]);
    }
  } else {
    ForEachColour(image, [&](int, int, uint8_t b, uint8_t g, uint8_t r) { impl.AddColour(b, g, r); });
  }
  return true;
}

int OctreeQuantiser::BuildColourTable(PaletteEntry* table, int tableSize) const {
  int written = 0;
  // A null table, a size below 1 or an empty tree (root -1) gives 0.
  if (table != nullptr && tableSize > 0) impl_->CollectLeaves(impl_->root, table, tableSize, written);
  return written;
}

// ---------------------------------------------------------------------------------------
// Depth reduction

namespace {

// Fills the rows of `to` (of depth kBits) with the nearest entries for the colours of `from`.
// True for the standard 1-bit palette, black then white. For it the nearest-entry rule
// is a threshold: the distance to black minus the distance to white is
// 510 (R + G + B) - 195075, so white is strictly nearer exactly when R + G + B >= 383
// (never a tie, the sum being whole).
bool IsBlackThenWhite(const std::vector<PaletteEntry>& palette, int entries) {
  return entries == 2 && palette[0] == PaletteEntry{0, 0, 0, 0} &&
         palette[1] == PaletteEntry{255, 255, 255, 0};
}

template <int kBits>
void MapToNearest(const Image& from, Image& to, NearestEntry& nearest, bool blackThenWhite) {
  const int width = from.Width();
  if (from.Bpp() == 24 && blackThenWhite) {
    for (int y = 0; y < from.Height(); ++y) {
      const uint8_t* p = from.Row(y);
      uint8_t* row = to.Row(y);
      // The comparison yields 1 for white, which is white's index in this palette.
      for (int x = 0; x < width; ++x, p += 3) pixels::SetIndexAt<kBits>(row, x, p[0] + p[1] + p[2] >= 383);
    }
    return;
  }
  if (from.Bpp() == 24) {
    for (int y = 0; y < from.Height(); ++y) {
      const uint8_t* p = from.Row(y);
      uint8_t* row = to.Row(y);
      for (int x = 0; x < width; ++x, p += 3)
        pixels::SetIndexAt<kBits>(row, x, nearest.Find(p[0], p[1], p[2]));
    }
    return;
  }
  // A palette image has at most 256 colours: decide each index once.
  std::array<uint8_t, 256> target{};
  // Indices without a palette entry keep target 0.
  for (size_t i = 0; i < from.Palette().size(); ++i) {
    const PaletteEntry& e = from.Palette()[i];
    target[i] = nearest.Search(e.blue, e.green, e.red);
  }
  pixels::DispatchDepth(from.Bpp(), [&](auto depth) {
    constexpr int kFrom = decltype(depth)::value;
    // 24 bits was handled above; discarding this branch avoids instantiating IndexAt for 24.
    if constexpr (kFrom != 24) {
      for (int y = 0; y < from.Height(); ++y) {
        const uint8_t* src = from.Row(y);
        uint8_t* row = to.Row(y);
        for (int x = 0; x < width; ++x)
          pixels::SetIndexAt<kBits>(row, x, target[pixels::IndexAt<kFrom>(src, x)]);
      }
    }
  });
}

}  // namespace

bool DecreaseBpp(Image& image, int bits, const PaletteEntry* table, int colourCount) {
  if (!image.IsValid()) {
    image.SetLastError("DecreaseBpp: no image");
    return false;
  }
  if (bits != 1 && bits != 4 && bits != 8) {
    image.SetLastError("DecreaseBpp: target depth must be 1, 4 or 8 bits");
    return false;
  }
  if (table != nullptr && colourCount < 1) {
    image.SetLastError("DecreaseBpp: empty colour table");
    return false;
  }
  // The result is built apart, so any failure leaves the caller's image unchanged.
  Image reduced;
  if (!reduced.Create(image.Width(), image.Height(), bits)) {
    image.SetLastError(reduced.LastError());
    return false;
  }
  std::vector<PaletteEntry>& palette = reduced.Palette();
  int entries = int(palette.size());
  if (table == nullptr) {
    reduced.SetGreyPalette();
  } else {
    // A table longer than the palette is cut: 4 bits with colourCount 20 uses 16 entries.
    entries = std::min(colourCount, entries);
    for (int i = 0; i < entries; ++i)
      palette[size_t(i)] = PaletteEntry{table[i].blue, table[i].green, table[i].red, 0};
  }
  NearestEntry nearest(palette.data(), entries);
  // Checked after the palette is filled, so a caller's table of exactly black and white also takes
  // the threshold path.
  const bool blackThenWhite = IsBlackThenWhite(palette, entries);
  switch (bits) {
    case 1:
      MapToNearest<1>(image, reduced, nearest, blackThenWhite);
      break;
    case 4:
      MapToNearest<4>(image, reduced, nearest, blackThenWhite);
      break;
    // Bits was validated above, so only 8 reaches here.
    default:
      MapToNearest<8>(image, reduced, nearest, blackThenWhite);
      break;
  }
  image.Transfer(reduced);
  return true;
}

}  // namespace imagekit
