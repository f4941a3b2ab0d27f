#pragma once
// The battle, scene 2: the party against a troop in side view with active-time gauges.
// The scene sets the battle up, runs the gauges, takes the player's commands, queues
// actions and carries them out one at a time, lets the troop's battle events run around
// them, and ends in a victory with its rewards, a defeat, an escape or a timer's end.
// Blocking steps (waits, messages, events, target choice) run whole frames of the scene
// themselves, as the field's inn night does; leaving the battle unwinds them with
// ELcfBattleEnd, which the scene's Update swallows.
//
// What holds inside such a nested frame (Frame called from a wait, a message, an
// animation, an event run or a choice rather than from Update):
// - it runs everything a frame runs: new members placed, effects, animations and hero
//   motions stepped, end conditions checked, windows, messages, the battle events'
//   interpreter, the terrain, the battle timers and test play's editor;
// - no second action starts while one is carried out: ExecuteNextAction does nothing
//   while acting_ names the battler (and while the party or the troop is down);
// - no command is taken while a choice runs its own frames (choosing_), nor while battle
//   events run (eventsExecuting_), and an event run never starts inside another;
// - the windows take no input while a wait holds Cancel back (inputPaused_);
// - the battle may end in it: EndBattle raises ELcfBattleEnd through every nested frame,
//   so nothing after a wait may assume the battle goes on.
// The files: LS_Battle.cpp (set-up, frames, gauges, events, the end, drawing, and what
// the battle's parts ask of the scene), LS_BattleCommands.cpp (command input) and
// LS_BattleActions.cpp (which battler acts when, and the cues). What an action does to
// battlers is TBattleActions' (src/battle), which shows itself through TPresenter.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/LGD_BattleActions.h"
#include "battle/LGD_BattleAnimation.h"
#include "battle/LGD_BattlePlacement.h"
#include "battle/LGD_BattleRules.h"
#include "battle/LGD_BattleSetup.h"
#include "battle/LGD_BattlerDrawing.h"
#include "files/LD_Hero.h"
#include "interpreter/LGD_BattleScripter.h"
#include "gamegfx/GR_Animation.h"
#include "graphics/VesperSheet.h"
#include "party/LGD_Monster.h"
#include "state/LcfScene.h"
#include "state/LcfgSystem.h"
#include "scenes/SceneWindows.h"
#include "windows/BattleWindows.h"
#include "world/LGD_Panorama.h"
#include "world/LGD_Screen.h"

class TAssetFinder;
class TPlayState;
class TLcfgPartyInfo;
class TLcfgPlayerItem;
class TLctDataBase;

// Raised to leave the battle from inside any of its blocking steps.
struct ELcfBattleEnd {};

struct TBattleLinks {
  TLctDataBase& dataBase;
  TAssetFinder& assets;
  TPlayState& play;
  bool loadPictures = true;
  // The battle is over and the map comes back: the map screen shows itself with the
  // battle's end transition; empty: nothing to tell.
  std::function<void()> backToMap;
};

class TLcfBattleScene : public TLcfScene {
 public:
  static constexpr int32_t kGaugeMax = TLcfgUnitItem::kMaxGauge;
  enum TInputState : int32_t { isPartyCommand = 0, isGauges = 1, isHeroCommand = 2, isEscaping = 4 };
  enum TPhase : int32_t { phFighting = 0, phDefeat = 1, phVictory = 2, phEnded = 3 };
  enum TEndType : int32_t { etVictory = 0, etEscape = 1, etDefeat = 2, etTimer = 3 };
  enum TEventTrigger : int32_t { evBeforeAction = 1, evAfterAction = 2, evBattleStart = 3 };

  TLcfBattleScene(TGameContext& context, const TBattleLinks& links);
  ~TLcfBattleScene() override;

  void Reset() override;
  void Update() override;
  void Draw() override;

  // The battle to fight next; whoever starts a battle sets it before switching here.
  TBattleSetup Setup;
  // A battle test: the battle ends the program.
  bool BattleTest = false;
  // Test play's switch and variable editor, run over the battle until it is left.
  std::function<void()> runDebugScene;

  TLcfgBattleScripter& Scripter() { return *scripter_; }
  TBattleWindows& Windows() { return *windows_; }
  TLcfgMonster& Troop() { return troop_; }
  TBattleCondition Condition() const { return condition_; }
  // Whether the battle has started (its first frame has run) and not yet ended.
  bool Started() const { return started_; }
  int32_t Phase() const { return phase_; }
  bool MonstersMayAct() const { return monstersMayAct_; }
  bool TroopDown() const { return troopDown_; }
  int32_t EscapeChance() const { return actions_ ? actions_->EscapeChance() : 0; }
  const std::deque<TLcfgUnitItem*>& ActionQueue() const { return actionQueue_; }
  // The battler acts next, with the action it holds.
  void ActNext(TLcfgUnitItem& battler) { actionQueue_.push_front(&battler); }

  // --- What the battle commands do.
  [[noreturn]] void EndBattle(int32_t type);
  bool CanEscapeFromPartyCommand() const;
  bool CanEscapeAsAction() const;
  void ForcePartyFlight();
  void ForceMonsterFlight(int32_t position);  // -1 every monster that can act
  void ChangeBackdrop(const std::string& name);
  void ShowBattleAnimation(int32_t animationId, int32_t target, bool partySide);
  void StartAnimation(int32_t animationId, TBattleAnimationPlayer& player, int32_t target, bool mirrored);
  int32_t AnimationFrames(int32_t animationId) const;
  bool AnimationPlaying() const { return monsterAnimation_.Playing() || partyAnimation_.Playing(); }

