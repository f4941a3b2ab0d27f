// The battle windows against a fake battle: places and row metrics of both window
// sizes, the gauge layout's digits, the status cursor that only stops on ready heroes,
// hero selection, greyed escape entries, the monster list and its condition strip, the
// message window's line check, the slides, and golden pictures of the three layouts.

#include "windows/BattleWindows.h"

#include <gtest/gtest.h>

#include <vector>

#include "gamegfx/SystemGraphicFixture.h"
#include "input/MultiInput.h"
#include "party/HeroFixture.h"
#include "party/LGD_Monster.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/InputState.h"
#include "platform/Keys.h"

namespace {

using namespace herotest;
using fixture::TestSystemGraphic;

// Text colours sit at every second palette index from fixture::kTextColors, so colour 3 is
// kTextColors + 6; tests look for these indices in sheets to tell which colour a band was drawn
// in.
constexpr uint8_t TextIndex(int colour) { return static_cast<uint8_t>(fixture::kTextColors + 2 * colour); }

// The public fields let each test set the look, the waiting order, the auto flags and the escape
// permissions directly; the party, the troop and the database are fixture objects held by
// reference, so changes through Slot() or troop show at once.
class FakeBattle : public TBattleWindowModel {
 public:
  FakeBattle(const TLctDataBase& db, TLcfgPartyInfo& party, TLcfgMonster& troop) : db_(db), party_(party), troop_(troop) {}
  TBattleLook Look() const override { return look; }
  const TLctDataBase& DataBase() const override { return db_; }
  int32_t PartySize() const override { return party_.MemberCount; }
  TLcfgPlayerItem* Member(int32_t slot) const override { return party_.MemberAt(slot); }
  void DrawFace(int32_t slot, TVesperBoard& board, int32_t x, int32_t y) override {
    // Each face is a 48×48 box whose first colour component is 60 + 40 × slot, for example 140 for
    // slot 2, so golden pictures tell the faces apart.
    board.FillRect({x, y, x + 48, y + 48}, static_cast<uint8_t>(60 + 40 * slot), 90, 120);
  }
  TLcfgMonster& Troop() const override { return troop_; }
  int32_t InputState() const override { return inputState; }
  std::vector<int32_t> WaitingHeroes() const override { return waiting; }
  // The range check keeps the std::array index within 0..3; any other slot reports that it is not
  // on auto.
  bool OnAuto(int32_t slot) const override { return slot >= 0 && slot < 4 && onAuto[static_cast<size_t>(slot)]; }
  bool CanEscapeFromPartyCommand() const override { return escapeFromPartyCommand; }
  bool CanEscapeAsAction() const override { return escapeAsAction; }

  TBattleLook look;
  int32_t inputState = 1;
  std::vector<int32_t> waiting;
  std::array<bool, 4> onAuto{};
  bool escapeFromPartyCommand = true;
  bool escapeAsAction = true;

 private:
  const TLctDataBase& db_;
  TLcfgPartyInfo& party_;
  TLcfgMonster& troop_;
};

// Window style follows the fake battle's look, as the scene's services do.
class BattleServices : public TWindowServices {
 public:
  explicit BattleServices(const FakeBattle& battle) : battle_(battle) {}
  // The style is rebuilt from battle_.look on every call, so changing battle.look between steps
  // changes the small and transparent style without making new services; the first field is always
  // false.
  TWindowStyle Style() const override { return {false, battle_.look.smallWindows, battle_.look.transparent}; }
  // Sounds are kept in the order they were played; tests clear the list before the step they
  // check.
  void PlaySound(TSystemSound sound) override { sounds.push_back(sound); }
  std::vector<TSystemSound> sounds;

