#pragma once
// The battle's windows: the party's status rows (with their time gauges, or the faces
// and gauges of the gauge layout), the party command (fight, auto, escape), a hero's
// battle commands, the list of monsters to strike, the four-line battle message, the
// condition strip of a targeted monster, and where each sits in the three layouts.
//
// The battle scene owns one TBattleWindows and drives it:
// - it builds the window context with services whose Style() gives small rows when the
//   database's WindowSize is 1 and translucent windows when WindowsTransparent is set
//   (the battle reset turns it off for the traditional layout);
// - every frame, in this order, it updates monsters, heroCommand, status (then runs the
//   gauges and SelectHero, whose result it carries out), partyCommand, skills, items
//   and heroTarget, then messages; it draws with Draw after its battlers, animations,
//   pop-ups and screen effects;
// - OpenPartyCommand, OpenCommandWindow, PreviewCommand, GiveCommand and CloseCommand
//   are the window half of the scene's operations of the same names (the scene keeps
//   InputState, EventCheckDue and the battle events);
// - a slide runs one frame per entry of SlideOutSteps or SlideInSteps, each applied
//   with ApplySlide before the frame's update and draw;
// - a target choice is BeginMonsterTarget / BeginHeroTarget, the scene's modal frames,
//   then FinishMonsterTarget / FinishHeroTarget or CancelMonsterTarget /
//   CancelHeroTarget.

#include <array>
#include <initializer_list>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/CommonWindows.h"
#include "windows/GameWindows.h"

class TLcfgMonster;
class TLcfgMonsterItem;
class TLcfgPlayerItem;

enum TBattleLayout : int32_t { blTraditional = 0, blAlternative = 1, blGauge = 2 };

// Where the lower windows sit and how their rows are spaced, by window size.
struct TBattleRowMetrics {
  int32_t top;        // top of the lower windows
  int32_t height;     // their height
  int32_t firstRow;   // offset of the first row inside a window
  int32_t rowHeight;  // distance between rows
};
const TBattleRowMetrics& BattleRowMetrics(bool smallWindows);

// The database's battle settings as the battle uses them.
struct TBattleLook {
  int32_t layout = blTraditional;  // the database's BattleType
  bool smallWindows = false;       // WindowSize 1
  bool transparent = false;        // WindowsTransparent, after the battle reset
};

// What the windows read of the battle. The scene implements it; tests use a fake.
class TBattleWindowModel {
 public:
  virtual ~TBattleWindowModel() = default;
  virtual TBattleLook Look() const = 0;
  // Terms and battle commands.
  virtual const TLctDataBase& DataBase() const = 0;
  virtual int32_t PartySize() const = 0;
  // The hero in the party slot; null outside the party.
  virtual TLcfgPlayerItem* Member(int32_t slot) const = 0;
  virtual void DrawFace(int32_t slot, TVesperBoard& board, int32_t x, int32_t y) = 0;
  virtual TLcfgMonster& Troop() const = 0;
  virtual int32_t InputState() const = 0;
  // Party slots whose gauges are full, in order of arrival.
  virtual std::vector<int32_t> WaitingHeroes() const = 0;
  // Whether the hero in the slot fights on its own (auto battle).
  virtual bool OnAuto(int32_t slot) const = 0;
  virtual bool CanEscapeFromPartyCommand() const = 0;
  virtual bool CanEscapeAsAction() const = 0;
};

// What the scene must do after the status window's hero selection of a frame.
struct THeroSelection {
  // Cancel while the gauges run: flag the return to the party command; nothing else.
  bool returnToPartyCommand = false;
  // A hero was taken: the scene sets CommandHeroSlot and CommandHero and runs
  // GiveCommand with this slot (and InputState 2). -1 when nobody was taken.
  int32_t takenSlot = -1;
  // Run PreviewCommand.
  bool previewCommand = false;
  // Traditional layout with the hero command window active: InputState 2.
  bool commandInput = false;
};

class TLcfBattleStatusWindow : public TLcfWindow {
 public:
  static constexpr int32_t kHighlightPeriod = 30;

