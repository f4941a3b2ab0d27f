#pragma once
// The script machine. Every interpreter is a stack of frames, each a private copy of a
// script with the line to run next; one step runs one line through the table of
// command codes. The main interpreter runs the scripts that stop the world (events the
// hero starts, automatic pages and common events) once per field frame; every map
// event and common event owns a parallel interpreter that runs its script in the
// background (the world's TLcfgEventRunner).
//
// Command handlers are functions of (interpreter, line) in a table by code; a code
// without one does nothing, so a script runs on past it. The battle interpreter and the
// battle commands are in LGD_BattleScripter.h.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/Catalog.h"
#include "files/LD_Event.h"
#include "files/LcfMusic.h"
#include "battle/LGD_BattleSetup.h"
#include "world/LGD_EventRunner.h"

class TWorld;
class TLcfgPartyInfo;
class TLcfgPlayer;
class TLcfgCharacter;
class TLcfgBaseScripter;
class TLcfgTeleport;
class TScripterBattle;

inline constexpr char kCallStackOverflowMessage[] = "Event call stack overflow.";
// Durations in scripts are tenths of a second; the game runs at 60 frames a second.
inline constexpr int64_t kFramesPerTenth = 6;
// A branch entry whose block ran: no later branch line of that indent runs.
inline constexpr uint8_t kBranchTaken = 255;

// The switch and variable ids the runtime state can hold (the system state checks that
// it agrees); ranges of ids in commands are held to them before they are walked.
inline constexpr int32_t kHighestSwitchId = 100000;
inline constexpr int32_t kHighestVariableId = 100000;

// Command codes the core knows by name.
enum TScriptCode : int32_t {
  scEnd = 0,
  scShowMessage = 10110,
  scMessageLine = 20110,
  scShowChoices = 10140,
  scChoiceBranch = 20140,
  scInputNumber = 10150,
  scSwitch = 10210,
  scVariable = 10220,
  scStartBattle = 10710,
  scTeleport = 10810,
  scMemorisePosition = 10820,
  scReturnToPosition = 10830,
  scCallCommonEvent = 1005,
  scWait = 11410,
  scKeyInput = 11610,
  scConditionalBranch = 12010,
  scElseBranch = 22010,
  scLabel = 12110,
  scJumpToLabel = 12120,
  scLoop = 12210,
  scBreakLoop = 12220,
  scEndOfLoop = 22210,
  scEndEventProcessing = 12310,
  scEraseEvent = 12320,
  scCallEvent = 12330,
  scComment = 12410,
  scCommentLine = 22410,
};

// The message window as the commands see it.
class TScripterMessages {
 public:
  virtual ~TScripterMessages() = default;
  // A new empty message, placed by the current message options; `fromEvent` is the
  // system state's event-message mark (lines of the message pool clear it).
  virtual void Open(bool fromEvent) = 0;
  // Sets the event-message mark without opening (a scene called by a script).
  virtual void MarkFromEvent() = 0;
  virtual void AddLine(std::string_view text) = 0;
  virtual void AddChoice(std::string_view text) = 0;
  virtual int32_t LineCount() const = 0;
  // 0 refuses Cancel; otherwise Cancel answers cancel - 1.
  virtual void SetChoiceCancel(uint8_t cancel) = 0;
  // Where the window writes the option chosen.
  virtual void SetChoiceTarget(std::function<void(int32_t)> target) = 0;
  virtual void SetNumberInput(int32_t digits, int32_t variableId) = 0;
  // The first option (stay at the inn) is refused with the buzzer while gold is below.
  virtual void SetInnCheck(int32_t price) = 0;
  virtual bool Shown() const = 0;
  // The closing state: 0 while shown and not closing.
  virtual int32_t Phase() const = 0;
};

