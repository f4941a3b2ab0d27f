/*
 * Checks the map layout generator and the autotile painter it relies on. Helpers build a layer
 * with events and a start position, then drive GenerateLayers with a chosen random source: a
 * constant, a seeded recurrence, or a recorder of the ranges asked for. Picture then draws the
 * result as text, one character per plain tile. The tests cover how neighbour masks map to
 * autotile shapes, how PaintTile reshapes neighbours, how anchors are counted and drawn, what each
 * mode carves, and how odd sizes, settings and random values stay bounded. They also cover
 * determinism and fixed digests of whole layouts.
 */
#include "files/LD_MapGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "files/LD_AutoTile.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"

namespace {

// Plain tiles keep their ids whatever their neighbours, so a layout reads as a picture.
constexpr uint16_t kWall = 5001, kFace = 5002, kUpperFace = 5003, kFloor = 5004, kFloorA = 5005, kFloorB = 5006;
// Twelve decoration ids follow this one; PlainSettings fills them in.
constexpr uint16_t kDecoration1 = 10001;

// Fixes map 7 and turns every option off, so each test switches on only what it checks. All tiles
// are plain ids, which keep their value whatever their neighbours.
TMapGeneratorSettings PlainSettings(int32_t mode) {
  TMapGeneratorSettings settings;
  settings.MapId = 7;
  settings.Mode = mode;
  settings.ClosedBorder = false;
  settings.TallWalls = false;
  settings.FloorVariantA = false;
  settings.FloorVariantB = false;
  settings.UpperObjectB = false;
  settings.UpperObjectC = false;
  settings.Tiles = {kWall, kFace, kUpperFace, kFloor, kFloorA, kFloorB};
  // Decoration slots gtDecoration1 to gtDecoration1 + 11 get the ids 10001 to 10012.
  for (int32_t i = 0; i < 12; ++i) settings.Tiles[static_cast<size_t>(gtDecoration1 + i)] = static_cast<uint16_t>(kDecoration1 + i);
  return settings;
}

// Answers every draw with the same value, kept inside 0 .. n - 1.
TGeneratorRandom Always(int32_t value) {
  // std::min keeps a large value inside the range, so Always(99) always picks the last choice, n -
  // 1.
  return [value](int32_t n) { return std::min(value, n - 1); };
}

// A small generator of its own, so that two runs can draw the same sequence.
TGeneratorRandom Seeded(uint32_t seed) {
  return [seed](int32_t n) mutable {
    // Multiplies and adds in unsigned 32-bit arithmetic, which wraps, and drops the low 8 bits
    // before taking the remainder, so each value is in 0 to n - 1.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(n));
  };
}

struct TLayerCase {
  TLcfMapLayer layer{kLowerBaseTile};
  TLcfEvent events;
  TLcfMapStartPosition start;