  // The main status window moves its cursor only between heroes whose gauges are full;
  // the hero target window, another instance, moves it the ordinary way.
  TLcfBattleStatusWindow(const TWindowContext& context, TBattleWindowModel& model, bool mainWindow);

  // Sets the window up at its layout's place (x given) with one row per party member.
  void Place(int32_t x);
  // The party slot under the cursor, or -1 when the cursor is on no member.
  int32_t CursorSlot() const;
  TLcfgPlayerItem* CursorHero() const;
  // One frame of hero selection (main window), after the gauge step. The scene calls it
  // only while the battle interpreter is idle, the window fully open, Phase 0 and not
  // the whole party down. With the hero command window active nothing is chosen: the
  // hero being commanded is still among the waiting ones.
  THeroSelection SelectHero(bool commandWindowActive);

  void Refresh() override;
  void Update() override;
  void Draw() override;
  void CustomCursor() override;

 private:
  bool FullGauge(int32_t slot) const;
  bool TakesItself(int32_t slot) const;
  void DrawRow(int32_t slot, const TLcfgPlayerItem& hero);
  void DrawGauges();
  void DrawGaugeLayoutMember(int32_t slot, const TLcfgPlayerItem& hero);
  void DrawMarker();
  void Highlight();

  TBattleWindowModel& model_;
  int32_t highlightSlot_ = -1;
  int32_t highlightFrames_ = 0;
};

// Fight, auto battle and escape (alternative and gauge layouts).
class TLcfPartyCommandWindow : public TLcfWindow {
 public:
  TLcfPartyCommandWindow(const TWindowContext& context, TBattleWindowModel& model) : TLcfWindow(context), model_(model) {}
  void Place(int32_t x);
  void DrawItem(int32_t x, int32_t y, int32_t index) override;

 private:
  TBattleWindowModel& model_;
};

// A hero's battle commands and, last, the row change.
class TLcfCommandWindow2 : public TLcfWindow {
 public:
  static constexpr int32_t kMaxCommands = 6;

  TLcfCommandWindow2(const TWindowContext& context, TBattleWindowModel& model) : TLcfWindow(context), model_(model) {}
  // Closes it, gives it the hero and sets it up at (x, y), 76 x 80 (12 lower and 68
  // high with small windows), not active.
  void Open(int32_t heroId, int32_t x, int32_t y);
  int32_t HeroId() const { return heroId_; }
  // The battle command id of the entry; 0 for the row entry or past the entries.
  int32_t CommandAt(int32_t index) const;
  bool IsRowEntry(int32_t index) const { return index == itemCount - 1; }
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  // The hero's commands before the first that is not above 0, at most six.
  static int32_t CommandCount(const TLcfgPlayerItem& hero);

 private:
  TLcfgPlayerItem* Hero() const;

  TBattleWindowModel& model_;
  int32_t heroId_ = 0;
};

class TLcfBattleMonsterWindow : public TLcfWindow {
 public:
  static constexpr int32_t kStripConditions = 5;

  TLcfBattleMonsterWindow(const TWindowContext& context, TBattleWindowModel& model)
      : TLcfWindow(context), model_(model), strip_(context) {}

  void Place();
  // The present monsters with HP above 0, in troop order.
  void RefreshList();
  // Troop position of the cursor's entry; -1 when the list is empty.
  int32_t SelectedMonster() const;
  TLcfgMonsterItem* Selected() const;
  bool SelectedHasConditions() const;
  // Writes the selected monster's top conditions into the strip; false when none.
  bool ShowConditionStrip();
  TLcfWindow& Strip() { return strip_; }
  const std::vector<int32_t>& Entries() const { return entries_; }

  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  void Update() override;
  void Close() override;

 private:
  struct TStripContents {
    int32_t position = -1;
    std::array<int32_t, 5> conditions{};
    bool operator==(const TStripContents&) const = default;
  };

  std::vector<int32_t> LivingMonsters() const;
  bool WriteStrip(const std::array<int32_t, 5>& top);

