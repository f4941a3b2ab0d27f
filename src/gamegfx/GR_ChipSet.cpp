/*
 * Maps tile-set ids to sheet cells and draws them. Classify turns an id into a class and a kind,
 * and ComputeTables turns each kind into a sheet cell plus emptiness, solidity and autotile-match
 * flags read from the loaded sheet's pixels. Water and autotile ids are drawn from four 8 x 8
 * quarters chosen by the shape kept in the id; animated, plain and upper tiles are drawn from
 * whole 16 x 16 cells. The tables depend on the sheet's pixels, so the constructor and both
 * outcomes of LoadSheet recompute them before DrawTile or IsSolid read them. The settings' flag
 * and terrain lookups use the same kind numbering.
 */
#include "gamegfx/GR_ChipSet.h"

#include <algorithm>

#include "assets/AssetFinder.h"
#include "gamegfx/GR_Transparency.h"

namespace {

constexpr int32_t kCell = 8;  // sheet positions are kept in 8-pixel cells
constexpr int32_t kTileSizeOnSheet = TLcfChipSetGraphic::kTileSize;
constexpr int32_t kShapeCount = 50;
constexpr int32_t kWaterKindCount = 3;
constexpr int32_t kDeepWaterKind = 2;
constexpr int32_t kWaterBKind = 1;
constexpr int32_t kLastUpperDrawnId = 19999;
static_assert(kBlendKindCount == kFirstPlainKind, "the blending table covers the waters, animated tiles and autotiles");

enum class TTileClass { None, Water, Animated, Autotile, Plain, Upper };

// The lower-layer id ranges: every id of a range names kind firstKind + (id - firstId)
// div idsPerKind. Ids between the ranges name nothing.
struct TLowerIdRange {
  int32_t firstId, lastId, firstKind, idsPerKind;
  TTileClass tileClass;
};

constexpr std::array<TLowerIdRange, 4> kLowerIdRanges{{
    {0, 2999, 0, 1000, TTileClass::Water},
    {3000, 3149, kFirstAnimatedKind, 50, TTileClass::Animated},
    {4000, 4599, kFirstAutotileKind, 50, TTileClass::Autotile},
    {5000, 5000 + kLowerTileKindCount - kFirstPlainKind - 1, kFirstPlainKind, 1, TTileClass::Plain},
}};

struct TTileIdInfo {
  TTileClass tileClass = TTileClass::None;
  int32_t kind = kNoTileKind;
};

// Ranges are tried in order and the first that holds the id wins. For example, id 4123 falls in
// the autotile range and names kind 6 + 123 div 50 = 8, and id 1234 names water kind 1. Negative
// ids and ids in the gaps fall through to None with kNoTileKind.
TTileIdInfo Classify(int32_t id) {
  for (const TLowerIdRange& range : kLowerIdRanges) {
    if (id >= range.firstId && id <= range.lastId) {
      return {range.tileClass, range.firstKind + (id - range.firstId) / range.idsPerKind};
    }
  }
  // Every id from 10144 upward clamps to upper tile 143.
  if (id >= kFirstUpperTileId) return {TTileClass::Upper, std::min(id - kFirstUpperTileId, kUpperTileCount - 1)};
  return {};
}

// Water quarters by shape: the left quarters come from cell column 0, the right ones
// from column 1, so only the rows are kept (top-left, top-right, bottom-left,
// bottom-right).
constexpr std::array<std::array<int32_t, 4>, kShapeCount> kWaterRows{{
    {8, 8, 9, 9}, {6, 8, 9, 9}, {8, 6, 9, 9}, {6, 6, 9, 9}, {8, 8, 9, 7},  // 0-4
    {6, 8, 9, 7}, {8, 6, 9, 7}, {6, 6, 9, 7}, {8, 8, 7, 9}, {6, 8, 7, 9},  // 5-9
    {8, 6, 7, 9}, {6, 6, 7, 9}, {8, 8, 7, 7}, {6, 8, 7, 7}, {8, 6, 7, 7},  // 10-14
    {6, 6, 7, 7}, {2, 8, 3, 9}, {2, 6, 3, 9}, {2, 8, 3, 7}, {2, 6, 3, 7},  // 15-19
    {4, 4, 9, 9}, {4, 4, 9, 7}, {4, 4, 7, 9}, {4, 4, 7, 7}, {8, 2, 9, 3},  // 20-24
    {8, 2, 7, 3}, {6, 2, 9, 3}, {6, 2, 7, 3}, {8, 8, 5, 5}, {6, 8, 5, 5},  // 25-29
    {8, 6, 5, 5}, {6, 6, 5, 5}, {2, 2, 3, 3}, {4, 4, 5, 5}, {0, 4, 3, 9},  // 30-34
    {0, 4, 3, 7}, {4, 0, 9, 3}, {4, 0, 7, 3}, {8, 2, 5, 1}, {6, 2, 5, 1},  // 35-39
    {2, 8, 1, 5}, {2, 6, 1, 5}, {0, 0, 3, 3}, {0, 4, 1, 5}, {2, 2, 1, 1},  // 40-44
    {4, 0, 5, 1}, {0, 0, 1, 1}, {8, 8, 9, 9}, {8, 8, 9, 9}, {0, 0, 1, 1},  // 45-49
}};

// Autotile quarters by shape, as cells from the kind's block.
constexpr std::array<TTileQuarters, kShapeCount> kAutotileQuarters{{
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}, {{{4, 0}, {3, 4}, {2, 5}, {3, 5}}},  // 0, 1
    {{{2, 4}, {5, 0}, {2, 5}, {3, 5}}}, {{{4, 0}, {5, 0}, {2, 5}, {3, 5}}},  // 2, 3
    {{{2, 4}, {3, 4}, {2, 5}, {5, 1}}}, {{{4, 0}, {3, 4}, {2, 5}, {5, 1}}},  // 4, 5
    {{{2, 4}, {5, 0}, {2, 5}, {5, 1}}}, {{{4, 0}, {5, 0}, {2, 5}, {5, 1}}},  // 6, 7
    {{{2, 4}, {3, 4}, {4, 1}, {3, 5}}}, {{{4, 0}, {3, 4}, {4, 1}, {3, 5}}},  // 8, 9
    {{{2, 4}, {5, 0}, {4, 1}, {3, 5}}}, {{{4, 0}, {5, 0}, {4, 1}, {3, 5}}},  // 10, 11
    {{{2, 4}, {3, 4}, {4, 1}, {5, 1}}}, {{{4, 0}, {3, 4}, {4, 1}, {5, 1}}},  // 12, 13
    {{{2, 4}, {5, 0}, {4, 1}, {5, 1}}}, {{{4, 0}, {5, 0}, {4, 1}, {5, 1}}},  // 14, 15
    {{{0, 4}, {1, 4}, {0, 5}, {1, 5}}}, {{{0, 4}, {5, 0}, {0, 5}, {1, 5}}},  // 16, 17
    {{{0, 4}, {1, 4}, {0, 5}, {5, 1}}}, {{{0, 4}, {5, 0}, {0, 5}, {5, 1}}},  // 18, 19
    {{{2, 2}, {3, 2}, {2, 3}, {3, 3}}}, {{{2, 2}, {3, 2}, {2, 3}, {5, 1}}},  // 20, 21
    {{{2, 2}, {3, 2}, {4, 1}, {3, 3}}}, {{{2, 2}, {3, 2}, {4, 1}, {5, 1}}},  // 22, 23
    {{{4, 4}, {5, 4}, {4, 5}, {5, 5}}}, {{{4, 4}, {5, 4}, {4, 1}, {5, 5}}},  // 24, 25
    {{{4, 0}, {5, 4}, {4, 5}, {5, 5}}}, {{{4, 0}, {5, 4}, {4, 1}, {5, 5}}},  // 26, 27
    {{{2, 6}, {3, 6}, {2, 7}, {3, 7}}}, {{{4, 0}, {3, 6}, {2, 7}, {3, 7}}},  // 28, 29
    {{{2, 6}, {5, 0}, {2, 7}, {3, 7}}}, {{{4, 0}, {5, 0}, {2, 7}, {3, 7}}},  // 30, 31
    {{{0, 4}, {5, 4}, {0, 5}, {5, 5}}}, {{{2, 2}, {3, 2}, {2, 7}, {3, 7}}},  // 32, 33
    {{{0, 2}, {1, 2}, {0, 3}, {1, 3}}}, {{{0, 2}, {1, 2}, {0, 3}, {5, 1}}},  // 34, 35
    {{{4, 2}, {5, 2}, {4, 3}, {5, 3}}}, {{{4, 2}, {5, 2}, {4, 1}, {5, 3}}},  // 36, 37
    {{{4, 6}, {5, 6}, {4, 7}, {5, 7}}}, {{{4, 0}, {5, 6}, {4, 7}, {5, 7}}},  // 38, 39
    {{{0, 6}, {1, 6}, {0, 7}, {1, 7}}}, {{{0, 6}, {5, 0}, {0, 7}, {1, 7}}},  // 40, 41
    {{{0, 2}, {5, 2}, {0, 3}, {5, 3}}}, {{{0, 2}, {1, 2}, {0, 7}, {1, 7}}},  // 42, 43
    {{{0, 6}, {5, 6}, {0, 7}, {5, 7}}}, {{{4, 2}, {5, 2}, {4, 7}, {5, 7}}},  // 44, 45
    {{{0, 2}, {5, 2}, {0, 7}, {5, 7}}}, {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}},  // 46, 47
    {{{2, 4}, {3, 4}, {2, 5}, {3, 5}}}, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // 48, 49
}};

