/*
 * Checks how tile ids are sorted into kinds, how chip-set settings answer per-tile lookups, and
 * how TLcfChipSetGraphic maps an id and a frame counter to four 8-pixel sheet cells. The drawing
 * tests load a coded sheet in which every cell writes its own column and row into its first two
 * pixels, so CellAt can read back from the board which cell landed in each quarter. Each
 * ChipSetTest owns a graphic bound to the fixture's game folder and a 64 x 64 board. A picture
 * must be written to the chip-set folder before LoadSheet can find it. A tile set drawn in code is
 * compared with golden pictures at two counters.
 */
#include "gamegfx/GR_ChipSet.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "gamegfx/GameFolderFixture.h"

namespace {

using fixture::CodeColor;
using fixture::IndexOfCodeColor;

// The shape table as the tile set artists know it: shape, then the four water quarters
// and the four autotile quarters (top-left, top-right, bottom-left, bottom-right), in
// 8-pixel cells.
constexpr const char* kShapeTable = R"(
 0  0,8 1,8 0,9 1,9 | 2,4 3,4 2,5 3,5
 1  0,6 1,8 0,9 1,9 | 4,0 3,4 2,5 3,5
 2  0,8 1,6 0,9 1,9 | 2,4 5,0 2,5 3,5
 3  0,6 1,6 0,9 1,9 | 4,0 5,0 2,5 3,5
 4  0,8 1,8 0,9 1,7 | 2,4 3,4 2,5 5,1
 5  0,6 1,8 0,9 1,7 | 4,0 3,4 2,5 5,1
 6  0,8 1,6 0,9 1,7 | 2,4 5,0 2,5 5,1
 7  0,6 1,6 0,9 1,7 | 4,0 5,0 2,5 5,1
 8  0,8 1,8 0,7 1,9 | 2,4 3,4 4,1 3,5
 9  0,6 1,8 0,7 1,9 | 4,0 3,4 4,1 3,5
10  0,8 1,6 0,7 1,9 | 2,4 5,0 4,1 3,5
11  0,6 1,6 0,7 1,9 | 4,0 5,0 4,1 3,5
12  0,8 1,8 0,7 1,7 | 2,4 3,4 4,1 5,1
13  0,6 1,8 0,7 1,7 | 4,0 3,4 4,1 5,1
14  0,8 1,6 0,7 1,7 | 2,4 5,0 4,1 5,1
15  0,6 1,6 0,7 1,7 | 4,0 5,0 4,1 5,1
16  0,2 1,8 0,3 1,9 | 0,4 1,4 0,5 1,5
17  0,2 1,6 0,3 1,9 | 0,4 5,0 0,5 1,5
18  0,2 1,8 0,3 1,7 | 0,4 1,4 0,5 5,1
19  0,2 1,6 0,3 1,7 | 0,4 5,0 0,5 5,1
20  0,4 1,4 0,9 1,9 | 2,2 3,2 2,3 3,3
21  0,4 1,4 0,9 1,7 | 2,2 3,2 2,3 5,1
22  0,4 1,4 0,7 1,9 | 2,2 3,2 4,1 3,3
23  0,4 1,4 0,7 1,7 | 2,2 3,2 4,1 5,1
24  0,8 1,2 0,9 1,3 | 4,4 5,4 4,5 5,5
25  0,8 1,2 0,7 1,3 | 4,4 5,4 4,1 5,5
26  0,6 1,2 0,9 1,3 | 4,0 5,4 4,5 5,5
27  0,6 1,2 0,7 1,3 | 4,0 5,4 4,1 5,5
28  0,8 1,8 0,5 1,5 | 2,6 3,6 2,7 3,7
29  0,6 1,8 0,5 1,5 | 4,0 3,6 2,7 3,7
30  0,8 1,6 0,5 1,5 | 2,6 5,0 2,7 3,7
31  0,6 1,6 0,5 1,5 | 4,0 5,0 2,7 3,7
32  0,2 1,2 0,3 1,3 | 0,4 5,4 0,5 5,5
33  0,4 1,4 0,5 1,5 | 2,2 3,2 2,7 3,7
34  0,0 1,4 0,3 1,9 | 0,2 1,2 0,3 1,3
35  0,0 1,4 0,3 1,7 | 0,2 1,2 0,3 5,1
36  0,4 1,0 0,9 1,3 | 4,2 5,2 4,3 5,3
37  0,4 1,0 0,7 1,3 | 4,2 5,2 4,1 5,3
38  0,8 1,2 0,5 1,1 | 4,6 5,6 4,7 5,7
39  0,6 1,2 0,5 1,1 | 4,0 5,6 4,7 5,7
40  0,2 1,8 0,1 1,5 | 0,6 1,6 0,7 1,7
41  0,2 1,6 0,1 1,5 | 0,6 5,0 0,7 1,7
42  0,0 1,0 0,3 1,3 | 0,2 5,2 0,3 5,3
43  0,0 1,4 0,1 1,5 | 0,2 1,2 0,7 1,7
44  0,2 1,2 0,1 1,1 | 0,6 5,6 0,7 5,7
45  0,4 1,0 0,5 1,1 | 4,2 5,2 4,7 5,7
46  0,0 1,0 0,1 1,1 | 0,2 5,2 0,7 5,7
47  0,8 1,8 0,9 1,9 | 2,4 3,4 2,5 3,5
48  0,8 1,8 0,9 1,9 | 2,4 3,4 2,5 3,5
49  0,0 1,0 0,1 1,1 | 0,0 1,0 0,1 1,1
)";

// Expected cells for one shape: the water quarters left of the bar and the autotile quarters right
// of it, each in the order top-left, top-right, bottom-left, bottom-right.
struct ShapeRow {
  TTileQuarters water, autotile;
};