  TBattleWindowModel& model_;
  TLcfWindow strip_;
  std::vector<int32_t> entries_;
  TStripContents stripContents_;
  bool stripWritten_ = false;
};

class TLcfBattleMessageWindow : public TLcfWindow {
 public:
  static constexpr int32_t kLines = 4;

  using TLcfWindow::TLcfWindow;
  // Places it at the top of the screen with four empty lines.
  void ClearMessages();
  // Line 0 to 3; any other raises an internal error naming LS_Battle.
  void SetMessageLine(int32_t line, const std::string& text);
  const std::string& Line(int32_t line) const;
  void Refresh() override;

 private:
  std::array<std::string, kLines> lines_;
};

// One frame of a slide: the x of the party command, status and hero command windows.
struct TSlideStep {
  int32_t partyCommandX, statusX, commandX;
};
const std::array<TSlideStep, 9>& SlideOutSteps();
const std::array<TSlideStep, 9>& SlideInSteps();

// What the drawing needs beyond the windows.
struct TBattleDrawState {
  bool targetSelecting = false;
  // The scene's message window; may be null.
  TLcfWindow* messageWindow = nullptr;
  // Timers: frames, shown when visible and kept in battle.
  std::array<int32_t, 2> timerFrames{};
  std::array<bool, 2> timerShown{};
  bool frameOverlay = false;

  // The party's timers, each shown when it is visible and kept in battle.
  void ShowTimersOf(const TLcfgPartyInfo& party);
};

class TBattleWindows {
 public:
  static constexpr int32_t kCommandWidth = 76;
  static constexpr int32_t kCommandHeight = 80;

  TBattleWindows(const TWindowContext& context, const TCommonWindowData& data, TBattleWindowModel& model);

  // Every window closed (battle reset).
  void CloseAll();
  // Places the status window at its layout's home (x given; -1 for the layout's own).
  void PlaceStatus(int32_t x = -1);
  // The window part of opening the party command: battle message closed, the hero
  // command window's cursor hidden, status (and, traditional, monster) windows placed,
  // the party command placed and active (alternative and gauge).
  void OpenPartyCommand();
  void OpenCommandWindow(int32_t heroId, int32_t x, int32_t y);
  // Alternative and gauge: the command window of the status window's cursor hero.
  void PreviewCommand();
  // The window part of giving a hero the command window; nothing when it is active.
  void GiveCommand(int32_t slot);
  // The window part of closing the command: the status cursor goes to the first waiting
  // hero; in the alternative layout that hero's command window is shown, cursor hidden.
  void CloseCommand();
  // After a decision in the hero command window: the status window placed again (and,
  // traditional, the monster window with its cursor hidden).
  void AfterCommand();
  // Cancel in the hero command window (alternative and gauge; the traditional window
  // stays): the cancel sound, the window closed (gauge) or its cursor hidden. The scene
  // sets InputState 1.
  void CancelCommand();
  void ApplySlide(const TSlideStep& step);

  void BeginMonsterTarget();
  // Troop position of the chosen monster; the monster window closes.
  int32_t FinishMonsterTarget();
  void CancelMonsterTarget();
  void BeginHeroTarget();
  // Party slot of the chosen hero; the hero target window closes.
  int32_t FinishHeroTarget();
  void CancelHeroTarget();

  // Windows, target cursor with the condition strip, timers and the screen frame.
  void Draw(const TBattleDrawState& state);

  TLcfBattleStatusWindow status;
  TLcfPartyCommandWindow partyCommand;
  TLcfCommandWindow2 heroCommand;
  TLcfSkillWindow skills;
  TLcfItemWindow items;
  TLcfBattleStatusWindow heroTarget;
  TLcfBattleMonsterWindow monsters;
  TLcfBattleMessageWindow messages;

 private:
  int32_t Layout() const { return model_.Look().layout; }
  int32_t CommandX() const;
  int32_t CommandY() const;
  bool CommandHidden() const;
  void DrawTargetCursor();

  const TWindowContext context_;
  TBattleWindowModel& model_;
};
