#pragma once
// The tile set graphic: what a map layer's 16-bit tile id means, where its pixels lie on
// the tile set's 480 x 256 sheet, and how water and autotiles are put together from
// 8 x 8 quarters by the shape number kept in the id.
//
// Lower-layer ids: 0-2999 water A, water B and deep water (edge x 50 + shape), 3000,
// 3050 and 3100 the animated tiles, 4000-4599 the twelve autotiles (50 shapes each),
// 5000-5143 the plain tiles. Upper-layer ids: 10000-10143, 10000 being the empty value.

#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "files/LD_AutoTile.h"
#include "graphics/VesperSheet.h"

class TAssetFinder;

inline constexpr int32_t kLowerTileKindCount = 162;
inline constexpr int32_t kUpperTileCount = 144;
inline constexpr int32_t kFirstAnimatedKind = 3;
inline constexpr int32_t kFirstAutotileKind = 6;
inline constexpr int32_t kFirstPlainKind = 18;
inline constexpr int32_t kFirstUpperTileId = 10000;
inline constexpr int32_t kNoTileKind = -1;

// Passability bits of the tile set's flag arrays.
inline constexpr uint8_t kPassDown = 0x01;
inline constexpr uint8_t kPassLeft = 0x02;
inline constexpr uint8_t kPassRight = 0x04;
inline constexpr uint8_t kPassUp = 0x08;
inline constexpr uint8_t kStarTile = 0x10;  // upper tile drawn above characters, passability left to others
inline constexpr uint8_t kWallTile = 0x20;  // lower tile that walls like a counter

// The kind index of a tile id, the index of the tile set's terrain and flag arrays:
// lower kinds 0 to 161, or for ids of 10000 and above the upper tile number, clamped to
// 0-143. kNoTileKind for an id that names no tile (negative, 3150-3999, 4600-4999,
// 5144-9999).
int32_t TileKind(int32_t id);

// What the graphic and the map need of a tile set record. The arrays may be shorter
// than the kind counts: missing entries read as the record's defaults.
struct TChipSetSettings {
  static constexpr uint16_t kDefaultTerrainId = 1;
  static constexpr uint8_t kDefaultFlags = 15;
  static constexpr uint8_t kDefaultFirstUpperFlags = 31;

  std::string sheetFile;  // in "ChipSet"
  std::vector<uint16_t> terrainIds;  // by lower kind
  std::vector<uint8_t> lowerFlags;   // by lower kind
  std::vector<uint8_t> upperFlags;   // by upper tile
  int32_t waterAnimation = 0;        // 0 frames 0, 1, 2, 1; 1 frames 0, 1, 2 in a cycle
  int32_t animationSpeed = 0;        // 0 a water frame every 24 frames, 1 every 12

  // 0 for an id that names no lower kind.
  int32_t TerrainOf(int32_t id) const;
  uint8_t LowerFlagsOf(int32_t id) const;
  // Meant for upper-layer ids; 0 when the id's kind is outside 0-143.
  uint8_t UpperFlagsOf(int32_t id) const;
  // An upper tile the field draws after the characters.
  bool IsStarTile(int32_t id) const { return id >= kFirstUpperTileId && (UpperFlagsOf(id) & kStarTile) != 0; }
};

// Copies the fields of a tile set record (SheetFile, TerrainIds, LowerFlags, UpperFlags,
// WaterAnimation, AnimationSpeed); a template so that graphics need not link the
// project files.
template <class TRecord>
TChipSetSettings MakeChipSetSettings(const TRecord& record) {
  TChipSetSettings settings;
  settings.sheetFile = record.SheetFile;
  settings.terrainIds.assign(std::begin(record.TerrainIds), std::end(record.TerrainIds));
  settings.lowerFlags.assign(std::begin(record.LowerFlags), std::end(record.LowerFlags));
  settings.upperFlags.assign(std::begin(record.UpperFlags), std::end(record.UpperFlags));
  settings.waterAnimation = record.WaterAnimation;
  settings.animationSpeed = record.AnimationSpeed;
  return settings;
}

// An 8 x 8 cell of the sheet, in 8-pixel units.
struct TSheetCell {
  int32_t x = 0, y = 0;
  bool operator==(const TSheetCell&) const = default;
};

// Top-left, top-right, bottom-left, bottom-right.
using TTileQuarters = std::array<TSheetCell, 4>;

class TLcfChipSetGraphic {
 public:
  static constexpr int32_t kSheetWidth = 480;
  static constexpr int32_t kSheetHeight = 256;
  static constexpr int32_t kTileSize = 16;

  // The finder must outlive the object.
  explicit TLcfChipSetGraphic(TAssetFinder& assets);
  TLcfChipSetGraphic(const TLcfChipSetGraphic&) = delete;
  TLcfChipSetGraphic& operator=(const TLcfChipSetGraphic&) = delete;

  // Keeps the settings and loads their sheet.
  void SetChipSet(TChipSetSettings settings);
  const TChipSetSettings& ChipSet() const { return chipSet_; }

  // Nothing when the name is the one last loaded. Raises the picture loader's errors;
  // the sheet is then left cleared.
  void LoadSheet(std::string_view name);
  void SetTransparent(bool transparent);
  // Each level takes 30 from the opacity 255.
  void SetTransparencyLevel(int32_t level);

  // For autotile kinds 6-17, the first autotile kind whose single tile matches this
  // kind's second cell (they blend in generated layouts), or -1; 0 for kinds 0-5; -1
  // for any other kind.
  int32_t EquivalentKind(int32_t kind) const { return EquivalentKindIn(equivalentKind_, kind); }
  // The whole table, for the layout generator's shape painter.
  const TEquivalentKinds& EquivalentKinds() const { return equivalentKind_; }
  // The id's lower kind covers its whole area: the panorama need not be drawn behind.
  bool IsSolid(int32_t id) const;

  // Draws one tile with its top left at (x, y), scaled to size x size (16 as a rule);
  // counter is the game's frame counter, which drives water and animated tiles. Ids
  // that name no tile draw nothing.
  void DrawTile(TVesperBoard& board, int32_t x, int32_t y, int32_t id, int32_t size, uint32_t counter);

  // The quarters water and autotile ids are drawn from, in sheet cells, animation
  // included; false for any other id.
  bool QuartersOf(int32_t id, uint32_t counter, TTileQuarters& quarters) const;

  TVesperSheet& Sheet() { return sheet_; }

 private:
  void ComputeTables();
  void DrawArea(TVesperBoard& board, int32_t x, int32_t y, int32_t size, TSheetCell cell);
  void DrawQuarters(TVesperBoard& board, int32_t x, int32_t y, int32_t size, const TTileQuarters& quarters);
  int32_t WaterFrameOffset(uint32_t counter) const;

  TAssetFinder& assets_;
  TChipSetSettings chipSet_;
  std::string sheetName_;
  TVesperSheet sheet_;
  std::array<TSheetCell, kLowerTileKindCount> lowerCell_{};
  std::array<bool, kLowerTileKindCount> lowerEmpty_{};
  std::array<bool, kLowerTileKindCount> lowerSolid_{};
  std::array<TSheetCell, kUpperTileCount> upperCell_{};
  std::array<bool, kUpperTileCount> upperEmpty_{};
  TEquivalentKinds equivalentKind_{};
};
