#include "scenes/LS_Battle.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "files/LD_DataBase.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Keys.h"
#include "scenes/PlayState.h"
#include "world/LGD_Screen.h"
#include "scenes/BattleDataBase.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr int32_t kDeath = 1;
constexpr int32_t kPair = 1, kHidden = 2, kStrong = 3;

void AddMember(TLcfMonGroupItem& troop, int32_t monsterId, bool hidden) {
  TLcfMonGroupMonsterItem& member = troop.Members.Append();
  member.MonsterId = monsterId;
  member.X = 100;
  member.Y = 100;
  member.Hidden = hidden ? 1 : 0;
}

// Two heroes of agility 50; troop kPair is one imp (10 HP, 7 experience, 3 gold), kHidden
// one hidden imp, kStrong one ogre (5000 HP).
void FillDataBase(TLctDataBase& dataBase) {
  battledb::AddHeroes(dataBase, 2, {100, 20, 20, 10, 10, 50});
  battledb::AddDeath(dataBase, /*lasting=*/true);
  dataBase.Monsters.Resize(2);
  for (int32_t id = 1; id <= 2; ++id) {
    TLcfMonsterItem& monster = *dataBase.Monsters.Find(id);
    monster.Name = id == 1 ? "Imp" : "Ogre";
    monster.MaxHp = id == 1 ? 10 : 5000;
    monster.Attack = id == 1 ? 1 : 999;
    monster.Agility = 100;
    monster.Experience = 7;
    monster.Gold = 3;
    TLcfMonsterActItem& attack = monster.Actions.Append();
    attack.Kind = TMonsterActKind::Basic;
    attack.Rating = 50;
  }
  dataBase.MonsterGroups.Resize(3);
  AddMember(*dataBase.MonsterGroups.Find(kPair), 1, false);
  AddMember(*dataBase.MonsterGroups.Find(kHidden), 1, true);
  AddMember(*dataBase.MonsterGroups.Find(kStrong), 2, false);
  dataBase.Terms.Term(tmVictory) = "Victory!";
}

// Two heroes of agility 50 against monsters of agility 100; Decision is pressed on every
// other frame, so that every message and wait moves on by itself.
struct BattleSceneTest : ::testing::Test, HeadlessFixture {
  BattleSceneTest() {
    FillDataBase(dataBase);
    game.MakeScenes({});
    Party().AddMember(1);
    Party().AddMember(2);
    for (int32_t id = 1; id <= 2; ++id) game.Play().Heroes().Hero(id).RecoverAll();
    PressDecisionEveryOtherFrame();
  }

  // The fixture's own key presses; tests that watch frames set them back when done, so
  // that no hook outlives what it captured.
  void PressDecisionEveryOtherFrame() {
    draw.hooks.frameEnded = [this](uint64_t frame) {
      ++frames;
      devices.SetKey(vk::Return, frame % 2 == 0);
    };
  }

  TLcfgPartyInfo& Party() { return game.Play().PartyInfo(); }
  TLcfBattleScene& Battle() { return game.Battle(); }

  void Begin(int32_t troopId, bool defeatAllowed = false) {
    TBattleSetup setup;
    setup.TroopId = troopId;
    setup.Condition = 0;
    setup.DefeatAllowed = defeatAllowed;
    Battle().Setup = setup;
    system.SceneIndex = kSceneBattle;
  }
  // Scene frames until the battle leaves its scene, at most `limit`.
  int32_t FightOut(int32_t limit = 20000) {
    int32_t n = 0;
    while (system.SceneIndex == kSceneBattle && n < limit) {
      clock.Sleep(17);
      Battle().RunFrame();
      draw.WaitFrame();  // as the main loop does, so the held keys change
      ++n;
    }
    return n;
  }
};

TEST_F(BattleSceneTest, GaugesGrowByTheShareOfAgility) {
  Begin(kPair);
  Battle().Update();  // the opening; the party's command is taken
  Battle().Update();
  TLcfgPlayerItem& hero = *Party().MemberAt(0);
  TLcfgMonsterItem& monster = Battle().Troop().MonsterAt(0);
  const int32_t heroBefore = hero.Gauge, monsterBefore = monster.Gauge;
  Battle().Update();
  // S = 50 + 50 + 100: a hero gains 300000 / (20000 / 51), the monster 300000 / (20000 / 101).
  EXPECT_EQ(hero.Gauge - heroBefore, 765);
  EXPECT_EQ(monster.Gauge - monsterBefore, 1515);
  EXPECT_EQ(Battle().EscapeChance(), 0);  // the monsters are twice as quick
}

