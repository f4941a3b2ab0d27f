#pragma once
// What an item or a skill does to the party's heroes when it is used on the field, from
// the menu: medicines, skill books and seeds, and the effect of a normal skill. The menu
// only chooses the item or skill and its target, shows the result and plays the sounds.
//
// Field use and battle use (TBattleRules) share the attribute factor but differ by rule,
// and games rely on each as it is:
// - on the field an amount is held within 0 to 99999 before it is applied (a skill's SP
//   gain within 999), where battle only keeps it within 32 bits;
// - on the field only a positive SP share of a medicine counts, where battle applies any;
// - on the field a medicine revives by its heal less one, bounded by 0 to 99999, when the
//   death condition went; battle heals that only when the hero's HP rose above 0;
// - on the field a use that changes nothing is refused (the menu sounds the buzzer and
//   keeps the item or SP), where battle spends it.

#include <cstdint>

class TLctDataBase;
class TLcfItemItem;
class TLcfSkillItem;
class TLcfgPartyInfo;
class TLcfgPlayerItem;

class TFieldUse {
 public:
  TFieldUse(const TLctDataBase& dataBase, TLcfgPartyInfo& party) : dataBase_(dataBase), party_(party) {}

  // A medicine, skill book or seed on the member in `slot`, or on every member for a
  // medicine meant for the entire party; other kinds do nothing. True when it changed
  // any hero. The caller consumes the use.
  bool UseItem(const TLcfItemItem& item, int32_t slot) const;
  // A medicine on one hero: HP and SP by percent and points, the conditions of its set
  // removed, and a hero revived by it healed once more. True when it changed the hero.
  bool UseMedicine(const TLcfItemItem& item, TLcfgPlayerItem& hero) const;

  // A normal skill of `user`: on the user, on the member in `slot` or on every member,
  // as its scope says. True when it changed any hero; the caller pays the SP or the item.
  bool UseSkill(const TLcfSkillItem& skill, TLcfgPlayerItem& user, int32_t slot) const;
  // The skill's effect from `user` on one hero. True when it changed the hero.
  bool SkillEffect(const TLcfSkillItem& skill, TLcfgPlayerItem& user, TLcfgPlayerItem& target) const;
  // Who casts the skill of an item: the member of highest level who can act and may use
  // the item (the first of equals); nullptr when none.
  TLcfgPlayerItem* ItemSkillUser(const TLcfItemItem& item) const;

 private:
  bool UseOnHero(const TLcfItemItem& item, TLcfgPlayerItem& hero) const;
  int32_t ConditionCount() const;

  const TLctDataBase& dataBase_;
  TLcfgPartyInfo& party_;
};
