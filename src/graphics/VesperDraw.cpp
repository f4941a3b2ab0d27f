#include "graphics/VesperDraw.h"

#include <cmath>

#include "platform/Error.h"
#include "platform/Keys.h"

TVesperDraw::TVesperDraw(platform::Clock& clock, platform::Display& display, platform::InputState& input)
    : clock_(clock), display_(display), input_(input), screen_(kScreenWidth, kScreenHeight) {
  start_ = clock_.Milliseconds();
}

void TVesperDraw::SetFrameRate(int rate) {
  if (rate <= 0) return;
  frameRate_ = rate;
  frameLength_ = 1000.0 / rate;
}

void TVesperDraw::Initialize() {
  initialized_ = true;
  ApplyScreenMode();
  Resync();
}

void TVesperDraw::Shutdown() {
  mainQueue_.Shutdown();
  screen_ = TVesperBoard();
  initialized_ = false;
}

uint32_t TVesperDraw::Elapsed() { return clock_.Milliseconds() - start_; }

// Milliseconds since the schedule's base; the clock wraps, the difference does not.
int64_t TVesperDraw::SinceBase() { return static_cast<int32_t>(Elapsed() - base_); }

int TVesperDraw::Lag() {
  // nearbyint rounds halves to even, as the schedule always has.
  return static_cast<int>(std::nearbyint((static_cast<double>(SinceBase()) - FrameDue()) / frameLength_));
}

void TVesperDraw::Resync() {
  base_ = Elapsed();
  count_ = 0;
}

bool TVesperDraw::CanShow() {
  return display_.DesktopBitsPerPixel() >= 16 && (alwaysActive || input_.IsActive());
}

void TVesperDraw::WaitFrame() {
  ++frameNumber_;
  if (hooks.frameEnded) hooks.frameEnded(frameNumber_);
  for (;;) {
    clock_.Sleep(1);
    if (Lag() > maxLag_) Resync();  // too far behind: give up catching up
    uint32_t t0 = Elapsed();
    for (;;) {
      PumpMessages();
      if (static_cast<double>(SinceBase()) > FrameDue()) break;
      // Sleeping here rather than spinning keeps a core free; the frame still starts
      // within about a millisecond of its due time.
      clock_.Sleep(1);
    }
    if (++count_ >= frameRate_) {
      // Re-anchoring every second keeps fractional frame lengths from drifting.
      base_ += 1000;
      count_ = 0;
    }
    if (static_cast<int32_t>(Elapsed() - t0) > 2 * frameLength_) Resync();  // the wait itself was held up
    if (CanShow()) return;
    // In the background the game stands still until the window comes back.
    display_.WaitEvent(100);
    Resync();
  }
}

void TVesperDraw::Present() {
  if (!screen_.HasImage()) return;
  if (screenMode_ == smFullScreen || display_.DesktopBitsPerPixel() > 15) {
    display_.Present(screen_.Pixels(), screen_.Width(), screen_.Height(), screen_.Width(), displayRect_);
  }
  if (hooks.presented) hooks.presented(screen_);
  ++presentedThisSecond_;
  uint32_t second = Elapsed() / 1000;
  if (second != lastSecond_) {
    framesPerSecond_ = presentedThisSecond_;
    presentedThisSecond_ = 0;
    lastSecond_ = second;
  }
}

void TVesperDraw::PumpMessages() {
  display_.PumpEvents();
  mainQueue_.RunPending();
  mainTimers_.RunDue();
  if (input_.CloseRequested()) throw EVesperDrawAbort();
  for (const auto& press : input_.TakeKeyPresses()) HandleKey(press);
}

void TVesperDraw::HandleKey(const platform::KeyPress& press) {
  if (!inMain_) return;  // never during start-up or shutdown
  if ((press.key == vk::F4 && !press.alt) || (press.key == vk::Return && press.alt)) {
    ToggleScreenMode();
  } else if (press.key == vk::F5) {
    SetScreenZoom(!screenZoom_);
  } else if (press.key == vk::F12) {
    RequestReset();
  }
}

void TVesperDraw::RequestReset() { throw EVesperDrawReset(); }

void TVesperDraw::ToggleScreenMode() { SetScreenMode(screenMode_ == smWindow ? smFullScreen : smWindow); }

void TVesperDraw::SetScreenMode(TScreenMode mode) {
  if (mode == screenMode_) return;
  if (initialized_) {
    for (int i = 0; i < 3; ++i) Present();
  }
  screenMode_ = mode;
  ApplyScreenMode();
  if (initialized_) Resync();
}

void TVesperDraw::SetScreenZoom(bool zoom) {
  if (zoom == screenZoom_) return;
  screenZoom_ = zoom;
  if (!initialized_) return;
  if (screenMode_ == smWindow) {
    ApplyScreenMode();
  } else if (!lowResolution_) {
    displayRect_ = zoom ? platform::Rect{0, 0, 640, 480} : platform::Rect{160, 120, 480, 360};
  }
  Resync();
}

void TVesperDraw::SetLowResolution(bool low) {
  if (low == lowResolution_) return;
  lowResolution_ = low;
  if (initialized_ && screenMode_ == smFullScreen) ApplyScreenMode();
}

void TVesperDraw::ApplyScreenMode() {
  if (!initialized_) return;  // a mode set before initialisation is only stored
  if (screenMode_ == smFullScreen) {
    if (lowResolution_) {
      if (display_.ShowFullScreen(kScreenWidth, kScreenHeight)) {
        displayRect_ = {0, 0, kScreenWidth, kScreenHeight};
      } else {
        lowResolution_ = false;  // refused: 640 x 480 for the rest of the run
      }
    }
    if (!lowResolution_) {
      if (!display_.ShowFullScreen(640, 480)) throw EGameError("Display Error\r(full screen 640 x 480 refused)");
      displayRect_ = screenZoom_ ? platform::Rect{0, 0, 640, 480} : platform::Rect{160, 120, 480, 360};
    }
  } else {
    displayRect_ = screenZoom_ ? platform::Rect{0, 0, 640, 480} : platform::Rect{0, 0, kScreenWidth, kScreenHeight};
    display_.ShowWindow(displayRect_.right, displayRect_.bottom);
  }
  if (onModeChange) onModeChange();
}

void TVesperDraw::PlayMovie(const std::string&, int, int, int, int) {
  // Movies come with the audio device; until then a movie ends at once and the game
  // goes on as after any movie.
  Resync();
}

void TVesperDraw::Idle() {
  if (inMain_) return;
  inMain_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{inMain_};
  try {
    if (onMain) onMain();
    WaitFrame();
  } catch (const EVesperDrawReset&) {
    // the next call starts the main routine anew, whose first step resets the game
  }
}