// A night tint of the map would darken the battle: the battle starts untinted and hands
// the map its tint back, so the night is still night afterwards. Erasing and showing the
// screen from a battle event runs over the battle's picture, not the map's.
TEST_F(BattleSceneTest, TheBattleIsUntintedAndTheMapGetsItsTintBack) {
  TLcfgScreen& screen = game.Play().World().Screen();
  screen.SetTint(40, 40, 80, 100, 0);
  Begin(kPair);
  Battle().Update();
  EXPECT_EQ(screen.Tint(0), 100);
  EXPECT_EQ(screen.Tint(2), 100);
  int32_t frames = 0;
  draw.hooks.frameEnded = [&](uint64_t) { ++frames; };
  TFieldSystemCommands& commands = game.Play().SystemCommands();
  commands.EraseScreen(ttFade);
  EXPECT_GT(frames, 0);
  EXPECT_EQ(system.SceneIndex, kSceneBattle);
  commands.ShowScreen(ttFade);
  PressDecisionEveryOtherFrame();
  FightOut();
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(screen.Tint(0), 40);
  EXPECT_EQ(screen.Tint(2), 80);
  EXPECT_EQ(screen.TintRed, 40);
}

TEST_F(BattleSceneTest, AVictoryPaysTheLivingOnly) {
  game.Play().Heroes().Hero(2).LoseHp(1000, true);
  Begin(kPair);
  FightOut();
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(game.Play().Heroes().Hero(1).Experience, 7);
  EXPECT_EQ(game.Play().Heroes().Hero(2).Experience, 0);
  EXPECT_EQ(Party().Gold, 3);
  EXPECT_EQ(Party().VictoryCount, 1);
  EXPECT_EQ(Party().BattleCount, 1);
}

TEST_F(BattleSceneTest, EveryLayoutFightsThroughToAVictory) {
  for (int32_t layout : {blTraditional, blAlternative, blGauge}) {
    for (int32_t windowSize : {0, 1}) {
      dataBase.BattleSystem.BattleType = layout;
      dataBase.BattleSystem.WindowSize = windowSize;
      const int32_t won = Party().VictoryCount;
      Begin(kPair);
      FightOut();
      EXPECT_EQ(system.SceneIndex, kSceneField) << "layout " << layout << ", size " << windowSize;
      EXPECT_EQ(Party().VictoryCount, won + 1) << "layout " << layout << ", size " << windowSize;
    }
  }
}

TEST_F(BattleSceneTest, AMemberWhoJoinsMidBattleTakesAPlace) {
  Party().RemoveMember(2);
  Begin(kStrong);
  Battle().Update();
  TLcfgPlayerItem& joining = game.Play().Heroes().Hero(2);
  joining.X = joining.Y = 0;
  Party().AddMember(2);
  Battle().Update();
  EXPECT_GT(joining.X, 0);
  EXPECT_GT(joining.Y, 0);
  EXPECT_EQ(joining.X, joining.HomeX);
}

// A page that counts, in variable 1, every time the ogre has acted or been acted on.
TEST_F(BattleSceneTest, PagesOnAMonsterStateRunAfterActionsOnceTheOpeningIsRead) {
  dataBase.Terms.Term(tmBattleStart) = "Monsters appear!";
  TLcfBattleEventPageItem& page = dataBase.MonsterGroups.Find(kStrong)->Pages.GetOrCreate(1);
  page.Trigger.Flags = TLcfBattleEventTrigger::kMonsterHp;
  page.Trigger.MonsterIndex = 0;
  page.Trigger.MonsterHpMin = 0;
  page.Trigger.MonsterHpMax = 100;
  page.Script = {};
  page.Script.AddLine(scVariable, 0, "", {0, 1, 0, 1, 0, 1});
  page.Script.AddLine(scEnd, 0);
  system.SetVariableCount(1);
  Begin(kStrong, /*defeatAllowed=*/true);
  FightOut();
  EXPECT_GT(system.GetVariable(1), 0);
}

