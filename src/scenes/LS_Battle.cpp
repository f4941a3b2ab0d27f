/*
 * Runs a battle as a scene: it places the troop and the party, fills their gauges, runs battle
 * event pages, shows messages and animations, and ends in victory, defeat, escape or a timer. Four
 * nested adapter classes give the motion, window, action and script parts their view of the scene,
 * and each holds only a reference back to it. The first Update starts the battle from Setup, and
 * every later frame runs Frame. Waits run further Frames nested inside the current one through
 * RunWholeFrame. EndBattle throws ELcfBattleEnd on every path and Update catches it, so code after
 * a call that may end the battle does not run.
 */
#include "scenes/LS_Battle.h"

#include <algorithm>
#include <cstdio>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "scenes/PlayState.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"
#include "world/LGD_Event.h"
#include "world/LGD_Screen.h"
#include "battle/LGD_HeroMotion.h"
#include "gamegfx/GR_System.h"

namespace {

// The number of frames between the last hero or the last monster going down and the defeat or
// victory sequence.
constexpr int32_t kEndCountdownFrames = 60;

}  // namespace

// --- What the battle's parts ask of the scene ---------------------------------------------------

class TLcfBattleScene::TMotionHost : public THeroMotionHost {
 public:
  explicit TMotionHost(TLcfBattleScene& scene) : s_(scene) {}
  bool AnimationPlaying(bool monsterSide) const override {
    return (monsterSide ? s_.monsterAnimation_ : s_.partyAnimation_).Playing();
  }
  void PlayAnimation(int32_t animationId, bool monsterSide, int32_t target, bool mirrored) override {
    s_.StartAnimation(animationId, monsterSide ? s_.monsterAnimation_ : s_.partyAnimation_, target, mirrored);
  }
  void LandStrike(TLcfgPlayerItem& hero, int32_t hand, int32_t turnTarget) override {
    s_.actions_->LandStrike(hero, hand, turnTarget);
  }
  void ApplySkill(TLcfgPlayerItem& hero) override { s_.actions_->ApplyHeroSkill(hero); }
  void RunActionEvents(TLcfgPlayerItem& hero) override { s_.RunBattleEvents(&hero, evAfterAction); }
  // Sounds are timed through a separate graphic, soundAnimation_, so the animations playing on
  // either side are left alone. An id the database lacks plays nothing, and a timing with an empty
  // path stays silent.
  void PlayAnimationSounds(int32_t animationId, int32_t frame) override {
    const TLcfAnimationItem* animation = s_.links_.dataBase.BattleAnimations.Find(animationId);
    if (!animation) return;
    TLcfAnimationGraphic& graphic = s_.soundAnimation_;
    graphic.SetAnimation(animation, false, true);
    graphic.PlayTimingSounds(frame, [this](const std::string& path, const TLcfSound& sound) {
      if (!path.empty()) s_.context_.system.PlaySound(sound);
    });
  }
  bool InterpreterBusy() const override { return s_.EventsRunning(); }
  int32_t Phase() const override { return s_.phase_; }
  bool CanEscape() const override { return s_.Setup.CanEscape; }
  TBattleCondition Condition() const override { return s_.condition_; }
  int32_t PartySize() const override { return s_.Party().MemberCount; }
  bool HeroAlive(int32_t slot) const override {
    const TLcfgPlayerItem* hero = s_.Party().MemberAt(slot);
    return hero && hero->Alive();
  }
  int32_t TroopSize() const override { return s_.troop_.Count(); }
  TBattlerSpot Monster(int32_t position) const override {
    // A position outside the troop gives an empty spot.
    if (position < 0 || position >= s_.troop_.Count()) return {};
    const TLcfgMonsterItem& m = *s_.troop_.ItemAt(position);
    return {m.X, m.Y, m.Picture.Width(), m.Picture.Height(), m.Present != 0, m.Alive()};
  }

 private:
  TLcfBattleScene& s_;
};

class TLcfBattleScene::TWindowModel : public TBattleWindowModel {
 public:
  explicit TWindowModel(TLcfBattleScene& scene) : s_(scene) {}
  TBattleLook Look() const override {
    const TLcfBattle& battle = s_.links_.dataBase.BattleSystem;
    return {battle.BattleType, battle.WindowSize == 1, battle.WindowsTransparent != 0};
  }
  const TLctDataBase& DataBase() const override { return s_.links_.dataBase; }
  int32_t PartySize() const override { return s_.Party().MemberCount; }
  TLcfgPlayerItem* Member(int32_t slot) const override { return s_.Party().MemberAt(slot); }
  void DrawFace(int32_t slot, TVesperBoard& board, int32_t x, int32_t y) override { s_.Party().DrawFace(slot, board, x, y); }
  TLcfgMonster& Troop() const override { return s_.troop_; }
  int32_t InputState() const override { return s_.inputState_; }
  // Returns a copy, so the window model's caller cannot change the list of heroes waiting for
  // commands.
  std::vector<int32_t> WaitingHeroes() const override { return s_.waitingHeroes_; }
  bool OnAuto(int32_t slot) const override {
    const TLcfgPlayerItem* hero = s_.Party().MemberAt(slot);
    // A hero counts as on auto when it is set that way itself or when the whole party is on auto
    // battle.
    return hero && (hero->AutoBattle || s_.autoBattle_);
  }
  bool CanEscapeFromPartyCommand() const override { return s_.CanEscapeFromPartyCommand(); }
  bool CanEscapeAsAction() const override { return s_.CanEscapeAsAction(); }

 private:
  TLcfBattleScene& s_;
};

