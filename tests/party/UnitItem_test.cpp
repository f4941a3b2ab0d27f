// What heroes and monsters share as battlers: HP and SP clamps, conditions with their
// priorities, effective parameters, modifiers, attribute shifts, full recovery and the
// conditions' effects on each step, shown on a hero.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "HeroFixture.h"

namespace {

using namespace herotest;

class UnitItemTest : public HeroFixture {
 protected:
  std::vector<int32_t> Held(const TLcfgUnitItem& unit) {
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= 6; ++id) {
      if (unit.HasCondition(id)) ids.push_back(id);
    }
    return ids;
  }
};

TEST_F(UnitItemTest, HpAndSpChangesStayWithinTheirBounds) {
  TLcfgPlayerItem& hero = Hero(1);
  hero.RaiseParameter(0, 240);  // max HP 300
  hero.RecoverAll();
  EXPECT_EQ(hero.Hp, 300);
  EXPECT_EQ(hero.LoseHp(1000, false), 299);
  EXPECT_EQ(hero.Hp, 1);
  EXPECT_EQ(hero.HealHp(5000), 299);
  EXPECT_EQ(hero.LoseHpNotFatal(400), 299);
  EXPECT_EQ(hero.Hp, 1);
  EXPECT_EQ(hero.LoseHp(10, true), 1);
  EXPECT_EQ(hero.Hp, 0);
  EXPECT_TRUE(hero.HasCondition(kDeath));
  EXPECT_FALSE(hero.Alive());
  EXPECT_EQ(hero.HealHp(50), 0);  // the dead are not healed
  EXPECT_EQ(hero.HpColour(), 5);
  hero.RemoveCondition(kDeath);
  EXPECT_EQ(hero.Hp, 1);
  EXPECT_EQ(hero.HpColour(), 4);
  EXPECT_EQ(hero.LoseSp(1000), 12);
  EXPECT_EQ(hero.GainSp(1000), 12);
  EXPECT_EQ(hero.SpColour(), 0);
  hero.LoseSp(10);
  EXPECT_EQ(hero.SpColour(), 4);
}

// Poison 20, weak 30, rage 40, confusion 51, sleep 60, death 100.
TEST_F(UnitItemTest, ConditionsOfPriorityTenBelowTheHighestAreRemoved) {
  TLcfgPlayerItem& hero = Hero(1);
  hero.AddCondition(kWeak);
  hero.AddCondition(kRage);  // 40 removes 30
  EXPECT_EQ(Held(hero), (std::vector<int32_t>{kRage}));
  EXPECT_EQ(hero.StrongestCondition(), kRage);
  hero.AddCondition(kConfused);  // 51 removes 41 and below
  EXPECT_EQ(Held(hero), (std::vector<int32_t>{kConfused}));
  hero.AddCondition(kSleep);  // 60 keeps 51 to 60
  EXPECT_EQ(Held(hero), (std::vector<int32_t>{kSleep, kConfused}));
  EXPECT_EQ(hero.StrongestCondition(), kSleep);
  EXPECT_FALSE(hero.CanAct());
  EXPECT_FALSE(hero.Incapacitated());  // sleep wears off by itself
  EXPECT_TRUE(hero.AttacksAlliesAtRandom());
  EXPECT_EQ(hero.RefreshTopConditions(), (std::array<int32_t, 5>{kSleep, kConfused, 0, 0, 0}));
  hero.AddCondition(99);  // not in the database
  hero.AddCondition(-3);
  EXPECT_EQ(hero.ConditionTurns(99), 0);
  hero.RecoverAll();
  EXPECT_TRUE(Held(hero).empty());
  EXPECT_TRUE(hero.CanAct());
  EXPECT_EQ(hero.Hp, hero.MaxHp());
}

TEST_F(UnitItemTest, ConditionFarBelowAHeldOneIsDroppedAtOnce) {
  // Poison is 20: it goes at once while weak (30) is held.
  TLcfgPlayerItem& hero = Hero(1);
  hero.AddCondition(kWeak);
  hero.AddCondition(kPoison);
  EXPECT_EQ(Held(hero), (std::vector<int32_t>{kWeak}));
}

TEST_F(UnitItemTest, HalvingAndDoublingConditionsOnAttack) {
  dataBase.Conditions.Find(kWeak)->Priority = 40;
  TLcfgPlayerItem& hero = Hero(1);  // attack 11
  hero.AddCondition(kWeak);
  EXPECT_EQ(hero.Attack(), 5);
  hero.AddCondition(kRage);
  EXPECT_EQ(hero.Attack(), 11);  // both cancel
  hero.RemoveCondition(kWeak);
  EXPECT_EQ(hero.Attack(), 22);
  // On spirit only the lowest-numbered affecting condition counts.
  dataBase.Conditions.Find(kWeak)->AffectsSpirit = 1;
  dataBase.Conditions.Find(kRage)->AffectsSpirit = 1;
  hero.AddCondition(kWeak);
  EXPECT_EQ(hero.Spirit(), 3);  // 7 halved by weak (3), rage (4) ignored
}

