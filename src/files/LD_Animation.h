#pragma once
// Database tables of battle animations, tile sets, the battle system record with its
// battle commands, and the battler animation sets.

#include <array>
#include <cstdint>
#include <string>

#include "files/LD_Fields.h"
#include "files/LD_Hero.h"
#include "files/LD_Table.h"
#include "files/LcfMusic.h"

inline constexpr char kMissingTileSetMessage[] = "Event script referenced a tileset that does not exist.";
inline constexpr char kMissingBattleCommandMessage[] = "Event script referenced a battle command that does not exist.";
inline constexpr char kMissingBattlePoseMessage[] = "Event script referenced a battle pose that does not exist.";
inline constexpr char kMissingWeaponAnimationMessage[] = "Event script referenced a weapon animation that does not exist.";

// --- Battle animations -----------------------------------------------------------------

// A sound and a flash fired at one frame of an animation.
class TLcfAnimationTimingItem : public TTableRecord<TLcfAnimationTimingItem> {
 public:
  explicit TLcfAnimationTimingItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfAnimationTimingItem>& Fields();

  int32_t Frame = 0;  // from 1
  TLcfSound Sound;
  uint8_t FlashScope = 0;  // 0 none, 1 the target, 2 the whole screen
  int32_t FlashRed = 0;
  int32_t FlashGreen = 0;
  int32_t FlashBlue = 0;
  int32_t FlashStrength = 0;
  int32_t Shake = 0;
};

// One cell of the sheet drawn in a frame.
class TLcfAnimationCellItem : public TTableRecord<TLcfAnimationCellItem> {
 public:
  explicit TLcfAnimationCellItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfAnimationCellItem>& Fields();

  uint8_t Visible = 0;
  int32_t CellIndex = 0;  // 5 cells per sheet row
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Zoom = 0;
  int32_t Red = 0;
  int32_t Green = 0;
  int32_t Blue = 0;
  int32_t Saturation = 0;
  int32_t Transparency = 0;
};

// One frame of an animation: its cells in drawing order.
class TLcfAnimationPatternItem : public TTableRecord<TLcfAnimationPatternItem> {
 public:
  explicit TLcfAnimationPatternItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfAnimationPatternItem>& Fields();

  TCatalogOf<TLcfAnimationCellItem> Cells;
};

class TLcfAnimationItem : public TTableRecord<TLcfAnimationItem> {
 public:
  explicit TLcfAnimationItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfAnimationItem>& Fields();

  std::string SheetFile;  // "Battle", or "Battle2" with LargeCells
  uint8_t LargeCells = 0;
  TCatalogOf<TLcfAnimationTimingItem> Timings;
  uint8_t Scope = 0;     // 0 each target, 1 the whole screen once
  uint8_t Position = 0;  // 0 top, 1 middle, 2 bottom
  TCatalogOf<TLcfAnimationPatternItem> Frames;
};

// --- Tile sets -------------------------------------------------------------------------

inline constexpr int32_t kLowerTileKinds = 162;
inline constexpr int32_t kUpperTiles = 144;

class TLcfChipSetItem : public TTableRecord<TLcfChipSetItem> {
 public:
  static constexpr uint16_t kDefaultTerrainId = 1;
  static constexpr uint8_t kDefaultPassability = 15;
  static constexpr uint8_t kDefaultFirstUpperFlags = 31;

  explicit TLcfChipSetItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfChipSetItem>& Fields();
  void Clear() override;

  // Whether each array still holds its defaults, in which case it is not written. For
  // the upper flags, entry 0 is not compared.
  bool TerrainIdsAreDefault() const;
  bool LowerFlagsAreDefault() const;
  bool UpperFlagsAreDefault() const;

  std::string SheetFile;  // "ChipSet"
  std::array<uint16_t, kLowerTileKinds> TerrainIds{};
  std::array<uint8_t, kLowerTileKinds> LowerFlags{};
  std::array<uint8_t, kUpperTiles> UpperFlags{};
  int32_t WaterAnimation = 0;  // 0 back and forth, 1 in a cycle
  int32_t AnimationSpeed = 0;  // 0 slow, 1 fast
};

// --- Battle system ---------------------------------------------------------------------

class TLcfBattleCMDItem : public TTableRecord<TLcfBattleCMDItem> {
 public:
  explicit TLcfBattleCMDItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfBattleCMDItem>& Fields();

  // 0 attack, 1 skill, 2 skills of one group, 3 defend, 4 item, 5 escape, 6 special
  int32_t Type = 0;
};

using TLcfBattleCMD = TLookupTable<TLcfBattleCMDItem, kMissingBattleCommandMessage>;

class TLcfBattle : public TTableRecord<TLcfBattle, TCatalogBaseItem> {
 public:
  TLcfBattle() { Clear(); }
  static const TFieldTable<TLcfBattle>& Fields();
  // Also leaves exactly one battle command.
  void Clear() override;

  int32_t Placement = 0;
  int32_t Row = 0;
  int32_t BattleType = 0;  // 0 traditional, 1 alternative, 2 gauge
  uint8_t Flag9 = 0;
  TLcfBattleCMD Commands;
  int32_t DefeatAction = 0;  // written under chunk 4 and chunk 15
  int32_t DefeatCommonEvent = 0;
  int32_t WindowSize = 0;
  uint8_t WindowsTransparent = 0;
  uint8_t DefeatTeleport = 0;
  int32_t DefeatMapId = 0;
  int32_t DefeatX = 0;
  int32_t DefeatY = 0;
  int32_t DefeatDirection = 0;
};

// --- Battler animation sets ------------------------------------------------------------

inline constexpr int32_t kBattlerSetEntries = 32;

// A battle pose of a set, addressed by its 0-based position (pose number).
class TLcfBattleMyCharacterItem : public TTableRecord<TLcfBattleMyCharacterItem> {
 public:
  explicit TLcfBattleMyCharacterItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfBattleMyCharacterItem>& Fields();

  std::string SheetFile;  // "BattleCharSet"
  int32_t SheetRow = 0;
  int32_t Kind = 0;  // 0 from the sheet, 1 a battle animation
  int32_t AnimationId = 0;
};

// A weapon animation of a set, addressed by its 0-based position.
class TLcfCBAWeaponItem : public TTableRecord<TLcfCBAWeaponItem> {
 public:
  explicit TLcfCBAWeaponItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfCBAWeaponItem>& Fields();

  std::string SheetFile;  // "BattleWeapon"
  int32_t SheetRow = 0;
};

class TLcfAnimation2Item : public TTableRecord<TLcfAnimation2Item> {
 public:
  explicit TLcfAnimation2Item(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfAnimation2Item>& Fields();
  // 32 poses, the first twelve named, and 32 weapon animations.
  void Clear() override;

  TLcfBattleMyCharacterItem& PoseAt(int64_t position) const { return Poses.At(position); }
  TLcfCBAWeaponItem& WeaponAt(int64_t position) const { return Weapons.At(position); }

  int32_t Speed = 0;
  TLookupTable<TLcfBattleMyCharacterItem, kMissingBattlePoseMessage> Poses;
  TLookupTable<TLcfCBAWeaponItem, kMissingWeaponAnimationMessage> Weapons;
};

using TLcfAnimation = TLookupTable<TLcfAnimationItem, kMissingBattleAnimationMessage>;
using TLcfChipSet = TLookupTable<TLcfChipSetItem, kMissingTileSetMessage>;
using TLcfAnimation2 = TLookupTable<TLcfAnimation2Item, kMissingBattleAnimationMessage>;
