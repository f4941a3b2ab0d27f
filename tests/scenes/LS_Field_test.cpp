// The field scene's own steps: the teleport with the system's transitions, the timers
// and the screen frame drawn over the map, the test-play keys, and the system, audio
// and scene-call commands as scripts on the field reach the game.
#include "scenes/LS_Field.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "support/SaveFixture.h"
#include "files/LD_Map.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "state/SaveData.h"
#include "interpreter/ScripterFixture.h"
#include "platform/Keys.h"
#include "scenes/HeadlessRuntime.h"

namespace {

class FieldSceneTest : public testing::Test, protected THeadlessRuntime {
 protected:
  // The runtime writes into a folder of its own, which the destructor removes; each frame the draw
  // layer ends bumps `frames`, and FramesOf subtracts that count to time transitions.
  FieldSceneTest() : THeadlessRuntime(UniqueTestFolder("field"), {}, false), gameFolder(assets.GameFolder()) {
    draw.hooks.frameEnded = [this](uint64_t) { ++frames; };
    dataBase.TileSets.GetOrCreate(1);  // no sheet: the map draws nothing
    // Maps 1 and 2 are written as 20 by 15 files, so teleports between them load real maps.
    for (int32_t id : {1, 2}) {
      TLcfMap map;
      map.SetSize(20, 15);
      map.ChipSetId = 1;
      map.SaveToFile(std::filesystem::path(gameFolder) / MapFileName(id));
    }
    // The field takes the play state by reference, so play is made first; since it is also
    // declared first, it is destroyed after the field.
    play = std::make_unique<TPlayState>(context, assets, gameFolder);
    field = std::make_unique<TLcfFieldScene>(context, *play);
    field->MoveParty(1, 5, 5);
    // Full brightness gives erase transitions something to darken; the teleport table overrides it
    // per case.
    draw.Screen().brightness = 100;
  }

  // Runs the lines on the field's main interpreter to their end.
  void Run(const std::vector<TLine>& lines) {
    TLcfgScripter& main = play->Interpreter();
    main.Start(Script(lines), 0);
    // Capped at 1000 steps, so a script that never ends fails the test rather than hanging it.
    for (int i = 0; i < 1000 && main.IsRunning(); ++i) main.Step();
  }
  // Frames that passed while `action` ran.
  template <class TAction>
  uint64_t FramesOf(TAction&& action) {
    const uint64_t before = frames;
    action();
    return frames - before;
  }
  void Hold(std::initializer_list<uint8_t> keys) {
    // Releasing first drops keys left down by an earlier Hold; the clock moves on before the poll
    // reads the new state.
    devices.ReleaseAllKeys();
    for (uint8_t key : keys) devices.SetKey(key, true);
    clock.Sleep(10);
    input.Poll();
  }

  ~FieldSceneTest() override {
    // The error_code form keeps a failed removal from throwing out of a destructor.
    std::error_code ec;
    std::filesystem::remove_all(gameFolder, ec);
  }

