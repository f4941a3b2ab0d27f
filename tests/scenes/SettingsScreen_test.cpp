#include "scenes/SettingsScreen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/BuiltinResources.h"
#include "platform/Keys.h"
#include "scenes/SceneWindows.h"
#include "support/HeadlessFixture.h"

namespace {

struct SettingsScreenTest : ::testing::Test, HeadlessFixture {
  SettingsScreenTest() {
    RegisterBuiltinResources();
    draw.Screen().FillRect({0, 0, 320, 240}, 0, 128, 0);
    screen.Open();
    Frame();  // nothing held: the screen reads its buttons from now on
  }

  void Frame(std::initializer_list<uint8_t> held = {}) {
    devices.ReleaseAllKeys();
    for (uint8_t key : held) devices.SetKey(key, true);
    clock.Sleep(10);
    input.Poll();
    screen.Update();
  }
  void Press(uint8_t key) {
    Frame({key});
    Frame();
  }
  void GoToRow(TSettingsRow row) {
    while (screen.Cursor() != static_cast<int32_t>(row)) Press(vk::Down);
  }
  // A key as the window's key handling passes it on, then the frames to let it go.
  void Bind(TSettingsRow row, uint8_t key) {
    GoToRow(row);
    Press(vk::Return);
    ASSERT_TRUE(screen.WaitingForKey());
    EXPECT_TRUE(screen.KeyPressed(key));
    Frame();
    Frame();
  }
  uint32_t FirstKey(TGameButton button) const { return settings.Run().keys[static_cast<size_t>(button)][0]; }

  TSettingsStore settings;
  TSystemWindowServices services{system, dataBase};
  TSettingsScreen screen{{draw, input, devices, graphic, services, settings}};
};

TEST_F(SettingsScreenTest, LeftAndRightStepTheValuesRoundOrWithinTheirRange) {
  const int scales[] = {3, 4, 5, 6, kFitScale, 1, 2};
  for (int scale : scales) {
    Press(vk::Right);
    EXPECT_EQ(settings.Run().windowScale, scale);
  }
  Press(vk::Left);
  EXPECT_EQ(settings.Run().windowScale, 1);

  GoToRow(TSettingsRow::FullScreen);
  draw.SetScreenMode(smFullScreen);
  Press(vk::Right);
  EXPECT_FALSE(settings.Run().fullScreen);
  EXPECT_EQ(draw.ScreenMode(), smWindow);

  GoToRow(TSettingsRow::MusicVolume);
  Press(vk::Right);
  EXPECT_EQ(settings.Run().musicVolume, 100);
  for (int i = 0; i < 3; ++i) Press(vk::Left);
  EXPECT_EQ(settings.Run().musicVolume, 70);
}

TEST_F(SettingsScreenTest, AKeyBoundLeavesEveryOtherButtonButNeverTheLastKeyOfOne) {
  Bind(TSettingsRow::KeyDecision, vk::Letter('X'));  // X was a Cancel key
  EXPECT_EQ(settings.Run().keys[static_cast<size_t>(TGameButton::Decision)],
            (std::array<uint32_t, kKeySlotsPerButton>{vk::Letter('X')}));
  EXPECT_EQ(FirstKey(TGameButton::Cancel), uint32_t{vk::Escape});
  EXPECT_EQ(settings.Run().keys[static_cast<size_t>(TGameButton::Cancel)][3], uint32_t{vk::Letter('C')});

  // X is now Decision's only key: taking it for Cancel would leave Decision without one.
  Bind(TSettingsRow::KeyCancel, vk::Letter('X'));
  EXPECT_EQ(FirstKey(TGameButton::Decision), uint32_t{vk::Letter('X')});
  EXPECT_EQ(FirstKey(TGameButton::Cancel), uint32_t{vk::Escape});

  // The settings key while waiting keeps the binding as it was.
  Bind(TSettingsRow::KeyFastForward, vk::F1);
  EXPECT_EQ(settings.Run().PlayerKey(TPlayerKey::FastForward), vk::Function(2));
  Bind(TSettingsRow::KeyFastForward, vk::Tab);
  EXPECT_EQ(settings.Run().PlayerKey(TPlayerKey::FastForward), vk::Tab);
  EXPECT_FALSE(screen.KeyPressed(vk::Letter('Q')));  // not waiting: the key is not taken
}

TEST_F(SettingsScreenTest, AJoystickButtonPressedWhileWaitingIsBound) {
  devices.ConnectJoystick(platform::JoystickRange{});
  GoToRow(TSettingsRow::KeyCancel);
  Press(vk::Return);
  ASSERT_TRUE(screen.WaitingForKey());
  devices.SetJoystickButton(1, true);  // Decision's: moved to Cancel
  Frame();
  devices.SetJoystickButton(1, false);
  Frame();
  EXPECT_FALSE(screen.WaitingForKey());
  EXPECT_EQ(settings.Run().joystick[static_cast<size_t>(TGameButton::Cancel)], 1u);
  EXPECT_EQ(settings.Run().joystick[static_cast<size_t>(TGameButton::Decision)], 1u << 2);
}

TEST_F(SettingsScreenTest, CancelClosesAndTheSceneShowsAsItWas) {
  const uint16_t green = draw.Screen().Row(0)[0];
  auto greenPixels = [&] {
    int count = 0;
    for (int y = 0; y < 240; ++y) count += static_cast<int>(std::count(draw.Screen().Row(y), draw.Screen().Row(y) + 320, green));
    return count;
  };
  draw.Screen().FillRect({0, 0, 320, 240}, 255, 0, 0);  // as the window covers it
  screen.Draw();
  EXPECT_EQ(greenPixels(), 320 * 240);  // the scene's picture behind the window
  draw.Screen().FillRect({0, 0, 320, 240}, 255, 0, 0);
  Press(vk::Escape);
  EXPECT_FALSE(screen.IsOpen());
  EXPECT_EQ(greenPixels(), 320 * 240);
}

}  // namespace