 private:
  const FakeBattle& battle_;
};

class BattleWindowsTest : public HeroFixture {
 protected:
  // Adds hero 4 and gives all four heroes the five battle commands, puts heroes 1 to 4 in party
  // slots 0 to 3, builds troop 1, names the terms and conditions the windows draw, and stands slot
  // n at x 240 + 12n, y 70 + 28n.
  BattleWindowsTest() {
    scene = kUnitSceneBattle;
    TLcfPlayerItem& fourth = dataBase.Heroes.GetOrCreate(4);
    fourth.Name = "Hero4";
    fourth.InitialLevel = 1;
    fourth.MaxLevel = 99;
    // Parameter 0 grows as 50 + level and every other parameter as 10 + level, so at level 1 they
    // are 51 and 11.
    SetCurves(fourth, [](int32_t p, int32_t level) { return (p == 0 ? 50 : 10) + level; });
    MakeCommands();
    heroes.Reset();
    for (int32_t id = 1; id <= 4; ++id) party.AddMember(id);
    MakeTroop();
    dataBase.Terms.Term(tmCommandFight) = "Fight";
    dataBase.Terms.Term(tmCommandAutoBattle) = "Auto";
    dataBase.Terms.Term(tmCommandEscape) = "Escape";
    dataBase.Terms.Term(tmCommandRow) = "Row";
    dataBase.Terms.Term(tmNormalCondition) = "Normal";
    dataBase.Terms.Term(tmHpShort) = "HP";
    dataBase.Terms.Term(tmSpShort) = "SP";
    dataBase.Conditions.Find(kPoison)->Name = "Poison";
    dataBase.Conditions.Find(kPoison)->Colour = 5;
    dataBase.Conditions.Find(kDeath)->Name = "Dead";
    dataBase.Conditions.Find(kDeath)->Colour = 2;
    dataBase.Conditions.Find(kWeak)->Name = "Weak";
    for (int32_t slot = 0; slot < 4; ++slot) {
      TLcfgPlayerItem& hero = *party.MemberAt(slot);
      hero.X = 240 + 12 * slot;
      hero.Y = 70 + 28 * slot;
    }
  }

  void MakeCommands() {
    struct Command {
      const char* name;
      int32_t type;
    };
    // Command ids 1 to 5 pick from this table at id − 1; Flee is id 5, which the escape test finds
    // as the hero's fifth entry.
    static constexpr Command kCommands[] = {{"Attack", 0}, {"Magic", 1}, {"Guard", 3}, {"Items", 4}, {"Flee", 5}};
    dataBase.BattleSystem.Commands.Resize(5);
    for (int32_t id = 1; id <= 5; ++id) {
      TLcfBattleCMDItem& command = *dataBase.BattleSystem.Commands.Find(id);
      command.Name = kCommands[id - 1].name;
      command.Type = kCommands[id - 1].type;
    }
    // Seven slots with the last two at 0; the command list stops at the first 0.
    for (int32_t id = 1; id <= 4; ++id) dataBase.Heroes.Find(id)->BattleCommands = {1, 2, 3, 4, 5, 0, 0};
  }

  void MakeTroop() {
    dataBase.Monsters.Resize(2);
    dataBase.Monsters.Find(1)->Name = "Slime";
    dataBase.Monsters.Find(1)->MaxHp = 20;
    dataBase.Monsters.Find(2)->Name = "Bat";
    dataBase.Monsters.Find(2)->MaxHp = 12;
    dataBase.MonsterGroups.Resize(1);
    TLcfMonGroupItem& group = *dataBase.MonsterGroups.Find(1);
    // Each row is a monster id, x and y, so troop positions 0, 1 and 2 are Slime, Bat and Slime.
    const int32_t members[][3] = {{1, 60, 90}, {2, 110, 60}, {1, 120, 130}};
    for (const auto& m : members) {
      TLcfMonGroupMonsterItem& member = group.Members.Append();
      member.MonsterId = m[0];
      member.X = m[1];
      member.Y = m[2];
    }
    // Every monster picture becomes a 32×24 sheet filled with index 7, so no picture file is read.
    monsterServices.loadPicture = [](TVesperSheet& sheet, const std::string&, int32_t, bool) {
      sheet.SetSize(32, 24);
      sheet.FillRect(sheet.Bounds(), 7);
    };
    TBattleCondition condition = bcNone;
    troop.SetUpTroop(1, condition, false);
  }

  void Frame(std::initializer_list<uint8_t> held = {}) {
    // All keys are released first and only the held ones pressed, so a key stays down for one
    // frame unless it is passed again; the clock moves 10 ms before each poll.
    devices.ReleaseAllKeys();
    for (uint8_t key : held) devices.SetKey(key, true);
    clock.Sleep(10);
    input.Poll();
  }
  void Release() { Frame({}); }

  TLcfgPlayerItem& Slot(int32_t slot) { return *party.MemberAt(slot); }

  void Paint(const TBattleDrawState& state = {}) {
    // The background is filled before drawing, so a golden picture does not depend on what an
    // earlier frame left on the screen.
    screen.FillRect(screen.Bounds(), 40, 56, 40);
    windows.Draw(state);
  }

  // The leftmost screen column in the band [y, y + 16) holding a battle digit.
  int32_t LeftmostDigit(int32_t y, int32_t fromX, int32_t toX) {
    // Columns are scanned from the left, and the first x whose 16-row band holds any of the ten
    // digit colours is returned, or −1 if none does; screen pixels are compared with Color565 of
    // the palette entry, while sheets, as in BandHolds, hold palette indices.
    for (int32_t x = fromX; x < toX; ++x) {
      for (int32_t i = y; i < y + 16; ++i) {
        for (int d = 0; d < 10; ++d) {
          if (screen.Row(i)[x] == fixture::Color565(fixture::kBattleDigits + d)) return x;
        }
      }
    }
    return -1;
  }

