#pragma once
// How the attributes of an attack or a skill meet the target's resistance: one rule for
// battle (TBattleRules) and for skills used on the field (TFieldUse).

#include <cstdint>
#include <functional>

class TLctDataBase;
class TLcfSkillItem;
class TLcfgUnitItem;

// The target's rate in percent for one attribute, by the target's rank A to E for it; 0
// for an attribute the database lacks.
int32_t AttributeRate(const TLctDataBase& dataBase, const TLcfgUnitItem& target, int32_t attributeId);
// `amount` scaled by the target's rates for the attributes `inSet` names: the strongest
// physical and the strongest magical rate, applied one after the other when both are
// positive, else the lower of them alone. No attribute in the set leaves it as it is.
int64_t AttributeFactor(const TLctDataBase& dataBase, int64_t amount, const TLcfgUnitItem& target,
                        const std::function<bool(int32_t attributeId)>& inSet);
// The same for the attributes of a skill.
int64_t SkillAttributeFactor(const TLctDataBase& dataBase, int64_t amount, const TLcfgUnitItem& target,
                             const TLcfSkillItem& skill);