// Top-left cells of the twelve autotile blocks (48 x 64 pixels each).
constexpr std::array<TSheetCell, 12> kAutotileBlocks{{
    {0, 16}, {6, 16}, {0, 24}, {6, 24}, {12, 0}, {18, 0}, {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24},
}};

// The animated tiles' first frames; the other three frames lie below, a tile apart.
constexpr std::array<TSheetCell, 3> kAnimatedTiles{{{6, 8}, {8, 8}, {10, 8}}};
constexpr int32_t kAnimatedFrameCount = 4;
constexpr int32_t kAnimatedFrameTime = 6;

// Water frames lie side by side, a tile (two cells) apart. The slow order goes back
// and forth over the three frames.
constexpr std::array<int32_t, 4> kWaterBackAndForth{0, 2, 4, 2};
constexpr int32_t kWaterBShift = 6;        // water B's own cells lie six cells to the right
constexpr int32_t kWaterBLastOwnRow = 7;   // rows below are shared with water A
constexpr int32_t kWaterEdgeRow = 10;      // water A and B edge quarters
constexpr int32_t kDeepWaterEdgeRow = 12;  // deep water's edge quarters, also its shape 49
constexpr int32_t kDeepWaterRowShift = 6;  // deep water's centre rows 8 and 9 lie at 14 and 15
constexpr int32_t kSingleTileShape = 49;

