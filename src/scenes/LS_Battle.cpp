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
#include "scenes/LS_Field.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"
#include "world/LGD_Event.h"
#include "world/LGD_Screen.h"
#include "battle/LGD_HeroMotion.h"
#include "gamegfx/GR_System.h"

namespace {

constexpr int32_t kEndCountdownFrames = 60;
constexpr int32_t kMonsterFlashFrames = 10;
constexpr int32_t kSelfDestructCollapseFrames = 20;
constexpr int32_t kMonsterAttackAnimation = 1;

// The fixed texts monsters show for their basic actions.
const char* const kBasicTexts[] = {"", "Double Attack", "Defend", "Observe Battle", "Charge Up", "Self-Destruct",
                                   "Escape", "", ""};

enum TBasic : uint8_t {
  bkAttack = 0,
  bkDoubleAttack = 1,
  bkDefend = 2,
  bkObserve = 3,
  bkCharge = 4,
  bkSelfDestruct = 5,
  bkEscape = 6,
  bkNothing = 7,
  bkChangeRow = 8,
};

// A hero whose action starts no motion is done with it at once; no motion would release it.
void FinishWithoutMotion(TLcfgUnitItem& battler) {
  if (battler.IsHero()) battler.ActingState = 0;
}

// A hero's pose starts afresh; monsters have no motions.
void ShowHeroMotion(TLcfgUnitItem& battler, uint8_t motion) {
  if (!battler.IsHero()) return;
  battler.Motion = motion;
  battler.AnimCounter = 0;
}

bool IsBasic(const TLcfgUnitActItem& action, uint8_t kind) {
  return action.Kind == TLcfgUnitActItem::akBasic && action.BasicKind == kind;
}

// Out of the fight for good: no HP, or a restriction-1 condition that never wears off.
bool PermanentlyDown(const TLcfgUnitItem& battler) { return battler.Hp <= 0 || battler.Incapacitated(); }

}  // namespace

// --- What the battle's parts ask of the scene ---------------------------------------------------

class TLcfBattleScene::TMotionHost : public THeroMotionHost {
 public:
  explicit TMotionHost(TLcfBattleScene& scene) : s_(scene) {}
  bool AnimationPlaying(bool monsterSide) const override {
    return (monsterSide ? s_.monsterAnimation_ : s_.partyAnimation_).Playing();
  }
  void PlayAnimation(int32_t animationId, bool monsterSide, int32_t target, bool mirrored) override {
    const TLcfAnimationItem* animation = s_.links_.dataBase.BattleAnimations.Find(animationId);
    (monsterSide ? s_.monsterAnimation_ : s_.partyAnimation_).Start(animation, animationId, target, mirrored);
  }
  void LandStrike(TLcfgPlayerItem& hero, int32_t hand, int32_t turnTarget) override { s_.LandStrike(hero, hand, turnTarget); }
  void ApplySkill(TLcfgPlayerItem& hero) override { s_.ApplyHeroSkill(hero); }
  void RunActionEvents(TLcfgPlayerItem& hero) override { s_.RunBattleEvents(&hero, evAfterAction); }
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
  int32_t Phase() const override { return s_.Phase; }
  bool CanEscape() const override { return s_.Setup.CanEscape; }
  TBattleCondition Condition() const override { return s_.condition_; }
  int32_t PartySize() const override { return s_.Party().MemberCount; }
  bool HeroAlive(int32_t slot) const override {
    const TLcfgPlayerItem* hero = s_.Party().MemberAt(slot);
    return hero && hero->Alive();
  }
  int32_t TroopSize() const override { return s_.troop_.Count(); }
  TBattlerSpot Monster(int32_t position) const override {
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
  int32_t InputState() const override { return s_.InputState; }
  std::vector<int32_t> WaitingHeroes() const override { return s_.WaitingHeroes; }
  bool OnAuto(int32_t slot) const override {
    const TLcfgPlayerItem* hero = s_.Party().MemberAt(slot);
    return hero && (hero->AutoBattle || s_.AutoBattle);
  }
  bool CanEscapeFromPartyCommand() const override { return s_.CanEscapeFromPartyCommand(); }
  bool CanEscapeAsAction() const override { return s_.CanEscapeAsAction(); }

 private:
  TLcfBattleScene& s_;
};

class TLcfBattleScene::TScriptBattle : public TScripterBattle {
 public:
  explicit TScriptBattle(TLcfBattleScene& scene) : s_(scene) {}
  TLcfgMonster& Troop() override { return s_.troop_; }
  int32_t Condition() const override { return s_.condition_; }
  bool CanEscape() const override { return s_.Setup.CanEscape; }
  const TLcfgUnitItem* ActingBattler() const override { return s_.Acting; }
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

// --- Battle animations ----------------------------------------------------------------------

void TBattleAnimationPlayer::Start(const TLcfAnimationItem* animation, int32_t animationId, int32_t target,
                                   bool mirrored) {
  Stop();
  if (!animation || animationId <= 0) return;
  try {
    graphic_.SetAnimation(animation, mirrored, target == -2);
  } catch (const std::exception&) {
    // A missing cell picture shows nothing; the timing and the sounds still play.
    graphic_.SetAnimation(animation, mirrored, true);
  }
  animationId_ = animationId;
  target_ = target;
  counter_ = 0;
}

void TBattleAnimationPlayer::Stop() {
  animationId_ = 0;
  counter_ = 0;
  target_ = -2;
}

int32_t TBattleAnimationPlayer::Scope() const { return graphic_.Animation() ? graphic_.Animation()->Scope : 0; }
int32_t TBattleAnimationPlayer::Position() const { return graphic_.Animation() ? graphic_.Animation()->Position : 0; }

void TBattleAnimationPlayer::Step(const TEffects& effects) {
  if (!Playing()) return;
  const int32_t frames = std::max(graphic_.FrameCount(), target_ == -2 ? graphic_.SoundOnlyLength() : 0);
  if (counter_ % 2 == 0) {
    const int32_t frame = counter_ / 2;
    if (effects.playSound) graphic_.PlayTimingSounds(frame, effects.playSound);
    const TLcfAnimationGraphic::TFlash target = graphic_.TargetFlash(frame);
    if (target.strength > 0 && effects.targetFlash) effects.targetFlash(target);
    const TLcfAnimationGraphic::TFlash screen = graphic_.ScreenFlash(frame);
    if (screen.strength > 0 && effects.screenFlash) effects.screenFlash(screen);
    if (graphic_.ShakeKind(frame) != 0 && effects.shake) effects.shake(graphic_.ShakeKind(frame));
  }
  if (++counter_ >= 2 * frames) Stop();
}

// --- Set-up ---------------------------------------------------------------------------------

TLcfBattleScene::TLcfBattleScene(TGameContext& context, const TBattleLinks& links)
    : TLcfScene(context),
      links_(links),
      troop_(links.field.UnitWorld(), monsterServices_),
      monsterAnimation_(links.assets),
      partyAnimation_(links.assets),
      soundAnimation_(links.assets),
      windowServices_(context.system, links.dataBase),
      windowData_{links.dataBase, links.field.PartyInfo(), links.field.Heroes()},
      windowModel_(std::make_unique<TWindowModel>(*this)),
      motionHost_(std::make_unique<TMotionHost>(*this)),
      scriptBattle_(std::make_unique<TScriptBattle>(*this)),
      scripts_{links.field.World(), {}},
      drawing_(links.assets, troop_, links.field.PartyInfo()) {
  windows_ = std::make_unique<TBattleWindows>(WindowContextOf(context, windowServices_), windowData_, *windowModel_);
  for (auto& frame : terrainFrames_) frame = std::make_unique<TLcfgPanorama>(links.assets, links.field.World().Map());
  scripter_ = std::make_unique<TLcfgBattleScripter>(scripts_);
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

TLcfgPartyInfo& TLcfBattleScene::Party() { return links_.field.PartyInfo(); }

TLcfgPlayerItem* TLcfBattleScene::Hero(int32_t slot) { return Party().MemberAt(slot); }

int32_t TLcfBattleScene::SlotOfHero(int32_t heroId) {
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (const TLcfgPlayerItem* hero = Hero(slot); hero && hero->Index == heroId) return slot;
  }
  return -1;
}

// The flash and the shake belong to the battle; a tint the map was given stays.
void TLcfBattleScene::ResetScreenEffects() {
  TLcfgScreen& screen = links_.field.World().Screen();
  screen.StopFlash();
  screen.StopShake();
}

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

void TLcfBattleScene::Reset() {
  TLcfScene::Reset();
  Setup = {};
  Started = false;
  Phase = phEnded;
  troop_.Clear();
  rules_.reset();
  monsterAnimation_.Stop();
  partyAnimation_.Stop();
  ActionQueue.clear();
  WaitingHeroes.clear();
  Acting = nullptr;
  windows_->CloseAll();
  scripter_->Clear();
  drawing_.ForgetBattle();
}

void TLcfBattleScene::Start() {
  Started = true;
  InputState = isPartyCommand;
  Phase = phFighting;
  EndCountdown = 0;
  PartyDown = TroopDown = MonstersMayAct = EventCheckDue = InputPaused = AutoBattle = EventsExecuting = false;
  choosing_ = returnRequested_ = escapeUnderway_ = false;
  CommandHeroSlot = -1;
  WaitingHeroes.clear();
  ActionQueue.clear();
  Acting = nullptr;
  castingCost_ = {};
  monsterAnimation_.Stop();
  partyAnimation_.Stop();
  TLcfBattle& battleSystem = links_.dataBase.BattleSystem;
  if (battleSystem.BattleType == blTraditional) battleSystem.WindowsTransparent = 0;
  windows_->CloseAll();
  ClearMessages();
  // The battle's scripts reach what the field's do, and the battle itself.
  scripts_.hooks = links_.field.Scripts().hooks;
  scripts_.hooks.battle = scriptBattle_.get();
  scripter_->Clear();
  drawing_.ForgetBattle();
  drawing_.SetSystemGraphic(links_.loadPictures ? &context_.system.Graphic() : nullptr,
                            links_.dataBase.Terms.Term(tmMiss));

  // A condition the battle does not know (a battle test's argument, say) is a normal
  // battle, as the start-battle command reads one.
  const bool knownCondition = Setup.Condition >= bcNone && Setup.Condition <= bcPincer;
  condition_ = knownCondition ? static_cast<TBattleCondition>(Setup.Condition) : bcNone;
  LoadBackdrop();
  if (condition_ == bcBackAttack || condition_ == bcPincer) Setup.FirstStrike = false;
  PlaceBattlers();
  rules_ = std::make_unique<TBattleRules>(
      links_.field.UnitWorld(), condition_,
      TBattleCueSink{[this](TBattleCue cue, const TLcfgUnitItem& battler) { Cue(cue, battler); }});
  Party().ResetTurns();
  for (TLcfgUnitItem* battler : PartyBattlers()) battler->OwnTurns = 0;
  troop_.ResetTurns();
  ResetScreenEffects();
  EscapeChance = TBattleRules::EscapeChance(Party().AverageAgility(), troop_.AverageAgility());

  ShowScreen(context_.system.Transition(TTransitionKind::BattleStartShow));
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  if (!terms.Term(tmBattleStart).empty()) ShowMessage(terms.Term(tmBattleStart), 10, 80);
  const bool surprise = condition_ == bcInitiative || condition_ == bcSurround || (Setup.FirstStrike && condition_ == bcNone);
  if (surprise) ShowMessage(terms.Term(tmSurpriseAttack), 30, 70);
  else if (condition_ != bcNone) BattleWait(30, 70);
  SetHeroFacings(Party(), troop_, condition_);
  SetFacings(troop_, Party(), condition_);
  OpenPartyCommand();
  // Monsters whose gauges fill may act from here on: not during the opening.
  MonstersMayAct = true;
}

void TLcfBattleScene::LoadBackdrop() {
  backdrop_.Clear();
  terrainBackground_ = LoadTerrainFrames();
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
      frame.Configure({});
    }
  }
  return true;
}

