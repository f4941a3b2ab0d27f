/*
 * Tests TMultiInput against a simulated clock and simulated devices. Start builds the reader. A
 * test then changes keys, joystick or focus on the devices, and Frame lets 10 simulated
 * milliseconds pass before Poll takes the frame's snapshot of held, triggered and repeated
 * buttons. Tests that use a joystick connect it before Start, because a joystick connected
 * afterwards is never read. The cases cover the default key table, tap and flush handling, repeat
 * timing, the direction rule, Alt, loss of focus, the joystick's dead zone, buttons and new
 * bindings, and how construction and destruction treat the periodic sampler.
 */
#include "input/MultiInput.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/InputState.h"
#include "platform/Keys.h"

namespace {

using B = TGameButton;

// Folds a list of buttons into one mask to compare with Held, Triggered or Repeated; an empty list
// gives 0.
constexpr uint32_t Bits(std::initializer_list<TGameButton> buttons) {
  uint32_t bits = 0;
  for (auto b : buttons) bits |= ButtonBit(b);
  return bits;
}

class MultiInputTest : public ::testing::Test {
 protected:
  // One sample of the devices, then the frame's snapshot.
  void Frame() {
    // Advancing the simulated clock is what lets the reader's periodic sampler run, as the
    // background and destruction tests show.
    clock.Sleep(10);
    input->Poll();
  }
  // Replaces any earlier reader, so loops that call Start per case begin from an empty state;
  // devices and clock outlive it as fixture members.
  void Start() { input = std::make_unique<TMultiInput>(devices, clock); }
  void Press(uint8_t key) { devices.SetKey(key, true); }
  void Release(uint8_t key) { devices.SetKey(key, false); }
  // Releases every key first, so the held set is exactly the list; an empty list leaves nothing
  // down.
  void HoldOnly(const std::vector<uint8_t>& keys) {
    devices.ReleaseAllKeys();
    for (uint8_t key : keys) Press(key);
  }

