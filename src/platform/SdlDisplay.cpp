#include "platform/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/InputState.h"
#include "platform/Keys.h"
#include "platform/LibraryMessages.h"
#include "platform/SdlMessages.h"
#include "platform/SdlObject.h"
#include "platform/SdlPresenters.h"
#include "platform/SdlX11.h"
#include "platform/SidedKeys.h"

namespace platform {
namespace {

using WindowPtr = SdlPtr<SDL_Window, SDL_DestroyWindow>;
using JoystickPtr = SdlPtr<SDL_Joystick, SDL_JoystickClose>;

// Whether the game is active is ours to decide (the input sampler ignores every device
// while it is not); SDL would otherwise drop joystick events whenever it thinks no
// window has the keyboard, as under a window system without a window manager.
Uint32 JoystickWithBackgroundEvents() {
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  return SDL_INIT_JOYSTICK;
}

// SDL counts initialisations per subsystem, so every display holds its own share and
// gives it back when it goes.
class SubsystemShare {
 public:
  explicit SubsystemShare(Uint32 flags) : flags_(InitQuietly(flags)) {}
  ~SubsystemShare() {
    if (flags_) SDL_QuitSubSystem(flags_);
  }
  SubsystemShare(const SubsystemShare&) = delete;
  SubsystemShare& operator=(const SubsystemShare&) = delete;
  bool Held() const { return flags_ != 0; }

 private:
  // The video drivers SDL tries and rejects on the way complain on standard error.
  static Uint32 InitQuietly(Uint32 flags) {
    RouteSdlLog();
    QuietStandardError quiet;
    return SDL_InitSubSystem(flags) == 0 ? flags : 0;
  }

  Uint32 flags_;
};

// Keys other than letters, by scancode, so the digit row and the numeric pad mean the
// same keys on every layout. A row covers `count` scancodes in a row.
struct ScancodeKeys {
  SDL_Scancode first;
  uint8_t firstKey;
  int count = 1;
};

constexpr ScancodeKeys kScancodeKeys[] = {
    {SDL_SCANCODE_1, vk::Digit(1), 9},      {SDL_SCANCODE_0, vk::Digit0},
    {SDL_SCANCODE_F1, vk::F1, 12},          {SDL_SCANCODE_KP_1, vk::Numpad(1), 9},
    {SDL_SCANCODE_KP_0, vk::Numpad0},       {SDL_SCANCODE_KP_PLUS, vk::Add},
    {SDL_SCANCODE_KP_MINUS, vk::Subtract},  {SDL_SCANCODE_KP_MULTIPLY, vk::Multiply},
    {SDL_SCANCODE_KP_DIVIDE, vk::Divide},   {SDL_SCANCODE_KP_PERIOD, vk::Decimal},
    {SDL_SCANCODE_KP_ENTER, vk::Return},    {SDL_SCANCODE_RETURN, vk::Return},
    {SDL_SCANCODE_ESCAPE, vk::Escape},      {SDL_SCANCODE_SPACE, vk::Space},
    {SDL_SCANCODE_BACKSPACE, vk::Back},     {SDL_SCANCODE_TAB, vk::Tab},
    {SDL_SCANCODE_PAUSE, vk::Pause},        {SDL_SCANCODE_INSERT, vk::Insert},
    {SDL_SCANCODE_DELETE, vk::Delete},      {SDL_SCANCODE_HOME, vk::Home},
    {SDL_SCANCODE_END, vk::End},            {SDL_SCANCODE_PAGEUP, vk::Prior},
    {SDL_SCANCODE_PAGEDOWN, vk::Next},      {SDL_SCANCODE_UP, vk::Up},
    {SDL_SCANCODE_DOWN, vk::Down},          {SDL_SCANCODE_LEFT, vk::Left},
    {SDL_SCANCODE_RIGHT, vk::Right},        {SDL_SCANCODE_LSHIFT, vk::LShift},
    {SDL_SCANCODE_RSHIFT, vk::RShift},      {SDL_SCANCODE_LCTRL, vk::LControl},
    {SDL_SCANCODE_RCTRL, vk::RControl},     {SDL_SCANCODE_LALT, vk::LMenu},
    {SDL_SCANCODE_RALT, vk::RMenu},
};

const std::array<uint8_t, SDL_NUM_SCANCODES>& ScancodeTable() {
  static const auto table = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    for (const ScancodeKeys& row : kScancodeKeys) {
      for (int i = 0; i < row.count; ++i) t[row.first + i] = static_cast<uint8_t>(row.firstKey + i);
    }
    return t;
  }();
  return table;
}

// Letters follow the key symbol, so that Z and X are where the player's layout puts
// them; everything else follows the scancode. 0 for a key the games do not know.
uint8_t KeyOf(const SDL_Keysym& key) {
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return vk::Letter(static_cast<char>('A' + (key.sym - SDLK_a)));
  if (key.scancode < 0 || key.scancode >= SDL_NUM_SCANCODES) return 0;
  return ScancodeTable()[key.scancode];
}

struct MouseButtonKey {
  Uint8 button;
  uint8_t key;
};
constexpr MouseButtonKey kMouseButtonKeys[] = {{SDL_BUTTON_LEFT, vk::LButton}, {SDL_BUTTON_RIGHT, vk::RButton}};

// Video drivers with no screen behind them: a message box there would fail or wait for
// a click nobody can give.
bool HasScreen() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  std::string name = driver;
  return name != "dummy" && name != "offscreen";
}