// The troop, then the party, where the battle's condition and terrain put them.
void TLcfBattleScene::PlaceBattlers() {
  situation_ = TPlacementSituation{condition_, Setup.Formation,
                                   Setup.Terrain > 0 ? links_.dataBase.Terrain.Find(Setup.Terrain) : nullptr};
  monsterServices_.autoPlace = MonsterAutoPlace(situation_);
  troop_.SetUpTroop(Setup.TroopId, situation_.condition, Setup.FirstStrike);
  condition_ = situation_.condition;
  TPartyPlacement& placement = partyPlacement_;
  placement = {};
  placement.situation = situation_;
  placement.automatic = links_.dataBase.BattleSystem.Placement == 1;
  placement.firstStrike = Setup.FirstStrike;
  placement.partyAuto = AutoBattle;
  placement.setUpHero = [this](TLcfgPlayerItem& hero, bool) {
    hero.Action.Reset();
    hero.Present = 1;
    // Armour that puts conditions on its wearer puts its battle-only ones on now.
    hero.ApplyArmourConditions();
    drawing_.LoadHero(hero);
  };
  PlaceParty(Party(), placement);
  placedHeroes_ = MemberIds();
}

std::array<int32_t, 4> TLcfBattleScene::MemberIds() {
  std::array<int32_t, 4> ids{};
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (const TLcfgPlayerItem* hero = Hero(slot)) ids[static_cast<size_t>(slot)] = hero->Index;
  }
  return ids;
}

// A member a script brought into the party takes its place among the others.
void TLcfBattleScene::PlaceNewMembers() {
  const std::array<int32_t, 4> ids = MemberIds();
  if (ids == placedHeroes_) return;
  const bool joined = std::any_of(ids.begin(), ids.end(), [this](int32_t id) {
    return id > 0 && std::find(placedHeroes_.begin(), placedHeroes_.end(), id) == placedHeroes_.end();
  });
  placedHeroes_ = ids;
  if (joined) ReplaceParty(Party(), troop_, partyPlacement_);
}

void TLcfBattleScene::OpenPartyCommand() {
  EventCheckDue = true;
  RunBattleEvents(nullptr, evBattleStart);
  windows_->OpenPartyCommand();
  InputState = isPartyCommand;
}

// --- Frames ---------------------------------------------------------------------------------

void TLcfBattleScene::Update() {
  try {
    if (!Started) Start();
    Frame();
  } catch (const ELcfBattleEnd&) {
    // The battle is over; the next scene takes the next frame.
  }
}

void TLcfBattleScene::RunWholeFrame() {
  context_.input.Poll();
  ++context_.system.FrameCounter;
  Frame();
  IdleFrame();
}

void TLcfBattleScene::BattleWait(int32_t minFrames, int32_t maxFrames) {
  for (int32_t frame = 0; frame < maxFrames; ++frame) {
    RunWholeFrame();
    const bool skip = context_.input.IsHeld(TGameButton::Decision) || context_.input.IsHeld(TGameButton::Shift);
    if (frame + 1 >= minFrames && skip) break;
  }
  InputPaused = true;
  while (context_.input.IsHeld(TGameButton::Cancel)) RunWholeFrame();
  InputPaused = false;
  context_.input.Flush();
}

void TLcfBattleScene::WaitForAnimations() {
  while (AnimationPlaying()) RunWholeFrame();
}

void TLcfBattleScene::StepEffects() {
  links_.field.World().Screen().Update();
  troop_.StepFrame();
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    TLcfgPlayerItem* hero = Hero(slot);
    if (hero && hero->Present) StepHeroMotion(*hero, *motionHost_);
  }
  TLcfgScreen& screen = links_.field.World().Screen();
  TBattleAnimationPlayer::TEffects effects{
      [this](const std::string& path, const TLcfSound& sound) {
        if (!path.empty()) context_.system.PlaySound(sound);
      },
      {},
      [&screen](const TLcfAnimationGraphic::TFlash& flash) {
        screen.StartFlash(flash.red, flash.green, flash.blue, flash.strength, 4, 0);
      },
      [&screen](int32_t) { screen.StartShake(4, 4, 8, 0); }};
  monsterAnimation_.Step(effects);
  partyAnimation_.Step(effects);
}

bool TLcfBattleScene::EventsRunning() const { return scripter_->IsRunning(); }

