// Where battlers stand: the automatic layout's values worked out by hand from the depth
// tables and the grid, the heroes' own places, the facings on each side, and the step of a
// hero changing rows.
#include <gtest/gtest.h>

#include "battle/BattleFixture.h"
#include "battle/LGD_BattlePlacement.h"
#include "battle/PresentationFixture.h"
#include "files/LD_Monster.h"

namespace presentation {
namespace {

// Default grids: formation 0 slant 16, top 112, sin(0.392) × 120 = 45.84; formation 2
// slant 24, top 132, sin(0.196) × 120 = 23.37. The terrain below: slant 20, top 100,
// sin(0.5) × 120 = 57.53.
TLcfGroundItem Terrain() {
  TLcfGroundItem terrain;
  terrain.GridSlant = 20000;
  terrain.GridTop = 100;
  terrain.GridWidth = 500;
  return terrain;
}

TEST(BattlePlacementTest, HeroLayoutValues) {
  const TLcfGroundItem terrain = Terrain();
  struct Case {
    TPlacementSituation at;
    int32_t rowOffset, index, count;
    int32_t x, y;
  };
  const Case cases[] = {
      {{bcNone, 0, nullptr}, 24, 0, 2, 256, 112},              // 296 − 24 − 16, 112 + 0
      {{bcNone, 0, nullptr}, 24, 1, 2, 272, 157},              // 296 − 24 − 0, 112 + 45
      {{bcInitiative, 0, nullptr}, 0, 1, 4, 286, 127},         // D(0.33) = 10, H(0.33) = 15
      {{bcBackAttack, 0, nullptr}, 24, 2, 4, 29, 142},         // 5 + 48 − 24, H(0.66) = 30
      {{bcSurround, 0, nullptr}, 24, 1, 4, 58, 112},           // left side: 10 + 24 + 24; S = 0
      {{bcSurround, 0, nullptr}, 24, 2, 4, 267, 157},          // right side: 296 − 24 − 5; S = 1
      {{bcPincer, 0, nullptr}, 0, 3, 4, 172, 157},             // 172 − 0
      {{bcNone, 2, nullptr}, 24, 0, 1, 260, 143},              // D = 12, H(0.5) = 11
      {{bcNone, 0, &terrain}, 24, 0, 2, 252, 100},             // D = 20
      {{bcNone, 0, &terrain}, 24, 1, 2, 272, 157},             // H(1) = 57
      {{bcNone, 0, nullptr}, 24, 7, 9, 272, 157},              // nine counted as eight
      {{bcNone, 0, nullptr}, 24, 0, 0, 264, 134},              // none counted as one
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "condition " << c.at.condition << " index " << c.index << " of " << c.count);
    EXPECT_EQ(HeroX(c.at, c.rowOffset, c.index, c.count), c.x);
    EXPECT_EQ(HeroY(c.at, c.index, c.count), c.y);
  }
}

TEST(BattlePlacementTest, MonsterLayoutValues) {
  const TLcfGroundItem terrain = Terrain();
  struct Case {
    TPlacementSituation at;
    int32_t halfWidth, index, count;
    int32_t x, y;
  };
  const Case cases[] = {
      {{bcNone, 0, nullptr}, 48, 0, 1, 56, 134},         // 8 + 0 + 48, 112 + 22
      {{bcNone, 0, nullptr}, 20, 1, 3, 76, 157},         // 8 + 48 + 20; U = 1
      {{bcBackAttack, 0, nullptr}, 20, 1, 3, 244, 157},  // 320 − 76
      {{bcSurround, 0, nullptr}, 20, 0, 3, 144, 112},    // 160 − 16
      {{bcSurround, 0, nullptr}, 20, 1, 3, 176, 157},    // 160 + 16
      {{bcPincer, 0, nullptr}, 20, 0, 3, 268, 112},      // 320 − (16 + 16 + 20); U = 0
      {{bcPincer, 0, nullptr}, 20, 1, 3, 44, 157},       // 8 + 16 + 20
      {{bcPincer, 0, &terrain}, 20, 0, 2, 264, 128},     // 320 − (20 + 16 + 20); S = 0.5
      {{bcNone, 0, nullptr}, 10, 4, 8, 31, 118},         // D(0.66) = 5, I = 16; H(0.14) = 6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "condition " << c.at.condition << " index " << c.index << " of " << c.count);
    EXPECT_EQ(MonsterX(c.at, c.halfWidth, c.index, c.count), c.x);
    EXPECT_EQ(MonsterY(c.at, c.index, c.count), c.y);
  }
}

TEST(BattlePlacementTest, MonsterAutoPlaceCentresThePicture) {
  TPlacementSituation at{bcSurround, 0, nullptr};
  const auto place = MonsterAutoPlace(at);
  at.condition = bcNone;  // as the troop's set-up may change it before placing
  const TMonsterPlace p = place(96, 40, 0, 1);
  EXPECT_EQ(p.x, 56);
  EXPECT_EQ(p.y, 134 - 20);
}

class PartyPlacementTest : public PresentationFixture {
 protected:
  PartyPlacementTest() {
    party.AddMember(1);
    party.AddMember(2);
  }
  TUnitWorld troopWorld{dataBase};
  TMonsterServices services;
  TLcfgMonster troop{troopWorld, services};