TEST_F(UnitItemTest, ModifiersAndAttributeShiftsHaveLimits) {
  TLcfgPlayerItem& hero = Hero(1);
  hero.RaiseParameter(2, 89);  // base attack 100
  EXPECT_EQ(hero.ChangeModifier(2, -500), -50);
  EXPECT_EQ(hero.Attack(), 50);
  EXPECT_EQ(hero.ChangeModifier(2, 500), 150);
  EXPECT_EQ(hero.AttackMod, 100);
  EXPECT_EQ(hero.ChangeModifier(9, 5), 0);
  // Rank C (2) can move one step each way, once.
  EXPECT_TRUE(hero.ShiftAttributeDown(1));
  EXPECT_FALSE(hero.ShiftAttributeDown(1));
  EXPECT_EQ(hero.EffectiveAttributeRank(1), 1);
  EXPECT_TRUE(hero.ShiftAttributeUp(1));
  EXPECT_TRUE(hero.ShiftAttributeUp(1));
  EXPECT_FALSE(hero.ShiftAttributeUp(1));
  TLcfPlayerItem& record = *dataBase.Heroes.Find(1);
  SetBlock(record.AttributeRanks, record.AttributeRankCount, {2, 0});
  EXPECT_FALSE(hero.ShiftAttributeDown(2));  // rank 0
  SetBlock(record.AttributeRanks, record.AttributeRankCount, {2, 4});
  EXPECT_FALSE(hero.ShiftAttributeUp(2));  // rank 4
  EXPECT_FALSE(hero.ShiftAttributeUp(7));  // no such attribute
  hero.BattleReset();
  EXPECT_EQ(hero.AttackMod, 0);
  EXPECT_EQ(hero.AttributeShift(1), 0);
}

TEST_F(UnitItemTest, BattleResetEndsBattleOnlyAndSelfHealingConditions) {
  dataBase.Conditions.Find(kConfused)->Persistence = 0;
  TLcfgPlayerItem& hero = Hero(1);
  hero.AddCondition(kSleep);  // persists but wears off by chance
  hero.AddCondition(kConfused);
  hero.BattleReset();
  EXPECT_TRUE(Held(hero).empty());
  hero.AddCondition(kPoison);
  hero.BattleReset();
  EXPECT_EQ(Held(hero), (std::vector<int32_t>{kPoison}));
}

TEST_F(UnitItemTest, StepEffectsHurtWithoutKillingAndFlash) {
  int32_t flashes = 0;
  world.flashHurt = [&flashes] { ++flashes; };
  TLcfgPlayerItem& hero = Hero(1);  // 60 HP
  hero.AddCondition(kPoison);  // 7 HP every second step
  hero.StepEffects(1);
  EXPECT_EQ(hero.Hp, 60);
  hero.StepEffects(2);
  EXPECT_EQ(hero.Hp, 53);
  EXPECT_EQ(flashes, 1);
  for (int32_t step = 3; step < 40; ++step) hero.StepEffects(step);
  EXPECT_EQ(hero.Hp, 1);
  TLcfStatusItem& poison = *dataBase.Conditions.Find(kPoison);
  poison.HpChangeKind = 1;  // a regeneration instead
  hero.StepEffects(40);
  EXPECT_EQ(hero.Hp, 8);
  EXPECT_EQ(flashes, 19);
}

TEST_F(UnitItemTest, SkillUseDependsOnSpSealsAndScene) {
  TLcfSkillItem& heal = *dataBase.Skills.Find(1);
  heal.SpCost = 5;
  heal.Scope = TSkillScope::OneAlly;
  heal.AffectsHp = 1;
  heal.SpiritInfluence = 3;
  TLcfgPlayerItem& hero = Hero(1);  // 12 SP
  hero.Sp = 12;
  EXPECT_FALSE(hero.CanUseSkill(1));  // on the field
  scene = kUnitSceneMenu;
  EXPECT_TRUE(hero.CanUseSkill(1));
  EXPECT_FALSE(hero.CanUseSkill(0));
  hero.Sp = 4;
  EXPECT_FALSE(hero.CanUseSkill(1));
  hero.Sp = 12;
  TLcfStatusItem& silence = *dataBase.Conditions.Find(kRage);
  silence.RestrictsMagic = 1;
  silence.MagicLimit = 3;
  hero.AddCondition(kRage);
  EXPECT_FALSE(hero.CanUseSkill(1));
  hero.RemoveCondition(kRage);
  scene = kUnitSceneBattle;
  EXPECT_TRUE(hero.CanUseSkill(1));
  heal.SpCostIsPercent = 1;
  heal.SpPercent = 150;
  EXPECT_FALSE(hero.CanUseSkill(1));  // 18 SP needed
}

TEST_F(UnitItemTest, ConditionsWearOffAfterTheirHoldTurnsAndActEachTurn) {
  TLcfStatusItem& sleep = *dataBase.Conditions.Find(kSleep);
  sleep.HoldTurns = 2;
  sleep.RecoveryChance = 100;
  TLcfStatusItem& poison = *dataBase.Conditions.Find(kPoison);
  poison.Priority = 60;
  poison.HpChangePercent = 10;
  poison.HpChangePoints = 1;  // 10 % of 60 + 1 = 7 each turn
  TLcfgPlayerItem& hero = Hero(1);
  hero.AddCondition(kSleep);
  hero.AddCondition(kPoison);
  hero.AgeConditions();
  hero.AgeConditions();
  EXPECT_EQ(hero.ConditionTurns(kSleep), 3);
  EXPECT_EQ(hero.Hp, 46);
  hero.AgeConditions();  // the third action: held longer than 2 turns, released
  EXPECT_FALSE(hero.HasCondition(kSleep));
  EXPECT_EQ(hero.ConditionTurns(kPoison), 4);
  EXPECT_EQ(hero.Hp, 39);
  for (int i = 0; i < 20; ++i) hero.AgeConditions();
  EXPECT_EQ(hero.Hp, 1);  // poison never kills
}

}  // namespace
