/*
 * Builds the chunk tables for the battle animation, tile set, battle system and battler animation
 * set records, and the Clear overrides that give some of them more than their scalar defaults.
 * Each Fields() returns a function-local static table whose rows pair a chunk id with a member and
 * a name. The tile set arrays go through Custom rows. These rows hand the array's bytes to a
 * TCatalogVarData, and skip the array on write while it still holds what Clear put there. Each
 * record type is followed by an explicit instantiation of TTableRecord for it.
 */
#include "files/LD_Animation.h"
#include "files/LD_TableRecordMembers.h"

#include <algorithm>

namespace {

// Describes the whole array as one block: the address of its first element and sizeof of the array
// object, so the byte count follows both the element type and the length (uint16_t terrain ids
// against one-byte flags, 162 of each).
template <class TArray>
void DescribeRaw(TCatalogVarData& var, TArray& array) {
  var.SetData(vdFixed, static_cast<void*>(array.data()), static_cast<int64_t>(sizeof array));
}

// A tile set array is left out of a file while it holds its defaults; a reader always
// takes it.
template <class TArray>
void DescribeUnlessDefault(TCatalogVarData& var, TArray& array, bool reading, bool isDefault) {
  // When writing with isDefault true, var is never given data. When reading, the array is always
  // described, so a file's values land in it whatever it holds now.
  if (reading || !isDefault) DescribeRaw(var, array);
}

// Compares the entries from index first to the end. The terrain ids and lower flags start at 0,
// the upper flags at 1, so their entry 0 is never compared.
template <class TArray, class TValue>
bool AllEqual(const TArray& array, size_t first, TValue value) {
  return std::all_of(array.begin() + static_cast<std::ptrdiff_t>(first), array.end(),
                     [value](auto entry) { return entry == value; });
}

// The names the first twelve poses of a new battler animation set carry.
constexpr const char* kPoseNames[] = {"Idle Stance", "Right Hand",   "Left Hand",     "Skill",
                                      "Dead",        "Damage",       "Bad Status",    "Defend",
                                      "Walking Left", "Walking Right", "Victory",     "Item"};

}  // namespace

// --- Battle animations -----------------------------------------------------------------

const TFieldTable<TLcfAnimationTimingItem>& TLcfAnimationTimingItem::Fields() {
  using R = TLcfAnimationTimingItem;
  using F = TFieldRows<R>;
  // Built on the first call only and returned by reference after that, so every caller shares one
  // table.
  static const TFieldTable<R> table({
      F::Integer<&R::Frame>(1, "Frame", 0),
      F::Nested<&R::Sound>(2, "Sound"),
      F::RawByte<&R::FlashScope>(3, "FlashScope"),
      F::Integer<&R::FlashRed>(4, "FlashRed", 31),
      F::Integer<&R::FlashGreen>(5, "FlashGreen", 31),
      F::Integer<&R::FlashBlue>(6, "FlashBlue", 31),
      F::Integer<&R::FlashStrength>(7, "FlashStrength", 31),
      F::Integer<&R::Shake>(8, "Shake", 0),
  });
  return table;
}
// The explicit instantiation generates TTableRecord's member definitions for this record in this
// file.
template class TTableRecord<TLcfAnimationTimingItem>;

const TFieldTable<TLcfAnimationCellItem>& TLcfAnimationCellItem::Fields() {
  using R = TLcfAnimationCellItem;
  using F = TFieldRows<R>;
  // Zoom and the colour and saturation rows carry 100, while position and transparency carry 0;
  // Visible is a Flag row carrying 1.
  static const TFieldTable<R> table({
      F::Flag<&R::Visible>(1, "Visible", 1),
      F::Integer<&R::CellIndex>(2, "CellIndex", 0),
      F::Integer<&R::X>(3, "X", 0),
      F::Integer<&R::Y>(4, "Y", 0),
      F::Integer<&R::Zoom>(5, "Zoom", 100),
      F::Integer<&R::Red>(6, "Red", 100),
      F::Integer<&R::Green>(7, "Green", 100),
      F::Integer<&R::Blue>(8, "Blue", 100),
      F::Integer<&R::Saturation>(9, "Saturation", 100),
      F::Integer<&R::Transparency>(10, "Transparency", 0),
  });
  return table;
}
template class TTableRecord<TLcfAnimationCellItem>;

