/*
 * Key state lives in four 64-bit atomic words (256 keys), so key writes and sampling take no lock;
 * a second set of words latches every up-to-down change until SampleKeys reads it. The joystick
 * state, its range and the queue of presses sit behind the mutex instead.
 */
#include "platform/InputState.h"

#include "platform/Keys.h"

namespace platform {

void InputState::SetKey(uint8_t key, bool down) {
  // Key 0x41 lands in word 1 (65 / 64) as bit 1 (65 % 64).
  uint64_t bit = uint64_t{1} << (key % 64);
  auto& word = down_[key / 64];
  if (down) {
    // fetch_or returns the word as it was, so a repeated down event for a held key neither latches
    // nor queues a second press.
    bool wasDown = word.fetch_or(bit) & bit;
    if (!wasDown) {
      wentDown_[key / 64].fetch_or(bit);
      std::lock_guard lock(mutex_);
      // Alt is read after its own bit is set, so a press of Alt itself is queued with alt true.
      presses_.push_back({key, IsKeyDown(vk::Menu)});
    }
  } else {
    // The went-down latch is left set, so a tap released before the next sample still shows once.
    word.fetch_and(~bit);
  }
}

void InputState::ReleaseAllKeys() {
  for (auto& word : down_) word.store(0);
}

bool InputState::IsKeyDown(uint8_t key) const {
  return (down_[key / 64].load() >> (key % 64)) & 1;
}

KeySet InputState::SampleKeys() {
  KeySet keys;
  for (size_t w = 0; w < kWords; ++w) {
    // exchange reads and clears the latch in one atomic step.
    uint64_t bits = down_[w].load() | wentDown_[w].exchange(0);
    for (size_t b = 0; b < 64; ++b) {
      if ((bits >> b) & 1) keys.set(w * 64 + b);
    }
  }
  return keys;
}

void InputState::ConnectJoystick(std::optional<JoystickRange> range) {
  std::lock_guard lock(mutex_);
  joystickRange_ = range;
  // Connecting or disconnecting recentres the axes and releases every button.
  joystick_ = JoystickState{};
}

void InputState::SetJoystick(const JoystickState& state) {
  std::lock_guard lock(mutex_);
  joystick_ = state;
}

void InputState::SetJoystickButton(int button, bool down) {
  // The mask holds 32 buttons; any other number is ignored.
  if (button < 1 || button > 32) return;
  std::lock_guard lock(mutex_);
  uint32_t bit = uint32_t{1} << (button - 1);
  joystick_.buttons = down ? (joystick_.buttons | bit) : (joystick_.buttons & ~bit);
}

std::optional<JoystickRange> InputState::JoystickRangeIfPresent() const {
  std::lock_guard lock(mutex_);
  return joystickRange_;
}

std::optional<JoystickState> InputState::ReadJoystick() const {
  std::lock_guard lock(mutex_);
  if (!joystickRange_) return std::nullopt;
  return joystick_;
}

std::vector<KeyPress> InputState::TakeKeyPresses() {
  std::lock_guard lock(mutex_);
  std::vector<KeyPress> out;
  // The swap hands over the queue and leaves it empty for the next presses.
  out.swap(presses_);
  return out;
}

}  // namespace platform
