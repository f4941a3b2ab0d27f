#pragma once
// Autotile shapes as a layer's neighbours decide them: the eight neighbours of a cell as
// one byte, the shape (0 to 46) each byte stands for, and the tile kinds the shape
// painter tells apart. Pure functions, shared by the map layers that paint shapes and
// the tile set graphic that finds which autotiles blend.
//
// Neighbour bits, set when the neighbour differs from the cell: 0x80 south, 0x40 east,
// 0x20 north, 0x10 west, 0x08 south-west, 0x04 south-east, 0x02 north-east, 0x01
// north-west.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kAutoTileShapeCount = 50;  // shapes 0 to 49 of water and autotiles
inline constexpr int32_t kMaskedShapeCount = 47;    // shapes 0 to 46 have a neighbour mask
inline constexpr int32_t kBlendKindCount = 18;      // water, animated tiles and autotiles
inline constexpr int32_t kFirstPlainId = 5000;       // ids from here on are plain tiles
inline constexpr int32_t kFirstAutoTileKind = 6;     // kinds 0-2 water, 3-5 animated

// How tile ids fall into kinds.
namespace shape_ids {
inline constexpr int32_t kFirstAnimatedId = 3000;
inline constexpr int32_t kFirstAutoTileId = 4000;
inline constexpr int32_t kWaterIdsPerKind = 1000;
inline constexpr int32_t kIdsPerKind = 50;
inline constexpr int32_t kFirstAnimatedKind = 3;
inline constexpr int32_t kPlainKindOffset = 4982;
}  // namespace shape_ids

enum TNeighbourBit : uint8_t {
  nbNorthWest = 0x01,
  nbNorthEast = 0x02,
  nbSouthEast = 0x04,
  nbSouthWest = 0x08,
  nbWest = 0x10,
  nbNorth = 0x20,
  nbEast = 0x40,
  nbSouth = 0x80,
};

// The mask each shape stands for, with every corner bit set whose side is set; shapes
// 47 to 49 (a single tile) stand for 0 like shape 0.
inline constexpr std::array<uint8_t, kAutoTileShapeCount> kShapeMasks{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,   // 0-15
    25,  27,  29,  31,  35,  39,  43,  47,                                            // 16-23
    70,  78,  71,  79,  140, 141, 142, 143,                                           // 24-31
    95,  175, 59,  63,  103, 111, 206, 207,                                           // 32-39
    157, 159, 127, 191, 223, 239, 255,                                                // 40-46
    0,   0,   0,                                                                      // 47-49
};

// Sets each corner bit when one of the two sides beside it is set: a corner that a side
// already cuts off looks the same whether or not the corner cell differs.
constexpr uint8_t CanonicalMask(uint8_t mask) {
  const bool north = (mask & nbNorth) != 0, south = (mask & nbSouth) != 0;
  const bool west = (mask & nbWest) != 0, east = (mask & nbEast) != 0;
  uint8_t canonical = mask;
  if (north || west) canonical |= nbNorthWest;
  if (north || east) canonical |= nbNorthEast;
  if (south || west) canonical |= nbSouthWest;
  if (south || east) canonical |= nbSouthEast;
  return canonical;
}

namespace shape_ids {
// Every canonical mask back to its shape; built once from kShapeMasks.
constexpr std::array<uint8_t, 256> MakeShapeOfCanonical() {
  std::array<uint8_t, 256> shapes{};
  for (int32_t shape = kMaskedShapeCount - 1; shape >= 0; --shape) {
    shapes[kShapeMasks[static_cast<size_t>(shape)]] = static_cast<uint8_t>(shape);
  }
  return shapes;
}
inline constexpr std::array<uint8_t, 256> kShapeOfCanonical = MakeShapeOfCanonical();
}  // namespace shape_ids

// The shape (0 to 46) whose mask is the canonical form of `mask`.
inline constexpr uint8_t ShapeOfMask(uint8_t mask) { return shape_ids::kShapeOfCanonical[CanonicalMask(mask)]; }

// Kinds as the shape painter sees tile ids: -1 for -1 (outside the layer), 0 to 2 the
// waters, 3 to 5 the animated tiles, 6 to 17 the autotiles; every id of 5000 and above
// is a kind of its own (id - 4982). Ids between the ranges fall into the kinds below
// them as their arithmetic gives. Inline: painting a large map asks millions of times.
inline constexpr int32_t ShapeKind(int32_t id) {
  if (id < 0) return -1;
  if (id < shape_ids::kFirstAnimatedId) return id / shape_ids::kWaterIdsPerKind;
  if (id < shape_ids::kFirstAutoTileId) return (id - shape_ids::kFirstAnimatedId) / shape_ids::kIdsPerKind + shape_ids::kFirstAnimatedKind;
  if (id < kFirstPlainId) return (id - shape_ids::kFirstAutoTileId) / shape_ids::kIdsPerKind + kFirstAutoTileKind;
  return id - shape_ids::kPlainKindOffset;
}
// The first id of a kind: water and autotiles add their shape to it.
inline constexpr int32_t ShapeKindBase(int32_t kind) {
  if (kind < shape_ids::kFirstAnimatedKind) return shape_ids::kWaterIdsPerKind * kind;
  if (kind < kFirstAutoTileKind) return shape_ids::kIdsPerKind * (kind - shape_ids::kFirstAnimatedKind) + shape_ids::kFirstAnimatedId;
  if (kind < kBlendKindCount) return shape_ids::kIdsPerKind * (kind - kFirstAutoTileKind) + shape_ids::kFirstAutoTileId;
  return kind + shape_ids::kPlainKindOffset;
}

// For kinds 0 to 17, the autotile kind a kind blends with (-1 for none); kinds 0 to 5
// hold 0. The tile set graphic fills it from its sheet.
using TEquivalentKinds = std::array<int32_t, kBlendKindCount>;

// No autotile blends with another: what a layer uses without a tile set.
inline constexpr TEquivalentKinds kNoBlendingKinds{0, 0, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The table's entry; -1 for kinds outside 0 to 17.
constexpr int32_t EquivalentKindIn(const TEquivalentKinds& kinds, int32_t kind) {
  return kind >= 0 && kind < kBlendKindCount ? kinds[static_cast<size_t>(kind)] : -1;
}