class TLcfBattleScene::TPresenter : public TBattlePresenter {
 public:
  explicit TPresenter(TLcfBattleScene& scene) : s_(scene) {}
  std::vector<TLcfgUnitItem*> PartyBattlers() override { return s_.PartyBattlers(); }
  std::vector<TLcfgUnitItem*> TroopBattlers() override { return s_.TroopBattlers(); }
  void ShowMessage(const std::string& text, int32_t minFrames, int32_t maxFrames) override {
    s_.ShowMessage(text, minFrames, maxFrames);
  }
  void PlayOnTargets(int32_t animationId, const TLcfgUnitItem& battler, bool wait) override {
    s_.PlayOnTargets(animationId, battler, wait);
  }
  void PlaySound(TBattleSound sound) override {
    // Each of the three battle sounds maps to the system sound of the same name.
    switch (sound) {
      case TBattleSound::MonsterAttack: s_.PlaySound(TSystemSoundKind::MonsterAttack); break;
      case TBattleSound::Escape: s_.PlaySound(TSystemSoundKind::Escape); break;
      case TBattleSound::Item: s_.PlaySound(TSystemSoundKind::Item); break;
    }
  }
  void PlaySound(const TLcfSound& sound) override { s_.context_.system.PlaySound(sound); }
  void RunActionEvents(TLcfgUnitItem& battler) override { s_.RunBattleEvents(&battler, evAfterAction); }
  void SetSwitch(int32_t switchId, bool on) override { s_.context_.system.SetSwitch(switchId, on); }
  // Hero motions start with the scene's motion host, so they can call back for animations, strikes
  // and skills.
  void StartHeroMotion(TLcfgPlayerItem& hero) override { ::StartHeroMotion(hero, *s_.motionHost_); }
  void PartyFlees() override { s_.EscapeFromPartyCommand(); }

 private:
  TLcfBattleScene& s_;
};

class TLcfBattleScene::TScriptBattle : public TScripterBattle {
 public:
  explicit TScriptBattle(TLcfBattleScene& scene) : s_(scene) {}
  TLcfgMonster& Troop() override { return s_.troop_; }
  int32_t Condition() const override { return s_.condition_; }
  bool CanEscape() const override { return s_.Setup.CanEscape; }
  const TLcfgUnitItem* ActingBattler() const override { return s_.acting_; }
  // A script's command to end the battle counts as a victory.
  void EndBattleNow() override { s_.EndBattle(etVictory); }
  void PartyFlees() override { s_.ForcePartyFlight(); }
  void MonsterFlees(int32_t position) override { s_.ForceMonsterFlight(position); }
  void ChangeBackground(const std::string& name) override { s_.ChangeBackdrop(name); }
  void ShowAnimation(int32_t animationId, bool partySide, int32_t target) override {
    s_.ShowBattleAnimation(animationId, target, partySide);
  }

 private:
  TLcfBattleScene& s_;
};

// --- Set-up ---------------------------------------------------------------------------------

TLcfBattleScene::TLcfBattleScene(TGameContext& context, const TBattleLinks& links)
    : TLcfScene(context),
      links_(links),
      troop_(links.play.UnitWorld(), monsterServices_),
      monsterAnimation_(links.assets, TBattleAnimationPlayer::TSide::Monsters),
      partyAnimation_(links.assets, TBattleAnimationPlayer::TSide::Party),
      soundAnimation_(links.assets),
      windowServices_(context.system, links.dataBase),
      windowData_{links.dataBase, links.play.PartyInfo(), links.play.Heroes()},
      windowModel_(std::make_unique<TWindowModel>(*this)),
      motionHost_(std::make_unique<TMotionHost>(*this)),
      presenter_(std::make_unique<TPresenter>(*this)),
      scriptBattle_(std::make_unique<TScriptBattle>(*this)),
      scripts_{links.play.World(), {}},
      drawing_(links.assets, troop_, links.play.PartyInfo()) {
  // The windows are built in the body, after the model, services and data they take have been
  // constructed.
  windows_ = std::make_unique<TBattleWindows>(WindowContextOf(context, windowServices_), windowData_, *windowModel_);
  // Each terrain frame starts as a panorama over the map; LoadTerrainFrames configures them again
  // for every battle.
  for (auto& frame : terrainFrames_) frame = std::make_unique<TLcfgPanorama>(links.assets, links.play.World().Map());
  scripter_ = std::make_unique<TLcfgBattleScripter>(scripts_);
  links.play.SystemCommands().battleScene = this;  // a battle event's erase and show use the battle's picture
  // Without loadPictures the monster picture loader is left unset.
  if (links_.loadPictures) {
    monsterServices_.loadPicture = [this](TVesperSheet& sheet, const std::string& file, int32_t hue, bool mirrored) {
      try {
        sheet.sizeFromImage = true;
        sheet.transparent = true;
        sheet.LoadFromFile(links_.assets.FindAsset(kMonsterFolder, file), true);
        if (hue != 0) sheet.ShiftHue(hue);
        if (mirrored) sheet.MirrorHorizontally();
      } catch (const std::exception&) {
        sheet.Clear();  // a monster without its picture still fights, unseen
      }
    };
  }
}

TLcfBattleScene::~TLcfBattleScene() = default;

TLcfgPartyInfo& TLcfBattleScene::Party() { return links_.play.PartyInfo(); }

TLcfgPlayerItem* TLcfBattleScene::Hero(int32_t slot) { return Party().MemberAt(slot); }

// Returns -1 when no party slot holds the hero.
int32_t TLcfBattleScene::SlotOfHero(int32_t heroId) {
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (const TLcfgPlayerItem* hero = Hero(slot); hero && hero->Index == heroId) return slot;
  }
  return -1;
}

// The battle starts with no flash, shake or tint: a night or cave tint of the map would
// darken every backdrop. The map's tint is kept aside and put back when the battle ends,
// so a night map is still night after each random battle.
void TLcfBattleScene::ResetScreenEffects(bool battleStarts) {
  TLcfgScreen& screen = links_.play.World().Screen();
  screen.StopFlash();
  screen.StopShake();
  if (battleStarts) {
    mapTint_ = screen.SavedTint();
    screen.SetTint(100, 100, 100, 100, 0);
  } else {
    screen.RestoreTint(mapTint_);
  }
}

