#pragma once
// The player's settings screen: F1 opens it over any scene, which stands still behind it
// until it closes. One window in the game's own system graphic and font lists the window
// scale, full screen, scaling, the two volumes and the keys of the main buttons; Left and
// Right change a value, Decision on a key row waits for the key or joystick button to
// bind, Cancel (or F1 again) closes. Every change takes effect at once and is written to
// the settings file.

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/VesperSheet.h"
#include "state/PlayerSettings.h"
#include "windows/GameWindows.h"

class TVesperDraw;
namespace platform {
class InputState;
}

// What a row of the screen shows and changes.
enum class TSettingsRow : uint8_t {
  WindowScale, FullScreen, Scaling, MusicVolume, SoundVolume,
  KeyUp, KeyDown, KeyLeft, KeyRight, KeyDecision, KeyCancel, KeyFastForward, KeyScreenshot, Close,
};
constexpr int32_t kSettingsRowCount = 14;

class TSettingsWindow : public TLcfWindow {
 public:
  TSettingsWindow(const TWindowContext& context, const TSettingsStore& settings)
      : TLcfWindow(context), settings_(settings) {}
  void Refresh() override;
  // The row that shows "press a key" instead of its keys; none when -1.
  int32_t waitingRow = -1;

 private:
  std::string ValueText(TSettingsRow row) const;
  const TSettingsStore& settings_;
};

struct TSettingsScreenLinks {
  TVesperDraw& draw;
  TMultiInput& input;
  platform::InputState& devices;  // the raw keys and joystick, for binding
  TLcfSystemGraphic& systemGraphic;
  TWindowServices& services;
  TSettingsStore& settings;
};

class TSettingsScreen {
 public:
  explicit TSettingsScreen(const TSettingsScreenLinks& links);

  bool IsOpen() const { return open_; }
  // Keeps the picture of the game to draw behind the window.
  void Open();
  void Close();
  // One frame while open: the game's own update does not run.
  void Update();
  void Draw();
  // A key that went down (from the window's key handling): while a row waits for a
  // binding, it becomes the binding. Returns whether the key was taken.
  bool KeyPressed(uint8_t key);
  bool WaitingForKey() const { return window_.waitingRow >= 0; }
  int32_t Cursor() const { return window_.CursorIndex(); }

 private:
  void ChangeValue(TSettingsRow row, int step);
  void StartWaiting(TSettingsRow row);
  void Bind(TSettingsRow row, uint8_t key);
  void BindJoystick(TSettingsRow row, uint32_t buttons);
  uint32_t JoystickButtonsDown() const;

  TSettingsScreenLinks links_;
  TSettingsWindow window_;
  TVesperBoard backdrop_;
  bool open_ = false;
  // After a binding, the buttons are not read until every one is let go, so the key
  // just bound does not act on the screen as well.
  bool waitRelease_ = false;
  uint32_t joystickAtStart_ = 0;  // the joystick buttons down when the wait began
};