// In test play F9 opens the switch and variable editor over the battle; Cancel leaves it
// and the battle goes on where it stood.
TEST_F(BattleSceneTest, TheEditorOpensOverABattleAndGivesItBack) {
  game.Play().testPlay = true;
  int32_t f9 = 1;
  game.Play().debugKeyHeld = [&f9] { return f9-- > 0; };
  bool editorSeen = false;
  draw.hooks.frameEnded = [this, &editorSeen](uint64_t frame) {
    editorSeen = editorSeen || system.SceneIndex == kSceneDebug;
    const bool editing = system.SceneIndex == kSceneDebug;
    devices.SetKey(vk::Escape, editing && frame % 2 == 0);
    devices.SetKey(vk::Return, !editing && frame % 2 == 0);
  };
  Begin(kPair);
  FightOut();
  EXPECT_TRUE(editorSeen);
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(Party().VictoryCount, 1);
  PressDecisionEveryOtherFrame();
}

TEST_F(BattleSceneTest, ATroopWithNobodyPresentIsWonWithNothingToShare) {
  Begin(kHidden);
  const int32_t frames = FightOut();
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_GE(frames, 60);
  EXPECT_EQ(Party().VictoryCount, 1);
  EXPECT_EQ(Party().Gold, 0);
  EXPECT_EQ(game.Play().Heroes().Hero(1).Experience, 0);
}

TEST_F(BattleSceneTest, ATimerRunningOutEndsTheBattleWithoutAVerdict) {
  Party().SetTimer(0, 1);
  Party().StartTimer(0, true, true);
  Begin(kStrong);
  FightOut(2000);
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(Party().BattleCount, 1);
  EXPECT_EQ(Party().VictoryCount + Party().EscapeCount + Party().DefeatCount, 0);
}

TEST_F(BattleSceneTest, AContinuedDefeatLeavesTheHeroesAsTheyFell) {
  Begin(kStrong, /*defeatAllowed=*/true);
  FightOut();
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(Party().DefeatCount, 1);
  for (int32_t id = 1; id <= 2; ++id) {
    const TLcfgPlayerItem& hero = game.Play().Heroes().Hero(id);
    EXPECT_EQ(hero.Hp, 0);
    EXPECT_TRUE(hero.HasCondition(kDeath));
  }
}

TEST_F(BattleSceneTest, ADefeatEndsTheGameUnlessItMayContinue) {
  Begin(kStrong);
  Battle().Setup.EventBattle = true;
  FightOut();
  EXPECT_EQ(system.SceneIndex, kSceneGameOver);
}

TEST_F(BattleSceneTest, MonstersWaitForTheOpeningBeforeTheyAct) {
  Begin(kStrong);
  Battle().Setup.Condition = bcBackAttack;  // the monsters' gauges start full
  dataBase.Terms.Term(tmBattleStart) = "Monsters appear!";
  int32_t openingFrames = 0, turnsDuringOpening = 0;
  draw.hooks.frameEnded = [&](uint64_t) {
    if (Battle().MonstersMayAct()) return;
    ++openingFrames;
    turnsDuringOpening += Party().TurnCount;
  };
  Battle().Update();
  EXPECT_GE(openingFrames, 10);
  EXPECT_EQ(turnsDuringOpening, 0);
  EXPECT_TRUE(Battle().MonstersMayAct());
  EXPECT_EQ(Party().TurnCount, 1);  // the first frame after the opening
  PressDecisionEveryOtherFrame();
}

