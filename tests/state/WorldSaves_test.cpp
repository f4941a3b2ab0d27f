// The world's records in save files: a loaded save puts the party back on its map where
// it was saved, and dumps of save files name the world's fields.
#include <gtest/gtest.h>

#include <string>

#include "support/SaveFixture.h"
#include "files/LD_Map.h"
#include "files/RecordChanges.h"
#include "interpreter/LGD_Scripter.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "state/WorldSaves.h"
#include "world/LGD_Event.h"
#include "world/LGD_Teleport.h"
#include "world/LGD_World.h"

namespace {

class WorldSavesTest : public testing::Test, protected SaveFixture {
 protected:
  static constexpr int32_t kMapId = 2;

  WorldSavesTest() {
    dataBase.TileSets.GetOrCreate(1);  // no sheet: nothing to load
    TLcfMap map;
    map.SetSize(40, 30);
    map.ChipSetId = 1;
    map.SaveToFile(std::filesystem::path(gameFolder) / MapFileName(kMapId));
    PlugWorldRecords(*saveData, world, teleports, true);
    PlugPartyRecord(*saveData, party);
  }

  // The party on the map at (x, y), as a teleport puts it there.
  void PlaceParty(int32_t x, int32_t y) {
    world.Party().MapId = 0;
    world.Party().SetPosition(kMapId, x, y);
  }

  TWorld world{dataBase, mapTree, assets, gameFolder, nullptr};
  TLcfgTeleport teleports;
  TLcfgPartyInfo party{TPartyInfoServices{dataBase, {}, {}, {}}};
};

TEST_F(WorldSavesTest, ALoadedGameStandsWhereItWasSaved) {
  PlaceParty(25, 20);
  world.Party().Direction = world.Party().Facing = dirLeft;
  world.Map().SubstituteTiles(0, 1, 2);
  teleports.SetDestination(kMapId, 3, 4, false, 0);
  const int32_t scrollX = world.Map().ScrollX, scrollY = world.Map().ScrollY;
  ASSERT_GT(scrollX, 0);
  ASSERT_TRUE(saveData->SaveSlot(1));

  saveData->ResetAll();
  ASSERT_EQ(world.Party().MapId, 0);
  ASSERT_TRUE(saveData->LoadSlot(1)) << saveData->LastError();
  EXPECT_EQ(world.Party().MapId, kMapId);
  EXPECT_EQ(world.Party().X, 25);
  EXPECT_EQ(world.Party().Y, 20);
  EXPECT_EQ(world.Party().Facing, dirLeft);
  EXPECT_EQ(world.Map().Width(), 40);  // the map file is loaded
  EXPECT_EQ(world.Map().ScrollX, scrollX);
  EXPECT_EQ(world.Map().ScrollY, scrollY);
  EXPECT_EQ(world.Map().LowerSubstitution[1], 2);
  ASSERT_NE(teleports.Find(kMapId), nullptr);
  EXPECT_EQ(teleports.Find(kMapId)->DestY, 4);
}

TEST_F(WorldSavesTest, ResettingForANewGameEmptiesTheWorldRecords) {
  PlaceParty(5, 5);
  teleports.SetDestination(kMapId, 3, 4, false, 0);
  world.Map().EncounterOverride = 9;
  saveData->ResetAll();
  EXPECT_EQ(world.Party().MapId, 0);
  EXPECT_EQ(teleports.Count(), 1);
  EXPECT_EQ(world.Map().EncounterOverride, -1);
}

// The party's map is loaded when its record is read; a save whose party stands on no
// map cannot be played and is refused as damaged.
TEST_F(WorldSavesTest, ASaveWithThePartyOnNoMapIsRefused) {
  ASSERT_TRUE(saveData->SaveSlot(2));
  EXPECT_FALSE(saveData->LoadSlot(2));
  EXPECT_EQ(saveData->LastError(), kMissingMapMessage);
}

TEST_F(WorldSavesTest, DumpsNameTheWorldFields) {
  PlaceParty(25, 20);
  world.Map().PanoramaOverride = "Sky";
  teleports.EscapePoint().DestMapId = 7;
  party.GainGold(70);
  ASSERT_TRUE(saveData->SaveSlot(3));
  const std::string json = SaveFileToJson(ReadFileBytes(saveData->SlotPath(3)));
  for (const char* expected : {"\"PartyWalker\": {", "\"X\": 25", "\"CameraOffsetX\": 2304", "\"Boat\": {",
                               "\"VehicleKind\": 3", "\"DestMapId\": 7", "\"PanoramaOverride\": \"Sky\"",
                               "\"Events\": []", "\"Gold\": 70", "\"LowerSubstitution\": [0, 1, 2",
                               "\"Interpreter\": {\n    \"Frames\": []"}) {
    EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
  }
  // A dump reads the save with every record a game plugs, not only those of this test.
  EXPECT_EQ(json.find("\"Interpreter\": null"), std::string::npos);
}

// Every kind of element a save's lists hold is made as Clear leaves it, as reading them
// relies on.
TEST(SavedListElementsTest, AreMadeInTheStateClearLeaves) {
  ExpectMadeCleared<TLcfgPlayerItem>("TLcfgPlayerItem");
  ExpectMadeCleared<TLcfgMonsterItem>("TLcfgMonsterItem");
  ExpectMadeCleared<TLcfgTeleportItem>("TLcfgTeleportItem");
  ExpectMadeCleared<TLcfgCommonEventItem>("TLcfgCommonEventItem");
  ExpectMadeCleared<TLcfgScriptData>("TLcfgScriptData");
}

}  // namespace