  std::string gameFolder;
  std::unique_ptr<TPlayState> play;  // outlives the field
  std::unique_ptr<TLcfFieldScene> field;
  uint64_t frames = 0;
};

// --- Teleports -------------------------------------------------------------------------------

struct TTeleportCase {
  const char* what;
  uint8_t erase, show;
  int brightness;
  uint64_t frames;
  int brightnessAfter;
};

TEST_F(FieldSceneTest, ATeleportErasesAndShowsWithTheSystemsTransitions) {
  // Each row gives the erase and show transitions, the starting brightness, the frames the
  // teleport should take and the brightness after; scrolls of 41 frames each way add up to 82, and
  // a show alone after no erase takes 41.
  const TTeleportCase kCases[] = {
      {"instant both ways", 19, 19, 100, 0, 100},
      {"scrolls of 41 frames each", 10, 12, 100, 82, 100},
      {"no erase, then a show", 20, 12, 100, 41, 100},
      {"fades of 34 frames each", 0, 0, 100, 68, 100},
      {"a black screen moves without transitions", 10, 12, 0, 0, 0},
  };
  for (const TTeleportCase& c : kCases) {
    system.SetTransition(TTransitionKind::TeleportErase, c.erase);
    system.SetTransition(TTransitionKind::TeleportShow, c.show);
    draw.Screen().brightness = c.brightness;
    // Opened before every teleport, so each case checks that the teleport closes the message.
    play->Messages().Window().Open();
    field->RequestTeleport(2, 3, 4, 0);
    EXPECT_EQ(FramesOf([&] { field->PerformTeleport(); }), c.frames) << c.what;
    EXPECT_EQ(draw.Screen().brightness, c.brightnessAfter) << c.what;
    EXPECT_FALSE(play->Messages().Window().Exists()) << c.what;
    EXPECT_EQ(play->World().Party().MapId, 2) << c.what;
    EXPECT_EQ(play->World().Party().X, 3) << c.what;
    // Back on map 1 at (5, 5), so every case teleports from the same place.
    field->MoveParty(1, 5, 5);
  }
}

TEST_F(FieldSceneTest, NoPendingTeleportLeavesTheScreenAndTheMessageAlone) {
  play->Messages().Window().Open();
  // Without RequestTeleport, no frame passes and the open message stays open.
  EXPECT_EQ(FramesOf([&] { field->PerformTeleport(); }), 0u);
  EXPECT_TRUE(play->Messages().Window().Exists());
  EXPECT_EQ(draw.Screen().brightness, 100);
}

// --- Drawing over the map --------------------------------------------------------------------

class FieldDrawingTest : public FieldSceneTest {
 protected:
  FieldDrawingTest() {
    // Timer digits and the colon in solid colours of their own.
    TVesperImage system;
    // Palette entry i has red i, so each index draws as its own colour; rows 32 to 47 from column
    // 32 hold eleven cells of eight pixels, indexes 100 to 110.
    system.Resize(160, 80, TVesperPixelFormat::Indexed8);
    for (int i = 1; i < 256; ++i) system.palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), 200, 100, 0};
    for (int y = 32; y < 48; ++y) {
      for (int x = 32; x < 120; ++x) system.Row(y)[x] = static_cast<uint8_t>(100 + (x - 32) / 8);
    }
    graphic.SystemSheet().SetSize(160, 80);
    graphic.SystemSheet().LoadFromImage(system, 0, 0);
  }

  // The timer with these frames drawn alone at (x, y) gives the same pixels as the
  // screen there.
  bool TimerAt(int32_t x, int32_t y, int32_t timerFrames) {
    // The timer is drawn alone on a fresh 320 by 240 board at the screen's brightness; any pixel
    // in its 40 by 16 box that differs from the screen means something else is shown there.
    TVesperBoard alone(320, 240);
    alone.brightness = draw.Screen().brightness;
    graphic.DrawTimer(alone, x, y, timerFrames);
    for (int32_t row = y; row < y + 16; ++row) {
      for (int32_t column = x; column < x + 40; ++column) {
        if (alone.Row(row)[column] != draw.Screen().Row(row)[column]) return false;
      }
    }
    return alone.Row(y + 8)[x + 2] != 0;  // something was drawn at all
  }
};

TEST_F(FieldDrawingTest, VisibleTimersAreDrawnAtTheTopOrBelowATopMessage) {
  TLcfgPartyInfo& party = play->PartyInfo();
  // With no message open, timer 1 draws at the left and timer 2 at the right, both at y 4.
  party.SetTimer(0, 75);
  party.SetTimer(1, 3599);
  party.StartTimer(0, true, false);
  party.StartTimer(1, true, false);
  field->Draw();
  EXPECT_TRUE(TimerAt(4, 4, party.Timer1Frames));
  EXPECT_TRUE(TimerAt(276, 4, party.Timer2Frames));

  // A message at the top that does not move aside for the hero pushes both timers down to y 220.
  system.MessagePosition = 0;
  system.MessageAvoidsHero = 0;
  play->Messages().Window().Open();
  field->Draw();
  EXPECT_TRUE(TimerAt(4, 220, party.Timer1Frames));
  EXPECT_TRUE(TimerAt(276, 220, party.Timer2Frames));

  play->Messages().Window().Close();
  // A stopped timer is not drawn, while the running one goes back to the top once the message
  // closes.
  party.StartTimer(1, false, false);
  field->Draw();
  EXPECT_TRUE(TimerAt(4, 4, party.Timer1Frames));
  EXPECT_FALSE(TimerAt(276, 4, party.Timer2Frames));
}

TEST_F(FieldDrawingTest, TheScreenFrameCoversTheMapWhenTheDatabaseAsksForIt) {
  TVesperImage frame;
  frame.Resize(320, 240, TVesperPixelFormat::Indexed8);
  frame.palette[1] = {255, 255, 255, 0};
  // Only the two corner pixels use the opaque index, so the frame marks the corners and nothing
  // else.
  frame.Row(0)[0] = frame.Row(239)[319] = 1;
  graphic.FrameSheet().SetSize(320, 240);
  graphic.FrameSheet().LoadFromImage(frame, 0, 0);
  graphic.FrameSheet().transparent = true;
  graphic.FrameSheet().UpdateColors();
  field->Draw();
  // Until ShowFrame is set in the system data, the loaded frame sheet is not drawn.
  EXPECT_EQ(draw.Screen().Row(0)[0], 0);
  dataBase.System.ShowFrame = 1;
  field->Draw();
  EXPECT_NE(draw.Screen().Row(0)[0], 0);
  EXPECT_NE(draw.Screen().Row(239)[319], 0);
  EXPECT_EQ(draw.Screen().Row(120)[160], 0);  // the rest of the frame is transparent
}