  // Also passed where the constructor takes its timer source, as the failing-timer test shows.
  platform::SimulatedClock clock;
  // Keyboard, mouse, joystick and focus state that the reader samples.
  platform::InputState devices;
  std::unique_ptr<TMultiInput> input;
};

// ---- key table ----

struct KeyRow {
  TGameButton button;
  // Up to 8 key codes per button; slots left out of an initializer stay 0.
  std::array<uint32_t, 8> keys;
};

// One row per game button. Decision's third slot is 0 to match a gap in the default table. Rows
// with no keys are buttons reached only through mouse, modifier or joystick input.
const KeyRow kDefaultRows[] = {
    {B::Down, {vk::Down, vk::Numpad(2), vk::Letter('J')}},
    {B::Left, {vk::Left, vk::Numpad(4), vk::Letter('H')}},
    {B::Right, {vk::Right, vk::Numpad(6), vk::Letter('L')}},
    {B::Up, {vk::Up, vk::Numpad(8), vk::Letter('K')}},
    {B::Decision, {vk::Space, vk::Return, 0, vk::Letter('Z')}},
    {B::Cancel, {vk::Escape, vk::Numpad(0), vk::Insert, vk::Letter('X'), vk::Letter('C'), vk::Letter('V'),
                 vk::Letter('B'), vk::Letter('N')}},
    {B::MouseLeft, {}},
    {B::MouseRight, {}},
    {B::Shift, {}},
    {B::Ctrl, {}},
    {B::Digit0, {vk::Numpad(0), vk::Digit(0)}},
    {B::Digit1, {vk::Numpad(1), vk::Digit(1)}},
    {B::Digit2, {vk::Numpad(2), vk::Digit(2)}},
    {B::Digit3, {vk::Numpad(3), vk::Digit(3)}},
    {B::Digit4, {vk::Numpad(4), vk::Digit(4)}},
    {B::Digit5, {vk::Numpad(5), vk::Digit(5)}},
    {B::Digit6, {vk::Numpad(6), vk::Digit(6)}},
    {B::Digit7, {vk::Numpad(7), vk::Digit(7)}},
    {B::Digit8, {vk::Numpad(8), vk::Digit(8)}},
    {B::Digit9, {vk::Numpad(9), vk::Digit(9)}},
    {B::Plus, {vk::Add}},
    {B::Minus, {vk::Subtract}},
    {B::Multiply, {vk::Multiply}},
    {B::Divide, {vk::Divide}},
    {B::Period, {vk::Decimal}},
};

TEST_F(MultiInputTest, DefaultKeyTableHoldsTheGamesKeys) {
  Start();
  // As many rows as buttons, so no button's default keys go unchecked.
  ASSERT_EQ(std::size(kDefaultRows), size_t{kGameButtonCount});
  for (const auto& row : kDefaultRows) {
    // Compares all 8 slots, zeros included, so a moved gap or an extra key fails.
    EXPECT_EQ(input->KeyTable()[static_cast<int>(row.button)], row.keys) << "button " << int(row.button);
  }
}

// Every key of the table, pressed alone, gives its buttons; a key in two rows (numeric
// pad 2 is Down and Digit2) gives both.
TEST_F(MultiInputTest, EachTableKeyGivesItsButtons) {
  Start();
  for (const auto& row : kDefaultRows) {
    for (uint32_t key : row.keys) {
      // A zero slot is empty, not a key.
      if (key == 0) continue;
      // Collects every button whose row lists this key: numeric pad 0, for example, gives Cancel
      // and Digit0.
      uint32_t expected = 0;
      for (const auto& other : kDefaultRows) {
        for (uint32_t k : other.keys) {
          if (k == key) expected |= ButtonBit(other.button);
        }
      }
      Press(static_cast<uint8_t>(key));
      Frame();
      EXPECT_EQ(input->Held(), expected) << "key " << key;
      EXPECT_TRUE(input->IsHeld(row.button)) << "key " << key;
      Release(static_cast<uint8_t>(key));
      Frame();
      // The release frame leaves nothing held, so each key starts from a clean state.
      EXPECT_EQ(input->Held(), 0u);
    }
  }
}

TEST_F(MultiInputTest, ModifierAndMouseKeys) {
  struct Case {
    uint8_t key;
    TGameButton button;
  };
  // Mouse buttons and the generic, left and right codes of Shift and Control each give only their
  // own button.
  const Case cases[] = {
      {vk::LButton, B::MouseLeft}, {vk::RButton, B::MouseRight}, {vk::Shift, B::Shift},
      {vk::LShift, B::Shift},      {vk::RShift, B::Shift},       {vk::Control, B::Ctrl},
      {vk::LControl, B::Ctrl},     {vk::RControl, B::Ctrl},
  };
  Start();
  for (const auto& c : cases) {
    Press(c.key);
    Frame();
    EXPECT_EQ(input->Held(), ButtonBit(c.button)) << "key " << int(c.key);
    Release(c.key);
    Frame();
  }
}

// ---- presses between frames ----

TEST_F(MultiInputTest, TapBetweenFramesIsTriggeredButNotHeld) {
  struct Case {
    const char* name;
    bool sampledWhileDown;  // the tap spans a sample, or falls between two
  };
  // The tap either falls between samples or lasts 10 ms so that a sample sees it down; both ways
  // the frame shows a trigger and no hold.
  for (const Case& c : {Case{"between samples", false}, Case{"across a sample", true}}) {
    Start();
    // A first frame, so the press lands after a snapshot.
    Frame();
    Press(vk::Return);
    if (c.sampledWhileDown) clock.Sleep(10);
    Release(vk::Return);
    Frame();
    EXPECT_TRUE(input->IsTriggered(B::Decision)) << c.name;
    EXPECT_FALSE(input->IsHeld(B::Decision)) << c.name;
    // A trigger lasts for one frame only.
    Frame();
    EXPECT_EQ(input->Triggered(), 0u) << c.name;
  }
}

TEST_F(MultiInputTest, FlushDropsPressesButKeepsHeldKeys) {
  Start();
  Press(vk::Space);
  // 30 ms lets the sampler see Space down several times before the flush, with no Poll in between.
  clock.Sleep(30);
  input->Flush();
  EXPECT_EQ(input->Triggered(), 0u);
  EXPECT_EQ(input->Repeated(), 0u);
  // The hold survives Flush even though Poll is never called.
  EXPECT_TRUE(input->IsHeld(B::Decision));
}

// ---- key repeat ----

std::vector<int> FramesWhere(const std::vector<uint32_t>& perFrame, TGameButton button) {
  // Gives the 1-based numbers of the frames whose mask has the button: masks {bit, 0, bit} give
  // {1, 3}.
  std::vector<int> frames;
  for (size_t i = 0; i < perFrame.size(); ++i) {
    if (perFrame[i] & ButtonBit(button)) frames.push_back(static_cast<int>(i) + 1);
  }
  return frames;
}

TEST_F(MultiInputTest, HeldDecisionRepeatsOnFrames1And24ThenEvery4) {
  Start();
  Press(vk::Letter('Z'));
  std::vector<uint32_t> repeated, triggered;
  for (int frame = 1; frame <= 40; ++frame) {
    Frame();
    repeated.push_back(input->Repeated());
    triggered.push_back(input->Triggered());
  }
  // A held button repeats on its first frame, again on frame 24, then every 4th frame.
  EXPECT_EQ(FramesWhere(repeated, B::Decision), (std::vector<int>{1, 24, 28, 32, 36, 40}));
  // The trigger appears only on the frame the press is first seen.
  EXPECT_EQ(FramesWhere(triggered, B::Decision), (std::vector<int>{1}));
}

TEST_F(MultiInputTest, OnlyTheLatestPressRepeatsAndAReleasedOneDoesNotResume) {
  Start();
  Press(vk::Left);
  // Five frames of Left first, so Up is the later press.
  for (int i = 0; i < 5; ++i) Frame();
  Press(vk::Up);
  Frame();
  EXPECT_EQ(input->Repeated(), ButtonBit(B::Up));
  Frame();
  // The frame after a new press has no repeat, in line with the 24-frame delay.
  EXPECT_EQ(input->Repeated(), 0u);
  Release(vk::Up);
  // 40 frames run past frame 24 and several 4-frame steps after it, so a resumed Left repeat would
  // show.
  for (int i = 0; i < 40; ++i) {
    Frame();
    ASSERT_EQ(input->Repeated(), 0u) << "Left still held, but it was not the last press";
  }
}

TEST_F(MultiInputTest, SimultaneousPressesRepeatTheHighestButton) {
  Start();
  Press(vk::Down);
  Press(vk::Escape);
  Frame();
  // Both presses show as triggered, but only Cancel repeats, not Down.
  EXPECT_EQ(input->Triggered(), Bits({B::Down, B::Cancel}));
  EXPECT_EQ(input->Repeated(), ButtonBit(B::Cancel));
}

// ---- direction ----

TEST_F(MultiInputTest, DirectionFollowsTheAxisPressedLast) {
  struct Case {
    const char* name;
    std::vector<std::vector<uint8_t>> heldPerFrame;
    std::vector<int> directions;
  };
  // Direction reads 2 for down, 4 left, 6 right, 8 up and 0 for none. With both axes held, the
  // axis pressed last wins. Opposite keys on one axis cancel. When both axes arrive in the same
  // frame, the horizontal one wins.
  const Case cases[] = {
      {"single directions", {{vk::Down}, {vk::Left}, {vk::Right}, {vk::Up}, {}}, {2, 4, 6, 8, 0}},
      {"left, add up, release up", {{vk::Left}, {vk::Left, vk::Up}, {vk::Left}}, {4, 8, 4}},
      {"up, add left", {{vk::Up}, {vk::Up, vk::Left}}, {8, 4}},
      {"up and down cancel", {{vk::Up, vk::Down}, {vk::Up, vk::Down, vk::Right}}, {0, 6}},
      {"left and right cancel", {{vk::Left, vk::Right}, {vk::Left, vk::Right, vk::Down}}, {0, 2}},
      {"diagonal from nothing is horizontal", {{vk::Down, vk::Right}}, {6}},
  };
  for (const auto& c : cases) {
    // A fresh reader per case, so an earlier case's presses can't decide which axis was last.
    Start();
    std::vector<int> directions;
    for (const auto& held : c.heldPerFrame) {
      // Each inner list is the whole held set for one frame.
      HoldOnly(held);
      Frame();
      directions.push_back(input->Direction());
    }
    EXPECT_EQ(directions, c.directions) << c.name;
  }
}

// ---- Alt ----

TEST_F(MultiInputTest, AltSilencesOnlyTheKeyboard) {
  // Connected before any Start in the loop, so every reader sees the joystick.
  devices.ConnectJoystick(platform::JoystickRange{});
  for (uint8_t alt : {vk::Menu, vk::LMenu, vk::RMenu}) {
    Start();
    // With Alt down, the keyboard's Return, Left and 1 drop out, while the mouse, Shift, Control
    // and joystick button 2 (Cancel) still count.
    HoldOnly({alt, vk::Return, vk::Left, vk::Digit(1), vk::LButton, vk::RButton, vk::LShift, vk::RControl});
    devices.SetJoystickButton(2, true);
    Frame();
    EXPECT_EQ(input->Held(), Bits({B::MouseLeft, B::MouseRight, B::Shift, B::Ctrl, B::Cancel})) << int(alt);
    Release(alt);
    Frame();
    // Return stayed down through Alt and is reported as triggered once Alt is let go.
    EXPECT_TRUE(input->IsTriggered(B::Decision)) << "keys held through Alt count once it is let go";
  }
}

// Only an Alt that is down at the sample silences the keyboard; a quick tap of it must
// not make a held Enter look pressed again.
TEST_F(MultiInputTest, AltTappedBetweenSamplesKeepsHeldKeys) {
  Start();
  Press(vk::Return);
  Frame();
  // Alt goes down and up with no sample in between.
  Press(vk::Menu);
  Release(vk::Menu);
  Frame();
  Frame();
  EXPECT_TRUE(input->IsHeld(B::Decision));
  // Return stays held and is not triggered a second time.
  EXPECT_EQ(input->Triggered(), 0u);
}

// ---- background ----

TEST_F(MultiInputTest, BackgroundEmptiesEverySetAndHeldKeysCountAgainOnReturn) {
  Start();
  Press(vk::Return);
  Press(vk::Left);
  Frame();
  ASSERT_NE(input->Held(), 0u);

  devices.SetActive(false);
  // No Poll here: the sleep alone lets the sampler empty the snapshots.
  clock.Sleep(10);
  // the sampler empties the snapshots before the next frame's poll
  EXPECT_EQ(input->Held(), 0u);
  EXPECT_EQ(input->Triggered(), 0u);
  EXPECT_EQ(input->Repeated(), 0u);
  // Escape goes down while the window is inactive.
  Press(vk::Escape);
  Frame();
  // Every set stays empty and Direction is 0 while inactive, even with Escape down.
  EXPECT_EQ(input->Held() | input->Triggered() | input->Repeated(), 0u);
  EXPECT_EQ(input->Direction(), 0);

  // Escape is released before focus returns, so it never counts.
  Release(vk::Escape);
  devices.SetActive(true);
  Frame();
  // Keys still down from before the loss of focus count as fresh presses on return.
  EXPECT_EQ(input->Triggered(), Bits({B::Decision, B::Left}));
  // Of the two new presses, Decision repeats and Left does not.
  EXPECT_EQ(input->Repeated(), ButtonBit(B::Decision));
}

// ---- joystick ----

TEST_F(MultiInputTest, JoystickAxesUseADeadZoneOfAQuarter) {
  struct Case {
    platform::JoystickRange range;
    uint32_t x, y;
    uint32_t expected;
  };
  const platform::JoystickRange full{};  // 0..65535: thresholds 24576 and 40958
  const platform::JoystickRange small{0, 255, 100, 200};  // x 96..158, y 138..162
  // The edges are 24575 left and 24576 centre, 40958 centre and 40959 right, and the same for y
  // with up and down. Both bounds sit 8191 from 32767, about a quarter of 65535 in all. The small
  // range gives x 127 ± 31 and y 150 ± 12.
  const Case cases[] = {
      {full, 32767, 32767, 0},
      {full, 24575, 32767, Bits({B::Left})},
      {full, 24576, 32767, 0},
      {full, 40958, 32767, 0},
      {full, 40959, 32767, Bits({B::Right})},
      {full, 32767, 24575, Bits({B::Up})},
      {full, 32767, 24576, 0},
      {full, 32767, 40958, 0},
      {full, 32767, 40959, Bits({B::Down})},
      {full, 0, 65535, Bits({B::Left, B::Down})},
      {small, 95, 163, Bits({B::Left, B::Down})},
      {small, 96, 162, 0},
      {small, 159, 137, Bits({B::Right, B::Up})},
  };
  for (const auto& c : cases) {
    // The range is set before Start for each case, so each reader is built with that case's range.
    devices.ConnectJoystick(c.range);
    Start();
    devices.SetJoystick({c.x, c.y, 0});
    Frame();
    EXPECT_EQ(input->Held(), c.expected) << "x " << c.x << " y " << c.y;
  }
}

TEST_F(MultiInputTest, JoystickButtons) {
  // Indexed by joystick button number: buttons 1 and 3 give Decision, 2 gives Cancel, 4 to 6 give
  // Shift, and 7 gives nothing.
  const uint32_t expected[] = {
      0,  // unused: buttons count from 1
      ButtonBit(B::Decision), ButtonBit(B::Cancel), ButtonBit(B::Decision),
      ButtonBit(B::Shift),    ButtonBit(B::Shift),  ButtonBit(B::Shift),
      0,
  };
  devices.ConnectJoystick(platform::JoystickRange{});
  Start();
  for (int button = 1; button <= 7; ++button) {
    devices.SetJoystickButton(button, true);
    Frame();
    EXPECT_EQ(input->Held(), expected[button]) << "button " << button;
    devices.SetJoystickButton(button, false);
    Frame();
  }
}

// The player's own bindings replace the tables whole: the old keys and buttons stop.
TEST_F(MultiInputTest, NewBindingsTakeEffectAtTheNextSample) {
  devices.ConnectJoystick(platform::JoystickRange{});
  Start();
  // Both tables start empty, so every other button loses its keys and joystick buttons.
  TKeyTable keys{};
  keys[static_cast<int>(B::Decision)] = {vk::Letter('Q')};
  TJoystickTable joystick{};
  // Bit n-1 selects joystick button n, so 1u << 6 is button 7.
  joystick[static_cast<int>(B::Cancel)] = 1u << 6;  // button 7
  input->SetBindings(keys, joystick);
  EXPECT_EQ(input->KeyTable(), keys);
  EXPECT_EQ(input->JoystickTable(), joystick);
  // Q now gives Decision and Return nothing. Joystick button 7 gives Cancel, and button 2 no
  // longer does.
  const struct {
    uint8_t key;
    int joystickButton;
    uint32_t held;
  } cases[] = {
      {vk::Letter('Q'), 0, ButtonBit(B::Decision)}, {vk::Return, 0, 0}, {0, 7, ButtonBit(B::Cancel)}, {0, 2, 0},
  };
  for (const auto& c : cases) {
    if (c.key) Press(c.key);
    if (c.joystickButton) devices.SetJoystickButton(c.joystickButton, true);
    Frame();
    EXPECT_EQ(input->Held(), c.held) << int(c.key) << " " << c.joystickButton;
    if (c.key) Release(c.key);
    if (c.joystickButton) devices.SetJoystickButton(c.joystickButton, false);
    Frame();
  }
}

TEST_F(MultiInputTest, JoystickMissingAtStartIsNeverRead) {
  Start();
  // Connected only after the reader was built, so even a full deflection with a button down gives
  // nothing.
  devices.ConnectJoystick(platform::JoystickRange{});
  devices.SetJoystick({0, 0, 1});
  Frame();
  EXPECT_EQ(input->Held(), 0u);
}

// ---- timer ----

class FailingTimers : public platform::Timers {
 public:
  // A timer source that either throws or returns no handle, the two ways that starting the sampler
  // can fail.
  explicit FailingTimers(bool throws) : throws_(throws) {}
  std::unique_ptr<platform::TimerHandle> StartPeriodic(uint32_t, std::function<void()>) override {
    if (throws_) throw std::runtime_error("no thread");
    return nullptr;
  }

 private:
  bool throws_;
};

TEST_F(MultiInputTest, TimerThatCannotStartRaisesTheGameError) {
  // Both ways of failing must give the same EGameError and message.
  for (bool throws : {false, true}) {
    FailingTimers timers(throws);
    try {
      // Construction must throw; reaching the next line records a failure.
      TMultiInput failing(devices, timers);
      ADD_FAILURE() << "no error";
    } catch (const EGameError& e) {
      EXPECT_STREQ(e.what(), "Timer could not be found.");
    }
  }
}

TEST_F(MultiInputTest, DestructionStopsTheSampler) {
  Start();
  // The reader is destroyed while the clock goes on running.
  input.reset();
  Press(vk::Return);
  clock.Sleep(50);  // would sample into a freed object if the timer still ran
  // Passes if the sleep completes after the reader is gone.
  SUCCEED();
}

}  // namespace