// Party members in slot order, with empty slots skipped.
std::vector<TLcfgUnitItem*> TLcfBattleScene::PartyBattlers() {
  std::vector<TLcfgUnitItem*> party;
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (TLcfgPlayerItem* hero = Hero(slot)) party.push_back(hero);
  }
  return party;
}

std::vector<TLcfgUnitItem*> TLcfBattleScene::TroopBattlers() {
  std::vector<TLcfgUnitItem*> troop;
  for (int32_t i = 0; i < troop_.Count(); ++i) troop.push_back(troop_.ItemAt(i));
  return troop;
}

// Reset drops the whole battle, including Setup, the rules and the actions, and leaves the phase
// ended, so the next Update starts a new battle.
void TLcfBattleScene::Reset() {
  TLcfScene::Reset();
  Setup = {};
  started_ = false;
  phase_ = phEnded;
  troop_.Clear();
  actions_.reset();
  rules_.reset();
  monsterAnimation_.Stop();
  partyAnimation_.Stop();
  actionQueue_.clear();
  waitingHeroes_.clear();
  acting_ = nullptr;
  windows_->CloseAll();
  scripter_->Clear();
  drawing_.ForgetBattle();
}

void TLcfBattleScene::Start() {
  started_ = true;
  inputState_ = isPartyCommand;
  phase_ = phFighting;
  endCountdown_ = 0;
  // Every per-battle flag is cleared here because the same scene object is reused from one battle
  // to the next.
  partyDown_ = troopDown_ = monstersMayAct_ = eventCheckDue_ = inputPaused_ = autoBattle_ = eventsExecuting_ = false;
  choosing_ = returnRequested_ = escapeUnderway_ = false;
  commandHeroSlot_ = -1;
  waitingHeroes_.clear();
  actionQueue_.clear();
  acting_ = nullptr;
  monsterAnimation_.Stop();
  partyAnimation_.Stop();
  TLcfBattle& battleSystem = links_.dataBase.BattleSystem;
  // The traditional layout forces opaque windows by changing the loaded database itself, so the
  // change stays for later battles too.
  if (battleSystem.BattleType == blTraditional) battleSystem.WindowsTransparent = 0;
  windows_->CloseAll();
  ClearMessages();
  // The battle's scripts reach what the field's do, and the battle itself.
  scripts_.hooks = links_.play.Scripts().hooks;
  scripts_.hooks.battle = scriptBattle_.get();
  scripter_->Clear();
  drawing_.ForgetBattle();
  // Without pictures the drawing is given no system graphic.
  drawing_.SetSystemGraphic(links_.loadPictures ? &context_.system.Graphic() : nullptr,
                            links_.dataBase.Terms.Term(tmMiss));

  // A condition the battle does not know (a battle test's argument, say) is a normal
  // battle, as the start-battle command reads one.
  const bool knownCondition = Setup.Condition >= bcNone && Setup.Condition <= bcPincer;
  condition_ = knownCondition ? static_cast<TBattleCondition>(Setup.Condition) : bcNone;
  LoadBackdrop();
  // A back attack or a pincer never gives the party the first strike.
  if (condition_ == bcBackAttack || condition_ == bcPincer) Setup.FirstStrike = false;
  // PlaceBattlers copies condition_ back from the placement situation, so the rules below are made
  // only after it.
  PlaceBattlers();
  rules_ = std::make_unique<TBattleRules>(
      links_.play.UnitWorld(), condition_,
      TBattleCueSink{[this](TBattleCue cue, const TLcfgUnitItem& battler) { Cue(cue, battler); }});
  actions_ = std::make_unique<TBattleActions>(links_.play.UnitWorld(), *rules_, *presenter_);
  Party().ResetTurns();
  for (TLcfgUnitItem* battler : PartyBattlers()) battler->OwnTurns = 0;
  troop_.ResetTurns();
  ResetScreenEffects(true);
  // The escape chance is fixed once, from the two sides' average agility at the start.
  actions_->StartBattle(TBattleRules::EscapeChance(Party().AverageAgility(), troop_.AverageAgility()));

  ShowScreen(context_.system.Transition(TTransitionKind::BattleStartShow));
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  // An empty battle-start term shows no message.
  if (!terms.Term(tmBattleStart).empty()) ShowMessage(terms.Term(tmBattleStart), 10, 80);
  // Initiative, surround, and a normal battle with the first strike show the surprise term. Any
  // other special condition waits 30 to 70 frames with no message.
  const bool surprise = condition_ == bcInitiative || condition_ == bcSurround || (Setup.FirstStrike && condition_ == bcNone);
  if (surprise) ShowMessage(terms.Term(tmSurpriseAttack), 30, 70);
  else if (condition_ != bcNone) BattleWait(30, 70);
  SetHeroFacings(Party(), troop_, condition_);
  SetFacings(troop_, Party(), condition_);
  OpenPartyCommand();
  // Monsters whose gauges fill may act from here on: not during the opening.
  monstersMayAct_ = true;
}

void TLcfBattleScene::LoadBackdrop() {
  backdrop_.Clear();
  terrainBackground_ = LoadTerrainFrames();
  // A terrain background replaces the backdrop. Without one, no file is read when pictures are off
  // or no name is set.
  if (terrainBackground_ || !links_.loadPictures || Setup.BackdropName.empty()) return;
  try {
    backdrop_.sizeFromImage = true;
    backdrop_.LoadFromFile(links_.assets.FindAsset(kBackdropFolder, Setup.BackdropName), true);
  } catch (const std::exception&) {
    backdrop_.Clear();  // a missing backdrop leaves the background black
  }
}