TRect PixelRect(TSheetCell cell, int32_t width, int32_t height) {
  return TRect::FromSize(cell.x * kCell, cell.y * kCell, width, height);
}

// Plain tiles fill blocks of 6 tiles across by 16 down, 96 to a block, starting at cell x 24
// (pixel 192). kind % 6 equals c % 6 because kFirstPlainKind is a multiple of 6. For example, kind
// 125 gives c = 107: second block (+12), column 5 (+10), so cell x 46, and row 107 mod 96 div 6 =
// 1, so cell y 2; that is pixel (368, 32).
TSheetCell PlainTileCell(int32_t kind) {
  const int32_t c = kind - kFirstPlainKind;
  return {(c / 96) * 12 + (kind % 6) * 2 + 24, ((c % 96) / 6) * 2};
}

// The +48 starts upper tile 0 halfway down its block, at cell (36, 16), pixel (288, 128). Tile 48
// moves on to the next block at cell (48, 0).
TSheetCell UpperTileCell(int32_t u) { return {((u + 48) / 96) * 12 + (u % 6) * 2 + 36, (((u + 48) % 96) / 6) * 2}; }

TSheetCell LowerKindCell(int32_t kind) {
  // Water kinds get cell (0, 0), since their cells come from WaterQuarters instead. The checks
  // rely on the kind ranges rising in this order.
  if (kind < kFirstAnimatedKind) return {0, 0};
  if (kind < kFirstAutotileKind) return kAnimatedTiles[static_cast<size_t>(kind - kFirstAnimatedKind)];
  if (kind < kFirstPlainKind) return kAutotileBlocks[static_cast<size_t>(kind - kFirstAutotileKind)];
  return PlainTileCell(kind);
}

// The quarter cell k of a set of four that lies at row firstRow: (0, r), (1, r),
// (0, r + 1), (1, r + 1).
TSheetCell QuarterOfPair(int32_t k, int32_t firstRow) { return {k % 2, firstRow + k / 2}; }

