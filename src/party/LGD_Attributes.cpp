/*
 * Scales an amount by how a target resists a set of attributes. A rate is picked by the target's
 * effective rank for one attribute. The set's highest physical rate and highest magical rate are
 * then combined into the amount, and the skill form builds the set from the skill's attribute
 * flags.
 */
#include "party/LGD_Attributes.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "files/LD_DataBase.h"
#include "party/LGD_UnitItem.h"

int32_t AttributeRate(const TLctDataBase& dataBase, const TLcfgUnitItem& target, int32_t attributeId) {
  const TLcfAttribItem* attribute = dataBase.Attributes.Find(attributeId);
  if (!attribute) return 0;
  // Ranks 0 to 4 index RateA to RateE; any other rank gives 0.
  const int32_t rates[] = {attribute->RateA, attribute->RateB, attribute->RateC, attribute->RateD, attribute->RateE};
  const int32_t rank = target.EffectiveAttributeRank(attributeId);
  return rank >= 0 && rank <= 4 ? rates[rank] : 0;
}

int64_t AttributeFactor(const TLctDataBase& dataBase, int64_t amount, const TLcfgUnitItem& target,
                        const std::function<bool(int32_t)>& inSet) {
  std::optional<int64_t> physical, magical;
  const int32_t count = std::min<int32_t>(dataBase.Attributes.Count(), TLctDataBase::kMaxTableElements);
  for (int32_t id = 1; id <= count; ++id) {
    const TLcfAttribItem* attribute = dataBase.Attributes.Find(id);
    if (!attribute || !inSet(id)) continue;
    std::optional<int64_t>& best = attribute->Kind == TAttributeKind::Physical ? physical : magical;
    // Starting from the lowest int64 lets the first rate of a kind always replace the empty value.
    best = std::max<int64_t>(best.value_or(std::numeric_limits<int64_t>::min()), AttributeRate(dataBase, target, id));
  }
  if (physical && magical) {
    // Integer division happens at each step. With amount 200, physical 150 and magical 50, 200 *
    // 150 / 100 = 300, then 50 * 300 / 100 = 150. With physical 150 and magical -50 the lower rate
    // alone applies: 200 * -50 / 100 = -100.
    if (*physical >= 0 && *magical >= 0) return *magical * (amount * *physical / 100) / 100;
    return amount * std::min(*physical, *magical) / 100;
  }
  if (physical) return amount * *physical / 100;
  if (magical) return amount * *magical / 100;
  return amount;
}

int64_t SkillAttributeFactor(const TLctDataBase& dataBase, int64_t amount, const TLcfgUnitItem& target,
                             const TLcfSkillItem& skill) {
  return AttributeFactor(dataBase, amount, target, [&skill](int32_t id) {
    const std::optional<uint8_t> entry = skill.Attribute(id);
    // An attribute the skill lacks, or marks 0, is outside the set.
    return entry && *entry != 0;
  });
}
