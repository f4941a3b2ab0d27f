#pragma once
// The state of the input devices, shared between the device layer (which writes it
// from window events or an input script) and its readers: the 10 ms input sampler on
// its own thread, and the display's key handling on the main thread.

#include <array>
#include <atomic>
#include <bitset>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

using KeySet = std::bitset<256>;

// Axes run from 0 to 65535 with the centre at 32767; buttons are numbered from 1 as
// the games count them (bit n - 1 of the mask is button n).
struct JoystickState {
  uint32_t x = 32767;
  uint32_t y = 32767;
  uint32_t buttons = 0;
};

struct JoystickRange {
  uint32_t xMin = 0, xMax = 65535, yMin = 0, yMax = 65535;
};

// A key that went down, with the Alt state at that moment: what the display's key
// handler sees (F4, F5, F12, Alt+Enter).
struct KeyPress {
  uint8_t key;
  bool alt;
};

class InputState {
 public:
  // Device side.
  void SetKey(uint8_t key, bool down);
  void ReleaseAllKeys();
  void SetActive(bool active) { active_.store(active); }
  void ConnectJoystick(std::optional<JoystickRange> range);
  void SetJoystick(const JoystickState& state);
  void SetJoystickButton(int button, bool down);  // button from 1
  void RequestClose() { closeRequested_.store(true); }
  // A run that goes on after one screen closed (the game list after a game).
  void ClearCloseRequest() { closeRequested_.store(false); }

  // Reader side.
  bool IsKeyDown(uint8_t key) const;
  // Keys down now or gone down since the previous call, so that a tap shorter than
  // the sampling period still counts once. Clears the went-down latch.
  KeySet SampleKeys();
  bool IsActive() const { return active_.load(); }
  std::optional<JoystickRange> JoystickRangeIfPresent() const;
  std::optional<JoystickState> ReadJoystick() const;
  std::vector<KeyPress> TakeKeyPresses();
  bool CloseRequested() const { return closeRequested_.load(); }

 private:
  static constexpr size_t kWords = 4;
  std::array<std::atomic<uint64_t>, kWords> down_{};
  std::array<std::atomic<uint64_t>, kWords> wentDown_{};
  std::atomic<bool> active_{true};
  std::atomic<bool> closeRequested_{false};

  mutable std::mutex mutex_;  // guards the members below
  std::optional<JoystickRange> joystickRange_;
  JoystickState joystick_;
  std::vector<KeyPress> presses_;
};

}  // namespace platform