// Each quarter's column comes from its side and its row from kWaterRows. Then, in order, water B's
// own rows shift right, deep water's rows 8 and 9 move down, and deep water's single tile takes
// the edge pair. An edge bit k overrides all of these. For example, id 1234 (water B, shape 34,
// edge 4) gives {6,0}, {7,4}, then bit 2 sends the bottom-left quarter to {0,11}, and {1,9} stays
// unshifted.
TTileQuarters WaterQuarters(int32_t kind, int32_t shape, int32_t edge) {
  const bool deep = kind == kDeepWaterKind;
  const int32_t edgeRow = deep ? kDeepWaterEdgeRow : kWaterEdgeRow;
  TTileQuarters quarters;
  for (int32_t k = 0; k < 4; ++k) {
    TSheetCell cell = QuarterOfPair(k, 0);
    cell.y = kWaterRows[static_cast<size_t>(shape)][static_cast<size_t>(k)];
    if (kind == kWaterBKind && cell.y <= kWaterBLastOwnRow) cell.x += kWaterBShift;
    if (deep && (cell.y == 8 || cell.y == 9)) cell.y += kDeepWaterRowShift;
    if (deep && shape == kSingleTileShape) cell = QuarterOfPair(k, edgeRow);
    if (edge & (1 << k)) cell = QuarterOfPair(k, edgeRow);
    quarters[static_cast<size_t>(k)] = cell;
  }
  return quarters;
}

// What must have no transparent pixel for a kind other than water to be solid: the
// animated tile's four frames, the autotile's whole block, the plain tile itself.
TRect KindArea(int32_t kind, TSheetCell cell) {
  // Kinds below 6 reach here only as animated kinds, since ComputeTables handles water separately.
  // The area is 16 wide and 64 tall so that it covers all four frames.
  if (kind < kFirstAutotileKind) return PixelRect(cell, kTileSizeOnSheet, 4 * kTileSizeOnSheet);
  if (kind < kFirstPlainKind) return PixelRect(cell, 48, 64);
  return PixelRect(cell, kTileSizeOnSheet, kTileSizeOnSheet);
}

// True when the quarters make up one contiguous 16 x 16 tile, letting DrawQuarters use a single
// blit. Water shape 0, {0,8}, {1,8}, {0,9}, {1,9}, qualifies.
bool InReadingOrder(const TTileQuarters& q) {
  const TSheetCell first = q[0];
  return q[1] == TSheetCell{first.x + 1, first.y} && q[2] == TSheetCell{first.x, first.y + 1} &&
         q[3] == TSheetCell{first.x + 1, first.y + 1};
}

template <class T>
T EntryOr(const std::vector<T>& entries, int32_t index, T fallback) {
  // A negative index or one past the end yields the fallback, so short record arrays read as the
  // record's defaults.
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return fallback;
  return entries[static_cast<size_t>(index)];
}

bool IsLowerKind(int32_t kind) { return kind >= 0 && kind < kLowerTileKindCount; }

}  // namespace

int32_t TileKind(int32_t id) { return Classify(id).kind; }

// Kinds outside 0 to 161 give 0; a kind past the end of terrainIds gives kDefaultTerrainId.
int32_t TChipSetSettings::TerrainOf(int32_t id) const {
  const int32_t kind = TileKind(id);
  if (!IsLowerKind(kind)) return 0;
  return EntryOr(terrainIds, kind, kDefaultTerrainId);
}

uint8_t TChipSetSettings::LowerFlagsOf(int32_t id) const {
  const int32_t kind = TileKind(id);
  if (!IsLowerKind(kind)) return 0;
  return EntryOr(lowerFlags, kind, kDefaultFlags);
}

uint8_t TChipSetSettings::UpperFlagsOf(int32_t id) const {
  const int32_t tile = TileKind(id);
  if (tile < 0 || tile >= kUpperTileCount) return 0;
  // When upperFlags is too short, tile 0 falls back to kDefaultFirstUpperFlags and the others to
  // kDefaultFlags.
  return EntryOr(upperFlags, tile, tile == 0 ? kDefaultFirstUpperFlags : kDefaultFlags);
}

TLcfChipSetGraphic::TLcfChipSetGraphic(TAssetFinder& assets) : assets_(assets) {
  // Sizing and computing here fills every table for the blank sheet, so IsSolid and DrawTile work
  // before any LoadSheet.
  sheet_.SetSize(kSheetWidth, kSheetHeight);
  ComputeTables();
}

void TLcfChipSetGraphic::SetChipSet(TChipSetSettings settings) {
  // The settings are stored before the load, so they stay in place even when LoadSheet throws.
  chipSet_ = std::move(settings);
  LoadSheet(chipSet_.sheetFile);
}