void TLcfBattleScene::Frame() {
  PlaceNewMembers();
  StepEffects();
  if (Phase == phFighting) {
    if (PartyDown) {
      if (--EndCountdown < 1) DefeatSequence();
      return;
    }
    if (TroopDown && --EndCountdown <= 0) VictorySequence();
    CheckEndConditions();
    if (!EventsRunning() && !links_.field.Messages().Shown() && !InputPaused) UpdateWindows();
  }
  if (!EventsRunning()) windows_->messages.Update();
  links_.field.Messages().Update();
  if (EventsRunning()) scripter_->RunBattle();
  if (EventCheckDue && !AnimationPlaying() && !EventsExecuting) {
    EventCheckDue = false;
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
  if (links_.field.testPlay && runDebugScene && links_.field.debugKeyHeld()) runDebugScene();
  if (Phase != phFighting || EventsExecuting || choosing_) return;
  switch (InputState) {
    case isPartyCommand: HandlePartyCommand(); break;
    case isGauges:
      if (std::exchange(returnRequested_, false)) {
        SlideWindows(false);
        OpenPartyCommand();
        break;
      }
      ExecuteNextAction();
      break;
    case isHeroCommand: ExecuteNextAction(); break;
    case isEscaping:
      if (std::exchange(escapeUnderway_, true)) break;  // the frames of its own wait
      for (TLcfgUnitItem* hero : PartyBattlers()) hero->Action.Reset();
      PlaySound(TSystemSoundKind::Escape);
      BattleWait(10, 30);
      EndBattle(etEscape);
  }
}

// The windows take their input in the battle's order; the status window runs the gauges
// and says which hero takes a command.
void TLcfBattleScene::UpdateWindows() {
  TBattleWindows& w = *windows_;
  w.monsters.Update();
  w.heroCommand.Update();
  w.status.Update();
  RunGauges();
  if (!choosing_) {
    QueueAutomaticHeroes();
    if (w.status.IsOpen() && Phase == phFighting && !PartyDown && !EventsRunning()) {
      CarryOut(w.status.SelectHero(w.heroCommand.CursorActive()));
    }
  }
  w.partyCommand.Update();
  w.skills.Update();
  w.items.Update();
  w.heroTarget.Update();
  if (!choosing_ && Phase == phFighting) HandleHeroCommand();
}

// --- End conditions and gauges ----------------------------------------------------------------

void TLcfBattleScene::CheckEndConditions() {
  if (Phase != phFighting || PartyDown || TroopDown) return;
  const std::vector<TLcfgUnitItem*> party = PartyBattlers();
  if (party.empty() || std::none_of(party.begin(), party.end(), [](TLcfgUnitItem* h) { return h->Present != 0; })) {
    EndBattle(etEscape);
  }
  if (std::all_of(party.begin(), party.end(), [](TLcfgUnitItem* h) { return PermanentlyDown(*h); })) {
    PartyDown = true;
    EndCountdown = kEndCountdownFrames;
    return;
  }
  if (troop_.AliveCount() == 0) {
    TroopDown = true;
    EndCountdown = kEndCountdownFrames;
    windows_->monsters.RefreshList();
  }
}

bool TLcfBattleScene::GaugesMayRun() const {
  return InputState != isPartyCommand && !AnimationPlaying() &&
         (context_.system.BattleTimeMode == 0 || InputState == isGauges);
}

int32_t TLcfBattleScene::GaugeStep(const TLcfgUnitItem& battler, int64_t agilitySum) const {
  const int64_t share = agilitySum * 100 / (int64_t{battler.Agility()} + 1);
  return share > 0 ? static_cast<int32_t>(std::min<int64_t>(kGaugeMax, kGaugeMax / share)) : kGaugeMax;
}

void TLcfBattleScene::RunGauges() {
  if (Phase != phFighting || PartyDown) return;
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
    if (!hero.CanAct() || hero.ActingState != 0) continue;
    if (GaugesMayRun()) hero.Gauge += GaugeStep(hero, sum);
    if (hero.Gauge > kGaugeMax) {
      hero.Gauge = kGaugeMax;
      if (!partyAnimation_.Playing() &&
          std::find(WaitingHeroes.begin(), WaitingHeroes.end(), static_cast<int32_t>(slot)) == WaitingHeroes.end()) {
        WaitingHeroes.push_back(static_cast<int32_t>(slot));
      }
    }
  }
  if (!AnimationPlaying()) {
    for (int32_t i = 0; i < troop_.Count(); ++i) {
      TLcfgMonsterItem& monster = *troop_.ItemAt(i);
      if (!monster.Alive()) continue;
      if (monster.Gauge > kGaugeMax && MonstersMayAct) {
        monster.Gauge = 0;
        monster.ActingState = 1;
        QueueBattler(monster);
        break;
      }
      if (monster.ActingState == 0 && GaugesMayRun()) monster.Gauge += GaugeStep(monster, sum);
    }
  }
  std::erase_if(WaitingHeroes, [&party](int32_t slot) {
    return slot >= static_cast<int32_t>(party.size()) || !party[static_cast<size_t>(slot)]->CanAct();
  });
}

// Heroes that fight on their own take no command: auto battle, or a condition that makes
// them strike at random.
void TLcfBattleScene::QueueAutomaticHeroes() {
  for (size_t i = 0; i < WaitingHeroes.size();) {
    TLcfgPlayerItem* hero = Hero(WaitingHeroes[i]);
    const bool automatic = hero && (hero->AutoBattle || AutoBattle || hero->AttacksAtRandom() || hero->AttacksAlliesAtRandom());
    if (!automatic || (CommandHeroSlot == WaitingHeroes[i] && windows_->heroCommand.CursorActive())) {
      ++i;
      continue;
    }
    hero->Action.Reset();
    hero->Action.Kind = TLcfgUnitActItem::akAuto;
    QueueBattler(*hero);  // leaves the waiting list
  }
}

void TLcfBattleScene::CarryOut(const THeroSelection& selection) {
  if (selection.returnToPartyCommand) {
    returnRequested_ = true;
    return;
  }
  if (selection.takenSlot >= 0) GiveCommand(selection.takenSlot);
  if (selection.previewCommand) windows_->PreviewCommand();
  if (selection.commandInput && InputState != isEscaping) InputState = isHeroCommand;
}

void TLcfBattleScene::GiveCommand(int32_t slot) {
  CommandHeroSlot = slot;
  windows_->GiveCommand(slot);
  if (InputState != isEscaping) InputState = isHeroCommand;
}

void TLcfBattleScene::SlideWindows(bool out) {
  if (links_.dataBase.BattleSystem.BattleType == blTraditional) return;
  for (const TSlideStep& step : out ? SlideOutSteps() : SlideInSteps()) {
    windows_->ApplySlide(step);
    RunWholeFrame();
  }
  context_.input.Flush();
}

void TLcfBattleScene::HandlePartyCommand() {
  if (links_.dataBase.BattleSystem.BattleType == blTraditional) {
    InputState = isGauges;  // the traditional layout has no party command
    return;
  }
  TLcfWindow& window = windows_->partyCommand;
  if (!window.CursorActive() || !context_.input.IsTriggered(TGameButton::Decision)) return;
  switch (window.CursorIndex()) {
    case 0:
    case 1: {
      AutoBattle = window.CursorIndex() == 1;
      windowServices_.PlaySound(TSystemSound::Decision);
      window.SetCursorActive(false);
      SlideWindows(true);
      windows_->status.SetCursorActive(true);
      InputState = isGauges;
      break;
    }
    default:
      if (!CanEscapeFromPartyCommand()) {
        windowServices_.PlaySound(TSystemSound::Buzzer);
        break;
      }
      window.SetCursorActive(false);
      EscapeFromPartyCommand();
  }
}

// --- Hero commands -------------------------------------------------------------------------------

bool TLcfBattleScene::CanEscapeAsAction() const { return Setup.CanEscape && condition_ <= bcSurround; }

// A hero may not leave the row that faces the enemy when fewer than two stand in it.
bool TLcfBattleScene::RowChangeRefused(const TLcfgPlayerItem& hero) const {
  const int32_t facingRow = condition_ == bcBackAttack ? 1 : 0;
  if (hero.Row != facingRow) return false;
  int32_t inRow = 0;
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    const TLcfgPlayerItem* member = links_.field.PartyInfo().MemberAt(slot);
    if (member && member->Row == facingRow) ++inRow;
  }
  return inRow < 2;
}

