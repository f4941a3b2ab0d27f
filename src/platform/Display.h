#pragma once
// The window the game is shown in: modes, presentation of the 5-6-5 screen board,
// window events and message boxes. The SDL implementation shows a real window; the
// null implementation serves headless runs and tests.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class InputState;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

class Display {
 public:
  virtual ~Display() = default;
  // A window whose client area is width x height.
  virtual void ShowWindow(int width, int height) = 0;
  // Full screen on the desktop, drawn as an output of width x height scaled to fit.
  // Returns false when that output size is refused.
  virtual bool ShowFullScreen(int width, int height) = 0;
  // Whether the last ShowFullScreen really gave full screen. A window system may ignore
  // the request (an X server without a window manager does); the window is then as it
  // was, and the game goes back to it.
  virtual bool FullScreenHeld() const { return true; }
  // Shows a 5-6-5 picture (rows top first, stride in pixels) in the display rectangle
  // of the current output; the rest of the output is black.
  virtual void Present(const uint16_t* pixels, int width, int height, int stride, const Rect& where) = 0;
  virtual int DesktopBitsPerPixel() = 0;
  // The desktop's width and height less its panels; none where there is no desktop.
  virtual std::optional<Rect> UsableDesktop() { return std::nullopt; }
  // Stretched pictures smoothed, or kept to whole pixels (the default).
  virtual void SetSmoothScaling(bool /*smooth*/) {}
  // Processes pending window events into the input state: keys, focus, close.
  virtual void PumpEvents() = 0;
  // Blocks until a window event arrives or the time-out passes.
  virtual void WaitEvent(uint32_t timeoutMs) = 0;
  virtual void SetTitle(const std::string& utf8) = 0;
  // Shows a message in a box (where a screen exists) and always on standard error.
  virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};

// How the SDL display brings the picture to the window: its window surface, scaled by
// Yarrow in whole pixels (the default, and the cheapest under a software OpenGL), or a
// texture drawn by an SDL renderer (with vertical sync where the driver gives it).
enum class Presentation { Surface, Texture };

struct SdlDisplayOptions {
  Presentation presentation = Presentation::Surface;
  // Pretend the 320 x 240 full-screen output is refused, to exercise the fallback.
  bool refuseLowResolution = false;
  // Message boxes wait for a click: runs that nobody watches (tests under Xvfb) turn
  // them off and keep the message on standard error only.
  bool showMessageBoxes = true;
};

// Raised by MakeSdlDisplay when SDL finds no screen to show a window on, only an
// off-screen or dummy driver that nobody asked for: the game would run unseen.
inline constexpr char kNoDisplayMessage[] =
    "no display found; run it on a desktop, or use --headless for a run without a window";

std::unique_ptr<Display> MakeSdlDisplay(InputState& input, const SdlDisplayOptions& options);
std::unique_ptr<Display> MakeNullDisplay(InputState& input);

// Writes a message to standard error; used by the null display and for errors that
// happen before any window exists.
void ReportToStderr(const std::string& caption, const std::string& text);

}  // namespace platform
