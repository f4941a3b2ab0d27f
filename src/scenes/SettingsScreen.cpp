/*
 * Draws and runs the settings screen. TSettingsWindow shows one row per TSettingsRow from the
 * kRows table and reads every value from the settings store. TSettingsScreen opens the window over
 * a kept copy of the scene's picture and steps values with Left, Right and Decision. Keyboard
 * bindings arrive through KeyPressed from the main form, and joystick bindings are polled in
 * Update. Every change goes through TSettingsStore::Change, followed by a Refresh so the window
 * shows it.
 */
#include "scenes/SettingsScreen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/InputState.h"
#include "platform/KeyNames.h"

namespace {

constexpr int32_t kValueLeft = 120;
constexpr size_t kValueCharacters = 31;  // what fits right of the labels
constexpr int kVolumeStep = 10;
// ChangeValue cycles through this list, wrapping both ways, so Fit lies between 6x and 1x.
constexpr std::array<int, 7> kScales = {1, 2, 3, 4, 5, 6, kFitScale};

// At most one of button and playerKey is set. Value rows and Close have neither.
struct RowInfo {
  TSettingsRow row;
  const char* label;
  std::optional<TGameButton> button;    // a game button's keys
  std::optional<TPlayerKey> playerKey;  // one of the player's own keys
};

// Info indexes this table by the row's enum value, so the entries must stay in TSettingsRow order.
constexpr RowInfo kRows[kSettingsRowCount] = {
    {TSettingsRow::WindowScale, "Window scale", {}, {}},
    {TSettingsRow::FullScreen, "Full screen", {}, {}},
    {TSettingsRow::Scaling, "Scaling", {}, {}},
    {TSettingsRow::MusicVolume, "Music volume", {}, {}},
    {TSettingsRow::SoundVolume, "Sound volume", {}, {}},
    {TSettingsRow::KeyUp, "Up", TGameButton::Up, {}},
    {TSettingsRow::KeyDown, "Down", TGameButton::Down, {}},
    {TSettingsRow::KeyLeft, "Left", TGameButton::Left, {}},
    {TSettingsRow::KeyRight, "Right", TGameButton::Right, {}},
    {TSettingsRow::KeyDecision, "Decision", TGameButton::Decision, {}},
    {TSettingsRow::KeyCancel, "Cancel", TGameButton::Cancel, {}},
    {TSettingsRow::KeyFastForward, "Fast-forward", {}, TPlayerKey::FastForward},
    {TSettingsRow::KeyScreenshot, "Screenshot", {}, TPlayerKey::Screenshot},
    {TSettingsRow::Close, "Close", {}, {}},
};

const RowInfo& Info(TSettingsRow row) { return kRows[static_cast<size_t>(row)]; }
bool IsBindingRow(TSettingsRow row) { return Info(row).button || Info(row).playerKey; }
size_t Index(TGameButton button) { return static_cast<size_t>(button); }

std::string KeysText(const std::array<uint32_t, kKeySlotsPerButton>& keys, uint32_t joystick) {
  std::string text;
  for (uint32_t key : keys) {
    // Slot value 0 means an empty slot. Values above 255 cannot be passed to KeyName as a byte.
    if (key == 0 || key > 255) continue;
    text += (text.empty() ? "" : ", ") + platform::KeyName(static_cast<uint8_t>(key));
  }
  if (joystick != 0) {
    text += text.empty() ? "pad" : "  pad";
    // Bit n-1 is pad button n. For example, mask 0b101 with key Z gives "Z  pad 1 3".
    for (int button = 1; button <= 32; ++button) {
      if (joystick & (uint32_t{1} << (button - 1))) text += " " + std::to_string(button);
    }
  }
  return text.empty() ? std::string("-") : text;
}

std::string Shortened(std::string text) {
  // Too-long text keeps its first 29 characters plus "..", which fills exactly the 31 that fit.
  if (text.size() > kValueCharacters) text = text.substr(0, kValueCharacters - 2) + "..";
  return text;
}

}  // namespace

// ---- window -------------------------------------------------------------------------

std::string TSettingsWindow::ValueText(TSettingsRow row) const {
  const TPlayerSettings& s = settings_.Run();
  const RowInfo& info = Info(row);
  // This check comes before the key lookups, so a row waiting for a binding shows the prompt
  // instead of its keys.
  if (static_cast<int32_t>(row) == waitingRow) return "press a key, or F1";
  if (info.button) return KeysText(s.keys[Index(*info.button)], s.joystick[Index(*info.button)]);
  if (info.playerKey) return platform::KeyName(s.PlayerKey(*info.playerKey));
  switch (row) {
    case TSettingsRow::WindowScale:
      return s.windowScale == kFitScale ? std::string("< Fit >") : "< " + std::to_string(s.windowScale) + "x >";
    case TSettingsRow::FullScreen:
      return s.fullScreen ? "< On >" : "< Off >";
    case TSettingsRow::Scaling:
      return s.scaling == TScaling::Smooth ? "< Smooth >" : "< Sharp >";
    case TSettingsRow::MusicVolume:
      return "< " + std::to_string(s.musicVolume) + "% >";
    case TSettingsRow::SoundVolume:
      return "< " + std::to_string(s.soundVolume) + "% >";
    // Close has no value column.
    default:
      return {};
  }
}

