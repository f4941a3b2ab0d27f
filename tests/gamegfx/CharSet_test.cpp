/*
 * Tests the character sheet cache and the drawing of frames. They cover where each frame lies on a
 * 288 x 256 sheet of eight characters, and how a frame is placed, made transparent, greyed and
 * faded below a bush split. They also cover how requests, preloading and purging keep the list of
 * loaded sheets. Pictures are written into the fixture's game folder before Request loads them;
 * Request returns the cache index that DrawCharacter then takes. The coded sheet gives each frame
 * its own palette index, so a pixel on the board shows which frame drew it.
 */
#include "gamegfx/GR_CharSet.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "gamegfx/GameFolderFixture.h"

namespace {

using fixture::CodeColor;

// Frame (character c, column col, direction d) of the coded sheet is index
// 1 + 12 c + 4 col + d, except its top-left pixel, which is index 0.
int FrameIndex(int character, int column, int direction) { return 1 + 12 * character + 4 * column + direction; }

// Each character block is 72 wide (three columns of 24) and 128 tall (four directions of 32).
// Characters 0 to 3 fill the top half and 4 to 7 the bottom, so character 5, column 1, direction 2
// starts at x 96, y 192.
TVesperImage CodedCharSet() {
  TVesperImage image = fixture::CodedImage(288, 256);
  for (int c = 0; c < 8; ++c) {
    for (int col = 0; col < 3; ++col) {
      for (int d = 0; d < 4; ++d) {
        const int x = (c % 4) * 72 + col * 24, y = (c / 4) * 128 + d * 32;
        fixture::Fill(image, x, y, 24, 32, static_cast<uint8_t>(FrameIndex(c, col, d)));
        // Setting the top-left pixel to index 0 shows whether the draw copies index 0 or skips it.
        image.Row(y)[x] = 0;
      }
    }
  }
  return image;
}

// Every pixel pure red.
TVesperImage RedCharSet() {
  TVesperImage image;
  image.Resize(288, 256, TVesperPixelFormat::Indexed8);
  image.palette[1] = {255, 0, 0, 0};
  fixture::Fill(image, 0, 0, 288, 256, 1);
  return image;
}

// A 1 x 1 picture is enough where only the cache's bookkeeping is being checked.
TVesperImage TinyPicture() {
  TVesperImage image;
  image.Resize(1, 1, TVesperPixelFormat::Indexed8);
  return image;
}

std::string SheetName(int i) { return "Sheet" + std::to_string(i); }

class CharSetTest : public fixture::GameFolderTest {
 protected:
  CharSetTest() : graphic_(Assets()), board_(100, 100) {}

  // Asserts that each new name gets the next index, so sheet i sits at cache index i.
  void RequestSheets(int count) {
    for (int i = 0; i < count; ++i) {
      WritePicture(kCharSetFolder, SheetName(i), TinyPicture());
      ASSERT_EQ(graphic_.Request(SheetName(i)), i);
    }
  }

  // The pixels of board row y from x to x + 23, the width of a frame.
  std::vector<uint16_t> FrameRow(int x, int y) const { return {board_.Row(y) + x, board_.Row(y) + x + 24}; }

  TLcfCharSetGraphic graphic_;
  TVesperBoard board_;
};

TEST(CharSetFrameTest, FramePositions) {
  struct Case {
    int character, pattern, direction, x, y;
  };
  // Pattern 3 uses column 1, as the cases with pattern 3 show: {0, 3, 3} at x 24 and {7, 3, 3} at
  // x 216 + 24 = 240.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 0},     {0, 1, 1, 24, 32},   {0, 2, 2, 48, 64},   {0, 3, 3, 24, 96},
      {3, 2, 0, 264, 0},   {4, 0, 0, 0, 128},   {5, 3, 2, 96, 192},  {7, 2, 3, 264, 224},
      {7, 3, 3, 240, 224},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TLcfCharSetGraphic::FrameRect(c.character, c.pattern, c.direction), TRect::FromSize(c.x, c.y, 24, 32))
        << c.character << " " << c.pattern << " " << c.direction;
  }
  // Each argument one past either end of its range gives no rectangle.
  for (const auto& [character, pattern, direction] :
       std::vector<std::array<int, 3>>{{-1, 0, 0}, {8, 0, 0}, {0, -1, 0}, {0, 4, 0}, {0, 0, -1}, {0, 0, 4}}) {
    EXPECT_FALSE(TLcfCharSetGraphic::FrameRect(character, pattern, direction).has_value())
        << character << " " << pattern << " " << direction;
  }
}