void TLcfBattleScene::HandleHeroCommand() {
  TLcfCommandWindow2& window = windows_->heroCommand;
  if (!window.CursorActive() || !window.IsOpen()) return;
  TLcfgPlayerItem* hero = Hero(CommandHeroSlot);
  if (!hero || hero->Index != window.HeroId()) return;
  if (context_.input.IsTriggered(TGameButton::Cancel)) {
    if (links_.dataBase.BattleSystem.BattleType != blTraditional) {
      windows_->CancelCommand();
      InputState = isGauges;
    }
    return;
  }
  if (!context_.input.IsTriggered(TGameButton::Decision)) return;
  const int32_t index = window.CursorIndex();
  TLcfgUnitActItem& action = hero->Action;
  action.Reset();
  if (window.IsRowEntry(index)) {
    if (RowChangeRefused(*hero)) {
      windowServices_.PlaySound(TSystemSound::Buzzer);
      return;
    }
    windowServices_.PlaySound(TSystemSound::Decision);
    action.Kind = TLcfgUnitActItem::akBasic;
    action.BasicKind = bkChangeRow;
    CompleteCommand(*hero, 0);
    return;
  }
  const int32_t commandId = window.CommandAt(index);
  const TLcfBattleCMDItem* command = links_.dataBase.BattleSystem.Commands.Find(commandId);
  const int32_t type = command ? command->Type : 0;
  switch (type) {
    case 0:  // attack
      windowServices_.PlaySound(TSystemSound::Decision);
      action.Kind = TLcfgUnitActItem::akBasic;
      action.BasicKind = bkAttack;
      if (ChooseMonsterTarget(*hero)) CompleteCommand(*hero, commandId);
      return;
    case 3:  // defend
      windowServices_.PlaySound(TSystemSound::Decision);
      action.Kind = TLcfgUnitActItem::akBasic;
      action.BasicKind = bkDefend;
      CompleteCommand(*hero, commandId);
      return;
    case 4: {  // item
      windowServices_.PlaySound(TSystemSound::Decision);
      TLcfItemWindow& items = windows_->items;
      items.OpenItems(hero->Index);
      const int32_t itemId = ChooseFromList(items, [&items, hero] {
        const int32_t id = items.CurrentItem();
        return id > 0 && hero->CanUseItem(id) ? id : 0;
      });
      if (itemId <= 0) return;
      action.Kind = TLcfgUnitActItem::akItem;
      action.ItemId = itemId;
      const TLcfItemItem& item = links_.dataBase.Items.ById(itemId);
      const TLcfSkillItem* skill = item.Kind == TItemKind::Medicine ? nullptr : links_.dataBase.Skills.Find(item.SkillId);
      TSkillScope scope = item.EntireParty ? TSkillScope::AllAllies : TSkillScope::OneAlly;
      if (skill) scope = skill->Scope;
      if (item.Kind == TItemKind::Switch) scope = TSkillScope::Self;
      if (ChooseCommandTarget(*hero, scope)) CompleteCommand(*hero, commandId);
      return;
    }
    case 5:  // escape
      if (!CanEscapeAsAction()) {
        windowServices_.PlaySound(TSystemSound::Buzzer);
        return;
      }
      windowServices_.PlaySound(TSystemSound::Decision);
      ShowHeroMotion(*hero, hmEscape);
      action.Kind = TLcfgUnitActItem::akBasic;
      action.BasicKind = bkEscape;
      CompleteCommand(*hero, commandId);
      return;
    default: {  // skills, of every kind or of the command's own group
      windowServices_.PlaySound(TSystemSound::Decision);
      TLcfSkillWindow& skills = windows_->skills;
      skills.OpenSkills(hero->Index, commandId);
      const int32_t skillId = ChooseFromList(skills, [&skills, hero] {
        const int32_t id = skills.CurrentSkill();
        return id > 0 && hero->CanUseSkill(id) ? id : 0;
      });
      if (skillId <= 0) return;
      action.Kind = TLcfgUnitActItem::akSkill;
      action.SkillId = skillId;
      if (ChooseCommandTarget(*hero, links_.dataBase.Skills.ById(skillId).Scope)) CompleteCommand(*hero, commandId);
    }
  }
}

bool TLcfBattleScene::ChooseCommandTarget(TLcfgPlayerItem& hero, TSkillScope scope) {
  TLcfgUnitActItem& action = hero.Action;
  switch (scope) {
    case TSkillScope::OneEnemy: return ChooseMonsterTarget(hero);
    case TSkillScope::AllEnemies: action.TargetKind = TLcfgUnitActItem::atAllMonsters; return true;
    case TSkillScope::Self:
      action.TargetKind = TLcfgUnitActItem::atOneHero;
      action.TargetIndex = SlotOfHero(hero.Index);
      return true;
    case TSkillScope::OneAlly: return ChooseHeroTarget(hero);
    default: action.TargetKind = TLcfgUnitActItem::atAllHeroes; return true;
  }
}

// Runs frames of the battle until Decision picks what `chosen` gives (0 refuses it with
// the buzzer) or Cancel leaves; the window closes either way.
int32_t TLcfBattleScene::ChooseFromList(TLcfWindow& window, const std::function<int32_t()>& chosen) {
  choosing_ = true;
  context_.input.Flush();
  int32_t result = 0;
  for (;;) {
    context_.input.Poll();
    ++context_.system.FrameCounter;
    Frame();
    if (context_.input.IsTriggered(TGameButton::Decision)) {
      result = chosen();
      if (result > 0) break;
      windowServices_.PlaySound(TSystemSound::Buzzer);
    } else if (context_.input.IsTriggered(TGameButton::Cancel)) {
      windowServices_.PlaySound(TSystemSound::Cancel);
      break;
    }
    IdleFrame();
  }
  window.Close();
  choosing_ = false;
  context_.input.Flush();
  return result;
}

// Runs frames of the battle while a target list is open: true on Decision over an entry
// (`valid`), false on Cancel (after `cancel`).
bool TLcfBattleScene::ChooseTarget(const std::function<bool()>& valid, const std::function<void()>& cancel) {
  choosing_ = true;
  context_.input.Flush();
  bool chosen = false;
  for (;;) {
    context_.input.Poll();
    ++context_.system.FrameCounter;
    Frame();
    if (context_.input.IsTriggered(TGameButton::Decision) && valid()) {
      chosen = true;
      break;
    }
    if (context_.input.IsTriggered(TGameButton::Cancel)) {
      windowServices_.PlaySound(TSystemSound::Cancel);
      cancel();
      break;
    }
    IdleFrame();
  }
  choosing_ = false;
  context_.input.Flush();
  if (chosen) windowServices_.PlaySound(TSystemSound::Decision);
  return chosen;
}

bool TLcfBattleScene::ChooseMonsterTarget(TLcfgPlayerItem& hero) {
  windows_->BeginMonsterTarget();
  TargetSelecting = true;
  const bool chosen = ChooseTarget([this] { return windows_->monsters.SelectedMonster() >= 0; },
                                   [this] { windows_->CancelMonsterTarget(); });
  TargetSelecting = false;
  if (!chosen) return false;
  hero.Action.TargetKind = TLcfgUnitActItem::atOneMonster;
  hero.Action.TargetIndex = windows_->FinishMonsterTarget();
  return true;
}

bool TLcfBattleScene::ChooseHeroTarget(TLcfgPlayerItem& hero) {
  windows_->BeginHeroTarget();
  if (!ChooseTarget([this] { return windows_->heroTarget.CursorSlot() >= 0; }, [this] { windows_->CancelHeroTarget(); })) {
    return false;
  }
  hero.Action.TargetKind = TLcfgUnitActItem::atOneHero;
  hero.Action.TargetIndex = windows_->FinishHeroTarget();
  return true;
}

void TLcfBattleScene::CompleteCommand(TLcfgPlayerItem& hero, int32_t commandId) {
  if (commandId > 0) hero.LastCommand = commandId;
  windows_->AfterCommand();
  windows_->heroCommand.SetCursorActive(false);
  QueueBattler(hero);
  windows_->CloseCommand();
  CommandHeroSlot = -1;
  if (InputState != isEscaping) InputState = isGauges;
}

