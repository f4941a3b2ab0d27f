// The hero commands: each changes its targets (every member, one hero, or the hero a
// variable names), and conditions, variables and the game-over check read the heroes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "interpreter/ScripterFixture.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Error.h"

namespace {


// Hero ids 1 to 3 all exist in the database, but only heroes 1 and 2 join the party, so target
// kind 0 (all members) never reaches hero 3 while hero id 3 still resolves.
class ScripterHeroesTest : public ScripterFixture {
 protected:
  ScripterHeroesTest() : ScripterFixture("scripter-heroes-game") {
    dataBase_.Heroes.Resize(3);
    // Each curve holds 99 entries, one per level, stored back to back: parameter p at level L sits
    // at index p × 99 + L − 1.
    for (int32_t id = 1; id <= 3; ++id) {
      TLcfPlayerItem& hero = *dataBase_.Heroes.Find(id);
      hero.Name = "Hero" + std::to_string(id);
      hero.InitialLevel = 1;
      hero.MaxLevel = 99;
      hero.ExpBase = hero.ExpExtra = 300;
      for (int32_t level = 1; level <= 99; ++level) {
        for (int32_t p = 0; p < kCurveParameters; ++p) {
          // Parameter 0 reads 100 + level and every other parameter 20 + level; at level 1 that is
          // 101 and 21, at level 5 it is 105 and 25, the values the cases below expect.
          hero.ParameterCurves[static_cast<size_t>(p * 99 + level - 1)] = static_cast<uint16_t>((p == 0 ? 100 : 20) + level);
        }
      }
    }
    dataBase_.Skills.Resize(3);
    dataBase_.Items.Resize(3);
    // The equip cases rely on these kinds: item 1 lands in slot 0 and item 2 in slot 2.
    dataBase_.Items.Find(1)->Kind = TItemKind::Weapon;
    dataBase_.Items.Find(2)->Kind = TItemKind::Armour;
    // Condition 1 is the one a hero gains at 0 HP in the simulated attack test; condition 2 is the
    // one the cases inflict and full recovery clears.
    dataBase_.Conditions.Resize(2);
    dataBase_.Classes.Resize(1);
    // Four commands exist so that command 4 is a valid id for the battle command case.
    dataBase_.BattleSystem.Commands.Resize(4);
    WriteMap(1, TLcfEvent(), 4, 4);
    world_.Party().SetPosition(1, 0, 0);
    world_.hooks.leaderHeroId = [this] { return party_.LeaderId(); };
    units_.party = &party_;
    // Always returns the highest draw below n, which makes the variance in the simulated attack
    // deterministic.
    world_.hooks.random = [](int32_t n) { return n - 1; };
    // The hero store is reset before the party attaches it and members are added, so members 1 and
    // 2 come from the fresh store.
    heroes_.Reset();
    party_.AttachHeroes(&heroes_);
    party_.AddMember(1);
    party_.AddMember(2);
    context_.hooks.party = &party_;
    context_.hooks.heroes = &heroes_;
    // Counts only the checks made while every party member is dead, so a check with anyone still
    // standing leaves the count unchanged.
    context_.hooks.checkGameOver = [this] { gameOverChecks_ += party_.AllDead() ? 1 : 0; };
  }


 public:
  // Public so that the case lambdas, which receive the fixture by reference, can reach the heroes.
  TLcfgPlayerItem& Hero(int32_t id) { return heroes_.Hero(id); }

 protected:

