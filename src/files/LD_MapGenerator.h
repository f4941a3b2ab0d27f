#pragma once
// What the layout generator takes from a map and its tile set. A map whose
// GenerateOnLoad is set gets a fresh layout each time the party enters it: the lower
// layer carved into wall and floor around anchors (the events, the vehicles waiting
// there, the party, a few random points) and painted with the map's eighteen generator
// tiles; the upper layer emptied and, in the open field, sprinkled with 2 x 2
// decorations. TLcfMapLayer::GenerateLayers does the work.

#include <array>
#include <cstdint>
#include <functional>

#include "files/LD_AutoTile.h"

class TLcfMap;

// Uniform over 0 .. n - 1. The game passes its seeded generator, tests a script.
using TGeneratorRandom = std::function<int32_t(int32_t)>;

enum TGeneratorMode : int32_t { gmPassages = 0, gmRooms = 1, gmMaze = 2, gmOpenField = 3 };

// The generator tiles by role (TLcfMap::GeneratorTiles).
enum TGeneratorTileRole : int32_t {
  gtWall = 0,
  gtWallFace = 1,
  gtUpperWallFace = 2,
  gtFloor = 3,
  gtFloorVariantA = 4,
  gtFloorVariantB = 5,
  gtDecoration1 = 6,  // four tiles each: top left, top right, bottom left, bottom right
  gtDecoration2 = 10,
  gtDecoration3 = 14,
  gtRoleCount = 18,
};

// The widest and tallest room the generator makes, whatever the map asks.
inline constexpr int32_t kMaxGeneratorCell = 64;

struct TMapGeneratorSettings {
  int32_t MapId = 0;  // vehicles that start on this map anchor the layout
  int32_t Mode = gmPassages;
  int32_t WidePassages = 0;
  int32_t CellWidth = 4;
  int32_t CellHeight = 2;
  bool ClosedBorder = true;
  bool TallWalls = true;
  bool FloorVariantA = true;
  bool FloorVariantB = true;
  bool UpperObjectB = true;
  bool UpperObjectC = true;
  std::array<uint16_t, gtRoleCount> Tiles{};
  TEquivalentKinds EquivalentKinds = kNoBlendingKinds;

  // The map's generator fields and Index, with the tile set's blending kinds.
  static TMapGeneratorSettings Of(const TLcfMap& map, const TEquivalentKinds& kinds);
};
