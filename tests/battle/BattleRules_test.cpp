// Action resolution worked out on paper: physical hits with evasion, critical hits, charge,
// defending, rows and variance; attribute factors; skills; condition infliction against
// rank and armour; condition ageing; escape. Each row lists the random draws it consumes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BattleFixture.h"
#include "party/LGD_Attributes.h"
#include "state/Random.h"

// Inside the fixture's namespace, so that its condition ids are found before those of
// other fixtures that a batch of test files brings into view.
namespace battletest {
namespace {

// Each test gets a fresh fixture, so database edits and leftover draws do not carry over.
class BattleRulesTest : public BattleFixture {};

// One physical strike. The numeric defaults match FakeBattler's, so a row states only what it
// changes.
struct HitCase {
  std::string name;
  TBattleCondition condition = bcNone;
  bool heroAttacks = false;  // a hero strikes a monster; else a monster strikes a hero
  int32_t attackerRow = 0;
  int32_t targetRow = 0;
  int32_t attack = 100;
  int32_t defence = 40;
  int32_t critical = 0;
  bool charged = false;
  bool defending = false;
  bool mightyGuard = false;
  bool raisesEvasion = false;
  bool ignoresEvasion = false;
  bool oneHand = false;  // a hero's one-hand strike at a single monster
  int32_t targetAgility = 50;
  std::vector<int32_t> draws;  // miss roll, critical roll, variance, success, release
  int32_t loss = 0;
  bool hits = true;
};

// Monster attack 100 on a hero of defence 40: miss chance 10 %, base 100 / 2 − 40 / 4 = 40,
// variance v = 16 (−8 .. +8).
const HitCase kHitCases[] = {
    {.name = "plain, lowest variance", .draws = {9999, 9999, 0, 0, 0}, .loss = 32},
    {.name = "plain, highest variance", .draws = {9999, 9999, 16, 0, 0}, .loss = 48},
    {.name = "critical triples before variance (v 48)", .critical = 50, .draws = {9999, 4999, 24, 0, 0}, .loss = 120},
    {.name = "critical roll just above the chance", .critical = 50, .draws = {9999, 5000, 8, 0, 0}, .loss = 40},
    {.name = "charged doubles (v 32)", .charged = true, .draws = {9999, 9999, 16, 0, 0}, .loss = 80},
    {.name = "critical wins over charge", .critical = 50, .charged = true, .draws = {9999, 0, 24, 0, 0}, .loss = 120},
    {.name = "defence above attack: no variance, 0 damage", .attack = 10, .defence = 100, .draws = {9999, 9999, 0, 0},
     .loss = 0},
    {.name = "defending halves", .defending = true, .draws = {9999, 9999, 8, 0, 0}, .loss = 20},
    {.name = "mighty guard quarters", .defending = true, .mightyGuard = true, .draws = {9999, 9999, 8, 0, 0}, .loss = 10},
    {.name = "back row: miss 35 %, damage 3/4 (v 12)", .targetRow = 1, .draws = {3500, 9999, 6, 0, 0}, .loss = 30},
    {.name = "back row evades", .targetRow = 1, .draws = {3499}, .loss = 0, .hits = false},
    {.name = "surround exposes the front row", .condition = bcSurround, .draws = {9999, 9999, 6, 0, 0}, .loss = 30},
    {.name = "back attack shelters the back row", .condition = bcBackAttack, .targetRow = 1,
     .draws = {9999, 9999, 8, 0, 0}, .loss = 40},
    {.name = "back attack exposes the front row", .condition = bcBackAttack, .draws = {9999, 9999, 6, 0, 0}, .loss = 30},
    {.name = "evasive armour adds 25", .raisesEvasion = true, .draws = {3499}, .loss = 0, .hits = false},
    {.name = "ignoring evasion keeps the row's damage cut", .targetRow = 1, .raisesEvasion = true,
     .ignoresEvasion = true, .draws = {1000, 9999, 6, 0, 0}, .loss = 30},
    {.name = "twice the agility: miss 15 %", .targetAgility = 100, .draws = {1499}, .loss = 0, .hits = false},
    {.name = "twice the agility, roll at 15 %", .targetAgility = 100, .draws = {1500, 9999, 8, 0, 0}, .loss = 40},
    {.name = "hero in the front row strikes 5/4 (v 20)", .heroAttacks = true, .draws = {9999, 9999, 10, 0, 0},
     .loss = 50},
    {.name = "hero in the back row strikes plainly", .heroAttacks = true, .attackerRow = 1,
     .draws = {9999, 9999, 8, 0, 0}, .loss = 40},
    {.name = "hero's back-row strike in a back attack", .condition = bcBackAttack, .heroAttacks = true,
     .attackerRow = 1, .draws = {9999, 9999, 10, 0, 0}, .loss = 50},
    {.name = "one-hand strike: a back attack exposes the monsters as a front row (miss 35 %, 3/4)",
     .condition = bcBackAttack, .heroAttacks = true, .oneHand = true, .draws = {3500, 9999, 6, 0, 0}, .loss = 30},
    {.name = "one-hand strike in a normal battle: monsters stand unexposed", .heroAttacks = true, .oneHand = true,
     .draws = {9999, 9999, 10, 0, 0}, .loss = 50},
    {.name = "damage is capped at 9999 after critical and variance", .attack = 9999, .defence = 1, .critical = 100,
     .draws = {9999, 0, 2999, 0, 0}, .loss = 9999},
};

// The miss and critical rolls are out of 10000, and a roll below the chance × 100 counts: at 35 %,
// 3499 misses and 3500 hits. The variance roll runs 0 to v and adds roll − v / 2, so v 16 with
// roll 16 gives 40 − 8 + 16 = 48. A miss stops after its first roll, and zero damage skips the
// variance roll.
TEST_F(BattleRulesTest, PhysicalHitsFollowTheFormulas) {
  for (const HitCase& c : kHitCases) {
    SCOPED_TRACE(c.name);
    // Fresh battlers for each row on the shared world, so every draw still comes from the
    // fixture's queue; heroAttacks decides each one's side.
    FakeBattler attacker{c.heroAttacks}, target{!c.heroAttacks};
    for (FakeBattler* unit : {&attacker, &target}) {
      unit->Attach(&world);
      unit->Hp = unit->MaxHp();
    }
    attacker.attack = c.attack;
    attacker.critical = c.critical;
    attacker.Charged = c.charged;
    attacker.ignoresEvasion = c.ignoresEvasion;
    attacker.Row = c.attackerRow;
    target.defence = c.defence;
    target.Row = c.targetRow;
    target.mightyGuard = c.mightyGuard;
    target.raisesEvasion = c.raisesEvasion;
    target.agility = c.targetAgility;
    if (c.defending) target.Defend();
    draws.assign(c.draws.begin(), c.draws.end());
    // A new rules object per row carries the row's battle condition; it has no cue sink.
    TBattleRules battle{world, c.condition};
    battle.oneHandSingleTarget = c.oneHand;

    EXPECT_EQ(battle.PhysicalHit(attacker, target), c.hits);
    EXPECT_EQ(target.MaxHp() - target.Hp, c.loss);
    // A hit uses up the charge; a miss leaves it as it was.
    EXPECT_EQ(attacker.Charged, c.hits ? 0 : c.charged);
    // Draw already fails on an unlisted draw; this check catches listed draws left unused.
    EXPECT_TRUE(draws.empty()) << draws.size() << " listed draws left";
  }
}

TEST_F(BattleRulesTest, PhysicalHitMissesAndCriticalsAreCued) {
  draws = {999};  // 9.99 % < 10 %
  EXPECT_FALSE(rules.PhysicalHit(monster, hero));
  EXPECT_EQ(cues, (std::vector<TBattleCue>{TBattleCue::Evasion, TBattleCue::Miss}));

  cues.clear();
  hero.critical = 100;
  draws = {9999, 0, 48, 0, 0};  // a hero's hit of 50 tripled: 150, v 60
  EXPECT_TRUE(rules.PhysicalHit(hero, monster));
  EXPECT_EQ(cues, (std::vector<TBattleCue>{TBattleCue::Critical, TBattleCue::EnemyHurt}));
  // 150 − 60 / 2 + 48 = 168.
  EXPECT_EQ(monster.MaxHp() - monster.Hp, 168);
}

TEST_F(BattleRulesTest, NoCriticalAgainstOwnKindOrCriticalProofArmour) {
  FakeBattler other{false};
  other.Attach(&world);
  monster.critical = 100;
  // A monster gets no critical chance against another monster, but keeps its 100 against the hero.
  EXPECT_EQ(rules.CriticalPercent(monster, other), 0);
  EXPECT_EQ(rules.CriticalPercent(monster, hero), 100);
  hero.preventsCritical = true;
  EXPECT_EQ(rules.CriticalPercent(monster, hero), 0);
}

TEST_F(BattleRulesTest, ATargetThatCannotActNeverEvades) {
  hero.AddCondition(kStone);
  hero.agility = 999;
  EXPECT_EQ(rules.MissChance(monster, hero), 0.0);
  draws = {0, 9999, 8, 0, 0, 99};  // the last: stone's release-by-damage roll
  // The first listed roll, 0, would miss at any chance above zero, so this hit shows the chance is
  // 0.
  EXPECT_TRUE(rules.PhysicalHit(monster, hero));
  EXPECT_EQ(hero.MaxHp() - hero.Hp, 40);
  EXPECT_TRUE(hero.HasCondition(kStone));
}

TEST_F(BattleRulesTest, AFixedSeedGivesTheSameStrike) {
  // Seed 42 draws 3179 (hit: 1000 is not above it), 8774, then the variance roll: 3 of 17
  // (35 damage), or 10 of 49 when the strike is critical (120 + 10 − 24 = 106).
  for (const auto& [critical, loss] : {std::pair{0, 35}, std::pair{90, 106}}) {
    // A new generator from seed 42 on each pass gives both strikes the same rolls. It replaces the
    // queue, so no draws are listed.
    TRandom random{42};
    world.random = [&random](int32_t n) { return random.Random(n); };
    hero.Hp = hero.MaxHp();
    monster.critical = critical;
    EXPECT_TRUE(rules.PhysicalHit(monster, hero));
    EXPECT_EQ(hero.MaxHp() - hero.Hp, loss) << "critical chance " << critical;
  }
}

TEST_F(BattleRulesTest, WeaponConditionsAreInflictedOrRemoved) {
  hero.weaponConditions = {{kPoison, 100}};
  monster.conditionRanks = {{kPoison, 0}};
  draws = {9999, 9999, 10, 0, 0, 99};  // the last: the poison roll, below rank A's 100 %
  EXPECT_TRUE(rules.PhysicalHit(hero, monster));
  EXPECT_TRUE(monster.HasCondition(kPoison));

  // With weaponRemoves set, the same 100 % strips poison instead of adding it.
  hero.weaponRemoves = true;
  draws = {9999, 9999, 10, 0, 0, 99, 99};  // poison's release-by-damage roll, then the weapon's 100 %
  EXPECT_TRUE(rules.PhysicalHit(hero, monster));
  EXPECT_FALSE(monster.HasCondition(kPoison));
  EXPECT_TRUE(draws.empty());
}

// A set of attribute ids and the target's ranks, with the factor expected for a base of 80.
struct AttributeCase {
  std::string name;
  std::vector<int32_t> set;
  std::map<int32_t, int32_t> ranks;
  int64_t expected;
};

const AttributeCase kAttributeCases[] = {
    {"no attribute", {}, {}, 80},
    {"physical rank C", {kSlash}, {}, 80},
    {"physical rank A", {kSlash}, {{kSlash, 0}}, 240},
    {"the highest physical rate counts", {kSlash, kOdd}, {{kSlash, 3}, {kOdd, 0}}, 240},
    {"physical E with magical A", {kSlash, kFire}, {{kSlash, 4}, {kFire, 0}}, 0},
    {"physical −50 with magical 200", {kOdd, kFire}, {{kFire, 1}}, -40},
    {"physical 200 with magical 50", {kSlash, kFire}, {{kSlash, 1}, {kFire, 3}}, 80},
    {"magical alone, rank D", {kFire}, {{kFire, 3}}, 40},
    {"a rank outside A to E gives 0", {kSlash}, {{kSlash, 7}}, 0},
    {"an attribute the database lacks is passed over", {kSlash, 9}, {}, 80},
};

TEST_F(BattleRulesTest, AttributeFactor) {
  for (const AttributeCase& c : kAttributeCases) {
    SCOPED_TRACE(c.name);
    monster.attributeRanks = c.ranks;
    const auto inSet = [&](int32_t id) { return std::find(c.set.begin(), c.set.end(), id) != c.set.end(); };
    // The factor scales 80 by the chosen rate. Rank A's 300 % gives 240. kSlash at rank 3 (50 %)
    // beside kOdd at rank 0 (300 %) also gives 240, since the higher physical rate counts.
    EXPECT_EQ(AttributeFactor(dataBase, 80, monster, inSet), c.expected);
  }
  // A lowered resistance moves rank C to B.
  monster.attributeRanks.clear();
  ASSERT_TRUE(monster.ShiftAttributeDown(kSlash));
  // Rank B's 200 % of 80.
  EXPECT_EQ(AttributeFactor(dataBase, 80, monster, [](int32_t id) { return id == kSlash; }), 160);
}

struct SkillCase {
  std::string name;
  int32_t skill;
  bool onHero;  // the caster is the other side, or the hero itself for ally skills
  int32_t fireRank = 2;
  bool defending = false;
  std::vector<int32_t> draws;  // variance, success, release
  int32_t hpChange;
};

// Spark's 53 has v 21, so roll 21 gives 53 − 10 + 21 = 64. Skills without variance list no
// variance roll, which is why Blaze lists only two draws. Blaze on fire rank A is 90 × 300 % =
// 270.
const SkillCase kSkillCases[] = {
    {"50 + spirit 40 × 3 / 40 = 53, v 21, top", kSpark, false, 2, false, {21, 0, 0}, -64},
    {"53 at the middle of its variance", kSpark, false, 2, false, {10, 0, 0}, -53},
    {"50 + 100 × 10 / 20 − 40 × 10 / 40 = 90", kBlaze, false, 2, false, {0, 0}, -90},
    {"fire on rank A", kBlaze, false, 0, false, {0, 0}, -270},
    {"fire on rank E does nothing", kBlaze, false, 4, false, {0, 0}, 0},
    {"a defender halves a skill", kBlaze, false, 2, true, {0, 0}, -45},
    {"healing an ally", kCure, true, 2, false, {0}, 30},
    {"draining takes what the caster gains", kDrain, true, 2, false, {0}, -40},
};

TEST_F(BattleRulesTest, SkillsFollowTheFormulas) {
  for (const SkillCase& c : kSkillCases) {
    SCOPED_TRACE(c.name);
    FakeBattler& target = c.onHero ? hero : monster;
    // Ally skills are cast by the hero on itself. Other skills come from the opposite side, so
    // Drain has the monster draining the hero.
    FakeBattler& caster = dataBase.Skills.Find(c.skill)->TargetsAllies() ? hero : (c.onHero ? monster : hero);
    // Both HP values are reset to 1000, so each change is read from that.
    hero.Hp = monster.Hp = 1000;
    target.attributeRanks = {{kFire, c.fireRank}};
    // Clears a defend left by an earlier row.
    target.Action.Reset();
    if (c.defending) target.Defend();
    draws.assign(c.draws.begin(), c.draws.end());
    rules.ApplySkill(caster, target, c.skill);
    EXPECT_EQ(target.Hp - 1000, c.hpChange);
    if (c.skill == kDrain) {
      // The monster caster gains the 40 that the hero lost.
      EXPECT_EQ(caster.Hp, 1040);
    }
    EXPECT_TRUE(draws.empty()) << draws.size() << " listed draws left";
  }
}

// Break's two draws are consumed while it cuts DefenceMod by its power and moves slash from rank C
// (2) to B (1).
TEST_F(BattleRulesTest, SkillsChangeModifiersResistanceAndConditions) {
  // Break: 20 off defence, and lowers the resistance to slashes one step.
  draws = {0, 0};
  EXPECT_TRUE(rules.ApplySkill(hero, monster, kBreak));
  EXPECT_EQ(monster.DefenceMod, -20);
  EXPECT_EQ(monster.EffectiveAttributeRank(kSlash), 1);

  // Venom: hit rate 70 makes the chance 70 × rank A's 100 %; roll 69 poisons.
  monster.conditionRanks = {{kPoison, 0}};
  draws = {69};
  EXPECT_TRUE(rules.ApplySkill(hero, monster, kVenom));
  EXPECT_TRUE(monster.HasCondition(kPoison));
  // Removed first because an already held condition is applied without a draw, which would leave
  // the roll of 70 unused.
  monster.RemoveCondition(kPoison);
  // Cleared so that only the miss cue is compared.
  cues.clear();
  draws = {70};
  EXPECT_FALSE(rules.ApplySkill(hero, monster, kVenom));
  EXPECT_EQ(cues, std::vector<TBattleCue>{TBattleCue::Miss});

  // Raise: removes death and brings the hero back at 1 HP (power 0: no more).
  hero.AddCondition(kDeath);
  draws = {0};
  EXPECT_TRUE(rules.ApplySkill(monster, hero, kRaise));
  EXPECT_EQ(hero.Hp, 1);
  EXPECT_FALSE(hero.HasCondition(kDeath));
}

// The special rod casts Cure without paying. The weapon with UseSkillMessage set pays the skill's
// 6 SP, so 50 → 44. Each cast takes one draw and heals 30.
TEST_F(BattleRulesTest, ItemsCastTheirSkillPayingSpOnlyWhenTheySpeakAsIt) {
  dataBase.Items.Resize(3);
  TLcfItemItem& rod = *dataBase.Items.Find(1);
  rod.Kind = TItemKind::Special;
  rod.SkillId = kCure;
  dataBase.Skills.Find(kCure)->SpCost = 6;
  TLcfItemItem& staff = *dataBase.Items.Find(2);
  staff.Kind = TItemKind::Weapon;
  staff.SkillId = kCure;
  staff.UseSkillMessage = 1;
  dataBase.Items.Find(3)->SkillId = 99;  // a skill the database lacks
  hero.Hp = 100;
  hero.Sp = 50;
  draws = {0};
  EXPECT_TRUE(rules.UseSkillItem(hero, 1, {&hero}));
  EXPECT_EQ(hero.Hp, 130);
  EXPECT_EQ(hero.Sp, 50);
  draws = {0};
  EXPECT_TRUE(rules.UseSkillItem(hero, 2, {&hero, nullptr}));
  EXPECT_EQ(hero.Hp, 160);
  EXPECT_EQ(hero.Sp, 44);
  // Item 3's skill 99 and item 42, past the three records, both fail and take no draw.
  EXPECT_FALSE(rules.UseSkillItem(hero, 3, {&hero}));
  EXPECT_FALSE(rules.UseSkillItem(hero, 42, {&hero}));
  EXPECT_EQ(hero.Hp, 160);
  EXPECT_TRUE(draws.empty());
}

TEST_F(BattleRulesTest, MissingSkillsAndConditionsAreSkipped) {
  // Skill ids 99 and 0 and condition ids 99 and −1 are all skipped: false, no HP change, no cue.
  EXPECT_FALSE(rules.ApplySkill(hero, monster, 99));
  EXPECT_FALSE(rules.ApplySkill(hero, monster, 0));
  EXPECT_FALSE(rules.InflictCondition(monster, 99, 100));
  EXPECT_FALSE(rules.InflictCondition(monster, -1, 100));
  EXPECT_EQ(monster.Hp, monster.MaxHp());
  EXPECT_TRUE(cues.empty());
}

// One infliction roll against poison; protection is the armour's percentage.
struct InflictCase {
  std::string name;
  int32_t rank;
  int32_t protection;
  int32_t chance;
  int32_t roll;
  bool held;
};

// The rows fit chance × rank rate × (100 − protection) %, with a roll below that result holding.
// So 100 × 100 % × 50 % = 50: 49 holds and 50 does not. Rank E's 0 % fails even at roll 0.
const InflictCase kInflictCases[] = {
    {"rank A, certain", 0, 0, 100, 99, true},
    {"rank E never", 4, 0, 100, 0, false},
    {"rank C: 50 × 60 % = 30, roll 29", 2, 0, 50, 29, true},
    {"rank C: 50 × 60 % = 30, roll 30", 2, 0, 50, 30, false},
    {"armour 50 % halves rank A: roll 49", 0, 50, 100, 49, true},
    {"armour 50 % halves rank A: roll 50", 0, 50, 100, 50, false},
    {"a rank outside A to E resists", 9, 0, 100, 0, false},
};

TEST_F(BattleRulesTest, ConditionInflictionAgainstRankAndArmour) {
  for (const InflictCase& c : kInflictCases) {
    SCOPED_TRACE(c.name);
    // Removed on each pass, since an already held condition succeeds without a draw.
    monster.RemoveCondition(kPoison);
    monster.conditionRanks = {{kPoison, c.rank}};
    monster.protection = {{kPoison, c.protection}};
    draws = {c.roll};
    EXPECT_EQ(rules.InflictCondition(monster, kPoison, c.chance), c.held);
    EXPECT_EQ(monster.HasCondition(kPoison), c.held);
  }
  // Already held: succeeds without a draw.
  monster.AddCondition(kPoison);
  EXPECT_TRUE(rules.InflictCondition(monster, kPoison, 0));
  EXPECT_TRUE(draws.empty());
}

TEST_F(BattleRulesTest, ConditionsAgeAfterEachAction) {
  hero.maxHp = 100;
  hero.Hp = 50;
  hero.AddCondition(kPoison);
  rules.AgeConditions(hero);  // 100 × 10 % + 2
  EXPECT_EQ(hero.Hp, 38);
  EXPECT_EQ(hero.ConditionTurns(kPoison), 2);
  hero.Hp = 1;
  rules.AgeConditions(hero);
  EXPECT_EQ(hero.Hp, 1) << "poison never kills";
  hero.RemoveCondition(kPoison);

  hero.AddCondition(kRegen);
  hero.Hp = 50;
  hero.Sp = 10;
  rules.AgeConditions(hero);
  // Regen adds 7 HP and takes 3 SP on each ageing.
  EXPECT_EQ(hero.Hp, 57);
  EXPECT_EQ(hero.Sp, 7);
  hero.RemoveCondition(kRegen);

  // Held 2 turns with release chance 100: gone on the third ageing (counts 1, 2, 3).
  monster.AddCondition(kSleep);
  // The first two ageings list no draws, so sleep within its held turns rolls nothing.
  rules.AgeConditions(monster);
  rules.AgeConditions(monster);
  EXPECT_TRUE(monster.HasCondition(kSleep));
  draws = {99};
  rules.AgeConditions(monster);
  EXPECT_FALSE(monster.HasCondition(kSleep));
  EXPECT_TRUE(draws.empty());
}

TEST_F(BattleRulesTest, DamageReleasesConditionsByTheirChance) {
  monster.AddCondition(kSleep);  // released by damage at 50 %
  draws = {0, 9, 49};  // success, release roll 9 < 10, sleep's roll
  EXPECT_TRUE(rules.ApplyHpDamage(monster, 5, 10, 100));
  EXPECT_FALSE(monster.HasCondition(kSleep));
  monster.AddCondition(kSleep);
  draws = {0, 0};  // release chance 0: the roll 0 is not below it
  // The condition's own roll is drawn only after a passing release roll, so two draws are enough
  // here.
  EXPECT_TRUE(rules.ApplyHpDamage(monster, 5, 0, 100));
  EXPECT_TRUE(monster.HasCondition(kSleep));
  EXPECT_TRUE(draws.empty());
}

TEST_F(BattleRulesTest, DeathByDamageCollapses) {
  monster.maxHp = 30;
  monster.Hp = 30;
  draws = {0};
  // Damage far past the HP total still leaves exactly 0 HP, adds death and makes Collapse the last
  // cue.
  EXPECT_TRUE(rules.ApplyHpDamage(monster, 1'000'000'000'000LL, 10, 100));
  EXPECT_EQ(monster.Hp, 0);
  EXPECT_TRUE(monster.HasCondition(kDeath));
  EXPECT_EQ(cues.back(), TBattleCue::Collapse);
}

TEST_F(BattleRulesTest, SelfDestructHitsEveryLivingHero) {
  FakeBattler second{true};
  second.Attach(&world);
  second.Hp = 0;
  monster.attack = 100;
  hero.defence = 40;  // 100 − 20 = 80, v 32
  // Only the hero is hit, because the second hero at 0 HP draws nothing. Roll 16 of v 32 gives 80
  // − 16 + 16 = 80.
  draws = {16, 0, 0};
  rules.SelfDestruct(monster, {&hero, &second});
  EXPECT_EQ(hero.MaxHp() - hero.Hp, 80);
  EXPECT_EQ(second.Hp, 0);
  EXPECT_EQ(monster.Present, 0);
  EXPECT_TRUE(draws.empty());
}

TEST_F(BattleRulesTest, EscapeChance) {
  struct Case {
    int32_t party, monsters, chance;
  };
  // The rows fit 150 − 100 × monsters / party, rounded half to even and kept within 0 to 100. For
  // example, 3 against 4 gives 150 − 133 = 17.
  const Case cases[] = {
      {50, 50, 50}, {50, 100, 0}, {50, 25, 100}, {3, 4, 17},
      {8, 9, 38},   // 112.5 rounds to the even 112
      {8, 11, 12},  // 137.5 rounds to the even 138
      {0, 0, 50},   // both held to at least 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TBattleRules::EscapeChance(c.party, c.monsters), c.chance) << c.party << " vs " << c.monsters;
  }
  int32_t chance = 50;
  draws = {50, 59, 99};
  // Roll 50 is not below 50. The failure raises the chance by 10, and roll 59 then escapes.
  EXPECT_FALSE(rules.TryEscape(chance, false));
  EXPECT_EQ(chance, 60);
  EXPECT_TRUE(rules.TryEscape(chance, false));
  EXPECT_TRUE(rules.TryEscape(chance, true)) << "a first strike always escapes";
}

// The party {hero, ally} and the troop {monster, second}, both monsters at 1000 HP. In auto
// battle the hero's strike of 50 rates 50 / 1000 = 0.05, the first living monster
// 0.05 × 1.5 + 0.5 = 0.575, and each positive attack rating is a draw / 100 + r × 1.5.
class PartyAndTroopTest : public BattleFixture {
 protected:
  // Both monsters are at 1000 HP, so the hero's strike of 50 rates 0.05.
  PartyAndTroopTest() {
    for (FakeBattler* unit : {&ally, &second}) {
      unit->Attach(&world);
      unit->Hp = unit->MaxHp();
    }
    monster.Hp = second.Hp = 1000;
  }
  // The hero chooses between attacking and the listed skills, against the two-member party and
  // troop.
  void Choose(const std::vector<int32_t>& skills) { rules.ChooseAutoAction(hero, skills, {&hero, &ally}, {&monster, &second}); }