// A terrain whose background is its frames: each repeats over the screen and scrolls as
// the terrain says; a frame that does not load shows nothing.
bool TLcfBattleScene::LoadTerrainFrames() {
  for (auto& frame : terrainFrames_) frame->Configure({});
  const TLcfGroundItem* terrain = Setup.Terrain > 0 ? links_.dataBase.Terrain.Find(Setup.Terrain) : nullptr;
  // Only a terrain whose BackgroundKind is 1 uses frames; any other kind falls back to the named
  // backdrop.
  if (!terrain || terrain->BackgroundKind != 1) return false;
  struct TFrame {
    const std::string& file;
    bool shown, scrollX, scrollY;
    int32_t speedX, speedY;
  };
  const TFrame frames[] = {
      {terrain->FrameAFile, true, terrain->FrameAScrollX != 0, terrain->FrameAScrollY != 0, terrain->FrameASpeedX,
       terrain->FrameASpeedY},
      {terrain->FrameBFile, terrain->FrameBEnabled != 0, terrain->FrameBScrollX != 0, terrain->FrameBScrollY != 0,
       terrain->FrameBSpeedX, terrain->FrameBSpeedY}};
  for (size_t i = 0; i < terrainFrames_.size(); ++i) {
    const TFrame& f = frames[i];
    // Frame A is shown whenever it names a file; frame B is shown only when it is enabled.
    if (!f.shown || f.file.empty() || !links_.loadPictures) continue;
    TPanoramaSettings settings;
    settings.name = f.file;
    settings.folder = kFrameFolder;
    settings.enabled = true;
    settings.repeatX = settings.repeatY = true;
    settings.autoX = f.scrollX;
    settings.autoY = f.scrollY;
    settings.speedX = f.speedX;
    settings.speedY = f.speedY;
    settings.transparent = i > 0;  // frame B lies over frame A
    settings.followsMap = false;
    TLcfgPanorama& frame = *terrainFrames_[i];
    frame.Configure(settings);
    try {
      frame.LoadImage();
    } catch (const std::exception&) {
      // A frame that fails to load is reset to empty settings, and the function still returns
      // true, so no backdrop file is loaded in its place.
      frame.Configure({});
    }
  }
  return true;
}

// The troop, then the party, where the battle's condition and terrain put them.
void TLcfBattleScene::PlaceBattlers() {
  situation_ = TPlacementSituation{condition_, Setup.Formation,
                                   Setup.Terrain > 0 ? links_.dataBase.Terrain.Find(Setup.Terrain) : nullptr};
  // The monsters' automatic placement is chosen from the situation before the troop is set up.
  monsterServices_.autoPlace = MonsterAutoPlace(situation_);
  troop_.SetUpTroop(Setup.TroopId, situation_.condition, Setup.FirstStrike);
  condition_ = situation_.condition;
  TPartyPlacement& placement = partyPlacement_;
  placement = {};
  placement.situation = situation_;
  // A Placement value of 1 in the battle system selects automatic party placement.
  placement.automatic = links_.dataBase.BattleSystem.Placement == 1;
  placement.firstStrike = Setup.FirstStrike;
  placement.partyAuto = autoBattle_;
  // Each placed hero gets a fresh action, is marked present, and has its picture loaded for
  // drawing.
  placement.setUpHero = [this](TLcfgPlayerItem& hero, bool) {
    hero.Action.Reset();
    hero.Present = 1;
    // Armour that puts conditions on its wearer puts its battle-only ones on now.
    hero.ApplyArmourConditions();
    drawing_.LoadHero(hero);
  };
  PlaceParty(Party(), placement);
  // The ids placed now are kept so that PlaceNewMembers can spot a member who joins later.
  placedHeroes_ = MemberIds();
}

std::array<int32_t, 4> TLcfBattleScene::MemberIds() {
  // Empty slots stay 0.
  std::array<int32_t, 4> ids{};
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (const TLcfgPlayerItem* hero = Hero(slot)) ids[static_cast<size_t>(slot)] = hero->Index;
  }
  return ids;
}

// A member a script brought into the party takes its place among the others.
void TLcfBattleScene::PlaceNewMembers() {
  const std::array<int32_t, 4> ids = MemberIds();
  // When the same members remain, or one leaves, only the record is updated. The party is placed
  // again only when a nonzero id that was not placed before appears.
  if (ids == placedHeroes_) return;
  const bool joined = std::any_of(ids.begin(), ids.end(), [this](int32_t id) {
    return id > 0 && std::find(placedHeroes_.begin(), placedHeroes_.end(), id) == placedHeroes_.end();
  });
  placedHeroes_ = ids;
  if (joined) ReplaceParty(Party(), troop_, partyPlacement_);
}

void TLcfBattleScene::OpenPartyCommand() {
  // eventCheckDue_ makes a later quiet frame also run the after-action pages.
  eventCheckDue_ = true;
  RunBattleEvents(nullptr, evBattleStart);
  windows_->OpenPartyCommand();
  inputState_ = isPartyCommand;
}

// --- Frames ---------------------------------------------------------------------------------

void TLcfBattleScene::Update() {
  try {
    // The battle starts on its first Update, from whatever Setup holds by then.
    if (!started_) Start();
    Frame();
  } catch (const ELcfBattleEnd&) {
    // The battle is over; the next scene takes the next frame.
  }
}

void TLcfBattleScene::RunWholeFrame() {
  RunNestedFrame([this] { Frame(); });
}

void TLcfBattleScene::BattleWait(int32_t minFrames, int32_t maxFrames) {
  // Waits between minFrames and maxFrames frames. With BattleWait(10, 30), holding Decision or
  // Shift ends the wait after the 10th frame; otherwise it runs all 30.
  for (int32_t frame = 0; frame < maxFrames; ++frame) {
    RunWholeFrame();
    const bool skip = context_.input.IsHeld(TGameButton::Decision) || context_.input.IsHeld(TGameButton::Shift);
    if (frame + 1 >= minFrames && skip) break;
  }
  // While Cancel stays held, the battle keeps running frames with inputPaused_ set, so Frame skips
  // the window update. The flush then drops the held presses.
  inputPaused_ = true;
  while (context_.input.IsHeld(TGameButton::Cancel)) RunWholeFrame();
  inputPaused_ = false;
  context_.input.Flush();
}

