// Heroes acting out their actions: approach, strike and return timing for each kind of
// movement, the number of strikes with two weapons, double attacks and combos, ranged
// weapons' projectiles, damage giving way to the saved motion, and the victory pose.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "battle/PresentationFixture.h"

namespace presentation {
namespace {

using Motions = std::vector<std::pair<int32_t, int32_t>>;

class HeroMotionTest : public PresentationFixture {};

TEST_F(HeroMotionTest, ApproachStrikeAndReturnTimingByMovement) {
  // Frames: approach 12 steps of 2 counter units (arrival on the 13th), the strike at
  // counter 60 (30 frames later), the return from counter 25 to 51 (13 frames), rest.
  struct Case {
    int32_t movement;
    Motions motions;
    int32_t strikeFrame;
    std::pair<int32_t, int32_t> midApproach;  // position after 6 frames (counter 12)
  };
  const Case cases[] = {
      {0, {{1, hmFirstHand}, {31, hmRest}, {32, hmIdle}}, 31, {200, 100}},
      {1, {{13, hmFirstHand}, {43, hmReturn}, {56, hmRest}, {57, hmIdle}}, 43, {200 - 288 / 25, 100}},
      {2, {{13, hmFirstHand}, {43, hmReturn}, {56, hmRest}, {57, hmIdle}}, 43, {189, 100 - 15}},
      // To the target's right edge (60 + 20) and its y: 200 - 120 * 12 / 25, 100 + 10 * 12 / 25.
      {3, {{13, hmFirstHand}, {43, hmReturn}, {56, hmRest}, {57, hmIdle}}, 43, {143, 104}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movement);
    host = FakeHost{};
    Data(herotest::kSword).Movement = c.movement;
    TLcfgPlayerItem& hero = Attacker(herotest::kSword);
    StartHeroMotion(hero, host);
    Motions seen;
    for (int frame = 1; frame <= 6; ++frame) {
      ++host.frame;
      const uint8_t before = hero.Motion;
      StepHeroMotion(hero, host);
      if (hero.Motion != before) seen.emplace_back(host.frame, hero.Motion);
    }
    if (c.movement > 0) {
      EXPECT_EQ(std::make_pair(hero.X, hero.Y), c.midApproach);
    }
    const Motions rest = Run(hero);
    seen.insert(seen.end(), rest.begin(), rest.end());
    EXPECT_EQ(seen, c.motions);
    ASSERT_EQ(host.strikes.size(), 1u);
    EXPECT_EQ(host.strikes[0].frame, c.strikeFrame);
    EXPECT_EQ(host.strikes[0].hand, 0);
    ASSERT_EQ(host.animations.size(), 1u);  // the sword's animation on monster 0 at arrival
    EXPECT_EQ(host.animations[0].id, kSlashAnimation);
    EXPECT_TRUE(host.animations[0].monsterSide);
    EXPECT_EQ(host.animations[0].target, 0);
    EXPECT_EQ(host.animations[0].frame, c.motions[0].first);
    EXPECT_EQ(host.eventFrames, std::vector<int32_t>{c.strikeFrame});
    EXPECT_EQ(std::make_pair(hero.X, hero.Y), std::make_pair(200, 100));
  }
}

TEST_F(HeroMotionTest, JumpLiftPeaksMidway) {
  EXPECT_EQ(JumpLift(0), 0);
  EXPECT_EQ(JumpLift(12), 15);  // trunc(16 × sin256[61])
  EXPECT_EQ(JumpLift(24), 2);   // trunc(16 × sin256[122])
}

TEST_F(HeroMotionTest, StrikeCountWithTwoWeaponsDoubleAttacksAndCombos) {
  struct Case {
    const char* name;
    int32_t first, second;
    int32_t attacks;
    bool attackTwice, twoWeapons, combo;
    std::vector<int32_t> hands;
  };
  const std::vector<int32_t> six(6, 0), eighteen(18, 0);
  const Case cases[] = {
      {"one sword", herotest::kSword, 0, 0, false, false, false, {0}},
      {"attacks 2, twice", herotest::kSword, 0, 2, true, false, false, six},
      {"attacks 2, twice, combo 3", herotest::kSword, 0, 2, true, false, true, eighteen},
      {"two weapons", herotest::kSword, kDagger, 0, false, true, false, {0, 1}},
      {"second hand only", 0, kDagger, 0, false, true, false, {1}},
  };
  dataBase.BattleSystem.Commands.Find(1)->Type = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = FakeHost{};
    Data(herotest::kSword).Attacks = c.attacks;
    dataBase.Items.Find(herotest::kSword)->AttackTwice = c.attackTwice ? 1 : 0;
    TLcfgPlayerItem& hero = Attacker(c.first, c.second);
    hero.TwoWeapons = c.twoWeapons ? 1 : 0;
    hero.LastCommand = 1;
    hero.ComboCommand = c.combo ? 1 : 0;
    hero.ComboCount = 3;
    StartHeroMotion(hero, host);
    Run(hero);
    std::vector<int32_t> hands;
    for (const TStrikeCall& strike : host.strikes) hands.push_back(strike.hand);
    EXPECT_EQ(hands, c.hands);
    // One animation on the target per strike, none for the rest.
    EXPECT_EQ(host.animations.size(), c.hands.size());
    EXPECT_EQ(hero.Motion, hmIdle);
  }
}

TEST_F(HeroMotionTest, RangedWeaponFliesItsProjectile) {
  struct Case {
    int32_t trajectory;
    int32_t animationFrame;             // the hand's animation on the target
    std::pair<int32_t, int32_t> atHalf;  // projectile at counter 60
  };
  // Straight: 200 + (60 - 200) × 60 / 120, 100 + 10 × 60 / 120. There and back: at the
  // aim point's x at half time, the arc's height trunc(70.18 × sin256[127] / 2) = 0.
  const Case cases[] = {{0, 61, {130, 105}}, {1, 31, {60, 105}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trajectory);
    host = FakeHost{};
    dataBase.Items.Find(kBow)->RangedTrajectory = c.trajectory;
    TLcfgPlayerItem& hero = Attacker(kBow);
    StartHeroMotion(hero, host);
    ++host.frame;
    StepHeroMotion(hero, host);  // no movement: arrives at once, counter 0
    ASSERT_EQ(hero.Motion, hmFirstHand);
    EXPECT_EQ(hero.ProjectileFrames, 120);
    EXPECT_TRUE(host.animations.empty());  // a ranged weapon's animation waits for the flight
    while (hero.AnimCounter < 60) {
      ++host.frame;
      StepHeroMotion(hero, host);
    }
    EXPECT_EQ(std::make_pair(hero.ProjectileX[0], hero.ProjectileY[0]), c.atHalf);
    Run(hero);
    ASSERT_EQ(host.animations.size(), 1u);
    EXPECT_EQ(host.animations[0].id, kArrowAnimation);
    EXPECT_EQ(host.animations[0].frame, c.animationFrame);
    ASSERT_EQ(host.strikes.size(), 1u);
    EXPECT_EQ(host.strikes[0].frame, 61);  // the flight ends at counter 120
  }
}

TEST_F(HeroMotionTest, InTurnWeaponPassesOverFallenMonsters) {
  dataBase.Items.Find(kBow)->RangedTarget = 3;
  host.monsters = {{60, 80, 40, 40, true, true}, {60, 120, 40, 40, true, false}, {100, 100, 40, 40, true, true}};
  TLcfgPlayerItem& hero = Attacker(kBow);
  StartHeroMotion(hero, host);
  Run(hero);
  std::vector<int32_t> targets;
  for (const TStrikeCall& strike : host.strikes) targets.push_back(strike.turnTarget);
  EXPECT_EQ(targets, (std::vector<int32_t>{0, 2}));
}

TEST_F(HeroMotionTest, DamageGivesWayToTheSavedMotion) {
  struct Case {
    uint8_t saved;
    uint8_t after;
  };
  for (const Case& c : {Case{hmReturn, hmReturn}, Case{hmSkill, hmSkill}, Case{hmIdle, hmRest}, Case{hmDefend, hmRest}}) {
    SCOPED_TRACE(int(c.saved));
    TLcfgPlayerItem& hero = Attacker(herotest::kSword);
    hero.Motion = hmDamage;
    hero.AnimCounter = 0;
    hero.SavedMotion = c.saved;
    for (int frame = 1; frame < 30; ++frame) StepHeroMotion(hero, host);
    EXPECT_EQ(hero.Motion, hmDamage);
    EXPECT_EQ(hero.PoseFrame, 2);  // 0, 1, 2, 2 by twenty counter units
    StepHeroMotion(hero, host);    // counter 60: the pose has finished
    EXPECT_EQ(hero.Motion, c.after);
    EXPECT_EQ(hero.AnimCounter, 0);
  }
}

TEST_F(HeroMotionTest, VictoryPoseForTheLivingAndStillnessWhileEventsRun) {
  TLcfgPlayerItem& living = Hero(1);
  TLcfgPlayerItem& dead = Hero(2);
  dead.AddCondition(herotest::kDeath);
  dead.Motion = hmDead;
  host.busy = true;
  StepHeroMotion(living, host);
  EXPECT_EQ(living.AnimCounter, 0);
  host.busy = false;
  host.phase = kBattlePhaseVictory;
  for (int frame = 0; frame < 25; ++frame) {
    StepHeroMotion(living, host);
    StepHeroMotion(dead, host);
  }
  EXPECT_EQ(living.Motion, hmVictory);
  EXPECT_EQ(HeroPose(living), hpVictory);
  EXPECT_EQ(dead.Motion, hmDead);
  EXPECT_EQ(HeroPose(dead), hpDead);
}

TEST_F(HeroMotionTest, ConditionsChooseThePose) {
  struct Case {
    int32_t condition;
    uint8_t saved;
    uint8_t motion;
  };
  const Case cases[] = {{herotest::kDeath, hmReturn, hmDead}, {herotest::kPoison, hmReturn, hmCondition},
                        {0, hmReturn, hmReturn},                {0, hmSecondHand, hmSecondHand},
                        {0, hmSkill, hmRest}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.saved));
    TLcfgPlayerItem& hero = Hero(3);
    hero.RecoverAll();
    if (c.condition) hero.AddCondition(c.condition);
    hero.SavedMotion = c.saved;
    RefreshHeroPose(hero);
    EXPECT_EQ(hero.Motion, c.motion);
  }
}

TEST_F(HeroMotionTest, SelectHandTurnsTheTargetToTheWeaponsReach) {
  TLcfgPlayerItem& hero = Attacker(kSpear, herotest::kSword);
  dataBase.Items.Find(kSpear)->AttackAll = 1;
  Data(kSpear).Attacks = 2;
  EXPECT_TRUE(SelectHand(hero, 0));
  EXPECT_EQ(hero.Action.TargetKind, TLcfgUnitActItem::atAllMonsters);
  EXPECT_EQ(hero.Attacks, 2);
  EXPECT_TRUE(SelectHand(hero, 1));
  EXPECT_EQ(hero.Action.TargetKind, TLcfgUnitActItem::atOneMonster);
  hero.Equipment[0] = 0;
  EXPECT_FALSE(SelectHand(hero, 0));  // the second hand holds the only weapon
  hero.Equipment[1] = 0;
  EXPECT_TRUE(SelectHand(hero, 0));  // bare hands strike with the first
}

}  // namespace
}  // namespace presentation
