#pragma once
// What one battler's action does to others: physical hits with evasion and critical
// hits, attack and skill damage with attributes and variance, HP damage with defending,
// condition infliction against resistance, healing items, condition ageing after each
// action and the chance of escaping. Works on the battler base so that heroes and
// monsters share every rule; random numbers come only from the battlers' world, which the
// game wires to its one random source.

#include <cstdint>
#include <functional>
#include <vector>

#include "party/LGD_UnitItem.h"

class TLcfItemItem;
class TLcfSkillItem;
class TLcfgPlayerItem;


// What the rules ask the scene to show or play; the scene turns each into its sound,
// pop-up or flash.
enum class TBattleCue : uint8_t {
  Evasion,       // the evasion sound
  Miss,          // the miss term over the battler
  Critical,      // screen flash (28, 28, 28), strength 20, 8 frames
  EnemyHurt,     // enemy-hurt sound and 20 frames of blinking
  AllyHurt,      // ally-hurt sound and the damage pose
  Collapse,      // the battler fell: collapse sound and fade
  ItemUse,       // the item-use sound
};

struct TBattleCueSink {
  std::function<void(TBattleCue cue, const TLcfgUnitItem& battler)> cue;
  void operator()(TBattleCue what, const TLcfgUnitItem& battler) const {
    if (cue) cue(what, battler);
  }
};

class TBattleRules {
 public:
  static constexpr int32_t kMaxHpDamage = 9999;
  static constexpr int32_t kMaxSpChange = 999;
  static constexpr int32_t kPhysicalVariance = 4;  // tenths
  static constexpr int32_t kPhysicalRelease = 10;

  TBattleRules(const TUnitWorld& world, TBattleCondition condition, TBattleCueSink cues = {})
      : world_(world), condition_(condition), cues_(std::move(cues)) {}

  TBattleCondition Condition() const { return condition_; }