// The runtime system state, the audio and the other scenes as the system, audio, screen
// and scene-call commands see them. Slots and kinds are numbered as the commands number
// them; the commands check the ranges before they call.
class TScripterSystem {
 public:
  virtual ~TScripterSystem() = default;
  // Music slot 0 battle, 1 victory, 2 inn, 3 boat, 4 ship, 5 airship, 6 game over.
  virtual void SetSystemMusic(int32_t slot, const TLcfMusic& music) = 0;
  // Sound slot 0 to 11 in the order of the system's sound effects.
  virtual void SetSystemSound(int32_t slot, const TLcfSound& sound) = 0;
  virtual void SetSystemGraphic(const std::string& name, int32_t tile, int32_t font) = 0;
  // Transition 0 teleport erase, 1 teleport show, 2 and 3 battle start, 4 and 5 battle
  // end; type 0 to 20.
  virtual void SetTransition(int32_t which, uint8_t type) = 0;
  virtual void PlayMusic(const TLcfMusic& music) = 0;
  virtual void FadeOutMusic(int32_t milliseconds) = 0;
  virtual void MemoriseMusic() = 0;
  virtual void PlayMemorisedMusic() = 0;
  virtual void PlaySound(const TLcfSound& sound) = 0;
  virtual void StopSounds() = 0;
  virtual void PlayMovie(const std::string& name, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Without a type the system's teleport transition; erasing does nothing while the
  // screen is black already.
  virtual void EraseScreen(std::optional<uint8_t> type) = 0;
  virtual void ShowScreen(std::optional<uint8_t> type) = 0;
  virtual void OpenSaveScreen() = 0;
  // The inn's night: the fades, the inn music and every member's full recovery.
  virtual void Rest() = 0;
  // The name input scene for the hero, on grid page 0 or 1, with the current name or empty.
  virtual void OpenNameInput(int32_t heroId, int32_t page, bool showCurrentName) = 0;
  // The shop of kind 0 buy and sell, 1 buy only, 2 sell only, speaking with a message
  // set, selling the goods, writing its outcome (1 on entry, 0 after a deal) to the byte.
  virtual void OpenShop(int32_t /*kind*/, int32_t /*messageSet*/, std::vector<int32_t> /*goods*/, uint8_t* /*outcome*/) {}
  virtual void OpenMainMenu() {}
  // The field's start of a battle whose parameters are set: music, flash, erase, scene.
  virtual void StartBattle(const TBattleSetup& /*setup*/) {}
  // The game's own battle background (the map's or a script's) and its terrain id; an
  // empty name when there is none and battles take the terrain's.
  struct TBattleBackground {
    std::string name;
    int32_t terrain = 0;
  };
  virtual TBattleBackground BattleBackground() const { return {}; }
  // One of the system's sound effects by its slot (as SetSystemSound numbers them), the
  // game's choice or else the database's.
  virtual void PlaySystemSound(int32_t /*slot*/) {}
  // The permissions a script may give or take: saving, the main menu, and the menu's
  // teleport and escape.
  virtual void SetSavingAllowed(bool allowed) = 0;
  virtual void SetMenuAllowed(bool allowed) = 0;
  virtual void SetTeleportAllowed(bool allowed) = 0;
  virtual void SetEscapeAllowed(bool allowed) = 0;
  virtual void GameOver() = 0;
  // Unwinds the running frame to the game's reset.
  virtual void ReturnToTitle() = 0;
  virtual int32_t SaveCount() const = 0;
  virtual int32_t MusicPosition() const = 0;
};

struct TMessageFace {
  std::string name;
  int32_t index = 0;
  bool right = false;
  bool mirrored = false;
};

// What scripts reach outside the world. Each hook starts out doing nothing and answering
// false or 0 (`battleContinues` true), so scripts call them plainly; the game sets those
// it answers. The pointers stay null where there is nothing behind them.
struct TScripterHooks {
  std::function<void(int32_t id, int32_t value)> setVariable = [](int32_t, int32_t) {};
  std::function<bool()> messageShown = [] { return false; };
  // The message window was reopened this frame and can take a new message.
  std::function<bool()> messageTakesNew = [] { return false; };
  // The window is shown and still typing or waiting (phase 0): the main script waits.
  std::function<bool()> messageBusy = [] { return false; };
  std::function<void()> closeMessage = [] {};
  std::function<void()> clearMessageFace = [] {};
  // The message window; null where there is none (commands that use it do nothing).
  TScripterMessages* messages = nullptr;
  // The party's record; null where there is none (the party commands then do nothing).
  TLcfgPartyInfo* party = nullptr;
  // The heroes' state; null where there is none (the hero commands then do nothing and
  // hero operands read 0).
  TLcfgPlayer* heroes = nullptr;
  // Every member dead on the field ends the game; called after hero and party commands.
  std::function<void()> checkGameOver = [] {};
  std::function<void(bool transparent, int32_t position, bool avoidsHero, bool eventsRun)> setMessageOptions =
      [](bool, int32_t, bool, bool) {};
  // An empty name removes the face.
  std::function<void(const TMessageFace& face)> setMessageFace = [](const TMessageFace&) {};
  // Shows the message pool's lines, at most `lineLimit` in one message, for an
  // interpreter with nothing else to show; true while the pool holds lines (the
  // interpreter then does nothing else this frame).
  std::function<bool(TLcfgBaseScripter& scripter, int32_t lineLimit)> showMessagePool =
      [](TLcfgBaseScripter&, int32_t) { return false; };
  std::function<int32_t()> sceneIndex = [] { return 0; };
  // How many variables the game has: the picture commands read variables only below it.
  std::function<int32_t()> variableCount = [] { return kHighestVariableId; };
  // The battle scene's mark that scripts may run (cleared by the escape command).
  std::function<bool()> battleContinues = [] { return true; };
  // The running battle; null outside battles (the battle commands then do nothing).
  TScripterBattle* battle = nullptr;
  // Test play with F10 held: the running script ends one frame per field frame.
  std::function<bool()> endScriptHeld = [] { return false; };
  std::function<void(int32_t mapId, int32_t x, int32_t y, int32_t facing)> requestTeleport =
      [](int32_t, int32_t, int32_t, int32_t) {};
  std::function<void()> performTeleport = [] {};
  // The system, audio, screen and scene-call commands' way out; null where there is
  // none (those commands then do nothing, and the save count and music position read 0).
  TScripterSystem* system = nullptr;
  // The music has played through to its end at least once.
  std::function<bool()> musicLooped = [] { return false; };
  // The teleport destinations and the escape point; null where there are none (the
  // commands that set them then do nothing).
  TLcfgTeleport* teleports = nullptr;
  // The number of the frame the game is in, which the count of a frame's script work
  // follows; empty: the world's frame counter. (A battle counts frames of its own while
  // the world stands still.)
  std::function<uint32_t()> frameCounter;
  // A run was cut short by the work limit of a frame; `where` names the map and the
  // event of the script that did the costly line.
  std::function<void(const std::string& where)> workLimitReached = [](const std::string&) {};
};

// What the interpreters of a game did in one frame of the game.
struct TScriptWork {
  uint32_t frame = 0;  // the frame counted
  int64_t units = 0;   // costly work (TLcfgBaseScripter::kMaxWorkPerFrame)
  int64_t lines = 0;   // lines run by every run of the frame
};

// What every interpreter of a game shares.

struct TScripterContext {
  TWorld& world;
  TScripterHooks hooks;
  TScriptWork work = {};
};

// One frame: the script being run, the next line and the branch results by indent.
class TLcfgScriptData : public TLcfBaseEventPageItem {
 public:
  explicit TLcfgScriptData(int32_t index = 0);