void TLcfBattleScene::WaitForAnimations() {
  while (AnimationPlaying()) RunWholeFrame();
}

// Advances the screen, the troop, each present hero's motion and both animation players by one
// frame. The effect callbacks let an animation timing play a sound or the monster attack sound,
// flash the map's screen, or start a fixed shake.
void TLcfBattleScene::StepEffects() {
  links_.play.World().Screen().Update();
  troop_.StepFrame();
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    TLcfgPlayerItem* hero = Hero(slot);
    if (hero && hero->Present) StepHeroMotion(*hero, *motionHost_);
  }
  TLcfgScreen& screen = links_.play.World().Screen();
  using TPlayer = TBattleAnimationPlayer;
  const TPlayer::TEffects effects{
      [this](const std::string& path, const TLcfSound& sound) {
        if (!path.empty()) context_.system.PlaySound(sound);
      },
      [this] { PlaySound(TSystemSoundKind::MonsterAttack); },
      [&screen](const TLcfAnimationGraphic::TFlash& flash) {
        screen.StartFlash(flash.red, flash.green, flash.blue, flash.strength, 0, 0);
      },
      [&screen] { screen.StartShake(TPlayer::kShakePower, TPlayer::kShakeSpeed, TPlayer::kShakeFrames, 0); }};
  monsterAnimation_.Step(TroopBattlers(), effects);
  partyAnimation_.Step(PartyBattlers(), effects);
}

bool TLcfBattleScene::EventsRunning() const { return scripter_->IsRunning(); }

void TLcfBattleScene::Frame() {
  // New members are placed first, so this frame's gauges and drawing already include them.
  PlaceNewMembers();
  StepEffects();
  if (phase_ == phFighting) {
    // Once the party is down nothing else runs. With endCountdown_ at 60, the defeat sequence
    // starts on the 60th frame, when the count falls to 0.
    if (partyDown_) {
      if (--endCountdown_ < 1) DefeatSequence();
      return;
    }
    // Victory waits for the same countdown, but the frame goes on, so events and windows keep
    // updating meanwhile.
    if (troopDown_ && --endCountdown_ <= 0) VictorySequence();
    CheckEndConditions();
    if (!EventsRunning() && !links_.play.Messages().Shown() && !inputPaused_) UpdateWindows();
  }
  if (!EventsRunning()) windows_->messages.Update();
  links_.play.Messages().Update();
  // Battle event commands run only while a page is active.
  if (EventsRunning()) scripter_->RunBattle();
  // A pending after-action check waits until no animation plays and no events are executing.
  if (eventCheckDue_ && !AnimationPlaying() && !eventsExecuting_) {
    eventCheckDue_ = false;
    RunBattleEvents(nullptr, evAfterAction);
  }
  for (auto& frame : terrainFrames_) frame->Update();
  // Timers that run in battle end it when they run out.
  TLcfgPartyInfo& party = Party();
  if (party.Timer1InBattle || party.Timer2InBattle) {
    // Only a timer that runs out now ends the battle: one that ran out before, and was
    // left at 0, would end every later battle at once.
    const bool running1 = party.Timer1InBattle && party.Timer1Running;
    const bool running2 = party.Timer2InBattle && party.Timer2Running;
    party.TickTimers();
    if ((running1 && party.TimerSeconds(0) <= 0) || (running2 && party.TimerSeconds(1) <= 0)) EndBattle(etTimer);
  }
  // The debug scene opens only in test play, when a runner is set and the key callback reports the
  // key held.
  if (links_.play.testPlay && runDebugScene && links_.play.debugKeyHeld()) runDebugScene();
  // No command is handled while the battle is not fighting, while events are executing, or while a
  // choice is underway.
  if (phase_ != phFighting || eventsExecuting_ || choosing_) return;
  switch (inputState_) {
    case isPartyCommand: HandlePartyCommand(); break;
    case isGauges:
      // A pending return request closes the gauge windows and goes back to the party command
      // instead of acting this frame.
      if (std::exchange(returnRequested_, false)) {
        SlideWindows(false);
        OpenPartyCommand();
        break;
      }
      ExecuteNextAction();
      break;
    case isHeroCommand: ExecuteNextAction(); break;
    case isEscaping:
      // BattleWait runs Frame nested, and those frames also see isEscaping. The exchange lets only
      // the first of them carry out the escape.
      if (std::exchange(escapeUnderway_, true)) break;  // the frames of its own wait
      for (TLcfgUnitItem* hero : PartyBattlers()) hero->Action.Reset();
      PlaySound(TSystemSoundKind::Escape);
      BattleWait(10, 30);
      // EndBattle throws, so nothing after it runs.
      EndBattle(etEscape);
  }
}

// --- End conditions and gauges ----------------------------------------------------------------

void TLcfBattleScene::CheckEndConditions() {
  if (phase_ != phFighting || partyDown_ || troopDown_) return;
  const std::vector<TLcfgUnitItem*> party = PartyBattlers();
  // An empty party, or one with no member present, ends the battle as an escape. EndBattle throws,
  // so the checks below do not run in that case.
  if (party.empty() || std::none_of(party.begin(), party.end(), [](TLcfgUnitItem* h) { return h->Present != 0; })) {
    EndBattle(etEscape);
  }
  // When every member is permanently down, the countdown starts and the troop is not checked this
  // time.
  if (std::all_of(party.begin(), party.end(), [](TLcfgUnitItem* h) { return PermanentlyDown(*h); })) {
    partyDown_ = true;
    endCountdown_ = kEndCountdownFrames;
    return;
  }
  if (troop_.AliveCount() == 0) {
    troopDown_ = true;
    endCountdown_ = kEndCountdownFrames;
    windows_->monsters.RefreshList();
  }
}

