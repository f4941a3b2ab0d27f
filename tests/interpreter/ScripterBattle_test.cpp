// The battle interpreter and the battle commands, against a stand-in battle scene that
// records what it is asked and a real troop: the pages' triggers and the turn rule, the
// run of a frame, the start-battle command with its outcomes, and each battle command.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "interpreter/LGD_BattleScripter.h"
#include "interpreter/ScripterFixture.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Error.h"

namespace {

// Condition ids for the two conditions the fixture adds.
constexpr int32_t kDeath = 1, kSleep = 2;
constexpr int32_t kFireAnimation = 1;  // 5 frames
// Monster group whose third member is made hidden in the fixture.
constexpr int32_t kDragonTroop = 1;

// Writes down what the scripts ask of the battle scene.
class FakeBattle : public TScripterBattle {
 public:
  // Keeps a reference to the troop, so the troop must outlive it; the fixture declares troop_
  // before battle_.
  explicit FakeBattle(TLcfgMonster& troop) : troop_(troop) {}
  TLcfgMonster& Troop() override { return troop_; }
  int32_t Condition() const override { return condition; }
  bool CanEscape() const override { return canEscape; }
  const TLcfgUnitItem* ActingBattler() const override { return acting; }
  // Each scene call is written to calls as text, so a test can compare the whole sequence as one
  // vector.
  void EndBattleNow() override { calls.push_back("end"); }
  void PartyFlees() override { calls.push_back("party flees"); }
  void MonsterFlees(int32_t position) override { calls.push_back("monster flees " + std::to_string(position)); }
  void ChangeBackground(const std::string& name) override { calls.push_back("background " + name); }
  void ShowAnimation(int32_t id, bool partySide, int32_t target) override {
    calls.push_back("animation " + std::to_string(id) + (partySide ? " party " : " troop ") + std::to_string(target));
  }
  // Counts how often a step reports that the script is waiting.
  void ScriptWaits() override { ++waits; }

  // Set by tests: the battle condition the commands read, whether escape is allowed, and the
  // battler now acting, with null for none.
  int32_t condition = 0;
  bool canEscape = true;
  const TLcfgUnitItem* acting = nullptr;
  std::vector<std::string> calls;
  int waits = 0;

 private:
  TLcfgMonster& troop_;
};

// Starts battles by writing the outcome it is told, and plays system sounds.
class BattleSystem : public TScripterSystem {
 public:
  // Every system call other than starting a battle and playing a system sound does nothing.
  void SetSystemMusic(int32_t, const TLcfMusic&) override {}
  void SetSystemSound(int32_t, const TLcfSound&) override {}
  void SetSystemGraphic(const std::string&, int32_t, int32_t) override {}
  void SetTransition(int32_t, uint8_t) override {}
  void PlayMusic(const TLcfMusic&) override {}
  void FadeOutMusic(int32_t) override {}
  void MemoriseMusic() override {}
  void PlayMemorisedMusic() override {}
  void PlaySound(const TLcfSound&) override {}
  void StopSounds() override {}
  void PlayMovie(const std::string&, int32_t, int32_t, int32_t, int32_t) override {}
  void EraseScreen(std::optional<uint8_t>) override {}
  void ShowScreen(std::optional<uint8_t>) override {}
  void OpenSaveScreen() override {}
  void Rest() override {}
  void OpenNameInput(int32_t, int32_t, bool) override {}
  void SetSavingAllowed(bool) override {}
  void SetMenuAllowed(bool) override {}
  void SetTeleportAllowed(bool) override {}
  void SetEscapeAllowed(bool) override {}
  void GameOver() override {}
  void ReturnToTitle() override {}
  int32_t SaveCount() const override { return 0; }
  int32_t MusicPosition() const override { return 0; }
  // Records the setup, then writes the outcome into the result cell as a finished battle would.
  // With a negative outcome or no cell, the cell keeps its value.
  void StartBattle(const TBattleSetup& setup) override {
    started.push_back(setup);
    if (setup.ResultCell && outcome >= 0) *setup.ResultCell = static_cast<uint8_t>(outcome);
  }
  // An empty value stands for no background of the game's own, as the fallback case shows.
  TBattleBackground BattleBackground() const override { return own; }
  void PlaySystemSound(int32_t slot) override { sounds.push_back(slot); }