// Reads rows until the leading shape number no longer parses, which happens at the end of the
// string. Each "x,y" pair is read as two ints with the comma swallowed into a char. The "|" is
// read as a whitespace-delimited word, so the stream stays aligned across all eight cells.
std::vector<ShapeRow> ParseShapeTable() {
  std::istringstream in(kShapeTable);
  std::vector<ShapeRow> rows;
  int shape = 0;
  while (in >> shape) {
    ShapeRow row;
    const auto readQuarters = [&](TTileQuarters& quarters) {
      char comma = 0;
      for (TSheetCell& cell : quarters) in >> cell.x >> comma >> cell.y;
    };
    std::string bar;
    readQuarters(row.water);
    in >> bar;
    readQuarters(row.autotile);
    // The shape number must equal the row's position so later code can index the vector by shape;
    // a skipped or repeated row fails here.
    EXPECT_EQ(shape, static_cast<int>(rows.size()));
    rows.push_back(row);
  }
  return rows;
}

// The quarters are taken by value, so the caller's array is untouched; for example {2,4} moved by
// (6,16) becomes {8,20}.
TTileQuarters Moved(TTileQuarters quarters, int dx, int dy) {
  for (TSheetCell& cell : quarters) cell = {cell.x + dx, cell.y + dy};
  return quarters;
}

// Every 8 x 8 cell of the coded tile sheet carries its own position: its first pixel is
// index x + 1, its second 100 + y, the rest index 200. No pixel is index 0.
constexpr int kCellXBase = 1, kCellYBase = 100, kCellFill = 200;

// A 480 x 256 sheet is 60 x 32 cells. The cell at column 6, row 18 starts with pixel indices 7 and
// 118, and every other pixel of it is 200; CellAt subtracts the same bases to recover {6, 18}.
TVesperImage CodedChipSet() {
  TVesperImage image = fixture::CodedImage(480, 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 480; ++x) {
      int index = kCellFill;
      if (y % 8 == 0 && x % 8 == 0) index = kCellXBase + x / 8;
      if (y % 8 == 0 && x % 8 == 1) index = kCellYBase + y / 8;
      image.Row(y)[x] = static_cast<uint8_t>(index);
    }
  }
  return image;
}

// Writes index 0, the one index CodedChipSet never uses, so cleared pixels can be told apart from
// any coded cell.
void Clear(TVesperImage& image, int x, int y, int w, int h) { fixture::Fill(image, x, y, w, h, 0); }

// Magenta with red and blue at their 5-bit maximum: the 565 form of the 255, 0, 255 fill painted
// before each draw.
constexpr uint16_t kBackground = Rgb565(31, 0, 31);

class ChipSetTest : public fixture::GameFolderTest {
 protected:
  // A 64 x 64 board is large enough for a tile drawn at twice the size, with room to see that
  // nothing is drawn past it.
  ChipSetTest() : graphic_(Assets()) { board_.SetSize(64, 64); }

  // The picture is written first because LoadSheet reads it from the game folder by name.
  void Load(const TVesperImage& image, const std::string& name = "Coded") {
    WritePicture(kChipSetFolder, name, image);
    graphic_.LoadSheet(name);
  }

  // The sheet cell drawn with its top left at board pixel (x, y), at scale times the size.
  TSheetCell CellAt(int x, int y, int scale = 1) const {
    // At scale 2 the sheet's second pixel lands two board pixels to the right, hence x + scale for
    // the row code.
    return {IndexOfCodeColor(board_.Row(y)[x]) - kCellXBase, IndexOfCodeColor(board_.Row(y)[x + scale]) - kCellYBase};
  }

  // The board is repainted first so pixels the draw skips keep kBackground. At size 16 one board
  // pixel is one sheet pixel, so the quarters' top-left corners are 8 pixels apart.
  TTileQuarters DrawnQuarters(int id, uint32_t counter = 0) {
    board_.FillRect(board_.Bounds(), 255, 0, 255);
    graphic_.DrawTile(board_, 0, 0, id, 16, counter);
    return {CellAt(0, 0), CellAt(8, 0), CellAt(0, 8), CellAt(8, 8)};
  }

  // Scans the whole board, so a draw anywhere, not just inside the tile's 16 x 16 area, fails the
  // check.
  bool BoardUntouched() const {
    for (int y = 0; y < board_.Height(); ++y) {
      for (int x = 0; x < board_.Width(); ++x) {
        if (board_.Row(y)[x] != kBackground) return false;
      }
    }
    return true;
  }

  TLcfChipSetGraphic graphic_;
  TVesperBoard board_;
};

// Lower ids fall into blocks: three water kinds of 1000 ids each, three animated kinds of 50,
// twelve autotile kinds of 50 from 4000 (4096 is 6 + 96 / 50 = 7), and one kind per plain tile
// from 5000 (5143 is 18 + 143 = 161). Ids of 10000 and above return the upper tile index, held at
// 143. Gaps and negative ids give -1.
TEST(TileKindTest, EveryRangeBoundary) {
  const std::vector<std::pair<int, int>> cases = {
      {-1, -1},    {0, 0},       {999, 0},     {1000, 1},    {1999, 1},    {2000, 2},    {2999, 2},
      {3000, 3},   {3049, 3},    {3050, 4},    {3100, 5},    {3149, 5},    {3150, -1},   {3999, -1},
      {4000, 6},   {4049, 6},    {4050, 7},    {4096, 7},    {4599, 17},   {4600, -1},   {4999, -1},
      {5000, 18},  {5143, 161},  {5144, -1},   {9999, -1},   {10000, 0},   {10143, 143}, {10200, 143},
      {65535, 143},
  };
  for (const auto& [id, kind] : cases) EXPECT_EQ(TileKind(id), kind) << "id " << id;
}

