// The battle scene's actions: which battler acts when, what the battle shows of an action
// (TBattleActions in src/battle says what it does), and the cues the rules give.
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

constexpr int32_t kMonsterFlashFrames = 10;

// True only for a basic action of that basic kind; skills, items and other kinds never match,
// whatever their BasicKind holds.
bool IsBasic(const TLcfgUnitActItem& action, uint8_t kind) {
  return action.Kind == TLcfgUnitActItem::akBasic && action.BasicKind == kind;
}

}  // namespace

// --- Actions ----------------------------------------------------------------------------------

void TLcfBattleScene::ExecuteNextAction() {
  // The frames an action waits through must not start the next one.
  if (acting_ || partyDown_ || troopDown_ || actionQueue_.empty()) return;
  TLcfgUnitItem* battler = actionQueue_.front();
  // Before-action events may change the queue, for instance by removing this battler. If the front
  // is no longer this battler, nothing more happens this call, and the next call starts with
  // whatever is now at the front.
  RunBattleEvents(battler, evBeforeAction);
  if (actionQueue_.empty() || actionQueue_.front() != battler) return;
  // Each hero's strongest condition is recorded before the action, so that afterwards only heroes
  // whose condition changed get their pose refreshed.
  std::array<int32_t, TLcfgPartyInfo::kMaxMembers> strongest{};
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (const TLcfgPlayerItem* hero = Hero(slot)) strongest[static_cast<size_t>(slot)] = hero->StrongestCondition();
  }
  // A false result means "wait": the battler stays at the front. The next call runs the
  // before-action events again and retries.
  if (!ExecuteAction(*battler)) return;
  // Only monsters are wrapped up here, with after-action events, the action reset and ActingState
  // cleared. A hero keeps both until its next command.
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
    // ActingState 2 marks a battler in the middle of its action. Such a hero's motion is left to
    // play out.
    if (hero && hero->StrongestCondition() != strongest[static_cast<size_t>(slot)] && hero->ActingState != 2) {
      RefreshHeroPose(*hero);
    }
  }
  eventCheckDue_ = true;
  // std::erase removes every occurrence of the battler from the queue, not just the front one.
  std::erase(actionQueue_, battler);
  CheckEndConditions();
}

// The action no longer holds in these cases: the skill can't be used any more, the party has run
// out of the item, or the chosen hero slot is past the party's size (e.g. TargetIndex 3 with
// MemberCount 3).
bool TLcfBattleScene::ActionCancelled(TLcfgUnitItem& battler) {
  const TLcfgUnitActItem& action = battler.Action;
  if (action.Kind == TLcfgUnitActItem::akSkill && !battler.CanUseSkill(action.SkillId)) return true;
  if (action.Kind == TLcfgUnitActItem::akItem && !Party().HasItem(action.ItemId)) return true;
  if (action.TargetKind == TLcfgUnitActItem::atOneHero && action.TargetIndex >= Party().MemberCount) return true;
  return false;
}

// Returns false only while an animation plays or another party battler is still at ActingState 2
// and not down. True means this battler's turn is over, whether it acted or not.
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
    eventCheckDue_ = true;
    return true;
  }
  if (battler.IsMonster() && battler.Action.Kind == TLcfgUnitActItem::akSkill &&
      battler.Action.TargetKind == TLcfgUnitActItem::atOneMonster) {
    const TLcfSkillItem* skill = links_.dataBase.Skills.Find(battler.Action.SkillId);
    const int32_t position = battler.Action.TargetIndex;
    // A monster skill aimed at one monster loses its turn if the skill is missing, the position is
    // out of range, or the monster there can't take that skill.
    if (!skill || position < 0 || position >= troop_.Count() || !troop_.ItemAt(position)->IsValidSkillTarget(*skill)) {
      return true;
    }
  }
  // An auto action, or a condition that attacks at random, has its action chosen at the moment it
  // acts, not when it was queued.
  if (battler.Action.Kind == TLcfgUnitActItem::akAuto || battler.AttacksAtRandom() || battler.AttacksAlliesAtRandom()) {
    ChooseOwnAction(battler);
  }
  // This runs before the check for akNone, so it also happens when the chosen action turns out to
  // be nothing.
  rules_->AgeAfterAction(battler, PartyBattlers(), TroopBattlers());
  if (battler.Action.Kind == TLcfgUnitActItem::akNone) {
    battler.ActingState = 0;
    return true;
  }
  if (battler.IsMonster()) {
    battler.StartColourFlash(31, 31, 31, 10, kMonsterFlashFrames);
  }
  // acting_ stays set while Carry runs the action's frames; that is what makes ExecuteNextAction
  // return early during them. The TDone destructor clears acting_ on every way out of this
  // function.
  acting_ = &battler;
  battler.ActingState = 2;
  struct TDone {
    TLcfgUnitItem*& acting;
    ~TDone() { acting = nullptr; }
  } done{acting_};
  actions_->Carry(battler, Setup.FirstStrike);
  // Only the first action carried out receives the first-strike flag.
  Setup.FirstStrike = false;
  // Switch ids of 0 or below mean no switch is changed.
  if (battler.Action.SwitchOnId > 0) context_.system.SetSwitch(battler.Action.SwitchOnId, true);
  if (battler.Action.SwitchOffId > 0) context_.system.SetSwitch(battler.Action.SwitchOffId, false);
  return true;
}