void TSettingsWindow::Refresh() {
  TLcfWindow::Refresh();
  for (int32_t index = 0; index < kSettingsRowCount; ++index) {
    const auto row = static_cast<TSettingsRow>(index);
    // Rows are 16 pixels apart from y = 8, so the last row, Close, sits at y = 216.
    const int32_t y = 16 * index + 8;
    DrawText(8, y, true, 0, Info(row).label);
    DrawText(kValueLeft, y, true, 0, Shortened(ValueText(row)));
  }
}

// ---- screen -------------------------------------------------------------------------

TSettingsScreen::TSettingsScreen(const TSettingsScreenLinks& links)
    : links_(links),
      window_({links.draw.Screen(), links.input, links.systemGraphic, links.services}, links.settings) {}

void TSettingsScreen::Open() {
  backdrop_ = links_.draw.Screen();
  window_.Setup(0, 0, TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight, false);
  window_.itemCount = kSettingsRowCount;
  // No row waits on opening, even if the screen was last closed in the middle of a binding.
  window_.waitingRow = -1;
  window_.SetCursor(0);
  window_.SetCursorActive(true);
  window_.Refresh();
  open_ = true;
  // A button held while F1 went down must not act on the screen.
  waitRelease_ = true;
}

void TSettingsScreen::Close() {
  window_.Close();
  window_.waitingRow = -1;
  open_ = false;
  // The scene stood still: its picture comes back as it was.
  if (backdrop_.HasImage()) links_.draw.Screen() = backdrop_;
}

void TSettingsScreen::Update() {
  if (!open_) return;
  window_.Update();
  if (waitRelease_) {
    // The frame on which every button is found released still returns, so input is read from the
    // next frame on.
    waitRelease_ = links_.input.Held() != 0;
    return;
  }
  const auto row = static_cast<TSettingsRow>(window_.CursorIndex());
  if (WaitingForKey()) {
    // Only buttons that went down after the wait began count. The expression pressed & (~pressed +
    // 1) keeps the lowest set bit; for example, 0b0110 gives 0b0010, which is pad button 2. Only
    // game-button rows take a joystick button.
    const uint32_t pressed = JoystickButtonsDown() & ~joystickAtStart_;
    if (pressed != 0 && Info(row).button) BindJoystick(row, pressed & (~pressed + 1));
    // While a row waits, the game buttons do nothing; a keyboard key ends the wait through
    // KeyPressed.
    return;
  }
  TMultiInput& input = links_.input;
  // Cancel is tested before Decision, so a frame with both closes the screen.
  if (input.IsTriggered(TGameButton::Cancel)) {
    links_.services.PlaySound(TSystemSound::Cancel);
    Close();
  } else if (input.IsTriggered(TGameButton::Decision)) {
    if (row == TSettingsRow::Close) {
      links_.services.PlaySound(TSystemSound::Decision);
      Close();
    } else if (IsBindingRow(row)) {
      StartWaiting(row);
    } else {
      // Decision on a value row steps it forward, as Right does.
      ChangeValue(row, 1);
    }
  } else if (input.IsRepeated(TGameButton::Right) && !IsBindingRow(row) && row != TSettingsRow::Close) {
    ChangeValue(row, 1);
  } else if (input.IsRepeated(TGameButton::Left) && !IsBindingRow(row) && row != TSettingsRow::Close) {
    ChangeValue(row, -1);
  }
}

void TSettingsScreen::Draw() {
  if (!open_) return;
  TVesperBoard& screen = links_.draw.Screen();
  // The kept picture is laid down each frame, so the window draws over the frozen scene and not
  // over its own last frame.
  if (backdrop_.HasImage()) screen = backdrop_;
  // Over a scene faded to black the window still shows, at full brightness.
  const int32_t brightness = screen.brightness;
  // The brightness is set back after drawing, so the scene's own fade is left as it was.
  screen.brightness = 100;
  window_.Draw();
  screen.brightness = brightness;
}