// Lower arrays are indexed by kind and upper flags by upper index, so TerrainOf(3050) reads kind 4
// and gives 100 + 4. Ids naming no tile give 0. Upper id 10300 reads the last entry, 143 + 1 =
// 144, matching the clamp in TileKind.
TEST(ChipSetSettingsTest, LookupsByTileId) {
  TChipSetSettings settings;
  for (int k = 0; k < kLowerTileKindCount; ++k) {
    settings.terrainIds.push_back(static_cast<uint16_t>(100 + k));
    settings.lowerFlags.push_back(static_cast<uint8_t>(k));
  }
  for (int u = 0; u < kUpperTileCount; ++u) settings.upperFlags.push_back(static_cast<uint8_t>(u + 1));

  EXPECT_EQ(settings.TerrainOf(50), 100);
  EXPECT_EQ(settings.TerrainOf(3050), 104);
  EXPECT_EQ(settings.TerrainOf(5143), 261);
  EXPECT_EQ(settings.TerrainOf(6000), 0);
  EXPECT_EQ(settings.TerrainOf(4600), 0);
  EXPECT_EQ(settings.TerrainOf(-1), 0);
  EXPECT_EQ(settings.LowerFlagsOf(4096), 7);
  EXPECT_EQ(settings.LowerFlagsOf(3150), 0);
  EXPECT_EQ(settings.UpperFlagsOf(10005), 6);
  EXPECT_EQ(settings.UpperFlagsOf(10300), 144);
  EXPECT_EQ(settings.UpperFlagsOf(-1), 0);
}

// Entries past the end of a short array read fixed defaults: terrain 1 and lower flags 15, while
// upper flags are 31 for upper tile 0 and 15 for the others.
TEST(ChipSetSettingsTest, ShortArraysReadAsTheDefaults) {
  TChipSetSettings settings;
  settings.terrainIds = {7};
  settings.lowerFlags = {3};
  EXPECT_EQ(settings.TerrainOf(0), 7);
  EXPECT_EQ(settings.TerrainOf(5000), 1);
  EXPECT_EQ(settings.LowerFlagsOf(0), 3);
  EXPECT_EQ(settings.LowerFlagsOf(1000), 15);
  EXPECT_EQ(settings.UpperFlagsOf(10000), 31);
  EXPECT_EQ(settings.UpperFlagsOf(10001), 15);
}

// The lower flags carry the star bit too, yet id 3 is not a star tile, so only upper flags are
// consulted.
TEST(ChipSetSettingsTest, StarTilesAreUpperTilesWithTheStarBit) {
  TChipSetSettings settings;
  settings.upperFlags.assign(kUpperTileCount, 15);
  settings.upperFlags[3] = 15 | kStarTile;
  settings.lowerFlags.assign(kLowerTileKindCount, 15 | kStarTile);
  EXPECT_TRUE(settings.IsStarTile(10003));
  EXPECT_FALSE(settings.IsStarTile(10002));
  EXPECT_FALSE(settings.IsStarTile(3));
}

// Supplies, under these member names, a sheet name, per-kind arrays for lower kinds 0 to 161,
// upper flags for tiles 0 to 143, and the two water settings that the checks below expect
// MakeChipSetSettings to copy.
struct FakeChipSetRecord {
  std::string SheetFile = "Field";
  std::array<uint16_t, 162> TerrainIds{};
  std::array<uint8_t, 162> LowerFlags{};
  std::array<uint8_t, 144> UpperFlags{};
  int32_t WaterAnimation = 1;
  int32_t AnimationSpeed = 1;
};

// The last lower entry and the first upper entry are set, so the checks show the arrays are copied
// in order out to their ends.
TEST(ChipSetSettingsTest, MadeFromARecord) {
  FakeChipSetRecord record;
  record.TerrainIds[161] = 9;
  record.UpperFlags[0] = 31;
  const TChipSetSettings settings = MakeChipSetSettings(record);
  EXPECT_EQ(settings.sheetFile, "Field");
  EXPECT_EQ(settings.TerrainOf(5143), 9);
  EXPECT_EQ(settings.UpperFlagsOf(10000), 31);
  EXPECT_EQ(settings.waterAnimation, 1);
  EXPECT_EQ(settings.animationSpeed, 1);
}

TEST_F(ChipSetTest, AutotileQuartersFollowTheShapeTable) {
  const std::vector<ShapeRow> table = ParseShapeTable();
  ASSERT_EQ(table.size(), 50u);
  // Block origins in 8-pixel cells for autotile kinds 6 to 17. Each block is 6 cells wide and 8
  // tall, so kind 7 starts 6 cells to the right of kind 6.
  const std::array<TSheetCell, 12> blocks{{{0, 16}, {6, 16}, {0, 24}, {6, 24}, {12, 0}, {18, 0},
                                           {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}}};
  for (int kind = 6; kind <= 17; ++kind) {
    const TSheetCell block = blocks[static_cast<size_t>(kind - 6)];
    for (int shape = 0; shape < 50; ++shape) {
      TTileQuarters quarters;
      // Autotile ids run 50 per kind from 4000. Kind 7, shape 46 is 4096, whose table cells 0,2
      // 5,2 0,7 5,7 move by (6,16) to 6,18 11,18 6,23 11,23.
      ASSERT_TRUE(graphic_.QuartersOf(4000 + 50 * (kind - 6) + shape, 0, quarters));
      EXPECT_EQ(quarters, Moved(table[static_cast<size_t>(shape)].autotile, block.x, block.y))
          << "kind " << kind << " shape " << shape;
    }
  }
}