// SDL_VIDEODRIVER may name one driver or a comma-separated list.
bool DriverAskedFor(const char* driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!asked || !driver) return false;
  std::string list = asked;
  for (size_t start = 0; start <= list.size();) {
    size_t end = std::min(list.find(',', start), list.size());
    if (SDL_strcasecmp(list.substr(start, end - start).c_str(), driver) == 0) return true;
    start = end + 1;
  }
  return false;
}

// With no display SDL falls back to a driver that draws nowhere, and the game would run
// for ever unseen. Tests and measurements that want exactly that ask for it by name.
void RequireScreen() {
  if (!HasScreen() && !DriverAskedFor(SDL_GetCurrentVideoDriver())) throw EGameError(kNoDisplayMessage);
}

// How long a window manager may take to make the window full screen.
constexpr Uint32 kFullScreenWaitMs = 1000;

// The first joystick SDL finds, opened again whenever one is plugged in while none is
// open; its state is mirrored into the input state on every event.
class SdlJoystick {
 public:
  explicit SdlJoystick(InputState& input) : input_(input) {}

  void OpenFirst() {
    if (joystick_) return;
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      joystick_.reset(SDL_JoystickOpen(index));
      if (joystick_) {
        input_.ConnectJoystick(JoystickRange{});
        state_ = ReadState();
        input_.SetJoystick(state_);
        return;
      }
    }
  }

  void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_JOYDEVICEADDED:
        OpenFirst();
        break;
      case SDL_JOYDEVICEREMOVED:
        if (IsOurs(event.jdevice.which)) Close();
        break;
      case SDL_JOYAXISMOTION:
        if (IsOurs(event.jaxis.which)) SetAxis(event.jaxis.axis, event.jaxis.value);
        break;
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP:
        if (IsOurs(event.jbutton.which)) SetButton(event.jbutton.button, event.jbutton.state == SDL_PRESSED);
        break;
    }
  }

 private:
  // SDL axes run from -32768 to 32767; the games expect 0 to 65535.
  static uint32_t AxisPosition(Sint16 value) { return static_cast<uint32_t>(value + 32768); }

  bool IsOurs(SDL_JoystickID id) const { return joystick_ && SDL_JoystickInstanceID(joystick_.get()) == id; }

  void Close() {
    joystick_.reset();
    input_.ConnectJoystick(std::nullopt);
    OpenFirst();
  }

  JoystickState ReadState() const {
    JoystickState state;
    state.x = AxisPosition(SDL_JoystickGetAxis(joystick_.get(), 0));
    state.y = AxisPosition(SDL_JoystickGetAxis(joystick_.get(), 1));
    int buttons = std::min(SDL_JoystickNumButtons(joystick_.get()), 32);
    for (int i = 0; i < buttons; ++i) {
      if (SDL_JoystickGetButton(joystick_.get(), i)) state.buttons |= uint32_t{1} << i;
    }
    return state;
  }

  void SetAxis(Uint8 axis, Sint16 value) {
    if (axis == 0) state_.x = AxisPosition(value);
    if (axis == 1) state_.y = AxisPosition(value);
    input_.SetJoystick(state_);
  }

  // SDL counts buttons from 0, the games from 1: bit i is the games' button i + 1.
  void SetButton(Uint8 button, bool down) {
    if (button >= 32) return;
    uint32_t bit = uint32_t{1} << button;
    state_.buttons = down ? (state_.buttons | bit) : (state_.buttons & ~bit);
    input_.SetJoystick(state_);
  }

  InputState& input_;
  JoystickPtr joystick_;
  JoystickState state_;
};

