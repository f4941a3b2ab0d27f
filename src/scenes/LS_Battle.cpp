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

namespace {

constexpr int32_t kEndCountdownFrames = 60;
constexpr int32_t kMonsterFlashFrames = 10;
constexpr int32_t kSelfDestructCollapseFrames = 20;
constexpr int32_t kMonsterAttackAnimation = 1;
constexpr int32_t kFirstStrikeOdds = 32;
constexpr int32_t kEscapeChanceStep = 10;

// Skill kinds, scopes and item kinds the battle tells apart.
constexpr uint8_t kSkillNormal = 0, kSkillSwitch = 3;
constexpr uint8_t kScopeOneEnemy = 0, kScopeAllEnemies = 1, kScopeSelf = 2, kScopeOneAlly = 3, kScopeAllAllies = 4;
constexpr uint8_t kItemMedicine = 6, kItemSpecial = 9, kItemSwitch = 10;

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

bool IsBasic(const TLcfgUnitActItem& action, uint8_t kind) {
  return action.Kind == TLcfgUnitActItem::akBasic && action.BasicKind == kind;
}

// Held permanently unable to act: a restriction-1 condition that never wears off.
bool PermanentlyDown(const TLcfgUnitItem& battler, const TLctDataBase& db) {
  if (battler.Hp <= 0) return true;
  const int32_t count = db.Conditions.Count();
  for (int32_t id = 1; id <= count; ++id) {
    if (!battler.HasCondition(id)) continue;
    const TLcfStatusItem* condition = db.Conditions.Find(id);
    if (condition && condition->Restriction == 1 && condition->RecoveryChance == 0) return true;
  }
  return false;
}

}  // namespace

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
      partyAnimation_(links.assets) {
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
  ScreenWasBlack = false;
  Started = false;
  Phase = phEnded;
  troop_.Clear();
  rules_.reset();
  monsterAnimation_.Stop();
  partyAnimation_.Stop();
  ActionQueue.clear();
  WaitingHeroes.clear();
  Acting = nullptr;
}

void TLcfBattleScene::Start() {
  Started = true;
  InputState = isPartyCommand;
  Phase = phFighting;
  EndCountdown = 0;
  PartyDown = TroopDown = MonstersMayAct = EventCheckDue = InputPaused = AutoBattle = EventsExecuting = false;
  WaitingHeroes.clear();
  ActionQueue.clear();
  Acting = nullptr;
  frameCounter_ = 0;
  ClearMessages();
  monsterAnimation_.Stop();
  partyAnimation_.Stop();
  if (events.reset) events.reset();

  condition_ = static_cast<TBattleCondition>(std::clamp(Setup.Condition, 0, 4));
  LoadBackdrop();
  if (condition_ == bcBackAttack || condition_ == bcPincer) Setup.FirstStrike = false;
  troop_.SetUpTroop(Setup.TroopId, condition_, Setup.FirstStrike);
  rules_ = std::make_unique<TBattleRules>(
      links_.field.UnitWorld(), condition_,
      TBattleCueSink{[this](TBattleCue cue, const TLcfgUnitItem& battler) { Cue(cue, battler); }});
  SetUpParty();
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
  OpenPartyCommand();
  // Monsters whose gauges fill may act from here on: not during the opening.
  MonstersMayAct = true;
}

void TLcfBattleScene::LoadBackdrop() {
  backdrop_.Clear();
  if (!links_.loadPictures || Setup.BackdropName.empty()) return;
  try {
    backdrop_.sizeFromImage = true;
    backdrop_.LoadFromFile(links_.assets.FindAsset(kBackdropFolder, Setup.BackdropName), true);
  } catch (const std::exception&) {
    backdrop_.Clear();  // a missing backdrop leaves the background black
  }
}

bool TLcfBattleScene::HeroDown(const TLcfgPlayerItem& hero) const { return PermanentlyDown(hero, links_.dataBase); }

