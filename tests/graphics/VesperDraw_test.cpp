#include "graphics/VesperDraw.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/InputState.h"
#include "platform/Keys.h"

namespace {

// The draw component on a simulated clock and the null display, set as the player runs
// it: 60 frames a second, up to 20 frames of lag, in a window.
struct DrawRig {
  DrawRig() {
    draw.SetFrameRate(60);
    draw.SetMaxLag(20);
    draw.SetScreenMode(smWindow);
    draw.Initialize();
  }
  platform::SimulatedClock clock;
  platform::InputState devices;
  std::unique_ptr<platform::Display> display = platform::MakeNullDisplay(devices);
  TVesperDraw draw{clock, *display, devices};
};

constexpr int kFitScaleForTest = 0;  // the settings' "Fit"

struct ScheduleTest : ::testing::Test, DrawRig {};

TEST_F(ScheduleTest, FramesStartAtTheirDueTimesAndReanchorEverySecond) {
  draw.Resync();
  uint32_t start = draw.Elapsed();
  std::vector<uint32_t> starts;
  for (int n = 0; n < 121; ++n) {
    draw.WaitFrame();
    starts.push_back(draw.Elapsed() - start);
  }
  // Frame n may start once the clock is past n * 16.67 ms; the simulated clock moves in
  // whole milliseconds, so it starts at the next millisecond.
  for (int n = 1; n < 60; ++n) {
    double due = n * 1000.0 / 60.0;
    EXPECT_GT(starts[n], due) << n;
    EXPECT_LE(starts[n], due + 2) << n;
  }
  EXPECT_GT(starts[60], 1000u);
  EXPECT_LE(starts[60], 1002u);
  EXPECT_GT(starts[120], 2000u);
  EXPECT_LE(starts[120], 2002u);
}

TEST_F(ScheduleTest, LagCountsFramesBehindAndGivesUpPastMaxLag) {
  draw.Resync();
  draw.WaitFrame();
  clock.Advance(200);  // an update that takes 12 frames, 11 past the next due time
  EXPECT_EQ(draw.Lag(), 11);
  draw.WaitFrame();
  EXPECT_EQ(draw.Lag(), 10) << "a late frame does not wait";
  clock.Advance(400);  // 24 frames: beyond MaxLag 20
  draw.WaitFrame();
  EXPECT_LE(draw.Lag(), 0) << "the schedule restarts from now";
}

TEST(VesperDrawProperties, DefaultsAndLimits) {
  platform::SimulatedClock clock;
  platform::InputState devices;
  auto display = platform::MakeNullDisplay(devices);
  TVesperDraw draw(clock, *display, devices);
  EXPECT_EQ(draw.FrameRate(), 20);
  EXPECT_EQ(draw.MaxLag(), 4);
  EXPECT_EQ(draw.ScreenMode(), smFullScreen);
  draw.SetFrameRate(0);
  EXPECT_EQ(draw.FrameRate(), 20);
  draw.SetMaxLag(1);
  EXPECT_EQ(draw.MaxLag(), 1);
  draw.SetMaxLag(-5);
  EXPECT_EQ(draw.MaxLag(), 1);
}

// Records what the display was asked to do.
class RecordingDisplay final : public platform::Display {
 public:
  void ShowWindow(int w, int h) override { log.push_back("window " + std::to_string(w) + "x" + std::to_string(h)); }
  bool ShowFullScreen(int w, int h) override {
    log.push_back("full " + std::to_string(w) + "x" + std::to_string(h));
    return !(refuseLow && w == 320);
  }
  bool FullScreenHeld() const override { return fullScreenHeld; }
  void Present(const uint16_t*, int, int, int, const platform::Rect& r) override {
    lastRect = r;
    ++presents;
  }
  int DesktopBitsPerPixel() override { return 32; }
  void PumpEvents() override {}
  void WaitEvent(uint32_t) override {}
  void SetTitle(const std::string&) override {}
  void ShowMessage(const std::string&, const std::string&) override {}
  std::optional<platform::Rect> UsableDesktop() override { return desktop; }
  std::vector<std::string> log;
  std::optional<platform::Rect> desktop;
  int presents = 0;
  platform::Rect lastRect;
  bool refuseLow = false;
  bool fullScreenHeld = true;
};

// The zoomed window takes the chosen scale; F5's other size is the plain one, or twice
// it when the chosen scale is 1. Fit takes the largest whole scale the desktop holds.
TEST(VesperDrawModes, WindowScaleSetsTheZoomedWindow) {
  platform::SimulatedClock clock;
  platform::InputState devices;
  RecordingDisplay display;
  TVesperDraw draw(clock, display, devices);
  draw.SetScreenZoom(true);
  draw.SetScreenMode(smWindow);
  draw.SetWindowScale(4);
  draw.Initialize();
  const struct {
    int scale;
    bool zoom;
    std::optional<platform::Rect> desktop;
    const char* window;
  } cases[] = {
      {4, true, {}, "window 1280x960"},
      {4, false, {}, "window 320x240"},
      {1, true, {}, "window 320x240"},
      {1, false, {}, "window 640x480"},
      {kFitScaleForTest, true, platform::Rect{0, 0, 1920, 1050}, "window 1280x960"},
      {kFitScaleForTest, true, platform::Rect{0, 0, 1366, 800}, "window 960x720"},
      {kFitScaleForTest, true, platform::Rect{0, 0, 300, 200}, "window 320x240"},
      {kFitScaleForTest, true, {}, "window 640x480"},  // no desktop to measure
  };
  for (const auto& c : cases) {
    display.desktop = c.desktop;
    draw.SetWindowScale(c.scale == 4 ? 3 : 4);  // a change, so the window is shown again
    draw.SetScreenZoom(c.zoom);
    draw.SetWindowScale(c.scale);
    EXPECT_EQ(display.log.back(), c.window) << c.scale << " " << c.zoom;
  }
}

// The display keeps showing its last picture: the same one again is not sent, a change
// of a pixel or of the window is.
TEST(VesperDrawModes, OnlyAChangedPictureGoesToTheDisplay) {
  platform::SimulatedClock clock;
  platform::InputState devices;
  RecordingDisplay display;
  TVesperDraw draw(clock, display, devices);
  draw.SetScreenMode(smWindow);
  draw.Initialize();
  std::vector<int> presents;
  auto present = [&] {
    draw.Present();
    presents.push_back(display.presents);
  };
  present();
  present();
  draw.Screen().Row(239)[319] = 0xFFFF;
  present();
  present();
  draw.SetScreenZoom(!draw.ScreenZoom());
  present();
  draw.ToggleScreenMode();  // shows the picture three times on the way, then the new output
  present();
  EXPECT_EQ(presents, (std::vector<int>{1, 1, 2, 2, 3, 4}));
  EXPECT_EQ(draw.DisplayPresents(), 4u);
}

TEST(VesperDrawModes, DisplayRectanglesFollowModeAndZoom) {
  platform::SimulatedClock clock;
  platform::InputState devices;
  RecordingDisplay display;
  display.refuseLow = true;
  TVesperDraw draw(clock, display, devices);
  draw.SetScreenZoom(true);
  draw.SetScreenMode(smWindow);
  draw.Initialize();
  EXPECT_EQ(draw.DisplayRect(), (platform::Rect{0, 0, 640, 480}));
  draw.SetScreenZoom(false);
  EXPECT_EQ(draw.DisplayRect(), (platform::Rect{0, 0, 320, 240}));
  EXPECT_EQ(display.log.back(), "window 320x240");
  draw.ToggleScreenMode();  // 320 x 240 is refused: 640 x 480 centred
  EXPECT_FALSE(draw.LowResolution());
  EXPECT_EQ(draw.DisplayRect(), (platform::Rect{160, 120, 480, 360}));
  draw.SetScreenZoom(true);
  EXPECT_EQ(draw.DisplayRect(), (platform::Rect{0, 0, 640, 480}));
  draw.Present();
  EXPECT_EQ(display.lastRect, (platform::Rect{0, 0, 640, 480}));
}

// A window system that ignores full-screen requests (an X server without a window
// manager): every way into full screen ends in the window, with the picture whole.
TEST(VesperDrawModes, WithoutFullScreenTheGameStaysInItsWindow) {
  struct Case {
    const char* name;
    TScreenMode startMode;
    bool refuseLow;
    std::vector<std::string> log;  // what the display was asked, from initialisation on
    bool lowResolutionAfter;
  };
  const Case cases[] = {
      {"start in full screen", smFullScreen, false, {"full 320x240", "window 640x480"}, true},
      {"start in full screen, low resolution refused",
       smFullScreen,
       true,
       {"full 320x240", "full 640x480", "window 640x480"},
       false},
      {"toggle from the window", smWindow, false, {"window 640x480", "full 320x240", "window 640x480"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::SimulatedClock clock;
    platform::InputState devices;
    RecordingDisplay display;
    display.refuseLow = c.refuseLow;
    display.fullScreenHeld = false;
    TVesperDraw draw(clock, display, devices);
    draw.SetScreenZoom(true);
    draw.SetScreenMode(c.startMode);
    draw.Initialize();
    if (c.startMode == smWindow) draw.ToggleScreenMode();
    EXPECT_EQ(display.log, c.log);
    EXPECT_EQ(draw.ScreenMode(), smWindow);
    EXPECT_EQ(draw.LowResolution(), c.lowResolutionAfter);
    draw.Present();
    EXPECT_EQ(display.lastRect, (platform::Rect{0, 0, 640, 480}));
    // Once full screen can be had, the next toggle takes it.
    display.fullScreenHeld = true;
    draw.ToggleScreenMode();
    EXPECT_EQ(draw.ScreenMode(), smFullScreen);
  }
}

struct KeyTest : ::testing::Test, DrawRig {
  // Runs the main routine once with a body; returns whether it was reset.
  bool RunMainWith(std::function<void()> body) {
    bool finished = false;
    draw.onMain = [&] {
      body();
      finished = true;
    };
    draw.Idle();
    return !finished;
  }
};

TEST_F(KeyTest, KeysActOnlyInsideTheMainRoutine) {
  devices.SetKey(vk::F5, true);
  draw.PumpMessages();  // outside the main routine: ignored
  EXPECT_FALSE(draw.ScreenZoom());
  devices.SetKey(vk::F5, false);
  EXPECT_FALSE(RunMainWith([&] {
    devices.SetKey(vk::F5, true);
    draw.PumpMessages();
  }));
  EXPECT_TRUE(draw.ScreenZoom());
}

TEST_F(KeyTest, F12ResetsAndAltEnterTogglesFullScreen) {
  EXPECT_TRUE(RunMainWith([&] {
    devices.SetKey(vk::F12, true);
    draw.WaitFrame();
  }));
  devices.SetKey(vk::F12, false);
  EXPECT_FALSE(RunMainWith([&] {
    devices.SetKey(vk::Menu, true);
    devices.SetKey(vk::Return, true);
    draw.PumpMessages();
  }));
  EXPECT_EQ(draw.ScreenMode(), smFullScreen);
}

TEST_F(KeyTest, ClosingTheWindowAborts) {
  devices.RequestClose();
  EXPECT_THROW(draw.WaitFrame(), EVesperDrawAbort);
}

}  // namespace