  // The layer is sized before anything is generated on it.
  TLayerCase(int32_t width, int32_t height) { layer.Resize(width, height); }
  void AddEvent(int32_t x, int32_t y) {
    // Only the event's position is set; each event added this way becomes one of the generator's
    // anchors.
    TLcfEventItem& event = events.Append();
    event.X = x;
    event.Y = y;
  }
  void Generate(const TMapGeneratorSettings& settings, const TGeneratorRandom& random, int32_t partyX = -1,
                int32_t partyY = -1) {
    // false selects the lower layer; the upper-layer tests pass true. With the default party
    // position of -1, -1, no party anchor appears in the draws counted below.
    layer.GenerateLayers(false, settings, start, events, partyX, partyY, random);
  }
};

// '#' wall, '^' wall face, '"' upper wall face, '.' floor, 'a' and 'b' the variants.
std::vector<std::string> Picture(const TLcfMapLayer& layer) {
  // Rows run from top to bottom. Any id outside the plain set shows as '?', so a stray autotile or
  // decoration breaks the comparison.
  std::vector<std::string> rows;
  for (int32_t y = 0; y < layer.Height(); ++y) {
    std::string row;
    for (int32_t x = 0; x < layer.Width(); ++x) {
      switch (layer.TileAt(x, y)) {
        case kWall: row += '#'; break;
        case kFace: row += '^'; break;
        case kUpperFace: row += '"'; break;
        case kFloor: row += '.'; break;
        case kFloorA: row += 'a'; break;
        case kFloorB: row += 'b'; break;
        default: row += '?'; break;
      }
    }
    rows.push_back(row);
  }
  return rows;
}

// --- Shapes ----------------------------------------------------------------------------------

TEST(AutoTileShapeTest, EveryMaskHasExactlyOneShape) {
  // Each of the 256 masks must lead to the single table entry equal to its canonical form.
  std::set<int32_t> shapesSeen;
  for (int32_t mask = 0; mask < 256; ++mask) {
    const uint8_t canonical = CanonicalMask(static_cast<uint8_t>(mask));
    const uint8_t shape = ShapeOfMask(static_cast<uint8_t>(mask));
    ASSERT_LT(shape, kMaskedShapeCount) << mask;
    EXPECT_EQ(kShapeMasks[shape], canonical) << mask;
    const auto matching = std::count(kShapeMasks.begin(), kShapeMasks.begin() + kMaskedShapeCount, canonical);
    EXPECT_EQ(matching, 1) << mask;
    shapesSeen.insert(shape);
  }
  // Every shape below kMaskedShapeCount must be reached by some mask, so no table entry goes
  // unused.
  EXPECT_EQ(shapesSeen.size(), static_cast<size_t>(kMaskedShapeCount));
}

TEST(AutoTileShapeTest, CanonicalFormsAndShapesOfNamedMasks) {
  struct TCase {
    uint8_t mask, canonical, shape;
  };
  // Canonical forms change some masks and leave others alone: 32 becomes 35 with shape 20, and 16
  // becomes 25 with shape 16. 5, 0 and 255 keep their value, with shapes 5, 0 and 46.
  for (const TCase& c : std::vector<TCase>{{32, 35, 20}, {0, 0, 0}, {255, 255, 46}, {5, 5, 5}, {16, 25, 16}}) {
    EXPECT_EQ(CanonicalMask(c.mask), c.canonical) << int{c.mask};
    EXPECT_EQ(ShapeOfMask(c.mask), c.shape) << int{c.mask};
  }
}

TEST(AutoTileShapeTest, KindsAndBasesOfTheShapePainter) {
  // -1 stays -1. From 5000 up, each id is its own kind, id - 4982, so 5000 gives 18 and 10000
  // gives 5018.
  EXPECT_EQ(ShapeKind(-1), -1);
  EXPECT_EQ(ShapeKind(2999), 2);
  EXPECT_EQ(ShapeKind(3100), 5);
  EXPECT_EQ(ShapeKind(4599), 17);
  EXPECT_EQ(ShapeKind(5000), 18);
  EXPECT_EQ(ShapeKind(10000), 10000 - 4982);
  // ShapeKindBase gives the first id of a kind: kind 2 starts at 2000, kind 4 at 3050 and kind 7
  // at 4050. For a plain id it gives the id back, so 5017 round-trips to 5017.
  EXPECT_EQ(ShapeKindBase(2), 2000);
  EXPECT_EQ(ShapeKindBase(4), 3050);
  EXPECT_EQ(ShapeKindBase(7), 4050);
  EXPECT_EQ(ShapeKindBase(ShapeKind(5017)), 5017);
  // Under kNoBlendingKinds, kind 3 maps to kind 0, while kind 18 and -1 map to nothing, which is
  // returned as -1.
  EXPECT_EQ(EquivalentKindIn(kNoBlendingKinds, 18), -1);
  EXPECT_EQ(EquivalentKindIn(kNoBlendingKinds, -1), -1);
  EXPECT_EQ(EquivalentKindIn(kNoBlendingKinds, 3), 0);
}

// --- PaintTile and RefreshShape --------------------------------------------------------------

TLcfMapLayer FilledLayer(int32_t width, int32_t height, uint16_t id) {
  // Writes straight into Tiles(), so no neighbour is reshaped while the field is filled.
  TLcfMapLayer layer(kLowerBaseTile);
  layer.Resize(width, height);
  std::fill(layer.Tiles().begin(), layer.Tiles().end(), id);
  return layer;
}

TEST(PaintTileTest, PlainTileKeepsItsIdAndReshapesTheAutotilesAround) {
  TLcfMapLayer layer = FilledLayer(3, 3, 4000);
  // Painting the middle of a 3 x 3 field of 4000 with a plain tile gives each of the eight
  // neighbours an offset for the side on which it now differs.
  layer.PaintTile(1, 1, 5000);
  EXPECT_EQ(layer.TileAt(1, 1), 5000);
  EXPECT_EQ(layer.TileAt(0, 0), 4000 + 4);   // south-east differs
  EXPECT_EQ(layer.TileAt(1, 0), 4000 + 28);  // south, canonical 140
  EXPECT_EQ(layer.TileAt(0, 1), 4000 + 24);  // east, canonical 70
  EXPECT_EQ(layer.TileAt(2, 2), 4000 + 1);   // north-west
  // The neighbours keep what the middle does not decide.
  layer.PaintTile(1, 1, 4000);
  // The north neighbour had only the middle differing, so it returns to offset 0.
  EXPECT_EQ(layer.TileAt(1, 0), 4000);
}

TEST(PaintTileTest, BlendingAutotilesAndWatersDoNotDiffer) {
  TLcfMapLayer layer = FilledLayer(3, 3, 4050);  // kind 7
  TEquivalentKinds kinds = kNoBlendingKinds;
  // The entry makes kind 7 count as kind 6 only when a kind-6 cell looks at it; the kind-7 cells
  // still see kind 6 as different.
  kinds[7] = 6;
  layer.PaintTile(1, 1, 4000, kinds);
  EXPECT_EQ(layer.TileAt(1, 0), 4050 + 28);  // kind 6 blends with nothing
  EXPECT_EQ(layer.TileAt(1, 1), 4000);       // its neighbours blend with kind 6
  TLcfMapLayer water = FilledLayer(3, 3, 1000);
  // One water id painted among another leaves the neighbours at offset 0 and gives the painted
  // cell no edge.
  water.PaintTile(1, 1, 3050);
  EXPECT_EQ(water.TileAt(1, 1), 3050);
  EXPECT_EQ(water.TileAt(1, 0), 1000);
}

TEST(PaintTileTest, AloneShapeIsReadAsShapeZeroAndOutsideNeverDiffers) {
  TLcfMapLayer layer = FilledLayer(3, 3, 4000 + 49);
  // 4049 carries offset 49; refreshing it with mask 0 rewrites it to 4000, shape 0.
  layer.RefreshShape(0, 0, 0x00, 4049);
  EXPECT_EQ(layer.TileAt(0, 0), 4000);
  layer.RefreshShape(5, 5, 0xFF, 4000);  // outside: nothing
  layer.PaintTile(-1, 0, 5000);          // outside, not looping: only the inside neighbours
  EXPECT_EQ(layer.TileAt(0, 0), 4000);
}

TEST(PaintTileTest, DeepWaterCountsTheOutsideOfAPlainMapAsShallow) {
  TLcfMapLayer layer = FilledLayer(3, 3, 2000);
  // On a plain 3 x 3 field of deep water, the corner (0, 0) takes offset 50 and (2, 2) takes 8 x
  // 50 = 400, while the edge cell (1, 0) keeps 2000.
  layer.PaintTile(0, 0, 2000);
  EXPECT_EQ(layer.TileAt(0, 0), 2000 + 50);  // top-left quarter only
  layer.PaintTile(2, 2, 2000);
  EXPECT_EQ(layer.TileAt(2, 2), 2000 + 8 * 50);
  layer.PaintTile(1, 0, 2000);
  EXPECT_EQ(layer.TileAt(1, 0), 2000);
  // Looping, the outside is the deep water of the far side.
  TLcfMapLayer looping = FilledLayer(3, 3, 2000);
  looping.LoopX = looping.LoopY = true;
  looping.PaintTile(0, 0, 2000);
  EXPECT_EQ(looping.TileAt(0, 0), 2000);
  looping.PaintTile(3, 0, 5000);  // wraps to (0, 0)
  EXPECT_EQ(looping.TileAt(0, 0), 5000);
}

TEST(PaintTileTest, ShallowWaterShowsEdgesBesideDeepWater) {
  // A field of tile 0 with deep water 2000 along row 0 and column 0.
  TLcfMapLayer layer = FilledLayer(3, 3, 0);
  for (int32_t i = 0; i < 3; ++i) {
    layer.SetTile(i, 0, 2000);
    layer.SetTile(0, i, 2000);
  }
  layer.PaintTile(1, 1, 0);
  // The centre, beside the deep water above and to its left, takes offset 50.
  EXPECT_EQ(layer.TileAt(1, 1), 50);
  layer.PaintTile(2, 2, 1000);
  // At the corner away from the deep water, the painted 1000 takes no edge.
  EXPECT_EQ(layer.TileAt(2, 2), 1000);
}

// --- Anchors ---------------------------------------------------------------------------------

TEST(GeneratorAnchorTest, AnchorCountFollowsEventsAndMapSize) {
  struct TCase {
    int32_t width, height, events, anchors;
  };
  // A 20 x 15 map without events has 5 anchors; 60 x 50 with two events has 8; 20 x 15 with three
  // events also has 8.
  for (const TCase& c : std::vector<TCase>{{20, 15, 0, 5}, {60, 50, 2, 8}, {20, 15, 3, 8}}) {
    TLayerCase map(c.width, c.height);
    for (int32_t i = 0; i < c.events; ++i) map.AddEvent(3, 3);
    std::vector<int32_t> draws;
    // The recorder keeps every range it is asked for and always answers 0.
    const TGeneratorRandom record = [&](int32_t n) {
      draws.push_back(n);
      return 0;
    };
    // The upper layer of mode 0 draws only the anchors.
    map.layer.GenerateLayers(true, PlainSettings(gmPassages), map.start, map.events, -1, -1, record);
    std::vector<int32_t> expected;
    // Each anchor not taken by an event draws x from width - 2 values and y from height - 3
    // values. For 20 x 15 without events, that is five pairs of 18 and 12.
    for (int32_t i = c.events; i < c.anchors; ++i) expected.insert(expected.end(), {c.width - 2, c.height - 3});
    // Then come the shuffle's draws, one per anchor, each over the anchor count: five draws of 5
    // in the first case.
    expected.insert(expected.end(), static_cast<size_t>(c.anchors), c.anchors);
    EXPECT_EQ(draws, expected) << c.width << "x" << c.height;
  }
}

TEST(GeneratorAnchorTest, EdgeEventsMoveInAndOutsideAnchorsAreClamped) {
  // An unknown mode carves nothing: the floor is the 3 x 3 around each anchor.
  TLayerCase map(12, 10);
  map.AddEvent(0, 3);
  map.AddEvent(11, 9);
  // Only a vehicle on this map, whose MapId is 7, becomes an anchor; the boat on map 8 is left
  // out.
  map.start.ShipMapId = 7;
  map.start.ShipX = -4;
  map.start.ShipY = 7;
  map.start.BoatMapId = 8;  // another map
  map.start.BoatX = 6;
  map.start.BoatY = 6;
  map.Generate(PlainSettings(99), Always(0), 40, 1);
  // Events at (1, 3) and (10, 8); ship (0, 7); party (11, 1); random (1, 2).
  const std::vector<std::string> expected{
      "^^^#######..",
      "...#######..",
      "...#######..",
      "...#########",
      "...#########",
      "..##########",
      "..#######^^^",
      "..#######...",
      "..#######...",
      "#########...",
  };
  // Each anchor opens its 3 x 3 block. Wall directly above floor becomes a '^' face, as on rows 0
  // and 6. The single wall row 5 between the blocks in columns 0 and 1 is opened.
  EXPECT_EQ(Picture(map.layer), expected);
}

// --- Modes -----------------------------------------------------------------------------------

TEST(GeneratorModeTest, OpenFieldIsFloorBelowTheMarginAndRightOfColumnZero) {
  for (const bool tall : {false, true}) {
    TLayerCase map(6, 6);
    TMapGeneratorSettings settings = PlainSettings(gmOpenField);
    settings.TallWalls = tall;
    map.Generate(settings, Always(99));
    // Column 0 stays wall. The margin is one face row, or, with TallWalls, an upper-face row over
    // a face row.
    const std::vector<std::string> expected =
        tall ? std::vector<std::string>{"#\"\"\"\"\"", "#^^^^^", "#.....", "#.....", "#.....", "#....."}
             : std::vector<std::string>{"#^^^^^", "#.....", "#.....", "#.....", "#.....", "#....."};
    EXPECT_EQ(Picture(map.layer), expected) << tall;
  }
}

TEST(GeneratorModeTest, ClosedBorderKeepsTheEdgesWallButNotTheAnchors) {
  TLayerCase map(6, 6);
  TMapGeneratorSettings settings = PlainSettings(gmOpenField);
  settings.ClosedBorder = true;
  map.Generate(settings, Always(99), 5, 3);
  // The party at (5, 3) opens the border; its neighbours there close again.
  const std::vector<std::string> expected{"#^^^^#", "#....#", "#....^", "#.....", "#....#", "######"};
  EXPECT_EQ(Picture(map.layer), expected);
}

TEST(GeneratorModeTest, FloorVariantsReplaceFloorByDraw) {
  TLayerCase map(4, 4);
  TMapGeneratorSettings settings = PlainSettings(gmOpenField);
  settings.FloorVariantA = settings.FloorVariantB = true;
  int32_t next = 0;
  // Anchors and shuffle first (5 x 2 + 5 draws), then one draw of 16 per floor cell.
  const std::vector<int32_t> floorDraws{0, 1, 3, 4, 5, 15, 2, 4, 0};
  map.Generate(settings, [&](int32_t n) {
    // Any other range gets its last value, n - 1, while the floor draws cycle through the nine
    // values given.
    const int32_t draw = n == 16 ? floorDraws[static_cast<size_t>(next++ % 9)] : n - 1;
    return draw;
  });
  const std::vector<std::string> expected{"#^^^", "#.aa", "#b..", "#ab."};
  EXPECT_EQ(Picture(map.layer), expected);
}

TEST(GeneratorModeTest, WidePassagesGrowOneCellLeftAndUp) {
  for (const int32_t wide : {0, 1}) {
    // Both events and every random anchor on column 5: one passage down it.
    TLayerCase map(8, 11);
    map.AddEvent(5, 2);
    map.AddEvent(5, 8);
    TMapGeneratorSettings settings = PlainSettings(gmPassages);
    settings.WidePassages = wide;
    // x draws have width - 2 = 6 choices, so answering 4 puts each random anchor at x 4 + 1 = 5; y
    // draws have 8 choices and answer 0, giving y 0 + 2 = 2.
    map.Generate(settings, [](int32_t n) { return n == 6 ? 4 : 0; });
    const std::vector<std::string> picture = Picture(map.layer);
    // The narrow passage is the single column 5; a wide one adds column 4 to its left.
    EXPECT_EQ(picture[5], wide ? "####..##" : "#####.##");
    if (wide) {
      const std::vector<std::string> expected{"####^^^#", "####...#", "####...#", "####...#", "####..##", "####..##",
                                              "####..^#", "####...#", "####...#", "####...#", "########"};
      EXPECT_EQ(picture, expected);
    }
  }
  // Upwards: the open field's top margin of tall walls shrinks to one row.
  TLayerCase field(5, 5);
  TMapGeneratorSettings settings = PlainSettings(gmOpenField);
  settings.TallWalls = true;
  settings.WidePassages = 1;
  field.Generate(settings, Always(99));
  const std::vector<std::string> expected{"#^^^^", "#....", "#....", "#....", "#...."};
  EXPECT_EQ(Picture(field.layer), expected);
}

TEST(GeneratorModeTest, MazeWithTallWallsStartsRowsEightApartAndUpwardWalksOnAStepOfFour) {
  TLayerCase map(12, 24);
  TMapGeneratorSettings settings = PlainSettings(gmMaze);
  settings.TallWalls = true;
  // Every walk keeps its first direction; the anchors all lie at (5, 6).
  map.Generate(settings, Always(4));
  const std::vector<std::string> picture = Picture(map.layer);
  // Rows 1, 9 and 17, eight apart, are open from column 1 to column 10.
  for (const int32_t row : {1, 9, 17}) EXPECT_EQ(picture[static_cast<size_t>(row)].substr(1, 10), "..........") << row;
  // Between those rows, column 2 is not floor on rows 7, 13 and 19.
  for (const int32_t row : {7, 13, 19}) EXPECT_NE(picture[static_cast<size_t>(row)][2], '.') << row;
  // Columns 1, 5 and 9, four apart, run open from row 18 to row 21 and meet wall at row 22; column
  // 2 between them is wall at row 20.
  for (const int32_t x : {1, 5, 9}) {
    for (int32_t y = 18; y <= 21; ++y) EXPECT_EQ(picture[static_cast<size_t>(y)][static_cast<size_t>(x)], '.') << x;
    EXPECT_EQ(picture[22][static_cast<size_t>(x)], '#') << x;
  }
  EXPECT_EQ(picture[20][2], '#');
}

TEST(GeneratorModeTest, RoomsOpenAroundEveryAnchor) {
  TLayerCase map(20, 15);
  map.AddEvent(8, 7);
  TMapGeneratorSettings settings = PlainSettings(gmRooms);
  settings.CellWidth = 4;
  settings.CellHeight = 2;
  map.Generate(settings, Always(99));
  // Every side draws 1: three cells to the left and right, two up and down.
  const std::vector<std::string> picture = Picture(map.layer);
  // Around (8, 7), the room spans x 8 - 3 to 8 + 3 and y 7 - 2 to 7 + 2, so columns 5 to 11 of
  // rows 5 to 9.
  for (int32_t y = 5; y <= 9; ++y) EXPECT_EQ(picture[static_cast<size_t>(y)].substr(5, 7), ".......") << y;
}

TEST(GeneratorModeTest, PassagesJoinTheAnchors) {
  TLayerCase map(12, 8);
  map.AddEvent(2, 2);
  map.AddEvent(9, 5);
  TMapGeneratorSettings settings = PlainSettings(gmPassages);
  settings.ClosedBorder = true;
  // Random anchors at (1, 2); the shuffle leaves the order: both events first.
  std::vector<int32_t> shuffle{0, 1, 2, 3, 4, 5, 6};
  size_t next = 0;
  map.Generate(settings, [&](int32_t n) {
    // The seven anchors give seven shuffle draws of range 7; any other range answers 0.
    if (n == 7) return shuffle[next++ % shuffle.size()];
    return 0;
  });
  // Passage A from (2, 2) along row 2 to x 9, then down to row 5.
  const std::vector<std::string> picture = Picture(map.layer);
  // Row 2 is floor from x 2 to x 9, and column 9 from row 2 to row 5, so the passage runs across
  // first and then down.
  EXPECT_EQ(picture[2].substr(2, 8), "........");
  for (int32_t y = 2; y <= 5; ++y) EXPECT_EQ(picture[static_cast<size_t>(y)][9], '.') << y;
}

// --- Wall faces ------------------------------------------------------------------------------

TEST(GeneratorWallFaceTest, ThinWallsBetweenFloorsBecomeFloor) {
  struct TCase {
    int32_t lowerEventY;
    bool tall;
    std::string wallRows;  // column 5 of rows 4 to 7
  };
  // The upper event opens rows 2 to 4 around (5, 3); the lower one three rows around
  // its y.
  for (const TCase& c : std::vector<TCase>{{7, false, "...."},
                                           {8, false, ".#^."},
                                           {8, true, "...."},
                                           {9, true, ".#\"^"}}) {
    // With the lower event at 7, one wall row (5) lies between the blocks and opens. At 8, rows 5
    // and 6 remain wall and face, unless walls are tall, when both open. At 9 with tall walls,
    // rows 5 to 7 hold wall, upper face and face.
    TLayerCase map(12, 14);
    map.AddEvent(5, 3);
    map.AddEvent(5, c.lowerEventY);
    TMapGeneratorSettings settings = PlainSettings(99);
    settings.TallWalls = c.tall;
    map.Generate(settings, Always(99));
    std::string column;
    for (int32_t y = 4; y <= 7; ++y) column += Picture(map.layer)[static_cast<size_t>(y)][5];
    EXPECT_EQ(column, c.wallRows) << c.lowerEventY << " " << c.tall;
  }
}

// --- Upper layer -----------------------------------------------------------------------------

TEST(GeneratorUpperTest, OpenFieldPlacesDecorationsAwayFromAnchorsAndEachOther) {
  // Filled with 10100 so that every cell the generator writes can be told apart.
  TLcfMapLayer upper(kUpperBaseTile);
  upper.Resize(8, 5);
  std::fill(upper.Tiles().begin(), upper.Tiles().end(), uint16_t{10100});
  TLcfEvent events;
  TLcfMapStartPosition start;
  // Every draw 0: the anchors at (1, 2) and every test passes.
  upper.GenerateLayers(true, PlainSettings(gmOpenField), start, events, -1, -1, Always(0));
  const auto at = [&](int32_t x, int32_t y) { return upper.TileAt(x, y) - kUpperBaseTile; };
  EXPECT_EQ(at(1, 1), 0);  // its square would cover the anchor
  // Each decoration is a 2 x 2 square of offsets 1 to 4, and the next square starts two columns
  // on, at (4, 1).
  EXPECT_EQ(at(2, 1), 1);
  EXPECT_EQ(at(3, 1), 2);
  EXPECT_EQ(at(2, 2), 3);
  EXPECT_EQ(at(3, 2), 4);
  EXPECT_EQ(at(4, 1), 1);
  EXPECT_EQ(at(6, 1), 0);  // columns end at width - 3
  EXPECT_EQ(at(1, 3), 0);  // rows end at height - 3
  // Other modes leave the upper layer empty.
  upper.GenerateLayers(true, PlainSettings(gmMaze), start, events, -1, -1, Always(0));
  // Even the cells the open field left untouched are rewritten, so no 10100 remains.
  EXPECT_TRUE(std::all_of(upper.Tiles().begin(), upper.Tiles().end(), [](uint16_t id) { return id == 10000; }));
}

// --- Hardening and determinism ---------------------------------------------------------------

TEST(GeneratorHardeningTest, LayersTooSmallAreLeftAsLoaded) {
  // A width of 2 or a height of 3 is too small; the next test shows 3 x 4 being generated.
  for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{2, 10}, {10, 3}, {1, 1}}) {
    TLayerCase map(width, height);
    std::fill(map.layer.Tiles().begin(), map.layer.Tiles().end(), uint16_t{4321});
    map.Generate(PlainSettings(gmOpenField), Always(0), 0, 0);
    EXPECT_TRUE(std::all_of(map.layer.Tiles().begin(), map.layer.Tiles().end(),
                            [](uint16_t id) { return id == 4321; }))
        << width << "x" << height;
  }
}