void TLcfChipSetGraphic::LoadSheet(std::string_view name) {
  // The tables are skipped as well, since they still match the sheet loaded under this name.
  if (name == sheetName_) return;
  try {
    sheet_.LoadFromFile(assets_.FindAsset(kChipSetFolder, name), true);
  } catch (...) {
    // The sheet is cleared: remember it as no sheet, so that the same name is tried
    // again rather than taken as loaded.
    sheetName_.clear();
    // The tables are recomputed against the cleared sheet so that emptiness and solidity no longer
    // describe the previous picture.
    ComputeTables();
    throw;
  }
  // The name is recorded only after a successful load.
  sheetName_ = name;
  ComputeTables();
}

void TLcfChipSetGraphic::SetTransparent(bool transparent) { sheet_.transparent = transparent; }

void TLcfChipSetGraphic::SetTransparencyLevel(int32_t level) {
  sheet_.opacity = OpacityOfTransparencyLevel(level);
}

bool TLcfChipSetGraphic::IsSolid(int32_t id) const {
  const TTileIdInfo info = Classify(id);
  // Upper ids and ids naming nothing are never solid; lower kinds read the table built by
  // ComputeTables.
  if (info.tileClass == TTileClass::None || info.tileClass == TTileClass::Upper) return false;
  return lowerSolid_[static_cast<size_t>(info.kind)];
}

void TLcfChipSetGraphic::ComputeTables() {
  const auto tile = [](TSheetCell cell) { return PixelRect(cell, kTileSize, kTileSize); };
  for (int32_t kind = 0; kind < kLowerTileKindCount; ++kind) {
    const TSheetCell cell = LowerKindCell(kind);
    lowerCell_[static_cast<size_t>(kind)] = cell;
    // Only plain kinds get an emptiness flag; water, animated and autotile kinds stay false and
    // are always drawn.
    lowerEmpty_[static_cast<size_t>(kind)] = kind >= kFirstPlainKind && sheet_.IsEmpty(tile(cell));
  }
  for (int32_t u = 0; u < kUpperTileCount; ++u) {
    upperCell_[static_cast<size_t>(u)] = UpperTileCell(u);
    upperEmpty_[static_cast<size_t>(u)] = sheet_.IsEmpty(tile(upperCell_[static_cast<size_t>(u)]));
  }

  // Water is solid only when all its frames, edges and deep water are.
  const bool waterSolid =
      sheet_.IsSolid(TRect::FromSize(0, 0, 96, 64)) && sheet_.IsSolid(TRect::FromSize(0, 64, 48, 64));
  for (int32_t kind = 0; kind < kLowerTileKindCount; ++kind) {
    lowerSolid_[static_cast<size_t>(kind)] =
        kind < kWaterKindCount ? waterSolid : sheet_.IsSolid(KindArea(kind, lowerCell_[static_cast<size_t>(kind)]));
  }

  // An autotile's second cell against every block's single tile.
  equivalentKind_.fill(0);
  // For each autotile, the tile two cells right of its block corner is compared with every
  // autotile's top-left tile, the one shape 49 draws. The first match wins, which may be the kind
  // itself; no match leaves kNoTileKind. Kinds below 6 and plain kinds keep the 0 from fill.
  for (int32_t i = kFirstAutotileKind; i < kFirstPlainKind; ++i) {
    const TSheetCell second{lowerCell_[static_cast<size_t>(i)].x + 2, lowerCell_[static_cast<size_t>(i)].y};
    int32_t found = kNoTileKind;
    for (int32_t j = kFirstAutotileKind; j < kFirstPlainKind && found == kNoTileKind; ++j) {
      if (sheet_.SameContent(tile(lowerCell_[static_cast<size_t>(j)]), tile(second))) found = j;
    }
    equivalentKind_[static_cast<size_t>(i)] = found;
  }
}

int32_t TLcfChipSetGraphic::WaterFrameOffset(uint32_t counter) const {
  // Speed 1 moves to the next water frame every 12 counts, any other value every 24. For example,
  // counter 100 at speed 0 gives step 4: the cycle yields (4 mod 3) x 2 = 2 cells, and the
  // back-and-forth order yields index 0, so 0.
  const uint32_t step = counter / (chipSet_.animationSpeed == 1 ? 12 : 24);
  if (chipSet_.waterAnimation == 1) return static_cast<int32_t>(step % 3) * 2;
  return kWaterBackAndForth[step % kWaterBackAndForth.size()];
}

