/*
 * Gives the battle tests a world in which every input is set by hand. FakeBattler answers each
 * stat and equipment query from a public field or map, and the fixture builds three attributes,
 * five conditions and seven skills in the database. The world's random hook takes values from the
 * draws queue in order. The constructor body runs after every member exists, so the database is
 * filled before hero and monster attach. rules sends each cue it raises into cues, so a test can
 * compare the whole sequence.
 */
#pragma once
// Battlers with parameters set by hand, a small database of attributes, conditions and
// skills, and a random source that hands out the draws a test lists, so that every
// expected number can be worked out on paper from the battle formulas.

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "battle/LGD_BattleRules.h"
#include "files/LD_DataBase.h"

namespace battletest {

// Attribute ids: a physical one with the default rates, a magical one with them, and a
// physical one whose rate C is negative.
enum : int32_t { kSlash = 1, kFire = 2, kOdd = 3 };
// Condition ids.
enum : int32_t { kDeath = 1, kPoison = 2, kSleep = 3, kRegen = 4, kStone = 5 };
// Skill ids.
enum : int32_t { kSpark = 1, kBlaze = 2, kCure = 3, kVenom = 4, kBreak = 5, kDrain = 6, kRaise = 7 };

// A battler whose queries read fields the test sets. An id missing from a rank map counts as rank
// 2, and one missing from the weapon condition or protection maps counts as 0.
class FakeBattler : public TLcfgUnitItem {
 public:
  explicit FakeBattler(bool hero) : hero_(hero) {}

  void DescribeField(int32_t, TCatalogVarData&, bool) override {}
  std::string GetName() const override { return hero_ ? "Hero" : "Monster"; }
  int32_t MaxHp() const override { return maxHp; }
  int32_t MaxSp() const override { return maxSp; }
  int32_t BaseAttack() const override { return attack; }
  int32_t BaseDefence() const override { return defence; }
  int32_t BaseSpirit() const override { return spirit; }
  int32_t BaseAgility() const override { return agility; }
  // Ranks 0 to 4 stand for A to E, so the fallback 2 picks rate C: an unlisted attribute scales
  // damage by the fixture's 100 %.
  int32_t AttributeRank(int32_t id) const override { return Find(attributeRanks, id, 2); }
  int32_t ConditionRank(int32_t id) const override { return Find(conditionRanks, id, 2); }
  bool WeaponHasAttribute(int32_t id) const override { return weaponAttributes.count(id) != 0; }
  int32_t WeaponConditionChance(int32_t id) const override { return Find(weaponConditions, id, 0); }
  bool WeaponRemovesConditions() const override { return weaponRemoves; }
  int32_t ArmourProtection(int32_t id) const override { return Find(protection, id, 0); }
  int32_t CriticalChance() const override { return critical; }
  int32_t HitRate() const override { return hit; }
  bool HasMightyGuard() const override { return mightyGuard; }
  bool IgnoresEvasion() const override { return ignoresEvasion; }
  bool PreventsCritical() const override { return preventsCritical; }
  bool RaisesEvasion() const override { return raisesEvasion; }
  bool IsHero() const override { return hero_; }

  // Sets the basic action that the defending cases rely on; Action.Reset() clears it again.
  void Defend() {
    Action.Kind = TLcfgUnitActItem::akBasic;
    Action.BasicKind = 2;
  }

  // The worked losses in the tables assume these defaults. HP 99999 keeps any single loss, capped
  // at 9999, from killing.
  int32_t maxHp = 99999, maxSp = 500;
  int32_t attack = 100, defence = 40, spirit = 40, agility = 50;
  int32_t critical = 0, hit = 90;
  bool mightyGuard = false, ignoresEvasion = false, preventsCritical = false, raisesEvasion = false;
  bool weaponRemoves = false;
  std::map<int32_t, int32_t> attributeRanks, conditionRanks, weaponConditions, protection;
  std::set<int32_t> weaponAttributes;

 private:
  static int32_t Find(const std::map<int32_t, int32_t>& map, int32_t id, int32_t otherwise) {
    const auto it = map.find(id);
    return it == map.end() ? otherwise : it->second;
  }
  bool hero_;
};

// Sizes the flag block and its count to size, then sets the byte at id − 1 for each listed id. Ids
// are one-based, so {kPoison} with size 5 sets byte 1 of five.
inline void SetFlags(TBlockData& block, int32_t& count, const std::vector<int32_t>& ids, int32_t size) {
  count = size;
  block.Resize(size);
  for (int32_t id : ids) block.Set<uint8_t>(id - 1, 1);
}

class BattleFixture : public testing::Test {
 protected:
  // hero and monster attach only after the database is built; both start at full HP and at 100 of
  // 500 SP.
  BattleFixture() {
    world.sceneIndex = [] { return kUnitSceneBattle; };
    // Every random number the rules ask for goes through Draw, so a test must list each one it
    // expects.
    world.random = [this](int32_t n) { return Draw(n); };
    MakeAttributes();
    MakeConditions();
    MakeSkills();
    hero.Attach(&world);
    monster.Attach(&world);
    for (FakeBattler* unit : {&hero, &monster}) {
      unit->Hp = unit->MaxHp();
      unit->Sp = 100;
    }
  }

  // The next listed draw; every draw must be listed, and be one the call could give.
  int32_t Draw(int32_t n) {
    // An unlisted draw fails the test but still returns 0, so the rest of the case runs and
    // reports its own mismatches.
    if (draws.empty()) {
      ADD_FAILURE() << "a random number 0.." << n - 1 << " was drawn that the test did not list";
      return 0;
    }
    const int32_t value = draws.front();
    draws.pop_front();
    EXPECT_LT(value, n) << "listed draw out of range";
    return value;
  }