TEST(GeneratorHardeningTest, EveryModeStaysInsideOddLayersAndSettings) {
  for (int32_t mode = gmPassages; mode <= gmOpenField; ++mode) {
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{3, 4}, {5, 40}, {40, 4}}) {
      TLayerCase map(width, height);
      // An event far outside the layer, on a layer that loops across x.
      map.AddEvent(-50, 70000);
      map.layer.LoopX = true;
      TMapGeneratorSettings settings = PlainSettings(mode);
      // The cell sizes are extremes of int32_t or far below zero; the generator must bound them
      // before using them as room extents.
      settings.CellWidth = mode == gmRooms && width == 5 ? -1000000 : 2147483647;
      settings.CellHeight = -2147483647 - 1;
      settings.WidePassages = 3;
      settings.Tiles[gtFloor] = 0;  // floor marks read as wall: the maze walks must still end
      // The seed differs for each mode and width, and the party sits far outside the layer.
      map.Generate(settings, Seeded(static_cast<uint32_t>(mode * 100 + width)), 1000, -1000);
      map.Generate(settings, [](int32_t n) { return n * 3 + 7; });  // a source out of range
      // The layer must keep width x height tiles after both runs; neither run may throw.
      EXPECT_EQ(map.layer.Tiles().size(), static_cast<size_t>(width * height));
    }
  }
}

