/*
 * Carries out the action a battler chose for its turn. Carry dispatches on the action kind to the
 * basic, skill, transform and item paths. These paths show messages, sounds and animations through
 * presenter_ and leave hits and effects to rules_. For heroes, attacks and normal skills only
 * start a motion here and leave the effect to LandStrike and ApplyHeroSkill. castingSkill_ and
 * castingCost_ keep each party slot's pending skill and cost between SkillAction and
 * ApplyHeroSkill, and a hero's ActingState of 0 ends its action when no motion will.
 */
#include "battle/LGD_BattleActions.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "battle/LGD_BattleRules.h"
#include "battle/LGD_HeroMotion.h"
#include "files/LD_DataBase.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"

namespace {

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

void ShowHeroMotion(TLcfgUnitItem& battler, uint8_t motion) {
  if (!battler.IsHero()) return;
  // Setting AnimCounter to 0 plays the motion from its first frame; monsters are left as they are.
  battler.Motion = motion;
  battler.AnimCounter = 0;
}

bool PermanentlyDown(const TLcfgUnitItem& battler) { return battler.Hp <= 0 || battler.Incapacitated(); }

void TBattleActions::StartBattle(int32_t escapeChance) {
  escapeChance_ = escapeChance;
  // Clears pending casts left from an earlier battle.
  castingSkill_ = {};
  castingCost_ = {};
}

int32_t TBattleActions::SlotOfHero(int32_t heroId) const {
  // Returns -1 when there is no party or when no slot holds the hero.
  for (int32_t slot = 0; world_.party && slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    if (const TLcfgPlayerItem* hero = world_.party->MemberAt(slot); hero && hero->Index == heroId) return slot;
  }
  return -1;
}

void TBattleActions::Carry(TLcfgUnitItem& battler, bool firstStrike) {
  switch (battler.Action.Kind) {
    case TLcfgUnitActItem::akBasic: BasicAction(battler, firstStrike); break;
    case TLcfgUnitActItem::akSkill: SkillAction(battler, battler.Action.SkillId, true); break;
    case TLcfgUnitActItem::akTransform: Transform(battler); break;
    case TLcfgUnitActItem::akItem: ItemAction(battler); break;
    // An unknown kind ends the action at once.
    default: battler.ActingState = 0;
  }
}

void TBattleActions::BasicAction(TLcfgUnitItem& battler, bool firstStrike) {
  const uint8_t kind = battler.Action.BasicKind;
  // Only monsters announce basic actions, and only for kinds inside the table with non-empty text,
  // such as Defend or Escape.
  if (battler.IsMonster() && kind < std::size(kBasicTexts) && *kBasicTexts[kind] != '\0') {
    presenter_.ShowMessage(battler.GetName() + ": " + kBasicTexts[kind], 10, 30);
  }
  switch (kind) {
    case bkAttack:
    case bkDoubleAttack:
      // The hero walks, strikes and returns; each strike lands when its motion says so.
      if (battler.IsHero()) presenter_.StartHeroMotion(static_cast<TLcfgPlayerItem&>(battler));
      else MonsterAttack(static_cast<TLcfgMonsterItem&>(battler));
      break;
    case bkDefend:
      ShowHeroMotion(battler, hmDefend);
      break;
    case bkCharge: battler.Charged = 1; break;
    case bkSelfDestruct: {
      auto& monster = static_cast<TLcfgMonsterItem&>(battler);
      std::vector<TLcfgUnitItem*> heroes;
      // Only living heroes are passed on.
      for (TLcfgUnitItem* hero : presenter_.PartyBattlers()) {
        if (hero->Alive()) heroes.push_back(hero);
      }
      rules_.SelfDestruct(monster, heroes);  // the monster leaves with its collapse sound
      monster.CollapseFrames = kSelfDestructCollapseFrames;
      break;
    }
    case bkEscape:
      if (battler.IsHero()) {
        HeroEscape(battler, firstStrike);
      } else if (rules_.Condition() == bcSurround) {
        // Under bcSurround the monster does not flee, and its action turns into Nothing.
        battler.Action.BasicKind = bkNothing;
      } else {
        auto& monster = static_cast<TLcfgMonsterItem&>(battler);
        // Setting Present to 0 drops the monster from all-monsters target lists, which take only
        // present battlers.
        monster.Present = 0;
        monster.VanishFrames = TLcfgMonsterItem::kVanishFrames;
        presenter_.PlaySound(TBattleSound::Escape);
      }
      break;
    case bkChangeRow:
      // Rows 0 and 1 swap.
      if (battler.IsHero()) battler.RequestedRow = battler.Row == 0 ? 1 : 0;
      ShowHeroMotion(battler, hmRowChange);
      break;
    case bkNothing:
      ShowHeroMotion(battler, hmNothing);
      break;
    default: break;
  }
}

std::vector<TLcfgUnitItem*> TBattleActions::Targets(const TLcfgUnitItem& battler) {
  const TLcfgUnitActItem& action = battler.Action;
  // The target kind names the side: hero kinds pick the party, and the rest pick the troop.
  const bool heroSide = action.TargetKind == TLcfgUnitActItem::atOneHero || action.TargetKind == TLcfgUnitActItem::atAllHeroes;
  const std::vector<TLcfgUnitItem*> side = heroSide ? presenter_.PartyBattlers() : presenter_.TroopBattlers();
  switch (action.TargetKind) {
    case TLcfgUnitActItem::atOneHero:
    case TLcfgUnitActItem::atOneMonster: {
      const int32_t index = action.TargetIndex;
      // An index outside the side gives an empty list.
      if (index < 0 || index >= static_cast<int32_t>(side.size())) return {};
      return {side[static_cast<size_t>(index)]};
    }
    case TLcfgUnitActItem::atAllHeroes:
    case TLcfgUnitActItem::atAllMonsters: {
      std::vector<TLcfgUnitItem*> present;
      for (TLcfgUnitItem* b : side) {
        // Present battlers are kept whether alive or not.
        if (b->Present) present.push_back(b);
      }
      return present;
    }
    default: return {};
  }
}

void TBattleActions::LandStrike(TLcfgPlayerItem& hero, int32_t hand, int32_t turnTarget) {
  const TLcfItemItem* weapon = HandWeapon(hero, hand);
  if (weapon && weapon->SpCost > 0) {
    // The halved cost rounds up, so 5 becomes 3.
    hero.LoseSp(hero.HalvesSpCost() ? (weapon->SpCost + 1) / 2 : weapon->SpCost);
  }
  std::vector<TLcfgUnitItem*> targets;
  // A turn target index is used as given: on the party when the hero attacks allies at random,
  // otherwise on the troop. An index out of range gives no target.
  if (turnTarget >= 0) {
    const std::vector<TLcfgUnitItem*> side =
        hero.AttacksAlliesAtRandom() ? presenter_.PartyBattlers() : presenter_.TroopBattlers();
    if (turnTarget < static_cast<int32_t>(side.size())) targets.push_back(side[static_cast<size_t>(turnTarget)]);
  } else {
    TLcfgUnitActItem& action = hero.Action;
    if (action.TargetKind == TLcfgUnitActItem::atOneMonster || action.TargetKind == TLcfgUnitActItem::atOneHero) {
      const std::vector<TLcfgUnitItem*> side =
          action.TargetKind == TLcfgUnitActItem::atOneHero ? presenter_.PartyBattlers() : presenter_.TroopBattlers();
      // RechooseTarget may move the index; a negative result ends the strike without a hit.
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
    // This destructor runs on every exit from this point, so neither the hand nor the flag
    // outlives the strike.
    ~TStrike() {
      hero.StrikingHand = -1;
      rules.oneHandSingleTarget = false;
    }
  } strike{hero, rules_};
  hero.StrikingHand = hand;
  const bool oneTarget = hero.Action.TargetKind == TLcfgUnitActItem::atOneMonster ||
                         hero.Action.TargetKind == TLcfgUnitActItem::atOneHero;
  // True only when exactly one target was picked as a single target.
  rules_.oneHandSingleTarget = targets.size() == 1 && (turnTarget >= 0 || oneTarget);
  for (TLcfgUnitItem* target : targets) {
    if (target->Alive()) rules_.PhysicalHit(hero, *target);
  }
}

void TBattleActions::MonsterAttack(TLcfgMonsterItem& monster) {
  // Double Attack strikes twice, and each hit re-checks its target first.
  const int32_t hits = IsBasic(monster.Action, bkDoubleAttack) ? 2 : 1;
  for (int32_t hit = 0; hit < hits; ++hit) {
    if (monster.Action.TargetKind == TLcfgUnitActItem::atOneHero) {
      const int32_t index = TBattleRules::RechooseTarget(presenter_.PartyBattlers(), monster.Action.TargetIndex);
      if (index < 0) return;
      if (hit > 0 && index != monster.Action.TargetIndex) return;  // the second hit only while the target lives
      monster.Action.TargetIndex = index;
    }
    presenter_.PlayOnTargets(kMonsterAttackAnimation, monster, true);
    for (TLcfgUnitItem* target : Targets(monster)) {
      if (target->Alive()) rules_.PhysicalHit(monster, *target);
    }
  }
}

void TBattleActions::SkillAction(TLcfgUnitItem& battler, int32_t skillId, bool paysSp) {
  const TLcfSkillItem* skill = world_.dataBase.Skills.Find(skillId);
  if (!skill) {
    FinishWithoutMotion(battler);
    return;
  }
  presenter_.ShowMessage(battler.GetName() + ": " + skill->Name, 20, 30);
  // With paysSp false the cast is free.
  const int32_t cost = paysSp ? battler.SpCostOf(*skill) : 0;
  const bool castsThroughMotion = battler.IsHero() && skill->IsNormal();
  // A hero's normal skill pays at its motion's moment in ApplyHeroSkill; everything else pays now.
  if (!castsThroughMotion) battler.LoseSp(cost);
  // A switch skill sets its switch, plays its sound and runs the action events, with no targets or
  // animation.
  if (skill->Type == TSkillType::Switch) {
    presenter_.SetSwitch(skill->SwitchId, true);
    presenter_.PlaySound(skill->SoundEffect);
    FinishWithoutMotion(battler);
    presenter_.RunActionEvents(battler);
    return;
  }
  // Other non-normal skills end here with no effect.
  if (!skill->IsNormal()) {
    FinishWithoutMotion(battler);
    return;
  }
  if (skill->Scope == TSkillScope::OneEnemy) {
    const std::vector<TLcfgUnitItem*> side = battler.IsHero() ? presenter_.TroopBattlers() : presenter_.PartyBattlers();
    const int32_t index = TBattleRules::RechooseTarget(side, battler.Action.TargetIndex);
    // When no target is left, the old index stays.
    if (index >= 0) battler.Action.TargetIndex = index;
  }
  if (battler.IsHero()) {
    // The hero casts through its motion: the effect comes at the pose's moment.
    auto& hero = static_cast<TLcfgPlayerItem&>(battler);
    // A hero not found in the party falls back to slot 0.
    const auto slot = static_cast<size_t>(std::max(0, SlotOfHero(hero.Index)));
    castingSkill_[slot] = skillId;
    castingCost_[slot] = cost;
    presenter_.StartHeroMotion(hero);
    presenter_.PlayOnTargets(skill->Animation, battler, false);
    return;
  }
  presenter_.PlayOnTargets(skill->Animation, battler, true);
  SkillEffect(battler, *skill);
}

void TBattleActions::ApplyHeroSkill(TLcfgPlayerItem& hero) {
  const int32_t slot = SlotOfHero(hero.Index);
  const int32_t skillId = slot >= 0 ? castingSkill_[static_cast<size_t>(slot)] : 0;
  // The stored skill wins; with no slot or nothing stored, the action's skill id is used.
  const TLcfSkillItem* skill = world_.dataBase.Skills.Find(skillId > 0 ? skillId : hero.Action.SkillId);
  // The cost falls due at the casting pose's moment, once however often a combo applies it.
  if (slot >= 0) hero.LoseSp(std::exchange(castingCost_[static_cast<size_t>(slot)], 0));
  if (skill) SkillEffect(hero, *skill);
}

// A skill aimed at the other side turns back from a battler that reflects it; then its
// effect on each target.
void TBattleActions::SkillEffect(TLcfgUnitItem& battler, const TLcfSkillItem& skill) {
  const bool enemyScope = skill.Scope == TSkillScope::OneEnemy || skill.Scope == TSkillScope::AllEnemies;
  std::vector<TLcfgUnitItem*> targets = Targets(battler);
  // Only a living target of the other kind that reflects skills turns the skill back.
  const bool reflected = enemyScope && std::any_of(targets.begin(), targets.end(), [&battler](TLcfgUnitItem* t) {
                           return !t->IsSameKind(battler) && t->Alive() && t->ReflectsSkills();
                         });
  if (reflected) {
    if (skill.Scope == TSkillScope::OneEnemy) {
      // A single-enemy skill comes back to the caster alone, while an all-enemies skill hits every
      // present member of the caster's side.
      targets = {&battler};
    } else {
      targets.clear();
      for (TLcfgUnitItem* b : battler.IsHero() ? presenter_.PartyBattlers() : presenter_.TroopBattlers()) {
        if (b->Present) targets.push_back(b);
      }
    }
    // The action is rewritten only so the animation plays on the new targets, and it is restored
    // right after.
    const TLcfgUnitActItem saved = battler.Action;
    const bool one = skill.Scope == TSkillScope::OneEnemy;
    battler.Action.TargetKind = battler.IsHero() ? (one ? TLcfgUnitActItem::atOneHero : TLcfgUnitActItem::atAllHeroes)
                                                 : (one ? TLcfgUnitActItem::atOneMonster : TLcfgUnitActItem::atAllMonsters);
    if (one) battler.Action.TargetIndex = battler.IsHero() ? SlotOfHero(battler.Index) : battler.Index - 1;
    presenter_.PlayOnTargets(skill.Animation, battler, true);
    battler.Action = saved;
  }
  for (TLcfgUnitItem* target : targets) rules_.ApplySkill(battler, *target, skill.Index);
}

void TBattleActions::ItemAction(TLcfgUnitItem& battler) {
  const TLcfItemItem* item = world_.dataBase.Items.Find(battler.Action.ItemId);
  if (!item) {
    FinishWithoutMotion(battler);
    return;
  }
  // A nonzero UseSkillMessage makes the item speak as its skill, and a Special item doing so shows
  // no item-name message.
  const bool speaksAsSkill = item->UseSkillMessage != 0;
  // Heroes take the item pose whatever the item does.
  ShowHeroMotion(battler, hmItem);
  if (!(item->Kind == TItemKind::Special && speaksAsSkill)) {
    presenter_.ShowMessage(battler.GetName() + ": " + item->Name, 10, 40);
  }
  if (item->Kind == TItemKind::Medicine) {
    std::vector<TLcfgPlayerItem*> heroes;
    // Medicine reaches only the heroes among the targets.
    for (TLcfgUnitItem* target : Targets(battler)) {
      if (target->IsHero()) heroes.push_back(static_cast<TLcfgPlayerItem*>(target));
    }
    rules_.UseMedicine(item->Index, heroes);
    return;
  }
  if (item->Kind == TItemKind::Switch) {
    // The party gives up one use before the switch goes on; with no party, nothing is consumed.
    if (world_.party) world_.party->ConsumeItemUse(item->Index);
    presenter_.PlaySound(TBattleSound::Item);
    presenter_.SetSwitch(item->SwitchId, true);
    presenter_.RunActionEvents(battler);
    return;
  }
  const TLcfSkillItem* skill = world_.dataBase.Skills.Find(item->SkillId);
  // An item naming no known skill does nothing more after its message.
  if (!skill) return;
  if (speaksAsSkill) {
    if (world_.party) world_.party->ConsumeItemUse(item->Index);
    // Going through SkillAction means the skill's message, hero motion and effect follow as they
    // do for a cast.
    SkillAction(battler, item->SkillId, true);
    return;
  }
  presenter_.PlayOnTargets(skill->Animation, battler, true);
  // Otherwise the skill's animation plays and rules_ applies the item to the targets.
  rules_.UseSkillItem(battler, item->Index, Targets(battler));
}

void TBattleActions::Transform(TLcfgUnitItem& battler) {
  // Only monsters transform, and an unknown target id leaves the monster unchanged.
  if (!battler.IsMonster()) return;
  auto& monster = static_cast<TLcfgMonsterItem&>(battler);
  if (!world_.dataBase.Monsters.Find(battler.Action.TransformId)) return;
  presenter_.ShowMessage(monster.GetName() + world_.dataBase.Terms.Term(tmMonsterTransform), 10, 30);
  monster.Transform(battler.Action.TransformId);
}

void TBattleActions::HeroEscape(TLcfgUnitItem& battler, bool firstStrike) {
  if (rules_.TryEscape(escapeChance_, firstStrike)) {
    // A successful escape clears every hero's action before the party flees.
    for (TLcfgUnitItem* hero : presenter_.PartyBattlers()) hero->Action.Reset();
    presenter_.PartyFlees();
    return;
  }
  // A failed escape turns the hero's action into Nothing and shows the failure term.
  battler.Action.BasicKind = bkNothing;
  ShowHeroMotion(battler, hmNothing);
  presenter_.ShowMessage(world_.dataBase.Terms.Term(tmEscapeFailure), 10, 30);
}