void TSettingsScreen::ChangeValue(TSettingsRow row, int step) {
  links_.services.PlaySound(TSystemSound::Cursor);
  TSettingsStore& settings = links_.settings;
  switch (row) {
    case TSettingsRow::WindowScale: {
      // The double modulo turns C++'s negative remainder into a wrap. From 1x (at 0) with step -1:
      // (-1 % 7 + 7) % 7 = 6, which is Fit. A scale not in the list gives at = 7; step 1 then
      // lands on index 1, which is 2x.
      const auto at = std::find(kScales.begin(), kScales.end(), settings.Run().windowScale) - kScales.begin();
      const auto count = static_cast<long>(kScales.size());
      const int scale = kScales[static_cast<size_t>(((at + step) % count + count) % count)];
      settings.Change([scale](TPlayerSettings& s) { s.windowScale = scale; });
      break;
    }
    case TSettingsRow::FullScreen: {
      const bool fullScreen = !settings.Run().fullScreen;
      settings.Change([fullScreen](TPlayerSettings& s) { s.fullScreen = fullScreen; });
      // The main form's ApplySettings does not touch the screen mode, so it is switched here
      // directly.
      links_.draw.SetScreenMode(fullScreen ? smFullScreen : smWindow);
      break;
    }
    case TSettingsRow::Scaling: {
      const TScaling scaling = settings.Run().scaling == TScaling::Sharp ? TScaling::Smooth : TScaling::Sharp;
      settings.Change([scaling](TPlayerSettings& s) { s.scaling = scaling; });
      break;
    }
    case TSettingsRow::MusicVolume: {
      // The value is held between 0 and kMaxVolume; for example, 0 with step -1 gives -10, which
      // clamps to 0.
      const int volume = std::clamp(settings.Run().musicVolume + step * kVolumeStep, 0, kMaxVolume);
      settings.Change([volume](TPlayerSettings& s) { s.musicVolume = volume; });
      break;
    }
    case TSettingsRow::SoundVolume: {
      const int volume = std::clamp(settings.Run().soundVolume + step * kVolumeStep, 0, kMaxVolume);
      settings.Change([volume](TPlayerSettings& s) { s.soundVolume = volume; });
      break;
    }
    default:
      return;
  }
  window_.Refresh();
}

void TSettingsScreen::StartWaiting(TSettingsRow row) {
  links_.services.PlaySound(TSystemSound::Decision);
  window_.waitingRow = static_cast<int32_t>(row);
  window_.SetCursorActive(false);
  // Buttons already held now, such as the one that started the wait, are excluded from the
  // binding.
  joystickAtStart_ = JoystickButtonsDown();
  window_.Refresh();
}

bool TSettingsScreen::KeyPressed(uint8_t key) {
  // Returning false lets the main form handle the key itself, for example as a screenshot or the
  // settings key.
  if (!open_ || !WaitingForKey()) return false;
  const auto row = static_cast<TSettingsRow>(window_.waitingRow);
  if (key == links_.settings.Run().PlayerKey(TPlayerKey::Settings)) {
    links_.services.PlaySound(TSystemSound::Cancel);  // the settings key leaves the binding as it was
  } else {
    Bind(row, key);
  }
  window_.waitingRow = -1;
  window_.SetCursorActive(true);
  window_.Refresh();
  // Waiting for release keeps the just-bound key from also acting on the screen.
  waitRelease_ = true;
  return true;
}

// A key does one thing: it leaves every other button it was on. A binding that would
// leave one of the essential buttons without a key is refused.
void TSettingsScreen::Bind(TSettingsRow row, uint8_t key) {
  // The work is done on a copy, so a refused binding leaves the stored settings untouched.
  TPlayerSettings changed = links_.settings.Run();
  for (auto& keys : changed.keys) std::replace(keys.begin(), keys.end(), uint32_t{key}, uint32_t{0});
  // Removing the key can leave a gap, and compacting moves the remaining keys forward so slot 0
  // holds a key whenever the button has any. For example, {Z, X, 0} without Z becomes {0, X, 0},
  // then {X, 0, 0}. The essential check below relies on this.
  for (auto& keys : changed.keys) std::stable_partition(keys.begin(), keys.end(), [](uint32_t k) { return k != 0; });
  const RowInfo& info = Info(row);
  // The button gets this key as its only key, and its other slots become 0.
  if (info.button) changed.keys[Index(*info.button)] = {key};
  if (info.playerKey) changed.playerKeys[static_cast<size_t>(*info.playerKey)] = key;
  for (TGameButton essential : kEssentialButtons) {
    // This refuses a binding that took away the only key of an essential button, for example its
    // sole key moved onto another button.
    if (changed.keys[Index(essential)][0] == 0) {
      links_.services.PlaySound(TSystemSound::Buzzer);
      return;
    }
  }
  links_.services.PlaySound(TSystemSound::Decision);
  // Only the key tables are copied back; every other setting stays as the store holds it.
  links_.settings.Change([&changed](TPlayerSettings& s) {
    s.keys = changed.keys;
    s.playerKeys = changed.playerKeys;
  });
}

void TSettingsScreen::BindJoystick(TSettingsRow row, uint32_t buttons) {
  const TGameButton button = *Info(row).button;
  links_.services.PlaySound(TSystemSound::Decision);
  links_.settings.Change([button, buttons](TPlayerSettings& s) {
    // The button is first cleared from every other game button's mask, then becomes this button's
    // whole mask, replacing any earlier pad buttons.
    for (uint32_t& mask : s.joystick) mask &= ~buttons;
    s.joystick[Index(button)] = buttons;
  });
  window_.waitingRow = -1;
  window_.SetCursorActive(true);
  window_.Refresh();
  waitRelease_ = true;
}

uint32_t TSettingsScreen::JoystickButtonsDown() const {
  const std::optional<platform::JoystickState> state = links_.devices.ReadJoystick();
  // With no joystick this is 0, so a wait can then only end through a keyboard key.
  return state ? state->buttons : 0;
}