TEST(GeneratorDeterminismTest, SameDrawsGiveTheSameLayers) {
  for (int32_t mode = gmPassages; mode <= gmOpenField; ++mode) {
    std::vector<std::vector<uint16_t>> results;
    for (int32_t run = 0; run < 2; ++run) {
      TLcfMap map;
      map.Index = 3;
      // A 40 x 30 map with one event and an airship on this map, since AirshipMapId matches Index
      // 3.
      map.SetSize(40, 30);
      map.GenerateOnLoad = 1;
      map.GeneratorMode = mode;
      map.GeneratorTiles = {4000, 4050, 4100, 4150, 4200, 4250, 10001, 10002, 10003, 10004,
                            10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012};
      TLcfEventItem& event = map.Events.Append();
      event.X = 12;
      event.Y = 20;
      TLcfMapStartPosition start;
      start.AirshipMapId = 3;
      start.AirshipX = 30;
      start.AirshipY = 4;
      // The party stands at (6, 7), and both runs draw from Seeded(42).
      map.GenerateLayout(start, 6, 7, kNoBlendingKinds, Seeded(42));
      std::vector<uint16_t> both(map.LowerLayer.Tiles().begin(), map.LowerLayer.Tiles().end());
      both.insert(both.end(), map.UpperLayer.Tiles().begin(), map.UpperLayer.Tiles().end());
      results.push_back(both);
      // The party's cell is always floor, plain or a variant.
      const int32_t partyKind = ShapeKind(map.LowerLayer.TileAt(6, 7));
      EXPECT_TRUE(partyKind >= ShapeKind(4150) && partyKind <= ShapeKind(4250)) << mode;
    }
    // The same draws must give identical lower and upper layers in every mode.
    EXPECT_EQ(results[0], results[1]) << mode;
  }
}

