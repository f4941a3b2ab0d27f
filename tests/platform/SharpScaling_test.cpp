/*
 * Checks where a picture lands in a window, and how the sharp scaler fills a 32-bit target from a
 * 16-bit picture through a colour table. PlaceOutput is tested as a table of cases. The scaler is
 * Configured with the picture's size and a target rectangle; Draw then writes only inside that
 * rectangle, and TargetRows gives the target rows that a band of picture rows covers.
 */
#include "platform/SharpScaling.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace platform {
namespace {

// Rectangles read left, top, right, bottom. Worked case: a 320 x 240 output in a 1000 x 500 window
// takes factor min(1000 / 320, 500 / 240) = 2, so it becomes 640 x 480, centred at ((1000 - 640) /
// 2, (500 - 480) / 2) = (180, 10).
TEST(PlaceOutput, ScalesByTheLargestWholeFactorAndCentres) {
  struct Case {
    const char* what;
    int outputWidth, outputHeight;
    Rect where;
    int windowWidth, windowHeight;
    // The expected output rectangle, then the rectangle that the given picture area covers within
    // it; with no window both are expected empty.
    OutputPlacement placed;
  };
  const Case cases[] = {
      {"a window of the output's size", 640, 480, {0, 0, 640, 480}, 640, 480, {{0, 0, 640, 480}, {0, 0, 640, 480}}},
      {"full screen, picture at 1x in the middle",
       640, 480, {160, 120, 480, 360}, 1920, 1080, {{320, 60, 1600, 1020}, {640, 300, 1280, 780}}},
      {"not a whole multiple: bars both ways",
       320, 240, {0, 0, 320, 240}, 1000, 500, {{180, 10, 820, 490}, {180, 10, 820, 490}}},
      {"smaller than the output: shrunk to fit",
       640, 480, {0, 0, 640, 480}, 320, 480, {{0, 120, 320, 360}, {0, 120, 320, 360}}},
      {"a rectangle outside the output is held to it",
       320, 240, {-10, 0, 400, 240}, 640, 480, {{0, 0, 640, 480}, {0, 0, 640, 480}}},
      {"no window", 320, 240, {0, 0, 320, 240}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const OutputPlacement placed = PlaceOutput(c.outputWidth, c.outputHeight, c.where, c.windowWidth, c.windowHeight);
    EXPECT_EQ(placed.output, c.placed.output);
    EXPECT_EQ(placed.picture, c.placed.picture);
  }
}

// A 4 x 3 picture whose pixels are 0 to 11, drawn through a table that adds 1000 to each.
class SharpScalerTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 4, kHeight = 3;
  static constexpr uint32_t kUntouched = 0xDEADBEEF;

  // 65536 colours cover every 16-bit pixel value, so picture pixel p is drawn as colour 1000 + p.
  SharpScalerTest() : picture_(kWidth * kHeight), colours_(65536) {
    std::iota(picture_.begin(), picture_.end(), uint16_t{0});
    std::iota(colours_.begin(), colours_.end(), uint32_t{1000});
  }

  // Draws into a target of width x height (all untouched before) and returns it.
  std::vector<uint32_t> Draw(const Rect& to, RowBand rows, int width, int height) {
    std::vector<uint32_t> target(static_cast<size_t>(width * height), kUntouched);
    SharpScaler scaler;
    scaler.Configure(kWidth, kHeight, to);
    // The target is handed over as bytes, with its stride in bytes at four per 32-bit pixel.
    scaler.Draw(picture_.data(), kWidth, rows, colours_.data(), reinterpret_cast<uint8_t*>(target.data()),
                width * static_cast<ptrdiff_t>(sizeof(uint32_t)));
    return target;
  }

  std::vector<uint16_t> picture_;
  std::vector<uint32_t> colours_;
};

TEST_F(SharpScalerTest, AWholeFactorMakesBlocksOfEachPixel) {
  // Three times over, one pixel in from the target's corner.
  const int width = 14, height = 11;
  const std::vector<uint32_t> target = Draw({1, 1, 13, 10}, {0, kHeight}, width, height);
  auto at = [&](int x, int y) { return target[static_cast<size_t>(y * width + x)]; };
  EXPECT_EQ(at(0, 0), kUntouched);
  EXPECT_EQ(at(1, 1), 1000u);
  EXPECT_EQ(at(3, 3), 1000u);
  EXPECT_EQ(at(4, 1), 1001u);
  // Target (12, 9) is picture column (12 - 1) / 3 = 3 and row (9 - 1) / 3 = 2, so pixel 2 * 4 + 3
  // = 11.
  EXPECT_EQ(at(12, 9), 1011u);
  // The rectangle's right and bottom edges are exclusive, so column 13 and row 10 stay untouched.
  EXPECT_EQ(at(13, 9), kUntouched);
  EXPECT_EQ(at(12, 10), kUntouched);
}

TEST_F(SharpScalerTest, AnyOtherSizeTakesTheNearestPixel) {
  // 4 x 3 into 6 x 3: columns 0 0 1 2 2 3.
  const std::vector<uint32_t> target = Draw({0, 0, 6, 3}, {0, kHeight}, 6, 3);
  const std::vector<uint32_t> firstRow(target.begin(), target.begin() + 6);
  EXPECT_EQ(firstRow, (std::vector<uint32_t>{1000, 1000, 1001, 1002, 1002, 1003}));
  EXPECT_EQ(target[2 * 6 + 5], 1011u);
}

TEST_F(SharpScalerTest, ABandOfRowsDrawsOnlyTheRowsShowingIt) {
  SharpScaler scaler;
  scaler.Configure(kWidth, kHeight, {0, 5, 8, 11});
  // Six target rows for three picture rows gives two each, so picture row 1 covers rows 5 + 2 = 7
  // up to 9, with the band's end excluded.
  EXPECT_EQ(scaler.TargetRows({1, 2}), (RowBand{7, 9}));
  EXPECT_EQ(scaler.TargetRows({0, kHeight}), (RowBand{5, 11}));
  EXPECT_TRUE(scaler.TargetRows({2, 2}).Empty());
  // Shrunk to two rows, picture row 2 shows on neither of them.
  scaler.Configure(kWidth, kHeight, {0, 0, 8, 2});
  EXPECT_TRUE(scaler.TargetRows({2, 3}).Empty());

  // Drawing only picture row 1 into six rows writes target rows 2 and 3, where column 0 takes
  // pixel 1 * 4 + 0 = 4.
  const std::vector<uint32_t> target = Draw({0, 0, 8, 6}, {1, 2}, 8, 6);
  for (int y = 0; y < 6; ++y) {
    const bool drawn = y == 2 || y == 3;
    EXPECT_EQ(target[static_cast<size_t>(y * 8)], drawn ? 1004u : kUntouched) << "row " << y;
  }
}

}  // namespace
}  // namespace platform
