/*
 * Declares the database records for monsters and their action lists, monster groups with their
 * members, terrain sets and battle event pages, terrain, attributes and conditions, plus the
 * lookup tables over them. Every record constructor here calls Clear(), and every record exposes a
 * static Fields() table defined in LD_Monster.cpp. Records nest: a monster holds a catalog of
 * actions, and a group holds member and page catalogs. Each page holds one trigger. The closing
 * aliases bind each item type to its missing-entry message for TLookupTable.
 */
#pragma once
// Database tables of monsters, monster groups (troops, with their battle events),
// terrain, attributes and conditions.

#include <cstdint>
#include <optional>
#include <string>

#include "files/LD_Event.h"
#include "files/LD_Fields.h"
#include "files/LD_Hero.h"
#include "files/LD_Table.h"
#include "files/LcfMusic.h"

// Each message is bound to one table by the TLookupTable aliases at the end of this header.
inline constexpr char kMissingMonsterMessage[] = "Event script referenced a monster that does not exist.";
inline constexpr char kMissingMonsterGroupMessage[] = "Event script referenced a monster group that does not exist.";
inline constexpr char kMissingTerrainMessage[] = "Event script referenced terrain that does not exist.";
inline constexpr char kMissingAttributeMessage[] = "Event script referenced an attribute that does not exist.";
inline constexpr char kMissingConditionMessage[] = "Event script referenced a condition that does not exist.";

// One action pattern of a monster.
// What an entry of a monster's action list does.
enum class TMonsterActKind : uint8_t { Basic, Skill, Transformation };

class TLcfMonsterActItem : public TTableRecord<TLcfMonsterActItem> {
 public:
  explicit TLcfMonsterActItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfMonsterActItem>& Fields();

  TMonsterActKind Kind = TMonsterActKind::Basic;
  uint8_t BasicAction = 0;
  int32_t SkillId = 0;
  int32_t TransformInto = 0;
  uint8_t ConditionKind = 0;
  int32_t ConditionA = 0;
  int32_t ConditionB = 0;
  int32_t ConditionSwitchId = 0;
  uint8_t SwitchOn = 0;
  int32_t SwitchOnId = 0;
  uint8_t SwitchOff = 0;
  int32_t SwitchOffId = 0;
  int32_t Rating = 0;
};

// Also derives from TLcfRanks, whose rows LD_Monster.cpp joins into this table through RankRows.
// Name is not declared here and comes from a base.
class TLcfMonsterItem : public TTableRecord<TLcfMonsterItem>, public TLcfRanks {
 public:
  explicit TLcfMonsterItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfMonsterItem>& Fields();

  std::string GraphicFile;
  int32_t Hue = 0;
  // HP, SP and the four parameters all default to 10 in the table.
  int32_t MaxHp = 0;
  int32_t MaxSp = 0;
  int32_t Attack = 0;
  int32_t Defence = 0;
  int32_t Spirit = 0;
  int32_t Agility = 0;
  uint8_t Transparent = 0;
  int32_t Experience = 0;
  int32_t Gold = 0;
  int32_t DropItemId = 0;
  // Defaults to 100 in the table; CriticalChance defaults to 30.
  int32_t DropChance = 0;
  uint8_t CriticalEnabled = 0;
  int32_t CriticalChance = 0;
  uint8_t MissesOften = 0;
  uint8_t Flying = 0;
  // Nested as row 42 and held by value.
  TCatalogOf<TLcfMonsterActItem> Actions;
};

// A member of a monster group; its index is its place in the group, from 1.
class TLcfMonGroupMonsterItem : public TTableRecord<TLcfMonGroupMonsterItem> {
 public:
  explicit TLcfMonGroupMonsterItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfMonGroupMonsterItem>& Fields();

  int32_t MonsterId = 0;
  int32_t X = 0;
  int32_t Y = 0;
  uint8_t Hidden = 0;
};