TEST(GeneratorDeterminismTest, MapsWithoutGenerateOnLoadAreUntouched) {
  TLcfMap map;
  map.GeneratorMode = gmOpenField;
  map.LowerLayer.SetTile(3, 3, 5000);
  TLcfMapStartPosition start;
  // GenerateOnLoad is not set, so the layer stays as it is; a cell never painted still reads 0.
  map.GenerateLayout(start, 1, 1, kNoBlendingKinds, Always(0));
  EXPECT_EQ(map.LowerLayer.TileAt(3, 3), 5000);
  EXPECT_EQ(map.LowerLayer.TileAt(4, 3), 0);
}

// One entry must cost a bounded amount of work, whatever the map file asks for.
TEST(GeneratorHardeningTest, HugeRoomsAndHugeMapsAreBounded) {
  TLcfMap map;
  map.GeneratorCellWidth = 2147483647;
  map.GeneratorCellHeight = -5;
  const TMapGeneratorSettings settings = TMapGeneratorSettings::Of(map, kNoBlendingKinds);
  // The cell width is cut to kMaxGeneratorCell before any room is laid out.
  EXPECT_EQ(settings.CellWidth, kMaxGeneratorCell);
  EXPECT_EQ(settings.CellHeight, -5);  // a negative size still gives an empty room

  map.SetSize(1001, 1000);
  map.GenerateOnLoad = 1;
  map.LowerLayer.SetTile(3, 3, 5000);
  // Even with GenerateOnLoad set, a 1001 x 1000 map keeps its tile at (3, 3), so a map this large
  // is not generated.
  map.GenerateLayout(TLcfMapStartPosition(), 1, 1, kNoBlendingKinds, Always(0));
  EXPECT_EQ(map.LowerLayer.TileAt(3, 3), 5000);
}

}  // namespace