// Ids 0 to 49, 1000 to 1049 and 2000 to 2049 carry no edge bits, so they show the plain shapes of
// water A, water B and deep water.
TEST_F(ChipSetTest, WaterQuartersFollowTheShapeTable) {
  const std::vector<ShapeRow> table = ParseShapeTable();
  ASSERT_EQ(table.size(), 50u);
  for (int shape = 0; shape < 50; ++shape) {
    const TTileQuarters waterA = table[static_cast<size_t>(shape)].water;
    TTileQuarters waterB = waterA, deep = waterA;
    // Cell rows 0 to 7 hold the shore pieces, which water B keeps 6 cells (48 pixels) to the right
    // of water A's. Rows 8 and 9 hold open water that both share.
    for (TSheetCell& cell : waterB) cell.x += cell.y <= 7 ? 6 : 0;
    // Deep water swaps the shared open-water rows 8 and 9 for its own rows 14 and 15, and keeps
    // the shore rows.
    for (TSheetCell& cell : deep) cell.y = cell.y == 8 ? 14 : cell.y == 9 ? 15 : cell.y;
    // Shape 49 is the full tile, which for deep water comes from rows 12 and 13.
    if (shape == 49) deep = {{{0, 12}, {1, 12}, {0, 13}, {1, 13}}};

    TTileQuarters quarters;
    ASSERT_TRUE(graphic_.QuartersOf(shape, 0, quarters));
    EXPECT_EQ(quarters, waterA) << "water A shape " << shape;
    ASSERT_TRUE(graphic_.QuartersOf(1000 + shape, 0, quarters));
    EXPECT_EQ(quarters, waterB) << "water B shape " << shape;
    ASSERT_TRUE(graphic_.QuartersOf(2000 + shape, 0, quarters));
    EXPECT_EQ(quarters, deep) << "deep water shape " << shape;
  }
}

// A water id carries an edge value, id modulo 1000 divided by 50. Its bits 1, 2, 4 and 8 replace
// the top-left, top-right, bottom-left and bottom-right quarter with the edge cell in the same
// column. That cell is in row 10 (top) or 11 (bottom) for water A and B, and in row 12 or 13 for
// deep water.
TEST_F(ChipSetTest, WaterEdgeBitsReplaceTheirQuarters) {
  struct Case {
    int id;
    TTileQuarters quarters;
  };
  // Worked case: 1402 has edge 402 / 50 = 8 and shape 2. The water B bottom-right cell 1,9 becomes
  // 1,11, while the shore cell 7,6 stays as it is.
  const std::vector<Case> cases = {
      {50, {{{0, 10}, {1, 8}, {0, 9}, {1, 9}}}},                // edge 1: top-left
      {1000 + 8 * 50 + 2, {{{0, 8}, {7, 6}, {0, 9}, {1, 11}}}},  // water B, edge 8: bottom-right
      {2000 + 6 * 50, {{{0, 14}, {1, 12}, {0, 13}, {1, 15}}}},   // deep, edge 6: top-right and bottom-left
      {15 * 50 + 46, {{{0, 10}, {1, 10}, {0, 11}, {1, 11}}}},    // every edge
      {16 * 50, {{{0, 8}, {1, 8}, {0, 9}, {1, 9}}}},            // edge 16 has none of the four bits
  };
  for (const Case& c : cases) {
    TTileQuarters quarters;
    ASSERT_TRUE(graphic_.QuartersOf(c.id, 0, quarters));
    EXPECT_EQ(quarters, c.quarters) << "id " << c.id;
  }
}

// Water B shape 3 (cells 6,6 7,6 0,9 1,9) is checked frame by frame, and each frame moves every
// quarter 2 cells (16 pixels) right. Water animation 0 runs the three frames back and forth (0 1 2
// 1 0), while 1 repeats 0 1 2. Animation speed only changes how many counters a frame lasts.
TEST_F(ChipSetTest, WaterFramesOverTime) {
  struct Case {
    int waterAnimation, animationSpeed;
    std::vector<int> offsets;  // at counters 0, step, 2 step, ... (step 24 slow, 12 fast)
  };
  const std::vector<Case> cases = {
      {0, 0, {0, 2, 4, 2, 0, 2}},
      {1, 0, {0, 2, 4, 0, 2, 4}},
      {0, 1, {0, 2, 4, 2, 0, 2}},
      {1, 1, {0, 2, 4, 0, 2, 4}},
  };
  for (const Case& c : cases) {
    TChipSetSettings settings;
    settings.waterAnimation = c.waterAnimation;
    settings.animationSpeed = c.animationSpeed;
    graphic_.SetChipSet(settings);
    const uint32_t step = c.animationSpeed == 1 ? 12 : 24;
    for (size_t i = 0; i < c.offsets.size(); ++i) {
      // Both the first and the last counter of each step are checked, so a frame that starts or
      // ends one counter early fails.
      for (uint32_t counter : {static_cast<uint32_t>(i) * step, static_cast<uint32_t>(i + 1) * step - 1}) {
        TTileQuarters quarters;
        ASSERT_TRUE(graphic_.QuartersOf(1000 + 3, counter, quarters));
        EXPECT_EQ(quarters, Moved({{{6, 6}, {7, 6}, {0, 9}, {1, 9}}}, c.offsets[i], 0))
            << "animation " << c.waterAnimation << " speed " << c.animationSpeed << " counter " << counter;
      }
    }
  }
}