void TLcfBattleScene::SetUpParty() {
  const std::vector<TLcfgUnitItem*> party = PartyBattlers();
  const bool frontCanFight = std::any_of(party.begin(), party.end(), [this](TLcfgUnitItem* hero) {
    return hero->Row == 0 && !HeroDown(static_cast<TLcfgPlayerItem&>(*hero));
  });
  for (size_t slot = 0; slot < party.size(); ++slot) {
    auto& hero = static_cast<TLcfgPlayerItem&>(*party[slot]);
    if (!frontCanFight) hero.Row = 0;
    hero.ActingState = 0;
    hero.PopupCounter = 0;
    hero.SavedMotion = 0;
    hero.Motion = 0;
    hero.Action.Reset();
    hero.RequestedRow = hero.Row;
    hero.FlashFrames = 0;
    hero.Present = 1;
    hero.Facing = condition_ == bcSurround ? static_cast<int32_t>(slot % 2) : 0;
    // Where heroes stand until the placement rules take over.
    hero.HomeX = hero.X = 256 - (hero.Row == 0 ? 24 : 0);
    hero.HomeY = hero.Y = 92 + static_cast<int32_t>(slot) * 28;
    if (HeroDown(hero)) {
      hero.Gauge = 0;
      continue;
    }
    int32_t gauge = kGaugeMax / 2;
    if (condition_ == bcInitiative || condition_ == bcSurround) gauge = kGaugeMax;
    if (condition_ == bcBackAttack || condition_ == bcPincer) gauge = 0;
    if (condition_ == bcNone && (Setup.FirstStrike || hero.HasFirstStrike())) gauge = kGaugeMax;
    hero.Gauge = gauge;
  }
}

void TLcfBattleScene::OpenPartyCommand() {
  EventCheckDue = true;
  RunBattleEvents(nullptr, evBattleStart);
  ClearMessages();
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
  ++frameCounter_;
  links_.field.World().Screen().Update();
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    if (hero->FlashFrames > 0 && --hero->FlashFrames == 0) hero->FlashLevel = 0;
    if (hero->PopupCounter > 0) hero->PopupCounter = std::max(0, hero->PopupCounter - 4);
    // Until heroes move on their own, a row change takes effect at once.
    if (hero->RequestedRow != hero->Row) {
      hero->X += hero->RequestedRow == 0 ? -24 : 24;
      hero->HomeX = hero->X;
      hero->Row = hero->RequestedRow;
    }
  }
  troop_.StepFrame();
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

void TLcfBattleScene::Frame() {
  StepEffects();
  if (Phase == phFighting) {
    if (PartyDown) {
      if (--EndCountdown < 1) DefeatSequence();
      return;
    }
    if (TroopDown && --EndCountdown <= 0) VictorySequence();
    CheckEndConditions();
    TFieldMessages& messages = links_.field.Messages();
    const bool eventsRun = events.running && events.running();
    if (!eventsRun && !messages.Shown() && !InputPaused) {
      RunGauges();
      TakeHeroCommands();
    }
  }
  links_.field.Messages().Update();
  if (events.running && events.running() && events.run) events.run();
  if (EventCheckDue && !AnimationPlaying() && !EventsExecuting) {
    EventCheckDue = false;
    RunBattleEvents(nullptr, evAfterAction);
  }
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
  if (Phase != phFighting || EventsExecuting) return;
  switch (InputState) {
    case isPartyCommand:
      InputState = isGauges;  // the party's command is taken as Fight until its window exists
      break;
    case isGauges:
    case isHeroCommand:
      ExecuteNextAction();
      break;
    case isEscaping:
      for (TLcfgUnitItem* hero : PartyBattlers()) hero->Action.Reset();
      PlaySound(TSystemSoundKind::Escape);
      BattleWait(10, 30);
      EndBattle(etEscape);
  }
}

// --- End conditions and gauges ----------------------------------------------------------------

void TLcfBattleScene::CheckEndConditions() {
  if (Phase != phFighting || PartyDown || TroopDown) return;
  const std::vector<TLcfgUnitItem*> party = PartyBattlers();
  if (party.empty() || std::none_of(party.begin(), party.end(), [](TLcfgUnitItem* h) { return h->Present != 0; })) {
    EndBattle(etEscape);
  }
  if (std::all_of(party.begin(), party.end(),
                  [this](TLcfgUnitItem* h) { return HeroDown(static_cast<TLcfgPlayerItem&>(*h)); })) {
    PartyDown = true;
    EndCountdown = kEndCountdownFrames;
    return;
  }
  if (troop_.AliveCount() == 0) {
    TroopDown = true;
    EndCountdown = kEndCountdownFrames;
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
      if (InputState != isPartyCommand && monster.ActingState == 0 &&
          (context_.system.BattleTimeMode == 0 || InputState == isGauges)) {
        monster.Gauge += GaugeStep(monster, sum);
      }
    }
  }
  std::erase_if(WaitingHeroes, [&party](int32_t slot) {
    return slot >= static_cast<int32_t>(party.size()) || !party[static_cast<size_t>(slot)]->CanAct();
  });
}