// When a battle event page runs: every test whose bit is set in Flags must hold, and
// at least one bit must be set.
class TLcfBattleEventTrigger : public TTableRecord<TLcfBattleEventTrigger, TCatalogBaseItem> {
 public:
  // One bit per test. Flags is a uint16_t, and bits 10 to 15 have no name here. Example: Flags 9
  // (kSwitchA | kTurn) runs the page only while both the switch A test and the turn test hold.
  enum : uint16_t {
    kSwitchA = 1 << 0,
    kSwitchB = 1 << 1,
    kVariable = 1 << 2,
    kTurn = 1 << 3,
    kFatigue = 1 << 4,
    kMonsterHp = 1 << 5,
    kHeroHp = 1 << 6,
    kMonsterTurn = 1 << 7,
    kHeroTurn = 1 << 8,
    kCommand = 1 << 9,
  };

  // No index parameter: the trigger lives inside a page as a single nested record, not in a
  // catalog.
  TLcfBattleEventTrigger() { Clear(); }
  static const TFieldTable<TLcfBattleEventTrigger>& Fields();

  uint16_t Flags = 0;  // the tests that apply; two little-endian bytes in the file
  int32_t SwitchAId = 0;
  int32_t SwitchBId = 0;
  int32_t VariableId = 0;
  int32_t VariableValue = 0;
  int32_t TurnA = 0;
  int32_t TurnB = 0;
  int32_t FatigueMin = 0;
  int32_t FatigueMax = 0;
  int32_t MonsterIndex = 0;
  int32_t MonsterHpMin = 0;
  int32_t MonsterHpMax = 0;
  int32_t HeroId = 0;
  int32_t HeroHpMin = 0;
  int32_t HeroHpMax = 0;
  int32_t TurnMonsterIndex = 0;
  int32_t TurnMonsterA = 0;
  int32_t TurnMonsterB = 0;
  int32_t TurnHeroId = 0;
  int32_t TurnHeroA = 0;
  int32_t TurnHeroB = 0;
  int32_t CommandHeroId = 0;
  int32_t CommandId = 0;
};

// A battle event page of a monster group; its index is the page number.
class TLcfBattleEventPageItem : public TTableRecord<TLcfBattleEventPageItem, TLcfBaseEventPageItem> {
 public:
  explicit TLcfBattleEventPageItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfBattleEventPageItem>& Fields();

  // Nested as row 2 of the page table. The page's script comes through the custom rows 11 and 12.
  TLcfBattleEventTrigger Trigger;
};

class TLcfMonGroupItem : public TTableRecord<TLcfMonGroupItem> {
 public:
  explicit TLcfMonGroupItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfMonGroupItem>& Fields();

  // Entry for terrain id n (entry n − 1); nothing beyond the stored length.
  std::optional<uint8_t> TerrainSetEntry(int32_t terrainId) const { return SetEntry(TerrainSet, int64_t{terrainId} - 1); }

  TCatalogOf<TLcfMonGroupMonsterItem> Members;
  int32_t AutoAlign = 0;
  // The length of TerrainSet, which the Block row names as its count.
  int32_t TerrainSetCount = 0;
  // TerrainSetEntry widens terrainId to 64 bits before subtracting 1, so an id of INT32_MIN cannot
  // overflow. Ids past the stored length give no value.
  TBlockData TerrainSet;
  uint8_t AppearRandomly = 0;
  // Battle event pages, each with its own trigger and script.
  TCatalogOf<TLcfBattleEventPageItem> Pages;
};

class TLcfGroundItem : public TTableRecord<TLcfGroundItem> {
 public:
  explicit TLcfGroundItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfGroundItem>& Fields();

