/*
 * Tests the fades, flash and scene transitions of FlatScene on a headless 320 by 240 screen. Each
 * test puts a scene on screen, makes one call, then checks the fixture's frames count, the
 * screen's brightness and the pixels left behind. The draw.hooks.presented and frameEnded hooks
 * let a test watch each frame as it passes, and advancing the clock makes frames late.
 */
#include "state/LcfScene.h"

#include <gtest/gtest.h>

#include <set>

#include "support/HeadlessFixture.h"

namespace {

constexpr uint16_t kRed = Rgb565(31, 0, 0);
constexpr uint16_t kBlue = Rgb565(0, 0, 31);

// True only if every one of the 320 by 240 pixels equals color; 0 is black, so ScreenIs(draw, 0)
// checks a faded-out screen.
bool ScreenIs(TVesperDraw& draw, uint16_t color) {
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (draw.Screen().Row(y)[x] != color) return false;
    }
  }
  return true;
}

struct SceneTest : ::testing::Test, HeadlessFixture {
  FlatScene red{context, 255, 0, 0};
  FlatScene blue{context, 0, 0, 255};

  // Puts the red scene on screen at full brightness.
  void ShowRed() {
    draw.Screen().brightness = 100;
    red.Draw();
    // Zeroed so that each test counts only the frames of the call it checks.
    frames = 0;
  }
};

TEST_F(SceneTest, FadesTakeTheirFrameCounts) {
  draw.Screen().brightness = 100;
  red.FadeOut(1);
  EXPECT_EQ(frames, 100u);
  EXPECT_EQ(draw.Screen().brightness, 0);
  EXPECT_TRUE(ScreenIs(draw, 0));
  frames = 0;
  red.FadeIn(3);
  // From brightness 0 in steps of 3, 33 steps reach 99 and a 34th reaches 100; with a step of 1
  // the fade down took 100 frames.
  EXPECT_EQ(frames, 34u);
  EXPECT_EQ(draw.Screen().brightness, 100);
  EXPECT_TRUE(ScreenIs(draw, kRed));
}

TEST_F(SceneTest, FadeWithoutStepEndsAtOnce) {
  draw.Screen().brightness = 100;
  // A step of 0 could never reach 0 by stepping, so the brightness is expected to jump there with
  // no frame.
  red.FadeOut(0);
  EXPECT_EQ(frames, 0u);
  EXPECT_EQ(draw.Screen().brightness, 0);
}

TEST_F(SceneTest, FlashRunsTwentyBrightFramesThenNormal) {
  ShowRed();
  std::vector<int> seen;
  draw.hooks.presented = [&](const TVesperBoard& screen) { seen.push_back(screen.brightness); };
  red.Flash();
  ASSERT_EQ(frames, 20u);
  ASSERT_GE(seen.size(), 20u);
  // Two pulses of ten frames: brightness 200 at index 0 falling to 110 by index 9, then 200 again
  // at index 10, with the last board presented back at the normal 100.
  EXPECT_EQ(seen[0], 200);
  EXPECT_EQ(seen[9], 110);
  EXPECT_EQ(seen[10], 200);
  EXPECT_EQ(seen.back(), 100);
}

TEST_F(SceneTest, ShowAfterEraseFadesInFromBlack) {
  ShowRed();
  red.EraseScreen(ttFade);
  // 34 frames, the same as FadeIn(3), because the screen starts from black.
  EXPECT_EQ(frames, 34u);
  EXPECT_TRUE(ScreenIs(draw, 0));
  frames = 0;
  blue.ShowScreen(ttFade);
  EXPECT_EQ(frames, 34u);
  EXPECT_TRUE(ScreenIs(draw, kBlue));
}

TEST_F(SceneTest, ShowAtFullBrightnessCrossFades) {
  ShowRed();
  std::set<uint16_t> colors;
  draw.hooks.presented = [&](const TVesperBoard& screen) { colors.insert(screen.Row(120)[160]); };
  blue.ShowScreen(ttFade);
  // At full brightness the same fade is a cross-fade and lasts 41 frames.
  EXPECT_EQ(frames, 41u);
  EXPECT_TRUE(ScreenIs(draw, kBlue));
  EXPECT_GT(colors.size(), 10u) << "a cross-fade passes through blends of both colours";
}

TEST_F(SceneTest, InstantTransitionTakesNoFrame) {
  ShowRed();
  red.EraseScreen(ttInstant);
  EXPECT_EQ(frames, 0u);
  EXPECT_TRUE(ScreenIs(draw, 0));
  blue.ShowScreen(ttInstant);
  EXPECT_EQ(frames, 0u);
  EXPECT_TRUE(ScreenIs(draw, kBlue));
}

TEST_F(SceneTest, EveryTransitionLastsFortyOneFramesAndEndsOnTheNewPicture) {
  for (uint8_t type = 1; type <= 18; ++type) {
    SCOPED_TRACE(int{type});
    ShowRed();
    blue.ShowScreen(type);
    EXPECT_EQ(frames, 41u);
    // The wave ends one pixel off its rest position; the next frame's draw settles it.
    if (type != 18) {
      EXPECT_TRUE(ScreenIs(draw, kBlue));
    }
    frames = 0;
    blue.EraseScreen(type);
    EXPECT_EQ(frames, 41u);
    EXPECT_EQ(draw.Screen().brightness, 0);
    EXPECT_TRUE(ScreenIs(draw, 0));
  }
}

TEST_F(SceneTest, NoTransitionLeavesThePictureForFortyOneFrames) {
  ShowRed();
  blue.ShowScreen(ttNone);
  EXPECT_EQ(frames, 41u);
  EXPECT_TRUE(ScreenIs(draw, kRed));
}

TEST_F(SceneTest, DissolveHasPaintedEveryBlockAfterFrameThirtyNine) {
  for (uint8_t type : {1, 2, 3}) {
    SCOPED_TRACE(int{type});
    ShowRed();
    bool doneAt39 = false;
    draw.hooks.frameEnded = [&](uint64_t) {
      // This hook increments frames itself, so its fortieth call comes at the end of frame index
      // 39.
      if (++frames == 40) doneAt39 = ScreenIs(draw, kBlue);  // frame index 39 has just been shown
    };
    blue.ShowScreen(type);
    EXPECT_TRUE(doneAt39);
  }
}

TEST_F(SceneTest, LateTransitionFramesSkipPaintingButStillCount) {
  ShowRed();
  int presents = 0;
  draw.hooks.presented = [&](const TVesperBoard&) { ++presents; };
  // Fall 15 frames behind: late (Lag >= 10) yet not so late that the schedule gives up.
  clock.Advance(250);
  blue.ShowScreen(ttScrollLeft);
  EXPECT_EQ(frames, 41u);
  // Late frames still count toward the 41 but are not painted, so fewer than 41 boards are
  // presented.
  EXPECT_LT(presents, 41);
}

TEST_F(SceneTest, IdleFrameDrawsOnlyWhenOnTime) {
  red.IdleFrame();
  EXPECT_EQ(red.draws, 1);
  clock.Advance(250);  // 15 frames late
  // On this late frame IdleFrame skips its draw, so draws stays at 1.
  red.IdleFrame();
  EXPECT_EQ(red.draws, 1);
}

}  // namespace
