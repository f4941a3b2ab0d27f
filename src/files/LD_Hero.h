#pragma once
// Database tables of heroes, classes, skills and items, with the lists nested in them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "files/LD_Fields.h"
#include "files/LD_Table.h"
#include "files/LcfMusic.h"

inline constexpr char kMissingHeroMessage[] = "Event script referenced a hero that does not exist.";
inline constexpr char kMissingJobMessage[] = "Event script referenced a job class that does not exist.";
inline constexpr char kMissingSkillMessage[] = "Event script referenced a skill that does not exist.";
inline constexpr char kMissingItemMessage[] = "Event script referenced an item that does not exist.";
inline constexpr char kMissingBattleAnimationMessage[] = "Event script referenced a battle animation that does not exist.";

// Parameters of the level curves: max HP, max SP, attack, defence, spirit, agility.
inline constexpr int32_t kCurveParameters = 6;
inline constexpr int32_t kCurveLevels = 99;
inline constexpr int32_t kBattleCommandSlots = 7;
inline constexpr int32_t kEquipmentSlots = 5;

// What a skill does, as its Type byte stores it. Types from FirstGroup on are the skill
// groups of the battle commands (FirstGroup is the first group command's); they act as
// normal skills.
enum class TSkillType : uint8_t { Normal, Teleport, Escape, Switch, FirstGroup };
// Whom a skill, or the skill an item invokes, is used on.
enum class TSkillScope : uint8_t { OneEnemy, AllEnemies, Self, OneAlly, AllAllies };
// What an item is. Weapon to Accessory are the equipment kinds, in the order of the
// equipment slots.
enum class TItemKind : uint8_t { Ordinary, Weapon, Shield, Armour, Helmet, Accessory, Medicine, SkillBook, Seed, Special, Switch };

using TParameterCurves = std::array<uint16_t, kCurveParameters * kCurveLevels>;
using TBattleCommandIds = std::array<int32_t, kBattleCommandSlots>;

// Entry `position` of a set or rank block, or nothing beyond what the file stored; what
// a missing entry means is the caller's rule.
std::optional<uint8_t> SetEntry(const TBlockData& set, int64_t position);

// Entry parameter × 99 + level − 1; 0 outside parameters 0 to 5 and levels 1 to 99.
int32_t CurveValue(const TParameterCurves& curves, int32_t parameter, int32_t level);

// A skill learnt at a level: the element of a hero's and of a class's Learning list,
// with the same two chunks in both.
class TLcfLearningItem : public TTableRecord<TLcfLearningItem> {
 public:
  explicit TLcfLearningItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfLearningItem>& Fields();

  int32_t Level = 0;
  int32_t SkillId = 0;
};

using TLcfPlayerLearningItem = TLcfLearningItem;
using TLcfJobLearningItem = TLcfLearningItem;

// Resistance ranks 0 to 4 by condition and by attribute (entry n − 1 for id n), as
// heroes, classes and monsters keep them.
struct TLcfRanks {
  // Nothing for an id whose entry the file did not store.
  std::optional<uint8_t> ConditionRank(int32_t conditionId) const { return SetEntry(ConditionRanks, int64_t{conditionId} - 1); }
  std::optional<uint8_t> AttributeRank(int32_t attributeId) const { return SetEntry(AttributeRanks, int64_t{attributeId} - 1); }

  int32_t ConditionRankCount = 0;
  TBlockData ConditionRanks;
  int32_t AttributeRankCount = 0;
  TBlockData AttributeRanks;
};

// What a hero and a class both hold, under the same chunk ids: what the class gives a
// hero who takes it.
struct TLcfGrowth : TLcfRanks {
  int32_t CurveValue(int32_t parameter, int32_t level) const { return ::CurveValue(ParameterCurves, parameter, level); }

  uint8_t TwoWeapons = 0;
  uint8_t LockEquipment = 0;
  uint8_t AutoBattle = 0;
  uint8_t MightyGuard = 0;
  TParameterCurves ParameterCurves{};
  int32_t ExpBase = 0;
  int32_t ExpExtra = 0;
  int32_t ExpCorrection = 0;
  int32_t BattlerAnimation = 0;
  TCatalogOf<TLcfLearningItem> Learning;
  TBattleCommandIds BattleCommands{};
};

// The four chunks of the ranks from `firstId` on: the two counts and their blocks.
template <class R>
std::vector<TFieldRow<R>> RankRows(int32_t firstId) {
  using F = TFieldRows<R>;
  return {
      F::template Integer<&R::ConditionRankCount>(firstId, "ConditionRankCount", 0),
      F::template Block<&R::ConditionRanks, &R::ConditionRankCount, uint8_t>(firstId + 1, "ConditionRanks"),
      F::template Integer<&R::AttributeRankCount>(firstId + 2, "AttributeRankCount", 0),
      F::template Block<&R::AttributeRanks, &R::AttributeRankCount, uint8_t>(firstId + 3, "AttributeRanks"),
  };
}

