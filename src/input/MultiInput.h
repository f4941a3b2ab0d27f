#pragma once
// The game's buttons: keyboard, the first joystick and the two mouse buttons folded
// into 25 buttons. A 10 ms sampler on the timer thread records presses as they happen,
// so that a press shorter than a frame is never lost; once per frame the main loop
// takes a snapshot with Poll, and scenes read the snapshot.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {
class InputState;
class Timers;
class TimerHandle;
}  // namespace platform

// Bit numbers in a button set.
enum class TGameButton : uint8_t {
  Down, Left, Right, Up, Decision, Cancel, MouseLeft, MouseRight, Shift, Ctrl,
  Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  Plus, Minus, Multiply, Divide, Period,
};

constexpr int kGameButtonCount = 25;
constexpr int kKeySlotsPerButton = 8;

constexpr uint32_t ButtonBit(TGameButton button) { return uint32_t{1} << static_cast<unsigned>(button); }

constexpr TGameButton DigitButton(int n) {
  return static_cast<TGameButton>(static_cast<int>(TGameButton::Digit0) + n);
}

// Virtual-key codes per button, 0 for an empty slot.
using TKeyTable = std::array<std::array<uint32_t, kKeySlotsPerButton>, kGameButtonCount>;
// Joystick buttons per game button: bit n - 1 is joystick button n. The stick's axes
// always give the four directions.
using TJoystickTable = std::array<uint32_t, kGameButtonCount>;

class TMultiInput {
 public:
  // Reads the joystick's range and starts the sampler; raises "Timer could not be
  // found." when the timer cannot be started. Both references must outlive the object.
  TMultiInput(platform::InputState& devices, platform::Timers& timers);
  ~TMultiInput();
  TMultiInput(const TMultiInput&) = delete;
  TMultiInput& operator=(const TMultiInput&) = delete;

  // Once per frame on the main thread.
  void Poll();
  // Drops the presses made during a blocking animation.
  void Flush();

  uint32_t Held() const { return held_.load(std::memory_order_relaxed); }
  uint32_t Triggered() const { return triggered_.load(std::memory_order_relaxed); }
  uint32_t Repeated() const { return repeated_.load(std::memory_order_relaxed); }
  bool IsHeld(TGameButton button) const { return Held() & ButtonBit(button); }
  bool IsTriggered(TGameButton button) const { return Triggered() & ButtonBit(button); }
  bool IsRepeated(TGameButton button) const { return Repeated() & ButtonBit(button); }
  // 0 none, 2 down, 4 left, 6 right, 8 up.
  int Direction() const { return direction_; }

  TKeyTable KeyTable() const;
  TJoystickTable JoystickTable() const;
  // The player's own bindings; the sampler uses them from its next sample.
  void SetBindings(const TKeyTable& keys, const TJoystickTable& joystick);
  static const TKeyTable& DefaultKeyTable();
  static const TJoystickTable& DefaultJoystickTable();

 private:
  struct AxisThresholds {
    int64_t low = 0, high = 0;
  };

  void MeasureJoystick();
  void Sample();
  void ClearEverything();
  uint32_t JoystickButtons(const TJoystickTable& table) const;
  void UpdateRepeat();
  void UpdateDirection();

  static constexpr int kRepeatPeriod = 4;  // frames

  platform::InputState& devices_;
  mutable std::mutex bindingsMutex_;  // the sampler reads the tables on its own thread
  TKeyTable keyTable_;
  TJoystickTable joystickTable_;

  std::atomic<uint32_t> live_{0};      // written by the sampler only
  std::atomic<uint32_t> pending_{0};   // presses since the last Poll
  // Written by Poll and, while the application is in the background, by the sampler.
  std::atomic<uint32_t> held_{0};
  std::atomic<uint32_t> triggered_{0};
  std::atomic<uint32_t> repeated_{0};

  AxisThresholds joystickX_, joystickY_;
  bool noJoystick_ = true;

  int repeatButton_ = 0;
  int64_t repeatCounter_ = 0;  // wide enough that holding a key never overflows it
  enum class Axis { Vertical, Horizontal };
  Axis lastSingleAxis_ = Axis::Vertical;
  int direction_ = 0;

  // Last, so that the sampler stops before anything it touches goes away.
  std::unique_ptr<platform::TimerHandle> timer_;
};
