/*
 * Applies field-menu items and skills to party heroes. UseItem and UseSkill choose one member by
 * slot or walk the whole party, and combine whether any hero changed. UseOnHero, UseMedicine and
 * SkillEffect do the work, each comparing the hero's HP, SP and conditions before and after.
 * Amounts are capped at 99999 and scaled by the attribute factor from LGD_Attributes. Condition
 * loops run over the database's condition table, bounded by its element limit.
 */
#include "party/LGD_FieldUse.h"

#include <algorithm>
#include <optional>

#include "files/LD_DataBase.h"
#include "party/LGD_Attributes.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"

namespace {

constexpr int64_t kMaxFieldAmount = 99999;
constexpr int32_t kMaxFieldSpGain = 999;
constexpr int32_t kSeedParameters = 6;  // max HP, max SP, attack, defence, spirit, agility

}  // namespace

int32_t TFieldUse::ConditionCount() const {
  return std::min<int32_t>(dataBase_.Conditions.Count(), TLctDataBase::kMaxTableElements);
}

bool TFieldUse::UseItem(const TLcfItemItem& item, int32_t slot) const {
  bool changed = false;
  if (item.Kind == TItemKind::Medicine && item.EntireParty != 0) {
    for (int32_t k = 0; k < party_.MemberCount; ++k) {
      // The call comes before || changed so that every member is treated; written the other way,
      // the first change would short-circuit the rest.
      if (TLcfgPlayerItem* member = party_.MemberAt(k)) changed = UseOnHero(item, *member) || changed;
    }
  } else if (TLcfgPlayerItem* member = party_.MemberAt(slot)) {
    changed = UseOnHero(item, *member);
  }
  return changed;
}

bool TFieldUse::UseOnHero(const TLcfItemItem& item, TLcfgPlayerItem& hero) const {
  // The permission and life check runs only for skill books and seeds. Medicines do their own
  // check in UseMedicine, which does not require the hero to be alive.
  const auto mayUse = [&] { return party_.ItemPermittedFor(item, hero.Index, hero.ClassId()) && hero.Alive(); };
  switch (item.Kind) {
    case TItemKind::Medicine: return UseMedicine(item, hero);
    // A known skill is refused without calling LearnSkill; otherwise the result is whatever
    // LearnSkill returns.
    case TItemKind::SkillBook: return mayUse() && !hero.KnowsSkill(item.SkillId) && hero.LearnSkill(item.SkillId);
    case TItemKind::Seed: {
      if (!mayUse()) return false;
      const int32_t gains[kSeedParameters] = {item.MaxHpGain,   item.MaxSpGain,  item.AttackGain,
                                              item.DefenceGain, item.SpiritGain, item.AgilityGain};
      bool changed = false;
      for (int32_t p = 0; p < kSeedParameters; ++p) {
        // A seed whose gains are all zero changes nothing and returns false.
        if (gains[p] != 0) {
          hero.RaiseParameter(p, gains[p]);
          changed = true;
        }
      }
      return changed;
    }
    default: return false;
  }
}

bool TFieldUse::UseMedicine(const TLcfItemItem& item, TLcfgPlayerItem& hero) const {
  if (!party_.ItemPermittedFor(item, hero.Index, hero.ClassId())) return false;
  if (item.DeadOnly != 0 && hero.Alive()) return false;
  const int32_t hp = hero.Hp, sp = hero.Sp;
  // Death is recorded before any condition is removed, so the revival heal below knows whether
  // this medicine lifted it.
  const bool wasDead = hero.HasCondition(kDeathCondition);
  int32_t conditionsRemoved = 0;
  // Widened to 64 bits before multiplying. For example, MaxHp 500, HpPercent 20 and HpPoints 50
  // give 100 + 50 = 150.
  const int64_t hpGain = int64_t{hero.MaxHp()} * item.HpPercent / 100 + item.HpPoints;
  const int64_t spGain = int64_t{hero.MaxSp()} * item.SpPercent / 100 + item.SpPoints;
  // The heal is applied when either share is positive, and is capped at 99999.
  if (item.HpPercent > 0 || item.HpPoints > 0) hero.HealHp(static_cast<int32_t>(std::min(hpGain, kMaxFieldAmount)));
  if (item.SpPercent > 0 || item.SpPoints > 0) hero.GainSp(static_cast<int32_t>(std::min(spGain, kMaxFieldAmount)));
  const int32_t conditions = ConditionCount();
  for (int32_t id = 1; id <= conditions; ++id) {
    const std::optional<uint8_t> entry = item.ConditionSetEntry(id);
    if (entry && *entry != 0 && hero.HasCondition(id)) {
      hero.RemoveCondition(id);
      ++conditionsRemoved;
    }
  }
  if (wasDead && !hero.HasCondition(kDeathCondition)) {
    // The second heal is the gain less one: a gain of 150 heals a further 149, and a gain of 0
    // heals nothing.
    hero.HealHp(static_cast<int32_t>(std::clamp<int64_t>(hpGain - 1, 0, kMaxFieldAmount)));
  }
  return hero.Hp != hp || hero.Sp != sp || conditionsRemoved > 0;
}