// A hero's skill of each kind, queued as the command window would queue it, is carried out
// and the battle goes on to its end: a skill of a further group acts as a normal one, a
// switch skill turns its switch on, and the casting hero pays its cost once, as the blow lands.
TEST_F(BattleSceneTest, AHerosSkillOfEveryKindIsCarriedOut) {
  constexpr int32_t kSwitch = 4;
  struct TCase {
    TSkillType type;
    bool damages;
    bool switchOn;
  };
  const auto group = [](int32_t n) { return static_cast<TSkillType>(static_cast<int32_t>(TSkillType::FirstGroup) + n); };
  const TCase cases[] = {{TSkillType::Normal, true, false}, {group(0), true, false}, {group(3), true, false}, {TSkillType::Switch, false, true}};
  for (const TCase& c : cases) {
    dataBase.Skills.Resize(1);
    TLcfSkillItem& skill = *dataBase.Skills.Find(1);
    skill.Name = "Bolt";
    skill.Type = c.type;
    skill.Scope = TSkillScope::OneEnemy;
    skill.Power = 500;
    skill.HitRate = 100;
    skill.AffectsHp = 1;
    skill.SpCost = 3;
    skill.UsableInBattle = 1;
    skill.SwitchId = kSwitch;
    system.SetSwitch(kSwitch, false);
    TLcfgPlayerItem& hero = *Party().MemberAt(0);
    hero.LearnSkill(1);
    hero.RecoverAll();
    const int32_t spBefore = hero.Sp;
    Begin(kPair);
    Battle().Update();  // the opening
    hero.Action.Reset();
    hero.Action.Kind = TLcfgUnitActItem::akSkill;
    hero.Action.SkillId = 1;
    hero.Action.TargetKind = TLcfgUnitActItem::atOneMonster;
    hero.Action.TargetIndex = 0;
    hero.ActingState = 1;
    Battle().ActNext(hero);
    const TLcfgMonsterItem& imp = Battle().Troop().MonsterAt(0);
    int32_t impHpLost = 0, spPaid = -1, spBeforeTheBlow = -1;
    draw.hooks.frameEnded = [&](uint64_t frame) {
      devices.SetKey(vk::Return, frame % 2 == 0);
      if (Battle().Phase() != TLcfBattleScene::phFighting || spPaid >= 0) return;
      impHpLost = std::max(impHpLost, imp.MaxHp() - imp.Hp);
      if (impHpLost == 0) spBeforeTheBlow = hero.Sp;
      if (hero.ActingState == 0 && Battle().ActionQueue().empty()) spPaid = spBefore - hero.Sp;
    };
    const int32_t frames = FightOut(5000);
    EXPECT_LT(frames, 5000) << "skill type " << static_cast<int>(c.type) << ": the battle stalled";
    EXPECT_EQ(system.SceneIndex, kSceneField) << "skill type " << static_cast<int>(c.type);
    EXPECT_EQ(impHpLost > 0, c.damages) << "skill type " << static_cast<int>(c.type);
    EXPECT_EQ(system.GetSwitch(kSwitch), c.switchOn) << "skill type " << static_cast<int>(c.type);
    EXPECT_EQ(spPaid, 3) << "skill type " << static_cast<int>(c.type);
    if (c.damages) {
      EXPECT_EQ(spBeforeTheBlow, spBefore) << "skill type " << static_cast<int>(c.type) << ": paid before its moment";
    }
    PressDecisionEveryOtherFrame();
  }
}

// A terrain whose background is its frames draws frame A over the whole screen and scrolls
// it as the terrain says, where no backdrop picture is named at all.
TEST_F(BattleSceneTest, ATerrainWithFramesDrawsThemScrolling) {
  const std::filesystem::path folder =
      testing::TempDir() + "yarrow-battle-frames-" + std::to_string(testing::UnitTest::GetInstance()->random_seed()) + "/";
  std::filesystem::create_directories(folder / "Frame");
  TVesperImage stripes;  // 16 pixels of one colour, then 16 of another
  stripes.Resize(32, 32, TVesperPixelFormat::Indexed8);
  stripes.palette[0] = {200, 40, 40, 0};
  stripes.palette[1] = {40, 200, 40, 0};
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) stripes.Row(y)[x] = x < 16 ? 0 : 1;
  }
  SavePictureFile((folder / "Frame" / "stripes.png").string(), TVesperPng::Encode(stripes));
  assets.SetRuntimePackagePath(folder.string());
  assets.ForgetListings();
  dataBase.Terrain.Resize(1);
  TLcfGroundItem& ground = *dataBase.Terrain.Find(1);
  ground.BackgroundKind = 1;
  ground.FrameAFile = "stripes";
  ground.FrameAScrollX = 1;
  ground.FrameASpeedX = 4;  // half a pixel a frame

  Begin(kPair);
  Battle().Setup.Terrain = 1;
  std::set<uint16_t> seen;
  draw.hooks.frameEnded = [&](uint64_t frame) {
    devices.SetKey(vk::Return, frame % 2 == 0);
    // Between the opening and the end, where no transition fades the screen.
    if (Battle().MonstersMayAct() && !Battle().TroopDown() && Battle().Phase() == TLcfBattleScene::phFighting) {
      seen.insert(draw.Screen().Row(100)[0]);
    }
  };
  FightOut();
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(seen.count(0), 0u) << "the frame leaves the background black";
  EXPECT_EQ(seen.size(), 2u) << "both stripes pass under the same point";
  PressDecisionEveryOtherFrame();
  std::filesystem::remove_all(folder);
}