  void AddMonster(int32_t x, bool present) {
    TLcfgMonsterItem& monster = troop.GetOrCreate(troop.Count() + 1);
    monster.Attach(&troopWorld);
    monster.X = x;
    monster.Present = present ? 1 : 0;
  }
};

TEST_F(PartyPlacementTest, AutomaticPlacesGaugesAndRows) {
  TPartyPlacement placement;
  placement.automatic = true;
  int32_t setUps = 0;
  placement.setUpHero = [&](TLcfgPlayerItem&, bool) { ++setUps; };
  Hero(2).Row = 1;
  PlaceParty(party, placement);
  EXPECT_EQ(setUps, 2);
  EXPECT_EQ(std::make_pair(Hero(1).X, Hero(1).Y), std::make_pair(256, 88));
  EXPECT_EQ(std::make_pair(Hero(2).X, Hero(2).Y), std::make_pair(296, 133));  // back row: no offset
  EXPECT_EQ(Hero(1).Gauge, 150000);

  // Nobody able to fight stands in front: everyone moves to the front row.
  Hero(1).AddCondition(herotest::kDeath);
  placement.situation.condition = bcInitiative;
  PlaceParty(party, placement);
  EXPECT_EQ(Hero(2).Row, 0);
  EXPECT_EQ(Hero(2).X, 272);
  EXPECT_EQ(Hero(2).Gauge, TLcfgUnitItem::kMaxGauge);
}

TEST_F(PartyPlacementTest, OwnPlacesMirrorInABackAttack) {
  dataBase.Heroes.Find(1)->BattleX = 200;
  dataBase.Heroes.Find(1)->BattleY = 90;
  dataBase.Heroes.Find(2)->BattleX = 310;
  TPartyPlacement placement;
  placement.situation.condition = bcBackAttack;
  PlaceParty(party, placement);
  EXPECT_EQ(std::make_pair(Hero(1).HomeX, Hero(1).HomeY), std::make_pair(96, 90));  // 320 − 24 − 200
  EXPECT_EQ(Hero(2).HomeX, 24);  // 320 − 24 − 310, raised to 24
  EXPECT_EQ(Hero(1).Gauge, 0);
  AddMonster(260, true);
  SetHeroFacings(party, troop, bcBackAttack);
  EXPECT_EQ(Hero(1).Facing, 1);  // the monster stands to its right

  // A member joining: own places without the row offset and without the left limit.
  party.AddMember(3);
  dataBase.Heroes.Find(3)->BattleX = 300;
  ReplaceParty(party, troop, placement);
  EXPECT_EQ(Hero(1).HomeX, 120);
  EXPECT_EQ(Hero(3).HomeX, 20);
  EXPECT_EQ(Hero(3).Facing, 1);
}

TEST_F(PartyPlacementTest, FacingsOnEachSide) {
  Hero(1).X = 250;
  Hero(2).X = 270;
  AddMonster(60, true);
  AddMonster(300, false);  // hidden: neither seen nor counted
  AddMonster(80, true);
  struct Case {
    TBattleCondition condition;
    int32_t hero1, hero2;
    int32_t monster1, monster2, monster3;
  };
  const Case cases[] = {
      {bcNone, 0, 0, 0, 1, 0},        // the hidden monster at 300 has no hero to its right
      {bcBackAttack, 0, 0, 0, 1, 0},  // no monster right of the heroes; heroes left only of 300
      {bcSurround, 0, 1, 1, 0, 0},    // heroes by slot; monsters by present ones before: 0, 1, 1
      {bcPincer, 0, 1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    SetHeroFacings(party, troop, c.condition);
    SetFacings(troop, party, c.condition);
    EXPECT_EQ(Hero(1).Facing, c.hero1);
    EXPECT_EQ(Hero(2).Facing, c.hero2);
    EXPECT_EQ(troop.ItemAt(0)->Facing, c.monster1);
    EXPECT_EQ(troop.ItemAt(1)->Facing, c.monster2);
    EXPECT_EQ(troop.ItemAt(2)->Facing, c.monster3);
  }
}

TEST(RowShiftTest, TwentyFourPixelsTowardsOrAwayFromTheEnemy) {
  struct Case {
    TBattleCondition condition;
    int32_t facing, from, to, dx;
  };
  const Case cases[] = {
      {bcNone, 0, 1, 0, -24},       {bcNone, 0, 0, 1, 24},       {bcNone, 1, 1, 0, 24},
      {bcNone, 1, 0, 1, -24},       {bcBackAttack, 1, 1, 0, -24}, {bcBackAttack, 1, 0, 1, 24},
      {bcPincer, 1, 1, 0, -24},     {bcPincer, 1, 0, 1, 24},     {bcNone, 0, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.condition << " facing " << c.facing << " " << c.from << "→" << c.to);
    battletest::FakeBattler hero(true);
    hero.X = hero.HomeX = 200;
    hero.Facing = c.facing;
    hero.Row = c.from;
    hero.RequestedRow = c.to;
    StepRowShift(hero, c.condition);
    EXPECT_EQ(hero.X, 200 + c.dx);
    EXPECT_EQ(hero.HomeX, hero.X);
    EXPECT_EQ(hero.Row, c.to);
  }
}

}  // namespace
}  // namespace presentation
