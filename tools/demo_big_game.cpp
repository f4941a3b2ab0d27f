/*
 * Builds a game much larger than the demo by taking the demo game's database and map tree and
 * growing them in memory, then writing everything into one directory. The database gets a largest
 * troop in slot 1, its tables are padded with numbered copies of its own records, and common
 * events are appended after the demo's. The tree gains a crowded map, one generated map per mode,
 * and root-level copies of demo maps. WriteBigGame runs the database, then the tree, then
 * game::WriteMaps, and only then the new map files, because the generated and copied maps read map
 * files from the same directory.
 */
#include "tools/demo_big_game.h"

#include <algorithm>
#include <memory>
#include <string>

#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "tools/demo_assets.h"
#include "tools/demo_game.h"
#include "tools/demo_game_script.h"

namespace fs = std::filesystem;

namespace demo::big {

namespace {

// Operation and comparison codes passed to Script::Variable and Script::IfVariable.
constexpr int32_t kSet = 0, kAdd = 1;
constexpr int32_t kAtLeast = 1;
// The parallel common events count in variables of their own, above the crowded map's.
constexpr int32_t kFirstCommonVariable = 1001;
constexpr int32_t kTriggerCalled = TLcfCommonEventItem::kTriggerCalled;
constexpr int32_t kTriggerParallel = TLcfCommonEventItem::kTriggerParallel;

// Grows the table to `count` records, each a copy of one of the demo's own in turn, named
// after it with its number.
template <class TTable>
void GrowByCopies(TTable& table, int32_t count) {
  // New records take ids after the existing ones, so the originals must be numbered 1..originals.
  // With 3 originals and count 7, ids 4, 5, 6 and 7 copy records 1, 2, 3 and 1, and id 7 is named
  // "<name> 7". If count is at most the original count, or the table is empty, nothing changes.
  const int32_t originals = table.Count();
  if (originals == 0) return;
  for (int32_t id = originals + 1; id <= count; ++id) {
    auto& source = *table.Find((id - 1) % originals + 1);
    auto& copy = table.GetOrCreate(id);
    copy.Assign(source);
    copy.Name = source.Name + " " + std::to_string(id);
  }
}

// The demo's troops after a first one of eight monsters, the largest a battle meets.
void AddLargestTroop(TLctDataBase& db) {
  // The demo's troops are saved and the table cleared so slot 1 is free. Each saved troop is then
  // put back at its Index plus one.
  TLcfMonGroup demoTroops;
  demoTroops.Assign(db.MonsterGroups);
  db.MonsterGroups.Clear();
  auto& largest = db.MonsterGroups.GetOrCreate(kLargestTroopId);
  largest.Name = "Great Host";
  // Members cycle through monster ids 1..monsters. With 5 monsters, monsters is 4 and the eight
  // members get 1, 2, 3, 4, 1, 2, 3, 4.
  const int32_t monsters = std::max(1, db.Monsters.Count() - 1);  // not the dragon
  for (int32_t i = 0; i < kLargestTroopSize; ++i) {
    auto& member = largest.Members.Append();
    member.MonsterId = 1 + i % monsters;
    // X steps 24 pixels per member, from 40 to 208. Y cycles over the rows 70, 88 and 106.
    member.X = 40 + 24 * i;
    member.Y = 70 + 18 * (i % 3);
  }
  for (int32_t n = 0; n < demoTroops.Count(); ++n) {
    auto& troop = *demoTroops.ItemAt(n);
    db.MonsterGroups.GetOrCreate(troop.Index + 1).Assign(troop);
  }
}

// Each counts to `rounds` in a loop, adding to a total of its own on every round.
void AddParallelCommonEvent(TLctDataBase& db, int32_t id, int32_t n, int32_t rounds) {
  auto& common = db.CommonEvents.GetOrCreate(id);
  common.Name = "Busy Loop " + std::to_string(n + 1);
  common.Trigger = kTriggerParallel;
  // Each event owns two variables above 1000: n 0 uses 1001 and 1002, n 1 uses 1003 and 1004.
  const int32_t counter = kFirstCommonVariable + 2 * n, total = counter + 1;
  Script()
      .Variable(counter, kSet, 0)
      .Loop([&](Script& s) {
        // The total grows by one each round and the loop breaks once the counter reaches rounds,
        // so with 5 rounds each run adds 5.
        s.Variable(total, kAdd, 1).Variable(counter, kAdd, 1).IfVariable(counter, kAtLeast, rounds, [](Script& t) {
          t.BreakLoop();
        });
      })
      .WriteTo(common);
}

void AddCalledCommonEvent(TLctDataBase& db, int32_t id) {
  auto& common = db.CommonEvents.GetOrCreate(id);
  common.Name = "Errand " + std::to_string(id);
  common.Trigger = kTriggerCalled;
  // The errand adds its own id to variable 1000, just below the parallel events' variables.
  Script().Variable(kFirstCommonVariable - 1, kAdd, id).PlaySound("Cursor").Say("Errand " + std::to_string(id) + " done.")
      .WriteTo(common);
}

void AddCommonEvents(TLctDataBase& db, const TBigGameShape& shape) {
  // Ids continue after the demo's events, with parallel ones first. If the demo has 10 events and
  // the shape asks for 300 with 30 parallel, ids 11..40 are parallel and ids 41..300 are called.
  // Nothing is added when the demo already has commonEvents or more.
  const int32_t demoEvents = db.CommonEvents.Count();
  int32_t id = demoEvents;
  for (int32_t n = 0; n < shape.parallelCommonEvents && id < shape.commonEvents; ++n) {
    AddParallelCommonEvent(db, ++id, n, shape.loopRounds);
  }
  while (id < shape.commonEvents) AddCalledCommonEvent(db, ++id);
}

// Copies of the demo's maps keep their music and encounters but hang from the root.
void AddMapCopy(TLcfMapTree& tree, int32_t id, int32_t sourceId) {
  // The copy keeps every field of its source except the name, parent and depth. Appending to
  // TreeOrder is what lists it in the tree.
  auto& entry = tree.GetOrCreate(id);
  entry.Assign(*tree.Find(sourceId));
  entry.Name += " " + std::to_string(id);
  entry.ParentId = 0;
  entry.Depth = 1;
  tree.TreeOrder.push_back(id);
}

void AddMapEntry(TLcfMapTree& tree, int32_t id, const std::string& name) {
  auto& entry = tree.GetOrCreate(id);
  entry.Name = name;
  entry.Depth = 1;
  entry.Kind = mtMap;
  entry.TeleportAllowed = entry.EscapeAllowed = entry.SaveAllowed = 1;
  tree.TreeOrder.push_back(id);
}

constexpr int32_t kDemoMaps = game::kInnHall;

// Cycles any id back onto the demo's maps. With eight demo maps, id 14 gives (13 % 8) + 1 = 6.
int32_t CopiedMapSource(int32_t id) { return (id - 1) % kDemoMaps + 1; }

// The Shifting Hollow's settings on a 500 x 500 map in the given mode.
void WriteGeneratedMap(const fs::path& dir, int32_t id, int32_t mode, int32_t side) {
  // The map is built with the new id, loads the Hollow's file for its settings, and is saved under
  // its own id.
  TLcfMap map(id);
  map.LoadFromFile(dir / MapFileName(game::kHollow));
  map.SetSize(side, side);
  map.GeneratorMode = mode;
  map.SaveToFile(dir / MapFileName(id));
}

}  // namespace

void BuildBigDataBase(TLctDataBase& db, const TBigGameShape& shape) {
  game::BuildDataBase(db);
  // The troop goes in before the tables grow. The copied troops then include the largest one, and
  // its members only use the demo's monsters.
  AddLargestTroop(db);
  GrowByCopies(db.Items, shape.items);
  GrowByCopies(db.Skills, shape.skills);
  GrowByCopies(db.Monsters, shape.monsters);
  GrowByCopies(db.MonsterGroups, shape.troops);
  AddCommonEvents(db, shape);
}

void BuildBigMapTree(TLcfMapTree& tree, const TBigGameShape& shape) {
  game::BuildMapTree(tree);
  tree.Find(0)->Name = "Yarrow Big Game";
  AddMapEntry(tree, kBusyMapId, "Crowded Square");
  for (int32_t mode = 0; mode < kGeneratorModes; ++mode) {
    AddMapEntry(tree, kFirstGeneratedMapId + mode, "Generated " + std::to_string(mode));
  }
  // Copies fill ids from just after the generated maps up to shape.maps. The same range and
  // sources are used by WriteBigGame when it copies the map files.
  for (int32_t id = kFirstGeneratedMapId + kGeneratorModes; id <= shape.maps; ++id) AddMapCopy(tree, id, CopiedMapSource(id));
  tree.SelectedMapId = kBusyMapId;
  tree.StartPosition.PartyMapId = kBusyMapId;
  // The party starts at the crowded map's centre; a 500 x 500 map puts it at 250, 250.
  tree.StartPosition.PartyX = shape.busy.width / 2;
  tree.StartPosition.PartyY = shape.busy.height / 2;
}

void WriteBigGame(const fs::path& dir, const TBigGameShape& shape) {
  fs::create_directories(dir);
  auto db = std::make_unique<TLctDataBase>();
  BuildBigDataBase(*db, shape);
  TMemoryStream dbStream;
  db->SaveToStream(dbStream);
  dbStream.SaveToFile(dir / kDataBaseFileName);
  TLcfMapTree tree;
  BuildBigMapTree(tree, shape);
  tree.SaveToFile(dir / kMapTreeFileName);
  game::WriteMaps(dir);
  demo::busy::BuildBusyMap(shape.busy).SaveToFile(dir / MapFileName(kBusyMapId));
  for (int32_t mode = 0; mode < kGeneratorModes; ++mode) {
    WriteGeneratedMap(dir, kFirstGeneratedMapId + mode, mode, shape.generatedSide);
  }
  for (int32_t id = kFirstGeneratedMapId + kGeneratorModes; id <= shape.maps; ++id) {
    // Overwriting lets a second run into the same directory succeed.
    fs::copy_file(dir / MapFileName(CopiedMapSource(id)), dir / MapFileName(id), fs::copy_options::overwrite_existing);
  }
  WriteDemoAssets(dir);
}

}  // namespace demo::big
