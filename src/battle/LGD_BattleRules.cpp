/*
 * Carries out the battle rules of TBattleRules over the shared battler base, so heroes and
 * monsters go through the same formulas. A physical strike runs PhysicalHit, then MissChance with
 * Evasion and the row checks, then CriticalPercent, AttackDamage, AddVariance, ApplyHpDamage with
 * DamageTaken and ReleaseByDamage, and last the weapon's conditions. A skill runs SkillPower and
 * SkillSuccess once, then the ally or enemy effect, ChangeModifiers and ApplySkillConditions.
 * Every random number comes from world_.Random, so the number and order of draws follow the
 * branches taken. condition_ and oneHandSingleTarget are read by the row checks, and cues_ reports
 * what the scene should show.
 */
#include "battle/LGD_BattleRules.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/LGD_BattleActions.h"
#include "files/LD_DataBase.h"
#include "party/LGD_Attributes.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"

namespace {

// MissChance uses this rate in place of any negative HitRate().
constexpr int32_t kNoWeaponHitRate = 90;
constexpr int32_t kEvasiveSkill = 3;  // FailureMessage: the skill can be dodged
constexpr int32_t kRowFront = 0;
constexpr int32_t kRowBack = 1;
// Ceiling of a condition's turn count, which AgeConditions stores as a uint16_t.
constexpr int32_t kTurnsLimit = std::numeric_limits<uint16_t>::max();
// Values of a condition's HpChangeKind and SpChangeKind; AgeConditions applies no per-turn change
// for any other value.
constexpr int32_t kPerTurnLoses = 0;
constexpr int32_t kPerTurnHeals = 1;

// Every amount is worked out in 64 bits and only then brought back to what a battler holds.
int32_t Clamp32(int64_t value) {
  // For example, 3,000,000,000 comes back as 2,147,483,647 and never wraps to a negative value.
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Rates A to E of a record by rank 0 to 4; any other rank gives 0.
template <class Record>
int32_t RateForRank(const Record& record, int32_t rank) {
  // The member pointers let a single rank index pick the field; ConditionSusceptibility passes the
  // target's ConditionRank here.
  const int32_t Record::*rates[] = {&Record::RateA, &Record::RateB, &Record::RateC, &Record::RateD, &Record::RateE};
  return rank >= 0 && rank <= 4 ? record.*rates[rank] : 0;
}

// An entry that is absent (nullopt) and an entry of 0 both count as outside the set.
bool InSet(std::optional<uint8_t> entry) { return entry && *entry != 0; }

// DamageTaken and the absorb branch of ApplyEnemySkill halve the damage for this action, or
// quarter it with a mighty guard.
bool Defending(const TLcfgUnitItem& battler) {
  return battler.Action.Kind == TLcfgUnitActItem::akBasic && battler.Action.BasicKind == bkDefend;
}

}  // namespace

// --- Rows -------------------------------------------------------------------------------

bool TBattleRules::RowExposed(const TLcfgUnitItem& target) const {
  // Monsters have no row, so they are never exposed here; conditions other than the four listed
  // expose nobody.
  if (!target.IsHero()) return false;
  switch (condition_) {
    case bcNone:
    case bcInitiative: return target.Row == kRowBack;
    case bcBackAttack: return target.Row == kRowFront;
    case bcSurround: return true;
    default: return false;
  }
}

// A hero's one-hand strike at a single target counts monsters as standing in the front
// row: a back attack or a surround exposes them as it exposes front-row heroes.
bool TBattleRules::StrikeRowExposed(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const {
  // Uses the oneHandSingleTarget flag the scene sets; without it only the hero rows of RowExposed
  // count.
  if (RowExposed(target)) return true;
  if (!oneHandSingleTarget || !attacker.IsHero() || !target.IsMonster()) return false;
  return condition_ == bcBackAttack || condition_ == bcSurround;
}

bool TBattleRules::RowEmpowers(const TLcfgUnitItem& attacker) const {
  // The mirror of RowExposed: under none, initiative or back attack the row that is not exposed
  // strikes harder, and under a surround both rows do.
  if (!attacker.IsHero()) return false;
  switch (condition_) {
    case bcNone:
    case bcInitiative: return attacker.Row == kRowFront;
    case bcBackAttack: return attacker.Row == kRowBack;
    case bcSurround: return true;
    default: return false;
  }
}

// --- Attacks ----------------------------------------------------------------------------

double TBattleRules::Evasion(double miss, const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const {
  // Scales the miss by the agility ratio. Target 60 against attacker 30 gives ratio 2, so a miss
  // of 10 becomes ((2 − 1) × 0.5 + 1) × 10 = 15; with attacker agility 0 or less the target's
  // agility is used as the ratio, which avoids a division by zero.
  const double targetAgility = target.Agility();
  const int32_t attackerAgility = attacker.Agility();
  if (attackerAgility > 0) return ((targetAgility / attackerAgility - 1) * 0.5 + 1) * miss;
  return ((targetAgility - 1) * 0.5 + 1) * miss;
}

double TBattleRules::MissChance(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const {
  // Hit rate 90 with factor 100 gives a miss of 10. The integer division happens before the
  // conversion, and a product above 10000 gives a negative miss.
  const int32_t hit = attacker.HitRate() < 0 ? kNoWeaponHitRate : attacker.HitRate();
  double miss = static_cast<double>(100 - int64_t{hit} * attacker.HitRateFactor() / 100);
  if (!attacker.IgnoresEvasion()) {
    miss = Evasion(miss, attacker, target);
    if (target.RaisesEvasion()) miss += 25;
    if (StrikeRowExposed(attacker, target)) miss += 25;
  }
  // The evasion and row additions can take the miss past 100; whatever the sum, a target that
  // cannot act is never missed.
  return target.CanAct() ? miss : 0;
}

int32_t TBattleRules::CriticalPercent(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const {
  // No critical against a target that prevents it, nor when IsSameKind holds for the pair.
  if (target.PreventsCritical() || attacker.IsSameKind(target)) return 0;
  return attacker.CriticalChance();
}

int32_t TBattleRules::AttackDamage(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target) const {
  // Attack 100 against defence 80 gives 50 − 20 = 30; an empowered row makes it 37. The attribute
  // factor comes next and the exposed-row ¾ after it, each step truncating.
  int64_t damage = std::max<int64_t>(0, attacker.Attack() / 2 - target.Defence() / 4);
  if (RowEmpowers(attacker)) damage = damage * 125 / 100;
  damage = AttributeFactor(world_.dataBase, damage, target, [&](int32_t id) { return attacker.WeaponHasAttribute(id); });
  if (StrikeRowExposed(attacker, target)) damage = damage * 75 / 100;
  return Clamp32(damage);
}

bool TBattleRules::PhysicalHit(TLcfgUnitItem& attacker, TLcfgUnitItem& target) {
  // A target that evades attacks misses with no draw. Otherwise the miss is compared in
  // hundredths: a miss of 12.5 becomes 1250 against Random(10000). A miss gives both cues and
  // returns before the charge is cleared.
  if (target.EvadesAttacks() || MissChance(attacker, target) * 100 > Random(10000)) {
    cues_(TBattleCue::Evasion, target);
    cues_(TBattleCue::Miss, target);
    return false;
  }
  // Same hundredths scale as the miss check; the draw is taken only after a hit.
  const bool critical = int64_t{CriticalPercent(attacker, target)} * 100 > Random(10000);
  if (critical) cues_(TBattleCue::Critical, target);
  int64_t damage = AttackDamage(attacker, target);
  // A critical triples and takes the place of the charge's doubling; the charge is used up on any
  // hit.
  if (critical) damage *= 3;
  else if (attacker.Charged) damage *= 2;
  attacker.Charged = 0;
  // With 30 damage and 4 tenths, v = 12, so the hit lands as 30 + Random(13) − 6.
  ApplyHpDamage(target, AddVariance(damage, kPhysicalVariance), kPhysicalRelease, 100);
  // Only a hero's weapon applies conditions, and only to a target that is still standing.
  if (attacker.IsHero() && target.Hp > 0) ApplyWeaponConditions(attacker, target);
  return true;
}

void TBattleRules::ApplyWeaponConditions(const TLcfgUnitItem& attacker, TLcfgUnitItem& target) {
  // Each condition id is checked on its own. A weapon that removes conditions draws only for
  // conditions the target already has; one that inflicts tries only conditions the target lacks.
  const int32_t count = world_.dataBase.Conditions.Count();
  for (int32_t id = 1; id <= count; ++id) {
    const int32_t chance = attacker.WeaponConditionChance(id);
    if (chance <= 0) continue;
    if (!attacker.WeaponRemovesConditions()) {
      if (!target.HasCondition(id)) InflictCondition(target, id, chance);
    } else if (target.HasCondition(id) && Succeeds(chance)) {
      target.RemoveCondition(id);
    }
  }
}

int32_t TBattleRules::SelfDestructDamage(const TLcfgUnitItem& monster, const TLcfgUnitItem& hero) const {
  // Attack minus half the hero's defence, floored at 0; no attribute or row factor applies.
  return std::max(0, monster.Attack() - hero.Defence() / 2);
}

void TBattleRules::SelfDestruct(TLcfgUnitItem& monster, const std::vector<TLcfgUnitItem*>& heroes) {
  // The monster leaves the field and collapses before any hero takes damage.
  monster.Present = 0;
  cues_(TBattleCue::Collapse, monster);
  for (TLcfgUnitItem* hero : heroes) {
    if (!hero || !hero->Alive()) continue;
    // The blast's variance is drawn even for no damage: only attacks skip it.
    const int64_t damage = SelfDestructDamage(monster, *hero);
    // At 0 damage v is 1 and v / 2 is 0, so the hero takes 0 + Random(2).
    const int32_t v = static_cast<int32_t>(std::max<int64_t>(1, damage * kPhysicalVariance / 10));
    ApplyHpDamage(*hero, damage + Random(v + 1) - v / 2, kPhysicalRelease, 100);
  }
}

// --- Shared steps -----------------------------------------------------------------------

int32_t TBattleRules::AddVariance(int64_t damage, int32_t tenths) const {
  // Amounts of 0 or less return unchanged and no number is drawn. With 50 and 4 tenths, v = 20,
  // giving 50 + Random(21) − 10; capping the spread keeps spread + 1 inside int32.
  if (damage <= 0) return Clamp32(damage);
  const int64_t v = std::max<int64_t>(1, damage * tenths / 10);
  const int32_t spread = Clamp32(std::min<int64_t>(v, std::numeric_limits<int32_t>::max() - 1));
  return Clamp32(damage + Random(spread + 1) - v / 2);
}

int32_t TBattleRules::DamageTaken(const TLcfgUnitItem& target, int64_t damage) const {
  // The divisions also shrink negative amounts (heals) toward zero. The 9999 cap bounds only
  // damage, so a heal passes it at any size.
  if (Defending(target)) damage = target.HasMightyGuard() ? damage / 4 : damage / 2;
  return Clamp32(std::min<int64_t>(kMaxHpDamage, damage));
}

bool TBattleRules::ApplyHpDamage(TLcfgUnitItem& target, int64_t damage, int32_t release, int32_t success) {
  // The success draw comes first; a failure leaves the target untouched and gives no cue.
  if (Random(100) >= success) return false;
  const int32_t taken = DamageTaken(target, damage);
  // The hurt cue plays for any amount, including 0 and heals.
  cues_(target.IsHero() ? TBattleCue::AllyHurt : TBattleCue::EnemyHurt, target);
  const bool wasAlive = target.Hp > 0;
  // A negative amount heals by its size, negated in 64 bits so that int32 minimum cannot overflow.
  if (taken >= 0) target.LoseHp(taken, true);
  else target.HealHp(Clamp32(-int64_t{taken}));
  // A battler that has just fallen returns here, so it never gets a release roll.
  if (wasAlive && target.Hp <= 0) {
    cues_(TBattleCue::Collapse, target);
    return true;
  }
  // release counts in tenths: 10 (kPhysicalRelease) passes every draw of Random(10) and 0 passes
  // none. Skills pass their AttackInfluence as release.
  if (target.Hp > 0 && Random(10) < std::clamp(release, 0, 10)) ReleaseByDamage(target);
  return true;
}

void TBattleRules::ReleaseByDamage(TLcfgUnitItem& target) {
  // Each condition the target holds gets its own draw against its RecoveryOnDamage percent.
  const int32_t count = world_.dataBase.Conditions.Count();
  for (int32_t id = 1; id <= count; ++id) {
    const TLcfStatusItem* condition = world_.dataBase.Conditions.Find(id);
    if (condition && target.HasCondition(id) && Random(100) < condition->RecoveryOnDamage) target.RemoveCondition(id);
  }
}

int32_t TBattleRules::ConditionSusceptibility(const TLcfgUnitItem& target, int32_t conditionId) const {
  // A condition id missing from the database gives 0, and so does a rank outside 0..4.
  const TLcfStatusItem* condition = world_.dataBase.Conditions.Find(conditionId);
  return condition ? RateForRank(*condition, target.ConditionRank(conditionId)) : 0;
}

bool TBattleRules::InflictCondition(TLcfgUnitItem& target, int32_t conditionId, int32_t chance) {
  // An unknown id fails. A condition already present counts as success and draws nothing.
  if (!world_.dataBase.Conditions.Find(conditionId)) return false;
  if (target.HasCondition(conditionId)) return true;
  // Chance 80 at rate 50 gives 40; with 25 armour protection that becomes 40 × 75 / 100 = 30, so
  // the roll needs Random(100) < 30.
  const int64_t p = int64_t{chance} * ConditionSusceptibility(target, conditionId) / 100;
  const int64_t protection = target.ArmourProtection(conditionId);
  if (Random(100) >= p * (100 - protection) / 100) return false;
  const bool wasAlive = target.Hp > 0;
  // Adding a condition can bring HP to 0, which the collapse cue reports. The result is read back
  // from the target, not assumed.
  target.AddCondition(conditionId);
  if (wasAlive && target.Hp <= 0) cues_(TBattleCue::Collapse, target);
  return target.HasCondition(conditionId);
}

// --- Skills -----------------------------------------------------------------------------

int32_t TBattleRules::SkillPower(const TLcfgUnitItem& caster, const TLcfgUnitItem& target,
                                 const TLcfSkillItem& skill) const {
  // Power 10, attack 100 at influence 4 (+20) and spirit 50 at influence 8 (+10) give 40. The
  // defending side subtracts at half those rates, floored at 0 before the attribute factor.
  int64_t amount = int64_t{skill.Power} + int64_t{caster.Attack()} * skill.AttackInfluence / 20 +
                   int64_t{caster.Spirit()} * skill.SpiritInfluence / 40;
  if (!skill.TargetsAllies() && !skill.IgnoreDefence) {
    amount -= int64_t{target.Defence()} * skill.AttackInfluence / 40 + int64_t{target.Spirit()} * skill.SpiritInfluence / 80;
  }
  amount = SkillAttributeFactor(world_.dataBase, std::max<int64_t>(0, amount), target, skill);
  // Variance applies only to a positive amount and only when the skill sets it.
  if (amount > 0 && skill.Variance > 0) return AddVariance(amount, skill.Variance);
  return Clamp32(amount);
}

int32_t TBattleRules::SkillSuccess(const TLcfgUnitItem& caster, const TLcfgUnitItem& target,
                                   const TLcfSkillItem& skill) const {
  // Only a skill with FailureMessage 3 aimed away from allies can be dodged; every other skill
  // succeeds at its own HitRate.
  if (skill.FailureMessage != kEvasiveSkill || skill.TargetsAllies()) return skill.HitRate;
  double miss = static_cast<double>(100 - int64_t{skill.HitRate} * caster.HitRateFactor() / 100);
  if (!caster.IgnoresEvasion()) {
    miss = Evasion(miss, caster, target);
    if (target.RaisesEvasion()) miss += 25;
  }
  if (!target.CanAct()) miss = 0;
  // MissChance's formula minus the row penalty. Hit 90 at factor 100 gives a miss of 10, so
  // success is 90; the clamp keeps the truncated double within int64 range.
  return Clamp32(100 - static_cast<int64_t>(std::trunc(std::clamp(miss, -1e9, 1e9))));
}

bool TBattleRules::ChangeModifiers(TLcfgUnitItem& target, const TLcfSkillItem& skill, int32_t amount, int32_t sign,
                                   int32_t success) {
  // Each flagged parameter gets its own success draw and a change of at most 999, signed by
  // `sign`.
  const uint8_t TLcfSkillItem::*flags[] = {&TLcfSkillItem::AffectsAttack, &TLcfSkillItem::AffectsDefence,
                                           &TLcfSkillItem::AffectsSpirit, &TLcfSkillItem::AffectsAgility};
  constexpr int32_t kFirstParameter = 2;  // attack; then defence, spirit, agility
  bool any = false;
  for (int32_t i = 0; i < 4; ++i) {
    if (!(skill.*flags[i]) || !Succeeds(success)) continue;
    target.ChangeModifier(kFirstParameter + i, sign * std::min(kMaxSpChange, amount));
    any = true;
  }
  // Attribute shifts happen only for skills that lower resistance, with a success draw for each
  // attribute in the skill's set.
  if (!skill.LowersResistance) return any;
  const int32_t count = world_.dataBase.Attributes.Count();
  for (int32_t id = 1; id <= count; ++id) {
    if (!InSet(skill.Attribute(id)) || !Succeeds(success)) continue;
    if (sign > 0) target.ShiftAttributeUp(id);
    else target.ShiftAttributeDown(id);
    any = true;
  }
  return any;
}

bool TBattleRules::ApplyAllySkill(TLcfgUnitItem& target, const TLcfSkillItem& skill, int32_t amount, int32_t success) {
  bool any = false;
  // Healing HP needs a living target; SP gains are capped at 999. ChangeModifiers sits left of ||,
  // so it always runs.
  if (skill.AffectsHp && target.Hp > 0 && Succeeds(success)) {
    target.HealHp(amount);
    any = true;
  }
  if (skill.AffectsSp && Succeeds(success)) {
    target.GainSp(std::min(kMaxSpChange, amount));
    any = true;
  }
  return ChangeModifiers(target, skill, amount, +1, success) || any;
}

bool TBattleRules::ApplyEnemySkill(TLcfgUnitItem& caster, TLcfgUnitItem& target, const TLcfSkillItem& skill,
                                   int32_t amount, int32_t success) {
  bool landed = false;
  // Drained HP is capped at 9999, at the amount and at the target's HP before defending shrinks
  // it, so 20000 against a defender drains 4999 (ApplyHpDamage would take 9999). The caster gains
  // exactly what the target lost.
  if (skill.AbsorbDamage) {
    if (skill.AffectsHp && Succeeds(success)) {
      int32_t drained = std::min({kMaxHpDamage, amount, target.Hp});
      if (Defending(target)) drained = target.HasMightyGuard() ? drained / 4 : drained / 2;
      const bool wasAlive = target.Hp > 0;
      target.LoseHp(drained, true);
      caster.HealHp(drained);
      if (wasAlive && target.Hp <= 0) cues_(TBattleCue::Collapse, target);
      landed = true;
    }
    if (skill.AffectsSp && Succeeds(success)) {
      const int32_t drained = std::min({kMaxSpChange, amount, target.Sp});
      target.LoseSp(drained);
      caster.GainSp(drained);
      landed = true;
    }
  } else {
    // A non-absorbing hit goes through ApplyHpDamage, which makes its own success draw and uses
    // AttackInfluence as the release chance.
    if (skill.AffectsHp) landed = ApplyHpDamage(target, amount, skill.AttackInfluence, success);
    if (skill.AffectsSp && Succeeds(success)) {
      target.LoseSp(std::min(kMaxSpChange, amount));
      landed = true;
    }
  }
  // A skill that touches HP or SP but lands nothing there also skips its parameter changes; a
  // skill touching neither goes straight to them.
  if (!landed && (skill.AffectsHp || skill.AffectsSp)) return false;
  return ChangeModifiers(target, skill, amount, -1, success) || landed;
}

bool TBattleRules::ApplySkillConditions(TLcfgUnitItem& target, const TLcfSkillItem& skill, int32_t amount,
                                        int32_t success, bool wasDead) {
  // Ally skills remove conditions unless InflictRemoves is set; enemy skills inflict them unless
  // it is set.
  const bool removes = skill.TargetsAllies() != (skill.InflictRemoves != 0);
  bool any = false;
  const int32_t count = world_.dataBase.Conditions.Count();
  for (int32_t id = 1; id <= count; ++id) {
    if (!InSet(skill.Condition(id))) continue;
    if (!removes) {
      // The skill's success rate serves as the infliction chance, and InflictCondition also makes
      // its own draws.
      any = InflictCondition(target, id, success) || any;
      continue;
    }
    if (!Succeeds(success)) continue;
    target.RemoveCondition(id);
    any = true;
    // The first removal that brings a dead target back tops it up once: amount − 1 HP for HP
    // skills, otherwise amount percent of MaxHp − 1. Amount 50 with MaxHp 400 gives 199.
    if (wasDead && target.Hp > 0) {
      const int64_t extra = skill.AffectsHp ? int64_t{amount} - 1 : int64_t{amount} * target.MaxHp() / 100 - 1;
      if (extra > 0) target.HealHp(Clamp32(extra));
      wasDead = false;
    }
  }
  return any;
}

bool TBattleRules::ApplySkill(TLcfgUnitItem& caster, TLcfgUnitItem& target, int32_t skillId) {
  const TLcfSkillItem* skill = world_.dataBase.Skills.Find(skillId);
  // Absent targets are skipped; a dead target is accepted only by an ally skill whose set holds
  // the death condition.
  if (!skill || !target.Present) return false;
  const bool revives = InSet(skill->Condition(kDeathCondition));
  if (!target.Alive() && !(skill->TargetsAllies() && revives)) return false;
  const bool wasDead = target.Hp <= 0;
  const int32_t amount = SkillPower(caster, target, *skill);
  // Amount and success are computed once, so every effect of the skill on this target shares them.
  const int32_t success = SkillSuccess(caster, target, *skill);
  bool any = skill->TargetsAllies() ? ApplyAllySkill(target, *skill, amount, success)
                               : ApplyEnemySkill(caster, target, *skill, amount, success);
  // Conditions come after the HP and SP effects and are always tried, since the call sits left of
  // ||.
  any = ApplySkillConditions(target, *skill, amount, success, wasDead) || any;
  // Nothing landed: the miss cue, plus the evasion cue only for a dodgeable skill.
  if (!any) {
    cues_(TBattleCue::Miss, target);
    if (skill->FailureMessage == kEvasiveSkill) cues_(TBattleCue::Evasion, target);
  }
  return any;
}

// --- Items ------------------------------------------------------------------------------

void TBattleRules::UseMedicine(int32_t itemId, const std::vector<TLcfgPlayerItem*>& targets) {
  const TLcfItemItem* item = world_.dataBase.Items.Find(itemId);
  // Only medicine is handled here. A use is spent whenever a party exists, even when every target
  // is then turned away.
  if (!item || item->Kind != TItemKind::Medicine) return;
  if (world_.party) world_.party->ConsumeItemUse(itemId);
  bool sounded = false;
  for (TLcfgPlayerItem* hero : targets) {
    if (!hero) continue;
    // The item sound plays once, on the first non-null target, whether or not that hero may use
    // the item.
    if (!sounded) cues_(TBattleCue::ItemUse, *hero);
    sounded = true;
    if (!ItemPermittedForHero(world_.dataBase, *item, hero->Index, hero->ClassId())) continue;
    const bool wasDead = hero->Hp <= 0;
    if (item->DeadOnly && !wasDead) continue;
    // MaxHp 300 at 50 percent plus 20 points heals 170.
    const int64_t heal = int64_t{hero->MaxHp()} * item->HpPercent / 100 + item->HpPoints;
    if (item->HpPercent > 0 || item->HpPoints > 0) hero->HealHp(Clamp32(heal));
    const int64_t gain = int64_t{hero->MaxSp()} * item->SpPercent / 100 + item->SpPoints;
    if (gain != 0) hero->GainSp(Clamp32(gain));
    const int32_t count = world_.dataBase.Conditions.Count();
    for (int32_t id = 1; id <= count; ++id) {
      if (InSet(item->ConditionSetEntry(id))) hero->RemoveCondition(id);
    }
    // A hero revived by the condition removal gets heal − 1 more.
    if (wasDead && hero->Hp > 0 && heal - 1 > 0) hero->HealHp(Clamp32(heal - 1));
  }
}

bool TBattleRules::UseSkillItem(TLcfgUnitItem& user, int32_t itemId, const std::vector<TLcfgUnitItem*>& targets) {
  const TLcfItemItem* item = world_.dataBase.Items.Find(itemId);
  // Only equipment and special items cast; the use is spent before any target is tried.
  const bool castsSkill = item && (item->IsEquipment() || item->Kind == TItemKind::Special);
  const TLcfSkillItem* skill = castsSkill ? world_.dataBase.Skills.Find(item->SkillId) : nullptr;
  if (!skill) return false;
  if (world_.party) world_.party->ConsumeItemUse(itemId);
  if (item->UseSkillMessage) user.LoseSp(user.SpCostOf(*skill));
  bool any = false;
  for (TLcfgUnitItem* target : targets) {
    // Each target runs the whole ApplySkill on its own; a later target is tried even after an
    // earlier one succeeds.
    if (target) any = ApplySkill(user, *target, item->SkillId) || any;
  }
  return any;
}

// --- Auto battle -----------------------------------------------------------------------

namespace {


// Power before the target's defence and the variance: what auto battle weighs.
int64_t BasePower(const TLcfgUnitItem& caster, const TLcfSkillItem& skill) {
  // The same sum as the start of SkillPower, with no defence, attribute factor or variance.
  return int64_t{skill.Power} + int64_t{caster.Attack()} * skill.AttackInfluence / 20 +
         int64_t{caster.Spirit()} * skill.SpiritInfluence / 40;
}

// -1 names no slot, so RechooseTarget scans from the start; the result is -1 when nobody is alive.
int32_t FirstAlive(const std::vector<TLcfgUnitItem*>& side) { return TBattleRules::RechooseTarget(side, -1); }

}  // namespace

double TBattleRules::SkillRating(const TLcfgUnitItem& caster, const TLcfSkillItem& skill, const TLcfgUnitItem& target,
                                 bool firstAliveMonster) const {
  const double power = static_cast<double>(BasePower(caster, skill));
  const double cost = caster.SpCostOf(skill);
  const double maxSp = caster.MaxSp();
  if (skill.TargetsAllies()) {
    // Revival rates power / 1000 + 1, so it outranks any heal, which stays at 1 or below: power
    // 100 gives 1.1.
    if (target.Hp <= 0) return InSet(skill.Condition(kDeathCondition)) ? power / 1000 + 1 : 0;
    if (!skill.AffectsHp || target.MaxHp() <= 0) return 0;
    // The share of MaxHp that is both healable and missing: power 50 with 100 of 400 missing gives
    // 0.125, less one eighth of the SP cost share.
    double r = std::min(power, static_cast<double>(target.MaxHp() - target.Hp)) / target.MaxHp();
    if (maxSp > 0) r -= cost / maxSp * 0.125;
    return std::max(0.0, r);
  }
  if (!target.Alive() || !skill.AffectsHp) return 0;
  // The share of the target's HP the skill removes; a kill scores 1.5. Power 30 against 60 HP
  // gives 0.5, and 1.25 on the first alive monster.
  double r = std::min(power, static_cast<double>(target.Hp)) / target.Hp;
  if (r == 1) r = 1.5;
  if (maxSp > 0) r = std::max(0.0, r - cost / maxSp * 0.25);
  return firstAliveMonster ? r * 1.5 + 0.5 : r;
}

double TBattleRules::AttackRating(const TLcfgUnitItem& attacker, const TLcfgUnitItem& target,
                                  bool firstAliveMonster) const {
  if (!target.Alive()) return 0;
  // Rated on AttackDamage alone, without variance, charge or critical.
  double r = std::min(static_cast<double>(AttackDamage(attacker, target)), static_cast<double>(target.Hp)) / target.Hp;
  if (r == 1) r = 1.5;
  return firstAliveMonster ? r * 1.5 + 0.5 : r;
}

void TBattleRules::ChooseAutoAction(TLcfgUnitItem& hero, const std::vector<int32_t>& knownSkills,
                                    const std::vector<TLcfgUnitItem*>& party, const std::vector<TLcfgUnitItem*>& troop) {
  TLcfgUnitActItem& action = hero.Action;
  action.Reset();
  // Fills in a basic attack; returning its call ends the choice.
  const auto attack = [&](uint8_t target, int32_t index) {
    action.Kind = TLcfgUnitActItem::akBasic;
    action.BasicKind = bkAttack;
    action.TargetKind = target;
    action.TargetIndex = index;
  };
  if (!hero.CanAct()) return;
  // These random choices take any index within the vector's size, without checking who is alive
  // there.
  if (hero.AttacksAtRandom()) return attack(TLcfgUnitActItem::atOneMonster, Random(static_cast<int32_t>(troop.size())));
  if (hero.AttacksAlliesAtRandom()) return attack(TLcfgUnitActItem::atOneHero, Random(static_cast<int32_t>(party.size())));

  const int32_t firstMonster = FirstAlive(troop);
  // The best target of a single-target scope, ties to the earliest; and the total.
  struct TRated {
    double best = 0, total = 0;
    int32_t bestIndex = 0;
  };
  // Null slots are skipped. The first rated slot always sets best, and later ones replace it only
  // when strictly greater, so ties keep the earliest.
  const auto rateOver = [](const std::vector<TLcfgUnitItem*>& side, const auto& rate) {
    TRated rated;
    bool any = false;
    for (size_t i = 0; i < side.size(); ++i) {
      if (!side[i]) continue;
      const double r = rate(*side[i], static_cast<int32_t>(i));
      rated.total += r;
      if (!any || r > rated.best) rated.best = r, rated.bestIndex = static_cast<int32_t>(i);
      any = true;
    }
    return rated;
  };

  double bestSkillRating = 0;
  int32_t bestSkill = 0, bestSkillTarget = 0;
  for (int32_t skillId : knownSkills) {
    const TLcfSkillItem* skill = world_.dataBase.Skills.Find(skillId);
    if (!skill || !skill->IsNormal() || !hero.CanUseSkill(skillId)) continue;
    const auto onMonsters = [&](const TLcfgUnitItem& t, int32_t i) { return SkillRating(hero, *skill, t, i == firstMonster); };
    const auto onAllies = [&](const TLcfgUnitItem& t, int32_t) { return SkillRating(hero, *skill, t, false); };
    TRated rated;
    switch (skill->Scope) {
      // A single-target scope counts only its best target; an all scope sums every target; any
      // other scope is rated on the hero itself.
      case TSkillScope::OneEnemy: rated = rateOver(troop, onMonsters), rated.total = rated.best; break;
      case TSkillScope::AllEnemies: rated = rateOver(troop, onMonsters); break;
      case TSkillScope::OneAlly: rated = rateOver(party, onAllies), rated.total = rated.best; break;
      case TSkillScope::AllAllies: rated = rateOver(party, onAllies); break;
      default: rated.total = SkillRating(hero, *skill, hero, false); break;
    }
    double rating = rated.total;
    // A positive rating gets up to 0.99 added at random; a skill must beat 0 to be chosen at all.
    if (rating > 0) rating += Random(100) / 100.0;
    if (rating > bestSkillRating) bestSkillRating = rating, bestSkill = skillId, bestSkillTarget = rated.bestIndex;
  }

  const TRated attackRated = rateOver(troop, [&](const TLcfgUnitItem& t, int32_t i) {
    const double r = AttackRating(hero, t, i == firstMonster);
    // Each living monster scores its rating × 1.5 plus a random share up to 0.99.
    return r > 0 ? Random(100) / 100.0 + r * 1.5 : 0.0;
  });
  // Attack wins when no skill qualified and when it ties the best skill.
  if (bestSkill == 0 || attackRated.best >= bestSkillRating) {
    if (hero.AttacksAll()) return attack(TLcfgUnitActItem::atAllMonsters, 0);
    return attack(TLcfgUnitActItem::atOneMonster, attackRated.bestIndex);
  }
  // Find cannot fail here: a nonzero bestSkill passed Find in the loop. Any other scope targets
  // the hero's own slot.
  const TSkillScope scope = world_.dataBase.Skills.Find(bestSkill)->Scope;
  action.Kind = TLcfgUnitActItem::akSkill;
  action.SkillId = bestSkill;
  switch (scope) {
    case TSkillScope::OneEnemy: action.TargetKind = TLcfgUnitActItem::atOneMonster, action.TargetIndex = bestSkillTarget; break;
    case TSkillScope::AllEnemies: action.TargetKind = TLcfgUnitActItem::atAllMonsters; break;
    case TSkillScope::OneAlly: action.TargetKind = TLcfgUnitActItem::atOneHero, action.TargetIndex = bestSkillTarget; break;
    case TSkillScope::AllAllies: action.TargetKind = TLcfgUnitActItem::atAllHeroes; break;
    default: action.TargetKind = TLcfgUnitActItem::atOneHero, action.TargetIndex = SlotOf(party, hero); break;
  }
}

// --- After each action ------------------------------------------------------------------

void TBattleRules::AgeConditions(TLcfgUnitItem& battler) {
  const int32_t count = world_.dataBase.Conditions.Count();
  for (int32_t id = 1; id <= count; ++id) {
    const TLcfStatusItem* condition = world_.dataBase.Conditions.Find(id);
    const int32_t turns = battler.ConditionTurns(id);
    // Only conditions the battler holds (turns > 0) age.
    if (!condition || turns <= 0) continue;
    // Past HoldTurns each action rolls for recovery. With HoldTurns 3 the first roll comes at turn
    // 4; a recovered condition changes no HP or SP this time.
    if (condition->HoldTurns < turns && Random(100) < condition->RecoveryChance) {
      battler.RemoveCondition(id);
      continue;
    }
    // Held past 65535 turns the count stays there: wrapped to 0 it would drop the condition.
    battler.Conditions.Set<uint16_t>(id - 1, static_cast<uint16_t>(std::min(turns + 1, kTurnsLimit)));
    const int64_t hp = int64_t{battler.MaxHp()} * condition->HpChangePercent / 100 + condition->HpChangePoints;
    // Per-turn HP loss goes through LoseHpNotFatal, and HP and SP each add the percent of their
    // maximum to the fixed points.
    if (hp != 0 && condition->HpChangeKind == kPerTurnLoses) battler.LoseHpNotFatal(Clamp32(hp));
    if (hp != 0 && condition->HpChangeKind == kPerTurnHeals) battler.HealHp(Clamp32(hp));
    const int64_t sp = int64_t{battler.MaxSp()} * condition->SpChangePercent / 100 + condition->SpChangePoints;
    if (sp != 0 && condition->SpChangeKind == kPerTurnLoses) battler.LoseSp(Clamp32(sp));
    if (sp != 0 && condition->SpChangeKind == kPerTurnHeals) battler.GainSp(Clamp32(sp));
  }
}

void TBattleRules::AgeAfterAction(TLcfgUnitItem& actor, const std::vector<TLcfgUnitItem*>& party,
                                  const std::vector<TLcfgUnitItem*>& troop) {
  // Heroes age before the troop; the actor is skipped in the loops and ages last, exactly once.
  for (const auto* side : {&party, &troop}) {
    for (TLcfgUnitItem* battler : *side) {
      if (battler && battler != &actor) AgeConditions(*battler);
    }
  }
  AgeConditions(actor);
}

// --- Escape -----------------------------------------------------------------------------

int32_t TBattleRules::EscapeChance(int32_t partyAverageAgility, int32_t monsterAverageAgility) {
  // Party 50 against monsters 60 gives ratio 120 and a chance of 30; party 100 against 50 gives
  // 50, clamped to 100.
  const double ratio = 100.0 * std::max(1, monsterAverageAgility) / std::max(1, partyAverageAgility);
  // nearbyint keeps the default rounding: halves go to the even neighbour.
  return static_cast<int32_t>(std::clamp(150.0 - std::nearbyint(ratio), 0.0, 100.0));
}

bool TBattleRules::TryEscape(int32_t& escapeChance, bool firstStrike) const {
  // The draw is taken even on a first strike, since it sits left of ||.
  if (Random(100) < escapeChance || firstStrike) return true;
  // Above 100 every attempt succeeds, so the chance need grow no further.
  escapeChance = std::min(100, escapeChance + 10);
  return false;
}

int32_t TBattleRules::SlotOf(const std::vector<TLcfgUnitItem*>& side, const TLcfgUnitItem& battler) {
  // Matches by address, not by value.
  const auto it = std::find(side.begin(), side.end(), &battler);
  return it == side.end() ? 0 : static_cast<int32_t>(it - side.begin());
}

int32_t TBattleRules::RechooseTarget(const std::vector<TLcfgUnitItem*>& side, int32_t index) {
  // A valid index on a living battler stands; otherwise the scan picks the lowest living index.
  if (index >= 0 && index < static_cast<int32_t>(side.size()) && side[static_cast<size_t>(index)] &&
      side[static_cast<size_t>(index)]->Alive()) {
    return index;
  }
  for (size_t i = 0; i < side.size(); ++i) {
    if (side[i] && side[i]->Alive()) return static_cast<int32_t>(i);
  }
  return -1;
}