TEST_F(CharSetTest, DrawsTheFrameWithItsBottomCentreAtThePoint) {
  WritePicture(kCharSetFolder, "Coded", CodedCharSet());
  const int sheet = graphic_.Request("Coded");
  graphic_.DrawCharacter(board_, 50, 60, sheet, 5, 2, 3, 0);  // column 1 for pattern 3
  const uint16_t color = CodeColor(FrameIndex(5, 1, 2));
  // With its bottom centre at (50, 60), the 24 x 32 frame covers columns 38 to 61 and rows 28 to
  // 59. The checks that follow probe its corners and the pixels just outside it.
  EXPECT_EQ(board_.Row(28)[38], CodeColor(0));  // index 0 drawn: the sheet is not transparent
  EXPECT_EQ(board_.Row(28)[39], color);
  EXPECT_EQ(board_.Row(59)[61], color);
  EXPECT_EQ(board_.Row(60)[50], 0);
  EXPECT_EQ(board_.Row(40)[62], 0);
  EXPECT_EQ(board_.Row(27)[50], 0);

  board_.FillRect(board_.Bounds(), 0, 0, 255);
  graphic_.Transparent = true;
  graphic_.DrawCharacter(board_, 50, 60, sheet, 5, 2, 3, 0);
  // Once Transparent is set, index 0 leaves the blue ground showing through.
  EXPECT_EQ(board_.Row(28)[38], Rgb565(0, 0, 31));
  EXPECT_EQ(board_.Row(28)[39], color);
}

