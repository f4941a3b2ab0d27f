// Battle animations: timing tables of flashes and shakes, the sounds of a frame, cells
// placed, zoomed, toned, faded and mirrored, drawn against golden pictures.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "files/LD_Animation.h"
#include "gamegfx/GameFolderFixture.h"
#include "gamegfx/GR_Animation.h"

namespace {

using Flash = TLcfAnimationGraphic::TFlash;

// Ten cells of 96 x 96 in two rows: cell n is a square of colour n + 1 with a white bar
// at its left edge and a notch at its top right, so that mirroring shows.
TVesperImage CellPicture() {
  // 480 x 192 holds five 96-pixel cells across and two rows of them.
  TVesperImage image;
  image.Resize(480, 192, TVesperPixelFormat::Indexed8);
  const int colours[][3] = {{200, 60, 60},  {60, 200, 60},  {60, 60, 200}, {200, 200, 60}, {200, 60, 200},
                            {60, 200, 200}, {240, 140, 40}, {140, 40, 240}, {40, 240, 140}, {120, 120, 120}};
  // Pixels outside each cell's 64 x 64 square are never written, so they are left as whatever
  // Resize leaves.
  image.palette[0] = {0, 0, 0, 0};
  for (int n = 0; n < 10; ++n) {
    image.palette[static_cast<size_t>(n + 1)] = {uint8_t(colours[n][0]), uint8_t(colours[n][1]), uint8_t(colours[n][2]), 0};
  }
  // Index 20 is the bar colour, kept apart from the cell colours at indices 1 to 10.
  image.palette[20] = {255, 255, 255, 0};
  for (int n = 0; n < 10; ++n) {
    // Cell n sits at column n % 5 and row n / 5, so cell 7 starts at x 192, y 96.
    const int left = 96 * (n % 5), top = 96 * (n / 5);
    for (int y = 16; y < 80; ++y) {
      for (int x = 16; x < 80; ++x) {
        const bool bar = x < 24;
        // The bar covers the first 8 columns of the square, and the notch leaves its top-right 16
        // x 16 corner unwritten.
        const bool notch = x >= 64 && y < 32;
        if (!notch) image.pixels[static_cast<size_t>((top + y) * 480 + left + x)] = static_cast<uint8_t>(bar ? 20 : n + 1);
      }
    }
  }
  return image;
}

// Sets visibility, zoom 100 and all tones to 100, so a cell draws plainly unless a test changes
// one of these fields.
TLcfAnimationCellItem& AddCell(TLcfAnimationPatternItem& frame, int32_t index, int32_t x, int32_t y) {
  TLcfAnimationCellItem& cell = frame.Cells.Append();
  cell.Visible = 1;
  cell.CellIndex = index;
  cell.X = x;
  cell.Y = y;
  cell.Zoom = 100;
  cell.Red = cell.Green = cell.Blue = cell.Saturation = 100;
  return cell;
}

// The sound is "(OFF)", so the timing plays nothing unless a test renames it. The flash colour is
// fixed at 31, 20, 10.
TLcfAnimationTimingItem& AddTiming(TLcfAnimationItem& animation, int32_t frame, uint8_t scope, int32_t strength) {
  TLcfAnimationTimingItem& timing = animation.Timings.Append();
  timing.Frame = frame;
  timing.FlashScope = scope;
  timing.FlashRed = 31;
  timing.FlashGreen = 20;
  timing.FlashBlue = 10;
  timing.FlashStrength = strength;
  timing.Sound.Name = "(OFF)";
  return timing;
}

class AnimationTest : public fixture::GameFolderTest {
 protected:
  AnimationTest() {
    WritePicture(kBattleFolder, "Bursts", CellPicture());
    animation.SheetFile = "Bursts";
    // Ten empty frames make frame indices 0 to 9 valid.
    for (int i = 0; i < 10; ++i) animation.Frames.Append();
  }

