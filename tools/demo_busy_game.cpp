/*
 * Builds a one-map game from a TBusyGameShape and writes its database, map tree, map and the demo
 * assets into a folder. PlacePicker gives each event a distinct random cell from a seeded mt19937
 * and reserves the centre, where the party starts, so equal shapes give equal maps. BuildBusyMap
 * adds walkers, touch events and parallel events in that order. Parallel map events, and the
 * parallel common events from BuildBusyDataBase, each run additions to a variable of their own.
 * WriteBusyGame runs the three builders, saves each result and then writes the assets.
 */
#include "tools/demo_busy_game.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "tools/demo_assets.h"
#include "tools/demo_chipset.h"
#include "tools/demo_game.h"
#include "tools/demo_game_layout.h"
#include "tools/demo_game_script.h"

namespace demo::busy {

namespace {

// Only the trigger and layer values these events use; they are stored as plain numbers in the
// page's fields.
enum Trigger : uint8_t { kActionKey = 0, kTouched = 1, kParallel = 4 };
enum Layer : uint8_t { kBelow = 0, kSameAsHero = 1 };
constexpr uint8_t kRandomWalk = 1;
constexpr int32_t kAdd = 1;

// Adds 1 to the variable, `lines` times.
Script AddingScript(int32_t variable, int32_t lines) {
  Script script;
  for (int32_t i = 0; i < lines; ++i) script.Variable(variable, kAdd, 1);
  return script;
}

// Places of their own for every event, none where the party starts, the same for a seed.
class PlacePicker {
 public:
  // taken_ holds one flag per cell in row-major order, sized in size_t so the product is not
  // formed in int. The party's start cell, for example (250, 250) on a 500 x 500 map, is taken
  // first so that no event lands on it.
  PlacePicker(const TBusyGameShape& shape) : shape_(shape), taken_(static_cast<size_t>(shape.width) * shape.height), random_(shape.seed) {
    Take(shape.width / 2, shape.height / 2);
  }
  std::pair<int32_t, int32_t> Next() { return NextWithin(0, 0, shape_.width, shape_.height); }
  // A free place in the area around the party's start that one screen shows.
  std::pair<int32_t, int32_t> NextInCrowd() {
    // The area is clamped to the map and centred: on a 500 x 500 map it is 20 x 15 with its
    // top-left at (240, 242), which contains the reserved start cell.
    const int32_t w = std::min(kCrowdWidth, shape_.width), h = std::min(kCrowdHeight, shape_.height);
    return NextWithin((shape_.width - w) / 2, (shape_.height - h) / 2, w, h);
  }
  // Shares the placement generator, so the sequence of Next, NextInCrowd and Draw calls fixes the
  // whole map for a seed; n must not be 0.
  uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  static constexpr int32_t kCrowdWidth = 20, kCrowdHeight = 15, kCrowdPlaces = kCrowdWidth * kCrowdHeight;

 private:

  std::pair<int32_t, int32_t> NextWithin(int32_t left, int32_t top, int32_t w, int32_t h) {
    std::uniform_int_distribution<int32_t> x(left, left + w - 1), y(top, top + h - 1);
    for (;;) {
      const int32_t px = x(random_), py = y(random_);
      // Keeps drawing until a free cell comes up, so callers must leave at least one free cell in
      // the area.
      if (Take(px, py)) return {px, py};
    }
  }

  bool Take(int32_t x, int32_t y) {
    auto cell = taken_.begin() + static_cast<std::ptrdiff_t>(y) * shape_.width + x;
    if (*cell) return false;
    *cell = true;
    return true;
  }