// --- Recorded layouts ------------------------------------------------------------------------

// Layouts recorded from the cell-by-cell painter, before painting was made fast: the same
// draws must keep giving the same tiles, shapes and water edges, in every mode, with
// waters, animated tiles, blending autotiles and plain tiles for wall and floor, on
// plain and looping layers. A digest per case (FNV-1a over both layers).
namespace {

// One case: the mode, the six generator tiles, the loop, tall wall, wide passage and closed border
// switches, and the digest the layout must produce.
struct TRecordedLayout {
  int32_t mode;
  std::array<uint16_t, 6> tiles;  // wall, face, upper face, floor, variant A, variant B
  bool loop, tallWalls, wide, closed;
  uint64_t digest;
};

// Builds a 67 x 53 map with nine events spread by steps of 29 and 17. For example, event 2 sits at
// (58, 34). The party stands at (33, 26), and the function returns the digest of both layers.
uint64_t LayoutDigest(const TRecordedLayout& c, uint32_t seed) {
  TLcfMap map;
  map.Index = 5;
  map.SetSize(67, 53);
  map.GenerateOnLoad = 1;
  map.GeneratorMode = c.mode;
  map.TallWalls = c.tallWalls ? 1 : 0;
  map.WidePassages = c.wide ? 1 : 0;
  map.ClosedBorder = c.closed ? 1 : 0;
  map.GeneratorCellWidth = 5;
  map.GeneratorCellHeight = 4;
  // The first six generator tiles come from the case; the twelve decorations are set below to
  // 10006 to 10017.
  std::copy(c.tiles.begin(), c.tiles.end(), map.GeneratorTiles.begin());
  // Looping layers read their neighbours across the edges.
  map.LoopKind = c.loop ? lkBoth : lkNone;
  map.ApplyLoopKind();
  for (int32_t i = 6; i < 18; ++i) map.GeneratorTiles[static_cast<size_t>(i)] = static_cast<uint16_t>(10000 + i);
  for (int32_t i = 0; i < 9; ++i) {
    TLcfEventItem& event = map.Events.Append();
    event.X = (i * 29) % 67;
    event.Y = (i * 17) % 53;
  }
  TEquivalentKinds kinds = kNoBlendingKinds;
  kinds[8] = 9;  // autotile 4100 blends with 4150
  map.GenerateLayout(TLcfMapStartPosition(), 33, 26, kinds, Seeded(seed));
  // Each tile feeds its low byte and then its high byte, lower layer before upper, so a change of
  // any byte in either layer changes the digest.
  uint64_t hash = 14695981039346656037ull;
  for (const TLcfMapLayer* layer : {&map.LowerLayer, &map.UpperLayer}) {
    for (const uint16_t tile : layer->Tiles()) {
      hash = (hash ^ (tile & 0xFF)) * 1099511628211ull;
      hash = (hash ^ (tile >> 8)) * 1099511628211ull;
    }
  }
  return hash;
}

}  // namespace

