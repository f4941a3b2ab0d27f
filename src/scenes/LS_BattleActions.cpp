// The battle scene's actions: carrying out what a battler chose, and the cues the rules
// give while it happens.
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
#include "scenes/LS_BattleParts.h"
#include "scenes/LS_Field.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"
#include "world/LGD_Event.h"
#include "world/LGD_Screen.h"
#include "battle/LGD_HeroMotion.h"
#include "gamegfx/GR_System.h"

using namespace battle_scene;

namespace {

constexpr int32_t kMonsterFlashFrames = 10;
constexpr int32_t kSelfDestructCollapseFrames = 20;
constexpr int32_t kMonsterAttackAnimation = 1;

// The fixed texts monsters show for their basic actions.
const char* const kBasicTexts[] = {"", "Double Attack", "Defend", "Observe Battle", "Charge Up", "Self-Destruct",
                                   "Escape", "", ""};

// A hero whose action starts no motion is done with it at once; no motion would release it.
void FinishWithoutMotion(TLcfgUnitItem& battler) {
  if (battler.IsHero()) battler.ActingState = 0;
}

bool IsBasic(const TLcfgUnitActItem& action, uint8_t kind) {
  return action.Kind == TLcfgUnitActItem::akBasic && action.BasicKind == kind;
}

}  // namespace

// --- Actions ----------------------------------------------------------------------------------

void TLcfBattleScene::ExecuteNextAction() {
  // The frames an action waits through must not start the next one.
  if (acting_ || partyDown_ || troopDown_ || actionQueue_.empty()) return;
  TLcfgUnitItem* battler = actionQueue_.front();
  RunBattleEvents(battler, evBeforeAction);
  if (actionQueue_.empty() || actionQueue_.front() != battler) return;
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
  eventCheckDue_ = true;
  std::erase(actionQueue_, battler);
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
    eventCheckDue_ = true;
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
  acting_ = &battler;
  battler.ActingState = 2;
  struct TDone {
    TLcfgUnitItem*& acting;
    ~TDone() { acting = nullptr; }
  } done{acting_};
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
  if (rules_->TryEscape(escapeChance_, Setup.FirstStrike)) {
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
