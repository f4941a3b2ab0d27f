#pragma once
// The display component: owns the 320 x 240 screen board, shows it in a window or full
// screen, keeps the game at a fixed frame rate against the millisecond clock, tells
// the main loop when it is too late to draw, and handles F4, Alt+Enter, F5 and F12.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "graphics/VesperSheet.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/InputState.h"
#include "platform/MainThread.h"
#include "platform/MovieDecoder.h"

// Raised by the message pump once the window has been closed: ends the program quietly.
class EVesperDrawAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "EVesperDrawAbort"; }
};

// Unwinds the running frame back to the idle hook; the next main-loop entry resets the game.
class EVesperDrawReset : public std::exception {
 public:
  const char* what() const noexcept override { return "EVesperDrawReset"; }
};

enum TScreenMode { smWindow = 0, smFullScreen = 1 };

// Observers for headless runs and tests: every presented picture, and the end of every
// frame (frames are counted from 1, one per WaitFrame).
struct TVesperDrawHooks {
  std::function<void(const TVesperBoard& screen)> presented;
  std::function<void(uint64_t frame)> frameEnded;
};

// What movies play on: a decoder for a file, and the mixer for its sound.
struct TMovieServices {
  platform::MovieOpener open;              // none: no movie can play ("Unable to use DirectShow")
  platform::MovieSoundStarter startSound;  // none: movies play without sound
};

class TVesperDraw {
 public:
  static constexpr int kScreenWidth = 320;
  static constexpr int kScreenHeight = 240;

  TVesperDraw(platform::Clock& clock, platform::Display& display, platform::InputState& input);

  // Properties, with the component's own defaults.
  int FrameRate() const { return frameRate_; }
  void SetFrameRate(int rate);
  int MaxLag() const { return maxLag_; }
  void SetMaxLag(int lag) { maxLag_ = lag < 2 ? 1 : lag; }
  TScreenMode ScreenMode() const { return screenMode_; }
  void SetScreenMode(TScreenMode mode);
  bool ScreenZoom() const { return screenZoom_; }
  void SetScreenZoom(bool zoom);
  // The zoomed window's scale: 1 to 6, or 0 for the largest whole scale that fits the
  // desktop. F5 toggles between it and the plain size (twice the size when it is 1).
  int WindowScale() const { return windowScale_; }
  void SetWindowScale(int scale);
  // The scale the window has now.
  int ShownScale();
  bool LowResolution() const { return lowResolution_; }
  void SetLowResolution(bool low);
  bool useMovie = true;
  std::function<void()> onMain;
  std::function<void()> onModeChange;
  // Every other key that goes down while the game runs (the player's own keys).
  std::function<void(uint8_t key)> onOtherKey;
  TVesperDrawHooks hooks;
  TMovieServices movies;
  // Treat the application as always active (tests under a window system with no focus).
  bool alwaysActive = false;
  // On the real clock the wait for the next frame sleeps until it is due (or work for
  // the main thread arrives) instead of in steps of a millisecond. A simulated clock
  // keeps the steps, which its timers and replays are timed by.
  bool sleepUntilDue = false;
  // Where the timers tick inside the clock's sleeps (the page has one thread), nothing
  // can post work while the main thread waits, and only a sleep of the clock lets those
  // timers and the browser run: the wait for a frame is then such a sleep.
  bool waitOnClock = false;

  // Once, after the properties are set: shows the window or goes full screen.
  void Initialize();
  // The close query: after it the board is gone and Present does nothing.
  void Shutdown();

  uint32_t Elapsed();
  int Lag();
  void Resync();
  void WaitFrame();
  void Present();
  void PumpMessages();
  [[noreturn]] void RequestReset();
  // Asks the window to close, as its close button does: the next pump ends the run.
  void PostClose() {
    closedByGame_ = true;
    input_.RequestClose();
  }
  // Whether the game itself asked to close (its title's quit), not the window or a limit.
  bool ClosedByGame() const { return closedByGame_; }
  void ToggleScreenMode();
  // Plays a movie over the game picture in a board rectangle and returns when it has
  // ended. It stands still while the program is in the background; messages are
  // pumped throughout, so F4, F5, F12 and closing the window work as in the game.
  // A missing or undecodable file raises EDirectShowError.
  void PlayMovie(const std::string& path, int left, int top, int width, int height);
  bool MoviePlaying() const { return moviePlaying_; }
  const TRect& MovieRect() const { return movieRect_; }
  int FramesPerSecond() const { return framesPerSecond_; }
  // Runs the main routine once (the application's idle hook): never re-entered; a reset
  // request that escapes it is swallowed so that the next call starts a fresh game.
  void Idle();
  bool InMain() const { return inMain_; }

  TVesperBoard& Screen() { return screen_; }
  // Work for the main thread, run by every message pump.
  platform::MainThreadQueue& MainQueue() { return mainQueue_; }
  platform::MainThreadTimers& MainTimers() { return mainTimers_; }
  const platform::Rect& DisplayRect() const { return displayRect_; }
  uint64_t FrameNumber() const { return frameNumber_; }
  // Pictures handed to the display, and those left out because the display already
  // shows them.
  uint64_t DisplayPresents() const { return displayPresents_; }
  uint64_t UnchangedPresents() const { return unchangedPresents_; }

 private:
  double FrameDue() const { return count_ * frameLength_; }
  // Waits a little toward the frame's due time: a millisecond, or all of it.
  void WaitTowardFrame();
  int64_t SinceBase();
  void ApplyScreenMode();
  int FittingScale();
  // False when the window system gave no full screen.
  bool ShowFullScreenMode();
  void HandleKey(const platform::KeyPress& press);
  bool CanShow();
  void PresentBoard(const TVesperBoard& board);
  std::unique_ptr<platform::MovieDecoder> OpenMovie(const std::string& path);
  void RunMovie(platform::MovieDecoder& decoder, platform::MovieSound* sound);
  void ShowMovieFrame(const TVesperBoard& game, const platform::MovieFrame& frame);
  void HoldMovieInBackground(platform::MovieSound* sound, uint32_t& start);

  platform::Clock& clock_;
  platform::Display& display_;
  platform::InputState& input_;
  TVesperBoard screen_;
  platform::MainThreadQueue mainQueue_;
  platform::MainThreadTimers mainTimers_{clock_};

  int frameRate_ = 20;
  double frameLength_ = 50.0;
  int maxLag_ = 4;
  TScreenMode screenMode_ = smFullScreen;
  bool screenZoom_ = false;
  int windowScale_ = 2;
  bool lowResolution_ = true;
  bool initialized_ = false;
  bool inMain_ = false;
  bool moviePlaying_ = false;
  TRect movieRect_;

  uint32_t start_ = 0;
  uint32_t base_ = 0;  // milliseconds since start
  int count_ = 0;
  platform::Rect displayRect_{0, 0, kScreenWidth, kScreenHeight};

  uint32_t lastSecond_ = 0;
  int presentedThisSecond_ = 0;
  int framesPerSecond_ = 0;
  uint64_t frameNumber_ = 0;
  bool closedByGame_ = false;
  // What the display shows now, to leave out presenting the same picture again.
  TVesperBoard shown_;
  platform::Rect shownRect_;
  bool shownValid_ = false;
  uint64_t displayPresents_ = 0, unchangedPresents_ = 0;
};