void TLcfBattleScene::QueueBattler(TLcfgUnitItem& battler) {
  Party().NextTurn();
  ++battler.OwnTurns;
  if (battler.IsMonster()) {
    battler.ChooseAction();
    if (battler.Present) ActionQueue.push_back(&battler);
  } else {
    auto& hero = static_cast<TLcfgPlayerItem&>(battler);
    if (hero.Action.Kind == TLcfgUnitActItem::akAuto || hero.Action.Kind == TLcfgUnitActItem::akNone) {
      ChooseOwnAction(hero);
    }
    ActionQueue.push_back(&hero);
    const int32_t slot = SlotOfHero(hero.Index);
    std::erase(WaitingHeroes, slot);
    hero.Gauge = 0;
    hero.ActingState = 1;
  }
  scripter_->ClearPageDone();
}

// A hero on auto battle or out of its own control chooses by the auto battle rules; a
// monster by its action table.
void TLcfBattleScene::ChooseOwnAction(TLcfgUnitItem& battler) {
  if (!battler.IsHero()) {
    battler.ChooseAction();
    return;
  }
  auto& hero = static_cast<TLcfgPlayerItem&>(battler);
  std::vector<int32_t> skills;
  for (int32_t i = 0; i < hero.KnownSkillCount(); ++i) skills.push_back(hero.SkillAt(i));
  rules_->ChooseAutoAction(hero, skills, PartyBattlers(), TroopBattlers());
}

// --- Actions ----------------------------------------------------------------------------------

void TLcfBattleScene::ExecuteNextAction() {
  // The frames an action waits through must not start the next one.
  if (Acting || PartyDown || TroopDown || ActionQueue.empty()) return;
  TLcfgUnitItem* battler = ActionQueue.front();
  RunBattleEvents(battler, evBeforeAction);
  if (ActionQueue.empty() || ActionQueue.front() != battler) return;
  std::array<int32_t, TLcfgPartyInfo::kMaxMembers> strongest{};
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (const TLcfgPlayerItem* hero = Hero(slot)) strongest[static_cast<size_t>(slot)] = hero->StrongestCondition();
  }
  if (!ExecuteAction(*battler)) return;
  if (battler->IsMonster()) {
    RunBattleEvents(battler, evAfterAction);
    // A defending battler keeps its stance until its next turn, or defending would guard
    // nothing once the action has been carried out.
    if (!IsBasic(battler->Action, bkEscape) && !IsBasic(battler->Action, bkDefend)) battler->Action.Reset();
    battler->ActingState = 0;
  }
  // A hero keeps its action while its motion acts it out; its next command replaces it.
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    TLcfgPlayerItem* hero = Hero(slot);
    if (hero && hero->StrongestCondition() != strongest[static_cast<size_t>(slot)] && hero->ActingState != 2) {
      RefreshHeroPose(*hero);
    }
  }
  EventCheckDue = true;
  std::erase(ActionQueue, battler);
  CheckEndConditions();
}

bool TLcfBattleScene::ActionCancelled(TLcfgUnitItem& battler) {
  const TLcfgUnitActItem& action = battler.Action;
  if (action.Kind == TLcfgUnitActItem::akSkill && !battler.CanUseSkill(action.SkillId)) return true;
  if (action.Kind == TLcfgUnitActItem::akItem && !Party().HasItem(action.ItemId)) return true;
  if (action.TargetKind == TLcfgUnitActItem::atOneHero && action.TargetIndex >= Party().MemberCount) return true;
  return false;
}

bool TLcfBattleScene::ExecuteAction(TLcfgUnitItem& battler) {
  if (AnimationPlaying()) return false;
  for (TLcfgUnitItem* other : PartyBattlers()) {
    if (other == &battler || other->ActingState != 2) continue;
    // A hero that fell in the middle of its action lets go of it.
    if (PermanentlyDown(*other)) {
      other->ActingState = 0;
      continue;
    }
    return false;
  }
  if (battler.IsHero()) {
    if (SlotOfHero(battler.Index) < 0 || PermanentlyDown(battler)) {
      battler.ActingState = 0;
      return true;
    }
  } else if (Setup.FirstStrike) {
    return true;
  }
  if (ActionCancelled(battler)) {
    battler.ActingState = 0;
    EventCheckDue = true;
    return true;
  }
  if (battler.IsMonster() && battler.Action.Kind == TLcfgUnitActItem::akSkill &&
      battler.Action.TargetKind == TLcfgUnitActItem::atOneMonster) {
    const TLcfSkillItem* skill = links_.dataBase.Skills.Find(battler.Action.SkillId);
    const int32_t position = battler.Action.TargetIndex;
    if (!skill || position < 0 || position >= troop_.Count() || !troop_.ItemAt(position)->IsValidSkillTarget(*skill)) {
      return true;
    }
  }
  if (battler.Action.Kind == TLcfgUnitActItem::akAuto || battler.AttacksAtRandom() || battler.AttacksAlliesAtRandom()) {
    ChooseOwnAction(battler);
  }
  rules_->AgeAfterAction(battler, PartyBattlers(), TroopBattlers());
  if (battler.Action.Kind == TLcfgUnitActItem::akNone) {
    battler.ActingState = 0;
    return true;
  }
  if (battler.IsMonster()) {
    battler.FlashRed = battler.FlashGreen = battler.FlashBlue = 31;
    battler.FlashLevel = 10;
    battler.FlashFrames = kMonsterFlashFrames;
  }
  Acting = &battler;
  battler.ActingState = 2;
  struct TDone {
    TLcfgUnitItem*& acting;
    ~TDone() { acting = nullptr; }
  } done{Acting};
  Dispatch(battler);
  Setup.FirstStrike = false;
  if (battler.Action.SwitchOnId > 0) context_.system.SetSwitch(battler.Action.SwitchOnId, true);
  if (battler.Action.SwitchOffId > 0) context_.system.SetSwitch(battler.Action.SwitchOffId, false);
  return true;
}

void TLcfBattleScene::Dispatch(TLcfgUnitItem& battler) {
  switch (battler.Action.Kind) {
    case TLcfgUnitActItem::akBasic: BasicAction(battler); break;
    case TLcfgUnitActItem::akSkill: SkillAction(battler, battler.Action.SkillId, true); break;
    case TLcfgUnitActItem::akTransform: Transform(battler); break;
    case TLcfgUnitActItem::akItem: ItemAction(battler); break;
    default: battler.ActingState = 0;
  }
}

void TLcfBattleScene::BasicAction(TLcfgUnitItem& battler) {
  const uint8_t kind = battler.Action.BasicKind;
  if (battler.IsMonster() && kind < std::size(kBasicTexts) && *kBasicTexts[kind] != '\0') {
    ShowMessage(battler.GetName() + ": " + kBasicTexts[kind], 10, 30);
  }
  switch (kind) {
    case bkAttack:
    case bkDoubleAttack:
      if (battler.IsHero()) HeroAttack(static_cast<TLcfgPlayerItem&>(battler));
      else MonsterAttack(static_cast<TLcfgMonsterItem&>(battler));
      break;
    case bkDefend:
      ShowHeroMotion(battler, hmDefend);
      break;
    case bkCharge: battler.Charged = 1; break;
    case bkSelfDestruct: {
      auto& monster = static_cast<TLcfgMonsterItem&>(battler);
      std::vector<TLcfgUnitItem*> heroes;
      for (TLcfgUnitItem* hero : PartyBattlers()) {
        if (hero->Alive()) heroes.push_back(hero);
      }
      rules_->SelfDestruct(monster, heroes);  // the monster leaves with its collapse sound
      monster.CollapseFrames = kSelfDestructCollapseFrames;
      break;
    }
    case bkEscape:
      if (battler.IsHero()) {
        HeroEscape(battler);
      } else if (condition_ == bcSurround) {
        battler.Action.BasicKind = bkNothing;
      } else {
        auto& monster = static_cast<TLcfgMonsterItem&>(battler);
        monster.Present = 0;
        monster.VanishFrames = TLcfgMonsterItem::kVanishFrames;
        PlaySound(TSystemSoundKind::Escape);
      }
      break;
    case bkChangeRow:
      if (battler.IsHero()) battler.RequestedRow = battler.Row == 0 ? 1 : 0;
      ShowHeroMotion(battler, hmRowChange);
      break;
    case bkNothing:
      ShowHeroMotion(battler, hmNothing);
      break;
    default: break;
  }
}