// The chunks of TLcfGrowth but the battle commands, which a class clears its own way.
template <class R>
std::vector<TFieldRow<R>> GrowthRows() {
  using F = TFieldRows<R>;
  return JoinRows<R>(
      {
          F::template Flag<&R::TwoWeapons>(21, "TwoWeapons", 0),
          F::template Flag<&R::LockEquipment>(22, "LockEquipment", 0),
          F::template Flag<&R::AutoBattle>(23, "AutoBattle", 0),
          F::template Flag<&R::MightyGuard>(24, "MightyGuard", 0),
          F::template Fixed<&R::ParameterCurves>(31, "ParameterCurves").InRowsOf(kCurveLevels),
          F::template Integer<&R::ExpBase>(41, "ExpBase", 300),
          F::template Integer<&R::ExpExtra>(42, "ExpExtra", 300),
          F::template Integer<&R::ExpCorrection>(43, "ExpCorrection", 0),
          F::template Integer<&R::BattlerAnimation>(62, "BattlerAnimation", 1),
          F::template Nested<&R::Learning>(63, "Learning"),
      },
      RankRows<R>(71));
}

class TLcfPlayerItem : public TTableRecord<TLcfPlayerItem>, public TLcfGrowth {
 public:
  explicit TLcfPlayerItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfPlayerItem>& Fields();
  void Clear() override;

  std::string Title;
  std::string SpriteFile;
  int32_t SpriteIndex = 0;
  uint8_t SpriteTransparent = 0;
  int32_t InitialLevel = 0;
  int32_t MaxLevel = 0;
  uint8_t CriticalEnabled = 0;
  int32_t CriticalChance = 0;
  std::string FaceFile;
  int32_t FaceIndex = 0;
  std::array<uint16_t, kEquipmentSlots> InitialEquipment{};  // weapon, shield, armour, helmet, accessory
  int32_t UnarmedAnimation = 0;
  int32_t ClassId = 0;
  int32_t Reserved58 = 0;
  int32_t BattleX = 0;
  int32_t BattleY = 0;
  int32_t Reserved64 = 0;
  uint8_t OwnSkillCommandName = 0;
  std::string SkillCommandName;
};

// A class; Clear resets only the first six of its BattleCommands, and a new record
// holds 0 in the seventh.
class TLcfJobItem : public TTableRecord<TLcfJobItem>, public TLcfGrowth {
 public:
  explicit TLcfJobItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfJobItem>& Fields();
  void Clear() override;

  std::string Text2;
};

// How a hero using one battler animation set shows a weapon or a skill; its index is
// the set's id.
class TLcfCBADataItem : public TTableRecord<TLcfCBADataItem> {
 public:
  explicit TLcfCBADataItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfCBADataItem>& Fields();

  int32_t Value2 = 0;
  int32_t Type = 0;  // 0 the weapon animation, 1 a battle animation
  int32_t WeaponAnimationId = 0;
  int32_t Movement = 0;
  int32_t AfterImage = 0;
  int32_t Attacks = 0;
  uint8_t Ranged = 0;
  int32_t RangedAnimationId = 0;
  int32_t RangedSpeed = 0;
  int32_t BattleAnimationId = 0;
  int32_t Pose = 0;
};

using TLcfCBAData = TLookupTable<TLcfCBADataItem, kMissingBattleAnimationMessage>;

class TLcfSkillItem : public TTableRecord<TLcfSkillItem> {
 public:
  explicit TLcfSkillItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfSkillItem>& Fields();
  void Clear() override;

  std::optional<uint8_t> Condition(int32_t conditionId) const { return SetEntry(Conditions, int64_t{conditionId} - 1); }
  std::optional<uint8_t> Attribute(int32_t attributeId) const { return SetEntry(Attributes, int64_t{attributeId} - 1); }
  // Damages, heals or changes conditions and parameters (no teleport, escape or switch).
  bool IsNormal() const { return Type == TSkillType::Normal || Type >= TSkillType::FirstGroup; }
  // In the skill group of the ordinal-th group command (0 for the first).
  bool IsInGroup(int32_t ordinal) const {
    return Type >= TSkillType::FirstGroup && static_cast<int32_t>(Type) - static_cast<int32_t>(TSkillType::FirstGroup) == ordinal;
  }
  // Used on the user's own side: the user, one ally or every ally (or a scope past them).
  bool TargetsAllies() const { return Scope >= TSkillScope::Self; }