// --- Test play ---------------------------------------------------------------------------------

TEST_F(FieldSceneTest, TestPlayKeysEndScriptsAndWalkThroughOnlyInTestPlay) {
  bool f10 = true;
  // This hook stands for F10; even with Control also held, neither the end-script hook nor the
  // walk-through hook answers true outside test play.
  play->endScriptKeyHeld = [&f10] { return f10; };
  Hold({vk::Control});
  const TScripterHooks& scripts = play->Scripts().hooks;
  const TWorldHooks& world = play->World().hooks;
  EXPECT_FALSE(scripts.endScriptHeld());
  EXPECT_FALSE(world.walkThrough());

  play->testPlay = true;
  EXPECT_TRUE(scripts.endScriptHeld());
  EXPECT_TRUE(world.walkThrough());
  // Letting go of both turns both hooks off again.
  f10 = false;
  Hold({});
  EXPECT_FALSE(scripts.endScriptHeld());
  EXPECT_FALSE(world.walkThrough());
}

TEST_F(FieldSceneTest, HoldingF10InTestPlayEndsOneFramePerFieldFrame) {
  bool f10 = false;
  play->testPlay = true;
  play->endScriptKeyHeld = [&f10] { return f10; };
  TLcfgScripter& main = play->Interpreter();
  // Two interpreter frames, the main one and one pushed on top of it; with F10 held each RunMain
  // ends one of them, so two passes empty the interpreter.
  main.Start(Script({{11410, 100}}), 0);
  main.PushFrame(Script({{11410, 100}}), 0);
  f10 = true;
  main.RunMain();
  EXPECT_EQ(main.Frames.Count(), 1);
  main.RunMain();
  EXPECT_FALSE(main.IsRunning());
}

// --- Commands through the field -------------------------------------------------------------

TEST_F(FieldSceneTest, EraseAndShowUseTheTeleportTransitionsAndEraseNothingWhenBlack) {
  system.SetTransition(TTransitionKind::TeleportErase, 10);
  system.SetTransition(TTransitionKind::TeleportShow, 19);
  // An erase given -1 takes the system's teleport erase, 10 here, for 41 frames; a second erase on
  // a black screen takes none. A show given -1 takes the instant 19 and restores full brightness,
  // and the last pair erases instantly and then shows with 11 over 41 frames.
  EXPECT_EQ(FramesOf([&] { Run({{11010, -1}}); }), 41u);
  EXPECT_EQ(draw.Screen().brightness, 0);
  EXPECT_EQ(FramesOf([&] { Run({{11010, 12}}); }), 0u);  // already black
  EXPECT_EQ(FramesOf([&] { Run({{11020, -1}}); }), 0u);
  EXPECT_EQ(draw.Screen().brightness, 100);
  EXPECT_EQ(FramesOf([&] { Run({{11010, 19}, {11020, 11}}); }), 41u);
}

TEST_F(FieldSceneTest, SystemSettingsGoToTheirSlots) {
  // The first value of each line picks the slot: 0 is the battle music, 6 the game-over music, 3
  // the buzzer sound, 2 the battle-start erase and 5 the battle-end show. The title slot is never
  // named and stays empty.
  Run({{10660, {0, 0, 90, 100, 50}, 0, "Fight"},
       {10660, {6, 0, 70, 100, 50}, 0, "Lost"},
       {10670, {3, 80, 100, 50}, 0, "Nope"},
       {10690, 2, 15},
       {10690, 5, 17}});
  EXPECT_EQ(system.SystemMusic(TSystemMusicKind::Battle).Name, "Fight");
  EXPECT_EQ(system.SystemMusic(TSystemMusicKind::GameOver).Volume, 70);
  EXPECT_TRUE(system.MusicOverrides[static_cast<size_t>(TSystemMusicKind::Title)].Name.empty());
  EXPECT_EQ(system.SystemSound(TSystemSoundKind::Buzzer).Name, "Nope");
  EXPECT_EQ(system.Transition(TTransitionKind::BattleStartErase), 15);
  EXPECT_EQ(system.Transition(TTransitionKind::BattleEndShow), 17);
}

