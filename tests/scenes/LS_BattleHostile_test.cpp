// Battles fought over databases that name what they do not hold, or hold values no editor
// would write: each must end (or stop with the game's own error) without crashing or
// running for ever.
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Error.h"
#include "platform/Keys.h"
#include "scenes/LS_Battle.h"
#include "scenes/LS_Field.h"
#include "scenes/BattleDataBase.h"
#include "support/HeadlessFixture.h"

namespace {

// Id of the single troop that every fixture builds and that PlainSetup names.
constexpr int32_t kTroop = 1;
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
// Far more frames than any of these battles needs; reaching it means the battle hangs.
constexpr uint64_t kFrameBudget = 30000;

// Thrown from the frame hook to leave a battle that runs past the budget; having a type of its own
// lets FightOutAsIs tell a hang from the game's error.
struct EBudgetSpent {};

// One hero who wins in a blow or two against one weak monster, with Decision pressed on
// every other frame; each case spoils one part of the database.
struct HostileBattle : HeadlessFixture {
  HostileBattle() {
    // Flat curves give every level 500 HP, 20 SP, 200 attack, 10 defence, 10 spirit and 50
    // agility.
    battledb::AddHeroes(dataBase, 1, {500, 20, 200, 10, 10, 50});
    battledb::AddDeath(dataBase, /*lasting=*/false);
    dataBase.Monsters.Resize(1);
    TLcfMonsterItem& monster = *dataBase.Monsters.Find(1);
    monster.Name = "Imp";
    monster.MaxHp = 5;
    monster.Attack = 1;
    monster.Agility = 50;
    // One action with a positive rating, so the monster has something to choose; cases that clear
    // or spoil the action list start from it.
    TLcfMonsterActItem& attack = monster.Actions.Append();
    attack.Rating = 5;
    dataBase.MonsterGroups.Resize(1);
    AddMember(1);
    // Scenes are made once the database is filled; the cases spoil the database after this but
    // before the battle starts.
    game.MakeScenes({});
  }

  TLcfMonsterItem& Imp() { return *dataBase.Monsters.Find(1); }
  TLcfMonGroupItem& Troop() { return *dataBase.MonsterGroups.Find(kTroop); }
  TLcfgPartyInfo& Party() { return game.Play().PartyInfo(); }
  TLcfBattleScene& Battle() { return game.Battle(); }

  void AddMember(int32_t monsterId) {
    TLcfMonGroupMonsterItem& member = Troop().Members.Append();
    member.MonsterId = monsterId;
    member.X = 160;
    member.Y = 100;
  }

  // The party as the case leaves it, then the battle to its end. Answers whether the
  // battle stopped with the game's own error.
  bool FightOut(const TBattleSetup& setup) {
    Party().AddMember(1);
    // The hero is healed to full, so the fight starts with a living hero.
    game.Play().Heroes().Hero(1).RecoverAll();
    return FightOutAsIs(setup);
  }

  bool FightOutAsIs(const TBattleSetup& setup) {
    draw.hooks.frameEnded = [this](uint64_t frame) {
      // Decision is down on even frames and up on odd ones.
      devices.SetKey(vk::Return, frame % 2 == 0);
      // frames counts across every battle this fixture fights; going past the budget throws out of
      // the frame.
      if (++frames > kFrameBudget) throw EBudgetSpent{};
    };
    Battle().Setup = setup;
    system.SceneIndex = kSceneBattle;
    try {
      // Only a change of SceneIndex, a game error or the spent budget stops this loop.
      while (system.SceneIndex == kSceneBattle) {
        clock.Sleep(17);
        Battle().RunFrame();
        // A frame that has left the battle is not drawn.
        if (system.SceneIndex == kSceneBattle) Battle().Draw();
        draw.WaitFrame();
      }
    } catch (const EGameError&) {
      return true;
    } catch (const EBudgetSpent&) {
      // A hang is recorded as a failure, and the call then answers false, as it does for an
      // ordinary end.
      ADD_FAILURE() << "the battle did not end within " << kFrameBudget << " frames";
    }
    return false;
  }

