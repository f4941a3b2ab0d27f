// The troop: set-up with places, hidden and randomly appearing members and starting
// gauges; the monsters' choice of action by weight and condition; transformation.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HeroFixture.h"
#include "party/LGD_Monster.h"
#include "platform/Error.h"

namespace {

using namespace herotest;

class MonsterTest : public HeroFixture {
 protected:
  MonsterTest() {
    // Draws: Random(15) answers `appearance`, the weighted pick answers `pick`, every
    // other draw 0.
    world.random = [this](int32_t n) {
      // pickRange starts at -1, so until a test sets it, every draw other than Random(15) returns
      // 0.
      if (n == 15) return appearance;
      return n == pickRange ? pick : 0;
    };
    // Monster 1 (30 HP, 10 SP) has three actions, monster 2 has 0 maximum HP and two actions, and
    // monster 3 (80 HP, 50 SP) has none. Agility is 10 times the id. Troop 1 holds monster 1,
    // monster 2 and a hidden monster 1. Troop 2 holds three monster 1 members that appear at
    // random.
    dataBase.Monsters.Resize(3);
    TLcfMonsterItem& slime = Monster(1, 30, 10);
    AddAct(slime, 10, 0);
    AddAct(slime, 9, 2);  // defend
    AddAct(slime, 1, 3);  // observe
    TLcfMonsterItem& bat = Monster(2, 0, 5);
    AddAct(bat, 50, 0);
    AddAct(bat, 40, 2);
    Monster(3, 80, 50);
    dataBase.MonsterGroups.Resize(2);
    TLcfMonGroupItem& pair = *dataBase.MonsterGroups.Find(1);
    AddMember(pair, 1, 100, 80, false);
    AddMember(pair, 2, 200, 300, false);
    AddMember(pair, 1, 60, 60, true);
    TLcfMonGroupItem& crowd = *dataBase.MonsterGroups.Find(2);
    crowd.AppearRandomly = 1;
    for (int32_t i = 0; i < 3; ++i) AddMember(crowd, 1, 40 + 80 * i, 100, false);
    party.AddMember(1);
    party.AddMember(2);
  }

  TLcfMonsterItem& Monster(int32_t id, int32_t maxHp, int32_t maxSp) {
    TLcfMonsterItem& monster = *dataBase.Monsters.Find(id);
    monster.MaxHp = maxHp;
    monster.MaxSp = maxSp;
    monster.Agility = 10 * id;
    return monster;
  }
  static TLcfMonsterActItem& AddAct(TLcfMonsterItem& monster, int32_t rating, uint8_t basic) {
    TLcfMonsterActItem& act = monster.Actions.Append();
    act.Rating = rating;
    act.BasicAction = basic;
    return act;
  }
  static void AddMember(TLcfMonGroupItem& troop, int32_t monsterId, int32_t x, int32_t y, bool hidden) {
    TLcfMonGroupMonsterItem& member = troop.Members.Append();
    member.MonsterId = monsterId;
    member.X = x;
    member.Y = y;
    member.Hidden = hidden ? 1 : 0;
  }
  TBattleCondition SetUpTroop(int32_t troopId, TBattleCondition condition, bool firstStrike = false) {
    troop.SetUpTroop(troopId, condition, firstStrike);
    return condition;
  }

  TMonsterServices services;
  TLcfgMonster troop{world, services};
  int32_t appearance = 0;
  int32_t pickRange = -1;
  int32_t pick = 0;
};

// The hidden third member is not Present, so only two are alive. Indices 3 and -1 and the unknown
// troop 9 all throw EGameError.
TEST_F(MonsterTest, TroopTakesItsPlacesAndStartingGauges) {
  EXPECT_EQ(SetUpTroop(1, bcNone), bcNone);
  ASSERT_EQ(troop.Count(), 3);
  const TLcfgMonsterItem& first = troop.MonsterAt(0);
  EXPECT_EQ(first.X, 100);
  EXPECT_EQ(first.Hp, 30);
  EXPECT_EQ(first.Sp, 10);
  EXPECT_EQ(troop.MonsterAt(1).Y, 230);  // held on the screen
  EXPECT_EQ(troop.MonsterAt(1).Hp, 1);   // a record of 0 maximum HP
  EXPECT_FALSE(troop.MonsterAt(2).Present);
  EXPECT_EQ(troop.AliveCount(), 2);
  EXPECT_EQ(troop.AverageAgility(), 13);  // (10 + 20 + 10) / 3
  EXPECT_THROW(troop.MonsterAt(3), EGameError);
  EXPECT_THROW(troop.MonsterAt(-1), EGameError);
  EXPECT_THROW(SetUpTroop(9, bcNone), EGameError);

  struct Case {
    TBattleCondition asked, became;
    bool firstStrike;
    int32_t gauge, x;
  };
  // The normal start gives a gauge of 150000, and a first strike or initiative gives 0. A back
  // attack gives 300000 and moves X from 100 to 220. Surround falls back to initiative and pincer
  // falls back to back attack, as the returned condition shows.
  const Case cases[] = {
      {bcNone, bcNone, false, 150000, 100},
      {bcNone, bcNone, true, 0, 100},
      {bcInitiative, bcInitiative, false, 0, 100},
      {bcBackAttack, bcBackAttack, false, 300000, 220},  // mirrored
      {bcSurround, bcInitiative, false, 0, 100},         // not placed automatically
      {bcPincer, bcBackAttack, false, 300000, 220},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetUpTroop(1, c.asked, c.firstStrike), c.became);
    EXPECT_EQ(troop.MonsterAt(0).Gauge, c.gauge) << c.asked;
    EXPECT_EQ(troop.MonsterAt(0).X, c.x) << c.asked;
    EXPECT_EQ(troop.MonsterAt(2).Gauge, 0);  // hidden
  }
}