  // A reference: the shape given to the constructor must outlive the picker.
  const TBusyGameShape& shape_;
  std::vector<bool> taken_;
  std::mt19937 random_;
};

TLcfEventPageItem& AddEventPage(TLcfMap& map, PlacePicker& places, const std::string& name, uint8_t trigger,
                                uint8_t layer, bool inCrowd = false) {
  auto& event = map.Events.Append();
  event.Name = name;
  std::tie(event.X, event.Y) = inCrowd ? places.NextInCrowd() : places.Next();
  auto& page = event.Pages.GetOrCreate(1);
  page.Trigger = trigger;
  page.Layer = layer;
  page.GraphicDirection = 2;
  return page;
}

}  // namespace

TLcfMap BuildBusyMap(const TBusyGameShape& shape) {
  TLcfMap map(kBusyMapId);
  map.ChipSetId = 1;
  map.Events.Clear();
  MapLayout(shape.width, shape.height, tiles::kGrass).Finish(map, false, false);
  PlacePicker places(shape);
  // At most half of the screen's places, so that a free one is always found.
  const int32_t crowd = std::min(shape.crowd, PlacePicker::kCrowdPlaces / 2);
  for (int32_t i = 0; i < shape.walkers; ++i) {
    auto& page = AddEventPage(map, places, "Walker " + std::to_string(i + 1), kActionKey, kSameAsHero, i < crowd);
    page.GraphicName = "People";
    // Draw(8) gives a sheet index of 0..7, speeds come out 2..4 and frequencies 3..6, all from the
    // picker's generator.
    page.GraphicIndex = static_cast<int32_t>(places.Draw(8));
    page.MoveType = kRandomWalk;
    page.MoveSpeed = 2 + static_cast<int32_t>(places.Draw(3));
    page.MoveFrequency = 3 + static_cast<int32_t>(places.Draw(4));
    Script().Say("Busy day, isn't it?").WriteTo(page);
  }
  for (int32_t i = 0; i < shape.touchEvents; ++i) {
    auto& page = AddEventPage(map, places, "Touch " + std::to_string(i + 1), kTouched, kSameAsHero);
    page.GraphicName = "Objects";
    Script().PlaySound("Chest").WriteTo(page);
  }
  for (int32_t i = 0; i < shape.parallelEvents; ++i) {
    auto& page = AddEventPage(map, places, "Parallel " + std::to_string(i + 1), kParallel, kBelow);
    // Parallel event i adds to variable i + 1, so map events use variables 1 to parallelEvents.
    AddingScript(ParallelEventVariable(i), shape.parallelLines).WriteTo(page);
  }
  return map;
}

void BuildBusyDataBase(TLctDataBase& db, const TBusyGameShape& shape) {
  demo::game::BuildDataBase(db);
  // The demo database's own common events are dropped, so ids 1..parallelCommonEvents hold only
  // these; with the default shape they add to variables 668 to 697.
  db.CommonEvents.Clear();
  for (int32_t i = 0; i < shape.parallelCommonEvents; ++i) {
    auto& common = db.CommonEvents.GetOrCreate(i + 1);
    common.Name = "Parallel " + std::to_string(i + 1);
    common.Trigger = TLcfCommonEventItem::kTriggerParallel;
    AddingScript(CommonEventVariable(shape, i), shape.parallelLines).WriteTo(common);
  }
}

void BuildBusyMapTree(TLcfMapTree& tree, const TBusyGameShape& shape) {
  tree.ClearTree();
  auto& root = tree.GetOrCreate(0);
  root.Name = "Busy Game";
  root.Kind = mtRoot;
  tree.TreeOrder.push_back(0);
  auto& entry = tree.GetOrCreate(kBusyMapId);
  entry.Name = "Busy Square";
  entry.Depth = 1;
  entry.Kind = mtMap;
  entry.TeleportAllowed = entry.EscapeAllowed = entry.SaveAllowed = 1;
  tree.TreeOrder.push_back(kBusyMapId);
  tree.SelectedMapId = kBusyMapId;
  tree.StartPosition.PartyMapId = kBusyMapId;
  // The start is the same middle cell that the PlacePicker reserves.
  tree.StartPosition.PartyX = shape.width / 2;
  tree.StartPosition.PartyY = shape.height / 2;
}

void WriteBusyGame(const std::filesystem::path& dir, const TBusyGameShape& shape) {
  std::filesystem::create_directories(dir);
  auto db = std::make_unique<TLctDataBase>();
  BuildBusyDataBase(*db, shape);
  TMemoryStream dbStream;
  db->SaveToStream(dbStream);
  dbStream.SaveToFile(dir / kDataBaseFileName);
  TLcfMapTree tree;
  BuildBusyMapTree(tree, shape);
  tree.SaveToFile(dir / kMapTreeFileName);
  BuildBusyMap(shape).SaveToFile(dir / MapFileName(kBusyMapId));
  WriteDemoAssets(dir);
}

}  // namespace demo::busy
