#pragma once
// A game far larger than the demo, for measuring the player on the sizes real games
// reach: the demo game's art, maps and database, its tables grown to thousands of
// records, two hundred maps, the busy game's crowded 500 x 500 map and a generated
// 500 x 500 map for each layout mode. The same bytes on every run.

#include <cstdint>
#include <filesystem>

#include "tools/demo_busy_game.h"

class TLctDataBase;
class TLcfMapTree;

namespace demo::big {

struct TBigGameShape {
  int32_t items = 5000, skills = 2000, monsters = 1000, troops = 500;
  int32_t commonEvents = 300;
  // Parallel common events among them, each running a short loop every frame.
  int32_t parallelCommonEvents = 30, loopRounds = 5;
  int32_t maps = 200;
  // The crowded map: 2000 events, a third each walking, started by touch and parallel,
  // a hundred of the walkers on the screen around the party's start.
  demo::busy::TBusyGameShape busy = [] {
    demo::busy::TBusyGameShape shape;
    shape.parallelCommonEvents = 0;  // the database's own run here
    shape.crowd = 100;
    return shape;
  }();
  int32_t generatedSide = 500;
};

// After the demo's eight maps: the crowded map, then one generated map for each layout
// mode (passages, rooms, grid maze, open field); copies of the demo's maps fill the rest.
inline constexpr int32_t kBusyMapId = 9;
inline constexpr int32_t kFirstGeneratedMapId = 10;
inline constexpr int32_t kGeneratorModes = 4;
// The troop of eight monsters, the most a troop holds.
inline constexpr int32_t kLargestTroopId = 1;
inline constexpr int32_t kLargestTroopSize = 8;

// The demo's database with every table grown to the shape's size by copies of its own
// records (numbered names), the largest troop first.
void BuildBigDataBase(TLctDataBase& db, const TBigGameShape& shape);
// The demo's tree with the crowded map, the generated maps and the copies; the party
// starts in the crowd.
void BuildBigMapTree(TLcfMapTree& tree, const TBigGameShape& shape);

// The database, the map tree, every map and the demo game's pictures and sounds.
void WriteBigGame(const std::filesystem::path& dir, const TBigGameShape& shape = {});

}  // namespace demo::big