bool TFieldUse::UseSkill(const TLcfSkillItem& skill, TLcfgPlayerItem& user, int32_t slot) const {
  bool changed = false;
  // Any scope other than these three changes nothing and returns false.
  if (skill.Scope == TSkillScope::Self) {
    changed = SkillEffect(skill, user, user);
  } else if (skill.Scope == TSkillScope::OneAlly) {
    if (TLcfgPlayerItem* target = party_.MemberAt(slot)) changed = SkillEffect(skill, user, *target);
  } else if (skill.Scope == TSkillScope::AllAllies) {
    for (int32_t k = 0; k < party_.MemberCount; ++k) {
      if (TLcfgPlayerItem* target = party_.MemberAt(k)) changed = SkillEffect(skill, user, *target) || changed;
    }
  }
  return changed;
}

bool TFieldUse::SkillEffect(const TLcfSkillItem& skill, TLcfgPlayerItem& user, TLcfgPlayerItem& target) const {
  // For example, Power 10, Attack 60 with AttackInfluence 2 (60 * 2 / 20 = 6), and Spirit 40 with
  // SpiritInfluence 4 (40 * 4 / 40 = 4) give an amount of 20.
  int64_t amount = int64_t{skill.Power} + int64_t{user.Attack()} * skill.AttackInfluence / 20 +
                   int64_t{user.Spirit()} * skill.SpiritInfluence / 40;
  // The amount is held to 0 to 99999 before the attribute factor, which can still move it outside
  // that range.
  amount = SkillAttributeFactor(dataBase_, std::clamp<int64_t>(amount, 0, kMaxFieldAmount), target, skill);
  if (amount > 0 && skill.Variance > 0) {
    // The spread is at least 1, and half of it is taken off again. For example, amount 20 with
    // Variance 2 gives v = 4, so Random(5) is added and 2 subtracted.
    const int64_t v = std::max<int64_t>(1, amount * skill.Variance / 10);
    amount += user.World().Random(static_cast<int32_t>(std::min<int64_t>(v + 1, kMaxFieldAmount))) - v / 2;
  }
  // A negative result applies as 0.
  const auto a = static_cast<int32_t>(std::max<int64_t>(amount, 0));
  const int32_t hp = target.Hp, sp = target.Sp;
  bool conditionsChanged = false;
  if (skill.AffectsHp != 0) target.HealHp(a);
  if (skill.AffectsSp != 0) target.GainSp(std::min(a, kMaxFieldSpGain));
  const int32_t conditions = ConditionCount();
  for (int32_t id = 1; id <= conditions; ++id) {
    const std::optional<uint8_t> entry = skill.Condition(id);
    if (!entry || *entry == 0) continue;
    // InflictRemoves 0 removes the skill's conditions and 1 adds them; any other value changes no
    // condition.
    if (skill.InflictRemoves == 0 && target.HasCondition(id)) {
      const bool wasDead = id == kDeathCondition;
      target.RemoveCondition(id);
      conditionsChanged = true;
      if (wasDead && !target.HasCondition(kDeathCondition)) {
        // A skill that also heals HP revives with its amount; otherwise the amount is a percent of
        // max HP. For example, a = 50 and MaxHp 400 give 200, and 199 is healed.
        const int64_t gain = skill.AffectsHp != 0 ? a : int64_t{a} * target.MaxHp() / 100;
        target.HealHp(static_cast<int32_t>(std::clamp<int64_t>(gain - 1, 0, kMaxFieldAmount)));
      }
    } else if (skill.InflictRemoves == 1 && !target.HasCondition(id)) {
      target.AddCondition(id);
      conditionsChanged = true;
    }
  }
  return target.Hp != hp || target.Sp != sp || conditionsChanged;
}

TLcfgPlayerItem* TFieldUse::ItemSkillUser(const TLcfItemItem& item) const {
  TLcfgPlayerItem* best = nullptr;
  for (int32_t k = 0; k < party_.MemberCount; ++k) {
    TLcfgPlayerItem* member = party_.MemberAt(k);
    // Members who cannot act, or may not use the item, are skipped; with none left the result is
    // nullptr.
    if (!member || !member->CanAct() || !party_.ItemPermittedFor(item, member->Index, member->ClassId())) continue;
    if (!best || member->Level > best->Level) best = member;
  }
  return best;
}