TEST_F(CharSetTest, OutOfRangeArgumentsDrawNothing) {
  WritePicture(kCharSetFolder, "Coded", CodedCharSet());
  const int sheet = graphic_.Request("Coded");
  const std::vector<std::array<int, 5>> cases = {
      // cache index, character, direction, pattern, split
      {-1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {sheet, 8, 0, 0, 0}, {sheet, -1, 0, 0, 0}, {sheet, 0, 4, 0, 0},
      {sheet, 0, -1, 0, 0}, {sheet, 0, 0, 4, 0}, {sheet, 0, 0, -1, 0}, {sheet, 0, 0, 0, 4}, {sheet, 0, 0, 0, -1},
  };
  for (const auto& c : cases) {
    graphic_.DrawCharacter(board_, 50, 60, c[0], c[1], c[2], c[3], c[4]);
    // Row 45 at x 50 lies inside the frame, so any draw at all would show there.
    EXPECT_EQ(board_.Row(45)[50], 0) << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << " " << c[4];
  }
}

TEST_F(CharSetTest, GreyDrawsWithoutSaturation) {
  WritePicture(kCharSetFolder, "Red", RedCharSet());
  const int sheet = graphic_.Request("Red");
  graphic_.Grey = true;
  graphic_.DrawCharacter(board_, 50, 60, sheet, 0, 2, 0, 0);
  EXPECT_EQ(board_.Row(45)[50], Rgb565(9, 18, 9));
  graphic_.Grey = false;
  graphic_.DrawCharacter(board_, 50, 60, sheet, 0, 2, 0, 0);
  EXPECT_EQ(board_.Row(45)[50], Rgb565(31, 0, 0));
}

TEST_F(CharSetTest, BushesFadeTheLowerBody) {
  WritePicture(kCharSetFolder, "Red", RedCharSet());
  const int sheet = graphic_.Request("Red");
  // Pure red over black at opacity o shows red 31 (o + 1) div 256.
  struct Case {
    int level, split, fullRows;
    uint16_t full, half;
  };
  // At level 2 the full opacity is 195, so the red is 31 × 196 div 256 = 23. The split sets how
  // many of the 32 rows stay at full opacity: 32, 21, 16 or 0.
  const std::vector<Case> cases = {
      {0, 0, 32, Rgb565(31, 0, 0), 0},
      {0, 1, 21, Rgb565(31, 0, 0), Rgb565(15, 0, 0)},
      {2, 2, 16, Rgb565(23, 0, 0), Rgb565(11, 0, 0)},  // opacities 195 and 97
      {0, 3, 0, 0, Rgb565(15, 0, 0)},
      {2, 3, 0, 0, Rgb565(11, 0, 0)},
      {9, 0, 32, 0, 0},  // no opacity left
  };
  for (const Case& c : cases) {
    board_.Clear();
    graphic_.TransparencyLevel = c.level;
    graphic_.DrawCharacter(board_, 50, 60, sheet, 0, 2, 0, c.split);
    for (int row = 0; row < 32; ++row) {
      const uint16_t expected = row < c.fullRows ? c.full : c.half;
      EXPECT_EQ(FrameRow(38, 28 + row), std::vector<uint16_t>(24, expected))
          << "level " << c.level << " split " << c.split << " row " << row;
    }
    // Nothing is drawn below the anchor point.
    EXPECT_EQ(board_.Row(60)[50], 0);
  }
}

TEST_F(CharSetTest, RequestLoadsEachNameOnce) {
  WritePicture(kCharSetFolder, "Hero", CodedCharSet());
  WritePicture(kCharSetFolder, "Villager", RedCharSet());
  EXPECT_EQ(graphic_.Request("Hero"), 0);
  EXPECT_EQ(graphic_.Request("Villager"), 1);
  RemovePicture(kCharSetFolder, "Hero");
  // The picture is gone, yet the same index comes back, so a name that is already loaded is not
  // read from the folder again.
  EXPECT_EQ(graphic_.Request("Hero"), 0);
  EXPECT_EQ(graphic_.IndexOf("Villager"), 1);
  EXPECT_EQ(graphic_.IndexOf("Nobody"), -1);
  ASSERT_NE(graphic_.SheetAt(0), nullptr);
  EXPECT_EQ(graphic_.SheetAt(0)->Width(), 288);
  EXPECT_EQ(graphic_.SheetAt(0)->Height(), 256);
  EXPECT_EQ(graphic_.SheetAt(2), nullptr);
  EXPECT_EQ(graphic_.SheetAt(-1), nullptr);
}

TEST_F(CharSetTest, AMissingSheetRaisesAndLeavesTheCacheAlone) {
  RequestSheets(2);
  EXPECT_ANY_THROW(graphic_.Request("Missing"));
  // A failed load adds nothing to the cache, and the next request for the same name raises again.
  EXPECT_EQ(graphic_.Count(), 2);
  EXPECT_EQ(graphic_.IndexOf("Missing"), -1);
  EXPECT_ANY_THROW(graphic_.Request("Missing"));
}

TEST_F(CharSetTest, EndPreloadDropsUnusedSheetsWhileTheCacheIsFull) {
  RequestSheets(25);
  graphic_.BeginPreload();
  for (int i = 3; i < 25; ++i) graphic_.Request(SheetName(i));
  graphic_.EndPreload(true);
  // Sheets 0 to 2 went unused during the preload. All three are dropped, and the rest move down,
  // so sheet 3 becomes index 0.
  EXPECT_EQ(graphic_.Count(), 22);
  EXPECT_EQ(graphic_.IndexOf(SheetName(0)), -1);
  EXPECT_EQ(graphic_.IndexOf(SheetName(3)), 0);
  EXPECT_EQ(graphic_.IndexOf(SheetName(24)), 21);
}

TEST_F(CharSetTest, EndPreloadStopsOnceFewerThanTwentyRemain) {
  RequestSheets(21);
  graphic_.BeginPreload();
  for (int i = 3; i < 21; ++i) graphic_.Request(SheetName(i));
  graphic_.EndPreload(true);
  EXPECT_EQ(graphic_.Count(), 19);  // the third unused sheet stays
  EXPECT_EQ(graphic_.IndexOf(SheetName(2)), 0);
  EXPECT_FALSE(graphic_.InUse(0));
  EXPECT_TRUE(graphic_.InUse(1));
}

TEST_F(CharSetTest, EndPreloadNeverLooksAtTheLastSheet) {
  RequestSheets(22);
  graphic_.BeginPreload();
  for (int i = 1; i < 21; ++i) graphic_.Request(SheetName(i));
  graphic_.EndPreload(true);
  // Sheets 0 and 21 were unused. Dropping sheet 0 leaves 21 sheets, and sheet 21, now last, is
  // never removed.
  EXPECT_EQ(graphic_.Count(), 21);
  EXPECT_EQ(graphic_.IndexOf(SheetName(0)), -1);
  EXPECT_EQ(graphic_.IndexOf(SheetName(21)), 20);
}

TEST_F(CharSetTest, EndPreloadWithoutPurgeKeepsEverySheet) {
  RequestSheets(25);
  graphic_.BeginPreload();
  graphic_.EndPreload(false);
  // Without a purge, unused sheets stay even though none were requested during the preload.
  EXPECT_EQ(graphic_.Count(), 25);
}

TEST_F(CharSetTest, PreloadRequestsTheNamedSheets) {
  RequestSheets(20);
  WritePicture(kCharSetFolder, "New", TinyPicture());
  const std::vector<std::string> names = {"", SheetName(0), "New", SheetName(5), ""};
  graphic_.Preload(names);
  // 21 sheets: sheets 1 and 2 go, then fewer than 20 remain and the walk stops at 3.
  EXPECT_EQ(graphic_.Count(), 19);
  EXPECT_EQ(graphic_.IndexOf(SheetName(0)), 0);
  EXPECT_EQ(graphic_.IndexOf(SheetName(1)), -1);
  EXPECT_EQ(graphic_.IndexOf(SheetName(3)), 1);
  EXPECT_EQ(graphic_.IndexOf("New"), 18);
  // Empty names in the list are skipped rather than requested.
  EXPECT_EQ(graphic_.IndexOf(""), -1);
}

TEST_F(CharSetTest, ClearEmptiesTheCacheAndResetsTheSettings) {
  RequestSheets(3);
  graphic_.Transparent = true;
  graphic_.TransparencyLevel = 3;
  graphic_.Grey = true;
  graphic_.Clear();
  EXPECT_EQ(graphic_.Count(), 0);
  EXPECT_FALSE(graphic_.Transparent);
  EXPECT_EQ(graphic_.TransparencyLevel, 0);
  // Clear also resets the drawing settings, not only the cache.
  EXPECT_FALSE(graphic_.Grey);
}

}  // namespace