// With settings that name only the sheet, a water frame lasts 24 counters and an animated frame 6.
// So 3050 at counter 6 shows frame 1, and 3100 at counter 24 wraps back to frame 0.
TEST_F(ChipSetTest, DrawnQuartersComeFromTheirCells) {
  Load(CodedChipSet());
  TChipSetSettings settings;
  settings.sheetFile = "Coded";
  graphic_.SetChipSet(settings);
  struct Case {
    int id;
    uint32_t counter;
    TTileQuarters quarters;
  };
  // Plain tiles run 6 to a row, so 5095 ends the block at cells 24 to 35 and 5096 opens the one at
  // cell 36. Upper tiles take the rest of that block from row 16, then the block at cell 48. Id
  // 19999 still draws upper tile 143.
  const std::vector<Case> cases = {
      {4096, 0, {{{6, 18}, {11, 18}, {6, 23}, {11, 23}}}},  // kind 7, shape 46: four blits
      {4000, 0, {{{2, 20}, {3, 20}, {2, 21}, {3, 21}}}},    // kind 6, shape 0: one blit
      {4599, 0, {{{18, 24}, {19, 24}, {18, 25}, {19, 25}}}},
      {50, 0, {{{0, 10}, {1, 8}, {0, 9}, {1, 9}}}},
      {50, 48, {{{4, 10}, {5, 8}, {4, 9}, {5, 9}}}},
      {2049, 24, {{{2, 12}, {3, 12}, {2, 13}, {3, 13}}}},
      {3000, 0, {{{6, 8}, {7, 8}, {6, 9}, {7, 9}}}},
      {3050, 6, {{{8, 10}, {9, 10}, {8, 11}, {9, 11}}}},  // the second frame, 16 px below
      {3100, 23, {{{10, 14}, {11, 14}, {10, 15}, {11, 15}}}},
      {3100, 24, {{{10, 8}, {11, 8}, {10, 9}, {11, 9}}}},
      {5000, 0, {{{24, 0}, {25, 0}, {24, 1}, {25, 1}}}},      // the first plain tile
      {5095, 0, {{{34, 30}, {35, 30}, {34, 31}, {35, 31}}}},  // the last of the third column
      {5096, 0, {{{36, 0}, {37, 0}, {36, 1}, {37, 1}}}},      // the first of the fourth
      {5143, 0, {{{46, 14}, {47, 14}, {46, 15}, {47, 15}}}},
      {10000, 0, {{{36, 16}, {37, 16}, {36, 17}, {37, 17}}}},  // upper tiles: bottom of the fourth column
      {10047, 0, {{{46, 30}, {47, 30}, {46, 31}, {47, 31}}}},
      {10048, 0, {{{48, 0}, {49, 0}, {48, 1}, {49, 1}}}},  // then the fifth
      {10143, 0, {{{58, 30}, {59, 30}, {58, 31}, {59, 31}}}},
      {19999, 0, {{{58, 30}, {59, 30}, {58, 31}, {59, 31}}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DrawnQuarters(c.id, c.counter), c.quarters) << "id " << c.id << " counter " << c.counter;
  }
}

// Only the sheet is loaded. These ids are gaps between kinds, negative, or 20000 and up, and each
// must leave the whole board at kBackground.
TEST_F(ChipSetTest, IdsThatNameNoTileDrawNothing) {
  Load(CodedChipSet());
  for (int id : {-1, -1000, 3150, 3999, 4600, 4999, 5144, 9999, 20000, 65535}) {
    DrawnQuarters(id);
    EXPECT_TRUE(BoardUntouched()) << "id " << id;
  }
}

TEST_F(ChipSetTest, TilesScaleWithTheSize) {
  Load(CodedChipSet());
  board_.FillRect(board_.Bounds(), 255, 0, 255);
  // Size 32 doubles every sheet pixel. Tile 4096 is read from four separate cells, so each quarter
  // must be scaled and placed at 16-pixel steps.
  graphic_.DrawTile(board_, 0, 0, 4096, 32, 0);  // four separate quarters
  EXPECT_EQ(CellAt(0, 0, 2), (TSheetCell{6, 18}));
  EXPECT_EQ(CellAt(16, 0, 2), (TSheetCell{11, 18}));
  EXPECT_EQ(CellAt(0, 16, 2), (TSheetCell{6, 23}));
  EXPECT_EQ(CellAt(16, 16, 2), (TSheetCell{11, 23}));
  // Each sheet pixel became a 2 x 2 block.
  EXPECT_EQ(board_.Row(1)[1], board_.Row(0)[0]);
  EXPECT_EQ(board_.Row(0)[2], board_.Row(1)[3]);
  EXPECT_NE(board_.Row(0)[0], board_.Row(0)[2]);
  // The tile covers exactly 32 x 32: its last pixel is cell fill, and the next pixel along the
  // diagonal is untouched.
  EXPECT_EQ(board_.Row(31)[31], CodeColor(kCellFill));
  EXPECT_EQ(board_.Row(32)[32], kBackground);
}

// The two emptied 16 x 16 areas are upper tile 0 at cell 36,16 and plain tile 5000 at cell 24,0.
// With transparency on, index 0 is skipped and nothing is drawn; with it off, index 0 is drawn in
// its own colour.
TEST_F(ChipSetTest, EmptyTilesDrawNothingOnATransparentSheet) {
  TVesperImage image = CodedChipSet();
  Clear(image, 36 * 8, 16 * 8, 16, 16);  // upper tile 0
  Clear(image, 24 * 8, 0, 16, 16);       // plain tile 5000
  Load(image);
  for (int id : {10000, 5000}) {
    graphic_.SetTransparent(true);
    DrawnQuarters(id);
    EXPECT_TRUE(BoardUntouched()) << "id " << id;
    graphic_.SetTransparent(false);
    DrawnQuarters(id);
    EXPECT_EQ(board_.Row(15)[15], CodeColor(0)) << "id " << id;
  }
}

// A single index-0 pixel in any frame a kind can show makes that kind non-solid, while
// neighbouring kinds stay solid. The upper tiles and no-tile ids tested here are not solid.
TEST_F(ChipSetTest, SolidTilesHaveNoTransparentPixel) {
  TVesperImage image = CodedChipSet();
  Load(image, "Full");
  for (int id : {0, 1049, 2999, 3000, 3050, 3100, 4000, 4599, 5000, 5143}) EXPECT_TRUE(graphic_.IsSolid(id)) << id;
  for (int id : {-1, 3150, 4600, 5144, 9999, 10000, 10001, 100000}) EXPECT_FALSE(graphic_.IsSolid(id)) << id;

  // This one hole in the deep water cells makes 0, 1000 and 2000 all non-solid, so the three water
  // kinds are judged over a shared area.
  Clear(image, 47, 127, 1, 1);   // the last pixel of the deep water frames
  Clear(image, 48, 127, 1, 1);   // the last frame of animated tile 3000
  // Kind 7's block spans pixels 48 to 95 across and 128 to 191 down, so both 4050 and 4099 lose
  // solidity while kinds 6 and 8 keep it.
  Clear(image, 95, 191, 1, 1);   // the last pixel of autotile kind 7's block
  // Plain tile 5006 sits one tile row below 5000 because plain tiles run 6 to a row.
  Clear(image, 192, 16, 1, 1);   // plain tile 5006, the one below 5000
  Load(image, "Holes");
  for (int id : {0, 1000, 2000, 3000, 4050, 4099, 5006}) EXPECT_FALSE(graphic_.IsSolid(id)) << id;
  for (int id : {3050, 3100, 4000, 4100, 5000, 5001}) EXPECT_TRUE(graphic_.IsSolid(id)) << id;
}

// EquivalentKind compares sheet content: an autotile kind's second top-row cell is matched against
// each autotile kind's single tile, and the first match in kind order wins. Kinds 0 to 5 all give
// 0, and the other kinds tested here give -1.
TEST_F(ChipSetTest, EquivalentKindMatchesSecondCellsWithSingleTiles) {
  TVesperImage image = CodedChipSet();
  const auto copyCell = [&](int fromX, int fromY, int toX, int toY) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) image.Row(toY + y)[toX + x] = image.Row(fromY + y)[fromX + x];
    }
  };
  // Pixel 96,64 is kind 12's block origin, and 16,128 is one tile right of kind 6's origin at
  // 0,128. The next line also puts that tile at kind 7's origin 48,128.
  copyCell(96, 64, 16, 128);  // kind 6's second cell shows kind 12's single tile (block at 96, 64)...
  copyCell(96, 64, 48, 128);  // ...which kind 7's single tile also shows: kind 7 comes first
  // Copying kind 9's second cell over its own single tile at 48,192 makes it match itself. Kind 8
  // is left coded and matches nothing.
  copyCell(48 + 16, 192, 48, 192);  // kind 9 blends with itself
  Load(image);
  EXPECT_EQ(graphic_.EquivalentKind(6), 7);
  EXPECT_EQ(graphic_.EquivalentKind(9), 9);
  EXPECT_EQ(graphic_.EquivalentKind(8), -1);
  for (int kind = 0; kind <= 5; ++kind) EXPECT_EQ(graphic_.EquivalentKind(kind), 0);
  for (int kind : {-1, 18, 161}) EXPECT_EQ(graphic_.EquivalentKind(kind), -1);
}