  // --- Attacks.
  // One strike of `attacker` on `target`: hit or miss, critical, damage, the weapon's
  // conditions. True when it hit.
  bool PhysicalHit(TLcfgUnitItem& attacker, TLcfgUnitItem& target);
  // Damage before critical, charge and variance.
  int32_t AttackDamage(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const;
  // Miss chance in percent, as a real number; may exceed 100.
  double MissChance(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const;
  // Critical chance in percent.
  int32_t CriticalPercent(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const;
  // A monster blowing itself up: each alive hero takes its damage.
  void SelfDestruct(TLcfgUnitItem& monster, const std::vector<TLcfgUnitItem*>& heroes);
  int32_t SelfDestructDamage(const TLcfgUnitItem& monster, const TLcfgUnitItem& hero) const;

  // --- Shared steps.
  // v = max(1, d × tenths / 10); d + Random(v + 1) − v / 2. Nothing drawn for d ≤ 0.
  int32_t AddVariance(int64_t damage, int32_t tenths) const;
  // HP damage with release chance `release` (0..10) and success rate `success`; negative
  // damage heals. True when it succeeded.
  bool ApplyHpDamage(TLcfgUnitItem& target, int64_t damage, int32_t release, int32_t success);
  // True when the target has the condition afterwards.
  bool InflictCondition(TLcfgUnitItem& target, int32_t conditionId, int32_t chance);
  int32_t ConditionSusceptibility(const TLcfgUnitItem& target, int32_t conditionId) const;
  // Whether the target stands where the battle's condition exposes it (evasion +25,
  // damage × 3/4); only heroes have rows.
  bool RowExposed(const TLcfgUnitItem& target) const;
  // Whether a hero attacker stands where it strikes harder (× 5/4).
  bool RowEmpowers(const TLcfgUnitItem& attacker) const;
  // RowExposed, with monsters in the front row for a hero's one-hand single-target strike.
  bool StrikeRowExposed(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const;
  // The strikes now are a hero's with one hand at a single target (the scene sets it).
  bool oneHandSingleTarget = false;

  // --- Skills and items.
  int32_t SkillPower(const TLcfgUnitItem& caster, const TLcfgUnitItem& target, const TLcfSkillItem& skill) const;
  int32_t SkillSuccess(const TLcfgUnitItem& caster, const TLcfgUnitItem& target, const TLcfSkillItem& skill) const;
  // The effect of one normal skill on one target; a skill the database lacks does
  // nothing. True when anything succeeded.
  bool ApplySkill(TLcfgUnitItem& caster, TLcfgUnitItem& target, int32_t skillId);
  // A medicine used by the party on heroes; one use is consumed. Items the database
  // lacks, and items of other kinds, do nothing.
  void UseMedicine(int32_t itemId, const std::vector<TLcfgPlayerItem*>& targets);
  // An equipment or special item that casts its skill: one use is consumed, and the
  // skill's SP cost is paid only when the item speaks as the skill would. Items or skills
  // the database lacks do nothing. True when the skill succeeded on any target.
  bool UseSkillItem(TLcfgUnitItem& user, int32_t itemId, const std::vector<TLcfgUnitItem*>& targets);

  // --- Auto battle.
  // Sets the action of a hero on auto battle (or choosing for itself) from the skills it
  // knows, the party by slot and the troop by position.
  void ChooseAutoAction(TLcfgUnitItem& hero, const std::vector<int32_t>& knownSkills,
                        const std::vector<TLcfgUnitItem*>& party, const std::vector<TLcfgUnitItem*>& troop);
  // A skill's rating for auto battle, before the random share a positive total gets.
  double SkillRating(const TLcfgUnitItem& caster, const TLcfSkillItem& skill, const TLcfgUnitItem& target,
                     bool firstAliveMonster) const;
  double AttackRating(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target, bool firstAliveMonster) const;

  // --- After each action.
  void AgeConditions(TLcfgUnitItem& battler);
  // Once per action: every other battler, heroes first, then the one acting.
  void AgeAfterAction(TLcfgUnitItem& actor, const std::vector<TLcfgUnitItem*>& party,
                      const std::vector<TLcfgUnitItem*>& troop);

  // --- Escape.
  // clamp(150 − nearest(100 × monsters / party), 0, 100), both averages at least 1.
  static int32_t EscapeChance(int32_t partyAverageAgility, int32_t monsterAverageAgility);
  // A hero's escape attempt; on failure the chance grows by 10.
  bool TryEscape(int32_t& escapeChance, bool firstStrike) const;

  // The alive battler with the lowest index when `index` names no alive one; -1 when none.
  static int32_t RechooseTarget(const std::vector<TLcfgUnitItem*>& side, int32_t index);
  // The battler's place on its side; 0 when it is not there.
  static int32_t SlotOf(const std::vector<TLcfgUnitItem*>& side, const TLcfgUnitItem& battler);

 private:
  int32_t Random(int32_t n) const { return world_.Random(n); }
  bool Succeeds(int32_t success) const { return Random(100) < success; }
  double Evasion(double miss, const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const;
  void ApplyWeaponConditions(const TLcfgUnitItem& attacker, TLcfgUnitItem& target);
  void ReleaseByDamage(TLcfgUnitItem& target);
  bool ApplyAllySkill(TLcfgUnitItem& target, const TLcfSkillItem& skill, int32_t amount, int32_t success);
  bool ApplyEnemySkill(TLcfgUnitItem& caster, TLcfgUnitItem& target, const TLcfSkillItem& skill, int32_t amount,
                       int32_t success);
  bool ApplySkillConditions(TLcfgUnitItem& target, const TLcfSkillItem& skill, int32_t amount, int32_t success,
                            bool wasDead);
  bool ChangeModifiers(TLcfgUnitItem& target, const TLcfSkillItem& skill, int32_t amount, int32_t sign, int32_t success);
  int32_t DamageTaken(const TLcfgUnitItem& target, int64_t damage) const;

  const TUnitWorld& world_;
  TBattleCondition condition_;
  TBattleCueSink cues_;
};
