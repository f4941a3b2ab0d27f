#include "party/LGD_FieldUse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "HeroFixture.h"
#include "party/LGD_Attributes.h"

namespace {

using namespace herotest;

class FieldUseTest : public HeroFixture {
 protected:
  FieldUseTest() {
    scene = kUnitSceneMenu;
    for (int32_t id = 1; id <= 3; ++id) party.AddMember(id);
    TLcfItemItem& potion = *dataBase.Items.Find(kPotion);
    potion.HpPoints = 30;
    SetBlock(potion.HeroSet, potion.HeroSetCount, {1, 1, 1});
  }

  TFieldUse use{dataBase, party};
};

// A medicine heals the chosen member, or every member when it is for the entire party;
// a use that changes nothing is refused.
TEST_F(FieldUseTest, MedicineHealsItsTargetsAndIsRefusedWhenItChangesNothing) {
  TLcfItemItem& potion = *dataBase.Items.Find(kPotion);
  Hero(1).Hp = 1;
  Hero(2).Hp = 2;
  EXPECT_TRUE(use.UseItem(potion, 1));
  EXPECT_EQ(Hero(1).Hp, 1);
  EXPECT_EQ(Hero(2).Hp, 32);
  potion.EntireParty = 1;
  potion.HpPercent = 100;
  EXPECT_TRUE(use.UseItem(potion, 0));
  for (int32_t id = 1; id <= 3; ++id) EXPECT_EQ(Hero(id).Hp, Hero(id).MaxHp()) << id;
  EXPECT_FALSE(use.UseItem(potion, 0));
  EXPECT_FALSE(use.UseItem(*dataBase.Items.Find(kSword), 0));
}

// A skill reaches the user, the member under the cursor or every member, by its scope.
TEST_F(FieldUseTest, ASkillReachesTheMembersItsScopeNames) {
  TLcfSkillItem& heal = *dataBase.Skills.Find(1);
  heal.AffectsHp = 1;
  heal.Power = 5;
  heal.AttackInfluence = heal.SpiritInfluence = heal.Variance = 0;
  struct Case {
    TSkillScope scope;
    std::vector<int32_t> healed;  // hero ids
  };
  for (const Case& c : {Case{TSkillScope::Self, {1}}, Case{TSkillScope::OneAlly, {3}},
                        Case{TSkillScope::AllAllies, {1, 2, 3}}, Case{TSkillScope::OneEnemy, {}}}) {
    heal.Scope = c.scope;
    for (int32_t id = 1; id <= 3; ++id) Hero(id).Hp = 10;
    EXPECT_EQ(use.UseSkill(heal, Hero(1), 2), !c.healed.empty());
    for (int32_t id = 1; id <= 3; ++id) {
      const bool healed = std::find(c.healed.begin(), c.healed.end(), id) != c.healed.end();
      EXPECT_EQ(Hero(id).Hp, healed ? 15 : 10) << static_cast<int>(c.scope) << " hero " << id;
    }
  }
}

// An item's skill is cast by the member of highest level who can act and may use it.
TEST_F(FieldUseTest, AnItemsSkillIsCastByTheHighestLevelMemberAllowedIt) {
  const TLcfItemItem& potion = *dataBase.Items.Find(kPotion);
  Hero(2).Level = 5;
  Hero(3).Level = 9;
  EXPECT_EQ(use.ItemSkillUser(potion), &Hero(3));
  Hero(3).AddCondition(kDeath);
  EXPECT_EQ(use.ItemSkillUser(potion), &Hero(2));
}

// The strongest physical and the strongest magical rate of the skill's attributes,
// applied one after the other when both are positive, else the lower alone.
TEST_F(FieldUseTest, SkillAmountsFollowTheStrongestPhysicalAndMagicalRates) {
  dataBase.Attributes.Resize(4);
  struct Rates {
    TAttributeKind kind;
    int32_t c;  // the rate of rank C, the heroes' default rank
  };
  constexpr TAttributeKind kPhysical = TAttributeKind::Physical, kMagical = TAttributeKind::Magical;
  const Rates rates[4] = {{kPhysical, 200}, {kPhysical, 50}, {kMagical, 150}, {kMagical, -100}};
  for (int32_t id = 1; id <= 4; ++id) {
    TLcfAttribItem& a = *dataBase.Attributes.Find(id);
    a.Kind = rates[id - 1].kind;
    a.RateA = a.RateB = a.RateC = a.RateD = a.RateE = rates[id - 1].c;
  }
  struct Case {
    std::vector<uint8_t> set;
    int64_t amount;
  };
  for (const Case& c : {Case{{}, 100}, Case{{1, 1}, 200}, Case{{0, 1}, 50}, Case{{0, 0, 1}, 150},
                        Case{{0, 1, 1}, 75}, Case{{1, 0, 0, 1}, -100}}) {
    TLcfSkillItem skill;
    SetBlock(skill.Attributes, skill.AttributeCount, c.set);
    EXPECT_EQ(SkillAttributeFactor(dataBase, 100, Hero(1), skill), c.amount) << c.set.size();
  }
}

}  // namespace