 private:
  TLcfgPartyInfo& Party();
  std::vector<TLcfgUnitItem*> PartyBattlers();
  std::vector<TLcfgUnitItem*> TroopBattlers();
  TLcfgPlayerItem* Hero(int32_t slot);
  int32_t SlotOfHero(int32_t heroId);
  void ResetScreenEffects(bool battleStarts);

  void Start();
  void LoadBackdrop();
  void SetUpParty();
  void OpenPartyCommand();
  void Frame();
  void StepEffects();
  void RunWholeFrame();
  void BattleWait(int32_t minFrames, int32_t maxFrames);
  void WaitForAnimations();
  void ShowMessage(const std::string& text, int32_t minFrames, int32_t maxFrames);
  void ClearMessages();
  bool EventsRunning() const;
  void ShowPoolAndWait();

  void CheckEndConditions();
  void RunGauges();
  int32_t GaugeStep(const TLcfgUnitItem& battler, int64_t agilitySum) const;
  bool GaugesMayRun() const;
  void TakeHeroCommands();
  void QueueBattler(TLcfgUnitItem& battler);
  void ChooseOwnAction(TLcfgUnitItem& battler);
  void ExecuteNextAction();
  bool ExecuteAction(TLcfgUnitItem& battler);
  bool ActionCancelled(TLcfgUnitItem& battler);
  void PlayOnTargets(int32_t animationId, const TLcfgUnitItem& battler, bool waitForIt);
  void RunBattleEvents(TLcfgUnitItem* battler, int32_t trigger);
  void EscapeFromPartyCommand();

  // --- Commands from the windows.
  void UpdateWindows();
  void CarryOut(const THeroSelection& selection);
  void GiveCommand(int32_t slot);
  void HandlePartyCommand();
  void HandleHeroCommand();
  bool ChooseCommandTarget(TLcfgPlayerItem& hero, TSkillScope scope);
  bool ChooseTarget(const std::function<bool()>& valid, const std::function<void()>& cancel);
  bool ChooseMonsterTarget(TLcfgPlayerItem& hero);
  bool ChooseHeroTarget(TLcfgPlayerItem& hero);
  int32_t ChooseFromList(TLcfWindow& window, const std::function<int32_t()>& chosen);
  void CompleteCommand(TLcfgPlayerItem& hero, int32_t commandId);
  void SlideWindows(bool out);
  void QueueAutomaticHeroes();
  bool RowChangeRefused(const TLcfgPlayerItem& hero) const;
  void PlaceBattlers();
  std::array<int32_t, 4> MemberIds();
  void PlaceNewMembers();

  void VictorySequence();
  void DefeatSequence();
  void PlaySound(TSystemSoundKind kind);
  void Cue(TBattleCue cue, const TLcfgUnitItem& battler);

  void DrawBackdrop(TVesperBoard& screen);
  bool LoadTerrainFrames();
  void DrawWindows(TVesperBoard& screen);

  class TMotionHost;
  class TWindowModel;
  class TScriptBattle;
  class TPresenter;
  friend class TMotionHost;
  friend class TWindowModel;
  friend class TScriptBattle;
  friend class TPresenter;

  TBattleLinks links_;
  int32_t commandHeroSlot_ = -1;
  bool targetSelecting_ = false;
  bool started_ = false;
  int32_t inputState_ = isPartyCommand;
  int32_t phase_ = phFighting;
  int32_t endCountdown_ = 0;
  bool partyDown_ = false;
  bool troopDown_ = false;
  bool monstersMayAct_ = false;
  bool eventCheckDue_ = false;
  bool inputPaused_ = false;
  bool autoBattle_ = false;
  bool eventsExecuting_ = false;
  std::vector<int32_t> waitingHeroes_;
  std::deque<TLcfgUnitItem*> actionQueue_;
  // The battler whose action is being carried out; null between actions.
  TLcfgUnitItem* acting_ = nullptr;
  TLcfgMonster troop_;
  TMonsterServices monsterServices_;
  std::unique_ptr<TBattleRules> rules_;
  // What actions do to battlers, shown through presenter_; made with the rules.
  std::unique_ptr<TBattleActions> actions_;
  TBattleCondition condition_ = bcNone;
  TLcfgScreen::TTintState mapTint_;
  TVesperSheet backdrop_;
  // A terrain with a scrolling background: frame A, and frame B over it when it has one.
  std::array<std::unique_ptr<TLcfgPanorama>, 2> terrainFrames_;
  bool terrainBackground_ = false;
  TBattleAnimationPlayer monsterAnimation_;
  TBattleAnimationPlayer partyAnimation_;
  TLcfAnimationGraphic soundAnimation_;  // plays the sounds of poses shown as animations
  bool battleMessageShown_ = false;  // a line is up in the battle message window
  TPlacementSituation situation_;
  TPartyPlacement partyPlacement_;
  std::array<int32_t, 4> placedHeroes_{};  // hero ids by party slot, as placed
  bool choosing_ = false;       // a modal choice (target, skill, item) runs the frames
  bool returnRequested_ = false;  // the status window asked for the party command
  bool escapeUnderway_ = false;
  TSystemWindowServices windowServices_;
  TCommonWindowData windowData_;
  std::unique_ptr<TWindowModel> windowModel_;
  std::unique_ptr<TBattleWindows> windows_;
  std::unique_ptr<TMotionHost> motionHost_;
  std::unique_ptr<TPresenter> presenter_;
  std::unique_ptr<TScriptBattle> scriptBattle_;
  TScripterContext scripts_;
  std::unique_ptr<TLcfgBattleScripter> scripter_;
  TBattlerDrawing drawing_;
};