  // Each attribute gets rates 300, 200, 100, 50 and 0 for ranks A to E. kOdd then has rate C −50,
  // which is the rate it uses when its rank is left unlisted.
  void MakeAttributes() {
    dataBase.Attributes.Resize(3);
    const int32_t rates[] = {300, 200, 100, 50, 0};
    for (int32_t id = 1; id <= 3; ++id) {
      TLcfAttribItem& a = *dataBase.Attributes.Find(id);
      a.Kind = id == kFire ? TAttributeKind::Magical : TAttributeKind::Physical;
      a.RateA = rates[0], a.RateB = rates[1], a.RateC = rates[2], a.RateD = rates[3], a.RateE = rates[4];
    }
    dataBase.Attributes.Find(kOdd)->RateC = -50;
  }

  // Priorities rise with the id, and every condition made here has rank rates 100, 80, 60, 30 and
  // 0 for A to E.
  TLcfStatusItem& MakeCondition(int32_t id, uint8_t restriction) {
    TLcfStatusItem& c = *dataBase.Conditions.Find(id);
    c.Priority = 10 + id;
    c.Restriction = restriction;
    c.Persistence = 1;
    c.RateA = 100, c.RateB = 80, c.RateC = 60, c.RateD = 30, c.RateE = 0;
    return c;
  }

  void MakeConditions() {
    dataBase.Conditions.Resize(5);
    MakeCondition(kDeath, 1).Priority = 100;
    TLcfStatusItem& poison = MakeCondition(kPoison, 0);
    poison.HoldTurns = 1000;
    poison.HpChangePercent = 10;
    poison.HpChangePoints = 2;
    poison.HpChangeKind = 0;  // loses
    TLcfStatusItem& sleep = MakeCondition(kSleep, 1);
    sleep.HoldTurns = 2;
    // After 2 held turns, sleep ends at a roll below 100; damage ends it at a roll below 50.
    sleep.RecoveryChance = 100;
    sleep.RecoveryOnDamage = 50;
    TLcfStatusItem& regen = MakeCondition(kRegen, 0);
    regen.HoldTurns = 1000;
    regen.HpChangePoints = 7;
    regen.HpChangeKind = 1;  // heals
    regen.SpChangePoints = 3;
    regen.SpChangeKind = 0;  // loses
    MakeCondition(kStone, 1);
  }

  // With hit rate 100 and no influence or variance, a skill's effect is just its power until the
  // caller sets more.
  TLcfSkillItem& MakeSkill(int32_t id, TSkillScope scope, int32_t power) {
    TLcfSkillItem& s = *dataBase.Skills.Find(id);
    s.Scope = scope;
    s.Power = power;
    s.HitRate = 100;
    s.AttackInfluence = s.SpiritInfluence = s.Variance = 0;  // the record's defaults are 0, 3 and 4
    return s;
  }

  void MakeSkills() {
    dataBase.Skills.Resize(7);
    TLcfSkillItem& spark = MakeSkill(kSpark, TSkillScope::OneEnemy, 50);  // the worked example: 50 + 40 × 3 / 40
    spark.SpiritInfluence = 3;
    spark.Variance = 4;
    spark.IgnoreDefence = 1;
    spark.AffectsHp = 1;
    TLcfSkillItem& blaze = MakeSkill(kBlaze, TSkillScope::AllEnemies, 50);
    blaze.AttackInfluence = 10;
    blaze.AffectsHp = 1;
    SetFlags(blaze.Attributes, blaze.AttributeCount, {kFire}, 3);
    TLcfSkillItem& cure = MakeSkill(kCure, TSkillScope::OneAlly, 30);
    cure.AffectsHp = 1;
    TLcfSkillItem& venom = MakeSkill(kVenom, TSkillScope::OneEnemy, 0);
    venom.HitRate = 70;
    SetFlags(venom.Conditions, venom.ConditionCount, {kPoison}, 5);
    TLcfSkillItem& shatter = MakeSkill(kBreak, TSkillScope::OneEnemy, 20);
    shatter.AffectsDefence = 1;
    shatter.LowersResistance = 1;
    shatter.IgnoreDefence = 1;
    SetFlags(shatter.Attributes, shatter.AttributeCount, {kSlash}, 3);
    TLcfSkillItem& drain = MakeSkill(kDrain, TSkillScope::OneEnemy, 40);
    drain.AffectsHp = 1;
    drain.AbsorbDamage = 1;
    drain.IgnoreDefence = 1;
    TLcfSkillItem& raise = MakeSkill(kRaise, TSkillScope::OneAlly, 0);
    SetFlags(raise.Conditions, raise.ConditionCount, {kDeath}, 5);
  }

  // world is built from dataBase, and rules from world and cues, so these members must stay
  // declared in this order.
  TLctDataBase dataBase;
  TUnitWorld world{dataBase};
  std::deque<int32_t> draws;
  std::vector<TBattleCue> cues;
  // Each test's rules start in bcNone; the sink ignores which battler raised the cue.
  TBattleRules rules{world, bcNone, TBattleCueSink{[this](TBattleCue cue, const TLcfgUnitItem&) { cues.push_back(cue); }}};
  FakeBattler hero{true};
  FakeBattler monster{false};
};

}  // namespace battletest