  int32_t Damage = 0;
  int32_t EncounterRate = 0;
  std::string BackdropFile;
  uint8_t BoatPass = 0;
  uint8_t ShipPass = 0;
  // AirshipPass and AirshipLand are the only terrain flags the table defaults to 1.
  uint8_t AirshipPass = 0;
  uint8_t AirshipLand = 0;
  uint8_t BushDepth = 0;
  TLcfSound StepSound;
  uint8_t SoundOnDamageOnly = 0;
  int32_t BackgroundKind = 0;
  std::string FrameAFile;
  uint8_t FrameAScrollX = 0;
  uint8_t FrameAScrollY = 0;
  int32_t FrameASpeedX = 0;
  int32_t FrameASpeedY = 0;
  uint8_t FrameBEnabled = 0;
  std::string FrameBFile;
  uint8_t FrameBScrollX = 0;
  uint8_t FrameBScrollY = 0;
  int32_t FrameBSpeedX = 0;
  int32_t FrameBSpeedY = 0;
  int32_t SpecialFlags = 0;
  int32_t InitiativeChance = 0;
  int32_t BackAttackChance = 0;
  int32_t SurroundChance = 0;
  int32_t PincerChance = 0;
  int32_t GridPlacement = 0;
  int32_t GridTop = 0;
  int32_t GridWidth = 0;
  int32_t GridSlant = 0;
};

// Which defence an attribute's damage goes against, and which rate wins when several
// attributes meet.
enum class TAttributeKind : uint8_t { Physical, Magical };

class TLcfAttribItem : public TTableRecord<TLcfAttribItem> {
 public:
  explicit TLcfAttribItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfAttribItem>& Fields();

  TAttributeKind Kind = TAttributeKind::Physical;
  int32_t RateA = 0;
  int32_t RateB = 0;
  int32_t RateC = 0;
  int32_t RateD = 0;
  int32_t RateE = 0;
};

// Rows run from id 1 to 68 with gaps, and the members below follow the same order.
class TLcfStatusItem : public TTableRecord<TLcfStatusItem> {
 public:
  explicit TLcfStatusItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfStatusItem>& Fields();

  uint8_t Persistence = 0;
  int32_t Colour = 0;
  int32_t Priority = 0;
  uint8_t Restriction = 0;
  int32_t RateA = 0;
  int32_t RateB = 0;
  int32_t RateC = 0;
  int32_t RateD = 0;
  int32_t RateE = 0;
  // Apart from the rates, the only non-zero integer defaults in the table are Colour 6, Priority
  // 50, HitRate 100 and BattlerPose 6.
  int32_t HoldTurns = 0;
  int32_t RecoveryChance = 0;
  int32_t RecoveryOnDamage = 0;
  int32_t ParameterEffect = 0;
  uint8_t AffectsAttack = 0;
  uint8_t AffectsDefence = 0;
  uint8_t AffectsSpirit = 0;
  uint8_t AffectsAgility = 0;
  int32_t HitRate = 0;
  uint8_t AvoidsAttacks = 0;
  uint8_t ReflectsMagic = 0;
  uint8_t Cursed = 0;
  int32_t BattlerPose = 0;
  uint8_t RestrictsSkills = 0;
  int32_t SkillLimit = 0;
  uint8_t RestrictsMagic = 0;
  int32_t MagicLimit = 0;
  int32_t HpChangeKind = 0;
  int32_t SpChangeKind = 0;
  std::string MessageHero;
  std::string MessageMonster;
  std::string MessageAlready;
  std::string MessageContinues;
  std::string MessageRecovered;
  int32_t HpChangePercent = 0;
  int32_t HpChangePoints = 0;
  int32_t HpFieldSteps = 0;
  int32_t HpFieldPoints = 0;
  int32_t SpChangePercent = 0;
  int32_t SpChangePoints = 0;
  int32_t SpFieldSteps = 0;
  int32_t SpFieldPoints = 0;
};

using TLcfMonster = TLookupTable<TLcfMonsterItem, kMissingMonsterMessage>;
using TLcfMonGroup = TLookupTable<TLcfMonGroupItem, kMissingMonsterGroupMessage>;
using TLcfGround = TLookupTable<TLcfGroundItem, kMissingTerrainMessage>;
using TLcfAttrib = TLookupTable<TLcfAttribItem, kMissingAttributeMessage>;
using TLcfStatus = TLookupTable<TLcfStatusItem, kMissingConditionMessage>;