  TLcfgPartyInfo party_{TPartyInfoServices{dataBase_, {}, {}, {}}};
  TUnitWorld units_{dataBase_};
  // Built from units_, so it must stay declared after units_: members are constructed in
  // declaration order.
  TLcfgPlayer heroes_{units_};
  int gameOverChecks_ = 0;
};

// p0 0 all members, 1 hero p1, 2 the hero in variable p1 (variable 9 holds 3).
TEST_F(ScripterHeroesTest, EachHeroCommandChangesItsTargets) {
  struct Case {
    const char* what;
    TLine line;
    std::function<bool(ScripterHeroesTest&)> holds;
  };
  // The cases run one after another on the same heroes, so each starts from the state the earlier
  // ones left. Hero 3 goes from level 1 to 6 and then down to 4; hero 2, at level 3 after the
  // first case, has max HP 103 + 50 = 153; hero 1, back at level 1, has 21 − 8 = 13 SP and full HP
  // of 101; hero 3 keeps skill 2, so its skill count is 1.
  const std::vector<Case> cases = {
      {"experience for all", {10410, 0, 0, 0, 0, 1500, 0}, [](auto& t) { return t.Hero(1).Level == 3 && t.Hero(2).Level == 3 && t.Hero(3).Level == 1; }},
      {"experience lost", {10410, 1, 1, 1, 0, 5000, 0}, [](auto& t) { return t.Hero(1).Experience == 0 && t.Hero(1).Level == 1; }},
      {"levels from a variable", {10420, 2, 9, 0, 1, 8, 0}, [](auto& t) { return t.Hero(3).Level == 6; }},
      {"levels lost", {10420, 1, 3, 1, 0, 2, 0}, [](auto& t) { return t.Hero(3).Level == 4; }},
      {"max HP raised", {10430, 1, 2, 0, 0, 0, 50}, [](auto& t) { return t.Hero(2).MaxHp() == 153; }},
      {"attack lowered", {10430, 1, 2, 1, 2, 0, 5}, [](auto& t) { return t.Hero(2).AttackBonus == -5; }},
      {"skill learnt", {10440, 1, 3, 0, 0, 2}, [](auto& t) { return t.Hero(3).KnowsSkill(2); }},
      {"skill that does not exist", {10440, 1, 3, 0, 0, 40}, [](auto& t) { return !t.Hero(3).KnowsSkill(40) && t.Hero(3).KnownSkillCount() == 1; }},
      {"weapon equipped", {10450, 1, 1, 0, 0, 1}, [](auto& t) { return t.Hero(1).EquippedAt(0) == 1; }},
      {"armour equipped", {10450, 1, 1, 0, 0, 2}, [](auto& t) { return t.Hero(1).EquippedAt(2) == 2; }},
      {"HP damage without killing", {10460, 0, 0, 1, 0, 5000, 0}, [](auto& t) { return t.Hero(1).Hp == 1 && t.Hero(2).Hp == 1; }},
      {"HP recovered", {10460, 1, 2, 0, 0, 30}, [](auto& t) { return t.Hero(2).Hp == 31; }},
      {"SP lost", {10470, 1, 1, 1, 0, 8}, [](auto& t) { return t.Hero(1).Sp == 13; }},
      {"condition inflicted", {10480, 1, 1, 0, 2}, [](auto& t) { return t.Hero(1).HasCondition(2); }},
      {"full recovery", {10490, 0, 0}, [](auto& t) { return t.Hero(1).Hp == 101 && !t.Hero(1).HasCondition(2); }},
      {"class change", {1008, 1, 2, 1, 0, 0, 3, 1}, [](auto& t) { return t.Hero(2).ClassId() == 1; }},
      {"battle command added", {1009, 1, 3, 4, 1}, [](auto& t) { return t.Hero(3).CustomCommands && t.Hero(3).BattleCommand(0) == 4; }},
  };
  // Variable 9 names hero 3 for target kind 2; variable 8 supplies the 5 levels in "levels from a
  // variable", so hero 3 goes from level 1 to 6.
  variables_[9] = 3;
  variables_[8] = 5;
  for (const Case& c : cases) {
    Run({c.line});
    EXPECT_TRUE(c.holds(*this)) << c.what;
  }
}

TEST_F(ScripterHeroesTest, LevelUpMessageGoesToThePool) {
  std::vector<std::string> lines;
  units_.postMessage = [&lines](const std::string& line) { lines.push_back(line); };
  dataBase_.Terms.Term(tmLevel) = "Lv";
  // Both lines raise a level by one; they differ only in their last parameter, and the pool is
  // expected to hold the first hero's message followed by an empty line.
  Run({{10420, 1, 1, 0, 0, 1, 1}, {10420, 1, 2, 0, 0, 1, 0}});
  EXPECT_EQ(lines, (std::vector<std::string>{"Hero1  Lv\0012\001", ""}));
}

TEST_F(ScripterHeroesTest, SimulatedAttackStoresItsDamageAndMayKill) {
  // Defence and spirit 21: 200 − 400 × 21 / 400 − 800 × 21 / 800 = 158; variance 1:
  // c = 15, and the random source gives its highest draw, 15 − 7.
  Run({{10500, 1, 1, 200, 400, 800, 1, 1, 4}});
  // The 158 from the comment above plus the 15 − 7 = 8 from the draw.
  EXPECT_EQ(variables_[4], 166);
  // Hero 1 has 101 HP at level 1, so 166 damage leaves it at 0.
  EXPECT_EQ(Hero(1).Hp, 0);
  EXPECT_TRUE(Hero(1).HasCondition(1));
  EXPECT_EQ(gameOverChecks_, 0);  // hero 2 still stands
  // The last parameter lets this damage kill; with hero 2 down as well, every member is dead and
  // the check counts once.
  Run({{10460, 1, 2, 1, 0, 500, 1}});
  EXPECT_EQ(gameOverChecks_, 1);
}

TEST_F(ScripterHeroesTest, NamesTitlesSpritesAndFaces) {
  // Each line carries its new value in the text. The parameters name the hero, and for the sprite
  // also an index and a transparency flag of 1; the face takes index 6.
  Run({{10610, 0, "Bram", {2}}, {10620, 0, "Knight", {2}}, {10630, 0, "Walker", {1, 3, 1}}, {10640, 0, "Faces", {1, 6}}});
  EXPECT_EQ(Hero(2).GetName(), "Bram");
  EXPECT_EQ(Hero(2).GetTitle(), "Knight");
  EXPECT_EQ(Hero(1).GetSprite().file, "Walker");
  EXPECT_TRUE(Hero(1).GetSprite().transparent);
  EXPECT_EQ(Hero(1).GetFace().index, 6);
}

TEST_F(ScripterHeroesTest, ConditionsAndVariablesReadTheHeroes) {
  // Four levels up from 1 reach level 5, so max HP is 105 and the other parameters read 25.
  Hero(1).LevelUp(4, false);
  Hero(1).LearnSkill(3);
  Hero(1).SetName("Bram");
  // Variables 1 to 4: level, max HP, attack, weapon id.
  Run({{10220, 0, 1, 0, 0, 5, 1, 0}, {10220, 0, 2, 0, 0, 5, 1, 4}, {10220, 0, 3, 0, 0, 5, 1, 6},
       {10220, 0, 4, 0, 0, 5, 9, 0}});
  EXPECT_EQ(variables_[1], 5);
  EXPECT_EQ(variables_[2], 105);
  EXPECT_EQ(variables_[3], 25);
  EXPECT_EQ(variables_[4], 0);  // no hero 9
  // Clears switch 1, then runs a conditional branch whose block sets it, so the returned switch is
  // true only when the condition held.
  auto branch = [this](std::vector<int32_t> params, std::string text = {}) {
    switches_[1] = false;
    Run({{scConditionalBranch, 0, text, params}, SetSwitch(1, true, 1), {kCloseBlock, 1, ""}, {kCloseBlock, 0, ""}});
    return switches_[1];
  };
  EXPECT_TRUE(branch({5, 1, 1}, "Bram"));
  EXPECT_FALSE(branch({5, 1, 1}, "Hero1"));
  // Level 5 passes a threshold of 5 but not 6.
  EXPECT_TRUE(branch({5, 1, 2, 5}));
  EXPECT_FALSE(branch({5, 1, 2, 6}));
  EXPECT_TRUE(branch({5, 1, 3, 101}));
  EXPECT_TRUE(branch({5, 1, 4, 3}));
  // Hero 2 is at level 1 and never learnt skill 3, so the same test fails for it.
  EXPECT_FALSE(branch({5, 2, 4, 3}));
}

TEST_F(ScripterHeroesTest, MissingHeroRaisesAndEmptyPartyDoesNothing) {
  // Hero 7 is not in the database, so the step raises instead of skipping the line.
  main_.Start(Script({{10490, 1, 7}}), 0);
  EXPECT_THROW(main_.Step(), EGameError);
  // Clears the interpreter left behind by the throw before the next run.
  main_.Clear();
  party_.RemoveMember(1);
  party_.RemoveMember(2);
  // With no members the damage reaches nobody, so no game-over check is counted.
  Run({{10460, 0, 0, 1, 0, 50, 1}});
  EXPECT_EQ(gameOverChecks_, 0);
}

}  // namespace