TEST_F(ChipSetTest, SheetLoading) {
  Load(CodedChipSet(), "Field");
  RemovePicture(kChipSetFolder, "Field");
  // The loaded name is remembered, so loading it again returns without reading the removed
  // picture.
  EXPECT_NO_THROW(graphic_.LoadSheet("Field"));  // the same name: nothing to load
  EXPECT_EQ(DrawnQuarters(4000)[0], (TSheetCell{2, 20}));

  EXPECT_ANY_THROW(graphic_.LoadSheet("Missing"));
  // A failed load clears the sheet and leaves the name unremembered, so the next call reads again
  // and throws again.
  EXPECT_ANY_THROW(graphic_.LoadSheet("Missing"));  // a failed name is tried again
  DrawnQuarters(4000);
  EXPECT_EQ(board_.Row(0)[0], CodeColor(0));  // the sheet was left cleared

  Load(CodedChipSet(), "Field");
  // An empty name clears the sheet without throwing, and drawing then gives index 0 at the tile's
  // corner.
  EXPECT_NO_THROW(graphic_.LoadSheet(""));  // no sheet: cleared, not an error
  DrawnQuarters(4000);
  EXPECT_EQ(board_.Row(0)[0], CodeColor(0));
}

TEST_F(ChipSetTest, TransparencyLevelSetsTheOpacity) {
  // The cases fit 255 - 30 × level, held to 0 to 255: level 2 gives 195, level 9 would be -15 and
  // gives 0, and level -1 gives 255.
  const std::vector<std::pair<int, int>> cases = {{0, 255}, {2, 195}, {8, 15}, {9, 0}, {-1, 255}};
  for (const auto& [level, opacity] : cases) {
    graphic_.SetTransparencyLevel(level);
    EXPECT_EQ(graphic_.Sheet().opacity, opacity) << "level " << level;
  }
}