  // Troop 1 and condition 0; Terrain and Formation keep whatever defaults TBattleSetup gives them.
  static TBattleSetup PlainSetup() {
    TBattleSetup setup;
    setup.TroopId = kTroop;
    setup.Condition = 0;
    return setup;
  }
};

struct TTroopCase {
  const char* name;
  std::function<void(HostileBattle&)> spoil;
};
void PrintTo(const TTroopCase& c, std::ostream* out) { *out << c.name; }

// One test for each troop, so that the long twelve-member battles run side by side.
class TroopsOfOddSizesAndMissingMonsters : public testing::TestWithParam<TTroopCase> {};

// Each case gets a fresh fixture, and whatever the spoiled troop holds, the battle must give up
// the battle scene.
TEST_P(TroopsOfOddSizesAndMissingMonsters, End) {
  HostileBattle t;
  GetParam().spoil(t);
  t.FightOut(HostileBattle::PlainSetup());
  EXPECT_NE(t.system.SceneIndex, kSceneBattle);
}

INSTANTIATE_TEST_SUITE_P(
    HostileBattleTest, TroopsOfOddSizesAndMissingMonsters,
    testing::Values(
        TTroopCase{"NoMembers", [](HostileBattle& t) { t.Troop().Members.Clear(); }},
        TTroopCase{"TwelveMembers", [](HostileBattle& t) { for (int i = 0; i < 11; ++i) t.AddMember(1); }},
        TTroopCase{"AMissingMonster", [](HostileBattle& t) { t.AddMember(99); }},
        TTroopCase{"ANegativeMonsterId", [](HostileBattle& t) { t.AddMember(-5); }},
        TTroopCase{"MembersFarOffScreen",
                   [](HostileBattle& t) {
                     t.Troop().Members.ItemAt(0)->X = kMin;
                     t.Troop().Members.ItemAt(0)->Y = kMax;
                   }},
        TTroopCase{"AutomaticPlacementOfTwelve",
                   [](HostileBattle& t) {
                     // Twelve members in all, the same count as TwelveMembers, but with AutoAlign
                     // set.
                     for (int i = 0; i < 11; ++i) t.AddMember(1);
                     t.Troop().AutoAlign = 1;
                   }}),
    [](const testing::TestParamInfo<TTroopCase>& info) { return std::string(info.param.name); });

TEST(HostileBattleTest, AMemberPlacedFarOffScreenIsHeldWithinReach) {
  for (int32_t condition : {bcNone, bcBackAttack}) {
    HostileBattle t;
    t.Troop().Members.ItemAt(0)->X = kMin;
    TBattleSetup setup = HostileBattle::PlainSetup();
    setup.Condition = condition;
    t.Battle().Setup = setup;
    t.Party().AddMember(1);
    t.system.SceneIndex = kSceneBattle;
    t.Battle().Update();
    // One Update starts the battle. An X of kMin is held at -65536, and a back attack then mirrors
    // it across the 320-wide field: 320 - (-65536) = 320 + 65536.
    EXPECT_EQ(t.Battle().Troop().MonsterAt(0).X, condition == bcNone ? -(1 << 16) : 320 + (1 << 16));
  }
}

TEST(HostileBattleTest, MonstersWithImpossibleValuesEnd) {
  struct TCase {
    const char* name;
    std::function<void(TLcfMonsterItem&)> spoil;
  };
  const TCase cases[] = {
      {"extreme parameters", [](TLcfMonsterItem& m) {
         m.MaxHp = 1;
         m.MaxSp = kMin;
         m.Attack = kMax;
         m.Defence = kMin;
         m.Spirit = kMax;
         m.Agility = kMax;
         m.Experience = kMax;
         m.Gold = kMax;
         m.CriticalEnabled = 1;
         m.CriticalChance = kMin;
       }},
      {"negative HP and agility", [](TLcfMonsterItem& m) {
         m.MaxHp = -10;
         m.Agility = kMin;
       }},
      {"a missing drop item", [](TLcfMonsterItem& m) {
         m.DropItemId = 77;
         m.DropChance = 100;
       }},
      {"actions with missing ids", [](TLcfMonsterItem& m) {
         m.Actions.Clear();
         // One action for each kind value from 0 to 3, each with ids out of range and an extreme
         // rating, so whichever action is chosen has something broken.
         for (uint8_t kind = 0; kind < 4; ++kind) {
           TLcfMonsterActItem& act = m.Actions.Append();
           act.Kind = static_cast<TMonsterActKind>(kind);  // 3: no kind at all
           act.BasicAction = 200;
           act.SkillId = 99;
           act.TransformInto = -3;
           act.ConditionKind = 9;
           act.ConditionSwitchId = kMax;
           act.SwitchOn = act.SwitchOff = 1;
           act.SwitchOnId = kMin;
           act.SwitchOffId = kMax;
           act.Rating = kMax;
         }
       }},
      {"transformation into a missing monster", [](TLcfMonsterItem& m) {
         m.Actions.Clear();
         TLcfMonsterActItem& act = m.Actions.Append();
         act.Kind = TMonsterActKind::Transformation;
         act.TransformInto = 42;
         act.Rating = 9;
       }},
      {"ratings of zero and below", [](TLcfMonsterItem& m) {
         // The constructor's action is set to rating 0 and a second action is added at -100, so no
         // action has a positive rating.
         m.Actions.ItemAt(0)->Rating = 0;
         m.Actions.Append().Rating = -100;
       }},
      {"no actions at all", [](TLcfMonsterItem& m) { m.Actions.Clear(); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HostileBattle t;
    c.spoil(t.Imp());
    t.FightOut(HostileBattle::PlainSetup());
    EXPECT_NE(t.system.SceneIndex, kSceneBattle);
  }
}

TEST(HostileBattleTest, SetupsNamingNothingEndOrStopWithTheGamesError) {
  struct TCase {
    const char* name;
    TBattleSetup setup;
    bool error;
  };
  const TBattleSetup plain = HostileBattle::PlainSetup();
  TBattleSetup missingTroop = plain, negativeTroop = plain, oddCondition = plain, lowCondition = plain,
               missingTerrain = plain, formation = plain;
  missingTroop.TroopId = 9;
  negativeTroop.TroopId = kMin;
  oddCondition.Condition = 99;
  lowCondition.Condition = kMin;
  missingTerrain.Terrain = 123;
  formation.Formation = kMin;
  // FightOut answers whether the game's error stopped the battle. Only a troop id that names no
  // troop (9 or kMin) is expected to do so; odd conditions, terrain and formation play out to an
  // end.
  const TCase cases[] = {
      {"a missing troop", missingTroop, true},     {"a negative troop", negativeTroop, true},
      {"a condition past pincer", oddCondition, false}, {"a negative condition", lowCondition, false},
      {"a missing terrain", missingTerrain, false},  {"a negative formation", formation, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    HostileBattle t;
    EXPECT_EQ(t.FightOut(c.setup), c.error);
  }
}

TEST(HostileBattleTest, TerrainFramesThatAreMissingOrRaceAwayEnd) {
  // Each pairing of extreme scroll speeds, plus no speed at all, for a background whose frame
  // image is missing; the frames must not keep the battle from ending.
  for (const auto& [speed, otherSpeed] : {std::pair{kMin, kMax}, std::pair{kMax, kMin}, std::pair{0, 0}}) {
    HostileBattle t;
    TLcfGroundItem& terrain = t.dataBase.Terrain.GetOrCreate(1);
    terrain.BackgroundKind = 1;
    terrain.FrameAFile = "missing";
    terrain.FrameAScrollX = terrain.FrameAScrollY = 1;
    terrain.FrameASpeedX = terrain.FrameASpeedY = speed;
    terrain.FrameBEnabled = 1;
    terrain.FrameBScrollX = 1;
    terrain.FrameBSpeedX = otherSpeed;
    TBattleSetup setup = HostileBattle::PlainSetup();
    setup.Terrain = 1;
    t.FightOut(setup);
    EXPECT_NE(t.system.SceneIndex, kSceneBattle) << speed;
  }
}

// Armour that inflicts a condition lasting only in battle gives it when the battle
// starts.
TEST(BattleArmourTest, ArmourPutsItsBattleOnlyConditionOnWhenTheBattleStarts) {
  constexpr int32_t kDazed = 2, kHelmet = 1;
  HostileBattle t;
  TLcfStatusItem& dazed = t.dataBase.Conditions.GetOrCreate(kDazed);
  dazed.Name = "Dazed";
  // Persistence 0 makes Dazed a condition that lasts only in battle.
  dazed.Persistence = 0;
  TLcfItemItem& helmet = t.dataBase.Items.GetOrCreate(kHelmet);
  helmet.Kind = TItemKind::Helmet;
  helmet.InflictRemoves = 1;
  helmet.ConditionSet.Resize(2);
  // Condition flags count from 0, so kDazed, which is 2, sets flag 1 of the two.
  helmet.ConditionSet.Set<uint8_t>(kDazed - 1, 1);
  helmet.ConditionSetCount = 2;
  t.Party().AddMember(1);
  TLcfgPlayerItem& hero = t.game.Play().Heroes().Hero(1);
  hero.RecoverAll();
  hero.Equipment[3] = kHelmet;
  ASSERT_FALSE(hero.HasCondition(kDazed));
  t.Battle().Setup = HostileBattle::PlainSetup();
  t.system.SceneIndex = kSceneBattle;
  // A single Update starts the battle and puts on the helmet's condition.
  t.Battle().Update();
  EXPECT_TRUE(hero.HasCondition(kDazed));
}

TEST(HostileBattleTest, AConditionOutsideTheKnownOnesIsANormalBattle) {
  for (int32_t condition : {5, 99, kMax}) {
    HostileBattle t;
    TBattleSetup setup = HostileBattle::PlainSetup();
    setup.Condition = condition;
    t.Battle().Setup = setup;
    t.Party().AddMember(1);
    t.system.SceneIndex = kSceneBattle;
    t.Battle().Update();
    // Every value outside the known conditions starts the monster's gauge at half the maximum.
    EXPECT_EQ(t.Battle().Troop().MonsterAt(0).Gauge, TLcfgUnitItem::kMaxGauge / 2) << condition;
  }
}

TEST(HostileBattleTest, AnEmptyPartyLeavesAtOnce) {
  HostileBattle t;
  // No member is added, so the party is empty; the battle leaves for the field and counts as one
  // escape.
  t.FightOutAsIs(HostileBattle::PlainSetup());
  EXPECT_EQ(t.system.SceneIndex, kSceneField);
  EXPECT_EQ(t.Party().EscapeCount, 1);
}

TEST(HostileBattleTest, HeroesWithMissingCommandsAndEquipmentStillFight) {
  HostileBattle t;
  TLcfPlayerItem& hero = *t.dataBase.Heroes.Find(1);
  // Command ids that name nothing, both negative and huge, follow the attack; the initial
  // equipment and the unarmed animation all name missing entries.
  hero.BattleCommands = {1, 99, -4, kMax, 0, 0, 0};
  hero.InitialEquipment = {555, 556, 557, 558, 559};
  hero.UnarmedAnimation = 321;
  hero.CriticalChance = 0;
  t.FightOut(HostileBattle::PlainSetup());
  EXPECT_NE(t.system.SceneIndex, kSceneBattle);
}

}  // namespace