bool TLcfChipSetGraphic::QuartersOf(int32_t id, uint32_t counter, TTileQuarters& quarters) const {
  const TTileIdInfo info = Classify(id);
  // The shape is id mod 50 for every class, but only autotiles and water use it.
  const int32_t shape = id % kShapeCount;
  if (info.tileClass == TTileClass::Autotile) {
    const TSheetCell base = lowerCell_[static_cast<size_t>(info.kind)];
    quarters = kAutotileQuarters[static_cast<size_t>(shape)];
    // For example, id 4123 is kind 8 with its block at {0, 24}. Shape 23's quarters {2,2}, {3,2},
    // {4,1}, {5,1} become {2,26}, {3,26}, {4,25}, {5,25}, which are not in reading order, so the
    // tile is drawn in four pieces.
    for (TSheetCell& cell : quarters) cell = {cell.x + base.x, cell.y + base.y};
    return true;
  }
  if (info.tileClass == TTileClass::Water) {
    // (id mod 1000) div 50 runs from 0 to 19; WaterQuarters reads its low four bits, one per
    // quarter.
    const int32_t edge = (id % 1000) / kShapeCount;
    const int32_t offset = WaterFrameOffset(counter);
    quarters = WaterQuarters(info.kind, shape, edge);
    // Every quarter, edges included, moves by 0, 2 or 4 cells, that is one tile per frame.
    for (TSheetCell& cell : quarters) cell.x += offset;
    return true;
  }
  return false;
}

void TLcfChipSetGraphic::DrawArea(TVesperBoard& board, int32_t x, int32_t y, int32_t size, TSheetCell cell) {
  const TRect source = PixelRect(cell, kTileSize, kTileSize);
  if (size == kTileSize) board.Blit(x, y, source, sheet_);
  else board.StretchBlit(TRect::FromSize(x, y, size, size), sheet_, source);
}

void TLcfChipSetGraphic::DrawQuarters(TVesperBoard& board, int32_t x, int32_t y, int32_t size,
                                      const TTileQuarters& quarters) {
  if (InReadingOrder(quarters)) {
    DrawArea(board, x, y, size, quarters[0]);
    return;
  }
  // Quarters are scaled with the tile, so a tile drawn at another size keeps no gaps
  // or overlaps.
  const int32_t half = size / 2;
  for (size_t k = 0; k < quarters.size(); ++k) {
    const TRect source = PixelRect(quarters[k], kCell, kCell);
    // k mod 2 picks the column and k div 2 the row, matching the top-left, top-right, bottom-left,
    // bottom-right order of TTileQuarters.
    const int32_t qx = x + static_cast<int32_t>(k % 2) * half;
    const int32_t qy = y + static_cast<int32_t>(k / 2) * half;
    if (half == kCell) board.Blit(qx, qy, source, sheet_);
    else board.StretchBlit(TRect::FromSize(qx, qy, half, half), sheet_, source);
  }
}

void TLcfChipSetGraphic::DrawTile(TVesperBoard& board, int32_t x, int32_t y, int32_t id, int32_t size,
                                  uint32_t counter) {
  // A size of zero or less draws nothing.
  if (size <= 0) return;
  TTileQuarters quarters;
  // Water and autotile ids end here, so the switch below sees only the other classes.
  if (QuartersOf(id, counter, quarters)) {
    DrawQuarters(board, x, y, size, quarters);
    return;
  }
  const TTileIdInfo info = Classify(id);
  const auto index = static_cast<size_t>(info.kind);
  switch (info.tileClass) {
    case TTileClass::Animated: {
      // Each frame lasts 6 counts and the four frames repeat every 24. For example, counter 13
      // gives frame 2, drawn from 4 cells (32 pixels) below the first frame.
      const auto frame = static_cast<int32_t>((counter / kAnimatedFrameTime) % kAnimatedFrameCount);
      const TSheetCell first = lowerCell_[index];
      DrawArea(board, x, y, size, {first.x, first.y + 2 * frame});
      break;
    }
    case TTileClass::Plain:
      // An empty plain tile is skipped only on a transparent sheet; on an opaque sheet its pixels
      // are still drawn.
      if (!(lowerEmpty_[index] && sheet_.transparent)) DrawArea(board, x, y, size, lowerCell_[index]);
      break;
    case TTileClass::Upper:
      // Ids 10144 to 19999 clamp to upper tile 143 and draw it; from 20000 upward nothing is
      // drawn.
      if (id <= kLastUpperDrawnId && !(upperEmpty_[index] && sheet_.transparent)) {
        DrawArea(board, x, y, size, upperCell_[index]);
      }
      break;
    default:
      break;
  }
}
