#pragma once
// What heroes and monsters share as battlers: current HP and SP, conditions with the
// turns they have been held, the battle modifiers of the four parameters, attribute
// shifts, the pending action, and the rules that combine them (effective parameters,
// HP and SP changes with their clamps, conditions with priorities, skill usability).
// Outside battle only heroes exist; their HP, SP and conditions are saved by the hero.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/Catalog.h"

// A parameter sum worked out in 64 bits, held to the range the parameter allows.
inline int32_t ClampTo(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(value < low ? low : (value > high ? high : value));
}

class TLctDataBase;
class TLcfgPartyInfo;
class TLcfItemItem;
class TLcfSkillItem;
class TLcfStatusItem;

// Scenes as the runtime system state numbers them: the rules of items and skills
// differ between the menu and the battle.
inline constexpr int32_t kUnitSceneMenu = 1;
inline constexpr int32_t kUnitSceneBattle = 2;
inline constexpr int32_t kDeathCondition = 1;

// What battlers reach outside themselves; each part may be left empty.
struct TUnitWorld {
  explicit TUnitWorld(TLctDataBase& db) : dataBase(db) {}

  TLctDataBase& dataBase;
  TLcfgPartyInfo* party = nullptr;
  // Uniform over 0 .. n - 1; empty: always 0.
  std::function<int32_t(int32_t n)> random;
  // The scene the game is in (kUnitSceneMenu, kUnitSceneBattle, anything else); empty: the field.
  std::function<int32_t()> sceneIndex;
  // A line for the message pool; an empty line ends the page.
  std::function<void(const std::string& line)> postMessage;
  // The screen flash of a hurtful step: red (31, 10, 10), strength 20, 6 frames.
  std::function<void()> flashHurt;
  // The switches a monster's condition may ask about.
  std::function<bool(int32_t id)> getSwitch;
  // Whether a teleport, escape or switch skill may be used from the menu now (the
  // system state's permissions and the party's vehicle); empty: never.
  std::function<bool(const TLcfSkillItem& skill)> menuSkillUsable;

  int32_t Random(int32_t n) const { return random && n > 0 ? random(n) : 0; }
  int32_t Scene() const { return sceneIndex ? sceneIndex() : 0; }
  bool InBattle() const { return Scene() == kUnitSceneBattle; }
  void Post(const std::string& line) const {
    if (postMessage) postMessage(line);
  }
};

// The situation a battle started in.
enum TBattleCondition : int32_t { bcNone = 0, bcInitiative = 1, bcBackAttack = 2, bcSurround = 3, bcPincer = 4 };

// A battler's pending action.
struct TLcfgUnitActItem {
  enum TKind : uint8_t { akBasic = 0, akSkill = 1, akTransform = 2, akItem = 3, akNone = 4, akAuto = 5 };
  enum TTarget : uint8_t { atNone = 0, atOneHero = 1, atAllHeroes = 2, atOneMonster = 3, atAllMonsters = 4 };

  void Reset() { *this = TLcfgUnitActItem{}; }

  uint8_t Kind = akNone;
  uint8_t BasicKind = 0;  // 0 attack, 1 double attack, 2 defend, 3 observe, 4 charge, 5 self-destruct, 6 escape, 7 nothing, 8 row
  int32_t SkillId = 0;
  int32_t TransformId = 0;
  int32_t ItemId = 0;
  int32_t Extra = 0;
  int32_t SwitchOnId = 0;
  int32_t SwitchOffId = 0;
  uint8_t TargetKind = atNone;
  int32_t TargetIndex = 0;
};

class TLcfgUnitItem : public TCatalogItem {
 public:
  static constexpr int32_t kMaxGauge = 300000;
  static constexpr int32_t kPopupHeal = 131;
  static constexpr int32_t kPopupFatal = 127;

  explicit TLcfgUnitItem(int32_t index = 0) : TCatalogItem(index) {}