// Until the command window exists, a hero whose gauge filled chooses as on auto battle.
void TLcfBattleScene::TakeHeroCommands() {
  if (WaitingHeroes.empty()) return;
  TLcfgPlayerItem* hero = Hero(WaitingHeroes.front());
  if (!hero) {
    WaitingHeroes.erase(WaitingHeroes.begin());
    return;
  }
  hero->Action.Kind = TLcfgUnitActItem::akAuto;
  QueueBattler(*hero);
}

void TLcfBattleScene::QueueBattler(TLcfgUnitItem& battler) {
  Party().NextTurn();
  ++battler.OwnTurns;
  if (battler.IsMonster()) {
    battler.ChooseAction();
    if (battler.Present) ActionQueue.push_back(&battler);
  } else {
    auto& hero = static_cast<TLcfgPlayerItem&>(battler);
    if (hero.Action.Kind == TLcfgUnitActItem::akAuto || hero.AutoBattle || !hero.IsNormal()) {
      std::vector<int32_t> skills;
      for (int32_t i = 0; i < hero.KnownSkillCount(); ++i) skills.push_back(hero.SkillAt(i));
      rules_->ChooseAutoAction(hero, skills, PartyBattlers(), TroopBattlers());
    }
    ActionQueue.push_back(&hero);
    const int32_t slot = SlotOfHero(hero.Index);
    std::erase(WaitingHeroes, slot);
    hero.Gauge = 0;
    hero.ActingState = 1;
  }
  if (events.clearPagesDone) events.clearPagesDone();
}

// --- Actions ----------------------------------------------------------------------------------

