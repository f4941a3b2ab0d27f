/*
 * Builds an in-memory database of three heroes with linear growth curves, one class, nine items,
 * six skills, six conditions and two attributes. It also builds a world, a party and hero state
 * over that database, for the tests derived from HeroFixture. The constructor routes the world's
 * posted lines into posted and its scene query to scene, then fills the records. Only after that
 * does it reset heroes and attach them to party. The free helpers write growth curves, learning
 * lists and byte blocks in the layout the records expect.
 */
#pragma once
// A small database of heroes, a class, items, skills and conditions, with the heroes'
// state and the party over it, for the hero, battler and monster tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"

namespace herotest {

// Item ids of the fixture.
enum : int32_t {
  kSword = 1,
  kGreatAxe = 2,  // two-handed
  kShield = 3,
  kMail = 4,
  kHelmet = 5,
  kRing = 6,
  kCursedMail = 7,  // puts poison on its wearer
  kPotion = 8,
  kCursedAxe = 9,  // two-handed and cursed
};
// Condition ids.
enum : int32_t { kDeath = 1, kPoison = 2, kWeak = 3, kRage = 4, kSleep = 5, kConfused = 6 };

// Curves are stored flat, one parameter after another: the value for parameter p at level L goes
// to index p * kCurveLevels + L - 1. So parameter 1 at level 1 lands at index kCurveLevels. Each
// value is cast to uint16_t, so curve results must lie in 0 to 65535.
inline void SetCurves(TLcfGrowth& growth, const std::function<int32_t(int32_t parameter, int32_t level)>& curve) {
  for (int32_t p = 0; p < kCurveParameters; ++p) {
    for (int32_t level = 1; level <= kCurveLevels; ++level) {
      growth.ParameterCurves[static_cast<size_t>(p * kCurveLevels + level - 1)] = static_cast<uint16_t>(curve(p, level));
    }
  }
}

// Each call appends one entry, so entries stay in the order they are added.
inline void AddLearning(TLcfGrowth& growth, int32_t level, int32_t skillId) {
  TLcfLearningItem& entry = growth.Learning.Append();
  entry.Level = level;
  entry.SkillId = skillId;
}

// The count and the block are set together: count becomes values.size() and the block is resized
// to one byte per value. An empty vector leaves count 0 and an empty block.
inline void SetBlock(TBlockData& block, int32_t& count, const std::vector<uint8_t>& values) {
  count = static_cast<int32_t>(values.size());
  block.Resize(count);
  for (size_t i = 0; i < values.size(); ++i) block.Set<uint8_t>(static_cast<int64_t>(i), values[i]);
}

class HeroFixture : public testing::Test {
 protected:
  HeroFixture() {
    world.party = &party;
    world.postMessage = [this](const std::string& line) { posted.push_back(line); };
    world.sceneIndex = [this] { return scene; };
    MakeHeroes();
    MakeItems();
    MakeConditions();
    dataBase.Skills.Resize(6);
    for (int32_t id = 1; id <= 6; ++id) dataBase.Skills.Find(id)->Name = "Skill" + std::to_string(id);
    dataBase.Attributes.Resize(2);
    dataBase.Terms.Term(tmLevel) = "Lv";
    dataBase.Terms.Term(tmLevelUp) = " up!";
    dataBase.Terms.Term(tmSkillLearnt) = " learnt";
    heroes.Reset();
    party.AttachHeroes(&heroes);
  }

