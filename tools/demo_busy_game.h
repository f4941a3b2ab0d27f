#pragma once
// A busy game for measuring the field: one large map crowded with events of three kinds
// (people walking at random, events started by touch, and parallel events that each add
// 1 to a variable of their own every frame) and parallel common events doing the same.
// It uses the demo game's database and pictures, so the player can show it too.

#include <cstdint>
#include <filesystem>

class TLctDataBase;
class TLcfMap;
class TLcfMapTree;

namespace demo::busy {

struct TBusyGameShape {
  int32_t width = 500, height = 500;
  int32_t walkers = 667;
  int32_t touchEvents = 666;
  int32_t parallelEvents = 667;
  int32_t parallelCommonEvents = 30;
  // Lines of each parallel script before its end line: additions to its variable.
  int32_t parallelLines = 1;
  // The first walkers of this many stand within a screen around the party's start (a
  // crowded square); the rest of the events spread over the whole map.
  int32_t crowd = 0;
  uint32_t seed = 1;

  int32_t EventCount() const { return walkers + touchEvents + parallelEvents; }
};

// The only map's id; the party starts in its middle.
inline constexpr int32_t kBusyMapId = 1;

// The variable the n-th parallel map event (from 0) adds to, and the one the n-th
// parallel common event adds to: one of its own each, numbered from 1.
inline int32_t ParallelEventVariable(int32_t n) { return n + 1; }
inline int32_t CommonEventVariable(const TBusyGameShape& shape, int32_t n) { return shape.parallelEvents + n + 1; }

// The map: grass all over, the events spread over it at random places of their own, in
// the order walkers, touch events, parallel events.
TLcfMap BuildBusyMap(const TBusyGameShape& shape);
// The demo game's database with the shape's parallel common events in place of its own.
void BuildBusyDataBase(TLctDataBase& db, const TBusyGameShape& shape);
// A tree of the one map, the party starting in its middle.
void BuildBusyMapTree(TLcfMapTree& tree, const TBusyGameShape& shape);

// The database, the map tree, the map and the demo game's pictures, into a game folder.
void WriteBusyGame(const std::filesystem::path& dir, const TBusyGameShape& shape = {});

}  // namespace demo::busy