  FakeBattler ally{true};
  FakeBattler second{false};
};

TEST_F(PartyAndTroopTest, AttacksTheMonsterWithTheBestRating) {
  draws = {10, 99};  // 0.10 + 0.8625 against 0.99 + 0.075
  // Monster 0 rates 0.10 + 0.8625 = 0.9625 and monster 1 rates 0.99 + 0.075 = 1.065, so index 1
  // wins. Equal rolls of 10 then favour index 0.
  Choose({});
  EXPECT_EQ(hero.Action.Kind, TLcfgUnitActItem::akBasic);
  EXPECT_EQ(hero.Action.BasicKind, 0);
  EXPECT_EQ(hero.Action.TargetKind, TLcfgUnitActItem::atOneMonster);
  EXPECT_EQ(hero.Action.TargetIndex, 1);
  draws = {10, 10};
  Choose({});
  EXPECT_EQ(hero.Action.TargetIndex, 0);
  EXPECT_TRUE(draws.empty());
}

TEST_F(PartyAndTroopTest, HealsWhenTheSkillRatesHigher) {
  hero.maxHp = 100;
  hero.Hp = 10;  // Cure: min(30, 90) / 100 = 0.3 on the hero, 0 on the unhurt ally
  draws = {99, 0, 0};  // 0.3 + 0.99 = 1.29 against the attack's 0.8625
  Choose({kCure});
  EXPECT_EQ(hero.Action.Kind, TLcfgUnitActItem::akSkill);
  EXPECT_EQ(hero.Action.SkillId, kCure);
  EXPECT_EQ(hero.Action.TargetKind, TLcfgUnitActItem::atOneHero);
  EXPECT_EQ(hero.Action.TargetIndex, 0);
  draws = {0, 0, 0};  // 0.3 against 0.8625: attack
  Choose({kCure});
  EXPECT_EQ(hero.Action.Kind, TLcfgUnitActItem::akBasic);
  hero.Sp = 0;
  dataBase.Skills.Find(kCure)->SpCost = 5;
  draws = {0, 0};  // a skill it cannot pay for is not rated
  // Skill 99, absent from the database, takes no draw either.
  Choose({kCure, 99});
  EXPECT_EQ(hero.Action.Kind, TLcfgUnitActItem::akBasic);
  EXPECT_TRUE(draws.empty());
}

TEST_F(PartyAndTroopTest, RestrictionsDecideFirst) {
  dataBase.Conditions.Find(kRegen)->Restriction = 3;  // attacks allies at random
  hero.AddCondition(kRegen);
  // Roll 1 picks the ally at index 1.
  draws = {1};
  Choose({kCure});
  EXPECT_EQ(hero.Action.TargetKind, TLcfgUnitActItem::atOneHero);
  EXPECT_EQ(hero.Action.TargetIndex, 1);
  hero.RemoveCondition(kRegen);
  dataBase.Conditions.Find(kRegen)->Restriction = 2;  // attacks anyone at random: a monster
  hero.AddCondition(kRegen);
  draws = {0};
  Choose({kCure});
  EXPECT_EQ(hero.Action.TargetKind, TLcfgUnitActItem::atOneMonster);
  EXPECT_EQ(hero.Action.TargetIndex, 0);
  hero.RemoveCondition(kRegen);
  hero.AddCondition(kSleep);
  // Sleep leaves no action and draws nothing.
  Choose({kCure});
  EXPECT_EQ(hero.Action.Kind, TLcfgUnitActItem::akNone);
  EXPECT_TRUE(draws.empty());
}

TEST_F(PartyAndTroopTest, ConditionsAgeOnEveryOtherBattlerHeroesFirstThenTheActor) {
  // Sleep held past its two turns goes at a roll below 100; poison only counts on.
  for (FakeBattler* unit : {&hero, &ally, &monster, &second}) unit->AddCondition(kPoison);
  ally.AddCondition(kSleep);
  second.AddCondition(kSleep);
  monster.AddCondition(kSleep);
  // Two ageings carry sleep through its two held turns with no draws.
  for (int i = 0; i < 2; ++i) rules.AgeAfterAction(monster, {&hero, &ally}, {&monster, &second});
  draws = {99, 99, 0};  // the ally's sleep, the second monster's, then the actor's
  // Changed after those ageings, so that roll 99 now fails and roll 0 passes.
  dataBase.Conditions.Find(kSleep)->RecoveryChance = 99;
  rules.AgeAfterAction(monster, {&hero, &ally}, {&monster, &second});
  EXPECT_TRUE(ally.HasCondition(kSleep)) << "99 is not below 99";
  EXPECT_TRUE(second.HasCondition(kSleep));
  EXPECT_FALSE(monster.HasCondition(kSleep)) << "the actor ages last";
  // After AddCondition and three ageings, poison's count reads 4.
  EXPECT_EQ(hero.ConditionTurns(kPoison), 4);
  EXPECT_EQ(monster.ConditionTurns(kPoison), 4);
  EXPECT_TRUE(draws.empty());
}

TEST_F(BattleRulesTest, DeadTargetsAreRechosenByLowestIndex) {
  FakeBattler a{false}, b{false}, c{false};
  for (FakeBattler* unit : {&a, &b, &c}) {
    unit->Attach(&world);
    unit->Hp = 10;
  }
  const std::vector<TLcfgUnitItem*> troop{&a, &b, &c};
  // A living, present target keeps its index.
  EXPECT_EQ(TBattleRules::RechooseTarget(troop, 2), 2);
  c.Hp = 0;
  a.Present = 0;
  // With c dead and a absent, the lowest living present index, 1, replaces index 2; an index past
  // the troop gives the same result.
  EXPECT_EQ(TBattleRules::RechooseTarget(troop, 2), 1);
  EXPECT_EQ(TBattleRules::RechooseTarget(troop, 40), 1);
  b.Hp = 0;
  // With no living present monster left, the result is −1.
  EXPECT_EQ(TBattleRules::RechooseTarget(troop, 0), -1);
}

}  // namespace
}  // namespace battletest
