#include "graphics/VesperDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/Error.h"
#include "platform/Keys.h"

namespace {

constexpr char kUnableToUseDirectShow[] = "Unable to use DirectShow";
// The framework has no name of its own for a file it cannot find: the generic text.
constexpr char kMovieNotFound[] = "DirectShow Error\r(Unspecified error)";
constexpr char kMovieUnsupported[] = "DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)";
// A movie checks for its next picture and for messages at least this often.
constexpr int64_t kMovieStepMs = 10;
constexpr int kMaxMovieSide = 4096;
constexpr int kMaxScale = 6;

// Pictures in the order the decoder gives them, each held until the movie's clock
// reaches it; pictures that are already late when a newer one is due are skipped.
class TMovieFeed {
 public:
  explicit TMovieFeed(platform::MovieDecoder& decoder) : decoder_(decoder) {}

  // The newest picture due by nowMs, when one is due that was not shown yet.
  std::optional<platform::MovieFrame> Due(int64_t nowMs) {
    std::optional<platform::MovieFrame> due;
    while ((pending_ || Fetch(nowMs)) && pending_->TimeMs <= nowMs) {
      due = std::move(pending_);
      pending_.reset();
    }
    return due;
  }

  bool Finished(int64_t nowMs) const { return ended_ && !pending_ && nowMs >= decoder_.EndMs(); }

  // How long nothing is due, kept short so that messages are still answered.
  uint32_t IdleMs(int64_t nowMs) const {
    int64_t wait = 1;
    if (pending_) wait = pending_->TimeMs - nowMs;
    else if (ended_) wait = decoder_.EndMs() - nowMs;
    return static_cast<uint32_t>(std::clamp<int64_t>(wait, 1, kMovieStepMs));
  }

 private:
  bool Fetch(int64_t nowMs) {
    if (ended_) return false;
    platform::MovieFrame frame;
    const platform::MovieRead read = decoder_.Read(nowMs, frame);
    if (read == platform::MovieRead::End) ended_ = true;
    if (read != platform::MovieRead::Frame) return false;
    pending_ = std::move(frame);
    return true;
  }

  platform::MovieDecoder& decoder_;
  std::optional<platform::MovieFrame> pending_;
  bool ended_ = false;
};

}  // namespace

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
      WaitTowardFrame();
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

// Sleeping here rather than spinning keeps a core free; the frame still starts within
// about a millisecond of its due time. Main-thread timers and requests from the timer
// threads (which may be waiting for their answer) end the wait early.
void TVesperDraw::WaitTowardFrame() {
  if (!sleepUntilDue) {
    clock_.Sleep(1);
    return;
  }
  const double left = FrameDue() - static_cast<double>(SinceBase());
  auto wait = static_cast<uint32_t>(std::clamp(left, 1.0, frameLength_));
  if (const std::optional<uint32_t> timer = mainTimers_.UntilNextDue()) wait = std::clamp(*timer, 1u, wait);
  if (waitOnClock) {
    clock_.Sleep(wait);
  } else {
    mainQueue_.WaitForWork(wait);
  }
}

void TVesperDraw::Present() {
  if (!screen_.HasImage()) return;
  PresentBoard(screen_);
}

