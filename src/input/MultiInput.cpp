#include "input/MultiInput.h"

#include <bit>
#include <exception>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/InputState.h"
#include "platform/Keys.h"

namespace {

constexpr uint32_t kSamplePeriodMs = 10;

constexpr TKeyTable MakeDefaultKeyTable() {
  TKeyTable table{};
  auto row = [&table](TGameButton button) -> auto& { return table[static_cast<int>(button)]; };
  row(TGameButton::Down) = {vk::Down, vk::Numpad(2), vk::Letter('J')};
  row(TGameButton::Left) = {vk::Left, vk::Numpad(4), vk::Letter('H')};
  row(TGameButton::Right) = {vk::Right, vk::Numpad(6), vk::Letter('L')};
  row(TGameButton::Up) = {vk::Up, vk::Numpad(8), vk::Letter('K')};
  // Slot 2 stays empty, as in the table the games were made with.
  row(TGameButton::Decision) = {vk::Space, vk::Return, 0, vk::Letter('Z')};
  row(TGameButton::Cancel) = {vk::Escape,      vk::Numpad(0),   vk::Insert,      vk::Letter('X'),
                              vk::Letter('C'), vk::Letter('V'), vk::Letter('B'), vk::Letter('N')};
  for (int n = 0; n <= 9; ++n) row(DigitButton(n)) = {vk::Numpad(n), vk::Digit(n)};
  row(TGameButton::Plus) = {vk::Add};
  row(TGameButton::Minus) = {vk::Subtract};
  row(TGameButton::Multiply) = {vk::Multiply};
  row(TGameButton::Divide) = {vk::Divide};
  row(TGameButton::Period) = {vk::Decimal};
  return table;
}

constexpr TKeyTable kDefaultKeyTable = MakeDefaultKeyTable();

// Up to three key codes; 0 marks an unused place.
using KeyList = std::array<uint8_t, 3>;

// Keys that give buttons even while Alt is held.
struct ModifierSource {
  TGameButton button;
  KeyList keys;
};
constexpr ModifierSource kModifierSources[] = {
    {TGameButton::MouseLeft, {vk::LButton}},
    {TGameButton::MouseRight, {vk::RButton}},
    {TGameButton::Shift, {vk::Shift, vk::LShift, vk::RShift}},
    {TGameButton::Ctrl, {vk::Control, vk::LControl, vk::RControl}},
};

// With Alt held the keyboard gives no buttons, so Alt+Enter and Alt+F4 do not act in
// the game.
constexpr KeyList kAltKeys = {vk::Menu, vk::LMenu, vk::RMenu};

constexpr uint32_t JoystickButton(int n) { return uint32_t{1} << (n - 1); }

constexpr TJoystickTable MakeDefaultJoystickTable() {
  TJoystickTable table{};
  table[static_cast<int>(TGameButton::Decision)] = JoystickButton(1) | JoystickButton(3);
  table[static_cast<int>(TGameButton::Cancel)] = JoystickButton(2);
  table[static_cast<int>(TGameButton::Shift)] = JoystickButton(4) | JoystickButton(5) | JoystickButton(6);
  return table;
}

constexpr TJoystickTable kDefaultJoystickTable = MakeDefaultJoystickTable();

bool IsAnyDown(const platform::KeySet& keys, const KeyList& list) {
  for (uint8_t key : list) {
    if (key != 0 && keys.test(key)) return true;
  }
  return false;
}

uint32_t KeyboardButtons(const TKeyTable& table, const platform::KeySet& keys) {
  uint32_t buttons = 0;
  for (int button = 0; button < kGameButtonCount; ++button) {
    for (uint32_t key : table[button]) {
      if (key != 0 && key < keys.size() && keys.test(key)) buttons |= uint32_t{1} << button;
    }
  }
  return buttons;
}

uint32_t ModifierButtons(const platform::KeySet& keys) {
  uint32_t buttons = 0;
  for (const auto& source : kModifierSources) {
    if (IsAnyDown(keys, source.keys)) buttons |= ButtonBit(source.button);
  }
  return buttons;
}

uint32_t KeyButtons(const TKeyTable& table, const platform::KeySet& keys, bool altDown) {
  return ModifierButtons(keys) | (altDown ? 0 : KeyboardButtons(table, keys));
}

platform::KeySet KeysStillDown(const platform::KeySet& pressed, const platform::InputState& devices) {
  platform::KeySet down;
  for (size_t key = 0; key < pressed.size(); ++key) {
    if (pressed.test(key) && devices.IsKeyDown(static_cast<uint8_t>(key))) down.set(key);
  }
  return down;
}

}  // namespace

const TKeyTable& TMultiInput::DefaultKeyTable() { return kDefaultKeyTable; }
const TJoystickTable& TMultiInput::DefaultJoystickTable() { return kDefaultJoystickTable; }

TMultiInput::TMultiInput(platform::InputState& devices, platform::Timers& timers)
    : devices_(devices), keyTable_(kDefaultKeyTable), joystickTable_(kDefaultJoystickTable) {
  MeasureJoystick();
  try {
    timer_ = timers.StartPeriodic(kSamplePeriodMs, [this] { Sample(); });
  } catch (const std::exception&) {
    // reported below, with the player's own message
  }
  if (!timer_) throw EGameError("Timer could not be found.");
}