  void MakeHeroes() {
    dataBase.Heroes.Resize(3);
    for (int32_t id = 1; id <= 3; ++id) {
      TLcfPlayerItem& hero = *dataBase.Heroes.Find(id);
      hero.Name = "Hero" + std::to_string(id);
      hero.Title = "Title" + std::to_string(id);
      hero.InitialLevel = 1;
      hero.MaxLevel = 99;
      hero.ExpBase = hero.ExpExtra = 300;
      // Each value is start plus step times level. For example, parameter 0 is 50 + 10 = 60 at
      // level 1 and 100 at level 5, and parameter 2 is 11 at level 1.
      SetCurves(hero, [](int32_t p, int32_t level) {
        constexpr int32_t kStart[] = {50, 10, 10, 8, 6, 12};
        constexpr int32_t kStep[] = {10, 2, 1, 1, 1, 1};
        return kStart[p] + kStep[p] * level;
      });
    }
    // Only hero 1 gets learning entries: skill 1 at level 1, skill 2 at level 5 and skill 3 at
    // level 10.
    TLcfPlayerItem& first = *dataBase.Heroes.Find(1);
    AddLearning(first, 1, 1);
    AddLearning(first, 5, 2);
    AddLearning(first, 10, 3);
    dataBase.Classes.Resize(1);
    TLcfJobItem& job = *dataBase.Classes.Find(1);
    job.ExpBase = job.ExpExtra = 100;
    job.TwoWeapons = 1;
    // Class parameter 0 is 200 + level and every other parameter is 20 + level. The class learns
    // skill 4 at level 1 and skill 5 at level 3.
    SetCurves(job, [](int32_t p, int32_t level) { return (p == 0 ? 200 : 20) + level; });
    AddLearning(job, 1, 4);
    AddLearning(job, 3, 5);
  }

  TLcfItemItem& MakeItem(int32_t id, TItemKind kind, int32_t attack, int32_t defence) {
    TLcfItemItem& item = *dataBase.Items.Find(id);
    item.Kind = kind;
    item.Attack = attack;
    item.Defence = defence;
    return item;
  }

  void MakeItems() {
    dataBase.Items.Resize(9);
    MakeItem(kSword, TItemKind::Weapon, 10, 0);
    MakeItem(kGreatAxe, TItemKind::Weapon, 30, 0).TwoHanded = 1;
    MakeItem(kShield, TItemKind::Shield, 0, 5);
    MakeItem(kMail, TItemKind::Armour, 0, 8);
    MakeItem(kHelmet, TItemKind::Helmet, 0, 2).Spirit = 3;
    MakeItem(kRing, TItemKind::Accessory, 0, 0).Agility = 4;
    TLcfItemItem& cursed = MakeItem(kCursedMail, TItemKind::Armour, 0, 20);
    cursed.InflictRemoves = 1;
    // Byte i of the set stands for condition i + 1, so {0, 1} marks condition 2, kPoison.
    SetBlock(cursed.ConditionSet, cursed.ConditionSetCount, {0, 1});
    MakeItem(kPotion, TItemKind::Medicine, 0, 0);
    TLcfItemItem& cursedAxe = MakeItem(kCursedAxe, TItemKind::Weapon, 50, 0);
    cursedAxe.TwoHanded = 1;
    cursedAxe.Cursed = 1;
  }

  // Every condition made here gets Persistence 1; only priority and restriction differ between
  // them.
  TLcfStatusItem& MakeCondition(int32_t id, int32_t priority, uint8_t restriction) {
    TLcfStatusItem& condition = *dataBase.Conditions.Find(id);
    condition.Priority = priority;
    condition.Restriction = restriction;
    condition.Persistence = 1;
    return condition;
  }

  void MakeConditions() {
    dataBase.Conditions.Resize(6);
    MakeCondition(kDeath, 100, 1);
    TLcfStatusItem& poison = MakeCondition(kPoison, 20, 0);
    poison.HpFieldSteps = 2;
    poison.HpFieldPoints = 7;
    MakeCondition(kWeak, 30, 0).AffectsAttack = 1;  // halves
    TLcfStatusItem& rage = MakeCondition(kRage, 40, 0);
    rage.AffectsAttack = 1;
    rage.ParameterEffect = 1;  // doubles
    MakeCondition(kSleep, 60, 1).RecoveryChance = 50;
    MakeCondition(kConfused, 51, 3);
  }

  // Returns the hero's live state from heroes, not the database record.
  TLcfgPlayerItem& Hero(int32_t id) { return heroes.Hero(id); }

  // Members initialise in declaration order. dataBase comes first because world and party take it,
  // and heroes takes world.
  TLctDataBase dataBase;
  TUnitWorld world{dataBase};
  // The three empty services leave the party without a face loader or an equipped-count source.
  TLcfgPartyInfo party{TPartyInfoServices{dataBase, {}, {}, {}}};
  TLcfgPlayer heroes{world};
  std::vector<std::string> posted;
  int32_t scene = 0;
};

}  // namespace herotest