TEST_F(FieldSceneTest, MusicIsPlayedMemorisedAndPlayedAgainWithoutItsFadeIn) {
  // Town starts with a fade-in of 1200 and is memorised, then Cave replaces it; stopping marks the
  // music stopped, and playing the memorised music brings Town back with its fade-in cleared.
  Run({{11510, {1200, 80, 100, 50}, 0, "Town"}, {11530}, {11510, {0, 100, 100, 50}, 0, "Cave"}});
  EXPECT_EQ(system.CurrentMusic.Name, "Cave");
  EXPECT_EQ(system.MemorisedMusic.Name, "Town");
  Run({{11520, 500}});
  EXPECT_EQ(system.MusicStopped, 1);
  Run({{11540}});
  EXPECT_EQ(system.CurrentMusic.Name, "Town");
  EXPECT_EQ(system.CurrentMusic.FadeIn, 0);
  EXPECT_EQ(system.MusicStopped, 0);
}

TEST_F(FieldSceneTest, PermissionsAndTheSaveCount) {
  system.SaveCount = 9;
  // Both permissions are withdrawn, and the variable line reads the save count of 9 into variable
  // 4.
  Run({{11930, 0}, {11960, 0}, {scVariable, 0, 4, 0, 0, 7, 3}});
  EXPECT_EQ(system.SavingAllowed, 0);
  EXPECT_EQ(system.MenuAllowed, 0);
  EXPECT_EQ(system.GetVariable(4), 9);
  Run({{11930, 1}, {11960, 1}});
  EXPECT_EQ(system.SavingAllowed, 1);
  EXPECT_EQ(system.MenuAllowed, 1);
}

TEST_F(FieldSceneTest, TheSaveScreenOpensForSaving) {
  int prepared = 0;
  // Counts calls: the command prepares the save screen once and moves the scene index to it.
  play->SystemCommands().prepareSaveScreen = [&prepared] { ++prepared; };
  Run({{11910}, SetVar(1, 1)});
  EXPECT_EQ(prepared, 1);
  EXPECT_EQ(system.SceneIndex, kSceneSaveFile);
}

TEST_F(FieldSceneTest, GameOverPlaysItsMusicFadesOutAndChangesScene) {
  TLcfMusic lost;
  lost.Name = "Lost";
  system.SetSystemMusic(TSystemMusicKind::GameOver, lost);
  // The fade to black takes 34 frames, the same as the fades in the teleport table, and leaves the
  // game-over music current.
  EXPECT_EQ(FramesOf([&] { Run({{12420}}); }), 34u);
  EXPECT_EQ(system.CurrentMusic.Name, "Lost");
  EXPECT_EQ(draw.Screen().brightness, 0);
  EXPECT_EQ(system.SceneIndex, kSceneGameOver);
}

// The terrain is asked for a condition whenever the starter gave none, and draws its
// numbers; an event's battle then keeps the condition its line gave.
TEST_F(FieldSceneTest, ABattleAsksItsTerrainForAConditionUnlessAnEventGaveOne) {
  TLcfGroundItem& terrain = dataBase.Terrain.GetOrCreate(1);
  // Flag 0x01 with a chance of 100 makes the terrain give the initiative whenever it is asked.
  terrain.SpecialFlags = 0x01;
  terrain.InitiativeChance = 100;
  const struct {
    const char* what;
    bool eventBattle;
    int32_t condition;
    int32_t expected;
    int draws;
  } kCases[] = {{"encounter", false, -1, bcInitiative, 1},
                {"event battle without a condition", true, bcNone, bcNone, 1},
                {"event battle with a condition", true, bcBackAttack, bcBackAttack, 0}};
  // Both generators share a seed, and the expected one draws `draws` numbers below 100, so
  // matching seeds afterwards show how many times the terrain was asked. An event battle without a
  // condition still asks it but keeps bcNone.
  for (const auto& c : kCases) {
    TBattleSetup given;
    // Captures the setup the field hands on to the battle.
    field->prepareBattle = [&given](const TBattleSetup& setup) { given = setup; };
    TBattleSetup setup;
    setup.Terrain = 1;
    setup.EventBattle = c.eventBattle;
    setup.Condition = c.condition;
    random.Seed(1234);
    TRandom expected;
    expected.Seed(1234);
    for (int i = 0; i < c.draws; ++i) expected.Random(100);
    field->StartBattle(setup);
    EXPECT_EQ(given.Condition, c.expected) << c.what;
    EXPECT_EQ(random.SeedValue(), expected.SeedValue()) << c.what;
  }
}