// Gauges stop on the party command and while any animation plays. With BattleTimeMode 0 they also
// run while heroes choose commands; any other mode runs them only in the gauge state.
bool TLcfBattleScene::GaugesMayRun() const {
  return inputState_ != isPartyCommand && !AnimationPlaying() &&
         (context_.system.BattleTimeMode == 0 || inputState_ == isGauges);
}

// share is the sum of the present agilities times 100, divided by the battler's agility plus 1,
// and the step is kGaugeMax divided by share, capped at kGaugeMax. With a sum of 300 and an
// agility of 49, share is 300*100/50 = 600 and the step is kGaugeMax/600 in integer division. A
// share of 0 gives a full step.
int32_t TLcfBattleScene::GaugeStep(const TLcfgUnitItem& battler, int64_t agilitySum) const {
  const int64_t share = agilitySum * 100 / (int64_t{battler.Agility()} + 1);
  return share > 0 ? static_cast<int32_t>(std::min<int64_t>(kGaugeMax, kGaugeMax / share)) : kGaugeMax;
}

void TLcfBattleScene::RunGauges() {
  if (phase_ != phFighting || partyDown_) return;
  // The agility sum counts only the heroes and monsters that are present.
  int64_t sum = 0;
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    if (hero->Present) sum += hero->Agility();
  }
  for (int32_t i = 0; i < troop_.Count(); ++i) {
    if (troop_.ItemAt(i)->Present) sum += troop_.ItemAt(i)->Agility();
  }
  const std::vector<TLcfgUnitItem*> party = PartyBattlers();
  for (size_t slot = 0; slot < party.size(); ++slot) {
    TLcfgUnitItem& hero = *party[slot];
    // Heroes that cannot act, or are already acting, neither fill their gauge nor join the waiting
    // list.
    if (!hero.CanAct() || hero.ActingState != 0) continue;
    if (GaugesMayRun()) hero.Gauge += GaugeStep(hero, sum);
    // A full gauge is clamped, and the slot joins waitingHeroes_ only once. While the party's
    // animation plays the slot is not added, and a later frame adds it.
    if (hero.Gauge > kGaugeMax) {
      hero.Gauge = kGaugeMax;
      if (!partyAnimation_.Playing() &&
          std::find(waitingHeroes_.begin(), waitingHeroes_.end(), static_cast<int32_t>(slot)) == waitingHeroes_.end()) {
        waitingHeroes_.push_back(static_cast<int32_t>(slot));
      }
    }
  }
  // Monsters move only while no animation plays. Once monsters may act, the first one whose gauge
  // is over full is queued and the loop stops, so at most one monster is queued per frame. The
  // gauge is checked before it fills, so a monster that crosses full acts on a later frame.
  if (!AnimationPlaying()) {
    for (int32_t i = 0; i < troop_.Count(); ++i) {
      TLcfgMonsterItem& monster = *troop_.ItemAt(i);
      if (!monster.Alive()) continue;
      if (monster.Gauge > kGaugeMax && monstersMayAct_) {
        monster.Gauge = 0;
        monster.ActingState = 1;
        QueueBattler(monster);
        break;
      }
      if (monster.ActingState == 0 && GaugesMayRun()) monster.Gauge += GaugeStep(monster, sum);
    }
  }
  // Slots beyond the party, and slots whose hero can no longer act, leave the waiting list.
  std::erase_if(waitingHeroes_, [&party](int32_t slot) {
    return slot >= static_cast<int32_t>(party.size()) || !party[static_cast<size_t>(slot)]->CanAct();
  });
}

// --- Battle events ----------------------------------------------------------------------------

void TLcfBattleScene::RunBattleEvents(TLcfgUnitItem* battler, int32_t trigger) {
  const bool messageShown = battleMessageShown_ || links_.play.Messages().Shown();
  // After-action checks are skipped while a page runs or waits, or while any message is shown.
  if (trigger == evAfterAction && (EventsRunning() || scripter_->IsWaiting() || messageShown)) return;
  // A call made from inside the loop below returns at once, so battle pages never nest.
  if (eventsExecuting_) return;
  CheckEndConditions();
  eventsExecuting_ = true;
  // The guard clears eventsExecuting_ on every exit, including the ELcfBattleEnd thrown below or
  // by EndBattle.
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{eventsExecuting_};
  // Before-action checks test turn conditions, after-action checks test states, and any other
  // trigger tests every condition.
  const int32_t check = trigger == evBeforeAction ? bpTurns : trigger == evAfterAction ? bpStates : bpAll;
  // Pages run one after another until none can start. Before each one, the loop waits for the
  // running page and any message to finish, stops the battle if a page moved to the game over
  // scene, and checks the end conditions again.
  for (;;) {
    while (EventsRunning() || links_.play.Messages().Shown()) RunWholeFrame();
    if (context_.system.SceneIndex == kSceneGameOver) throw ELcfBattleEnd{};
    CheckEndConditions();
    if (!scripter_->TryStartBattlePage(check, battler)) break;
  }
}

// --- Waits and messages -------------------------------------------------------------------------

void TLcfBattleScene::ClearMessages() {
  battleMessageShown_ = false;
  windows_->messages.Close();
}

// Shows one line in the battle message window for a BattleWait of minFrames to maxFrames, then
// closes it. battleMessageShown_ holds back after-action pages meanwhile.
void TLcfBattleScene::ShowMessage(const std::string& text, int32_t minFrames, int32_t maxFrames) {
  battleMessageShown_ = true;
  windows_->messages.ClearMessages();
  windows_->messages.SetMessageLine(0, text);
  BattleWait(minFrames, maxFrames);
  ClearMessages();
}

void TLcfBattleScene::ShowPoolAndWait() {
  TFieldMessages& messages = links_.play.Messages();
  TLcfMessagePool& pool = messages.Pool();
  TLcfMessageWindow& window = messages.Window();
  // Runs until the field message pool is empty and its window is gone. Whenever lines remain and
  // the window is absent or in closing state 1, the window opens and is filled; a fill that
  // returns false starts closing it.
  while (pool.Count() > 0 || window.Exists()) {
    if (pool.Count() > 0 && (!window.Exists() || window.ClosingState() == 1)) {
      messages.Open(false);
      if (!pool.FillWindow(window)) window.StartClose();
    }
    RunWholeFrame();
  }
}

