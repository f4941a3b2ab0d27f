// Medicine used in battle, on the fixture's heroes (level 1: 60 HP, 12 SP).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "battle/LGD_BattleRules.h"
#include "party/HeroFixture.h"

namespace {

using namespace herotest;

// Runs medicine on HeroFixture's real heroes in the battle scene, with hero 1 as the only member.
class BattleItemsTest : public HeroFixture {
 protected:
  BattleItemsTest() {
    scene = kUnitSceneBattle;
    party.AddMember(1);
  }
  // Built without a cue sink, unlike the battle fixture's rules.
  TBattleRules rules{world, bcNone};
};

// One medicine use: the item's fields, then the hero's state before the use, then the HP, SP and
// poison expected after it.
struct MedicineCase {
  std::string name;
  int32_t hpPercent = 0, hpPoints = 0, spPercent = 0, spPoints = 0;
  bool deadOnly = false;
  std::vector<uint8_t> conditions = {};  // the item's condition set, by id − 1
  bool dead = false;
  bool poisoned = false;
  int32_t hp = 0, sp = 0;  // expected
  bool stillPoisoned = false;
};

// Each starts from 10 HP and 0 SP, or dead.
const MedicineCase kMedicineCases[] = {
    {.name = "points", .hpPoints = 30, .hp = 40},
    {.name = "percent and points: 60 × 50 % + 5", .hpPercent = 50, .hpPoints = 5, .hp = 45},
    {.name = "never past the maximum", .hpPoints = 999, .hp = 60},
    {.name = "SP: 12 × 50 % + 1", .spPercent = 50, .spPoints = 1, .hp = 10, .sp = 7},
    {.name = "revival: 1 HP, then 60 × 10 % − 1 more", .hpPercent = 10, .deadOnly = true, .conditions = {1},
     .dead = true, .hp = 6},
    {.name = "a dead-only item passes over the living", .hpPercent = 10, .deadOnly = true, .conditions = {1},
     .hp = 10},
    {.name = "healing does not raise the dead", .hpPoints = 30, .dead = true, .hp = 0},
    {.name = "cures its conditions", .conditions = {0, 1}, .poisoned = true, .hp = 10},
    {.name = "leaves other conditions", .hpPoints = 1, .poisoned = true, .hp = 11, .stillPoisoned = true},
};

TEST_F(BattleItemsTest, MedicineHealsRevivesAndCures) {
  TLcfgPlayerItem& hero = Hero(1);
  ASSERT_EQ(hero.MaxHp(), 60);
  ASSERT_EQ(hero.MaxSp(), 12);
  // Every case reuses one potion record and one hero, so each field that the cases vary is written
  // again here.
  for (const MedicineCase& c : kMedicineCases) {
    SCOPED_TRACE(c.name);
    TLcfItemItem& potion = *dataBase.Items.Find(kPotion);
    potion.HpPercent = c.hpPercent;
    potion.HpPoints = c.hpPoints;
    potion.SpPercent = c.spPercent;
    potion.SpPoints = c.spPoints;
    potion.DeadOnly = c.deadOnly;
    potion.Uses = 1;
    SetBlock(potion.ConditionSet, potion.ConditionSetCount, c.conditions);
    // RecoverAll comes first so that the 10 HP and 0 SP set next are not overwritten.
    hero.RecoverAll();
    hero.Hp = 10;
    hero.Sp = 0;
    if (c.dead) hero.AddCondition(kDeath);
    if (c.poisoned) hero.AddCondition(kPoison);
    // One potion with one use, so the check after the call expects the use to take it from the
    // party.
    party.AddItem(kPotion, 1);

    rules.UseMedicine(kPotion, {&hero});
    EXPECT_EQ(hero.Hp, c.hp);
    EXPECT_EQ(hero.Sp, c.sp);
    EXPECT_EQ(hero.HasCondition(kPoison), c.stillPoisoned);
    EXPECT_EQ(party.ItemCount(kPotion), 0) << "one use consumed";
  }
}

TEST_F(BattleItemsTest, ItemsTheDatabaseLacksOrOfOtherKindsDoNothing) {
  TLcfgPlayerItem& hero = Hero(1);
  hero.Hp = 10;
  party.AddItem(kSword, 1);
  // An id past the database, id 0 with a null target, and a weapon all leave HP and the sword
  // count as they were.
  rules.UseMedicine(99, {&hero});
  rules.UseMedicine(0, {&hero, nullptr});
  rules.UseMedicine(kSword, {&hero});
  EXPECT_EQ(hero.Hp, 10);
  EXPECT_EQ(party.ItemCount(kSword), 1);
}

}  // namespace