// A tile set drawn by code for the golden pictures: water with sandy shores and waves
// that move from frame to frame, deep water, blinking animated tiles, autotiles with
// their borders and inner corners, brick plain tiles and trees on the upper layer.
namespace field {

// Palette indices of the drawn tile set. Autotile kind k uses 20 + 2(k - 6) for its fill and the
// next index for its border, so kinds 6 to 17 take 20 to 43, below the bricks at 50.
enum : uint8_t {
  kSand = 1, kWater, kWave, kFoam, kDeep, kDeepWave, kGrassShore,
  kAutotileFill = 20,  // kind k: fill 20 + 2 (k - 6), border 21 + 2 (k - 6)
  kBrick = 50, kMortar = 58, kLeaves = 60, kTrunk, kRock, kAnimated = 70,
};

void SetPalette(TVesperImage& image) {
  const auto set = [&](int i, int r, int g, int b) {
    image.palette[static_cast<size_t>(i)] = {uint8_t(r), uint8_t(g), uint8_t(b), 0};
  };
  set(kSand, 216, 192, 120);
  set(kWater, 48, 112, 200);
  set(kWave, 120, 176, 240);
  set(kFoam, 232, 240, 248);
  set(kDeep, 24, 48, 120);
  set(kDeepWave, 48, 80, 160);
  set(kGrassShore, 88, 168, 72);
  // Each autotile kind gets a fill colour and a darker border colour.
  for (int k = 0; k < 12; ++k) {
    set(kAutotileFill + 2 * k, 60 + 15 * k, 180 - 8 * k, 60 + 10 * (k % 4));
    set(kAutotileFill + 2 * k + 1, 30 + 6 * k, 80 - 4 * k, 30);
  }
  for (int k = 0; k < 8; ++k) set(kBrick + k, 150 + 12 * k, 70 + 10 * k, 50);
  set(kMortar, 200, 200, 190);
  set(kLeaves, 40, 130, 50);
  set(kTrunk, 110, 70, 30);
  set(kRock, 130, 130, 140);
  for (int k = 0; k < 3; ++k) set(kAnimated + k, 250, 120 + 60 * k, 40 * k);
}

void Put(TVesperImage& image, int x, int y, uint8_t index) { image.Row(y)[x] = index; }

// A rim of the given width along the chosen sides of a 16 x 16 tile.
void Rim(TVesperImage& image, int x, int y, int width, bool left, bool top, bool right, bool bottom, uint8_t index) {
  // Opposite rims overlap in the corners. In ShoreTiles, a width-3 rim followed by a width-2 rim
  // layers shore over foam.
  if (left) fixture::Fill(image, x, y, width, 16, index);
  if (right) fixture::Fill(image, x + 16 - width, y, width, 16, index);
  if (top) fixture::Fill(image, x, y, 16, width, index);
  if (bottom) fixture::Fill(image, x, y + 16 - width, 16, width, index);
}

void WaterTile(TVesperImage& image, int x, int y, int frame, uint8_t water, uint8_t wave) {
  fixture::Fill(image, x, y, 16, 16, water);
  for (int i = 0; i < 16; ++i) {
    for (int j = 0; j < 16; ++j) {
      if ((i + 2 * j + 4 * frame) % 12 == 0) Put(image, x + i, y + j, wave);
    }
  }
}

// Water A (shore kSand) or B (shore kGrassShore): four tiles of shore pieces per frame.
void ShoreTiles(TVesperImage& image, int x, int frame, uint8_t shore) {
  // Pieces sit at pixel rows 0, 16, 32 and 48: the four tiles of cell rows 0 to 7 that the shape
  // table's water columns draw from.
  for (int piece = 0; piece < 4; ++piece) {
    const int y = 16 * piece;
    WaterTile(image, x, y, frame, kWater, kWave);
    // Piece 0 has shore on every side, piece 1 on left and right, piece 2 on top and bottom, and
    // piece 3 only 3 x 3 squares in its corners.
    const bool sides = piece == 0 || piece == 1, ends = piece == 0 || piece == 2;
    Rim(image, x, y, 3, sides, ends, sides, ends, kFoam);
    // Because it is drawn after the 3-pixel foam rim, the 2-pixel shore leaves one pixel of foam
    // between shore and water.
    Rim(image, x, y, 2, sides, ends, sides, ends, shore);
    if (piece == 3) {
      for (int cx : {0, 13}) {
        for (int cy : {0, 13}) fixture::Fill(image, x + cx, y + cy, 3, 3, shore);
      }
    }
  }
}

// Lays each of the three frames 16 pixels apart, with water A shores at x 0 to 47 and water B at
// 48 to 95. Below them come open water at row 64, edge quarters at 80, deep water's full tile with
// a water rim at 96, and plain deep water at 112, matching cell rows 8 to 15 of the shape table.
void WaterBlocks(TVesperImage& image) {
  for (int frame = 0; frame < 3; ++frame) {
    ShoreTiles(image, 16 * frame, frame, kSand);
    ShoreTiles(image, 48 + 16 * frame, frame, kGrassShore);
    const int x = 16 * frame;
    WaterTile(image, x, 64, frame, kWater, kWave);
    WaterTile(image, x, 80, frame, kDeep, kWave);  // edge quarters: water meeting deep water
    WaterTile(image, x, 96, frame, kDeep, kDeepWave);
    Rim(image, x, 96, 2, true, true, true, true, kWater);
    WaterTile(image, x, 112, frame, kDeep, kDeepWave);
  }
}

// Animated kinds a = 0, 1, 2 take 16-pixel columns from x 48, with four frames stacked from y 64.
void AnimatedTiles(TVesperImage& image) {
  for (int a = 0; a < 3; ++a) {
    for (int frame = 0; frame < 4; ++frame) {
      const int x = 48 + 16 * a, y = 64 + 16 * frame;
      WaterTile(image, x, y, 0, kWater, kWave);
      // The diamond grows with the frame. Its largest radius, 1 + 3 + 2 = 6, still fits around the
      // tile's centre at 8,8.
      const int radius = 1 + frame + a;
      for (int i = -radius; i <= radius; ++i) {
        for (int j = -radius; j <= radius; ++j) {
          if (std::abs(i) + std::abs(j) <= radius) Put(image, x + 8 + i, y + 8 + j, uint8_t(kAnimated + a));
        }
      }
    }
  }
}

// Fills the 48 x 64 block with the kind's fill and scatters border pixels where 3i + 5j is a
// multiple of 13. It then outlines the top-left single tile, marks a 2 x 2 inner corner in each
// quarter of the top-right tile, and frames the 3 x 3 tile area below.
void AutotileBlock(TVesperImage& image, int x, int y, int kind) {
  const auto fill = uint8_t(kAutotileFill + 2 * (kind - 6)), border = uint8_t(fill + 1);
  fixture::Fill(image, x, y, 48, 64, fill);
  for (int i = 0; i < 48; ++i) {
    for (int j = 0; j < 64; ++j) {
      if ((i * 3 + j * 5) % 13 == 0) Put(image, x + i, y + j, border);
    }
  }
  Rim(image, x, y, 2, true, true, true, true, border);  // the single tile
  fixture::Fill(image, x + 32, y, 2, 2, border);         // inner corners, one per quarter
  fixture::Fill(image, x + 46, y, 2, 2, border);
  fixture::Fill(image, x + 32, y + 14, 2, 2, border);
  fixture::Fill(image, x + 46, y + 14, 2, 2, border);
  fixture::Fill(image, x, y + 16, 48, 2, border);  // the 3 x 3 frame
  fixture::Fill(image, x, y + 62, 48, 2, border);
  fixture::Fill(image, x, y + 16, 2, 48, border);
  fixture::Fill(image, x + 46, y + 16, 2, 48, border);
}

// Brick colour cycles through 8 shades by tile number. A mortar line runs under each 4-pixel row,
// and the vertical joints alternate between x 3 and x 11.
void PlainTile(TVesperImage& image, int x, int y, int tile) {
  fixture::Fill(image, x, y, 16, 16, uint8_t(kBrick + tile % 8));
  for (int row = 0; row < 4; ++row) {
    fixture::Fill(image, x, y + 4 * row + 3, 16, 1, kMortar);
    Put(image, x + (row % 2 == 0 ? 3 : 11), y + 4 * row, kMortar);
    Put(image, x + (row % 2 == 0 ? 3 : 11), y + 4 * row + 1, kMortar);
    Put(image, x + (row % 2 == 0 ? 3 : 11), y + 4 * row + 2, kMortar);
  }
}

// Upper tile 0 is left as the image already was. Odd tiles get a trunk and a leaf disk of radius
// 6; even ones get a rock disk of radius 4, set lower down.
void UpperTile(TVesperImage& image, int x, int y, int tile) {
  if (tile == 0) return;
  const bool tree = tile % 2 == 1;
  if (tree) fixture::Fill(image, x + 7, y + 10, 2, 6, kTrunk);
  const int radius = tree ? 6 : 4, cy = tree ? 6 : 10;
  for (int i = -radius; i <= radius; ++i) {
    for (int j = -radius; j <= radius; ++j) {
      if (i * i + j * j <= radius * radius) Put(image, x + 8 + i, y + cy + j, tree ? kLeaves : kRock);
    }
  }
}

// Builds a 480 x 256 indexed sheet in the same cell layout the coded tests read. Water and
// animated tiles are on the left, autotile blocks at the origins below, plain tiles from x 192,
// and upper tiles after them.
TVesperImage MakeChipSet() {
  TVesperImage image;
  image.Resize(480, 256, TVesperPixelFormat::Indexed8);
  SetPalette(image);
  WaterBlocks(image);
  AnimatedTiles(image);
  // Autotile block origins in pixels: eight times the cell origins used in the shape-table test.
  const std::array<std::pair<int, int>, 12> blocks{{{0, 128}, {48, 128}, {0, 192}, {48, 192}, {96, 0}, {144, 0},
                                                    {96, 64}, {144, 64}, {96, 128}, {144, 128}, {96, 192}, {144, 192}}};
  for (int kind = 6; kind <= 17; ++kind) {
    AutotileBlock(image, blocks[size_t(kind - 6)].first, blocks[size_t(kind - 6)].second, kind);
  }
  for (int c = 0; c < 144; ++c) {
    const int kind = c + 18;
    // Tile c lands 6 to a row: c = 95 gives x 8 × (24 + 10) = 272 and y 8 × 30 = 240. Then c = 96
    // starts at the top of the next block, at x 8 × 36 = 288.
    PlainTile(image, 8 * ((c / 96) * 12 + (kind % 6) * 2 + 24), 8 * (((c % 96) / 6) * 2), c);
  }
  for (int u = 0; u < 144; ++u) {
    // Upper tiles are counted from position 48 in the same scheme. So upper tile 0 falls at x 288,
    // y 128, under the last plain tiles, and tile 48 starts the block at x 384.
    UpperTile(image, 8 * (((u + 48) / 96) * 12 + (u % 6) * 2 + 36), 8 * ((((u + 48) % 96) / 6) * 2), u);
  }
  return image;
}

// An 8 x 6 tile patch: an autotile island, a single autotile, a pond of water A beside
// water B and deep water, animated tiles, and trees and rocks on the upper layer.
constexpr int kPatchWidth = 8, kPatchHeight = 6;
// Lower layer in row-major order, 8 ids per row. Kind 6 shapes around shape 0 make the island and
// 4096 a lone autotile. Water A shapes 34 to 40 with edge id 50 form the pond, next to deep water
// 2000 and 2049 and water B 1032.
constexpr std::array<int, kPatchWidth * kPatchHeight> kLower{
    3000, 5000, 5000, 5000, 5000, 5000, 5000, 3050,  //
    5000, 4034, 4020, 4036, 5000, 4096, 5000, 5001,  //
    5000, 4016, 4000, 4024, 5000, 5000, 5000, 5002,  //
    5000, 4040, 4028, 4038, 5000, 5000, 5000, 3100,  //
    2049, 2000, 5000, 34,   20,   36,   1032, 5000,  //
    2000, 2000, 50,   40,   28,   38,   1032, 5000,  //
};
// Upper tile 0 is empty; odd ids draw trees and 10002 draws a rock.
constexpr std::array<int, kPatchWidth * kPatchHeight> kUpper{
    10000, 10001, 10002, 10000, 10000, 10000, 10000, 10000,  //
    10000, 10000, 10000, 10000, 10000, 10000, 10003, 10000,  //
    10000, 10000, 10049, 10000, 10000, 10000, 10000, 10000,  //
    10000, 10000, 10000, 10000, 10005, 10000, 10000, 10000,  //
    10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000,  //
    10000, 10000, 10000, 10000, 10000, 10000, 10000, 10143,  //
};

}  // namespace field

// The parameter is the frame counter handed to every DrawTile call.
class ChipSetGoldenTest : public ChipSetTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(ChipSetGoldenTest, TilePatch) {
  Load(field::MakeChipSet(), "Field");
  graphic_.SetTransparent(true);
  TVesperBoard board(16 * field::kPatchWidth, 16 * field::kPatchHeight);
  // The lower layer is drawn in full first, so the upper tiles, with transparency on, land over
  // it.
  for (const auto* layer : {&field::kLower, &field::kUpper}) {
    for (int i = 0; i < field::kPatchWidth * field::kPatchHeight; ++i) {
      graphic_.DrawTile(board, 16 * (i % field::kPatchWidth), 16 * (i / field::kPatchWidth),
                        (*layer)[static_cast<size_t>(i)], 16, GetParam());
    }
  }
  // The golden name carries the counter, giving one picture per instance.
  fixture::ExpectGolden(board, "tiles_patch_" + std::to_string(GetParam()));
}

// Counter 30: the water's second frame and the animated tiles' second.
INSTANTIATE_TEST_SUITE_P(Counters, ChipSetGoldenTest, testing::Values(0u, 30u));

}  // namespace
