#pragma once
// Maps, events and map trees made by code, for the map tests, the seed files of the
// map fuzzers and the map benchmark.

#include <cstdint>
#include <memory>
#include <string>

#include "files/LD_Event.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"

// A page that uses every kind of field: a condition, a sheet, a route with
// parameters and a script with text, nesting and a negative parameter.
inline void FillSamplePage(TLcfEventPageItem& page, int32_t seed) {
  page.Condition.Flags = TLcfEventCondition::kSwitchA | TLcfEventCondition::kVariable;
  page.Condition.SwitchA = 3 + seed;
  page.Condition.VariableValue = -seed;
  page.Condition.CompareOp = 4;
  page.GraphicName = "Chara1";
  page.GraphicIndex = seed % 8;
  page.GraphicDirection = 1;
  page.MoveType = 6;
  page.Trigger = 1;
  page.MoveSpeed = 4;
  page.MoveRoute.Repeat = 0;
  page.MoveRoute.Commands = {
      {.Code = 1},
      {.Code = mcSwitchOn, .SwitchId = seed + 1},
      {.Code = mcChangeGraphic, .GraphicName = "Chara2", .GraphicIndex = 5},
      {.Code = mcPlaySound, .SoundName = "Cursor1", .SoundVolume = 80, .SoundTempo = 100, .SoundBalance = 50},
  };
  page.Script.Clear();
  page.Script.AddLine(10110, 0, "Hello there.", {});
  page.Script.AddLine(20110, 0, "A second line.", {});
  page.Script.AddLine(12010, 0, "", {0, seed, seed, 0, 1, 0});
  page.Script.AddLine(10220, 1, "", {1, 1, 0, 1, 0, -1});
  page.Script.AddLine(0, 1, "", {});
  page.Script.AddLine(22011, 0, "", {});
  page.Script.AddLine(0, 0, "", {});
}

inline void AddSampleEvent(TLcfEvent& events, int32_t id, int32_t x, int32_t y, int32_t pageCount) {
  TLcfEventItem& event = events.GetOrCreate(id);
  event.Name = "EV" + std::to_string(id);
  event.X = x;
  event.Y = y;
  event.Pages.Resize(pageCount);
  for (const auto& page : event.Pages.Items()) FillSamplePage(static_cast<TLcfEventPageItem&>(*page), id + page->Index);
}

// A map with varied tiles on both layers and `eventCount` events of two pages each.
inline std::unique_ptr<TLcfMap> MakeSampleMap(int32_t width, int32_t height, int32_t eventCount) {
  auto map = std::make_unique<TLcfMap>();
  map->ChipSetId = 2;
  map->SetSize(width, height);
  map->LoopKind = lkBoth;
  map->PanoramaEnabled = 1;
  map->PanoramaFile = "Sky";
  map->PanoramaSpeedX = -2;
  map->GeneratorCellHeight = 1;
  map->GeneratorTiles[3] = 4000;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      map->LowerLayer.SetTile(x, y, static_cast<uint16_t>((x * 7 + y * 13) % 5144));
      if ((x + y) % 5 == 0) map->UpperLayer.SetTile(x, y, static_cast<uint16_t>(10000 + (x + y) % 144));
    }
  }
  for (int32_t id = 1; id <= eventCount; ++id) AddSampleEvent(map->Events, id, id % width, (id / width) % height, 2);
  map->ApplyLoopKind();
  return map;
}

// The root, two maps (2 inside 1), an area of map 1 and the start places.
inline std::unique_ptr<TLcfMapTree> MakeSampleTree() {
  auto tree = std::make_unique<TLcfMapTree>();
  TLcfMapTreeItem& root = tree->GetOrCreate(0);
  root.Name = "Game";
  root.Kind = mtRoot;
  root.MusicKind = 2;
  root.Music.Name = "Town1";
  root.TeleportAllowed = root.EscapeAllowed = root.SaveAllowed = 1;
  TLcfMapTreeItem& field = tree->GetOrCreate(1);
  field.Name = "Field";
  field.Kind = mtMap;
  field.Depth = 1;
  field.BackdropKind = 2;
  field.BackdropFile = "Grass";
  field.Encounters.GetOrCreate(1).MonGroupId = 4;
  field.Encounters.GetOrCreate(2).MonGroupId = 7;
  field.EncounterSteps = 40;
  TLcfMapTreeItem& cave = tree->GetOrCreate(2);
  cave.Name = "Cave";
  cave.Kind = mtMap;
  cave.ParentId = 1;
  cave.Depth = 2;
  cave.SaveAllowed = 2;
  TLcfMapTreeItem& forest = tree->GetOrCreate(3);
  forest.Name = "Forest";
  forest.Kind = mtArea;
  forest.ParentId = 1;
  forest.Depth = 2;
  forest.AreaRect[0] = 2;
  forest.AreaRect[1] = 3;
  forest.AreaRect[2] = 5;
  forest.AreaRect[3] = 6;
  forest.Encounters.GetOrCreate(1).MonGroupId = 9;
  tree->TreeOrder = {0, 1, 3, 2};
  tree->SelectedMapId = 2;
  tree->StartPosition.PartyMapId = 1;
  tree->StartPosition.PartyX = 4;
  tree->StartPosition.PartyY = 5;
  tree->StartPosition.ShipMapId = 2;
  tree->StartPosition.ShipX = 1;
  tree->StartPosition.ShipY = 2;
  return tree;
}