  std::string Description;
  std::string UseMessage1;
  std::string UseMessage2;
  int32_t FailureMessage = 0;
  TSkillType Type = TSkillType::Normal;
  int32_t SpCostIsPercent = 0;
  int32_t SpPercent = 0;
  int32_t SpCost = 0;
  TSkillScope Scope = TSkillScope::OneEnemy;
  int32_t SwitchId = 0;
  int32_t Animation = 0;
  TLcfSound SoundEffect;
  uint8_t UsableOnField = 0;
  uint8_t UsableInBattle = 0;
  int32_t InflictRemoves = 0;
  int32_t AttackInfluence = 0;
  int32_t SpiritInfluence = 0;
  int32_t Variance = 0;
  int32_t Power = 0;
  int32_t HitRate = 0;
  uint8_t AffectsHp = 0;
  uint8_t AffectsSp = 0;
  uint8_t AffectsAttack = 0;
  uint8_t AffectsDefence = 0;
  uint8_t AffectsSpirit = 0;
  uint8_t AffectsAgility = 0;
  uint8_t AbsorbDamage = 0;
  uint8_t IgnoreDefence = 0;
  uint8_t Flag39 = 0;
  int32_t ConditionCount = 0;
  TBlockData Conditions;
  int32_t AttributeCount = 0;
  TBlockData Attributes;
  uint8_t LowersResistance = 0;
  int32_t BattlerPose = 0;
  TLcfCBAData AnimationData;  // by battler animation set id
};

class TLcfItemItem : public TTableRecord<TLcfItemItem> {
 public:
  explicit TLcfItemItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfItemItem>& Fields();
  void Clear() override;

  // Entry for hero id n (entry n − 1); nothing beyond the stored length.
  std::optional<uint8_t> HeroSetEntry(int32_t heroId) const { return SetEntry(HeroSet, int64_t{heroId} - 1); }
  // Entry for class id c (entry c; entry 0 stands for no class).
  std::optional<uint8_t> ClassSetEntry(int32_t classId) const { return SetEntry(ClassSet, classId); }
  std::optional<uint8_t> ConditionSetEntry(int32_t conditionId) const {
    return SetEntry(ConditionSet, int64_t{conditionId} - 1);
  }
  std::optional<uint8_t> AttributeSetEntry(int32_t attributeId) const {
    return SetEntry(AttributeSet, int64_t{attributeId} - 1);
  }
  bool IsEquipment() const { return Kind >= TItemKind::Weapon && Kind <= TItemKind::Accessory; }
  // The equipment slot of the kind (0 the weapon to 4 the accessory); -1 for no equipment.
  int32_t EquipmentSlot() const { return IsEquipment() ? static_cast<int32_t>(Kind) - static_cast<int32_t>(TItemKind::Weapon) : -1; }

  std::string Description;
  TItemKind Kind = TItemKind::Ordinary;
  int32_t Price = 0;
  int32_t Uses = 0;
  int32_t Attack = 0;
  int32_t Defence = 0;
  int32_t Spirit = 0;
  int32_t Agility = 0;
  uint8_t TwoHanded = 0;
  int32_t SpCost = 0;
  int32_t HitRate = 0;
  int32_t CriticalBonus = 0;
  int32_t Animation = 0;
  uint8_t FirstStrike = 0;
  uint8_t AttackTwice = 0;
  uint8_t AttackAll = 0;
  uint8_t IgnoreEvasion = 0;
  uint8_t PreventCritical = 0;
  uint8_t RaiseEvasion = 0;
  uint8_t HalfSpCost = 0;
  uint8_t NoTerrainDamage = 0;
  uint8_t Cursed = 0;
  uint8_t EntireParty = 0;
  int32_t HpPercent = 0;
  int32_t HpPoints = 0;
  int32_t SpPercent = 0;
  int32_t SpPoints = 0;
  uint8_t FieldOnly = 0;
  uint8_t DeadOnly = 0;
  int32_t MaxHpGain = 0;
  int32_t MaxSpGain = 0;
  int32_t AttackGain = 0;
  int32_t DefenceGain = 0;
  int32_t SpiritGain = 0;
  int32_t AgilityGain = 0;
  uint8_t UseSkillMessage = 0;
  int32_t SkillId = 0;
  int32_t SwitchId = 0;
  uint8_t UsableOnField = 0;
  uint8_t UsableInBattle = 0;
  int32_t HeroSetCount = 0;
  TBlockData HeroSet;
  int32_t ConditionSetCount = 0;
  TBlockData ConditionSet;
  int32_t AttributeSetCount = 0;
  TBlockData AttributeSet;
  int32_t ConditionChance = 0;
  int32_t InflictRemoves = 0;
  int32_t WeaponAnimation = 0;
  TLcfCBAData AnimationData;  // by battler animation set id
  uint8_t InvokesSkill = 0;
  int32_t ClassSetCount = 0;
  TBlockData ClassSet;
  int32_t RangedTrajectory = 0;
  int32_t RangedTarget = 0;
};

using TLcfPlayer = TLookupTable<TLcfPlayerItem, kMissingHeroMessage>;
using TLcfJob = TLookupTable<TLcfJobItem, kMissingJobMessage>;
using TLcfSkill = TLookupTable<TLcfSkillItem, kMissingSkillMessage>;
using TLcfItem = TLookupTable<TLcfItemItem, kMissingItemMessage>;