std::vector<TLcfgUnitItem*> TLcfBattleScene::Targets(const TLcfgUnitItem& battler) {
  const TLcfgUnitActItem& action = battler.Action;
  const bool heroSide = action.TargetKind == TLcfgUnitActItem::atOneHero || action.TargetKind == TLcfgUnitActItem::atAllHeroes;
  const std::vector<TLcfgUnitItem*> side = heroSide ? PartyBattlers() : TroopBattlers();
  switch (action.TargetKind) {
    case TLcfgUnitActItem::atOneHero:
    case TLcfgUnitActItem::atOneMonster: {
      const int32_t index = action.TargetIndex;
      if (index < 0 || index >= static_cast<int32_t>(side.size())) return {};
      return {side[static_cast<size_t>(index)]};
    }
    case TLcfgUnitActItem::atAllHeroes:
    case TLcfgUnitActItem::atAllMonsters: {
      std::vector<TLcfgUnitItem*> present;
      for (TLcfgUnitItem* b : side) {
        if (b->Present) present.push_back(b);
      }
      return present;
    }
    default: return {};
  }
}

void TLcfBattleScene::PlayOnTargets(int32_t animationId, const TLcfgUnitItem& battler, bool waitForIt) {
  const TLcfAnimationItem* animation = links_.dataBase.BattleAnimations.Find(animationId);
  if (!animation) return;
  const TLcfgUnitActItem& action = battler.Action;
  const bool partySide = action.TargetKind == TLcfgUnitActItem::atOneHero ||
                         action.TargetKind == TLcfgUnitActItem::atAllHeroes ||
                         action.TargetKind == TLcfgUnitActItem::atNone;
  int32_t target = -2;
  if (action.TargetKind == TLcfgUnitActItem::atOneHero || action.TargetKind == TLcfgUnitActItem::atOneMonster) {
    target = action.TargetIndex;
  } else if (action.TargetKind != TLcfgUnitActItem::atNone) {
    target = -1;
  }
  (partySide ? partyAnimation_ : monsterAnimation_).Start(animation, animationId, target, battler.Facing == 1);
  if (waitForIt) WaitForAnimations();
}

// The hero walks, strikes and returns; each strike lands when its motion says so.
void TLcfBattleScene::HeroAttack(TLcfgPlayerItem& hero) { StartHeroMotion(hero, *motionHost_); }

void TLcfBattleScene::LandStrike(TLcfgPlayerItem& hero, int32_t hand, int32_t turnTarget) {
  const TLcfItemItem* weapon = HandWeapon(hero, hand);
  if (weapon && weapon->SpCost > 0) {
    hero.LoseSp(hero.HalvesSpCost() ? (weapon->SpCost + 1) / 2 : weapon->SpCost);
  }
  std::vector<TLcfgUnitItem*> targets;
  if (turnTarget >= 0) {
    const std::vector<TLcfgUnitItem*> side = hero.AttacksAlliesAtRandom() ? PartyBattlers() : TroopBattlers();
    if (turnTarget < static_cast<int32_t>(side.size())) targets.push_back(side[static_cast<size_t>(turnTarget)]);
  } else {
    TLcfgUnitActItem& action = hero.Action;
    if (action.TargetKind == TLcfgUnitActItem::atOneMonster || action.TargetKind == TLcfgUnitActItem::atOneHero) {
      const std::vector<TLcfgUnitItem*> side =
          action.TargetKind == TLcfgUnitActItem::atOneHero ? PartyBattlers() : TroopBattlers();
      const int32_t index = TBattleRules::RechooseTarget(side, action.TargetIndex);
      if (index < 0) return;
      action.TargetIndex = index;
    }
    targets = Targets(hero);
  }
  // The strike is the hand's alone: its weapon's attack, agility, hit rate and effects.
  struct TStrike {
    TLcfgPlayerItem& hero;
    TBattleRules& rules;
    ~TStrike() {
      hero.StrikingHand = -1;
      rules.oneHandSingleTarget = false;
    }
  } strike{hero, *rules_};
  hero.StrikingHand = hand;
  const bool oneTarget = hero.Action.TargetKind == TLcfgUnitActItem::atOneMonster ||
                         hero.Action.TargetKind == TLcfgUnitActItem::atOneHero;
  rules_->oneHandSingleTarget = targets.size() == 1 && (turnTarget >= 0 || oneTarget);
  for (TLcfgUnitItem* target : targets) {
    if (target->Alive()) rules_->PhysicalHit(hero, *target);
  }
}

void TLcfBattleScene::MonsterAttack(TLcfgMonsterItem& monster) {
  const int32_t hits = IsBasic(monster.Action, bkDoubleAttack) ? 2 : 1;
  for (int32_t hit = 0; hit < hits; ++hit) {
    if (monster.Action.TargetKind == TLcfgUnitActItem::atOneHero) {
      const int32_t index = TBattleRules::RechooseTarget(PartyBattlers(), monster.Action.TargetIndex);
      if (index < 0) return;
      if (hit > 0 && index != monster.Action.TargetIndex) return;  // the second hit only while the target lives
      monster.Action.TargetIndex = index;
    }
    PlayOnTargets(kMonsterAttackAnimation, monster, true);
    PlaySound(TSystemSoundKind::MonsterAttack);
    for (TLcfgUnitItem* target : Targets(monster)) {
      if (target->Alive()) rules_->PhysicalHit(monster, *target);
    }
  }
}

void TLcfBattleScene::SkillAction(TLcfgUnitItem& battler, int32_t skillId, bool paysSp) {
  const TLcfSkillItem* skill = links_.dataBase.Skills.Find(skillId);
  if (!skill) {
    FinishWithoutMotion(battler);
    return;
  }
  ShowMessage(battler.GetName() + ": " + skill->Name, 20, 30);
  const int32_t cost = paysSp ? battler.SpCostOf(*skill) : 0;
  const bool castsThroughMotion = battler.IsHero() && skill->IsNormal();
  if (!castsThroughMotion) battler.LoseSp(cost);
  if (skill->Type == TSkillType::Switch) {
    context_.system.SetSwitch(skill->SwitchId, true);
    context_.system.PlaySound(skill->SoundEffect);
    FinishWithoutMotion(battler);
    RunBattleEvents(&battler, evAfterAction);
    return;
  }
  if (!skill->IsNormal()) {
    FinishWithoutMotion(battler);
    return;
  }
  if (skill->Scope == TSkillScope::OneEnemy) {
    const std::vector<TLcfgUnitItem*> side = battler.IsHero() ? TroopBattlers() : PartyBattlers();
    const int32_t index = TBattleRules::RechooseTarget(side, battler.Action.TargetIndex);
    if (index >= 0) battler.Action.TargetIndex = index;
  }
  if (battler.IsHero()) {
    // The hero casts through its motion: the effect comes at the pose's moment.
    auto& hero = static_cast<TLcfgPlayerItem&>(battler);
    const auto slot = static_cast<size_t>(std::max(0, SlotOfHero(hero.Index)));
    castingSkill_[slot] = skillId;
    castingCost_[slot] = cost;
    StartHeroMotion(hero, *motionHost_);
    PlayOnTargets(skill->Animation, battler, false);
    return;
  }
  PlayOnTargets(skill->Animation, battler, true);
  SkillEffect(battler, *skill);
}

void TLcfBattleScene::ApplyHeroSkill(TLcfgPlayerItem& hero) {
  const int32_t slot = SlotOfHero(hero.Index);
  const int32_t skillId = slot >= 0 ? castingSkill_[static_cast<size_t>(slot)] : 0;
  const TLcfSkillItem* skill = links_.dataBase.Skills.Find(skillId > 0 ? skillId : hero.Action.SkillId);
  // The cost falls due at the casting pose's moment, once however often a combo applies it.
  if (slot >= 0) hero.LoseSp(std::exchange(castingCost_[static_cast<size_t>(slot)], 0));
  if (skill) SkillEffect(hero, *skill);
}