  TLcfAnimationItem animation;
  TLcfAnimationGraphic graphic{Assets()};
};

TEST_F(AnimationTest, TimingsSpreadOverSixFrames) {
  AddTiming(animation, 2, 2, 12);   // screen: 14, 12, 10, 8, 6, 4 on frames 1 to 6
  AddTiming(animation, 8, 1, 31).Shake = 1;  // target: 31 (36 capped), 31, 25, 20, 15, 10 from frame 7
  AddTiming(animation, 8, 0, 0).Shake = 2;   // rewrites the shakes, keeps the flash
  AddTiming(animation, 0, 2, 6);    // frames 0 to 4 only: 6, 5, 4, 3, 2
  graphic.SetAnimation(&animation, false, false);

  std::vector<int32_t> screen, target, shakes;
  for (int32_t f = 0; f < 22; ++f) {
    screen.push_back(graphic.ScreenFlash(f).strength);
    target.push_back(graphic.TargetFlash(f).strength);
    shakes.push_back(graphic.ShakeKind(f));
  }
  // Frames 0 to 4 come from the frame-0 timing added later (6, 5, 4, 3, 2). Frames 5 and 6 keep 6
  // and 4 from the frame-2 timing, whose run of 14 to 4 covered frames 1 to 6.
  EXPECT_EQ(screen, (std::vector<int32_t>{6, 5, 4, 3, 2, 6, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(target, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 31, 31, 25, 20, 15, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(shakes, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(graphic.ScreenFlash(1), (Flash{31, 20, 10, 5})) << "the later timing at frame 0 wrote frames 0 to 4";
  // Frames outside any run, negative or very large, give an empty flash and no shake.
  EXPECT_EQ(graphic.ScreenFlash(-1), Flash{});
  EXPECT_EQ(graphic.ShakeKind(1 << 30), 0);
}

TEST_F(AnimationTest, SoundOnlyRunsFlashNothingAndLastAtMostTwentyFrames) {
  EXPECT_EQ(graphic.SoundOnlyLength(), 0);
  // The third argument selects sound-only mode.
  graphic.SetAnimation(&animation, false, true);
  EXPECT_EQ(graphic.SoundOnlyLength(), 0) << "no timings: ends at its first step";
  AddTiming(animation, 4, 2, 31);
  AddTiming(animation, 30, 2, 31);
  graphic.SetAnimation(&animation, false, true);
  // Timings at frames 4 and 30 would run to frame 30, but the length is capped at 20.
  EXPECT_EQ(graphic.SoundOnlyLength(), 20);
  EXPECT_EQ(graphic.ScreenFlash(4), Flash{});
  animation.Timings.Delete(2);
  // No SetAnimation call follows the deletion, yet the length drops to 4, the frame of the only
  // timing left; the length is read from the timings at each call.
  EXPECT_EQ(graphic.SoundOnlyLength(), 4);
}

TEST_F(AnimationTest, TimingSoundsPlayOnTheirFrame) {
  AddTiming(animation, 3, 0, 0).Sound.Name = "Boom";
  AddTiming(animation, 3, 0, 0);  // "(OFF)"
  AddTiming(animation, 4, 0, 0).Sound.Name = "Crack";
  AddTiming(animation, 3, 0, 0).Sound.Name = "../Escape";
  graphic.SetAnimation(&animation, false, false);
  std::vector<std::string> played;
  const auto play = [&](const std::string& path, const TLcfSound& sound) {
    played.push_back(sound.Name + (path.empty() ? " (no path)" : ""));
  };
  graphic.PlayTimingSounds(2, play);  // counter 5
  // The "(OFF)" timing plays nothing, and the name that climbs out of the folder is passed on with
  // an empty path. A call with 2 gives the frame-3 timings and a call with 3 gives the frame-4
  // one.
  EXPECT_EQ(played, (std::vector<std::string>{"Boom", "../Escape (no path)"}));
  played.clear();
  graphic.PlayTimingSounds(3, play);
  EXPECT_EQ(played, std::vector<std::string>{"Crack"});
}

TEST_F(AnimationTest, EmptyAnimationsAndWildCellsDrawNothing) {
  TVesperBoard board(320, 240);
  TLcfAnimationItem empty;
  empty.SheetFile = "Bursts";
  graphic.SetAnimation(&empty, false, false);
  graphic.DrawFrame(board, 160, 120, 0);  // no frames

  graphic.SetAnimation(&animation, false, false);
  graphic.DrawFrame(board, 160, 120, 3);   // a frame without cells
  graphic.DrawFrame(board, 160, 120, 99);  // past the last frame
  graphic.DrawFrame(board, 160, 120, -1);
  TLcfAnimationPatternItem& frame = *animation.Frames.ItemAt(0);
  AddCell(frame, 10, 0, 0);             // below the picture
  AddCell(frame, -3, 0, 0);             // negative
  AddCell(frame, 2147483647, 0, 0);     // far beyond
  AddCell(frame, 0, 0, 0).Visible = 0;  // hidden
  graphic.DrawFrame(board, 160, 120, 0);
  // Cell 17 is past the ten cells the sheet holds.
  graphic.DrawCell(board, 160, 120, 17, 0, true);
  // Every pixel of the board must still be 0 after all of the draws above.
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) ASSERT_EQ(board.Row(y)[x], 0) << x << "," << y;
  }
  // Without an animation, drawing does nothing and the frame count is 0.
  graphic.SetAnimation(nullptr, false, false);
  graphic.DrawFrame(board, 160, 120, 0);
  EXPECT_EQ(graphic.FrameCount(), 0);
}

TEST_F(AnimationTest, AMissingPictureRaisesAndIsTriedAgain) {
  animation.SheetFile = "Nowhere";
  EXPECT_ANY_THROW(graphic.SetAnimation(&animation, false, false));
  // The failed load leaves no sheet name behind, and the next call raises again rather than
  // reusing the failure.
  EXPECT_EQ(graphic.SheetName(), "");
  EXPECT_ANY_THROW(graphic.SetAnimation(&animation, false, false));
}

// One frame of five cells on a grey ground: plain, zoom 50 (48 x 48), toned red, half
// faded, and a frame with a screen flash; drawn plain and mirrored.
TEST_F(AnimationTest, GoldenFrames) {
  TLcfAnimationPatternItem& frame = *animation.Frames.ItemAt(1);
  AddCell(frame, 0, -100, -50);
  AddCell(frame, 1, 0, -50).Zoom = 50;
  TLcfAnimationCellItem& toned = AddCell(frame, 2, 100, -50);
  toned.Red = 200;
  toned.Saturation = 0;
  AddCell(frame, 5, -100, 50).Transparency = 50;
  AddCell(frame, 9, 20, 50).Transparency = 100;  // invisible
  AddCell(frame, 7, 60, 50).Zoom = 150;
  AddTiming(animation, 2, 2, 16);  // a screen flash of 16 × 7 / 6 = 18 on frame 1
  for (const bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "mirrored" : "plain");
    graphic.SetAnimation(&animation, mirrored, false);
    TVesperBoard board(320, 240);
    // A grey ground lets the transparent and faded parts of each cell show against it.
    board.FillRect(board.Bounds(), 96, 96, 96);
    graphic.DrawFrame(board, 160, 120, 1);
    fixture::ExpectGolden(board, mirrored ? "animation_frame_mirrored" : "animation_frame");
  }
}

TEST_F(AnimationTest, GoldenTintedPose) {
  TLcfAnimationPatternItem& frame = *animation.Frames.ItemAt(0);
  AddCell(frame, 3, -50, 0);
  AddCell(frame, 4, 50, 0).Zoom = 75;
  graphic.SetAnimation(&animation, false, false);
  TVesperBoard board(320, 240);
  // The tinted draw of frame 0 is checked only against its stored picture.
  graphic.DrawFrameTinted(board, 160, 120, 0, 31, 0, 0, 20.4);
  fixture::ExpectGolden(board, "animation_tinted");
}

}  // namespace