  std::vector<TBattleSetup> started;
  int32_t outcome = -1;  // what the battle writes; negative: nothing
  TBattleBackground own;
  std::vector<int32_t> sounds;
};

class ScripterBattleTest : public ScripterFixture {
 protected:
  ScripterBattleTest() : ScripterFixture("scripter-battle-game") {
    // Three heroes over levels 1 to 99. Curves are stored in blocks of 99 per parameter, so the
    // index is p*99 + level-1. Parameter 0 is 100 at every level and the rest are 20.
    dataBase_.Heroes.Resize(3);
    for (int32_t id = 1; id <= 3; ++id) {
      TLcfPlayerItem& hero = *dataBase_.Heroes.Find(id);
      hero.InitialLevel = 1;
      hero.MaxLevel = 99;
      for (int32_t level = 1; level <= 99; ++level) {
        for (int32_t p = 0; p < kCurveParameters; ++p) {
          hero.ParameterCurves[static_cast<size_t>(p * 99 + level - 1)] = static_cast<uint16_t>(p == 0 ? 100 : 20);
        }
      }
    }
    // Both conditions restrict action, and Death has the higher priority.
    dataBase_.Conditions.Resize(2);
    dataBase_.Conditions.Find(kDeath)->Restriction = 1;
    dataBase_.Conditions.Find(kDeath)->Priority = 100;
    dataBase_.Conditions.Find(kSleep)->Restriction = 1;
    dataBase_.Conditions.Find(kSleep)->Priority = 50;
    // Monster 1 has 200 HP and 40 SP; monster 2 has 50 HP.
    dataBase_.Monsters.Resize(2);
    dataBase_.Monsters.Find(1)->MaxHp = 200;
    dataBase_.Monsters.Find(1)->MaxSp = 40;
    dataBase_.Monsters.Find(2)->MaxHp = 50;
    // Both groups hold monsters 1, 2, 2 at positions 0 to 2; in the dragon troop position 2 is
    // hidden, which the flight and run tests count on.
    dataBase_.MonsterGroups.Resize(2);
    for (int32_t id = 1; id <= 2; ++id) {
      TLcfMonGroupItem& group = *dataBase_.MonsterGroups.Find(id);
      for (int32_t monster : {1, 2, 2}) group.Members.Append().MonsterId = monster;
    }
    dataBase_.MonsterGroups.Find(kDragonTroop)->Members.ItemAt(2)->Hidden = 1;
    dataBase_.BattleAnimations.Resize(1);
    for (int i = 0; i < 5; ++i) dataBase_.BattleAnimations.Find(kFireAnimation)->Frames.Append();
    // Terrain n gets the backdrop "Ground" followed by n, so expected backdrop names follow from
    // terrain ids.
    dataBase_.Terrain.Resize(3);
    for (int32_t id = 1; id <= 3; ++id) dataBase_.Terrain.Find(id)->BackdropFile = "Ground" + std::to_string(id);
    // A 4 by 4 map with the party at 0,0, whose terrain the start-battle fallback reads.
    WriteMap(1, TLcfEvent(), 4, 4);
    world_.Party().SetPosition(1, 0, 0);
    units_.party = &party_;
    // Units read switches from the fixture's switches_ and always report the battle scene.
    units_.getSwitch = [this](int32_t id) { return switches_[id]; };
    units_.sceneIndex = [] { return kUnitSceneBattle; };
    heroes_.Reset();
    party_.AttachHeroes(&heroes_);
    // Only heroes 1 and 2 join the party; hero 3 exists in the database outside it.
    party_.AddMember(1);
    party_.AddMember(2);
    TBattleCondition condition = bcNone;
    troop_.SetUpTroop(kDragonTroop, condition, false);
    // Only the battle context gets the fake battle; the field context is given none here.
    battleContext_.hooks.party = &party_;
    battleContext_.hooks.heroes = &heroes_;
    battleContext_.hooks.system = &system_;
    battleContext_.hooks.battle = &battle_;
    // Variable writes from the battle context land in variables_ as well.
    battleContext_.hooks.setVariable = [this](int32_t id, int32_t value) { variables_[id] = value; };
    context_.hooks.system = &system_;
    context_.hooks.party = &party_;
    context_.hooks.heroes = &heroes_;
    // Full HP and SP from the curves, which the exhaustion and hero HP cases rely on.
    for (int32_t id = 1; id <= 3; ++id) Hero(id).RecoverAll();
  }

 public:
  using ScripterFixture::switches_;
  using ScripterFixture::variables_;

  // Page `number` of the troop with these tests and a script that sets variable 50 to
  // the page number.
  TLcfBattleEventTrigger& AddPage(int32_t number, uint16_t flags) {
    // GetOrCreate reuses an existing page, so calling AddPage again overwrites its flags and
    // script. Trigger fields set earlier stay unless a case writes them again.
    TLcfBattleEventPageItem& page = dataBase_.MonsterGroups.Find(kDragonTroop)->Pages.GetOrCreate(number);
    page.Trigger.Flags = flags;
    page.Script = Script({SetVar(50, number)});
    return page.Trigger;
  }
  // The page the check starts, run to its end, or 0.
  int32_t StartedPage(int32_t check = bpAll, const TLcfgUnitItem* acting = nullptr) {
    // Reset first, so 0 means no page ran, since pages set 50 to their own number.
    variables_[50] = 0;
    if (!scripter_.TryStartBattlePage(check, acting)) return 0;
    while (scripter_.IsRunning()) scripter_.Step();
    return variables_[50];
  }
  // A script run line by line in the battle interpreter.
  void RunInBattle(const std::vector<TLine>& lines) {
    scripter_.Start(Script(lines), 0);
    // Capped at 1000 steps so a script that waits forever still ends the loop; it may still be
    // running afterwards.
    for (int i = 0; i < 1000 && scripter_.IsRunning(); ++i) scripter_.Step();
  }
  TLcfgMonsterItem& Monster(int32_t position) { return troop_.MonsterAt(position); }
  TLcfgPlayerItem& Hero(int32_t id) { return heroes_.Hero(id); }

 protected:

  // Members are built in declaration order, so each may use those above it: troop_ needs units_
  // and services_, battle_ needs troop_, and scripter_ needs battleContext_.
  TLcfgPartyInfo party_{TPartyInfoServices{dataBase_, {}, {}, {}}};
  TUnitWorld units_{dataBase_};
  TLcfgPlayer heroes_{units_};
  TMonsterServices services_;
  TLcfgMonster troop_{units_, services_};
  FakeBattle battle_{troop_};
  BattleSystem system_;
  TScripterContext battleContext_{world_, {}};
  TLcfgBattleScripter scripter_{battleContext_};
};

// --- The turn rule -----------------------------------------------------------------------

// A turn test (a, b) holds on turn b when a is 0, else from turn b on every a turns: for
// the party's turn count of a page, a monster's own turns of a page, and a monster's
// choice of an action with a turn condition.
TEST_F(ScripterBattleTest, TurnTestsFollowOneRuleForPagesAndMonsterActions) {
  struct Case {
    int32_t a, b;
    std::vector<int32_t> turnsThatMatch;  // among 0 to 8
  };
  // (1,1) matches turns 1 to 8, (0,0) matches only turn 0, and (3,2) matches turn 2 and every 3rd
  // turn after it: 2, 5 and 8.
  const Case kCases[] = {{1, 1, {1, 2, 3, 4, 5, 6, 7, 8}}, {0, 0, {0}}, {3, 2, {2, 5, 8}}};
  // A defend action guarded by a turn condition; each case writes its (a, b) pair into ConditionA
  // and ConditionB.
  TLcfMonsterActItem& act = dataBase_.Monsters.Find(1)->Actions.Append();
  act.Kind = TMonsterActKind::Basic;
  act.BasicAction = 2;  // defend
  act.ConditionKind = 2;
  for (const Case& c : kCases) {
    act.ConditionA = c.a;
    act.ConditionB = c.b;
    // Page 1 tests the party's turn count and page 2 tests monster 0's own turns; AddPage rewrites
    // both for each case.
    TLcfBattleEventTrigger& partyTurn = AddPage(1, TLcfBattleEventTrigger::kTurn);
    partyTurn.TurnA = c.a;
    partyTurn.TurnB = c.b;
    TLcfBattleEventTrigger& monsterTurn = AddPage(2, TLcfBattleEventTrigger::kMonsterTurn);
    monsterTurn.TurnMonsterIndex = 0;
    monsterTurn.TurnMonsterA = c.a;
    monsterTurn.TurnMonsterB = c.b;
    for (int32_t turn = 0; turn <= 8; ++turn) {
      SCOPED_TRACE("(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ") turn " + std::to_string(turn));
      const bool matches = std::find(c.turnsThatMatch.begin(), c.turnsThatMatch.end(), turn) != c.turnsThatMatch.end();
      // A count of -1 matches no test: each page is tried alone.
      party_.TurnCount = turn;
      Monster(0).OwnTurns = -1;
      // A page that has run is not started again until its flag is cleared.
      scripter_.ClearPageDone();
      EXPECT_EQ(StartedPage(bpTurns), matches ? 1 : 0);
      party_.TurnCount = -1;
      Monster(0).OwnTurns = turn;
      scripter_.ClearPageDone();
      EXPECT_EQ(StartedPage(bpTurns), matches ? 2 : 0);
      // For the action both counts equal the turn: a match chooses the basic action, otherwise no
      // action.
      party_.TurnCount = turn;
      Monster(0).ChooseAction();
      EXPECT_EQ(Monster(0).Action.Kind, matches ? TLcfgUnitActItem::akBasic : TLcfgUnitActItem::akNone);
    }
  }
}

// --- The pages' triggers -----------------------------------------------------------------

TEST_F(ScripterBattleTest, EachTriggerTestHoldsOnlyInItsCase) {
  using T = TLcfBattleEventTrigger;
  struct Case {
    const char* what;
    uint16_t flags;
    std::function<void(T&, ScripterBattleTest&)> set;
    bool withActing;
    bool starts;
  };
  // Each case gives flags, a setter for trigger fields and fixture state, whether Hero(1) acts,
  // and whether page 1 starts. Monster 0 at 100 of 200 HP is 50 percent, so the range 0..50 holds
  // and 0..49 does not. A hero-turn test passes with no acting battler but fails when another
  // battler acts.
  const std::vector<Case> kCases = {
      {"no test at all", 0, [](T&, auto&) {}, true, false},
      {"switch A on", T::kSwitchA, [](T& t, auto& f) { t.SwitchAId = 4; f.switches_[4] = true; }, false, true},
      {"switch A off", T::kSwitchA, [](T& t, auto&) { t.SwitchAId = 4; }, false, false},
      {"switches A and B, B off", T::kSwitchA | T::kSwitchB,
       [](T& t, auto& f) { t.SwitchAId = 4; t.SwitchBId = 5; f.switches_[4] = true; }, false, false},
      {"variable at its value", T::kVariable, [](T& t, auto& f) { t.VariableId = 3; t.VariableValue = 7; f.variables_[3] = 7; }, false, true},
      {"variable below", T::kVariable, [](T& t, auto& f) { t.VariableId = 3; t.VariableValue = 7; f.variables_[3] = 6; }, false, false},
      // Full HP and SP: exhaustion 0.
      {"exhaustion in range", T::kFatigue, [](T& t, auto&) { t.FatigueMin = 0; t.FatigueMax = 0; }, false, true},
      {"exhaustion out of range", T::kFatigue, [](T& t, auto&) { t.FatigueMin = 1; t.FatigueMax = 100; }, false, false},
      {"monster HP in range", T::kMonsterHp,
       [](T& t, auto& f) { t.MonsterIndex = 0; t.MonsterHpMin = 0; t.MonsterHpMax = 50; f.Monster(0).Hp = 100; }, true, true},
      {"monster HP without an acting battler", T::kMonsterHp,
       [](T& t, auto& f) { t.MonsterIndex = 0; t.MonsterHpMin = 0; t.MonsterHpMax = 50; f.Monster(0).Hp = 100; }, false, false},
      {"monster HP above the range", T::kMonsterHp,
       [](T& t, auto& f) { t.MonsterIndex = 0; t.MonsterHpMin = 0; t.MonsterHpMax = 49; f.Monster(0).Hp = 100; }, true, false},
      {"monster HP of a position outside the troop", T::kMonsterHp,
       [](T& t, auto&) { t.MonsterIndex = 3; t.MonsterHpMin = 0; t.MonsterHpMax = 100; }, true, false},
      {"hero HP of a member", T::kHeroHp, [](T& t, auto&) { t.HeroId = 2; t.HeroHpMin = 100; t.HeroHpMax = 100; }, true, true},
      {"hero HP of a hero outside the party", T::kHeroHp,
       [](T& t, auto&) { t.HeroId = 3; t.HeroHpMin = 0; t.HeroHpMax = 100; }, true, false},
      {"hero turn of the acting hero", T::kHeroTurn,
       [](T& t, auto& f) { t.TurnHeroId = 1; t.TurnHeroA = 0; t.TurnHeroB = 2; f.Hero(1).OwnTurns = 2; }, true, true},
      {"hero turn of another acting battler", T::kHeroTurn,
       [](T& t, auto& f) { t.TurnHeroId = 2; t.TurnHeroA = 0; t.TurnHeroB = 2; f.Hero(2).OwnTurns = 2; }, true, false},
      {"hero turn without an acting battler", T::kHeroTurn,
       [](T& t, auto& f) { t.TurnHeroId = 2; t.TurnHeroA = 0; t.TurnHeroB = 2; f.Hero(2).OwnTurns = 2; }, false, true},
      {"command chosen by the acting hero", T::kCommand,
       [](T& t, auto& f) { t.CommandHeroId = 1; t.CommandId = 4; f.Hero(1).LastCommand = 4; }, true, true},
      {"another command", T::kCommand, [](T& t, auto& f) { t.CommandHeroId = 1; t.CommandId = 4; f.Hero(1).LastCommand = 3; }, true, false},
      {"command of a hero not acting", T::kCommand,
       [](T& t, auto& f) { t.CommandHeroId = 2; t.CommandId = 4; f.Hero(2).LastCommand = 4; }, true, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Cleared per case so no switch or variable leaks into the next.
    switches_.clear();
    variables_.clear();
    T& trigger = AddPage(1, c.flags);
    c.set(trigger, *this);
    scripter_.ClearPageDone();
    EXPECT_EQ(StartedPage(bpAll, c.withActing ? &Hero(1) : nullptr), c.starts ? 1 : 0);
    // Restores monster 0's HP, the only troop state the cases change.
    Monster(0).Hp = Monster(0).MaxHp();
  }
}

TEST_F(ScripterBattleTest, PagesRunOnceEachUntilTheirFlagsAreCleared) {
  // Page 1 waits on switch 1, page 2 has a turn test with all fields 0, and page 3's variable test
  // at -5 holds without setting any variable.
  AddPage(1, TLcfBattleEventTrigger::kSwitchA).SwitchAId = 1;
  AddPage(2, TLcfBattleEventTrigger::kTurn);  // turn 0
  AddPage(3, TLcfBattleEventTrigger::kVariable).VariableValue = -5;
  switches_[1] = true;
  // Resets the interpreter, including page flags, before the checks.
  scripter_.Clear();
  // Only the pages the check looks at: turn-like tests, then state tests.
  EXPECT_EQ(StartedPage(bpTurns), 2);
  EXPECT_EQ(StartedPage(bpTurns), 0);
  // Each call starts at most one page, lowest number first: 1 before 3.
  EXPECT_EQ(StartedPage(bpStates), 1);
  EXPECT_EQ(StartedPage(bpStates), 3);
  // All three have run, so none starts until their flags are cleared.
  EXPECT_EQ(StartedPage(bpAll), 0);
  EXPECT_EQ(scripter_.PageDone.size(), 3u);
  scripter_.ClearPageDone();
  EXPECT_EQ(StartedPage(bpAll), 1);
  // Clear also empties PageDone, like ClearPageDone.
  scripter_.Clear();
  EXPECT_TRUE(scripter_.PageDone.empty());
  EXPECT_EQ(StartedPage(bpAll), 1);
  // Outside a battle there is no troop to look at.
  battleContext_.hooks.battle = nullptr;
  scripter_.Clear();
  EXPECT_EQ(StartedPage(bpAll), 0);
}

// --- A frame of the battle interpreter -------------------------------------------------

TEST_F(ScripterBattleTest, RunBattleStepsOnlyWhileAMonsterCanFight) {
  // Adds 1 to variable 1, waits 1, then adds 1 again.
  scripter_.Start(Script({AddVar(1, 1), {scWait, 1}, AddVar(1, 1)}), 0);
  // The first frame runs up to the wait; the wait line itself does not call ScriptWaits.
  scripter_.RunBattle();
  EXPECT_EQ(variables_[1], 1);
  EXPECT_EQ(battle_.waits, 0);
  // With every position at 0 HP, the hidden one included, RunBattle steps nothing and the script
  // stays paused.
  for (int32_t position = 0; position < troop_.Count(); ++position) Monster(position).Hp = 0;
  for (int i = 0; i < 10; ++i) scripter_.RunBattle();
  EXPECT_EQ(variables_[1], 1);
  EXPECT_TRUE(scripter_.IsRunning());
  // Position 1 is not hidden, so giving it HP lets the script finish.
  Monster(1).Hp = 5;
  for (int i = 0; i < 10; ++i) scripter_.RunBattle();
  EXPECT_EQ(variables_[1], 2);
  EXPECT_FALSE(scripter_.IsRunning());
}

TEST_F(ScripterBattleTest, RunBattleShowsThePoolOneLineAtATime) {
  std::vector<int32_t> limits;
  bool poolHolds = true;
  // The hook gets the line limit; returning true holds the interpreter, so the first RunBattle
  // adds nothing.
  battleContext_.hooks.showMessagePool = [&](TLcfgBaseScripter&, int32_t limit) {
    limits.push_back(limit);
    return poolHolds;
  };
  scripter_.Start(Script({AddVar(1, 1)}), 0);
  scripter_.RunBattle();
  EXPECT_EQ(variables_[1], 0);
  poolHolds = false;
  scripter_.RunBattle();
  EXPECT_EQ(variables_[1], 1);
  ASSERT_GE(limits.size(), 2u);
  // Every call made in battle passes a limit of 1.
  EXPECT_EQ(std::count(limits.begin(), limits.end(), 1), static_cast<std::ptrdiff_t>(limits.size()));
  // The field's pool still fills a whole message.
  context_.hooks.showMessagePool = [&](TLcfgBaseScripter&, int32_t limit) {
    limits.push_back(limit);
    return false;
  };
  Frames();
  // On the field the limit is 4.
  EXPECT_EQ(limits.back(), 4);
}

TEST_F(ScripterBattleTest, AWaitingStepTellsTheBattle) {
  bool shown = true;
  battleContext_.hooks.messageShown = [&] { return shown; };
  scripter_.Start(Script({{scStartBattle}}), 0);  // waits while the window is shown
  scripter_.RunBattle();
  // One waiting step gives exactly one ScriptWaits call.
  EXPECT_EQ(battle_.waits, 1);
}

// --- Starting a battle -------------------------------------------------------------------

TEST_F(ScripterBattleTest, StartBattleSetsUpTheBattleAsTheLineSays) {
  // Read by the second case, whose troop comes from variable 9.
  variables_[9] = 2;
  // The game's own background, "Castle" on terrain 3, used by the first case.
  system_.own = {"Castle", 3};
  // The party's terrain must exist so the fallback backdrop can be checked.
  const int32_t underParty = world_.Party().TerrainId();
  ASSERT_TRUE(dataBase_.Terrain.Find(underParty));
  struct Case {
    const char* what;
    TLine line;
    int32_t troop;
    std::string backdrop;
    int32_t terrain, formation, condition;
    bool canEscape, defeatAllowed, firstStrike;
  };
  // Per the case names, a short line falls back to defaults, with terrain 1 for a terrain
  // background. A terrain the database lacks gives an empty backdrop and terrain 0. An unknown
  // condition gives condition 0, an empty backdrop and terrain 0.
  const std::vector<Case> kCases = {
      {"the game's background", {scStartBattle, 0, 1, 0, 1, 0, 0}, 1, "Castle", 3, 0, 0, true, false, false},
      {"a named background", {scStartBattle, {1, 9, 1, 0, 1, 1, 2, 2, 3}, 0, "Hall"}, 2, "Hall", 0, 2, 2, false, true, true},
      {"a named background, short line", {scStartBattle, {0, 1, 1, 2}, 0, "Hall"}, 1, "Hall", 0, 1, 0, true, false, false},
      {"a terrain's background", {scStartBattle, 0, 2, 2, 0, 0, 0, 4, 0, 2}, 2, "Ground2", 2, 0, 4, false, false, false},
      {"terrain 1 on a short line", {scStartBattle, 0, 2, 2}, 2, "Ground1", 1, 0, 0, false, false, false},
      {"a terrain the database lacks", {scStartBattle, 0, 2, 2, 0, 0, 0, 0, 0, 9}, 2, "", 0, 0, 0, false, false, false},
      {"a condition no battle has", {scStartBattle, 0, 2, 9, 0, 0, 0, 7}, 2, "", 0, 0, 0, false, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    system_.started.clear();
    Run({c.line});
    ASSERT_EQ(system_.started.size(), 1u);
    const TBattleSetup& setup = system_.started[0];
    EXPECT_EQ(setup.TroopId, c.troop);
    EXPECT_EQ(setup.BackdropName, c.backdrop);
    EXPECT_EQ(setup.Terrain, c.terrain);
    EXPECT_EQ(setup.Formation, c.formation);
    EXPECT_EQ(setup.Condition, c.condition);
    EXPECT_EQ(setup.CanEscape, c.canEscape);
    EXPECT_EQ(setup.DefeatAllowed, c.defeatAllowed);
    EXPECT_EQ(setup.FirstStrike, c.firstStrike);
    // Every setup made by the command is marked as an event battle.
    EXPECT_TRUE(setup.EventBattle);
  }
  // Without a background of the game's own, the terrain under the party.
  system_.own = {};
  system_.started.clear();
  // With no background of the game's own, the fallback is the terrain under the party.
  Run({{scStartBattle, 0, 1, 0}});
  ASSERT_EQ(system_.started.size(), 1u);
  EXPECT_EQ(system_.started[0].Terrain, underParty);
  EXPECT_EQ(system_.started[0].BackdropName, "Ground" + std::to_string(underParty));
  // A troop the database lacks is the script's error; so is a battle page starting one.
  EXPECT_THROW(Run({{scStartBattle, 0, 7}}), EGameError);
  // A first parameter of 2 is rejected on the field as well.
  EXPECT_THROW(Run({{scStartBattle, 2, 1}}), EGameError);
  system_.started.clear();
  // In the battle interpreter the same command starts nothing.
  RunInBattle({{scStartBattle, 0, 1}});
  EXPECT_TRUE(system_.started.empty());
}

// p3: 0 no escape, 1 escape ends the event, 2 escape has its branch.
TEST_F(ScripterBattleTest, TheOutcomeTheBattleWritesChoosesTheBranch) {
  struct Case {
    const char* what;
    int32_t escape;
    int32_t outcome;
    int32_t expected;  // variable 1 after the script: its block's, then 1000 after them
  };
  // Outcome 0 runs the first block (+100), 1 the second (+200) and 2 the third (+300), and the
  // 1000 is added after them. With escape choice 1 and outcome 1, the event ends before any add,
  // giving 0. With no outcome written, no block runs and only 1000 is added.
  const Case kCases[] = {
      {"victory", 2, 0, 1100},
      {"escape with its branch", 2, 1, 1200},
      {"defeat that goes on", 2, 2, 1300},
      {"escape ends the event", 1, 1, 0},
      {"victory, escape ending the event", 1, 0, 1100},
      {"no outcome written", 2, -1, 1000},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    variables_.clear();
    system_.outcome = c.outcome;
    Run({{scStartBattle, {0, 1, 0, c.escape, 1}},
         {20710, {}, 0},
         AddVar(1, 100, 1),
         {kCloseBlock, {}, 1},
         {20711, {}, 0},
         AddVar(1, 200, 1),
         {kCloseBlock, {}, 1},
         {20712, {}, 0},
         AddVar(1, 300, 1),
         {kCloseBlock, {}, 1},
         {20713, {}, 0},
         AddVar(1, 1000)});
    EXPECT_EQ(variables_[1], c.expected);
  }
}

// An event battle's condition is the line's, whatever the terrain would choose: the
// setup carries it, and the field keeps it.
TEST_F(ScripterBattleTest, AnEventBattleCarriesItsOwnCondition) {
  // Terrain 1, which the line picks, gets special flags and a full initiative chance; the setup
  // still takes the line's condition, 0.
  dataBase_.Terrain.Find(1)->SpecialFlags = 1;
  dataBase_.Terrain.Find(1)->InitiativeChance = 100;
  Run({{scStartBattle, 0, 1, 2, 0, 0, 0, 0, 0, 1}});
  ASSERT_EQ(system_.started.size(), 1u);
  EXPECT_EQ(system_.started[0].Condition, bcNone);
}

// --- The battle commands -----------------------------------------------------------------

TEST_F(ScripterBattleTest, MonsterCommandsChangeTheMonsterAtTheirPosition) {
  // Read by the "from a variable" cases: 200 − 30 = 170 HP and 40 − 30 = 10 SP.
  variables_[5] = 30;
  struct Case {
    const char* what;
    TLine line;
    int32_t position;
    int32_t hp, sp;
    bool collapses;
  };
  // 25 percent of the current 200 HP is 50, giving 150. A blow that may not kill leaves 1 HP; one
  // that kills sets the collapse frames and plays system sound 10. Recovery stops at the 200
  // maximum.
  const std::vector<Case> kCases = {
      {"damage", {13110, 0, 1, 0, 60, 0}, 0, 140, 40, false},
      {"damage from a variable", {13110, 0, 1, 1, 5, 0}, 0, 170, 40, false},
      {"damage that may not kill", {13110, 0, 1, 0, 999, 0}, 0, 1, 40, false},
      {"damage that kills", {13110, 0, 1, 0, 999, 1}, 0, 0, 40, true},
      {"a percentage of the HP now", {13110, 0, 1, 2, 25, 0}, 0, 150, 40, false},
      // 1 × 50 / 100 rounds to 0, and the change is at least 1.
      {"a percentage too small", {13110, 1, 1, 2, 1, 0}, 1, 49, 10, false},
      {"recovery", {13110, 0, 0, 0, 500, 0}, 0, 200, 40, false},
      {"SP lost", {13120, 0, 1, 0, 15}, 0, 200, 25, false},
      {"SP lost from a variable", {13120, 0, 1, 1, 5}, 0, 200, 10, false},
      {"SP gained", {13120, 0, 0, 0, 15}, 0, 200, 40, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Each position is reset to its monster before a case, and position 0's SP is set again
    // explicitly.
    Monster(0).Start(1);
    Monster(1).Start(2);
    Monster(0).Sp = 40;
    system_.sounds.clear();
    RunInBattle({c.line});
    EXPECT_EQ(Monster(c.position).Hp, c.hp);
    EXPECT_EQ(Monster(c.position).Sp, c.sp);
    EXPECT_EQ(Monster(c.position).CollapseFrames, c.collapses ? TLcfgMonsterItem::kCollapseFrames : 0);
    EXPECT_EQ(system_.sounds, c.collapses ? std::vector<int32_t>{10} : std::vector<int32_t>{});
  }
  // Adds sleep to position 1, and the next line removes it.
  RunInBattle({{13130, 1, 0, kSleep}});
  EXPECT_TRUE(Monster(1).HasCondition(kSleep));
  RunInBattle({{13130, 1, 1, kSleep}});
  EXPECT_FALSE(Monster(1).HasCondition(kSleep));
  // Position 2 starts hidden and the next command shows it.
  EXPECT_FALSE(Monster(2).Present);
  RunInBattle({{13150, 2}});
  EXPECT_TRUE(Monster(2).Present);
  // Position 3 lies outside the three-member troop, and -1 is rejected for showing a monster.
  EXPECT_THROW(RunInBattle({{13110, 3, 1, 0, 10, 0}}), EGameError);
  EXPECT_THROW(RunInBattle({{13150, -1}}), EGameError);
}

TEST_F(ScripterBattleTest, BackgroundAnimationsEndAndCombos) {
  struct Case {
    const char* what;
    TLine line;
    std::vector<std::string> calls;
    int32_t waitFrames;
  };
  // A waited-for animation sets 10 wait frames for its 5 frames. On the party side, hero 2 maps to
  // slot 1. A hero outside the party, or an animation the database lacks, makes no call.
  const std::vector<Case> kCases = {
      {"background", {13210, 0, "Ruins"}, {"background Ruins"}, 0},
      {"animation on a monster", {13260, kFireAnimation, 2, 0}, {"animation 1 troop 2"}, 0},
      {"animation on every monster, waited for", {13260, kFireAnimation, -1, 1}, {"animation 1 troop -1"}, 10},
      {"animation on hero 2's slot", {13260, kFireAnimation, 2, 0, 1, 0}, {"animation 1 party 1"}, 0},
      {"animation on the whole party", {13260, kFireAnimation, -1, 0, 1, 0}, {"animation 1 party -1"}, 0},
      {"animation on a hero not in the party", {13260, kFireAnimation, 3, 1, 1, 0}, {}, 0},
      // A short line does not read the party flag.
      {"party flag of a short line", {13260, kFireAnimation, 2, 0, 1}, {"animation 1 troop 2"}, 0},
      {"animation the database lacks", {13260, 9, 0, 1}, {}, 0},
      {"end of battle", {13410}, {"end"}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    battle_.calls.clear();
    scripter_.Start(Script({c.line}), 0);
    // One step is enough, since the call and the wait frames both come from the line itself.
    scripter_.Step();
    EXPECT_EQ(battle_.calls, c.calls);
    EXPECT_EQ(scripter_.WaitFrames, c.waitFrames);
  }
  // Hero 2 gets the combo; the line naming 9, no hero in the database, changes nothing and does
  // not throw.
  RunInBattle({{1007, 2, 5, 3}, {1007, 9, 5, 3}});
  EXPECT_EQ(Hero(2).ComboCommand, 5);
  EXPECT_EQ(Hero(2).ComboCount, 3);
}

TEST_F(ScripterBattleTest, ForcedFlightFollowsEscapeAndTheCondition) {
  // With monster 1 asleep and monster 2 hidden, only position 0 can act.
  Monster(1).AddCondition(kSleep);
  struct Case {
    const char* what;
    TLine line;
    int32_t condition;
    bool canEscape;
    std::vector<std::string> calls;
  };
  // Going by the case names, condition 4 is a pincer and 3 is surrounded; a trailing 1 on the line
  // stops the flight in those conditions.
  const std::vector<Case> kCases = {
      {"the party", {1006, 0}, 0, true, {"party flees"}},
      {"not where escaping is not allowed", {1006, 0}, 0, false, {}},
      {"the party in a pincer", {1006, 0, 0}, 4, true, {"party flees"}},
      {"not the party in a pincer when guarded", {1006, 0, 0, 1}, 4, true, {}},
      // Monster 1 sleeps and monster 2 is hidden: only monster 0 can run.
      {"every monster that can act", {1006, 1}, 0, true, {"monster flees 0"}},
      {"not every monster when surrounded and guarded", {1006, 1, 0, 1}, 3, true, {}},
      {"one monster", {1006, 2, 1}, 0, true, {"monster flees 1"}},
      {"not one monster when surrounded", {1006, 2, 1}, 3, true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    battle_.calls.clear();
    battle_.condition = c.condition;
    battle_.canEscape = c.canEscape;
    RunInBattle({c.line});
    EXPECT_EQ(battle_.calls, c.calls);
  }
  battle_.condition = 0;
  // Position 5 lies outside the troop and is the script's error.
  EXPECT_THROW(RunInBattle({{1006, 2, 5}}), EGameError);
}

TEST_F(ScripterBattleTest, BattleBranchAsksTheBattle) {
  // Switch 3 is on and variables 4 and 6 are both 10; hero 2 and monster 1 are asleep, and hero
  // 1's last command is 7.
  switches_[3] = true;
  variables_[4] = 10;
  variables_[6] = 10;
  Hero(2).AddCondition(kSleep);
  Monster(1).AddCondition(kSleep);
  Hero(1).LastCommand = 7;
  struct Case {
    const char* what;
    std::vector<int32_t> params;
    const TLcfgUnitItem* acting;
    bool holds;
  };
  const std::vector<Case> kCases = {
      {"switch on", {0, 3, 0}, nullptr, true},
      {"switch off", {0, 3, 1}, nullptr, false},
      {"variable equal to a number", {1, 4, 0, 10, 0}, nullptr, true},
      {"variable above a variable", {1, 4, 1, 6, 3}, nullptr, false},
      {"hero can act", {2, 1}, nullptr, true},
      {"hero asleep", {2, 2}, nullptr, false},
      {"monster can act", {3, 0}, nullptr, true},
      {"monster asleep", {3, 1}, nullptr, false},
      {"the acting monster", {4, 0}, &Monster(0), true},
      {"another monster acts", {4, 1}, &Monster(0), false},
      {"a hero acts", {4, 0}, &Hero(1), false},
      {"no monster at the position", {4, 7}, &Monster(0), false},
      {"the acting hero's command", {5, 1, 7}, &Hero(1), true},
      {"another command", {5, 1, 6}, &Hero(1), false},
      {"another hero", {5, 2, 7}, &Hero(1), false},
      {"no such condition", {6}, nullptr, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    battle_.acting = c.acting;
    variables_[1] = 0;
    // The block after the branch adds 1 when the branch holds; the block after 23310 adds 2
    // otherwise.
    RunInBattle({{13310, c.params, 0},
                 AddVar(1, 1, 1),
                 {kCloseBlock, {}, 1},
                 {23310, {}, 0},
                 AddVar(1, 2, 1),
                 {kCloseBlock, {}, 1}});
    EXPECT_EQ(variables_[1], c.holds ? 1 : 2);
  }
}

// p5 the troop position, p6 what is read.
TEST_F(ScripterBattleTest, VariablesReadTheMonstersOfTheBattle) {
  dataBase_.Monsters.Find(2)->Agility = 33;
  Monster(0).Hp = 123;
  const struct {
    // Position 0 is monster 1: HP 123 as set, SP 40, max HP 200 and max SP 40. Position 1 is
    // monster 2, whose agility of 33 is read at 7. Positions 3 and -1 lie outside the troop and
    // read 0.
    int32_t position, which, value;
  } kCases[] = {{0, 0, 123}, {0, 1, 40}, {0, 2, 200}, {0, 3, 40}, {1, 4, 10}, {1, 5, 10}, {1, 6, 10},
                {1, 7, 33},  {1, 8, 0},  {3, 0, 0},   {-1, 0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.which));
    RunInBattle({{scVariable, 0, 1, 0, 0, 8, c.position, c.which}});
    EXPECT_EQ(variables_[1], c.value);
  }
  // The field interpreter reads 0 for the same monster value.
  Run({{scVariable, 0, 1, 0, 0, 8, 0, 0}});
  EXPECT_EQ(variables_[1], 0);
}

// On the field the commands that act on a battle do nothing; the branch still asks what
// needs no battle.
TEST_F(ScripterBattleTest, BattleCommandsDoNothingOutsideABattle) {
  // Position 2 is marked absent so the field run can show that the show-monster line leaves it so.
  Monster(2).Present = 0;
  Run({{13110, 0, 1, 0, 60, 1},
       {13120, 0, 1, 0, 15},
       {13130, 0, 0, kSleep},
       {13150, 2},
       {13210, 0, "Ruins"},
       {13260, kFireAnimation, 0, 1},
       {13410},
       {1006, 0},
       {1006, 2, 9},
       {13310, {3, 7}, 0},
       AddVar(1, 1, 1),
       {kCloseBlock, {}, 1},
       {13310, {0, 3, 1}, 0},
       AddVar(1, 10, 1),
       {kCloseBlock, {}, 1},
       {1007, 1, 4, 2}});
  // Monster 0 keeps full HP and SP and no sleep, since damage, SP and condition lines do nothing
  // on the field.
  EXPECT_EQ(Monster(0).Hp, 200);
  EXPECT_EQ(Monster(0).Sp, 40);
  EXPECT_FALSE(Monster(0).HasCondition(kSleep));
  EXPECT_FALSE(Monster(2).Present);
  EXPECT_TRUE(battle_.calls.empty());
  // The waited-for animation sets no wait frames on the field.
  EXPECT_EQ(main_.WaitFrames, 0);
  // Only the switch branch adds (10); the monster-at-position branch does not hold.
  EXPECT_EQ(variables_[1], 10);
  // The combo line still takes effect on the field.
  EXPECT_EQ(Hero(1).ComboCommand, 4);
}

}  // namespace