void TLcfBattleScene::PlayOnTargets(int32_t animationId, const TLcfgUnitItem& battler, bool waitForIt) {
  const TLcfgUnitActItem& action = battler.Action;
  // atNone counts as the party side, so an action without targets plays on the party animation.
  const bool partySide = action.TargetKind == TLcfgUnitActItem::atOneHero ||
                         action.TargetKind == TLcfgUnitActItem::atAllHeroes ||
                         action.TargetKind == TLcfgUnitActItem::atNone;
  // The target is the index for a single target, -1 for a whole side, and -2 for none. For
  // example, atAllMonsters gives monsterAnimation_ with target -1.
  int32_t target = -2;
  if (action.TargetKind == TLcfgUnitActItem::atOneHero || action.TargetKind == TLcfgUnitActItem::atOneMonster) {
    target = action.TargetIndex;
  } else if (action.TargetKind != TLcfgUnitActItem::atNone) {
    target = -1;
  }
  // A battler with Facing 1 has its animation mirrored.
  StartAnimation(animationId, partySide ? partyAnimation_ : monsterAnimation_, target, battler.Facing == 1);
  if (waitForIt) WaitForAnimations();
}

bool TLcfBattleScene::CanEscapeFromPartyCommand() const {
  // Escaping from the party command is possible only before the first turn has been counted, and
  // only after a first strike or under the initiative or surround condition.
  return Setup.CanEscape && links_.play.PartyInfo().TurnCount == 0 &&
         (Setup.FirstStrike || condition_ == bcInitiative || condition_ == bcSurround);
}

void TLcfBattleScene::EscapeFromPartyCommand() {
  PlaySound(TSystemSoundKind::Escape);
  // isEscaping stops CarryOut, GiveCommand and CompleteCommand from switching the input state
  // back.
  inputState_ = isEscaping;
  for (TLcfgUnitItem* hero : PartyBattlers()) {
    if (hero->CanAct()) ShowHeroMotion(*hero, hmEscape);
  }
}

void TLcfBattleScene::Cue(TBattleCue cue, const TLcfgUnitItem& target) {
  // The rules hand out the battler they changed; the scene shows it.
  auto& battler = const_cast<TLcfgUnitItem&>(target);
  switch (cue) {
    case TBattleCue::Evasion: PlaySound(TSystemSoundKind::Evade); break;
    case TBattleCue::Miss: ShowMissPopup(battler); break;
    case TBattleCue::Critical: links_.play.World().Screen().StartFlash(28, 28, 28, 20, 8, 0); break;
    case TBattleCue::EnemyHurt:
      PlaySound(TSystemSoundKind::MonsterDamage);
      if (battler.IsMonster()) static_cast<TLcfgMonsterItem&>(battler).BlinkFrames = TLcfgMonsterItem::kBlinkFrames;
      break;
    case TBattleCue::AllyHurt:
      PlaySound(TSystemSoundKind::HeroDamage);
      // The hurt pose is skipped when the hero is already in it, so SavedMotion never ends up
      // holding the damage motion itself. It is also skipped for a hero at 0 HP.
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