class SdlDisplay final : public Display {
 public:
  SdlDisplay(InputState& input, const SdlDisplayOptions& options)
      : input_(input),
        options_(options),
        video_(SDL_INIT_VIDEO),
        joystickSystem_(JoystickWithBackgroundEvents()),
        joystick_(input) {
    if (!video_.Held()) ThrowDisplayError();
    RequireScreen();
    // Typing never goes through text input, and an input method window must not pop up.
    SDL_StopTextInput();
    if (joystickSystem_.Held()) {
      joystick_.OpenFirst();
    } else {
      ReportOnce("Joystick");
    }
  }

  void ShowWindow(int width, int height) override {
    EnsureWindow(width, height);
    CheckDisplay(SDL_SetWindowFullscreen(window_.get(), 0));
    SDL_SetWindowSize(window_.get(), width, height);
    int centred = SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex());
    SDL_SetWindowPosition(window_.get(), centred, centred);
    SetOutputSize(width, height);
    SDL_ShowWindow(window_.get());
  }

  bool ShowFullScreen(int width, int height) override {
    if (options_.refuseLowResolution && width == 320 && height == 240) return false;
    EnsureWindow(width, height);
    // No window manager: the request would be ignored while SDL goes on drawing for the
    // whole desktop, so it is not made at all.
    fullScreenHeld_ = X11WindowManagerPresent(window_.get());
    if (fullScreenHeld_) {
      CheckDisplay(SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP));
      SDL_ShowWindow(window_.get());
      fullScreenHeld_ = WaitForRealOutputSize();
      if (!fullScreenHeld_) CheckDisplay(SDL_SetWindowFullscreen(window_.get(), 0));
    }
    if (fullScreenHeld_) SetOutputSize(width, height);
    return true;
  }

  bool FullScreenHeld() const override { return fullScreenHeld_; }

  void Present(const uint16_t* pixels, int width, int height, int stride, const Rect& where) override {
    if (!presenter_ || width <= 0 || height <= 0 || stride < width) return;
    presenter_->Show(KeepPicture(pixels, width, height, stride), where);
  }

  int DesktopBitsPerPixel() override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(DisplayIndex(), &mode) < 0) {
      ReportOnce("Desktop mode");
      return 32;  // nothing to go by: assume a desktop that can show the game
    }
    return SDL_BITSPERPIXEL(mode.format);
  }

  std::optional<Rect> UsableDesktop() override {
    SDL_Rect bounds;
    if (SDL_GetDisplayUsableBounds(DisplayIndex(), &bounds) < 0) return std::nullopt;
    return Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  }

  void SetSmoothScaling(bool smooth) override {
    smooth_ = smooth;
    if (presenter_) presenter_->SetSmooth(smooth_);
  }

  void PumpEvents() override {
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
  }

  void WaitEvent(uint32_t timeoutMs) override {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)))) {
      HandleEvent(event);
      PumpEvents();
    }
  }

  void SetTitle(const std::string& utf8) override {
    title_ = utf8;
    if (window_) SDL_SetWindowTitle(window_.get(), title_.c_str());
  }

  void ShowMessage(const std::string& caption, const std::string& text) override {
    ReportToStderr(caption, text);
    if (!options_.showMessageBoxes || !HasScreen()) return;
    std::string lines = text;
    std::replace(lines.begin(), lines.end(), '\r', '\n');
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), lines.c_str(), window_.get()) < 0) {
      ReportOnce("Message box");
    }
  }

  SDL_Window* Window() const { return window_.get(); }

 private:
  void EnsureWindow(int width, int height) {
    if (window_) return;
    QuietStandardError quiet;  // graphics drivers tell what they tried on the way
    window_.reset(CheckDisplay(SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                                height, SDL_WINDOW_HIDDEN)));
    presenter_ = options_.presentation == Presentation::Texture ? MakeTexturePresenter(window_.get(), picture_)
                                                                : MakeSurfacePresenter(window_.get(), picture_);
    presenter_->SetSmooth(smooth_);
    ShowCursor(!input_.IsActive());
  }

  // Keeps the picture and returns the band of rows in which it differs from the one
  // before; everything when its size changed.
  RowBand KeepPicture(const uint16_t* pixels, int width, int height, int stride) {
    const bool everything = picture_.width != width || picture_.height != height;
    const size_t rowSize = static_cast<size_t>(width);
    picture_.width = width;
    picture_.height = height;
    picture_.pixels.resize(rowSize * static_cast<size_t>(height));
    RowBand rows{height, 0};
    for (int y = 0; y < height; ++y) {
      const uint16_t* in = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
      uint16_t* kept = picture_.pixels.data() + rowSize * static_cast<size_t>(y);
      if (!everything && std::equal(in, in + rowSize, kept)) continue;
      std::copy(in, in + rowSize, kept);
      rows.first = std::min(rows.first, y);
      rows.last = y + 1;
    }
    return rows;
  }

  // The output is width x height whatever the window's real size: full screen scales it
  // to fit the desktop, with black bars.
  void SetOutputSize(int width, int height) { presenter_->SetOutputSize(width, height); }

  // The window is drawn for the size SDL believes it has; full screen holds only
  // once the window system has given the window that size. A window manager does so a
  // little after the request; one that never does has refused.
  bool WaitForRealOutputSize() {
    const Uint32 start = SDL_GetTicks();
    for (;;) {
      std::optional<WindowSize> real = X11RealWindowSize(window_.get());
      if (!real) return true;  // a window system that tells SDL the truth
      if (*real == presenter_->DrawnSize()) return true;
      if (SDL_GetTicks() - start >= kFullScreenWaitMs) return false;
      SDL_Delay(10);
    }
  }

  int DisplayIndex() const {
    int index = window_ ? SDL_GetWindowDisplayIndex(window_.get()) : 0;
    return index < 0 ? 0 : index;
  }

  void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        SetKey(KeyOf(event.key.keysym), event.key.state == SDL_PRESSED);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        SetMouseButton(event.button.button, event.button.state == SDL_PRESSED);
        break;
      case SDL_WINDOWEVENT:
        HandleWindowEvent(event.window.event);
        break;
      case SDL_QUIT:
        input_.RequestClose();
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        if (presenter_) presenter_->Redraw();
        break;
      default:
        joystick_.HandleEvent(event);
        break;
    }
  }

  void HandleWindowEvent(Uint8 what) {
    switch (what) {
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        SetActive(true);
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        SetActive(false);
        break;
      case SDL_WINDOWEVENT_CLOSE:
        input_.RequestClose();
        break;
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The game may stand still (in the background, or on a still scene) and send
        // no picture: show its last one again.
        if (presenter_) presenter_->Redraw();
        break;
    }
  }

  void SetActive(bool active) {
    // Keys released while another window had the focus never reach us.
    if (!active) input_.ReleaseAllKeys();
    input_.SetActive(active);
    ShowCursor(!active);
  }

  void SetKey(uint8_t key, bool down) { SetSidedKey(input_, key, down); }

  void SetMouseButton(Uint8 button, bool down) {
    for (const MouseButtonKey& entry : kMouseButtonKeys) {
      if (entry.button == button) input_.SetKey(entry.key, down);
    }
  }

  // The cursor is hidden over the game while it is the active window.
  void ShowCursor(bool shown) {
    if (SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE) < 0) ReportOnce("Cursor");
  }

  // A failure that the game can live with is told once, not every frame.
  void ReportOnce(const char* service) {
    if (reported_.insert(service).second) ReportToStderr("yarrow", SdlFailure(service));
  }

  InputState& input_;
  SdlDisplayOptions options_;
  SubsystemShare video_;
  SubsystemShare joystickSystem_;
  SdlJoystick joystick_;
  KeptPicture picture_;
  WindowPtr window_;
  std::unique_ptr<SdlPresenter> presenter_;  // made with the window, gone before it
  bool fullScreenHeld_ = false;
  bool smooth_ = false;
  std::string title_;
  std::set<std::string> reported_;
};

}  // namespace

std::unique_ptr<Display> MakeSdlDisplay(InputState& input, const SdlDisplayOptions& options) {
  return std::make_unique<SdlDisplay>(input, options);
}

SDL_Window* SdlWindowOf(Display& display) {
  auto* sdl = dynamic_cast<SdlDisplay*>(&display);
  return sdl ? sdl->Window() : nullptr;
}

}  // namespace platform