// A skill aimed at the other side turns back from a battler that reflects it; then its
// effect on each target.
void TLcfBattleScene::SkillEffect(TLcfgUnitItem& battler, const TLcfSkillItem& skill) {
  const bool enemyScope = skill.Scope == TSkillScope::OneEnemy || skill.Scope == TSkillScope::AllEnemies;
  std::vector<TLcfgUnitItem*> targets = Targets(battler);
  const bool reflected = enemyScope && std::any_of(targets.begin(), targets.end(), [&battler](TLcfgUnitItem* t) {
                           return !t->IsSameKind(battler) && t->Alive() && t->ReflectsSkills();
                         });
  if (reflected) {
    if (skill.Scope == TSkillScope::OneEnemy) {
      targets = {&battler};
    } else {
      targets.clear();
      for (TLcfgUnitItem* b : battler.IsHero() ? PartyBattlers() : TroopBattlers()) {
        if (b->Present) targets.push_back(b);
      }
    }
    const TLcfgUnitActItem saved = battler.Action;
    const bool one = skill.Scope == TSkillScope::OneEnemy;
    battler.Action.TargetKind = battler.IsHero() ? (one ? TLcfgUnitActItem::atOneHero : TLcfgUnitActItem::atAllHeroes)
                                                 : (one ? TLcfgUnitActItem::atOneMonster : TLcfgUnitActItem::atAllMonsters);
    if (one) battler.Action.TargetIndex = battler.IsHero() ? SlotOfHero(battler.Index) : battler.Index - 1;
    PlayOnTargets(skill.Animation, battler, true);
    battler.Action = saved;
  }
  for (TLcfgUnitItem* target : targets) rules_->ApplySkill(battler, *target, skill.Index);
}

void TLcfBattleScene::ItemAction(TLcfgUnitItem& battler) {
  const TLcfItemItem* item = links_.dataBase.Items.Find(battler.Action.ItemId);
  if (!item) {
    FinishWithoutMotion(battler);
    return;
  }
  const bool speaksAsSkill = item->UseSkillMessage != 0;
  ShowHeroMotion(battler, hmItem);
  if (!(item->Kind == TItemKind::Special && speaksAsSkill)) ShowMessage(battler.GetName() + ": " + item->Name, 10, 40);
  if (item->Kind == TItemKind::Medicine) {
    std::vector<TLcfgPlayerItem*> heroes;
    for (TLcfgUnitItem* target : Targets(battler)) {
      if (target->IsHero()) heroes.push_back(static_cast<TLcfgPlayerItem*>(target));
    }
    rules_->UseMedicine(item->Index, heroes);
    return;
  }
  if (item->Kind == TItemKind::Switch) {
    Party().ConsumeItemUse(item->Index);
    PlaySound(TSystemSoundKind::Item);
    context_.system.SetSwitch(item->SwitchId, true);
    RunBattleEvents(&battler, evAfterAction);
    return;
  }
  const TLcfSkillItem* skill = links_.dataBase.Skills.Find(item->SkillId);
  if (!skill) return;
  if (speaksAsSkill) {
    Party().ConsumeItemUse(item->Index);
    SkillAction(battler, item->SkillId, true);
    return;
  }
  PlayOnTargets(skill->Animation, battler, true);
  rules_->UseSkillItem(battler, item->Index, Targets(battler));
}

void TLcfBattleScene::Transform(TLcfgUnitItem& battler) {
  if (!battler.IsMonster()) return;
  auto& monster = static_cast<TLcfgMonsterItem&>(battler);
  if (!links_.dataBase.Monsters.Find(battler.Action.TransformId)) return;
  ShowMessage(monster.GetName() + links_.dataBase.Terms.Term(tmMonsterTransform), 10, 30);
  monster.Transform(battler.Action.TransformId);
}

void TLcfBattleScene::HeroEscape(TLcfgUnitItem& battler) {
  if (rules_->TryEscape(EscapeChance, Setup.FirstStrike)) {
    for (TLcfgUnitItem* hero : PartyBattlers()) hero->Action.Reset();
    EscapeFromPartyCommand();
    return;
  }
  battler.Action.BasicKind = bkNothing;
  ShowHeroMotion(battler, hmNothing);
  ShowMessage(links_.dataBase.Terms.Term(tmEscapeFailure), 10, 30);
}

bool TLcfBattleScene::CanEscapeFromPartyCommand() const {
  return Setup.CanEscape && links_.field.PartyInfo().TurnCount == 0 &&
         (Setup.FirstStrike || condition_ == bcInitiative || condition_ == bcSurround);
}

void TLcfBattleScene::EscapeFromPartyCommand() {
  PlaySound(TSystemSoundKind::Escape);
  InputState = isEscaping;
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    if (hero->CanAct()) ShowHeroMotion(*hero, hmEscape);
  }
}

// --- Battle events ----------------------------------------------------------------------------