void TLcfBattleScene::PlaySound(TSystemSoundKind kind) { context_.system.PlaySystemSound(kind); }

// --- The end ------------------------------------------------------------------------------------

void TLcfBattleScene::VictorySequence() {
  // The phase leaves phFighting first, so the nested frames of the waits below skip the fighting
  // logic.
  phase_ = phVictory;
  context_.system.PlaySystemMusic(TSystemMusicKind::Victory);
  BattleWait(30, 30);
  ClearMessages();
  int64_t exp = 0, gold = 0;
  std::vector<int32_t> drops;
  for (int32_t i = 0; i < troop_.Count(); ++i) {
    const TLcfgMonsterItem& monster = *troop_.ItemAt(i);
    // Only monsters still present count, so those that fled give nothing; negative experience or
    // gold counts as 0.
    if (!monster.Present) continue;
    exp += std::max(0, monster.Exp());
    gold += std::max(0, monster.Gold());
    // A drop must name an item in the database, and it succeeds when DropChance is at least the
    // value drawn by Random(100).
    if (monster.DropItem() > 0 && links_.dataBase.Items.Find(monster.DropItem()) &&
        monster.DropChance() >= context_.random.Random(100)) {
      drops.push_back(monster.DropItem());
    }
  }
  // The totals are summed in 64 bits and capped at kMaxExperience and kMaxGold before they are
  // narrowed.
  const int32_t totalExp = static_cast<int32_t>(std::min<int64_t>(exp, kMaxExperience));
  const int32_t totalGold = static_cast<int32_t>(std::min<int64_t>(gold, TLcfgPartyInfo::kMaxGold));
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  TLcfMessagePool& pool = links_.play.Messages().Pool();
  pool.Add(terms.Term(tmVictory) + "\\|");
  if (totalExp > 0) pool.Add(std::to_string(totalExp) + "\001" + terms.Term(tmExpReceived) + "\\.");
  if (totalGold > 0) {
    pool.Add(terms.Term(tmGoldReceivedBefore) + "\001" + std::to_string(totalGold) + terms.Term(tmCurrency) +
             terms.Term(tmGoldReceivedAfter) + "\\.");
  }
  for (int32_t item : drops) pool.Add(links_.dataBase.Items.ById(item).Name + terms.Term(tmItemReceived) + "\\.");
  // The first wait shows the victory lines. Experience then goes only to heroes with HP left, and
  // the second wait shows whatever the pool holds after that; gold and drops are added last.
  ShowPoolAndWait();
  for (TLcfgUnitItem* battler : PartyBattlers()) {
    // Party battlers come from the party slots as TLcfgPlayerItem pointers, which the cast relies
    // on.
    if (battler->Hp > 0) static_cast<TLcfgPlayerItem*>(battler)->GainExp(totalExp, true);
  }
  ShowPoolAndWait();
  Party().GainGold(totalGold);
  for (int32_t item : drops) Party().AddItem(item, 1);
  EndBattle(etVictory);
}

void TLcfBattleScene::DefeatSequence() {
  // As in victory, the phase changes first so the nested waits do not run fighting logic.
  phase_ = phDefeat;
  context_.system.PlaySystemMusic(TSystemMusicKind::GameOver);
  BattleWait(60, 60);
  ClearMessages();
  links_.play.Messages().Pool().Add(links_.dataBase.Terms.Term(tmDefeat));
  ShowPoolAndWait();
  EndBattle(etDefeat);
}

void TLcfBattleScene::EndBattle(int32_t type) {
  // Writes the result type to the caller's cell, when one was given, before anything else.
  if (Setup.ResultCell) *Setup.ResultCell = static_cast<uint8_t>(type);
  for (TLcfgUnitItem* hero : PartyBattlers()) hero->BattleReset();
  TLcfgSystem& system = context_.system;
  EraseScreen(system.Transition(TTransitionKind::BattleEndErase));
  phase_ = phEnded;
  started_ = false;
  actionQueue_.clear();
  waitingHeroes_.clear();
  ResetScreenEffects(false);
  windows_->CloseAll();
  drawing_.ForgetBattle();
  // A battle test waits 30 frames and moves to the game over scene, without counting the battle or
  // going back to the field.
  if (BattleTest) {
    BattleWait(30, 30);
    system.SceneIndex = kSceneGameOver;
    throw ELcfBattleEnd{};
  }
  // Defeat means game over unless Setup allows defeat. When defeat is not allowed, an event battle
  // always ends the game, and any other battle ends it only when DefeatAction is 0.
  const bool gameOver = type == etDefeat && !Setup.DefeatAllowed &&
                        (Setup.EventBattle || links_.dataBase.BattleSystem.DefeatAction == 0);
  if (gameOver) {
    system.PlaySystemMusic(TSystemMusicKind::GameOver);
    system.SceneIndex = kSceneGameOver;
    throw ELcfBattleEnd{};
  }
  TLcfgPartyInfo& party = Party();
  party.CountBattle();
  if (type == etVictory) party.CountVictory();
  if (type == etEscape) party.CountEscape();
  if (type == etDefeat) party.CountDefeat();
  // Map event pages are refreshed before the scene index returns to the field.
  TLcfgEvent(links_.play.World().Map()).RefreshPages();
  system.SceneIndex = kSceneField;
  // Off the battle, armour no longer holds the conditions that last only a battle.
  const int32_t conditions = links_.dataBase.Conditions.Count();
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    for (int32_t id = 1; id <= conditions; ++id) {
      const TLcfStatusItem* condition = links_.dataBase.Conditions.Find(id);
      // Every condition whose Persistence is 0 is removed from each party battler that has it.
      if (condition && condition->Persistence == 0 && hero->HasCondition(id)) hero->RemoveCondition(id);
    }
  }
  // A defeat outside an event battle that did not end the game can teleport the party and call a
  // common event, as the battle system sets.
  if (type == etDefeat && !Setup.EventBattle) {
    const TLcfBattle& rules = links_.dataBase.BattleSystem;
    if (rules.DefeatTeleport) links_.play.RequestTeleport(rules.DefeatMapId, rules.DefeatX, rules.DefeatY, rules.DefeatDirection);
    if (rules.DefeatCommonEvent > 0) CallCommonEventById(links_.play.Interpreter(), rules.DefeatCommonEvent);
  }
  // The field's music from before the battle resumes with no fade-in.
  system.MusicBeforeBattle.FadeIn = 0;
  system.PlayMusic(system.MusicBeforeBattle);
  if (links_.backToMap) links_.backToMap();
  throw ELcfBattleEnd{};
}