  // Must be set before any rule runs; the owner's list sets it on every item.
  void Attach(const TUnitWorld* world) { world_ = world; }
  const TUnitWorld& World() const { return *world_; }
  // The battler's own state to its start: full action reset, no conditions or shifts.
  void ResetUnit();

  // --- Battle presentation.
  // A colour flash over the battler, fading to nothing over `frames` frames (one frame
  // with 0: it shows once and is gone at the next step).
  void StartColourFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames);
  void StartShake(int32_t power, int32_t speed, int32_t frames);
  // One frame of the colour flash and the shake.
  void StepFlashAndShake();

  // --- Parameters each kind of battler gives its own way.
  virtual std::string GetName() const = 0;
  virtual int32_t MaxHp() const = 0;
  virtual int32_t MaxSp() const = 0;
  virtual int32_t BaseAttack() const = 0;
  virtual int32_t BaseDefence() const = 0;
  virtual int32_t BaseSpirit() const = 0;
  virtual int32_t BaseAgility() const = 0;
  virtual int32_t AttributeRank(int32_t attributeId) const = 0;
  virtual int32_t ConditionRank(int32_t conditionId) const = 0;
  virtual bool WeaponHasAttribute(int32_t) const { return false; }
  virtual int32_t WeaponConditionChance(int32_t) const { return 0; }
  // Whether the weapon's conditions are taken away from the one it strikes.
  virtual bool WeaponRemovesConditions() const { return false; }
  virtual int32_t ArmourProtection(int32_t) const { return 0; }
  virtual int32_t CriticalChance() const = 0;
  virtual int32_t HitRate() const = 0;
  virtual bool HasMightyGuard() const { return false; }
  virtual bool HasFirstStrike() const { return false; }
  virtual bool AttacksTwice() const { return false; }
  virtual bool AttacksAll() const { return false; }
  virtual bool IgnoresEvasion() const { return false; }
  virtual bool PreventsCritical() const { return false; }
  virtual bool RaisesEvasion() const { return false; }
  virtual bool HalvesSpCost() const { return false; }
  virtual bool NoTerrainDamage() const { return false; }
  virtual int32_t WeaponSpCost() const { return 0; }
  virtual bool IsHero() const = 0;
  bool IsMonster() const { return !IsHero(); }
  bool IsSameKind(const TLcfgUnitItem& other) const { return IsHero() == other.IsHero(); }
  virtual bool CanUseItem(int32_t) const { return false; }
  virtual bool CanUseSkill(int32_t skillId) const;
  virtual void ChooseAction() {}

  // --- Effective parameters: base, battle modifier and conditions.
  int32_t Attack() const;
  int32_t Defence() const;
  int32_t Spirit() const;
  int32_t Agility() const;
  int32_t ChangeModifier(int32_t parameter, int32_t amount);
  int32_t SpCostOf(const TLcfSkillItem& skill) const;

  // --- Attribute shifts.
  int32_t EffectiveAttributeRank(int32_t attributeId) const { return AttributeRank(attributeId) + AttributeShift(attributeId); }
  int32_t AttributeShift(int32_t attributeId) const;
  bool ShiftAttributeDown(int32_t attributeId);
  bool ShiftAttributeUp(int32_t attributeId);

  // --- Conditions, by database id from 1; ids the database lacks are ignored.
  int32_t ConditionTurns(int32_t conditionId) const;
  bool HasCondition(int32_t conditionId) const { return ConditionTurns(conditionId) > 0; }
  void AddCondition(int32_t conditionId);
  void RemoveCondition(int32_t conditionId);
  int32_t StrongestCondition() const;
  std::string ConditionName() const;
  int32_t ConditionColour() const;
  const std::array<int32_t, 5>& RefreshTopConditions();
  bool CanAct() const;
  bool AttacksAtRandom() const;
  bool AttacksAlliesAtRandom() const;
  bool Incapacitated() const;
  bool IsNormal() const { return CanAct() && !AttacksAtRandom() && !AttacksAlliesAtRandom(); }
  bool EvadesAttacks() const;
  bool ReflectsSkills() const;
  bool HasCursedCondition() const;
  int32_t HitRateFactor() const;
  bool Alive() const { return Present != 0 && Hp > 0; }
  bool TurnMatches(int32_t a, int32_t b) const;

  // --- HP and SP; each returns the change made.
  int32_t HealHp(int32_t amount);
  int32_t LoseHp(int32_t amount, bool canKill);
  int32_t LoseHpNotFatal(int32_t amount);
  int32_t GainSp(int32_t amount);
  int32_t LoseSp(int32_t amount);
  // HP and SP within the current maxima.
  void CutToMaxima();
  int32_t HpColour() const;
  int32_t SpColour() const;

  // --- Whole-battler steps.
  void BattleReset();
  virtual void RecoverAll();
  // One action of any battler in battle: each held condition may wear off once held
  // longer than its hold turns, else it counts one more turn and takes its HP and SP.
  void AgeConditions();
  // One step of the party on the field: the conditions' HP and SP effects at `stepCount`.
  void StepEffects(int32_t stepCount);
  bool IsValidSkillTarget(const TLcfSkillItem& skill) const;

  // --- State (saved by the hero where it is saved at all).
  uint8_t Present = 1;
  TLcfgUnitActItem Action;
  int32_t Hp = 0;
  int32_t Sp = 0;
  int32_t AttackMod = 0;
  int32_t DefenceMod = 0;
  int32_t SpiritMod = 0;
  int32_t AgilityMod = 0;
  std::vector<int8_t> AttributeShifts;  // by attribute id − 1: −1, 0 or +1
  int32_t ConditionCount = 0;
  TBlockData Conditions;  // 16-bit turns held by condition id − 1; 0 not held
  uint8_t Charged = 0;
  int32_t Gauge = 0;
  int32_t Facing = 0;
  int32_t AnimCounter = 0;
  uint8_t Motion = 0;
  int32_t X = 0, Y = 0, HomeX = 0, HomeY = 0, TargetX = 0, TargetY = 0;
  int32_t RequestedRow = 0;
  int32_t Row = 0;
  int32_t PopupCounter = 0;
  int32_t PopupValue = 0;
  int32_t PopupColour = 0;
  int32_t FlashRed = 0, FlashGreen = 0, FlashBlue = 0;
  double FlashLevel = 0;
  int32_t FlashFrames = 0;
  // The battler's own shake (a battle animation's target shake), drawn by heroes and monsters.
  int32_t ShakePower = 0, ShakeSpeed = 0, ShakeFrames = 0, ShakeX = 0;
  int32_t OwnTurns = 0;
  uint8_t Animating = 0;
  uint8_t ActingState = 0;
  int32_t ClassOverride = -1;
  uint8_t SavedMotion = 0;
  std::array<int32_t, 5> TopConditions{};

 protected:
  // A hero's armour may keep a condition on its wearer.
  virtual bool ArmourKeepsCondition(int32_t) const { return false; }
  // After a full recovery a hero's armour puts its conditions back.
  virtual void ApplyArmourConditions() {}
  const TLcfStatusItem* ConditionRecord(int32_t conditionId) const;
  // Halved when conditions on the parameter halve it and none double it, doubled in the
  // opposite case (at least 1).
  int32_t HalveOrDouble(int32_t value, uint8_t TLcfStatusItem::*affects) const;
  // The held conditions' records with their ids, ascending.
  template <class F>
  void ForEachHeld(F&& f) const;

 private:
  int32_t ConditionSlots() const;
  void SetTurns(int32_t conditionId, int32_t turns);
  int32_t LowestIdDecides(int32_t value, uint8_t TLcfStatusItem::*affects) const;
  void ShowPopup(int32_t value, int32_t colour, int32_t counter);
  bool RestrictionHeld(uint8_t restriction) const;

  const TUnitWorld* world_ = nullptr;
};