TEST_F(FieldSceneTest, ReturnToTitleStopsTheMusicAndUnwindsToTheReset) {
  Run({{11510, {0, 100, 100, 50}, 0, "Town"}});
  // The title return unwinds by throwing EVesperDrawReset, and by then the music is stopped.
  EXPECT_THROW(Run({{12510}}), EVesperDrawReset);
  EXPECT_EQ(system.MusicStopped, 1);
}


// --- Screen effects and pictures -------------------------------------------------------------

// A picture of 8 x 8 in the game's "Picture" folder.
void WriteCard(const std::string& gameFolder) {
  TVesperImage image;
  image.Resize(8, 8, TVesperPixelFormat::Indexed8);
  image.palette[1] = {200, 100, 50, 0};
  // Every pixel uses index 1, so the whole card is one colour.
  image.pixels.assign(64, 1);
  std::filesystem::create_directories(std::filesystem::path(gameFolder) / "Picture");
  SavePictureFile((std::filesystem::path(gameFolder) / "Picture" / "card.png").string(), TVesperPng::Encode(image));
}

TEST_F(FieldSceneTest, ATeleportToAnotherMapErasesPicturesAndStopsTheFlashButKeepsTheTint) {
  WriteCard(gameFolder);
  // Drops the cached listings so the picture just written can be found.
  assets.ForgetListings();
  TWorld& world = play->World();
  auto showAll = [&] {
    world.Pictures().Picture(3)->Show("card", TPictureLook{}, false, false);
    world.Screen().StartFlash(31, 31, 31, 20, 60, 1);
    world.Screen().SetTint(50, 50, 50, 50, 0);
  };
  showAll();
  system.SetTransition(TTransitionKind::TeleportErase, 19);
  system.SetTransition(TTransitionKind::TeleportShow, 19);
  // A teleport within map 1 keeps the picture and the flash; only the move to map 2 clears them,
  // and the tint stays at 50 either way.
  field->RequestTeleport(1, 7, 7, 0);
  field->PerformTeleport();
  EXPECT_TRUE(world.Pictures().Picture(3)->Shown());
  EXPECT_EQ(world.Screen().FlashMode, 1);
  field->RequestTeleport(2, 3, 3, 0);
  field->PerformTeleport();
  EXPECT_FALSE(world.Pictures().Picture(3)->Shown());
  EXPECT_EQ(world.Screen().FlashStrength(), 0);
  EXPECT_EQ(world.Screen().FlashMode, 0);
  EXPECT_EQ(world.Screen().Tint(0), 50);
}

// The first line where two dumps differ, both ways, or empty when they are equal.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::istringstream left(a), right(b);
  std::string x, y;
  for (int line = 1;; ++line) {
    x.clear();
    y.clear();
    const bool more = static_cast<bool>(std::getline(left, x));
    if (static_cast<bool>(std::getline(right, y)) != more) return "line " + std::to_string(line) + ": one dump ends";
    if (!more) break;
    if (x != y) return "line " + std::to_string(line) + ": " + x + " | " + y;
  }
  return "";
}

// Saved in the middle of a tint, a picture's move and rain, and loaded: the game goes on
// as if it had never stopped.
TEST_F(FieldSceneTest, ALoadInTheMiddleOfEffectsGoesOnAsTheUninterruptedRun) {
  WriteCard(gameFolder);
  assets.ForgetListings();
  // Connects the field's state to saveData, so saving and loading go through it.
  field->PlugInto(saveData);
  play->World().CommonEvents().Reset();  // as a new game has them
  // A tint, rain, a shown picture 5 and a move of that picture, all still under way after the 40
  // updates, when the save is taken.
  Run({{11030, 30, 60, 160, 50, 20, 0},
       {11070, 1, 2},
       {11110, {5, 0, 40, 50, 0, 100, 0, 0, 100, 100, 100, 100, 1, 6}, 0, "card"},
       {11120, 5, 0, 200, 150, 0, 180, 40, 0, 50, 100, 100, 100, 1, 3, 30, 0}});
  for (int i = 0; i < 40; ++i) field->Update();
  TMemoryStream saved;
  saveData.SaveToStream(saved);
  auto bytes = saved.Bytes();
  const std::vector<uint8_t> file(bytes.begin(), bytes.end());
  // The uninterrupted run: 50 more updates, dumped for comparison.
  for (int i = 0; i < 50; ++i) field->Update();
  const std::string uninterrupted = SaveDataToJson(saveData);
  // The load goes back to the saved moment, and the same 50 updates must then give the same dump.
  saveData.LoadFromBytes(file);
  EXPECT_EQ(play->World().Screen().WeatherType, wtRain);
  EXPECT_TRUE(play->World().Pictures().Picture(5)->Shown());
  for (int i = 0; i < 50; ++i) field->Update();
  EXPECT_EQ(FirstDifference(SaveDataToJson(saveData), uninterrupted), "");
  // Makes sure the dump holds the screen's tint fields at all, so that matching dumps mean
  // something.
  EXPECT_NE(uninterrupted.find("\"CurrentRed\""), std::string::npos);
}