  void Clear() override;
  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  const char* FieldName(int32_t id) const override;
  int32_t LastFieldId() const override { return 22; }
  void LoadFromStream(TStream& stream) override;

  // The pending branch result of `indent`, the entries grown to reach it.
  uint8_t& BranchEntry(int32_t indent);

  int32_t LineIndex = 0;
  int32_t EventId = 0;
  uint8_t StartedByAction = 0;
  int32_t BranchCount = 0;
  TBlockData Branches;
};

// The frame stack, numbered 1 upward from the bottom.
using TLcfgScriptDataList = TCatalogOf<TLcfgScriptData>;

using TCommandHandler = void (*)(TLcfgBaseScripter&, const TLcfEventScriptLine&);

struct TCommandEntry {
  int32_t code;
  TCommandHandler handler;
};

// The handler of a code, or null for a code no command has.
TCommandHandler FindCommand(int32_t code);
// The message commands.
void ShowMessage(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void MessageOptions(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void MessageFace(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ShowChoices(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChoiceBranch(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void InnOffer(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// The blocks of an outcome (stayed or left, bought or not, won, escaped or lost).
void OutcomeBranch(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void NameInput(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void InputNumber(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// The party commands: timers, gold, items and members.
void TimerOperation(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeGold(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeItems(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeParty(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// What a variable operation reads of the party: item p5's count held (p6 = 0) or
// equipped (p6 = 1), and by p5 the gold, timers, member count and battle counters.
int32_t PartyItemOperand(const TLcfgBaseScripter& scripter, int32_t itemId, int32_t which);
int32_t PartyCounterOperand(const TLcfgBaseScripter& scripter, int32_t which);
// The hero commands, and what conditions and variable operations read of a hero.
void ChangeExperience(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeLevel(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeParameter(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeSkills(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeEquipment(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeHp(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeSp(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeCondition(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void FullRecovery(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void SimulateAttack(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeClass(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeBattleCommands(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeHeroName(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeHeroTitle(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeHeroSprite(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeHeroFace(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// Hero p5's value by p6 (level, experience, HP, SP, maxima, effective parameters,
// equipment); 0 for a hero that does not exist.
int32_t HeroOperand(const TLcfgBaseScripter& scripter, int32_t heroId, int32_t which);
// Tests 2 to 6 of the hero condition: level and HP at least `value`, knows skill, has
// the item equipped, holds the condition.
bool HeroStateCondition(const TLcfgBaseScripter& scripter, int32_t heroId, int32_t test, int32_t value);
// The hero's name now: the game's change, else the database's.
std::string HeroName(const TLcfgBaseScripter& scripter, int32_t heroId);
// The system, audio, screen and scene-call commands.
void ChangeSystemMusic(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeSystemSound(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeSystemGraphic(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeTransition(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void EraseScreen(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ShowScreen(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void PanScreen(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// The screen effect, weather, picture and map animation commands.
void TintScreen(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void FlashScreen(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ShakeScreen(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void SetWeather(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ShowPicture(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void MovePicture(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ErasePicture(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ShowMapAnimation(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void PlayMusic(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void FadeOutMusic(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void MemoriseMusic(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void PlayMemorisedMusic(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void PlaySound(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void PlayMovie(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void OpenSaveScreen(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void AllowSaving(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void AllowMenu(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void OpenShop(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void OpenMainMenu(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void GameOver(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ReturnToTitle(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// What a variable operation reads by p5 of the game's counters: the save count (3) and
// the music position (8) from the system, the rest from the party.
int32_t CounterOperand(const TLcfgBaseScripter& scripter, int32_t which);
// The map, movement and vehicle commands.
void ChangeVehicleGraphic(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void BoardOrLeaveVehicle(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void SetVehiclePosition(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void SetEventPosition(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void SwapEventPositions(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void StoreTerrainId(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void StoreEventId(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void HeroTransparency(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void FlashCharacter(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// The route bytes are the parameters from p4 on, one byte (the low 8 bits) each; a last
// command cut short is left out.
void SetMoveRoute(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void WaitForAllMovement(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void CancelAllMovement(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeTileset(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// Sets the map's panorama override; the panorama follows at once.
void ChangePanorama(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeEncounterRate(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void SubstituteTiles(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void TeleportDestination(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void AllowTeleport(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void SetEscapePoint(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void AllowEscape(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// Flow control: branches, labels, loops, ends, calls, comments, and the waits.
// The branch line's block runs when `holds` (its entry marked taken), else it is passed
// over and the entry left for the else line.
void RunBranch(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line, bool holds);
void ConditionalBranch(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ElseBranch(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void JumpToLabel(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void EndOfLoop(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void BreakLoop(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void EndEventProcessing(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void EraseEvent(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void CallEvent(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void CallCommonEvent(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// Pushes common event `id` as a call; raises the call stack's overflow message.
void CallCommonEventById(TLcfgBaseScripter& scripter, int32_t id);
void Wait(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void KeyInput(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void Comment(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// Moves the running frame's next line past the lines `passOver` accepts, counting them
// against the frame's work; it stops at the end of the script.
void AdvanceWhile(TLcfgBaseScripter& scripter, const std::function<bool(const TLcfEventScriptLine&)>& passOver);
// Moves the running frame's next line past the block of a branch line at `indent`: to
// the next line at that same indent, or to the end of the script.
void SkipBlock(TLcfgBaseScripter& scripter, int32_t indent);

class TLcfgBaseScripter : public TLcfgEventRunner {
 public:
  // More frames than this and a call raises kCallStackOverflowMessage.
  static constexpr int32_t kMaxFrames = 1000;
  // Lines run by one interpreter in one run at most.
  static constexpr int32_t kMaxStepsPerFrame = 10000;
  // The most lines one message of the pool takes on the field.
  static constexpr int32_t kPoolLinesPerMessage = 4;
  // Costly work all the interpreters of a game may do in one frame, in units: each id
  // a range walks counts two, each byte of script a call copies one, each line a skip,
  // jump, break or comment scans past one, each event that checks its page one, a
  // teleport a sixteenth of the whole, and each line of a run repeated in the same frame
  // (the events update once more after every teleport) one. A line that does such work
  // once the frame's units are spent ends its run, and the script goes on next frame.
  // An interpreter's first run of a frame is held only to its own kMaxStepsPerFrame
  // lines, so no script that does ordinary work is ever held back, however many run (a
  // map of ten thousand parallel events runs every one each frame); only runaway
  // scripts (ranges over every id, calls of huge scripts in a loop, teleports by the
  // thousand) reach the limit, which keeps them from taking seconds of every frame.
  static constexpr int64_t kMaxWorkPerFrame = 1000000;

  explicit TLcfgBaseScripter(TScripterContext& context);

  void Clear() override;
  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  const char* FieldName(int32_t id) const override;
  int32_t LastFieldId() const override { return 42; }
  // The saved state, unless the map was edited since the game was saved.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

  // Ends the running frame.
  virtual void EndFrame();
  // Teleports performed at once, event ids dropped when the map changes; a parallel
  // interpreter only asks the field to teleport at the end of its frame.
  virtual bool TeleportsAtOnce() const { return true; }

  // --- TLcfgEventRunner
  void Start(const TLcfEventScriptList& script, int32_t eventId) override;
  bool Running() const override { return IsRunning(); }
  void RunParallel() override;

  bool IsRunning() const { return Frames.Count() > 0; }
  bool IsWaiting() const { return WaitFrames > 0; }
  // Pushes a copy of `script`; raises kCallStackOverflowMessage when more than
  // kMaxFrames frames are held already.
  TLcfgScriptData& PushFrame(const TLcfEventScriptList& script, int32_t eventId);
  TLcfgScriptData& TopFrame() const;
  // Runs one line; answers whether the interpreter may go on in this frame.
  bool Step();
  // The character of a target code; raises the missing-event message for an event id
  // without an event (10005 with a frame of no event included).
  TLcfgCharacter& Character(int32_t target, const TLcfgScriptData& frame) const;
  // The key code of the buttons newly pressed (or held) under the key-input settings.
  int32_t KeyCode(bool newlyPressed) const;

  TScripterContext& Context() const { return context_; }
  TWorld& World() const;
  // Every map event chooses its page again.
  void RefreshPages() const;
  // Costly work done by the running line, in ids, lines, bytes or events handled.
  void ChargeWork(int64_t units) const { context_.work.units += units; }
  bool WorkSpent() const { return context_.work.units >= kMaxWorkPerFrame; }
  bool GetSwitch(int32_t id) const;
  void SetSwitch(int32_t id, bool on) const;
  int32_t GetVariable(int32_t id) const;
  void SetVariable(int32_t id, int32_t value) const;
  // A parameter pair that names a value: the value itself (how 0) or the variable of that
  // id (how 1); any other way gives 0.
  int32_t ConstantOrVariable(int32_t how, int32_t value) const;
  int32_t Random(int32_t n) const;
  // Expires with this interpreter: callbacks that may outlive it (a choice still on
  // screen when a map change replaces the events' interpreters) check it first.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }

  TLcfgScriptDataList Frames;
  uint8_t WaitingForMessage = 0;
  uint8_t EndOnEscape = 0;
  uint8_t WaitingForRoutes = 0;
  uint8_t WaitingForKeyInput = 0;
  int32_t KeyVariable = 0;
  uint8_t KeyDirections = 0, KeyDecision = 0, KeyCancel = 0;
  int32_t WaitFrames = 0;
  uint8_t WaitingForKeyPress = 0;
  uint8_t MeasureKeyTime = 0;
  int32_t KeyTimeVariable = 0;
  int32_t KeyTimeCount = 0;
  uint8_t KeyNumbers = 0, KeyArithmetic = 0, KeyShift = 0, KeyDown = 0, KeyLeft = 0, KeyRight = 0, KeyUp = 0;

  // An inn offer waiting for its answer, which the window writes into the branch entry of
  // the offer's line; not saved, as no save is made while the offer is on screen.
  struct TInnOffer {
    int32_t price = 0;
    int32_t depth = 0;  // the frame count when the offer was made
    int32_t indent = 0;
  };
  std::optional<TInnOffer> PendingInn;

 protected:
  // How a line of a run ended: the run goes on, waits (Step answered false), or is cut
  // by the frame's work limit.
  enum class TLineOutcome { GoOn, Wait, Cut };

  // Begins a run: the count of work starts over in a new frame. Answers whether this
  // interpreter ran already in this frame (its lines then count as costly work).
  bool BeginRun();
  // Step, counted: a costly line past the frame's limit cuts the run.
  TLineOutcome RunLine(bool repeatedRun);
  void ClearWaits();
  bool IsFieldScene() const;

 private:
  // The waits Step checks before a line; true when the interpreter may run one.
  bool WaitsAreOver();
  bool KeyInputArrived();
  // The battle the running frame's last line started ended in an escape.
  bool BattleLineEscaped();
  void TakeInnAnswer();
  bool MessageLetsLineRun(int32_t code) const;

  // Keeps the script of an ended frame, whose line the running command may still read.
  void RetireScript(TLcfgScriptData& frame);

  uint32_t FrameNumber() const;

  TScripterContext& context_;
  std::shared_ptr<const int> lifetime_ = std::make_shared<const int>(0);
  // The frame of this interpreter's last run, once it has run.
  std::optional<uint32_t> lastRunFrame_;
  // The scripts of frames ended during the current step.
  std::vector<TLcfEventScriptList> retiredScripts_;
  uint8_t keyVariableByte_ = 0;  // chunk 22 holds only the low byte
};

// The parallel interpreter of a map event or common event: its script starts over when
// it ends.
class TLcfgRegularScripter : public TLcfgBaseScripter {
 public:
  using TLcfgBaseScripter::TLcfgBaseScripter;
  void EndFrame() override;
  bool TeleportsAtOnce() const override { return false; }
};

// The main interpreter, saved as its own record of the save file.
class TLcfgScripter : public TLcfgBaseScripter {
 public:
  using TLcfgBaseScripter::TLcfgBaseScripter;
  // Once per field frame: waits, automatic starts, the pick-up of started events and up
  // to kMaxStepsPerFrame lines.
  void RunMain();

 private:
  // Pushes the automatic common event and the first event that asked to start.
  void PickUpStarts();
  bool WorldHoldsScript() const;
};
