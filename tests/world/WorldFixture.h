#pragma once
// A world on a map made in the test: no files, tile flags given by the test.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "world/LGD_World.h"

namespace fixture {

// Lower tile ids of the test tile set: plain tiles 5000 + kind - 18.
inline constexpr int32_t kGround = 5000;       // kind 18: open on every side
inline constexpr int32_t kWall = 5001;         // kind 19: closed
inline constexpr int32_t kWater = 5002;        // kind 20: closed to walkers, boats pass
inline constexpr int32_t kEmptyUpper = 10000;  // upper tile 0: star, open
inline constexpr int32_t kRock = 10001;        // upper tile 1: closed
inline constexpr int32_t kCounter = 10002;     // upper tile 2: counter

inline TRuntimePackageSettings NoPackage() {
  return {"", [](const std::string&) { return std::optional<std::string>(); }};
}

class WorldTest : public testing::Test {
 protected:
  WorldTest() : assets_("/nonexistent-yarrow-world-test", NoPackage()), world_(dataBase_, mapTree_, assets_, {}, nullptr) {
    tiles_.lowerFlags.assign(kLowerTileKindCount, 15);
    tiles_.upperFlags.assign(kUpperTileCount, 15);
    tiles_.terrainIds.assign(kLowerTileKindCount, 1);
    tiles_.lowerFlags[19] = 0;
    tiles_.lowerFlags[20] = 0;
    tiles_.terrainIds[20] = 2;
    tiles_.upperFlags[0] = 15 | kStarTile;
    tiles_.upperFlags[1] = 0;
    tiles_.upperFlags[2] = 0x40;
    TLcfGroundItem& water = dataBase_.Terrain.GetOrCreate(2);
    water.BoatPass = water.ShipPass = water.AirshipPass = 1;
    dataBase_.Terrain.GetOrCreate(1).AirshipPass = 1;
    dataBase_.Terrain.GetOrCreate(1).AirshipLand = 1;
    world_.hooks.random = [this](int32_t n) { return n > 0 ? static_cast<int32_t>(nextRandom_ % static_cast<uint32_t>(n)) : 0; };
  }

  // A map of ground, loop kind as given, the party at (x, y).
  void MakeMap(int32_t width, int32_t height, uint8_t loopKind = lkNone, int32_t partyX = 0, int32_t partyY = 0) {
    TLcfMap map;
    map.SetSize(width, height);
    map.LoopKind = loopKind;
    std::fill(map.LowerLayer.Tiles().begin(), map.LowerLayer.Tiles().end(), kGround);
    file_ = std::make_unique<TLcfMap>();
    file_->Assign(map);
    Party().MapId = 1;
    Party().X = partyX;
    Party().Y = partyY;
    world_.Map().UseMap(*file_, tiles_);
  }

  void SetLower(int32_t x, int32_t y, int32_t id) { world_.Map().File().LowerLayer.SetTile(x, y, static_cast<uint16_t>(id)); }
  void SetUpper(int32_t x, int32_t y, int32_t id) { world_.Map().File().UpperLayer.SetTile(x, y, static_cast<uint16_t>(id)); }

  TLcfgCharacter& AddEvent(int32_t id, int32_t x, int32_t y) {
    auto event = std::make_unique<TLcfgStandInEvent>(world_, id);
    event->MapId = Party().MapId;
    event->X = x;
    event->Y = y;
    world_.Map().Events.push_back(std::move(event));
    return *world_.Map().Events.back();
  }

  // Runs frames of every character, as the field does.
  void RunFrames(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      world_.Map().ForEachCharacter([](TLcfgCharacter& c) { c.UpdatedThisFrame = false; });
      world_.Map().ForEachCharacter([](TLcfgCharacter& c) { c.Update(); });
    }
  }

  TLcfgParty& Party() { return world_.Party(); }
  TLcfgMap& Map() { return world_.Map(); }

  TLctDataBase dataBase_;
  TLcfMapTree mapTree_;
  TAssetFinder assets_;
  TChipSetSettings tiles_;
  std::unique_ptr<TLcfMap> file_;
  TWorld world_;
  uint32_t nextRandom_ = 0;
};

}  // namespace fixture