// --- Heroes on the field --------------------------------------------------------------------

class FieldHeroesTest : public FieldSceneTest {
 protected:
  FieldHeroesTest() {
    // Every parameter curve is 40, so each hero starts at the 40 HP that the tests subtract from.
    dataBase.Heroes.Resize(2);
    for (int32_t id : {1, 2}) {
      TLcfPlayerItem& hero = *dataBase.Heroes.Find(id);
      hero.Name = id == 1 ? "Alden" : "Mira";
      hero.InitialLevel = 3;
      hero.MaxLevel = 99;
      hero.FaceFile = "Faces";
      hero.FaceIndex = id;
      hero.ParameterCurves.fill(40);
    }
    dataBase.Items.Resize(1);
    TLcfItemItem& boots = *dataBase.Items.Find(1);
    // An accessory that shields its wearer from terrain damage.
    boots.Kind = TItemKind::Accessory;
    boots.NoTerrainDamage = 1;
    dataBase.Conditions.Resize(2);
    // Condition 2 lasts and takes 4 HP on every second step on the field.
    TLcfStatusItem& poison = *dataBase.Conditions.Find(2);
    poison.Persistence = 1;
    poison.HpFieldSteps = 2;
    poison.HpFieldPoints = 4;
    // Reset makes the heroes take up these database values before they join.
    play->Heroes().Reset();
    play->PartyInfo().AddMember(1);
    play->PartyInfo().AddMember(2);
  }
  TLcfgPlayerItem& Hero(int32_t id) { return play->Heroes().Hero(id); }
};

TEST_F(FieldHeroesTest, TerrainHurtsOrHealsEveryMemberButTheProtected) {
  play->PartyInfo().AddItem(1, 1);
  // The boots go in slot 4 for hero 2 only; hero 1 drops from 40 to 25 on 15 damage, is held at 1
  // on 100, and the hook answers true when someone was hurt. Healing 10 answers false and lifts
  // hero 1 to 11.
  Hero(2).Equip(4, 1);
  TWorldHooks& hooks = play->World().hooks;
  EXPECT_TRUE(hooks.terrainDamage(15));
  EXPECT_EQ(Hero(1).Hp, 25);
  EXPECT_EQ(Hero(2).Hp, 40);
  EXPECT_TRUE(hooks.terrainDamage(100));
  EXPECT_EQ(Hero(1).Hp, 1);  // the ground never kills
  EXPECT_FALSE(hooks.terrainDamage(-10));
  EXPECT_EQ(Hero(1).Hp, 11);
}

// Hurting ground and a hurting condition's step flash the screen red; healing does not.
TEST_F(FieldHeroesTest, HurtingStepsFlashTheScreenRed) {
  TLcfgScreen& screen = play->World().Screen();
  TWorldHooks& hooks = play->World().hooks;
  const auto flashed = [&screen] {
    // Red 31, green and blue 10, level 20, for 6 frames; the flash is then stopped and its colour
    // cleared, so each check starts from nothing.
    const bool red = screen.FlashRed == 31 && screen.FlashGreen == 10 && screen.FlashBlue == 10 &&
                     screen.FlashLevel == 20 && screen.FlashFrames == 6 && screen.FlashMode == 0;
    screen.StopFlash();
    screen.FlashRed = screen.FlashGreen = screen.FlashBlue = 0;
    return red;
  };
  hooks.terrainDamage(-10);
  EXPECT_FALSE(flashed());
  hooks.terrainDamage(15);
  EXPECT_TRUE(flashed());
  Hero(1).AddCondition(2);  // poison every second step
  // Poison strikes on the second counted step, so only that step flashes.
  hooks.countStep();
  EXPECT_FALSE(flashed());
  hooks.countStep();
  EXPECT_TRUE(flashed());
}

