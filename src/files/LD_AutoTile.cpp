/*
 * Turns a cell's neighbour mask into its autotile shape, and converts between tile ids and the
 * kinds the shape painter compares, using kShapeMasks and the range constants.
 */
#include "files/LD_AutoTile.h"

namespace {

constexpr int32_t kFirstAnimatedId = 3000;
constexpr int32_t kFirstAutoTileId = 4000;
constexpr int32_t kWaterIdsPerKind = 1000;
constexpr int32_t kIdsPerKind = 50;
constexpr int32_t kFirstAnimatedKind = 3;
constexpr int32_t kPlainKindOffset = 4982;

// Every canonical mask back to its shape; built once from kShapeMasks.
constexpr std::array<uint8_t, 256> MakeShapeOfCanonical() {
  std::array<uint8_t, 256> shapes{};
  // Walking from 46 down to 0 lets the lower shape win when two shapes share a mask. Shapes 47 to
  // 49 are left out, and entries no shape claims stay 0.
  for (int32_t shape = kMaskedShapeCount - 1; shape >= 0; --shape) {
    shapes[kShapeMasks[static_cast<size_t>(shape)]] = static_cast<uint8_t>(shape);
  }
  return shapes;
}

constexpr std::array<uint8_t, 256> kShapeOfCanonical = MakeShapeOfCanonical();

}  // namespace

uint8_t ShapeOfMask(uint8_t mask) { return kShapeOfCanonical[CanonicalMask(mask)]; }

int32_t ShapeKind(int32_t id) {
  if (id < 0) return -1;
  if (id < kFirstAnimatedId) return id / kWaterIdsPerKind;
  // Example: id 3060 gives 60 / 50 + 3 = kind 4.
  if (id < kFirstAutoTileId) return (id - kFirstAnimatedId) / kIdsPerKind + kFirstAnimatedKind;
  // Example: id 4123 gives 123 / 50 + 6 = kind 8, and ShapeKindBase(8) gives 50 * 2 + 4000 = 4100.
  if (id < kFirstPlainId) return (id - kFirstAutoTileId) / kIdsPerKind + kFirstAutoTileKind;
  // Example: id 5000 gives kind 18, and ShapeKindBase(18) returns 5000.
  return id - kPlainKindOffset;
}

int32_t ShapeKindBase(int32_t kind) {
  if (kind < kFirstAnimatedKind) return kWaterIdsPerKind * kind;
  if (kind < kFirstAutoTileKind) return kIdsPerKind * (kind - kFirstAnimatedKind) + kFirstAnimatedId;
  if (kind < kBlendKindCount) return kIdsPerKind * (kind - kFirstAutoTileKind) + kFirstAutoTileId;
  return kind + kPlainKindOffset;
}
