#pragma once
// What an action does to battlers: an attack, a skill, an item, defending, charging,
// blowing up, escaping, changing rows and transforming. The rules (TBattleRules) work
// out each hit and effect; what the action needs of the screen (a message line, an
// animation on the targets and the wait for it, a sound, the battle events after it, a
// switch, the hero's motion, the party's flight) it asks of a TBattlePresenter, which
// the battle scene implements and a test replaces with a recorder, as the hero motions
// work through their host.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "party/LGD_UnitItem.h"

class TBattleRules;
class TLcfSkillItem;
class TLcfSound;
class TLcfgPlayerItem;
class TLcfgMonsterItem;

// The basic actions, as a monster's action list and a hero's command store them.
enum TBasicAction : uint8_t {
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

// A hero's pose starts afresh; monsters have no motions.
void ShowHeroMotion(TLcfgUnitItem& battler, uint8_t motion);
// Out of the fight for good: no HP, or a restriction-1 condition that never wears off.
bool PermanentlyDown(const TLcfgUnitItem& battler);

// The sounds of the system's set an action plays.
enum class TBattleSound : uint8_t { MonsterAttack, Escape, Item };

class TBattlePresenter {
 public:
  virtual ~TBattlePresenter() = default;
  // The party by slot and the troop by position.
  virtual std::vector<TLcfgUnitItem*> PartyBattlers() = 0;
  virtual std::vector<TLcfgUnitItem*> TroopBattlers() = 0;
  // A line of the battle message, shown for `minFrames` to `maxFrames` frames.
  virtual void ShowMessage(const std::string& text, int32_t minFrames, int32_t maxFrames) = 0;
  // A battle animation on the targets of the battler's action; with `wait`, the battle's
  // frames run until it ends.
  virtual void PlayOnTargets(int32_t animationId, const TLcfgUnitItem& battler, bool wait) = 0;
  virtual void PlaySound(TBattleSound sound) = 0;
  virtual void PlaySound(const TLcfSound& sound) = 0;
  // The troop's battle events that follow an action.
  virtual void RunActionEvents(TLcfgUnitItem& battler) = 0;
  virtual void SetSwitch(int32_t switchId, bool on) = 0;
  // The hero acts its attack or skill out in its motion; the strikes and the skill's
  // effect come back through LandStrike and ApplyHeroSkill at the motion's moments.
  virtual void StartHeroMotion(TLcfgPlayerItem& hero) = 0;
  // The whole party runs from the battle.
  virtual void PartyFlees() = 0;
};

class TBattleActions {
 public:
  // All must outlive the object.
  TBattleActions(const TUnitWorld& world, TBattleRules& rules, TBattlePresenter& presenter)
      : world_(world), rules_(rules), presenter_(presenter) {}

  // A new battle: the party's chance of escaping, and no hero casting.
  void StartBattle(int32_t escapeChance);
  int32_t EscapeChance() const { return escapeChance_; }

  // Carries out the battler's action; `firstStrike` is the battle's first turn won by
  // the party, which makes any hero's escape succeed.
  void Carry(TLcfgUnitItem& battler, bool firstStrike);
  // The battlers the action aims at: the one it names, or every present one of its side.
  std::vector<TLcfgUnitItem*> Targets(const TLcfgUnitItem& battler);
  // One strike of a hero's hand at its motion's moment; `turnTarget` (when 0 or more)
  // names the battler a random strike turned on.
  void LandStrike(TLcfgPlayerItem& hero, int32_t hand, int32_t turnTarget);
  // The effect of the skill a hero casts, at its casting pose's moment; the SP cost falls
  // due then, once.
  void ApplyHeroSkill(TLcfgPlayerItem& hero);

 private:
  void BasicAction(TLcfgUnitItem& battler, bool firstStrike);
  void MonsterAttack(TLcfgMonsterItem& monster);
  void SkillAction(TLcfgUnitItem& battler, int32_t skillId, bool paysSp);
  void SkillEffect(TLcfgUnitItem& battler, const TLcfSkillItem& skill);
  void ItemAction(TLcfgUnitItem& battler);
  void Transform(TLcfgUnitItem& battler);
  void HeroEscape(TLcfgUnitItem& battler, bool firstStrike);
  int32_t SlotOfHero(int32_t heroId) const;

  const TUnitWorld& world_;
  TBattleRules& rules_;
  TBattlePresenter& presenter_;
  int32_t escapeChance_ = 0;
  std::array<int32_t, 4> castingSkill_{};  // by party slot
  std::array<int32_t, 4> castingCost_{};   // SP a casting hero pays at its pose's moment, by party slot
};