void TLcfBattleScene::RunBattleEvents(TLcfgUnitItem* battler, int32_t trigger) {
  const bool messageShown = battleMessageShown_ || links_.field.Messages().Shown();
  if (trigger == evAfterAction && (EventsRunning() || scripter_->IsWaiting() || messageShown)) return;
  if (EventsExecuting) return;
  CheckEndConditions();
  EventsExecuting = true;
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{EventsExecuting};
  const int32_t check = trigger == evBeforeAction ? bpTurns : trigger == evAfterAction ? bpStates : bpAll;
  for (;;) {
    while (EventsRunning() || links_.field.Messages().Shown()) RunWholeFrame();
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

void TLcfBattleScene::ShowMessage(const std::string& text, int32_t minFrames, int32_t maxFrames) {
  battleMessageShown_ = true;
  windows_->messages.ClearMessages();
  windows_->messages.SetMessageLine(0, text);
  BattleWait(minFrames, maxFrames);
  ClearMessages();
}

void TLcfBattleScene::ShowPoolAndWait() {
  TFieldMessages& messages = links_.field.Messages();
  TLcfMessagePool& pool = messages.Pool();
  TLcfMessageWindow& window = messages.Window();
  while (pool.Count() > 0 || window.Exists()) {
    if (pool.Count() > 0 && (!window.Exists() || window.ClosingState() == 1)) {
      messages.Open(false);
      if (!pool.FillWindow(window)) window.StartClose();
    }
    RunWholeFrame();
  }
}

void TLcfBattleScene::PlaySound(TSystemSoundKind kind) { context_.system.PlaySystemSound(kind); }

void TLcfBattleScene::Cue(TBattleCue cue, const TLcfgUnitItem& target) {
  // The rules hand out the battler they changed; the scene shows it.
  auto& battler = const_cast<TLcfgUnitItem&>(target);
  switch (cue) {
    case TBattleCue::Evasion: PlaySound(TSystemSoundKind::Evade); break;
    case TBattleCue::Miss: ShowMissPopup(battler); break;
    case TBattleCue::Critical: links_.field.World().Screen().StartFlash(28, 28, 28, 20, 8, 0); break;
    case TBattleCue::EnemyHurt:
      PlaySound(TSystemSoundKind::MonsterDamage);
      if (battler.IsMonster()) static_cast<TLcfgMonsterItem&>(battler).BlinkFrames = TLcfgMonsterItem::kBlinkFrames;
      break;
    case TBattleCue::AllyHurt:
      PlaySound(TSystemSoundKind::HeroDamage);
      if (battler.IsHero() && battler.Motion != hmDamage && battler.Hp > 0) {
        battler.SavedMotion = battler.Motion;
        ShowHeroMotion(battler, hmDamage);
      }
      break;
    case TBattleCue::Collapse:
      if (battler.IsMonster()) {
        PlaySound(TSystemSoundKind::MonsterDefeat);
        static_cast<TLcfgMonsterItem&>(battler).CollapseFrames = TLcfgMonsterItem::kCollapseFrames;
      } else {
        RefreshHeroPose(static_cast<TLcfgPlayerItem&>(battler));
      }
      break;
    case TBattleCue::ItemUse: PlaySound(TSystemSoundKind::Item); break;
  }
}

// --- The end ------------------------------------------------------------------------------------

void TLcfBattleScene::VictorySequence() {
  Phase = phVictory;
  context_.system.PlaySystemMusic(TSystemMusicKind::Victory);
  BattleWait(30, 30);
  ClearMessages();
  int64_t exp = 0, gold = 0;
  std::vector<int32_t> drops;
  for (int32_t i = 0; i < troop_.Count(); ++i) {
    const TLcfgMonsterItem& monster = *troop_.ItemAt(i);
    if (!monster.Present) continue;
    exp += std::max(0, monster.Exp());
    gold += std::max(0, monster.Gold());
    if (monster.DropItem() > 0 && links_.dataBase.Items.Find(monster.DropItem()) &&
        monster.DropChance() >= context_.random.Random(100)) {
      drops.push_back(monster.DropItem());
    }
  }
  const int32_t totalExp = static_cast<int32_t>(std::min<int64_t>(exp, kMaxExperience));
  const int32_t totalGold = static_cast<int32_t>(std::min<int64_t>(gold, TLcfgPartyInfo::kMaxGold));
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  TLcfMessagePool& pool = links_.field.Messages().Pool();
  pool.Add(terms.Term(tmVictory) + "\\|");
  if (totalExp > 0) pool.Add(std::to_string(totalExp) + "\001" + terms.Term(tmExpReceived) + "\\.");
  if (totalGold > 0) {
    pool.Add(terms.Term(tmGoldReceivedBefore) + "\001" + std::to_string(totalGold) + terms.Term(tmCurrency) +
             terms.Term(tmGoldReceivedAfter) + "\\.");
  }
  for (int32_t item : drops) pool.Add(links_.dataBase.Items.ById(item).Name + terms.Term(tmItemReceived) + "\\.");
  ShowPoolAndWait();
  for (TLcfgUnitItem* battler : PartyBattlers()) {
    if (battler->Hp > 0) static_cast<TLcfgPlayerItem*>(battler)->GainExp(totalExp, true);
  }
  ShowPoolAndWait();
  Party().GainGold(totalGold);
  for (int32_t item : drops) Party().AddItem(item, 1);
  EndBattle(etVictory);
}

void TLcfBattleScene::DefeatSequence() {
  Phase = phDefeat;
  context_.system.PlaySystemMusic(TSystemMusicKind::GameOver);
  BattleWait(60, 60);
  ClearMessages();
  links_.field.Messages().Pool().Add(links_.dataBase.Terms.Term(tmDefeat));
  ShowPoolAndWait();
  EndBattle(etDefeat);
}

void TLcfBattleScene::EndBattle(int32_t type) {
  if (Setup.ResultCell) *Setup.ResultCell = static_cast<uint8_t>(type);
  for (TLcfgUnitItem* hero : PartyBattlers()) hero->BattleReset();
  TLcfgSystem& system = context_.system;
  EraseScreen(system.Transition(TTransitionKind::BattleEndErase));
  Phase = phEnded;
  Started = false;
  ActionQueue.clear();
  WaitingHeroes.clear();
  ResetScreenEffects();
  windows_->CloseAll();
  drawing_.ForgetBattle();
  if (BattleTest) {
    BattleWait(30, 30);
    system.SceneIndex = kSceneGameOver;
    throw ELcfBattleEnd{};
  }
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
  TLcfgEvent(links_.field.World().Map()).RefreshPages();
  system.SceneIndex = kSceneField;
  // Off the battle, armour no longer holds the conditions that last only a battle.
  const int32_t conditions = links_.dataBase.Conditions.Count();
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    for (int32_t id = 1; id <= conditions; ++id) {
      const TLcfStatusItem* condition = links_.dataBase.Conditions.Find(id);
      if (condition && condition->Persistence == 0 && hero->HasCondition(id)) hero->RemoveCondition(id);
    }
  }
  if (type == etDefeat && !Setup.EventBattle) {
    const TLcfBattle& rules = links_.dataBase.BattleSystem;
    if (rules.DefeatTeleport) links_.field.RequestTeleport(rules.DefeatMapId, rules.DefeatX, rules.DefeatY, rules.DefeatDirection);
    if (rules.DefeatCommonEvent > 0) CallCommonEventById(links_.field.Interpreter(), rules.DefeatCommonEvent);
  }
  system.MusicBeforeBattle.FadeIn = 0;
  system.PlayMusic(system.MusicBeforeBattle);
  links_.field.ReturningFromBattle = true;
  throw ELcfBattleEnd{};
}

// --- Commands ---------------------------------------------------------------------------------

void TLcfBattleScene::ForcePartyFlight() {
  EndCountdown = 100;
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    if (hero->Hp > 0) ShowHeroMotion(*hero, hmEscape);
  }
  InputState = isEscaping;
}

void TLcfBattleScene::ForceMonsterFlight(int32_t position) {
  for (int32_t i = 0; i < troop_.Count(); ++i) {
    TLcfgMonsterItem& monster = *troop_.ItemAt(i);
    if ((position >= 0 && i != position) || !monster.Alive() || (position < 0 && !monster.CanAct())) continue;
    monster.Present = 0;
    monster.VanishFrames = TLcfgMonsterItem::kVanishFrames;
  }
  PlaySound(TSystemSoundKind::Escape);
  CheckEndConditions();
}

void TLcfBattleScene::ChangeBackdrop(const std::string& name) {
  Setup.BackdropName = name;
  Setup.Terrain = 0;
  LoadBackdrop();
}

void TLcfBattleScene::ShowBattleAnimation(int32_t animationId, int32_t target, bool partySide) {
  const TLcfAnimationItem* animation = links_.dataBase.BattleAnimations.Find(animationId);
  (partySide ? partyAnimation_ : monsterAnimation_).Start(animation, animationId, target, false);
}

int32_t TLcfBattleScene::AnimationFrames(int32_t animationId) const {
  const TLcfAnimationItem* animation = links_.dataBase.BattleAnimations.Find(animationId);
  return animation ? animation->Frames.Count() : 0;
}

// --- Drawing ------------------------------------------------------------------------------------

void TLcfBattleScene::Draw() {
  TVesperBoard& screen = context_.draw.Screen();
  screen.Clear();
  DrawBackdrop(screen);
  const TLcfgScreen& effects = links_.field.World().Screen();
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
  DrawAnimation(screen, monsterAnimation_, false);
  DrawAnimation(screen, partyAnimation_, true);
  for (const TOrder& o : order) drawing_.DrawPopup(screen, o, view);
  DrawWindows(screen);
}

void TLcfBattleScene::DrawBackdrop(TVesperBoard& screen) {
  const TLcfgScreen& effects = links_.field.World().Screen();
  if (terrainBackground_) {
    constexpr int32_t kCell = 16;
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
  if (backdrop_.Width() <= 0) return;
  effects.ApplyTo(backdrop_);
  screen.Blit(effects.ShakeX, effects.ShakeY, backdrop_.Bounds(), backdrop_);
}



void TLcfBattleScene::DrawAnimation(TVesperBoard& screen, TBattleAnimationPlayer& player, bool partySide) {
  if (!player.Playing() || player.Target() < -1) return;
  const int32_t frame = player.Counter() / 2;
  if (player.Scope() == 1) {
    player.Graphic().DrawFrame(screen, 160, 80, frame);
    return;
  }
  const std::vector<TLcfgUnitItem*> side = partySide ? PartyBattlers() : TroopBattlers();
  for (size_t i = 0; i < side.size(); ++i) {
    if (player.Target() >= 0 && static_cast<size_t>(player.Target()) != i) continue;
    const TLcfgUnitItem& battler = *side[i];
    if (!battler.Present) continue;
    int32_t half = 24;
    if (!partySide) half = static_cast<const TLcfgMonsterItem&>(battler).Picture.Height() / 2;
    const int32_t y = battler.Y + (player.Position() - 1) * half;
    player.Graphic().DrawFrame(screen, battler.X, y, frame);
  }
}

void TLcfBattleScene::DrawWindows(TVesperBoard&) {
  TBattleDrawState state;
  state.targetSelecting = TargetSelecting;
  state.messageWindow = &links_.field.Messages().Window();
  state.ShowTimersOf(Party());
  state.frameOverlay = links_.dataBase.System.ShowFrame != 0;
  windows_->Draw(state);
}