// The frame a random battle starts, the walker decides nothing more: no step, no step
// counted, no poison; it stands where the battle began. Without the battle it walks on.
TEST_F(FieldHeroesTest, ARandomBattleStopsTheWalkerWhereItStands) {
  // Map 1 lists troop 1 as an encounter, so the pending encounter can start a battle.
  mapTree.GetOrCreate(1).Encounters.GetOrCreate(1).MonGroupId = 1;
  dataBase.MonsterGroups.GetOrCreate(1);
  Hero(1).AddCondition(2);  // the next step would poison
  // One step is already counted, so the next counted step is the second and would take 4 HP from
  // the poisoned hero.
  play->PartyInfo().StepCount = 1;
  int battles = 0;
  field->prepareBattle = [&battles](const TBattleSetup&) { ++battles; };
  TLcfgParty& walker = play->World().Party();
  walker.EncounterPending = 1;
  Hold({vk::Right});
  // The battle starts on this update, so X stays 5, no step is counted and HP stays 40.
  field->Update();
  EXPECT_EQ(battles, 1);
  EXPECT_EQ(system.SceneIndex, kSceneBattle);
  EXPECT_EQ(walker.X, 5);
  EXPECT_EQ(walker.MoveRemaining, 0);
  EXPECT_EQ(play->PartyInfo().StepCount, 1);
  EXPECT_EQ(Hero(1).Hp, 40);

  system.SceneIndex = kSceneField;
  // Back on the field, the held Right starts a move, counts step 2, and the poison takes 40 down
  // to 36; no second battle is prepared.
  field->Update();
  EXPECT_EQ(battles, 1);
  EXPECT_GT(walker.MoveRemaining, 0);
  EXPECT_EQ(play->PartyInfo().StepCount, 2);
  EXPECT_EQ(Hero(1).Hp, 36);
}

TEST_F(FieldHeroesTest, ConditionsActOnTheStepsTheyCount) {
  Hero(1).AddCondition(2);
  TWorldHooks& hooks = play->World().hooks;
  // Step 1 costs nothing, and step 2 takes 4 HP from hero 1 only.
  hooks.countStep();
  EXPECT_EQ(Hero(1).Hp, 40);
  hooks.countStep();
  EXPECT_EQ(Hero(1).Hp, 36);
  EXPECT_EQ(Hero(2).Hp, 40);
  EXPECT_EQ(play->PartyInfo().StepCount, 2);
}

TEST_F(FieldHeroesTest, TheGameIsOverWhenEveryMemberIsDead) {
  // The first line leaves the party standing; the second leaves every member dead and ends the
  // game.
  Run({{10460, 1, 1, 1, 0, 500, 1}});
  EXPECT_EQ(system.SceneIndex, kSceneField);
  Run({{10460, 0, 0, 1, 0, 500, 1}});
  EXPECT_EQ(system.SceneIndex, kSceneGameOver);
}

TEST_F(FieldHeroesTest, TheSaveHeaderShowsTheLeaderAndTheFaces) {
  field->PlugInto(saveData, false);
  Hero(1).SetName("Bram");
  // Level 3 plus 2 gives the header's 5.
  Hero(1).LevelUp(2, false);
  TLcfgSaveHeader header;
  saveData.describeParty(header);
  EXPECT_EQ(header.LeaderName, "Bram");
  EXPECT_EQ(header.LeaderLevel, 5);
  EXPECT_EQ(header.LeaderHp, 40);
  // Face slots count from zero: slot 1 is the second member with face index 2, and slot 2 is empty
  // in a party of two.
  EXPECT_EQ(header.FaceFile(1), "Faces");
  EXPECT_EQ(header.FaceIndex(1), 2);
  EXPECT_EQ(header.FaceFile(2), "");
}

TEST_F(FieldHeroesTest, TeleportAndEscapeItemsWorkFromTheMenuWhenThePlaceAllowsThem) {
  dataBase.Skills.Resize(2);
  dataBase.Skills.Find(1)->Type = TSkillType::Teleport;
  dataBase.Skills.Find(2)->Type = TSkillType::Escape;
  dataBase.Items.Resize(3);
  for (int32_t id : {2, 3}) {
    dataBase.Items.Find(id)->Kind = TItemKind::Special;
    dataBase.Items.Find(id)->SkillId = id - 1;
  }
  TLcfgPartyInfo& party = play->PartyInfo();
  system.SceneIndex = kSceneMenu;
  system.TeleportAllowed = system.EscapeAllowed = 1;
  // Without a destination or an escape point, neither item can be used, though both are allowed.
  EXPECT_FALSE(party.CanUseItem(2));  // nowhere to go yet
  EXPECT_FALSE(party.CanUseItem(3));
  play->Teleports().SetDestination(2, 3, 4, false, 0);
  play->Teleports().SetEscapePoint(1, 5, 5, false, 0);
  EXPECT_TRUE(party.CanUseItem(2));
  EXPECT_TRUE(party.CanUseItem(3));
  system.TeleportAllowed = 0;
  EXPECT_FALSE(party.CanUseItem(2));
  // On the field scene the escape item is refused, even with escape allowed.
  system.SceneIndex = kSceneField;
  EXPECT_FALSE(party.CanUseItem(3));
}