// The first member always appears. Each later member appears only when its Random(15) draw is
// below 9, so a draw of 8 brings all three.
TEST_F(MonsterTest, RandomAppearanceKeepsTheFirstMemberAndNineInFifteenOfTheRest) {
  appearance = 9;  // drawn 9: not below 9, so the later members stay away
  SetUpTroop(2, bcNone);
  EXPECT_EQ(troop.AliveCount(), 1);
  EXPECT_TRUE(troop.MonsterAt(0).Present);
  appearance = 8;
  SetUpTroop(2, bcNone);
  EXPECT_EQ(troop.AliveCount(), 3);
}

// Only entries rated within 10 of the best count, each weighted by its rating minus (best - 10).
// For the slime, the best is 10, so the weights are 10, 9 and 1. A draw from 0 to 9 gives attack,
// 10 to 18 gives defend and 19 gives observe. For the bat, 50 and 40 give weights 10 and 0, so the
// range is 10.
TEST_F(MonsterTest, ActionsAreDrawnByWeightWithinTenOfTheBest) {
  SetUpTroop(1, bcNone);
  TLcfgMonsterItem& slime = troop.MonsterAt(0);
  TLcfgMonsterItem& bat = troop.MonsterAt(1);
  // Slime: ratings 10, 9, 1 keep those weights (total 20).
  struct Case {
    TLcfgMonsterItem* monster;
    int32_t range, draw, basic;
  };
  const Case cases[] = {
      {&slime, 20, 0, 0},  {&slime, 20, 9, 0}, {&slime, 20, 10, 2},
      {&slime, 20, 18, 2}, {&slime, 20, 19, 3},
      // Bat: ratings 50 and 40 become 10 and 0: the second never comes.
      {&bat, 10, 9, 0},
  };
  for (const Case& c : cases) {
    pickRange = c.range;
    pick = c.draw;
    c.monster->ChooseAction();
    EXPECT_EQ(c.monster->Action.Kind, TLcfgUnitActItem::akBasic);
    EXPECT_EQ(c.monster->Action.BasicKind, c.basic) << c.range << " " << c.draw;
  }
  // An attack aims at a living hero.
  Hero(1).AddCondition(kDeath);
  pickRange = 2;  // the hero slot
  pick = 1;
  slime.Charged = 1;
  slime.ChooseAction();
  EXPECT_EQ(slime.Action.TargetKind, TLcfgUnitActItem::atOneHero);
  EXPECT_EQ(slime.Action.TargetIndex, 1);
  // Nobody able to act, nothing chosen.
  slime.AddCondition(kSleep);
  slime.ChooseAction();
  EXPECT_EQ(slime.Action.Kind, TLcfgUnitActItem::akNone);
}

// Only entries whose condition holds take part, and then the within-10 rule applies. At full HP
// only the attack (10) holds. At HP 15, half of 30, defend (20) holds too and leaves the attack a
// weight of 0. On turn 5, which matches 3 and every 2nd turn after it, observe (30) outweighs
// both. Turn 4 does not match.
TEST_F(MonsterTest, ActionConditionsDecideWhichEntriesCount) {
  TLcfMonsterItem& record = *dataBase.Monsters.Find(1);
  TLcfMonsterActItem& wounded = *record.Actions.ItemAt(1);  // defend when HP is at most half
  wounded.ConditionKind = 4;
  wounded.ConditionA = 0;
  wounded.ConditionB = 50;
  wounded.Rating = 20;
  TLcfMonsterActItem& late = *record.Actions.ItemAt(2);  // observe from turn 3, every 2 turns
  late.ConditionKind = 2;
  late.ConditionA = 2;
  late.ConditionB = 3;
  late.Rating = 30;
  SetUpTroop(1, bcNone);
  TLcfgMonsterItem& slime = troop.MonsterAt(0);
  pickRange = 10;
  pick = 0;
  slime.ChooseAction();
  EXPECT_EQ(slime.Action.BasicKind, 0);  // only the attack holds
  slime.Hp = 15;
  slime.ChooseAction();
  EXPECT_EQ(slime.Action.BasicKind, 2);
  party.TurnCount = 5;
  slime.ChooseAction();
  EXPECT_EQ(slime.Action.BasicKind, 3);
  party.TurnCount = 4;
  slime.ChooseAction();
  EXPECT_EQ(slime.Action.BasicKind, 2);
}

// Going to monster 3 sets SP to 50 but leaves HP at 30, under the new maximum of 80. Going to
// monster 2, whose maximum is 0, leaves 1 HP. The unknown id 77 changes nothing, and the flash
// count is back to 0 within 30 frames.
TEST_F(MonsterTest, TransformationRaisesSpAndCutsHp) {
  SetUpTroop(1, bcNone);
  TLcfgMonsterItem& slime = troop.MonsterAt(0);
  slime.Sp = 4;
  slime.Transform(3);
  EXPECT_EQ(slime.MonsterId, 3);
  EXPECT_EQ(slime.Hp, 30);
  EXPECT_EQ(slime.Sp, 50);
  slime.Transform(2);
  EXPECT_EQ(slime.Hp, 1);
  slime.Transform(77);  // no such monster
  EXPECT_EQ(slime.MonsterId, 2);
  for (int i = 0; i < 30; ++i) troop.StepFrame();
  EXPECT_EQ(slime.FlashFrames, 0);
}

}  // namespace
