/*
 * Checks the world's map: scroll bounds and wrapping, looping coordinates, tile substitution,
 * passability, the character list, inherited map tree settings and a failing load. Each test first
 * calls MakeMap, which hands a ground-filled map and the fixture's tile flags to UseMap. SetLower
 * and SetUpper then edit that map's file. Scroll is counted in 1/256 of a tile against a screen 20
 * tiles wide and 15 high.
 */
#include "world/LGD_Map.h"

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "world/WorldFixture.h"

namespace {

using namespace fixture;

class MapTest : public WorldTest {};

TEST_F(MapTest, ScrollBoundsFollowTheMapSize) {
  struct TCase {
    int32_t width, height;
    uint8_t loop;
    int32_t setX, setY, wantX, wantY;
  };
  // A bound is (size - screen) * 256, while a looping axis wraps modulo size * 256 instead. For 30
  // by 20 looping across, -256 wraps to 7680 - 256 = 7424 and 9999 clamps to (20 - 15) * 256 =
  // 1280. Looping both ways, 30 * 256 * 3 + 5 wraps to 5.
  const TCase cases[] = {
      {20, 15, lkNone, 5000, 5000, 0, 0},          // exactly the screen: never scrolls
      {21, 15, lkNone, 5000, -3, 256, 0},          // one tile wider: 0 to 256
      {8, 6, lkNone, 700, 900, 0, 0},              // smaller than the screen: bound stays 0
      {8, 6, lkNone, -700, -900, 0, 0},
      {30, 20, lkHorizontal, -256, 9999, 7424, 1280},
      {30, 20, lkBoth, 30 * 256 * 3 + 5, -1, 5, 20 * 256 - 1},
  };
  for (const TCase& c : cases) {
    MakeMap(c.width, c.height, c.loop);
    Map().SetScrollX(c.setX);
    Map().SetScrollY(c.setY);
    EXPECT_EQ(Map().ScrollX, c.wantX) << c.width << "x" << c.height;
    EXPECT_EQ(Map().ScrollY, c.wantY) << c.width << "x" << c.height;
  }
}

// At 25 tiles wide the scroll runs 0 to 1280 across but stays at 0 down, so only the step right
// moves.
TEST_F(MapTest, ScrollAnswersWhetherItMoved) {
  MakeMap(25, 15);
  EXPECT_FALSE(Map().ScrollLeft(16));
  EXPECT_TRUE(Map().ScrollRight(16));
  EXPECT_FALSE(Map().ScrollDown(16));
  EXPECT_EQ(Map().ScrollX, 16);
}

// Only x loops: -21 lands on column 9, y is left as given, and row 8 of an 8-high map reads -1.
TEST_F(MapTest, WrapAndInsideOnLoopingAxesOnly) {
  MakeMap(10, 8, lkHorizontal);
  EXPECT_TRUE(Map().IsInside(-1, 0));
  EXPECT_FALSE(Map().IsInside(0, -1));
  EXPECT_EQ(Map().WrapX(-1), 9);
  EXPECT_EQ(Map().WrapX(-21), 9);
  EXPECT_EQ(Map().WrapX(1000000007), 1000000007 % 10);
  EXPECT_EQ(Map().WrapY(-1), -1);
  EXPECT_EQ(Map().LowerTileAt(0, 8), -1);
  EXPECT_EQ(Map().LowerTileAt(10, 0), kGround);
}

// Substitutions chain: 3 to 7 and then 7 to 9 leaves entries 3 and 7 both at 9, so plain tile 5003
// reads 5009.
TEST_F(MapTest, SubstitutionTouchesOnlyPlainAndUpperTiles) {
  MakeMap(4, 4);
  SetLower(0, 0, 4000 + 5);  // an autotile with shape 5
  SetLower(1, 0, 5003);
  SetUpper(1, 0, 10003);
  Map().SubstituteTiles(0, 3, 7);
  Map().SubstituteTiles(0, 7, 9);
  Map().SubstituteTiles(0, 0, 9);   // plain tile 0 too: the autotile id 4005 is not one
  Map().SubstituteTiles(1, 3, 4);
  Map().SubstituteTiles(0, 3, 200);  // beyond the table: ignored
  Map().SubstituteTiles(2, 3, 5);    // no such layer
  EXPECT_EQ(Map().LowerTileAt(0, 0), 4005);
  EXPECT_EQ(Map().LowerTileAt(1, 0), 5009);
  EXPECT_EQ(Map().LowerTileAt(2, 0), 5009);  // was 5000
  EXPECT_EQ(Map().UpperTileAt(1, 0), 10004);
  EXPECT_EQ(Map().LowerSubstitution[3], 9);
  EXPECT_EQ(Map().LowerSubstitution[7], 9);
}

TEST_F(MapTest, PassabilityOfTilesAndSides) {
  MakeMap(6, 6);
  SetLower(1, 1, kWall);
  SetUpper(2, 2, kRock);
  tiles_.upperFlags[5] = kPassDown | kPassLeft;  // enterable from two sides
  // UseMap runs again after upperFlags[5] changes so the map takes up the new flag. The third
  // argument of CanPassTile is the asking character's id and the fourth is its side.
  Map().UseMap(Map().File(), tiles_);
  SetUpper(3, 3, 10005);
  EXPECT_TRUE(Map().CanPassTile(0, 0, 0, siAny));
  EXPECT_FALSE(Map().CanPassTile(1, 1, 0, siAny));  // star upper over a closed lower
  EXPECT_FALSE(Map().CanPassTile(2, 2, 0, siDown));  // a closed upper tile decides
  EXPECT_TRUE(Map().CanPassTile(3, 3, 0, siDown));
  EXPECT_FALSE(Map().CanPassTile(3, 3, 0, siUp));
  EXPECT_FALSE(Map().CanPassTile(0, 0, 0, 5));
  EXPECT_FALSE(Map().CanPassTile(-1, 0, 0, siAny));
}

TEST_F(MapTest, WallAutotileShapesLetThrough) {
  tiles_.lowerFlags[kFirstAutotileKind] = kWallTile;
  MakeMap(4, 4);
  SetLower(0, 0, 4000 + 20);
  SetLower(1, 0, 4000 + 19);
  EXPECT_TRUE(Map().CanPassTile(0, 0, 0, siAny));
  EXPECT_FALSE(Map().CanPassTile(1, 0, 0, siAny));
}

// With no graphic name, the event shows upper tile GraphicIndex, so a layer-0 rock blocks others
// until a sprite sheet is named.
TEST_F(MapTest, BelowHeroTileEventBlocksItsTile) {
  MakeMap(4, 4);
  TLcfgCharacter& event = AddEvent(1, 2, 2);
  event.Layer = 0;
  event.GraphicIndex = 1;  // the rock
  EXPECT_EQ(Map().EventTileAt(2, 2, 0), kRock);
  EXPECT_FALSE(Map().CanPassTile(2, 2, 0, siLeft));
  EXPECT_TRUE(Map().CanPassTile(2, 2, 1, siLeft));  // not for the event itself
  event.GraphicName = "Sheet";
  EXPECT_TRUE(Map().CanPassTile(2, 2, 0, siLeft));
}

// Events come first, then the party, then the vehicles on this map. The boat on map 2 is left out,
// so index 4 is past the end.
TEST_F(MapTest, CharacterListLeavesOutVehiclesElsewhere) {
  MakeMap(4, 4);
  AddEvent(1, 0, 0);
  AddEvent(2, 1, 0);
  world_.Vehicle(vkShip)->MapId = 1;
  world_.Vehicle(vkBoat)->MapId = 2;
  ASSERT_EQ(Map().CharacterCount(), 4);
  EXPECT_EQ(Map().CharacterAt(2), &Party());
  EXPECT_EQ(Map().CharacterAt(3), world_.Vehicle(vkShip));
  EXPECT_EQ(Map().CharacterAt(4), nullptr);
  EXPECT_EQ(Map().EventIdAt(1, 0), 2);
  EXPECT_THROW(Map().EventById(9), EGameError);
}

// The cycle 1 to 2 to 1 ends the climb, and a setting unset on every map in it gives 0.
TEST_F(MapTest, MapTreeLineageStopsOnACycle) {
  TLcfMapTreeItem& a = mapTree_.GetOrCreate(1);
  TLcfMapTreeItem& b = mapTree_.GetOrCreate(2);
  a.ParentId = 2;
  b.ParentId = 1;
  EXPECT_EQ(mapTree_.InheritedSetting(1, &TLcfMapTreeItem::SaveAllowed), 0);
  b.SaveAllowed = 2;
  EXPECT_EQ(mapTree_.InheritedSetting(1, &TLcfMapTreeItem::SaveAllowed), 2);
}

TEST_F(MapTest, LoadMapWithoutAMapIsAnError) {
  Party().MapId = 0;
  EXPECT_THROW(Map().LoadMap(true), EGameError);
}

}  // namespace