const TFieldTable<TLcfAnimationPatternItem>& TLcfAnimationPatternItem::Fields() {
  using R = TLcfAnimationPatternItem;
  using F = TFieldRows<R>;
  // A frame's only chunk is its nested cell catalogue.
  static const TFieldTable<R> table({
      F::Nested<&R::Cells>(1, "Cells"),
  });
  return table;
}
template class TTableRecord<TLcfAnimationPatternItem>;

const TFieldTable<TLcfAnimationItem>& TLcfAnimationItem::Fields() {
  using R = TLcfAnimationItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Text<&R::SheetFile>(2, "SheetFile"),
      F::Flag<&R::LargeCells>(3, "LargeCells", 0),
      F::Nested<&R::Timings>(6, "Timings"),
      F::RawByte<&R::Scope>(9, "Scope"),
      F::RawByte<&R::Position>(10, "Position"),
      F::Nested<&R::Frames>(12, "Frames"),
  });
  return table;
}
template class TTableRecord<TLcfAnimationItem>;

// --- Tile sets -------------------------------------------------------------------------

const TFieldTable<TLcfChipSetItem>& TLcfChipSetItem::Fields() {
  using R = TLcfChipSetItem;
  using F = TFieldRows<R>;
  // Chunks 3 to 5 are Custom rows over the fixed arrays; only the TerrainIds row names an element
  // type (uint16_t).
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Text<&R::SheetFile>(2, "SheetFile"),
      F::Custom<uint16_t>(3, "TerrainIds",
                          [](R& set, TCatalogVarData& var, bool reading) {
                            // Each time this row is described on write, the whole array is checked
                            // for kDefaultTerrainId (1).
                            DescribeUnlessDefault(var, set.TerrainIds, reading, set.TerrainIdsAreDefault());
                          }),
      F::Custom(4, "LowerFlags",
                [](R& set, TCatalogVarData& var, bool reading) {
                  DescribeUnlessDefault(var, set.LowerFlags, reading, set.LowerFlagsAreDefault());
                }),
      F::Custom(5, "UpperFlags",
                [](R& set, TCatalogVarData& var, bool reading) {
                  DescribeUnlessDefault(var, set.UpperFlags, reading, set.UpperFlagsAreDefault());
                }),
      F::Integer<&R::WaterAnimation>(11, "WaterAnimation", 0),
      F::Integer<&R::AnimationSpeed>(12, "AnimationSpeed", 0),
  });
  return table;
}
template class TTableRecord<TLcfChipSetItem>;

// After the base Clear, the arrays get their defaults: 162 terrain ids of 1, 162 lower flags of
// 15, and 144 upper flags of 15 except entry 0.
void TLcfChipSetItem::Clear() {
  TTableRecord::Clear();
  TerrainIds.fill(kDefaultTerrainId);
  LowerFlags.fill(kDefaultPassability);
  UpperFlags.fill(kDefaultPassability);
  // Entry 0 gets 31 rather than 15, which is why UpperFlagsAreDefault starts at index 1. Right
  // after Clear it sees 143 entries of 15 and returns true.
  UpperFlags[0] = kDefaultFirstUpperFlags;
}

// Each check walks its array on every call. One entry off its default is enough for the whole
// array to be written.
bool TLcfChipSetItem::TerrainIdsAreDefault() const { return AllEqual(TerrainIds, 0, kDefaultTerrainId); }
bool TLcfChipSetItem::LowerFlagsAreDefault() const { return AllEqual(LowerFlags, 0, kDefaultPassability); }
bool TLcfChipSetItem::UpperFlagsAreDefault() const { return AllEqual(UpperFlags, 1, kDefaultPassability); }

// --- Battle system ---------------------------------------------------------------------

const TFieldTable<TLcfBattleCMDItem>& TLcfBattleCMDItem::Fields() {
  using R = TLcfBattleCMDItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::TextAlways<&R::Name>(1, "Name"),
      F::Integer<&R::Type>(2, "Type", 0),
  });
  return table;
}
template class TTableRecord<TLcfBattleCMDItem>;