void TVesperDraw::PresentBoard(const TVesperBoard& board) {
  // A still scene (a message waiting, a menu, the title) shows the same picture frame
  // after frame: the window keeps showing it (and redraws it itself when uncovered),
  // so only a change goes to the display.
  const bool unchanged = shownValid_ && shownRect_ == displayRect_ && shown_.Width() == board.Width() &&
                         shown_.Height() == board.Height() &&
                         std::equal(board.Pixels(), board.Pixels() + static_cast<size_t>(board.Width()) * board.Height(),
                                    shown_.Pixels());
  if (unchanged) {
    ++unchangedPresents_;
  } else if (screenMode_ == smFullScreen || display_.DesktopBitsPerPixel() > 15) {
    display_.Present(board.Pixels(), board.Width(), board.Height(), board.Width(), displayRect_);
    shown_ = board;
    shownRect_ = displayRect_;
    shownValid_ = true;
    ++displayPresents_;
  }
  if (hooks.presented) hooks.presented(board);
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
  } else if (onOtherKey) {
    onOtherKey(press.key);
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

void TVesperDraw::SetWindowScale(int scale) {
  if (scale == windowScale_) return;
  windowScale_ = scale;
  if (initialized_ && screenMode_ == smWindow) {
    ApplyScreenMode();
    Resync();
  }
}

// The largest whole scale whose window, with room for its frame, fits the desktop.
int TVesperDraw::FittingScale() {
  const std::optional<platform::Rect> desktop = display_.UsableDesktop();
  if (!desktop) return 2;
  constexpr int kFrameAllowance = 64;
  int scale = kMaxScale;
  while (scale > 1 && (kScreenWidth * scale > desktop->Width() - kFrameAllowance ||
                       kScreenHeight * scale > desktop->Height() - kFrameAllowance)) {
    --scale;
  }
  return scale;
}

int TVesperDraw::ShownScale() {
  const int zoomed = windowScale_ >= 1 && windowScale_ <= kMaxScale ? windowScale_ : FittingScale();
  if (screenZoom_) return zoomed;
  return zoomed == 1 ? 2 : 1;
}

void TVesperDraw::SetLowResolution(bool low) {
  if (low == lowResolution_) return;
  lowResolution_ = low;
  if (initialized_ && screenMode_ == smFullScreen) ApplyScreenMode();
}

void TVesperDraw::ApplyScreenMode() {
  if (!initialized_) return;  // a mode set before initialisation is only stored
  shownValid_ = false;  // a new window or output shows nothing until the next picture
  // Without full screen the game stays in (or goes back to) its window, whole, rather
  // than drawing for a screen it does not have.
  if (screenMode_ == smFullScreen && !ShowFullScreenMode()) screenMode_ = smWindow;
  if (screenMode_ == smWindow) {
    const int scale = ShownScale();
    displayRect_ = platform::Rect{0, 0, kScreenWidth * scale, kScreenHeight * scale};
    display_.ShowWindow(displayRect_.right, displayRect_.bottom);
  }
  if (onModeChange) onModeChange();
}

bool TVesperDraw::ShowFullScreenMode() {
  if (lowResolution_) {
    if (display_.ShowFullScreen(kScreenWidth, kScreenHeight)) {
      if (!display_.FullScreenHeld()) return false;
      displayRect_ = {0, 0, kScreenWidth, kScreenHeight};
      return true;
    }
    lowResolution_ = false;  // refused: 640 x 480 for the rest of the run
  }
  if (!display_.ShowFullScreen(640, 480)) throw EGameError("Display Error\r(full screen 640 x 480 refused)");
  if (!display_.FullScreenHeld()) return false;
  displayRect_ = screenZoom_ ? platform::Rect{0, 0, 640, 480} : platform::Rect{160, 120, 480, 360};
  return true;
}

void TVesperDraw::PlayMovie(const std::string& path, int left, int top, int width, int height) {
  // However the movie ends, the game's schedule starts again from now.
  struct Finish {
    TVesperDraw& draw;
    ~Finish() {
      draw.moviePlaying_ = false;
      draw.movieRect_ = {};
      draw.Resync();
    }
  } finish{*this};
  std::unique_ptr<platform::MovieDecoder> decoder = OpenMovie(path);
  // Values from an event script: a rectangle far off the board shows nothing, and no
  // picture is scaled to a size that could exhaust memory.
  width = std::clamp(width, 0, kMaxMovieSide);
  height = std::clamp(height, 0, kMaxMovieSide);
  movieRect_ = TRect::FromSize(std::clamp(left, -kMaxMovieSide, kMaxMovieSide),
                               std::clamp(top, -kMaxMovieSide, kMaxMovieSide), width, height);
  decoder->SetOutputSize(width, height);
  // Declared after the decoder: the sound reads from it until it is gone.
  std::unique_ptr<platform::MovieSound> sound = movies.startSound ? movies.startSound(*decoder) : nullptr;
  moviePlaying_ = true;
  RunMovie(*decoder, sound.get());
  sound.reset();
  Present();  // the movie is gone: the game picture shows again
}

std::unique_ptr<platform::MovieDecoder> TVesperDraw::OpenMovie(const std::string& path) {
  if (!movies.open) throw EDirectShowError(kUnableToUseDirectShow);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) throw EDirectShowError(kMovieNotFound);
  std::unique_ptr<platform::MovieDecoder> decoder = movies.open(path);
  if (!decoder) throw EDirectShowError(kMovieUnsupported);
  return decoder;
}

void TVesperDraw::RunMovie(platform::MovieDecoder& decoder, platform::MovieSound* sound) {
  // The movie covers the game picture without drawing on it: each picture is shown on
  // a copy, so the scene's board is as it was when the movie ends.
  const TVesperBoard game = screen_;
  TMovieFeed feed(decoder);
  uint32_t start = Elapsed();
  for (;;) {
    PumpMessages();
    HoldMovieInBackground(sound, start);
    const int64_t now = static_cast<int32_t>(Elapsed() - start);
    if (auto frame = feed.Due(now)) ShowMovieFrame(game, *frame);
    if (feed.Finished(now)) return;
    clock_.Sleep(feed.IdleMs(now));
  }
}

void TVesperDraw::ShowMovieFrame(const TVesperBoard& game, const platform::MovieFrame& frame) {
  if (!game.HasImage()) return;
  TVesperBoard shown = game;
  const size_t size = static_cast<size_t>(std::max(frame.Width, 0)) * static_cast<size_t>(std::max(frame.Height, 0));
  if (size > 0 && frame.Pixels.size() == size) {
    TVesperBoard picture(frame.Width, frame.Height);
    std::memcpy(picture.Row(0), frame.Pixels.data(), size * sizeof(uint16_t));
    shown.CopyFrom(movieRect_.left, movieRect_.top, picture.Bounds(), picture);
  }
  PresentBoard(shown);
}

// In the background the movie stands still, its sound too, and goes on where it was.
void TVesperDraw::HoldMovieInBackground(platform::MovieSound* sound, uint32_t& start) {
  if (CanShow()) return;
  const uint32_t pausedAt = Elapsed();
  if (sound) sound->SetPaused(true);
  while (!CanShow()) {
    display_.WaitEvent(100);
    PumpMessages();
  }
  if (sound) sound->SetPaused(false);
  start += Elapsed() - pausedAt;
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