TMultiInput::~TMultiInput() = default;

TKeyTable TMultiInput::KeyTable() const {
  std::lock_guard lock(bindingsMutex_);
  return keyTable_;
}

TJoystickTable TMultiInput::JoystickTable() const {
  std::lock_guard lock(bindingsMutex_);
  return joystickTable_;
}

void TMultiInput::SetBindings(const TKeyTable& keys, const TJoystickTable& joystick) {
  std::lock_guard lock(bindingsMutex_);
  keyTable_ = keys;
  joystickTable_ = joystick;
}

// Centre of the axis plus or minus a dead zone of a quarter of the half range.
void TMultiInput::MeasureJoystick() {
  auto range = devices_.JoystickRangeIfPresent();
  if (!range || !devices_.ReadJoystick()) return;
  auto thresholds = [](int64_t min, int64_t max) {
    int64_t centre = (max + min) / 2;
    int64_t deadZone = ((max - min) / 2) * 25 / 100;
    return AxisThresholds{centre - deadZone, centre + deadZone};
  };
  joystickX_ = thresholds(range->xMin, range->xMax);
  joystickY_ = thresholds(range->yMin, range->yMax);
  noJoystick_ = false;
}

void TMultiInput::Sample() {
  // Taken even in the background, so that a press from before the switch is not
  // reported on return.
  platform::KeySet pressed = devices_.SampleKeys();
  if (!devices_.IsActive()) {
    ClearEverything();
    return;
  }
  platform::KeySet down = KeysStillDown(pressed, devices_);
  bool altDown = IsAnyDown(down, kAltKeys);
  uint32_t previous = live_.load(std::memory_order_relaxed);
  std::lock_guard lock(bindingsMutex_);
  uint32_t live = JoystickButtons(joystickTable_) | KeyButtons(keyTable_, down, altDown);
  // A tap shorter than the sampling period is a press, though it is not down now.
  uint32_t seen = live | KeyButtons(keyTable_, pressed, altDown);
  // The trigger goes out before the live set, so a frame that sees a button held has
  // also seen it triggered, in this frame or an earlier one.
  pending_.fetch_or(seen & ~previous, std::memory_order_release);
  live_.store(live, std::memory_order_release);
}

void TMultiInput::ClearEverything() {
  for (auto* set : {&live_, &pending_, &held_, &triggered_, &repeated_}) set->store(0, std::memory_order_relaxed);
}

uint32_t TMultiInput::JoystickButtons(const TJoystickTable& table) const {
  if (noJoystick_) return 0;
  auto state = devices_.ReadJoystick();
  if (!state) return 0;
  uint32_t buttons = 0;
  auto setIf = [&buttons](bool condition, TGameButton button) {
    if (condition) buttons |= ButtonBit(button);
  };
  setIf(state->x < joystickX_.low, TGameButton::Left);
  setIf(state->x > joystickX_.high, TGameButton::Right);
  setIf(state->y < joystickY_.low, TGameButton::Up);
  setIf(state->y > joystickY_.high, TGameButton::Down);
  for (int button = 0; button < kGameButtonCount; ++button) {
    setIf(state->buttons & table[static_cast<size_t>(button)], static_cast<TGameButton>(button));
  }
  return buttons;
}

void TMultiInput::Poll() {
  held_.store(live_.load(std::memory_order_acquire), std::memory_order_relaxed);
  triggered_.store(pending_.exchange(0, std::memory_order_acq_rel), std::memory_order_relaxed);
  UpdateRepeat();
  UpdateDirection();
}

void TMultiInput::Flush() {
  Poll();
  Poll();
}

// Only the most recently pressed button repeats: on its first frame, on its 24th, then
// every 4 frames. Once released it repeats again only after a new press.
void TMultiInput::UpdateRepeat() {
  uint32_t triggered = Triggered();
  if (triggered != 0) {
    repeatCounter_ = 1;
    repeatButton_ = std::bit_width(triggered) - 1;
  }
  uint32_t repeated = 0;
  uint32_t repeatBit = uint32_t{1} << repeatButton_;
  if (repeatCounter_ > 0 && (Held() & repeatBit)) {
    bool fires = repeatCounter_ == 1 ||
                 (repeatCounter_ >= 6 * kRepeatPeriod && repeatCounter_ % kRepeatPeriod == 0);
    if (fires) repeated = repeatBit;
    ++repeatCounter_;
  }
  repeated_.store(repeated, std::memory_order_relaxed);
}

// On a diagonal the axis pressed last wins; opposite directions cancel.
void TMultiInput::UpdateDirection() {
  uint32_t held = Held();
  auto has = [held](TGameButton button) { return (held & ButtonBit(button)) ? 1 : 0; };
  int dy = has(TGameButton::Down) - has(TGameButton::Up);
  int dx = has(TGameButton::Right) - has(TGameButton::Left);
  if (dx != 0 && dy != 0) {
    if (lastSingleAxis_ == Axis::Vertical) {
      dy = 0;
    } else {
      dx = 0;
    }
  } else if (dx != 0) {
    lastSingleAxis_ = Axis::Horizontal;
  } else if (dy != 0) {
    lastSingleAxis_ = Axis::Vertical;
  }
  direction_ = dy > 0 ? 2 : dx < 0 ? 4 : dx > 0 ? 6 : dy < 0 ? 8 : 0;
}
