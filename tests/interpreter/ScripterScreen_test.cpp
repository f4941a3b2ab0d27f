// The screen effect, weather, picture and map animation commands: what each line hands
// the screen and the pictures, the waits they set, and the picture numbers and values
// taken from variables.

#include <gtest/gtest.h>

#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "interpreter/ScripterFixture.h"
#include "platform/Error.h"

namespace {

enum : int32_t {
  kTint = 11030, kFlash = 11040, kShake = 11050, kWeather = 11070, kShowPicture = 11110, kMovePicture = 11120,
  kErasePicture = 11130, kMapAnimation = 11210,
};

class ScripterScreenTest : public ScripterFixture {
 protected:
  ScripterScreenTest() : ScripterFixture("scripter-screen-game") {
    WriteMap(1);
    Enter(1, 2, 2);
    TVesperImage image;
    image.Resize(8, 8, TVesperPixelFormat::Indexed8);
    std::filesystem::create_directories(folder_ / "Picture");
    for (const char* name : {"card0042", "card"}) {
      SavePictureFile((folder_ / "Picture" / (std::string(name) + ".png")).string(), TVesperPng::Encode(image));
    }
    assets_.ForgetListings();
    context_.hooks.variableCount = [] { return 20; };
  }
  TLcfgScreen& Screen() { return world_.Screen(); }
  TLcfgPictureItem& Picture(int32_t n) { return *world_.Pictures().Picture(n); }
  // Runs one line and answers the wait it set.
  int32_t WaitOf(const TLine& line) {
    main_.WaitFrames = 0;
    Run({line}, 1);
    return main_.WaitFrames;
  }
};

TEST_F(ScripterScreenTest, TintFlashAndShakeLinesAndTheirWaits) {
  EXPECT_EQ(WaitOf({kTint, 50, 60, 70, 80, 10, 1}), 60);
  EXPECT_EQ(Screen().TintRed, 50);
  EXPECT_EQ(Screen().TintGray, 80);
  EXPECT_EQ(Screen().TintFrames, 60);
  // No time and a wait: one frame, not none.
  EXPECT_EQ(WaitOf({kTint, 100, 100, 100, 100, 0, 1}), 1);
  EXPECT_EQ(WaitOf({kTint, 100, 100, 100, 100, 5, 0x100}), 0);  // only the low byte counts

  // A flash line of six parameters is a one-time flash.
  EXPECT_EQ(WaitOf({kFlash, 31, 0, 0, 20, 3, 1}), 18);
  EXPECT_EQ(Screen().FlashMode, 0);
  EXPECT_EQ(WaitOf({kFlash, 31, 0, 0, 20, 3, 1, 1}), 0);
  EXPECT_EQ(Screen().FlashMode, 1);
  Run({{kFlash, 0, 0, 0, 0, 0, 0, 2}});
  EXPECT_EQ(Screen().FlashMode, 2);
  Run({{kFlash, 5, 5, 5, 5, 5, 0, 7}});  // no such mode: nothing
  EXPECT_EQ(Screen().FlashRed, 31);

  EXPECT_EQ(WaitOf({kShake, 3, 4, 2, 1}), 12);
  EXPECT_EQ(Screen().ShakeFrames, 12);
  Run({{kShake, 3, 4, 2, 1, 1}});
  EXPECT_EQ(Screen().ShakeFrames, 65535);
  EXPECT_EQ(Screen().ShakeMode, 1);
  Run({{kShake, 0, 0, 0, 0, 2}});
  EXPECT_EQ(Screen().ShakeFrames, 0);

  Run({{kWeather, 2, 1}});
  EXPECT_EQ(Screen().WeatherType, wtSnow);
  EXPECT_EQ(Screen().WeatherStrength, 1);
}

// Show: number, position from values or variables, scrolls, magnify, transparency,
// transparent colour, tone, effect and power, bottom transparency.
TEST_F(ScripterScreenTest, ShowPictureTakesValuesAndVariables) {
  variables_[3] = 12;
  variables_[4] = 42;
  variables_[5] = 150;
  variables_[6] = 30;
  variables_[7] = -20;
  Run({{kShowPicture, 0, "card", {10003, 1, 6, 7, 1, 10005, 25, 1, 90, 80, 70, 60, 1, 4, 40, 0}}});
  TLcfgPictureItem& p = Picture(12);
  EXPECT_TRUE(p.Shown());
  EXPECT_EQ(p.X, 30);
  EXPECT_EQ(p.Y, -20);
  EXPECT_EQ(p.ScrollsWithMap, 1);
  EXPECT_EQ(p.Magnify, 150);
  EXPECT_EQ(p.TopTransparency, 25);
  EXPECT_EQ(p.BottomTransparency, 40);
  EXPECT_EQ(p.UseTransparentColor, 1);
  EXPECT_EQ(p.Green, 80);
  EXPECT_EQ(p.Effect, peRotation);
  EXPECT_EQ(p.EffectPower, 4);
  // 15 parameters: both halves take p6.
  Run({{kShowPicture, 0, "card", {1, 0, 5, 6, 0, 100, 35, 0, 100, 100, 100, 100, 0, 9, 70}}});
  EXPECT_EQ(Picture(1).BottomTransparency, 35);
  EXPECT_EQ(Picture(1).EffectPower, 0);  // no effect, no power
  // 50003: the number from variable 3, the name's last four characters from variable 4.
  Run({{kShowPicture, 0, "card0000", {50003, 0, 1, 2, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}}});
  EXPECT_EQ(Picture(12).PictureFile, "card0042");
  EXPECT_TRUE(Picture(12).Shown());
  // Past the variable count, or negative: picture 0, which does not exist: nothing.
  Run({{kShowPicture, 0, "card", {50025, 0, 1, 2, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}},
       {kShowPicture, 0, "card", {-5, 0, 1, 2, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}},
       {kShowPicture, 0, "card", {101, 0, 1, 2, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}}});
  for (int32_t n = 2; n <= 100; ++n) EXPECT_FALSE(n != 12 && Picture(n).Shown()) << n;
}

TEST_F(ScripterScreenTest, MoveAndErasePicture) {
  Run({{kShowPicture, 0, "card", {4, 0, 10, 10, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0}}});
  variables_[2] = 4;
  EXPECT_EQ(WaitOf({kMovePicture, 10002, 0, 70, 40, 0, 200, 50, 0, 100, 100, 100, 0, 2, 6, 10, 1}), 60);
  TLcfgPictureItem& p = Picture(4);
  EXPECT_EQ(p.TargetX, 70);
  EXPECT_EQ(p.TargetMagnify, 200);
  EXPECT_EQ(p.TargetBottomTransparency, 50);  // 16 parameters: the top's
  EXPECT_EQ(p.TargetSaturation, 0);
  EXPECT_EQ(p.Effect, peWave);
  EXPECT_EQ(p.MoveFrames, 60);
  Run({{kMovePicture, 4, 0, 70, 40, 0, 200, 50, 0, 100, 100, 100, 0, 2, 6, 10, 0, 80}});
  EXPECT_EQ(p.TargetBottomTransparency, 80);
  EXPECT_EQ(WaitOf({kMovePicture, 4, 0, 0, 0, 0, 100, 0, 0, 100, 100, 100, 100, 0, 0, 0, 1}), 1);
  Run({{kErasePicture, 10002}});
  EXPECT_FALSE(p.Shown());
  EXPECT_EQ(p.PictureFile, "");
  Run({{kErasePicture, 0}, {kErasePicture, 500}, {kMovePicture, 300}});  // no such pictures
}

TEST_F(ScripterScreenTest, MapAnimationKeepsItsStateAndWaitsForItsFrames) {
  TLcfAnimationItem& animation = dataBase_.BattleAnimations.GetOrCreate(2);
  for (int i = 1; i <= 5; ++i) animation.Frames.GetOrCreate(i);
  EXPECT_EQ(WaitOf({kMapAnimation, 2, 10001, 1, 1}), 10);
  EXPECT_EQ(Screen().MapAnimationTarget, 10001);
  EXPECT_EQ(Screen().MapAnimationGlobal, 1);
  EXPECT_EQ(Screen().MapAnimationPlaying, 1);
  for (int i = 0; i < 10; ++i) Screen().Update();
  EXPECT_EQ(Screen().MapAnimationPlaying, 0);
  main_.Start(Script({{kMapAnimation, 2, 99, 0, 0}}), 0);
  EXPECT_THROW(main_.Step(), EGameError);
}

}  // namespace