// Armour that puts a battle-only condition on its wearer holds it through the battle, and
// lets go of it when the battle ends; a lasting one stays.
TEST_F(BattleSceneTest, ArmoursBattleOnlyConditionEndsWithTheBattle) {
  constexpr int32_t kShaken = 2, kMarked = 3, kMail = 1;
  dataBase.Conditions.Resize(3);
  for (int32_t id : {kShaken, kMarked}) {
    TLcfStatusItem& condition = *dataBase.Conditions.Find(id);
    condition.Priority = 10;
    condition.Persistence = id == kMarked ? 1 : 0;
  }
  dataBase.Items.Resize(1);
  TLcfItemItem& mail = *dataBase.Items.Find(kMail);
  mail.Kind = TItemKind::Armour;
  mail.InflictRemoves = 1;
  const std::vector<uint8_t> imposed = {0, 1, 1};
  mail.ConditionSetCount = static_cast<int32_t>(imposed.size());
  mail.ConditionSet.Resize(mail.ConditionSetCount);
  for (size_t i = 0; i < imposed.size(); ++i) mail.ConditionSet.Set<uint8_t>(static_cast<int64_t>(i), imposed[i]);
  Party().AddItem(kMail, 1);
  TLcfgPlayerItem& hero = game.Play().Heroes().Hero(1);
  Begin(kPair);
  Battle().Update();  // the battle is on: the mail imposes both
  hero.Equip(esArmour, kMail);
  ASSERT_TRUE(hero.HasCondition(kShaken));
  ASSERT_TRUE(hero.HasCondition(kMarked));
  FightOut();
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_FALSE(hero.HasCondition(kShaken));
  EXPECT_TRUE(hero.HasCondition(kMarked));
}

// A battle needs no map screen and no other scene: the play state carries the party, the
// heroes, the messages and the scripts it fights with, and one hook says the map is back.
struct BattleFromPlayStateTest : ::testing::Test, HeadlessFixture {
  BattleFromPlayStateTest() {
    FillDataBase(dataBase);
    draw.hooks.frameEnded = [this](uint64_t frame) { devices.SetKey(vk::Return, frame % 2 == 0); };
  }
};

TEST_F(BattleFromPlayStateTest, ABattleIsFoughtWithThePlayStateAlone) {
  TPlayState play(context, assets, "/nonexistent-yarrow-game/");
  int32_t backToMap = 0;
  TLcfBattleScene battle(context, TBattleLinks{dataBase, assets, play, false, [&backToMap] { ++backToMap; }});
  play.PartyInfo().AddMember(1);
  play.Heroes().Hero(1).RecoverAll();
  battle.Setup.TroopId = kPair;
  system.SceneIndex = kSceneBattle;
  for (int32_t n = 0; n < 20000 && system.SceneIndex == kSceneBattle; ++n) {
    clock.Sleep(17);
    battle.RunFrame();
    draw.WaitFrame();
  }
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(backToMap, 1);
  EXPECT_EQ(play.PartyInfo().VictoryCount, 1);
  EXPECT_EQ(play.PartyInfo().Gold, 3);
  EXPECT_EQ(play.Heroes().Hero(1).Experience, 7);
  EXPECT_EQ(play.Messages().Pool().Count(), 0);  // the victory's lines were shown and read
}

}  // namespace