  static bool BandHolds(TVesperSheet& sheet, int32_t top, int32_t bottom, uint8_t index) {
    // Rows are clamped to the sheet, so a band that lies partly outside is checked only where it
    // overlaps; the search stops at the first match.
    for (int32_t y = std::max(top, 0); y < std::min(bottom, sheet.Height()); ++y) {
      for (int32_t x = 0; x < sheet.Width(); ++x) {
        if (sheet.Row(y)[x] == index) return true;
      }
    }
    return false;
  }

  // Members are built in the order they are declared, and each later one takes earlier ones by
  // reference: input takes devices and clock, troop takes monsterServices, battle takes troop,
  // services takes battle, context takes screen, input, system and services, and windows takes
  // context, data and battle.
  platform::SimulatedClock clock;
  platform::InputState devices;
  TMultiInput input{devices, clock};
  platform::BoxGlyphRenderer boxes;
  TestSystemGraphic system{boxes};
  TVesperBoard screen{320, 240};
  TMonsterServices monsterServices;
  TLcfgMonster troop{world, monsterServices};
  FakeBattle battle{dataBase, party, troop};
  BattleServices services{battle};
  TWindowContext context{screen, input, system.graphic, services};
  TCommonWindowData data{dataBase, party, heroes};
  TBattleWindows windows{context, data, battle};
};

// ---- places and metrics ----

TEST_F(BattleWindowsTest, RowMetricsPlaceTheLowerWindowsForBothSizes) {
  struct Case {
    bool small;
    int32_t top, height;
    std::array<int32_t, 4> rows;
  };
  // Normal windows start at y 160 with height 80 and rows from 8 every 16 px; small windows start
  // at y 172 with height 68 and rows 2, 17, 32 and 47, every 15 px; both end at y 240.
  for (const Case& c : {Case{false, 160, 80, {8, 24, 40, 56}}, Case{true, 172, 68, {2, 17, 32, 47}}}) {
    battle.look = {blAlternative, c.small, false};
    windows.PlaceStatus();
    EXPECT_EQ((TRect{windows.status.X(), windows.status.Y(), windows.status.Width(), windows.status.Height()}),
              (TRect{76, c.top, 244, c.height}));
    for (int32_t slot = 0; slot < 4; ++slot)
      EXPECT_EQ(windows.status.textLineTop + slot * windows.status.textLineHeight, c.rows[static_cast<size_t>(slot)]);
    // All four rows show: no arrow, no scrolling to reach the last hero.
    EXPECT_EQ(windows.status.visibleRows, 4);
    // With four rows showing, moving the cursor to slot 3 leaves the top row at 0.
    windows.status.SetCursor(3);
    EXPECT_EQ(windows.status.TopRow(), 0);
    // The command window opened after PlaceStatus takes the status window's top and height for the
    // current size.
    windows.OpenCommandWindow(1, 244, 160);
    EXPECT_EQ(windows.heroCommand.Y(), c.top);
    EXPECT_EQ(windows.heroCommand.Height(), c.height);
  }
}

TEST_F(BattleWindowsTest, EachLayoutPlacesItsWindows) {
  struct Case {
    int32_t layout;
    TRect status, partyCommand, monsters, command;
  };
  // Traditional: status at the right from x 104, monsters across the left 104 px, the command
  // window over them at x 28, and a zero party command window. Alternative and gauge: party
  // command at x 0 to 76, status from 76, monsters at y 256 below the 240-pixel screen; the
  // command window is at x 244, or at (0, 80) for gauge.
  const Case cases[] = {
      {blTraditional, {104, 160, 216, 80}, {0, 0, 0, 0}, {0, 160, 104, 80}, {28, 160, 76, 80}},
      {blAlternative, {76, 160, 244, 80}, {0, 160, 76, 80}, {0, 256, 32, 80}, {244, 160, 76, 80}},
      {blGauge, {76, 160, 244, 80}, {0, 160, 76, 80}, {0, 256, 32, 80}, {0, 80, 76, 80}},
  };
  auto place = [](const TLcfWindow& w) { return TRect{w.X(), w.Y(), w.Width(), w.Height()}; };
  for (const Case& c : cases) {
    battle.look = {c.layout, false, false};
    // Closing everything between cases keeps windows from the previous layout from carrying over
    // into the next.
    windows.CloseAll();
    windows.OpenPartyCommand();
    windows.monsters.Place();
    // Opens slot 0's command window, which must come up with its cursor active.
    windows.GiveCommand(0);
    EXPECT_EQ(place(windows.status), c.status) << c.layout;
    EXPECT_EQ(place(windows.partyCommand), c.partyCommand) << c.layout;
    EXPECT_EQ(place(windows.monsters), c.monsters) << c.layout;
    EXPECT_EQ(place(windows.heroCommand), c.command) << c.layout;
    EXPECT_TRUE(windows.heroCommand.CursorActive());
  }
}

TEST_F(BattleWindowsTest, SlidesEndAtTheirPlaces) {
  // The last slide-out step puts the party command at −76, fully off the left edge, the status at
  // 0 and the command window at 244; the last slide-in step returns to 0 and 76 and puts the
  // command window off the right edge at 320.
  const TSlideStep lastOut = SlideOutSteps().back(), lastIn = SlideInSteps().back();
  EXPECT_EQ((std::array{lastOut.partyCommandX, lastOut.statusX, lastOut.commandX}), (std::array{-76, 0, 244}));
  EXPECT_EQ((std::array{lastIn.partyCommandX, lastIn.statusX, lastIn.commandX}), (std::array{0, 76, 320}));
  EXPECT_EQ(SlideOutSteps().front().statusX, 64);
  EXPECT_EQ(SlideInSteps().front().statusX, 12);
  battle.look = {blAlternative, false, false};
  windows.OpenPartyCommand();
  // Step 3 of the slide out moves only X: the party command is at −36 and the status at 40, while
  // Y stays 160.
  windows.ApplySlide(SlideOutSteps()[3]);
  EXPECT_EQ(windows.partyCommand.X(), -36);
  EXPECT_EQ(windows.status.X(), 40);
  EXPECT_EQ(windows.status.Y(), 160);
}

// ---- the gauge layout ----

TEST_F(BattleWindowsTest, GaugeLayoutDigitsEndAtTheSamePlace) {
  battle.look = {blGauge, false, false};
  windows.PlaceStatus(0);
  struct Case {
    int32_t hp, sp;
    int32_t hpX, spX;  // offsets from the member's X
  };
  // HP is right-aligned at 8 px per digit: 9 starts at 64, 10 at 56, 999 at 48 and 1000 at 40. SP
  // of 1000 and 1234 still starts at 48, a three-digit width.
  const Case cases[] = {{9, 5, 64, 64}, {10, 42, 56, 56}, {999, 100, 48, 48}, {1000, 1000, 40, 48}, {0, 1234, 64, 48}};
  // The status window's text starts 8 px in, and one 16 px row down is slot 1's HP band; its SP
  // band is 16 px lower, and slot 1 stands at x 80.
  const int32_t y = windows.status.Y() + 8 + 16;
  for (const Case& c : cases) {
    Slot(1).Hp = c.hp;
    Slot(1).Sp = c.sp;
    Paint();
    const int32_t x = 80;  // party slot 1
    EXPECT_EQ(LeftmostDigit(y, x + 32, x + 80), x + c.hpX + 1) << c.hp;  // each digit starts one pixel in
    EXPECT_EQ(LeftmostDigit(y + 16, x + 32, x + 80), x + c.spX + 1) << c.sp;
  }
}

// ---- cursor and hero selection ----

TEST_F(BattleWindowsTest, MainStatusCursorStopsOnlyOnFullGauges) {
  battle.look = {blAlternative, false, false};
  windows.PlaceStatus(0);
  windows.heroTarget.Place(0);
  // Slots 0 and 2 are full; slots 1 and 3 hold 299999.
  for (int32_t slot = 0; slot < 4; ++slot) Slot(slot).Gauge = slot % 2 == 0 ? TLcfgUnitItem::kMaxGauge : 299999;
  windows.status.SetCursorActive(true);
  windows.heroTarget.SetCursorActive(true);
  struct Step {
    uint8_t key;
    int32_t main, target;
  };
  // The main cursor skips slots whose gauge is not full (Down 0 → 2, Down 2 → 0, Up 0 → 2), while
  // the target cursor moves one slot at a time (0 → 1 → 2 → 1).
  for (const Step& step : {Step{vk::Down, 2, 1}, Step{vk::Down, 0, 2}, Step{vk::Up, 2, 1}}) {
    // Each step is one pressed frame and one released frame, each followed by an Update, so both
    // cursors move exactly once per step.
    Frame({step.key});
    windows.status.Update();
    windows.heroTarget.Update();
    Release();
    windows.status.Update();
    windows.heroTarget.Update();
    EXPECT_EQ(windows.status.CursorIndex(), step.main);
    EXPECT_EQ(windows.heroTarget.CursorIndex(), step.target);
  }
  // Nobody else ready: the cursor stays.
  Slot(0).Gauge = 0;
  // With slot 0 emptied, slot 2 is the only full slot, so Down finds no other slot to stop on.
  Frame({vk::Down});
  windows.status.Update();
  EXPECT_EQ(windows.status.CursorIndex(), 2);
}

TEST_F(BattleWindowsTest, HeroSelectionTakesAHeroActingOnItsOwnFirst) {
  battle.look = {blAlternative, false, false};
  windows.PlaceStatus(0);
  for (int32_t slot = 0; slot < 4; ++slot) Slot(slot).Gauge = TLcfgUnitItem::kMaxGauge;
  battle.waiting = {0, 3, 2};

  // Inactive: the cursor goes to the first waiting hero and the command is previewed.
  THeroSelection result = windows.status.SelectHero(false);
  // The argument to SelectHero says whether the command window is open; with it closed and the
  // cursor inactive, no slot is taken but slot 0, first in the waiting list, gets the cursor and a
  // preview.
  EXPECT_EQ(result.takenSlot, -1);
  EXPECT_TRUE(result.previewCommand);
  EXPECT_TRUE(windows.status.CursorActive());
  EXPECT_EQ(windows.status.CursorIndex(), 0);

  // A hero on auto is taken before the one under the cursor, even with Decision held.
  battle.onAuto[2] = true;
  // Slot 2 is on auto, so it is taken although the cursor is on slot 0 and Return is held; the
  // cursor moves to it and is hidden.
  Frame({vk::Return});
  result = windows.status.SelectHero(false);
  EXPECT_EQ(result.takenSlot, 2);
  EXPECT_EQ(windows.status.CursorIndex(), 2);
  EXPECT_FALSE(windows.status.CursorVisible());

  // So is a confused hero, in order of arrival.
  battle.onAuto[2] = false;
  Slot(3).AddCondition(kConfused);
  windows.status.SetCursorActive(true);
  // Slot 3 is confused and comes before slot 2 in the waiting order 0, 3, 2.
  EXPECT_EQ(windows.status.SelectHero(false).takenSlot, 3);

  // Otherwise Decision takes the hero under the cursor, with the decision sound.
  Slot(3).RemoveCondition(kConfused);
  windows.status.SetCursor(0);
  windows.status.SetCursorActive(true);
  services.sounds.clear();
  // Releasing first makes the following Return a fresh press.
  Release();
  Frame({vk::Return});
  EXPECT_EQ(windows.status.SelectHero(false).takenSlot, 0);
  EXPECT_EQ(services.sounds, std::vector{TSystemSound::Decision});
  // ... but not a dead one on auto, nor with the command window open.
  Release();
  // Slot 3 is both dead and on auto and is not taken; passing true for an open command window
  // takes nothing either.
  battle.onAuto[3] = true;
  Slot(3).AddCondition(kDeath);
  windows.status.SetCursorActive(true);
  EXPECT_EQ(windows.status.SelectHero(false).takenSlot, -1);
  EXPECT_EQ(windows.status.SelectHero(true).takenSlot, -1);

  // Cancel while the gauges run asks for the party command and hides the cursor.
  Frame({vk::Escape});
  // Escape is held from the frame just before this call.
  result = windows.status.SelectHero(false);
  EXPECT_TRUE(result.returnToPartyCommand);
  EXPECT_FALSE(windows.status.CursorVisible());

  // Nobody waiting: the cursor is hidden.
  Release();
  battle.waiting.clear();
  windows.status.SetCursorActive(true);
  windows.status.SelectHero(false);
  EXPECT_FALSE(windows.status.CursorVisible());
}

TEST_F(BattleWindowsTest, TraditionalSelectionHandsTheCommandToTheFirstWaitingHero) {
  battle.look = {blTraditional, false, false};
  windows.PlaceStatus();
  battle.waiting = {2, 1};
  // The traditional layout takes the first waiting slot, 2, without waiting for the cursor.
  EXPECT_EQ(windows.status.SelectHero(false).takenSlot, 2);
  // With the command window open, it reports that command input is in progress and takes no slot.
  const THeroSelection busy = windows.status.SelectHero(true);
  EXPECT_TRUE(busy.commandInput);
  EXPECT_EQ(busy.takenSlot, -1);
  windows.GiveCommand(2);
  EXPECT_TRUE(windows.status.CursorVisible());
  EXPECT_EQ(windows.status.CursorIndex(), 2);
  // Slot 2 holds hero id 3, because heroes 1 to 4 joined in that order.
  EXPECT_EQ(windows.heroCommand.HeroId(), 3);
}

TEST_F(BattleWindowsTest, ChosenHeroFlashesWhiteOnArrivalAndEveryThirtyFrames) {
  battle.look = {blGauge, false, false};
  windows.PlaceStatus(0);
  windows.status.SetCursorActive(true);
  Release();
  windows.status.Update();
  // The arrival flash lasts 16 frames, is white with 31 in each component, and has level 24.
  EXPECT_EQ(Slot(0).FlashFrames, 16);
  EXPECT_EQ((std::array{Slot(0).FlashRed, Slot(0).FlashGreen, Slot(0).FlashBlue}), (std::array{31, 31, 31}));
  EXPECT_EQ(Slot(0).FlashLevel, 24);
  // Zeroed so that the next flash can only come from the 30-frame cycle: 29 Updates give none, the
  // 30th gives one.
  Slot(0).FlashFrames = 0;
  for (int frame = 1; frame < 30; ++frame) windows.status.Update();
  EXPECT_EQ(Slot(0).FlashFrames, 0);
  windows.status.Update();
  EXPECT_EQ(Slot(0).FlashFrames, 16);
  // Another hero flashes as soon as the cursor reaches it; none in the traditional layout.
  windows.status.SetCursor(2);
  windows.status.Update();
  EXPECT_EQ(Slot(2).FlashFrames, 16);
  // Changing look.layout alone switches the layout, and in traditional the cursor move causes no
  // flash.
  battle.look.layout = blTraditional;
  windows.status.SetCursor(1);
  windows.status.Update();
  EXPECT_EQ(Slot(1).FlashFrames, 0);
}

TEST_F(BattleWindowsTest, StatusRowsFollowTheHeroesEveryEighthFrame) {
  battle.look = {blTraditional, false, false};
  windows.PlaceStatus();
  TVesperSheet& image = windows.status.ImageSheet();
  // Slot 1's HP band sits 8 px down plus one 16 px row.
  const int32_t hpBand = 8 + 16;  // slot 1
  EXPECT_FALSE(BandHolds(image, hpBand, hpBand + 16, TextIndex(4)));
  Slot(1).Hp = 5;  // at most a quarter: colour 4
  // PlaceStatus drew the rows with the old HP; seven Updates leave that picture, and the eighth
  // redraws it in colour 4.
  for (int frame = 1; frame < 8; ++frame) windows.status.Update();
  EXPECT_FALSE(BandHolds(image, hpBand, hpBand + 16, TextIndex(4)));
  windows.status.Update();
  EXPECT_TRUE(BandHolds(image, hpBand, hpBand + 16, TextIndex(4)));
}

TEST_F(BattleWindowsTest, CancelInTheCommandWindowClosesOrHidesItByLayout) {
  // Cancel closes the gauge layout's window and keeps it in the other two; only traditional keeps
  // the cursor shown and plays no sound; the cursor is made inactive again before the next layout.
  for (int32_t layout : {blTraditional, blAlternative, blGauge}) {
    battle.look = {layout, false, false};
    services.sounds.clear();
    windows.GiveCommand(0);
    windows.CancelCommand();
    EXPECT_EQ(windows.heroCommand.Exists(), layout != blGauge) << layout;
    EXPECT_EQ(windows.heroCommand.CursorVisible(), layout == blTraditional) << layout;
    EXPECT_EQ(services.sounds.empty(), layout == blTraditional) << layout;
    windows.heroCommand.SetCursorActive(false);
  }
}

// ---- contents ----

TEST_F(BattleWindowsTest, EscapeEntriesAreGreyedWhenEscapingIsImpossible) {
  battle.look = {blAlternative, false, false};
  for (bool possible : {true, false}) {
    battle.escapeFromPartyCommand = battle.escapeAsAction = possible;
    windows.OpenPartyCommand();
    TVesperSheet& rows = windows.partyCommand.ContentsSheet();
    // The third row, 8 + 32 px down, is escape: colour 3 when escaping is impossible, colour 0
    // otherwise; the first row is always colour 0.
    EXPECT_EQ(BandHolds(rows, 8 + 32, 8 + 48, TextIndex(3)), !possible);
    EXPECT_EQ(BandHolds(rows, 8 + 32, 8 + 48, TextIndex(0)), possible);
    EXPECT_TRUE(BandHolds(rows, 8, 8 + 16, TextIndex(0)));
    // The hero's escape command is its fifth entry; the list scrolls to it.
    windows.OpenCommandWindow(1, 244, 160);
    // Five commands plus a Row entry make 6 entries.
    EXPECT_EQ(windows.heroCommand.itemCount, 6);
    EXPECT_EQ(windows.heroCommand.CommandAt(4), 5);
    windows.heroCommand.SetCursor(5);
    TVesperSheet& commands = windows.heroCommand.ContentsSheet();
    // The band is found as 4 % 5 × 16 + 8 = 72 px, where the fifth entry is drawn after the list
    // has scrolled to entry 5.
    const int32_t ring = 4 % 5 * 16 + 8;
    EXPECT_EQ(BandHolds(commands, ring, ring + 16, TextIndex(3)), !possible);
  }
}

TEST_F(BattleWindowsTest, CommandListEndsAtTheFirstEmptyCommandAndAtSix) {
  struct Case {
    TBattleCommandIds commands;
    int32_t entries;
  };
  // {1, 3, 0, …} gives two commands plus Row, that is 3; {0, 1, …} gives Row alone, 1; seven
  // non-zero ids stop at six commands, plus Row, that is 7.
  const Case cases[] = {{{1, 3, 0, 4, 0, 0, 0}, 3}, {{0, 1, 0, 0, 0, 0, 0}, 1}, {{1, 2, 3, 4, 5, 1, 2}, 7}};
  battle.look = {blTraditional, false, false};
  for (const Case& c : cases) {
    Slot(0).CustomCommands = 1;
    Slot(0).BattleCommands = c.commands;
    windows.OpenCommandWindow(1, 28, 160);
    EXPECT_EQ(windows.heroCommand.itemCount, c.entries);
    EXPECT_TRUE(windows.heroCommand.IsRowEntry(c.entries - 1));
    // The last entry is always Row, which reports command 0.
    EXPECT_EQ(windows.heroCommand.CommandAt(c.entries - 1), 0);
  }
}

TEST_F(BattleWindowsTest, MonsterListFollowsTheLivingWhileInactiveAndShowsConditions) {
  battle.look = {blTraditional, false, false};
  windows.monsters.Place();
  // All three troop positions are listed at first; the inactive list is rebuilt on Update and
  // drops position 0 once its HP is 0.
  EXPECT_EQ(windows.monsters.Entries(), (std::vector<int32_t>{0, 1, 2}));
  troop.ItemAt(0)->Hp = 0;
  windows.monsters.Update();
  EXPECT_EQ(windows.monsters.Entries(), (std::vector<int32_t>{1, 2}));
  // While the player chooses, the list holds still.
  windows.monsters.SetCursorActive(true);
  // Entry 1 is position 2; position 1 leaving the fight (Present 0) does not rebuild the list, so
  // the selection stays on position 2.
  windows.monsters.SetCursor(1);
  troop.ItemAt(1)->Present = 0;
  windows.monsters.Update();
  EXPECT_EQ(windows.monsters.SelectedMonster(), 2);
  EXPECT_FALSE(windows.monsters.SelectedHasConditions());
  EXPECT_FALSE(windows.monsters.ShowConditionStrip());
  dataBase.Conditions.Find(kWeak)->Colour = 0;
  // Weak takes colour 0, and a condition is only shown on the strip once there is one.
  dataBase.Conditions.Find(kPoison)->Priority = 25;  // close enough to stay beside Weak
  troop.ItemAt(2)->AddCondition(kWeak);
  troop.ItemAt(2)->AddCondition(kPoison);
  EXPECT_TRUE(windows.monsters.SelectedHasConditions());
  EXPECT_TRUE(windows.monsters.ShowConditionStrip());
  // The higher priority first: Weak (colour 0) at x 8, Poison (colour 5) at x 62.
  TVesperSheet& strip = windows.monsters.Strip().ImageSheet();
  // Columns 9 and 63 are one pixel in from x 8 and x 62.
  auto columnHolds = [&strip](int32_t x, uint8_t index) {
    for (int32_t y = 0; y < strip.Height(); ++y) {
      if (strip.Row(y)[x] == index) return true;
    }
    return false;
  };
  EXPECT_TRUE(columnHolds(9, TextIndex(0)));
  EXPECT_TRUE(columnHolds(63, TextIndex(5)));
}

TEST_F(BattleWindowsTest, MessageWindowHoldsFourLinesAndRefusesOthers) {
  windows.messages.ClearMessages();
  // The message window spans the top of the 320-pixel screen, 32 px high.
  EXPECT_EQ((TRect{windows.messages.X(), windows.messages.Y(), windows.messages.Width(), windows.messages.Height()}),
            (TRect{0, 0, 320, 32}));
  for (int32_t line = 0; line < 4; ++line) windows.messages.SetMessageLine(line, "Line" + std::to_string(line));
  EXPECT_EQ(windows.messages.Line(3), "Line3");
  // Text in colour 0 in the 8..24 band shows that writing the lines redrew the image.
  EXPECT_TRUE(BandHolds(windows.messages.ImageSheet(), 8, 24, TextIndex(0)));
  // Lines −1, 4 and 100 each throw an EGameError whose message names LS_Battle.
  for (int32_t line : {-1, 4, 100}) {
    try {
      windows.messages.SetMessageLine(line, "x");
      ADD_FAILURE() << line;
    } catch (const EGameError& error) {
      EXPECT_NE(std::string(error.what()).find("LS_Battle"), std::string::npos);
    }
  }
  windows.messages.ClearMessages();
  EXPECT_EQ(windows.messages.Line(0), "");
}

// ---- pictures ----

TEST_F(BattleWindowsTest, TraditionalLayoutWithAPoisonedAndADeadHero) {
  battle.look = {blTraditional, false, false};
  Slot(1).AddCondition(kPoison);
  Slot(1).Hp = 9;
  Slot(3).AddCondition(kDeath);
  // Gauges are 30000, 105000, 180000 and 255000, one per slot.
  for (int32_t slot = 0; slot < 4; ++slot) Slot(slot).Gauge = 75000 * slot + 30000;
  windows.OpenPartyCommand();
  windows.GiveCommand(0);
  windows.messages.ClearMessages();
  windows.messages.SetMessageLine(0, "Slime appears!");
  party.Timer1Frames = 3700;
  party.Timer1Visible = party.Timer1InBattle = 1;
  party.Timer2Visible = 1;  // not kept in battle: not shown
  TBattleDrawState state;
  state.ShowTimersOf(party);
  // Only timer 1 is kept in battle, so only it is shown.
  EXPECT_EQ(state.timerShown, (std::array{true, false}));
  Paint(state);
  // Compares the whole screen with the stored picture named battle_traditional.
  fixture::ExpectGolden(screen, "battle_traditional");
}

TEST_F(BattleWindowsTest, AlternativeLayoutMidSlide) {
  battle.look = {blAlternative, false, true};
  // Gauges are 0, 100000, 200000 and 300000, and the windows are transparent.
  for (int32_t slot = 0; slot < 4; ++slot) Slot(slot).Gauge = 100000 * slot;
  // Escape from the party command is impossible, so its entry is greyed in the picture.
  battle.escapeFromPartyCommand = false;
  windows.OpenPartyCommand();
  windows.PreviewCommand();
  windows.ApplySlide(SlideOutSteps()[4]);
  Paint();
  fixture::ExpectGolden(screen, "battle_alternative_slide");
}

TEST_F(BattleWindowsTest, GaugeLayoutShowsFacesAndGauges) {
  battle.look = {blGauge, false, false};
  // Each row is a slot's HP, SP and gauge; slot 2 has four-digit HP and slot 3 has 0 for both.
  const int32_t values[][3] = {{60, 14, 300000}, {9, 3, 150000}, {1000, 999, 0}, {0, 0, 60000}};
  for (int32_t slot = 0; slot < 4; ++slot) {
    Slot(slot).Hp = values[slot][0];
    Slot(slot).Sp = values[slot][1];
    Slot(slot).Gauge = values[slot][2];
  }
  windows.PlaceStatus(0);
  battle.waiting = {0};
  // Slot 0 is the only waiting hero, so SelectHero puts the cursor on it before its command is
  // previewed.
  windows.status.SelectHero(false);
  windows.PreviewCommand();
  Paint();
  fixture::ExpectGolden(screen, "battle_gauge");
}

TEST_F(BattleWindowsTest, TargetChoiceShowsTheConditionStripAndTheCursor) {
  battle.look = {blTraditional, false, false};
  troop.ItemAt(1)->AddCondition(kPoison);
  windows.OpenPartyCommand();
  windows.messages.ClearMessages();
  // This line is drawn but covered by the condition strip.
  windows.messages.SetMessageLine(0, "hidden under the strip");
  windows.BeginMonsterTarget();
  windows.monsters.SetCursor(1);
  Paint({true, nullptr, {}, {}, false});
  fixture::ExpectGolden(screen, "battle_target");
  // Finishing returns the selected position, 1, and closes the monster window.
  EXPECT_EQ(windows.FinishMonsterTarget(), 1);
  EXPECT_FALSE(windows.monsters.Exists());
}

}  // namespace
