/*
 * Checks the SDL display on SDL's dummy video driver. It covers window and full-screen sizes,
 * drawing a 5-6-5 board into a rectangle of the window through either a surface or a texture,
 * smooth scaling and row-by-row redraws. It also covers how SDL events reach InputState as key,
 * mouse, focus, close and joystick state. Tests push events into SDL's queue and call PumpEvents,
 * then read InputState or read the window's pixels back. Where the driver gives no window or no
 * virtual joystick, the test is skipped. A separate test checks that a driver drawing nowhere is
 * used only when asked for by name.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Display.h"
#include "platform/Error.h"
#include "platform/InputState.h"
#include "platform/Keys.h"
#include "platform/SdlDisplay.h"

namespace platform {
namespace {

// The board is 320x240, so a 640x480 window shows it at scale 2, or centred at scale 1.
constexpr int kBoardWidth = 320, kBoardHeight = 240;

// A board whose every pixel differs from its neighbours and is never black.
std::vector<uint16_t> PatternBoard() {
  std::vector<uint16_t> board(kBoardWidth * kBoardHeight);
  for (int y = 0; y < kBoardHeight; ++y) {
    for (int x = 0; x < kBoardWidth; ++x) {
      // In 5-6-5, x & 31 fills the red bits, y & 63 the green bits, and blue is 1, so no pixel is
      // 0. For example, x = 3 and y = 2 give (3 << 11) | (2 << 5) | 1 = 0x1841.
      board[y * kBoardWidth + x] = static_cast<uint16_t>(((x & 31) << 11) | ((y & 63) << 5) | 1);
    }
  }
  return board;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;
  // Pixels are row-major with no padding.
  uint16_t At(int x, int y) const { return pixels[y * width + x]; }
};

// What the window shows, in 5-6-5 (SDL may widen the colours on the way to the window):
// the window surface's pixels, or the renderer's where there is one.
Picture ReadBack(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  Picture picture;
  // With no renderer, the display draws straight to the window surface, whose format SDL picks.
  // ConvertPixels brings it to 5-6-5 with a tightly packed pitch.
  if (!renderer) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    // A missing surface yields an empty picture, which the callers' size assertions then reject.
    if (!surface) return picture;
    picture.width = surface->w;
    picture.height = surface->h;
    picture.pixels.resize(picture.width * picture.height);
    EXPECT_EQ(SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                SDL_PIXELFORMAT_RGB565, picture.pixels.data(),
                                picture.width * static_cast<int>(sizeof(uint16_t))),
              0)
        << SDL_GetError();
    return picture;
  }
  // The output size is the renderer's drawable size in pixels, and the tests compare it with the
  // window size asked for.
  EXPECT_EQ(SDL_GetRendererOutputSize(renderer, &picture.width, &picture.height), 0) << SDL_GetError();
  picture.pixels.resize(picture.width * picture.height);
  // Read the whole window, not the letterboxed logical output.
  SDL_RenderSetLogicalSize(renderer, 0, 0);
  SDL_RenderSetViewport(renderer, nullptr);
  EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB565, picture.pixels.data(),
                                 picture.width * static_cast<int>(sizeof(uint16_t))),
            0)
      << SDL_GetError();
  return picture;
}

class SdlDisplayTest : public ::testing::Test {
 protected:
  // The dummy driver needs no screen. The variable must be set before the display is made, since
  // SDL reads it when its video starts.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    MakeDisplay();
  }

  void MakeDisplay() {
    try {
      // A display that throws EGameError skips the test instead of failing it. A skip recorded
      // during SetUp keeps the test body from running.
      display_ = MakeSdlDisplay(input_, options_);
      display_->ShowWindow(kBoardWidth, kBoardHeight);
    } catch (const EGameError& e) {
      GTEST_SKIP() << "the dummy video driver gives no window: " << e.what();
    }
  }

  SDL_Window* Window() { return SdlWindowOf(*display_); }

  // Each event goes through SDL's queue and is handled at once by PumpEvents, so its effect is
  // visible on return.
  void Push(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    display_->PumpEvents();
  }

  // The window ID ties the event to the display's window. Both the scancode and the key symbol are
  // set, because the display may read either.
  void PushKey(SDL_Scancode scancode, SDL_Keycode sym, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(Window());
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    Push(event);
  }

  void PushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(Window());
    event.window.event = what;
    Push(event);
  }

  InputState input_;
  SdlDisplayOptions options_;
  std::unique_ptr<Display> display_;
};

TEST_F(SdlDisplayTest, WindowHasTheClientSizeAsked) {
  // Going from the larger size to the smaller one checks that shrinking also resizes, and that
  // neither size leaves the window in full screen.
  for (auto [width, height] : {std::pair{640, 480}, std::pair{320, 240}}) {
    display_->ShowWindow(width, height);
    int w = 0, h = 0;
    SDL_GetWindowSize(Window(), &w, &h);
    EXPECT_EQ(w, width);
    EXPECT_EQ(h, height);
    EXPECT_FALSE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN);
  }
}

// The drawing tests run for both ways of presenting.
class SdlPresentTest : public SdlDisplayTest, public ::testing::WithParamInterface<Presentation> {
 protected:
  // This is like the base SetUp, except that the presentation option must be chosen before
  // MakeDisplay builds the display.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    options_.presentation = GetParam();
    MakeDisplay();
  }
};

INSTANTIATE_TEST_SUITE_P(Presentations, SdlPresentTest, ::testing::Values(Presentation::Surface, Presentation::Texture),
                         [](const auto& info) { return info.param == Presentation::Surface ? "Surface" : "Texture"; });

TEST_P(SdlPresentTest, PresentShowsTheBoardInTheRectangleAndBlackElsewhere) {
  struct Case {
    Rect where;
    int scale;
  };
  const std::vector<uint16_t> board = PatternBoard();
  // The first case centres the board unscaled in a 640x480 window; the second fills the window at
  // twice the size.
  for (const Case& c : {Case{{160, 120, 480, 360}, 1}, Case{{0, 0, 640, 480}, 2}}) {
    display_->ShowWindow(640, 480);
    display_->Present(board.data(), kBoardWidth, kBoardHeight, kBoardWidth, c.where);
    Picture shown = ReadBack(Window());
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shown.height, 480);
    int wrong = 0;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        bool inside = x >= c.where.left && x < c.where.right && y >= c.where.top && y < c.where.bottom;
        // Window pixel (x, y) maps back to board pixel ((x - left) / scale, (y - top) / scale). At
        // scale 2 with left = top = 0, window pixel (3, 5) is board pixel (1, 2).
        uint16_t expected =
            inside ? board[(y - c.where.top) / c.scale * kBoardWidth + (x - c.where.left) / c.scale] : 0;
        // Every wrong pixel is counted, but only the first five are reported.
        if (shown.At(x, y) != expected && wrong++ < 5) {
          ADD_FAILURE() << "pixel " << x << "," << y << " is " << shown.At(x, y) << ", expected " << expected;
        }
      }
    }
  }
}

TEST_P(SdlPresentTest, FullScreenScalesTheOutputToTheDesktop) {
  const std::vector<uint16_t> board(kBoardWidth * kBoardHeight, 0xFFFF);
  ASSERT_TRUE(display_->ShowFullScreen(640, 480));
  // Full screen uses the desktop mode, so the output is scaled to the desktop's size.
  EXPECT_EQ(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, SDL_WINDOW_FULLSCREEN_DESKTOP);
  display_->Present(board.data(), kBoardWidth, kBoardHeight, kBoardWidth, {160, 120, 480, 360});
  Picture shown = ReadBack(Window());
  // Whatever the desktop's size, the centre of the output is the board and its corners are black.
  EXPECT_EQ(shown.At(shown.width / 2, shown.height / 2), 0xFFFF);
  EXPECT_EQ(shown.At(shown.width / 8, shown.height / 8), 0);
  EXPECT_EQ(shown.At(shown.width * 7 / 8, shown.height * 7 / 8), 0);

  // Going back to a window drops full screen.
  display_->ShowWindow(320, 240);
  EXPECT_FALSE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN);
}

TEST_P(SdlPresentTest, SmoothScalingBlendsNeighbouringPixels) {
  // Columns alternately black and white: sharp scaling shows only those two colours.
  std::vector<uint16_t> board(kBoardWidth * kBoardHeight);
  // Odd indices are white. Because the width of 320 is even, each column keeps one colour from row
  // to row.
  for (size_t i = 0; i < board.size(); ++i) board[i] = i % 2 ? 0xFFFF : 0;
  auto blended = [&](bool smooth) {
    display_->SetSmoothScaling(smooth);
    display_->ShowWindow(640, 480);
    display_->Present(board.data(), kBoardWidth, kBoardHeight, kBoardWidth, {0, 0, 640, 480});
    Picture shown = ReadBack(Window());
    // Counts the pixels that are neither pure black nor pure white; only blending makes such
    // pixels.
    return std::count_if(shown.pixels.begin(), shown.pixels.end(), [](uint16_t p) { return p != 0 && p != 0xFFFF; });
  };
  EXPECT_EQ(blended(false), 0);
  EXPECT_GT(blended(true), 0);
  // Turning smoothing off again must bring sharp scaling back.
  EXPECT_EQ(blended(false), 0);
}

TEST_P(SdlPresentTest, RefusedLowResolutionLeavesTheWindowForTheFallback) {
  // The option takes effect only on a new display, so one is made again here. Unlike MakeDisplay,
  // a failure here is not turned into a skip.
  options_.refuseLowResolution = true;
  display_ = MakeSdlDisplay(input_, options_);
  display_->ShowWindow(320, 240);
  // Full screen at 320x240 is refused and the window stays as it was, while 640x480 is still
  // accepted.
  EXPECT_FALSE(display_->ShowFullScreen(320, 240));
  EXPECT_FALSE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN);
  EXPECT_TRUE(display_->ShowFullScreen(640, 480));
  EXPECT_TRUE(SDL_GetWindowFlags(Window()) & SDL_WINDOW_FULLSCREEN);
}

// What the window surface showed stays until the picture changes, and then only the
// changed rows are drawn again: a still game costs nothing to show.
TEST_F(SdlDisplayTest, TheSurfaceRedrawsOnlyTheRowsThatChanged) {
  std::vector<uint16_t> board = PatternBoard();
  display_->ShowWindow(640, 480);
  display_->Present(board.data(), kBoardWidth, kBoardHeight, kBoardWidth, {0, 0, 640, 480});
  SDL_Surface* surface = SDL_GetWindowSurface(Window());
  ASSERT_NE(surface, nullptr);
  // Marks the surface where the picture will not change.
  ASSERT_EQ(SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255)), 0);
  // An unchanged picture must leave the white surface as it is.
  display_->Present(board.data(), kBoardWidth, kBoardHeight, kBoardWidth, {0, 0, 640, 480});
  // At scale 2, board pixel (7, 100) lands on window pixels 14 to 15 across and 200 to 201 down.
  board[100 * kBoardWidth + 7] = 0x1234;
  display_->Present(board.data(), kBoardWidth, kBoardHeight, kBoardWidth, {0, 0, 640, 480});
  Picture shown = ReadBack(Window());
  ASSERT_EQ(shown.width, 640);
  EXPECT_EQ(shown.At(14, 200), 0x1234);
  EXPECT_EQ(shown.At(15, 201), 0x1234);
  EXPECT_EQ(shown.At(16, 200), board[100 * kBoardWidth + 8]);  // the whole row again
  EXPECT_EQ(shown.At(14, 199), 0xFFFF);                        // the row above untouched
  EXPECT_EQ(shown.At(14, 202), 0xFFFF);

  // Uncovering the window shows the whole picture again.
  PushWindowEvent(SDL_WINDOWEVENT_EXPOSED);
  shown = ReadBack(Window());
  EXPECT_EQ(shown.At(14, 199), board[99 * kBoardWidth + 7]);
}

TEST_F(SdlDisplayTest, KeysArriveAsVirtualKeyCodes) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint8_t key;
  };
  // The Q scancode with the a symbol, as on an AZERTY layout, gives A, because letters come from
  // the symbol. The 1 scancode with the & symbol still gives digit 1, because the digit row comes
  // from the scancode. Both Enter keys give Return.
  const Case cases[] = {
      {SDL_SCANCODE_Z, SDLK_z, vk::Letter('Z')},
      {SDL_SCANCODE_Q, SDLK_a, vk::Letter('A')},          // letters follow the layout
      {SDL_SCANCODE_1, SDLK_AMPERSAND, vk::Digit(1)},     // the digit row does not
      {SDL_SCANCODE_0, SDLK_0, vk::Digit0},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, vk::Return},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, vk::Return},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, vk::Numpad(8)},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, vk::Decimal},
      {SDL_SCANCODE_F12, SDLK_F12, vk::F12},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, vk::Escape},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, vk::Insert},
      {SDL_SCANCODE_LEFT, SDLK_LEFT, vk::Left},
  };
  for (const Case& c : cases) {
    PushKey(c.scancode, c.sym, true);
    EXPECT_TRUE(input_.IsKeyDown(c.key)) << SDL_GetScancodeName(c.scancode);
    PushKey(c.scancode, c.sym, false);
    EXPECT_FALSE(input_.IsKeyDown(c.key)) << SDL_GetScancodeName(c.scancode);
  }
}

TEST_F(SdlDisplayTest, EitherSideHoldsTheSidelessModifier) {
  PushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, true);
  PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, true);
  // Each side has its own code, and Shift stays down while either side is held.
  EXPECT_TRUE(input_.IsKeyDown(vk::LShift));
  EXPECT_TRUE(input_.IsKeyDown(vk::RShift));
  PushKey(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false);
  EXPECT_TRUE(input_.IsKeyDown(vk::Shift));
  PushKey(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false);
  EXPECT_FALSE(input_.IsKeyDown(vk::Shift));

  PushKey(SDL_SCANCODE_RCTRL, SDLK_RCTRL, true);
  EXPECT_TRUE(input_.IsKeyDown(vk::Control));

  // Empties the earlier presses, so that the last one taken below is the Return.
  input_.TakeKeyPresses();
  PushKey(SDL_SCANCODE_RALT, SDLK_RALT, true);
  PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
  std::vector<KeyPress> presses = input_.TakeKeyPresses();
  ASSERT_FALSE(presses.empty());
  EXPECT_EQ(presses.back().key, vk::Return);
  // The press records Alt because a right Alt is held at that moment.
  EXPECT_TRUE(presses.back().alt);
}

TEST_F(SdlDisplayTest, LosingTheFocusReleasesEveryKey) {
  PushKey(SDL_SCANCODE_X, SDLK_x, true);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.state = SDL_PRESSED;
  // The right mouse button is tracked as the RButton key code, alongside the keyboard keys.
  Push(click);
  EXPECT_TRUE(input_.IsKeyDown(vk::RButton));

  // Losing focus clears every held key and button and marks input inactive; gaining focus back
  // makes input active again.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_FALSE(input_.IsActive());
  EXPECT_FALSE(input_.IsKeyDown(vk::Letter('X')));
  EXPECT_FALSE(input_.IsKeyDown(vk::RButton));

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(input_.IsActive());
}

TEST_F(SdlDisplayTest, ClosingTheWindowRequestsTheEnd) {
  EXPECT_FALSE(input_.CloseRequested());
  PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
  EXPECT_TRUE(input_.CloseRequested());
}

TEST_F(SdlDisplayTest, MessagesWithoutAScreenGoToStandardError) {
  ::testing::internal::CaptureStderr();
  // The carriage return becomes a space and the title comes first, giving a single line on
  // standard error.
  display_->ShowMessage("Game", "DirectDraw Error\r(lost)");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Game: DirectDraw Error (lost)\n");
}

TEST_F(SdlDisplayTest, TheFirstJoystickIsFollowedThroughPlugging) {
  // Attaches a virtual game controller with 2 axes, 4 buttons and no hats. InputState sees it only
  // after a pump.
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  if (index < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
  display_->PumpEvents();
  ASSERT_TRUE(input_.JoystickRangeIfPresent());
  SDL_Joystick* virtualStick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
  ASSERT_NE(virtualStick, nullptr);

  SDL_JoystickSetVirtualAxis(virtualStick, 0, -32768);
  SDL_JoystickSetVirtualAxis(virtualStick, 1, 32767);
  SDL_JoystickSetVirtualButton(virtualStick, 2, SDL_PRESSED);
  display_->PumpEvents();
  std::optional<JoystickState> state = input_.ReadJoystick();
  ASSERT_TRUE(state);
  // Axes are shifted from SDL's range of -32768 to 32767 onto 0 to 65535, so -32768 gives 0 and
  // 32767 gives 65535.
  EXPECT_EQ(state->x, 0u);
  EXPECT_EQ(state->y, 65535u);
  EXPECT_EQ(state->buttons, 1u << 2);  // SDL's button 2 is the games' button 3

  // Unplugging the only joystick clears it from InputState after the next pump.
  SDL_JoystickDetachVirtual(index);
  display_->PumpEvents();
  EXPECT_FALSE(input_.JoystickRangeIfPresent());
}

// Sets or removes environment variables for one scope and puts them back afterwards.
class ScopedEnvironment {
 public:
  // Each variable is put back to the value it had before its first Set, or removed if it had none.
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }
  void Set(const std::string& name, const char* value) {
    // Only the first Set of a name records its old value, so later Sets cannot overwrite the
    // original.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name.c_str(), value, 1);
    else unsetenv(name.c_str());
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Without a display SDL falls back to a driver that draws nowhere; only a run that asks
// for such a driver by name gets one, anything else would play unseen for ever.
TEST(SdlDisplayDriver, ADriverThatDrawsNowhereMustBeAskedFor) {
  struct Case {
    const char* asked;  // SDL_VIDEODRIVER, or none
    bool allowed;
  };
  ScopedEnvironment environment;
  environment.Set("DISPLAY", nullptr);
  environment.Set("WAYLAND_DISPLAY", nullptr);
  // A driver list that includes a driver drawing nowhere, as "x11,offscreen" does, also counts as
  // asking for it.
  const Case cases[] = {{nullptr, false}, {"dummy", true}, {"offscreen", true}, {"x11,offscreen", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked ? c.asked : "no driver asked for");
    environment.Set("SDL_VIDEODRIVER", c.asked);
    InputState input;
    try {
      std::unique_ptr<Display> display = MakeSdlDisplay(input, SdlDisplayOptions{});
      const std::string driver = SDL_GetCurrentVideoDriver();
      // If a screen can be reached even without DISPLAY or WAYLAND_DISPLAY, the refusal cannot be
      // tested on this machine, so the test is skipped.
      if (!c.allowed && driver != "offscreen" && driver != "dummy") {
        GTEST_SKIP() << "this machine has a screen without a display variable: " << driver;
      }
      EXPECT_TRUE(c.allowed) << "the game would run unseen on " << driver;
    } catch (const EGameError& e) {
      EXPECT_FALSE(c.allowed) << e.what();
      // A refusal must carry exactly kNoDisplayMessage.
      EXPECT_STREQ(e.what(), kNoDisplayMessage);
    }
  }
}

}  // namespace
}  // namespace platform
