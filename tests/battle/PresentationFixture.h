/*
 * Builds the world the hero motion tests run in: four heroes sharing battler animation set kSet,
 * two battle animations of four frames each, four weapons, and a bow marked ranged. FakeHost
 * answers the motion code's questions from plain public fields and records every animation,
 * strike, skill and event call it receives. Each record is stamped with host.frame at the moment
 * of the call. Tests therefore bump host.frame before each StepHeroMotion, either by hand or
 * through Run.
 */
#pragma once
// Four heroes, a battler animation set, weapons with their strike data and a troop whose
// members are placed by hand, with a fake battle scene that records what the heroes'
// motions ask of it: the battle presentation tests' world.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/LGD_HeroMotion.h"
#include "party/HeroFixture.h"
#include "party/LGD_Monster.h"

namespace presentation {

// Weapons beyond the hero fixture's items.
enum : int32_t { kBow = 10, kDagger = 11, kSpear = 12 };
inline constexpr int32_t kSet = 1;
inline constexpr int32_t kSlashAnimation = 1;
inline constexpr int32_t kArrowAnimation = 2;

// One PlayAnimation call as received, with the host's frame at that moment added.
struct TAnimationCall {
  int32_t id;
  bool monsterSide;
  int32_t target;
  bool mirrored;
  int32_t frame;  // the step it came in
};

struct TStrikeCall {
  int32_t hand;
  int32_t turnTarget;
  int32_t frame;
};

// Reports no animation as playing and escape as always possible. The remaining answers come from
// the fields below, so a test steers the motion code by setting them between steps.
class FakeHost : public THeroMotionHost {
 public:
  bool AnimationPlaying(bool) const override { return false; }
  void PlayAnimation(int32_t id, bool monsterSide, int32_t target, bool mirrored) override {
    animations.push_back({id, monsterSide, target, mirrored, frame});
  }
  void LandStrike(TLcfgPlayerItem&, int32_t hand, int32_t turnTarget) override {
    strikes.push_back({hand, turnTarget, frame});
  }
  void ApplySkill(TLcfgPlayerItem&) override { skillFrames.push_back(frame); }
  void RunActionEvents(TLcfgPlayerItem&) override { eventFrames.push_back(frame); }
  void PlayAnimationSounds(int32_t, int32_t) override {}
  bool InterpreterBusy() const override { return busy; }
  int32_t Phase() const override { return phase; }
  bool CanEscape() const override { return true; }
  TBattleCondition Condition() const override { return condition; }
  int32_t PartySize() const override { return static_cast<int32_t>(heroesAlive.size()); }
  // at() throws std::out_of_range for a slot or position past the end of the vectors, instead of
  // reading out of bounds.
  bool HeroAlive(int32_t slot) const override { return heroesAlive.at(static_cast<size_t>(slot)); }
  int32_t TroopSize() const override { return static_cast<int32_t>(monsters.size()); }
  TBattlerSpot Monster(int32_t position) const override { return monsters.at(static_cast<size_t>(position)); }

  // Never advanced by the host itself: only tests and Run raise it, so it counts steps, not time.
  int32_t frame = 0;
  bool busy = false;
  int32_t phase = 0;
  TBattleCondition condition = bcNone;
  std::vector<bool> heroesAlive{true, true, true, true};
  // By default the troop is a single monster at position 0, which Attacker targets.
  std::vector<TBattlerSpot> monsters{{60, 110, 40, 40, true, true}};
  std::vector<TAnimationCall> animations;
  std::vector<TStrikeCall> strikes;
  std::vector<int32_t> skillFrames;
  std::vector<int32_t> eventFrames;
};

class PresentationFixture : public herotest::HeroFixture {
 protected:
  PresentationFixture() {
    scene = kUnitSceneBattle;
    dataBase.Heroes.Resize(4);
    dataBase.Heroes.Find(4)->Name = "Hero4";
    for (int32_t id = 1; id <= 4; ++id) dataBase.Heroes.Find(id)->BattlerAnimation = kSet;
    heroes.Reset();
    dataBase.BattlerAnimationSets.Resize(1);
    dataBase.BattlerAnimationSets.Find(kSet)->Speed = 20;
    dataBase.BattleAnimations.Resize(2);
    for (int32_t id = 1; id <= 2; ++id) {
      for (int i = 0; i < 4; ++i) dataBase.BattleAnimations.Find(id)->Frames.Append();
    }
    dataBase.Items.Resize(12);
    // Every weapon plays the slash animation except the bow, which plays the arrow animation.
    for (int32_t id : {int32_t{herotest::kSword}, int32_t{kBow}, int32_t{kDagger}, int32_t{kSpear}}) {
      TLcfItemItem& weapon = MakeItem(id, TItemKind::Weapon, 10, 0);
      weapon.Animation = id == kBow ? kArrowAnimation : kSlashAnimation;
    }
    // Goes through Data, which creates the bow's strike data for the set on first use.
    Data(kBow).Ranged = 1;
    Data(kBow).RangedSpeed = 2;
  }

  // The weapon's strike data for the set.
  TLcfCBADataItem& Data(int32_t itemId) {
    TLcfCBAData& data = dataBase.Items.Find(itemId)->AnimationData;
    // Creates the set's entry only when it is missing, so repeated calls return the same entry and
    // keep earlier edits.
    if (!data.Find(kSet)) data.GetOrCreate(kSet);
    return *data.Find(kSet);
  }

  // Hero 1 at home, attacking monster 0 with the weapons given.
  TLcfgPlayerItem& Attacker(int32_t first, int32_t second = 0) {
    TLcfgPlayerItem& hero = Hero(1);
    hero.Equipment[0] = static_cast<uint16_t>(first);
    hero.Equipment[1] = static_cast<uint16_t>(second);
    // Home and current position are both set, so a hero that returns home ends at (200, 100).
    hero.HomeX = hero.X = 200;
    hero.HomeY = hero.Y = 100;
    hero.Facing = 0;
    hero.Action.Kind = TLcfgUnitActItem::akBasic;
    hero.Action.BasicKind = 0;
    hero.Action.TargetKind = TLcfgUnitActItem::atOneMonster;
    hero.Action.TargetIndex = 0;
    return hero;
  }

  // Steps until the hero rests again (or the limit); the frame of each new motion.
  std::vector<std::pair<int32_t, int32_t>> Run(TLcfgPlayerItem& hero, int32_t limit = 2000) {
    std::vector<std::pair<int32_t, int32_t>> motions;
    while (host.frame < limit) {
      ++host.frame;
      const uint8_t before = hero.Motion;
      StepHeroMotion(hero, host);
      if (hero.Motion != before) motions.emplace_back(host.frame, hero.Motion);
      if (hero.Motion == hmIdle) break;
    }
    return motions;
  }

  FakeHost host;
};

}  // namespace presentation