// --- Commands ---------------------------------------------------------------------------------

void TLcfBattleScene::ForcePartyFlight() {
  endCountdown_ = 100;
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    // Heroes with HP left show the escape motion; Frame then carries out the escape through the
    // isEscaping state.
    if (hero->Hp > 0) ShowHeroMotion(*hero, hmEscape);
  }
  inputState_ = isEscaping;
}

void TLcfBattleScene::ForceMonsterFlight(int32_t position) {
  for (int32_t i = 0; i < troop_.Count(); ++i) {
    TLcfgMonsterItem& monster = *troop_.ItemAt(i);
    // A position of 0 or more makes that one living monster flee. A negative position makes every
    // living monster that can act flee.
    if ((position >= 0 && i != position) || !monster.Alive() || (position < 0 && !monster.CanAct())) continue;
    monster.Present = 0;
    monster.VanishFrames = TLcfgMonsterItem::kVanishFrames;
  }
  PlaySound(TSystemSoundKind::Escape);
  CheckEndConditions();
}

void TLcfBattleScene::ChangeBackdrop(const std::string& name) {
  Setup.BackdropName = name;
  // The terrain is cleared so that LoadBackdrop uses the named file instead of terrain frames.
  Setup.Terrain = 0;
  LoadBackdrop();
}

void TLcfBattleScene::ShowBattleAnimation(int32_t animationId, int32_t target, bool partySide) {
  StartAnimation(animationId, partySide ? partyAnimation_ : monsterAnimation_, target, false);
}

void TLcfBattleScene::StartAnimation(int32_t animationId, TBattleAnimationPlayer& player, int32_t target, bool mirrored) {
  player.Start(links_.dataBase.BattleAnimations.Find(animationId), animationId, target, mirrored);
}

int32_t TLcfBattleScene::AnimationFrames(int32_t animationId) const {
  const TLcfAnimationItem* animation = links_.dataBase.BattleAnimations.Find(animationId);
  // Returns 0 for an id the database does not have.
  return animation ? animation->Frames.Count() : 0;
}

// --- Drawing ------------------------------------------------------------------------------------

void TLcfBattleScene::Draw() {
  TVesperBoard& screen = context_.draw.Screen();
  // Draws back to front: the backdrop, the battlers in BattlerOrder, both animations, the popups,
  // the map's weather, then the windows.
  screen.Clear();
  DrawBackdrop(screen);
  const TLcfgScreen& effects = links_.play.World().Screen();
  TBattleView view;
  view.shakeX = effects.ShakeX;
  view.shakeY = effects.ShakeY;
  view.toneRed = effects.Tint(0);
  view.toneGreen = effects.Tint(1);
  view.toneBlue = effects.Tint(2);
  view.toneSaturation = effects.Tint(3);
  view.flashRed = effects.FlashRed;
  view.flashGreen = effects.FlashGreen;
  view.flashBlue = effects.FlashBlue;
  view.flashStrength = effects.FlashStrength();
  const std::vector<TOrder> order = BattlerOrder(troop_, Party());
  for (const TOrder& o : order) drawing_.DrawBattler(screen, o, view);
  monsterAnimation_.Draw(screen, TroopBattlers());
  partyAnimation_.Draw(screen, PartyBattlers());
  for (const TOrder& o : order) drawing_.DrawPopup(screen, o, view);
  links_.play.World().Screen().DrawWeather(screen);  // the rain or fog of the map goes on over the battle
  DrawWindows(screen);
}

void TLcfBattleScene::DrawBackdrop(TVesperBoard& screen) {
  const TLcfgScreen& effects = links_.play.World().Screen();
  if (terrainBackground_) {
    constexpr int32_t kCell = 16;
    // The 16-pixel cells run from row -1 to 15 and from column -1 to 20, one cell beyond each
    // side. Because the remainder of the shake lies between -15 and 15, no edge is left uncovered.
    const int32_t dx = effects.ShakeX % kCell, dy = effects.ShakeY % kCell;
    for (auto& frame : terrainFrames_) {
      effects.ApplyTo(frame->Sheet());
      for (int32_t row = -1; row <= 15; ++row) {
        for (int32_t column = -1; column <= 20; ++column) {
          frame->DrawCell(screen, kCell * column + dx, kCell * row + dy, effects.ShakeX, effects.ShakeY);
        }
      }
    }
    return;
  }
  // A backdrop that did not load has no width and is not drawn, which leaves the cleared screen.
  if (backdrop_.Width() <= 0) return;
  effects.ApplyTo(backdrop_);
  screen.Blit(effects.ShakeX, effects.ShakeY, backdrop_.Bounds(), backdrop_);
}



// The board goes unused; the windows draw from the state they are given.
void TLcfBattleScene::DrawWindows(TVesperBoard&) {
  TBattleDrawState state;
  state.targetSelecting = targetSelecting_;
  state.messageWindow = &links_.play.Messages().Window();
  state.ShowTimersOf(Party());
  state.frameOverlay = links_.dataBase.System.ShowFrame != 0;
  windows_->Draw(state);
}