const TFieldTable<TLcfBattle>& TLcfBattle::Fields() {
  using R = TLcfBattle;
  using F = TFieldRows<R>;
  // Flag9, DefeatCommonEvent and DefeatMapId carry 1; every other scalar row here carries 0.
  static const TFieldTable<R> table({
      F::Integer<&R::Placement>(2, "Placement", 0),
      // The same field twice: a writer writes both, a reader keeps the later one.
      F::Integer<&R::DefeatAction>(4, "DefeatAction", 0),
      F::Integer<&R::Row>(6, "Row", 0),
      F::Integer<&R::BattleType>(7, "BattleType", 0),
      F::Flag<&R::Flag9>(9, "Flag9", 1),
      F::Nested<&R::Commands>(10, "Commands"),
      F::Integer<&R::DefeatAction>(15, "DefeatAction", 0),
      F::Integer<&R::DefeatCommonEvent>(16, "DefeatCommonEvent", 1),
      F::Integer<&R::WindowSize>(20, "WindowSize", 0),
      F::Flag<&R::WindowsTransparent>(24, "WindowsTransparent", 0),
      F::Flag<&R::DefeatTeleport>(25, "DefeatTeleport", 0),
      F::Integer<&R::DefeatMapId>(26, "DefeatMapId", 1),
      F::Integer<&R::DefeatX>(27, "DefeatX", 0),
      F::Integer<&R::DefeatY>(28, "DefeatY", 0),
      F::Integer<&R::DefeatDirection>(29, "DefeatDirection", 0),
  });
  return table;
}
// Unlike the other records, this one instantiates TTableRecord with TCatalogBaseItem as its second
// argument, and its constructor takes no index.
template class TTableRecord<TLcfBattle, TCatalogBaseItem>;

void TLcfBattle::Clear() {
  TTableRecord::Clear();
  // Runs after the base Clear, so a cleared battle record holds a command catalogue of size 1
  // whatever it held before.
  Commands.Resize(1);
}

// --- Battler animation sets ------------------------------------------------------------

const TFieldTable<TLcfBattleMyCharacterItem>& TLcfBattleMyCharacterItem::Fields() {
  using R = TLcfBattleMyCharacterItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Text<&R::SheetFile>(2, "SheetFile"),
      F::Integer<&R::SheetRow>(3, "SheetRow", 0),
      F::Integer<&R::Kind>(4, "Kind", 0),
      F::Integer<&R::AnimationId>(5, "AnimationId", 1),
  });
  return table;
}
template class TTableRecord<TLcfBattleMyCharacterItem>;

const TFieldTable<TLcfCBAWeaponItem>& TLcfCBAWeaponItem::Fields() {
  using R = TLcfCBAWeaponItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Text<&R::SheetFile>(2, "SheetFile"),
      F::Integer<&R::SheetRow>(3, "SheetRow", 0),
  });
  return table;
}
template class TTableRecord<TLcfCBAWeaponItem>;

const TFieldTable<TLcfAnimation2Item>& TLcfAnimation2Item::Fields() {
  using R = TLcfAnimation2Item;
  using F = TFieldRows<R>;
  // Speed carries 20; the poses are chunk 10 and the weapon animations chunk 11.
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Integer<&R::Speed>(2, "Speed", 20),
      F::Nested<&R::Poses>(10, "Poses"),
      F::Nested<&R::Weapons>(11, "Weapons"),
  });
  return table;
}
template class TTableRecord<TLcfAnimation2Item>;

void TLcfAnimation2Item::Clear() {
  TTableRecord::Clear();
  // Sizing to kBattlerSetEntries (32) first makes positions 0 to 11 valid for the At calls below.
  // Positions 12 to 31 get no name here.
  Poses.Resize(kBattlerSetEntries);
  // std::size(kPoseNames) is 12, so this names the first twelve poses in kPoseNames order, "Idle
  // Stance" at position 0.
  for (size_t i = 0; i < std::size(kPoseNames); ++i) Poses.At(static_cast<int64_t>(i)).Name = kPoseNames[i];
  // The weapon animations get the same 32 entries but no names.
  Weapons.Resize(kBattlerSetEntries);
}