TEST(GeneratorRecordedTest, LayoutsStayAsRecorded) {
  // The sets give wall, face, upper face, floor and two variants as autotiles, as waters, with
  // deep water as floor, and as plain ids.
  constexpr std::array<uint16_t, 6> kAutoTiles{4000, 4050, 4100, 4150, 4200, 4250};
  constexpr std::array<uint16_t, 6> kWaters{2000, 1000, 3000, 0, 4150, 5010};
  constexpr std::array<uint16_t, 6> kDeepFloor{4000, 3050, 3100, 2000, 1049, 5020};
  constexpr std::array<uint16_t, 6> kPlain{5001, 5002, 5003, 5004, 5005, 5006};
  const std::vector<TRecordedLayout> cases = {
      {0, kAutoTiles, false, false, false, false, 200131047443168922ull},
      {1, kAutoTiles, false, true, false, true, 5811675345232942761ull},
      {2, kAutoTiles, true, false, true, false, 9937625309764052535ull},
      {3, kAutoTiles, false, false, false, true, 8591244974025925008ull},
      {0, kWaters, true, true, false, false, 5774629922011417686ull},
      {1, kWaters, false, false, true, false, 13754203760968228134ull},
      {2, kWaters, false, true, false, true, 4816181708233519032ull},
      {3, kWaters, true, false, false, false, 10327560416867209323ull},
      {0, kDeepFloor, false, false, true, true, 2851626190407333058ull},
      {1, kDeepFloor, true, true, false, false, 18370329786789255974ull},
      {2, kDeepFloor, false, false, false, false, 2959152898262121420ull},
      {3, kDeepFloor, false, true, true, false, 17352046987310724608ull},
      {1, kPlain, false, false, false, false, 18233016948861596706ull},
      {3, kPlain, true, true, true, true, 11456687769841895315ull},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Each case draws from seed i + 7, so cases that share settings still lay out differently.
    EXPECT_EQ(LayoutDigest(cases[i], static_cast<uint32_t>(i + 7)), cases[i].digest) << "case " << i;
  }
}