void TLcfBattleScene::ExecuteNextAction() {
  // The frames an action waits through must not start the next one.
  if (Acting || PartyDown || TroopDown || ActionQueue.empty()) return;
  TLcfgUnitItem* battler = ActionQueue.front();
  RunBattleEvents(battler, evBeforeAction);
  if (ActionQueue.empty() || ActionQueue.front() != battler) return;
  if (!ExecuteAction(*battler)) return;
  if (battler->IsMonster()) RunBattleEvents(battler, evAfterAction);
  // A defending battler keeps its stance until its next turn, or defending would guard
  // nothing once the action has been carried out.
  if (!IsBasic(battler->Action, bkEscape) && !IsBasic(battler->Action, bkDefend)) battler->Action.Reset();
  battler->ActingState = 0;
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
    if (other != &battler && other->ActingState == 2) return false;
  }
  if (battler.IsHero()) {
    if (SlotOfHero(battler.Index) < 0 || PermanentlyDown(battler, links_.dataBase)) return true;
  } else if (Setup.FirstStrike) {
    return true;
  }
  if (ActionCancelled(battler)) return true;
  if (battler.IsMonster() && battler.Action.Kind == TLcfgUnitActItem::akSkill &&
      battler.Action.TargetKind == TLcfgUnitActItem::atOneMonster) {
    const TLcfSkillItem* skill = links_.dataBase.Skills.Find(battler.Action.SkillId);
    const int32_t position = battler.Action.TargetIndex;
    if (!skill || position < 0 || position >= troop_.Count() || !troop_.ItemAt(position)->IsValidSkillTarget(*skill)) {
      return true;
    }
  }
  if (battler.Action.Kind == TLcfgUnitActItem::akAuto || battler.AttacksAtRandom() || battler.AttacksAlliesAtRandom()) {
    if (battler.IsHero()) {
      auto& hero = static_cast<TLcfgPlayerItem&>(battler);
      std::vector<int32_t> skills;
      for (int32_t i = 0; i < hero.KnownSkillCount(); ++i) skills.push_back(hero.SkillAt(i));
      rules_->ChooseAutoAction(hero, skills, PartyBattlers(), TroopBattlers());
    } else {
      battler.ChooseAction();
    }
  }
  rules_->AgeAfterAction(battler, PartyBattlers(), TroopBattlers());
  if (battler.Action.Kind == TLcfgUnitActItem::akNone) return true;
  if (battler.IsMonster()) {
    battler.FlashRed = battler.FlashGreen = battler.FlashBlue = 31;
    battler.FlashLevel = 10;
    battler.FlashFrames = kMonsterFlashFrames;
  }
  Acting = &battler;
  battler.ActingState = 2;
  Dispatch(battler);
  Setup.FirstStrike = false;
  if (battler.Action.SwitchOnId > 0) context_.system.SetSwitch(battler.Action.SwitchOnId, true);
  if (battler.Action.SwitchOffId > 0) context_.system.SetSwitch(battler.Action.SwitchOffId, false);
  Acting = nullptr;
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
      if (battler.IsHero()) battler.Motion = 10;
      break;
    case bkCharge: battler.Charged = 1; break;
    case bkSelfDestruct: {
      auto& monster = static_cast<TLcfgMonsterItem&>(battler);
      monster.Present = 0;
      monster.CollapseFrames = kSelfDestructCollapseFrames;
      PlaySound(TSystemSoundKind::MonsterDefeat);
      std::vector<TLcfgUnitItem*> heroes;
      for (TLcfgUnitItem* hero : PartyBattlers()) {
        if (hero->Alive()) heroes.push_back(hero);
      }
      rules_->SelfDestruct(monster, heroes);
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

void TLcfBattleScene::HeroAttack(TLcfgPlayerItem& hero) {
  const int32_t strikes = hero.AttacksTwice() ? 2 : 1;
  const int32_t weapon = hero.EquippedAt(esWeapon);
  const TLcfItemItem* item = weapon > 0 ? links_.dataBase.Items.Find(weapon) : nullptr;
  const int32_t animationId = item && item->Animation > 0 ? item->Animation : hero.Record().UnarmedAnimation;
  if (hero.AttacksAll() && hero.Action.TargetKind == TLcfgUnitActItem::atOneMonster) {
    hero.Action.TargetKind = TLcfgUnitActItem::atAllMonsters;
  }
  for (int32_t strike = 0; strike < strikes; ++strike) {
    const std::vector<TLcfgUnitItem*> side = hero.Action.TargetKind <= TLcfgUnitActItem::atAllHeroes ? PartyBattlers() : TroopBattlers();
    if (hero.Action.TargetKind == TLcfgUnitActItem::atOneMonster || hero.Action.TargetKind == TLcfgUnitActItem::atOneHero) {
      const int32_t index = TBattleRules::RechooseTarget(side, hero.Action.TargetIndex);
      if (index < 0) return;
      hero.Action.TargetIndex = index;
    }
    PlayOnTargets(animationId, hero, true);
    for (TLcfgUnitItem* target : Targets(hero)) {
      if (target->Alive()) rules_->PhysicalHit(hero, *target);
    }
  }
  RunBattleEvents(&hero, evAfterAction);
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
  if (!skill) return;
  ShowMessage(battler.GetName() + ": " + skill->Name, 20, 30);
  if (paysSp) battler.LoseSp(battler.SpCostOf(*skill));
  if (skill->Type == kSkillSwitch) {
    context_.system.SetSwitch(skill->SwitchId, true);
    context_.system.PlaySound(skill->SoundEffect);
    RunBattleEvents(&battler, evAfterAction);
    return;
  }
  if (skill->Type != kSkillNormal) return;
  const bool enemyScope = skill->Scope == kScopeOneEnemy || skill->Scope == kScopeAllEnemies;
  if (enemyScope && (skill->Scope == kScopeOneEnemy)) {
    const std::vector<TLcfgUnitItem*> side = battler.IsHero() ? TroopBattlers() : PartyBattlers();
    const int32_t index = TBattleRules::RechooseTarget(side, battler.Action.TargetIndex);
    if (index >= 0) battler.Action.TargetIndex = index;
  }
  PlayOnTargets(skill->Animation, battler, true);
  std::vector<TLcfgUnitItem*> targets = Targets(battler);
  // A skill aimed at the other side turns back from a battler that reflects it.
  const bool reflected = enemyScope && std::any_of(targets.begin(), targets.end(), [&battler](TLcfgUnitItem* t) {
                           return !t->IsSameKind(battler) && t->Alive() && t->ReflectsSkills();
                         });
  if (reflected) {
    if (skill->Scope == kScopeOneEnemy) {
      targets = {&battler};
    } else {
      targets.clear();
      for (TLcfgUnitItem* b : battler.IsHero() ? PartyBattlers() : TroopBattlers()) {
        if (b->Present) targets.push_back(b);
      }
    }
    TLcfgUnitActItem saved = battler.Action;
    battler.Action.TargetKind = battler.IsHero() ? (skill->Scope == kScopeOneEnemy ? TLcfgUnitActItem::atOneHero : TLcfgUnitActItem::atAllHeroes)
                                                 : (skill->Scope == kScopeOneEnemy ? TLcfgUnitActItem::atOneMonster : TLcfgUnitActItem::atAllMonsters);
    PlayOnTargets(skill->Animation, battler, true);
    battler.Action = saved;
  }
  for (TLcfgUnitItem* target : targets) rules_->ApplySkill(battler, *target, skillId);
}

void TLcfBattleScene::ItemAction(TLcfgUnitItem& battler) {
  const TLcfItemItem* item = links_.dataBase.Items.Find(battler.Action.ItemId);
  if (!item) return;
  const bool speaksAsSkill = item->UseSkillMessage != 0;
  if (!(item->Kind == kItemSpecial && speaksAsSkill)) ShowMessage(battler.GetName() + ": " + item->Name, 10, 40);
  if (item->Kind == kItemMedicine) {
    std::vector<TLcfgPlayerItem*> heroes;
    for (TLcfgUnitItem* target : Targets(battler)) {
      if (target->IsHero()) heroes.push_back(static_cast<TLcfgPlayerItem*>(target));
    }
    rules_->UseMedicine(item->Index, heroes);
    return;
  }
  if (item->Kind == kItemSwitch) {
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
    if (hero->CanAct()) hero->Motion = 16;
  }
}

// --- Battle events ----------------------------------------------------------------------------

void TLcfBattleScene::RunBattleEvents(TLcfgUnitItem* battler, int32_t trigger) {
  if (!events.tryStart) return;
  const bool running = events.running && events.running();
  if (trigger == evAfterAction && (running || links_.field.Messages().Shown() || EventsExecuting)) return;
  if (EventsExecuting) return;
  CheckEndConditions();
  EventsExecuting = true;
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{EventsExecuting};
  for (;;) {
    while ((events.running && events.running()) || links_.field.Messages().Shown()) RunWholeFrame();
    if (context_.system.SceneIndex == kSceneGameOver) throw ELcfBattleEnd{};
    CheckEndConditions();
    if (!events.tryStart(trigger, battler)) break;
  }
}

// --- Waits and messages -------------------------------------------------------------------------

void TLcfBattleScene::ClearMessages() {
  MessageLines = {};
  messageLine_ = 0;
}

void TLcfBattleScene::ShowMessage(const std::string& text, int32_t minFrames, int32_t maxFrames) {
  ClearMessages();
  MessageLines[0] = text;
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

void TLcfBattleScene::Cue(TBattleCue cue, const TLcfgUnitItem& battler) {
  switch (cue) {
    case TBattleCue::Evasion: PlaySound(TSystemSoundKind::Evade); break;
    case TBattleCue::Miss: break;
    case TBattleCue::Critical: links_.field.World().Screen().StartFlash(28, 28, 28, 20, 8, 0); break;
    case TBattleCue::EnemyHurt:
      PlaySound(TSystemSoundKind::MonsterDamage);
      if (battler.IsMonster()) const_cast<TLcfgMonsterItem&>(static_cast<const TLcfgMonsterItem&>(battler)).BlinkFrames = TLcfgMonsterItem::kBlinkFrames;
      break;
    case TBattleCue::AllyHurt: PlaySound(TSystemSoundKind::HeroDamage); break;
    case TBattleCue::Collapse:
      if (battler.IsMonster()) {
        PlaySound(TSystemSoundKind::MonsterDefeat);
        const_cast<TLcfgMonsterItem&>(static_cast<const TLcfgMonsterItem&>(battler)).CollapseFrames = TLcfgMonsterItem::kCollapseFrames;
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
    if (hero->Hp > 0) hero->Motion = 16;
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
  DrawBattlers(screen);
  DrawAnimation(screen, monsterAnimation_, false);
  DrawAnimation(screen, partyAnimation_, true);
  DrawWindows(screen);
}

void TLcfBattleScene::DrawBackdrop(TVesperBoard& screen) {
  if (backdrop_.Width() <= 0) return;
  const TLcfgScreen& effects = links_.field.World().Screen();
  effects.ApplyTo(backdrop_);
  screen.Blit(effects.ShakeX, effects.ShakeY, backdrop_.Bounds(), backdrop_);
}

void TLcfBattleScene::DrawBattlers(TVesperBoard& screen) {
  for (int32_t i = 0; i < troop_.Count(); ++i) {
    TLcfgMonsterItem& monster = *troop_.ItemAt(i);
    if (!monster.Alive() && monster.CollapseFrames <= 0 && monster.VanishFrames <= 0) continue;
    if (monster.BlinkFrames > 0 && (monster.BlinkFrames / 2) % 2 == 1) continue;
    TVesperSheet& picture = monster.Facing == 1 ? monster.MirroredPicture : monster.Picture;
    if (picture.Width() <= 0) continue;
    screen.Blit(monster.X - picture.Width() / 2, monster.Y - picture.Height() / 2, picture.Bounds(), picture);
  }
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

void TLcfBattleScene::DrawWindows(TVesperBoard& screen) {
  links_.field.Messages().Draw();
  (void)screen;
}