TEST_F(FieldHeroesTest, MessagesNameHeroesAsTheyAreNow) {
  Hero(2).SetName("Bram");
  TLcfMessageWindow& window = play->Messages().Window();
  const auto expand = [&window](const char* text) {
    window.Open();
    window.AddLine(text);
    // Each call reopens the window and expands one line; any count other than one gives a marker
    // that no expectation matches.
    return window.LineCount() == 1 ? window.Lines()[0] : std::string("(no line)");
  };
  // Unknown hero 7 expands to nothing.
  EXPECT_EQ(expand("\\N[2] and \\N[1] meet \\N[7]."), "Bram and Alden meet .");
  // Hero 0 is whoever leads the party now, and nobody without a party.
  EXPECT_EQ(expand("\\N[0] leads."), "Alden leads.");
  play->PartyInfo().RemoveMember(1);
  // The lower-case form expands the same way.
  EXPECT_EQ(expand("\\n[0] leads."), "Bram leads.");
  play->PartyInfo().RemoveMember(2);
  EXPECT_EQ(expand("\\N[0] leads."), " leads.");
}

// A level gained in a script is told at the interpreter's next pass, in the middle of the
// script: the script's next message waits until the level's lines are read.
TEST_F(FieldHeroesTest, LevelLinesComeBeforeTheScriptsNextMessage) {
  TLcfgScripter& main = play->Interpreter();
  // Hero 1 gains a level and then a message follows; after one pass the window holds the level
  // lines, starting with the hero's name, and the script is still running with its own message not
  // yet shown.
  main.Start(Script({{10420, 1, 1, 0, 0, 1, 1}, {10110, {}, 0, "After"}}), 0);
  main.RunMain();
  const TLcfMessageWindow& window = play->Messages().Window();
  ASSERT_TRUE(window.Exists());
  ASSERT_GE(window.LineCount(), 1);
  EXPECT_EQ(window.Lines()[0].find("Alden"), 0u) << window.Lines()[0];
  EXPECT_EQ(Hero(1).Level, 4);
  EXPECT_TRUE(main.IsRunning());
}

// A save looked into without its game (the dump) shows what it holds: a hero at 0 HP
// at 0, and every saved common event, though no database numbers them.
TEST_F(FieldHeroesTest, TheDumpShowsASaveAsWritten) {
  field->PlugInto(saveData);
  dataBase.CommonEvents.GetOrCreate(1);
  dataBase.CommonEvents.GetOrCreate(2);
  play->World().CommonEvents().Reset();
  // A hero at 0 HP must be written as 0, beside one at 7.
  Hero(1).Hp = 0;
  Hero(2).Hp = 7;
  TMemoryStream saved;
  saveData.SaveToStream(saved);
  const auto bytes = saved.Bytes();
  const std::string json = SaveFileToJson(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  EXPECT_NE(json.find("\"Hp\": 0,"), std::string::npos) << json;
  EXPECT_NE(json.find("\"Hp\": 7,"), std::string::npos);
  const size_t events = json.find("\"CommonEvents\": [");
  ASSERT_NE(events, std::string::npos);
  // Common event 2 appears in the dump, with its Parallel field right after its index.
  EXPECT_NE(json.find("\"index\": 2,\n      \"Parallel\"", events), std::string::npos) << json.substr(events, 400);
}

// The walker asks for the sprite of its hero (the sheets themselves are not loaded here).
TEST_F(FieldHeroesTest, TheWalkerWearsTheHerosSpriteAsTheGameChangedIt) {
  dataBase.Heroes.Find(1)->SpriteFile = "Heroes";
  const auto sprite = [this](int32_t heroId) {
    // A marker value: if the hook leaves the file untouched, this text shows through.
    std::string file = "database's";
    int32_t index = 0;
    bool transparent = false;
    play->World().hooks.heroSprite(heroId, file, index, transparent);
    // File, index and a half marker for transparency are joined into one string for comparison.
    return file + "/" + std::to_string(index) + (transparent ? "/half" : "");
  };
  EXPECT_EQ(sprite(1), "Heroes/0");
  Hero(1).SetSprite("Cloaked", 4, true);
  EXPECT_EQ(sprite(1), "Cloaked/4/half");
  EXPECT_EQ(sprite(9), "database's/0");  // no such hero: the walker keeps the database's
}

}  // namespace
