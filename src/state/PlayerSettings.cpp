/*
 * Maps the player's settings to and from ini text through one table of fields. Each field pairs a
 * section and key with a reader that checks and stores a value, and a writer that renders it back.
 * ApplySetting finds a field by case-insensitive name and applies the value to a copy, so a
 * rejected value leaves the settings unchanged. ParsePlayerSettings runs each key that is present
 * through it and turns failures into warnings, and PlayerSettingsText writes every field in table
 * order. TSettingsStore reads the file once, into both its file and run copies, and Save writes
 * only the file copy.
 */
#include "state/PlayerSettings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string_view>

#include "files/IniFile.h"
#include "files/SafeWrite.h"
#include "files/TextToInteger.h"
#include "platform/Display.h"
#include "platform/Error.h"
#include "platform/KeyNames.h"
#include "platform/Keys.h"
#include "platform/RegularFile.h"

namespace {

// Section names are compared with SameText, so the file may spell them in any case.
constexpr const char* kDisplaySection = "Display";
constexpr const char* kSoundSection = "Sound";
constexpr const char* kGamesSection = "Games";
constexpr const char* kKeysSection = "Keys";
constexpr const char* kJoystickSection = "Joystick";
// In the file, buttons are numbered 1 to 32; each one is stored as bit button-1 of a 32-bit mask.
constexpr int kJoystickButtons = 32;

// Lengths must match first, so "On" matches "on" but not "on ". The cast to unsigned char keeps
// tolower defined for bytes above 0x7f.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Strips only spaces and tabs, at both ends, so " \tUp " gives "Up" and a string of blanks gives
// an empty one.
std::string Trim(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Blank items are dropped, so "A, ,B," gives {"A","B"} and an empty text gives an empty list.
std::vector<std::string> CommaList(const std::string& text) {
  std::vector<std::string> items;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');) {
    if (!Trim(item).empty()) items.push_back(Trim(item));
  }
  return items;
}

// The inverse of CommaList for non-blank items: {"A","B"} gives "A, B", and an empty list gives
// "".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

using Error = std::optional<std::string>;

// ---- value forms ---------------------------------------------------------------------

Error ReadNumber(const std::string& text, int low, int high, int& out) {
  // A failed conversion and an out-of-range value give the same message; out is written only on
  // success.
  const std::optional<int32_t> value = TextToInteger(text);
  if (!value || *value < low || *value > high) {
    return "is not a number from " + std::to_string(low) + " to " + std::to_string(high);
  }
  out = *value;
  return std::nullopt;
}

struct NamedFlag {
  const char* name;
  bool value;
};
// Matched with SameText, so "YES" and "Off" are read too, while the writer always writes "1" or
// "0".
constexpr NamedFlag kFlagNames[] = {{"1", true},   {"0", false},  {"on", true},  {"off", false},
                                    {"yes", true}, {"no", false}, {"true", true}, {"false", false}};

// A path as the player wrote it: absolute, one line.
Error ReadPath(const std::string& text, std::string& out) {
  // An empty text passes and clears the path; any other text must begin with '/'.
  if (!text.empty() && !text.starts_with('/')) return "is not an absolute path";
  if (text.find_first_of("\r\n") != std::string::npos) return "is not one line";
  out = text;
  return {};
}

Error ReadFlag(const std::string& text, bool& out) {
  for (const NamedFlag& flag : kFlagNames) {
    if (SameText(text, flag.name)) {
      out = flag.value;
      return std::nullopt;
    }
  }
  return "is not 1 or 0";
}

Error ReadScale(const std::string& text, int& out) {
  if (SameText(text, "Fit")) {
    out = kFitScale;
    return std::nullopt;
  }
  // kFitScale is 0, outside 1..kMaxWindowScale, so Fit can only come from the word. ReadNumber's
  // message is replaced with one that also names Fit.
  if (ReadNumber(text, 1, kMaxWindowScale, out)) return "is not a scale from 1 to 6 or Fit";
  return std::nullopt;
}

// The inverse of ReadScale: 0 writes "Fit" and 3 writes "3".
std::string ScaleText(int scale) { return scale == kFitScale ? "Fit" : std::to_string(scale); }

Error ReadScaling(const std::string& text, TScaling& out) {
  if (SameText(text, "Sharp")) out = TScaling::Sharp;
  else if (SameText(text, "Smooth")) out = TScaling::Smooth;
  else return "is not Sharp or Smooth";
  return std::nullopt;
}

// Names fill a zeroed local array that is copied to out only when every name is known, so a bad
// list leaves the row untouched. For example, "A, Space" fills the first two slots and leaves the
// rest 0.
Error ReadKeyList(const std::string& text, bool essential, std::array<uint32_t, kKeySlotsPerButton>& out) {
  std::array<uint32_t, kKeySlotsPerButton> keys{};
  const std::vector<std::string> names = CommaList(text);
  if (names.size() > keys.size()) return "names more than " + std::to_string(keys.size()) + " keys";
  // Only essential buttons must keep a key; an empty list clears any other button.
  if (names.empty() && essential) return "leaves the button without a key";
  for (size_t i = 0; i < names.size(); ++i) {
    const std::optional<uint8_t> key = platform::KeyFromName(names[i]);
    if (!key) return "names a key '" + EchoedValue(names[i]) + "' that does not exist";
    keys[i] = *key;
  }
  out = keys;
  return std::nullopt;
}

// Skips 0 and any value of 256 or more, since KeyName takes a byte. The remaining keys come out in
// slot order.
std::string KeyListText(const std::array<uint32_t, kKeySlotsPerButton>& keys) {
  std::vector<std::string> names;
  for (uint32_t key : keys) {
    if (key != 0 && key < 256) names.push_back(platform::KeyName(static_cast<uint8_t>(key)));
  }
  return Joined(names);
}

Error ReadPlayerKey(const std::string& text, uint8_t& out) {
  const std::optional<uint8_t> key = platform::KeyFromName(text);
  if (!key) return "is not a key name";
  out = *key;
  return std::nullopt;
}

// Duplicates just set the same bit, and an empty text gives mask 0. For example, "3, 1" gives mask
// 5.
Error ReadJoystickButtons(const std::string& text, uint32_t& out) {
  uint32_t mask = 0;
  for (const std::string& item : CommaList(text)) {
    int button = 0;
    if (ReadNumber(item, 1, kJoystickButtons, button)) {
      return "names a joystick button '" + EchoedValue(item) + "' not from 1 to 32";
    }
    // button is 1..32 here, so the shift is 0..31 and never reaches the mask's width.
    mask |= uint32_t{1} << (button - 1);
  }
  out = mask;
  return std::nullopt;
}

// Set bits are listed in ascending order, so mask 5 writes "1, 3" whatever order the file used.
std::string JoystickButtonsText(uint32_t mask) {
  std::vector<std::string> numbers;
  for (int button = 1; button <= kJoystickButtons; ++button) {
    if (mask & (uint32_t{1} << (button - 1))) numbers.push_back(std::to_string(button));
  }
  return Joined(numbers);
}

// ---- the file's fields ---------------------------------------------------------------

struct Field {
  // read parses text into one member and returns an error or nothing; write renders that member.
  // Both lambdas capture their indexes by value, since the table lives for the whole program.
  std::string section, key;
  std::function<Error(TPlayerSettings&, const std::string&)> read;
  std::function<std::string(const TPlayerSettings&)> write;
};

// The names of the game's buttons in the file; the mouse buttons are not rebound.
struct ButtonName {
  TGameButton button;
  const char* name;
};
// This order sets the order of the Keys and Joystick entries in a written file.
constexpr ButtonName kButtonNames[] = {
    {TGameButton::Up, "Up"},         {TGameButton::Down, "Down"},         {TGameButton::Left, "Left"},
    {TGameButton::Right, "Right"},   {TGameButton::Decision, "Decision"}, {TGameButton::Cancel, "Cancel"},
    {TGameButton::Shift, "Shift"},   {TGameButton::Ctrl, "Ctrl"},         {TGameButton::Digit0, "Digit0"},
    {TGameButton::Digit1, "Digit1"}, {TGameButton::Digit2, "Digit2"},     {TGameButton::Digit3, "Digit3"},
    {TGameButton::Digit4, "Digit4"}, {TGameButton::Digit5, "Digit5"},     {TGameButton::Digit6, "Digit6"},
    {TGameButton::Digit7, "Digit7"}, {TGameButton::Digit8, "Digit8"},     {TGameButton::Digit9, "Digit9"},
    {TGameButton::Plus, "Plus"},     {TGameButton::Minus, "Minus"},       {TGameButton::Multiply, "Multiply"},
    {TGameButton::Divide, "Divide"}, {TGameButton::Period, "Period"},
};

// Indexed by TPlayerKey's values, whose order is Settings, FastForward, Screenshot.
constexpr const char* kPlayerKeyNames[kPlayerKeyCount] = {"Settings", "FastForward", "Screenshot"};

void AddButtonFields(std::vector<Field>& fields) {
  for (const ButtonName& entry : kButtonNames) {
    // The button's enum value is the row index into both the key table and the joystick table.
    const size_t row = static_cast<size_t>(entry.button);
    const bool essential = IsEssentialButton(entry.button);
    fields.push_back({kKeysSection, entry.name,
                      [row, essential](TPlayerSettings& s, const std::string& v) {
                        return ReadKeyList(v, essential, s.keys[row]);
                      },
                      [row](const TPlayerSettings& s) { return KeyListText(s.keys[row]); }});
  }
  // Player keys go into the same Keys section, after the game's buttons.
  for (size_t i = 0; i < kPlayerKeyCount; ++i) {
    fields.push_back({kKeysSection, kPlayerKeyNames[i],
                      [i](TPlayerSettings& s, const std::string& v) { return ReadPlayerKey(v, s.playerKeys[i]); },
                      [i](const TPlayerSettings& s) { return platform::KeyName(s.playerKeys[i]); }});
  }
  for (const ButtonName& entry : kButtonNames) {
    const size_t row = static_cast<size_t>(entry.button);
    fields.push_back({kJoystickSection, entry.name,
                      [row](TPlayerSettings& s, const std::string& v) { return ReadJoystickButtons(v, s.joystick[row]); },
                      [row](const TPlayerSettings& s) { return JoystickButtonsText(s.joystick[row]); }});
  }
}

// Built once on first use and shared by reading, writing and lookup. Its order is the order of a
// written file: Display, Sound, Games, Keys, then Joystick.
const std::vector<Field>& Fields() {
  static const std::vector<Field> fields = [] {
    std::vector<Field> f = {
        {kDisplaySection, "WindowScale",
         [](TPlayerSettings& s, const std::string& v) { return ReadScale(v, s.windowScale); },
         [](const TPlayerSettings& s) { return ScaleText(s.windowScale); }},
        {kDisplaySection, "FullScreen",
         [](TPlayerSettings& s, const std::string& v) { return ReadFlag(v, s.fullScreen); },
         [](const TPlayerSettings& s) { return std::string(s.fullScreen ? "1" : "0"); }},
        {kDisplaySection, "Scaling",
         [](TPlayerSettings& s, const std::string& v) { return ReadScaling(v, s.scaling); },
         [](const TPlayerSettings& s) { return std::string(s.scaling == TScaling::Smooth ? "Smooth" : "Sharp"); }},
        {kSoundSection, "MusicVolume",
         [](TPlayerSettings& s, const std::string& v) { return ReadNumber(v, 0, kMaxVolume, s.musicVolume); },
         [](const TPlayerSettings& s) { return std::to_string(s.musicVolume); }},
        {kSoundSection, "SoundVolume",
         [](TPlayerSettings& s, const std::string& v) { return ReadNumber(v, 0, kMaxVolume, s.soundVolume); },
         [](const TPlayerSettings& s) { return std::to_string(s.soundVolume); }},
        {kGamesSection, "Folder", [](TPlayerSettings& s, const std::string& v) { return ReadPath(v, s.gamesFolder); },
         [](const TPlayerSettings& s) { return s.gamesFolder; }},
        {kGamesSection, "LastGame", [](TPlayerSettings& s, const std::string& v) { return ReadPath(v, s.lastGame); },
         [](const TPlayerSettings& s) { return s.lastGame; }},
    };
    AddButtonFields(f);
    return f;
  }();
  return fields;
}

// A linear scan comparing both names with SameText; the returned pointer points into the static
// table, so it stays valid.
const Field* FindField(const std::string& section, const std::string& key) {
  for (const Field& field : Fields()) {
    if (SameText(field.section, section) && SameText(field.key, key)) return &field;
  }
  return nullptr;
}

}  // namespace

TKeyTable TPlayerSettings::DefaultPlayerKeyTable() {
  TKeyTable table = TMultiInput::DefaultKeyTable();
  // stable_partition moves zero slots to the end while keeping the order of real keys. This lets a
  // default row compare equal to the same row read back from the file, which ReadKeyList packs to
  // the front. For example, {0, A, 0, B} becomes {A, B, 0, 0}.
  for (auto& row : table) std::stable_partition(row.begin(), row.end(), [](uint32_t key) { return key != 0; });
  return table;
}

TPlayerKeyTable TPlayerSettings::DefaultPlayerKeys() { return {vk::F1, vk::Function(2), vk::Function(11)}; }

bool IsEssentialButton(TGameButton button) {
  return std::find(std::begin(kEssentialButtons), std::end(kEssentialButtons), button) != std::end(kEssentialButtons);
}

// Backslash is escaped too, so an escaped byte can't be confused with a literal "\x" typed in the
// value. A tab shows as "\x09", and "..." marks a value cut at kEchoedCharacters bytes.
std::string EchoedValue(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (const char c : std::string_view(text).substr(0, kEchoedCharacters)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      shown += c;
    } else {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    }
  }
  if (text.size() > kEchoedCharacters) shown += "...";
  return shown;
}

std::optional<std::string> ApplySetting(TPlayerSettings& settings, const TSettingValue& value) {
  const std::string place = "[" + EchoedValue(value.section) + "] " + EchoedValue(value.key);
  const Field* field = FindField(value.section, value.key);
  if (!field) return place + " is not a setting";
  // The reader works on a copy that is assigned back only on success, so a reader that fails part
  // way cannot leave the settings half changed.
  TPlayerSettings changed = settings;
  // Spaces and tabs around the value are trimmed before reading, but the message echoes the value
  // untrimmed.
  if (Error error = field->read(changed, Trim(value.value))) {
    return place + "=" + EchoedValue(value.value) + " " + *error;
  }
  settings = changed;
  return std::nullopt;
}

std::vector<TSettingValue> SettingValues(const TPlayerSettings& settings) {
  std::vector<TSettingValue> values;
  // Each field yields exactly one entry, in table order.
  for (const Field& field : Fields()) values.push_back({field.section, field.key, field.write(settings)});
  return values;
}

TSettingsReading ParsePlayerSettings(const std::string& iniText, const std::string& fileName) {
  TSettingsReading reading;
  TIniFile ini;
  // Only the keys the table knows are looked up; any other key in the text is ignored without a
  // warning.
  ini.Parse(iniText);
  for (const Field& field : Fields()) {
    if (!ini.HasKey(field.section, field.key)) continue;
    const std::string value = ini.ReadString(field.section, field.key, "");
    // Each value is applied on top of the defaults in reading.settings, so a bad one keeps its
    // default and later fields still apply.
    if (Error error = ApplySetting(reading.settings, {field.section, field.key, value})) {
      reading.warnings.push_back(fileName + ": " + *error + "; the default stays");
    }
  }
  return reading;
}

std::string PlayerSettingsText(const TPlayerSettings& settings) {
  TIniFile ini;
  // Every field is written, even one equal to its default, so the file always lists every setting.
  for (const TSettingValue& value : SettingValues(settings)) ini.WriteString(value.section, value.key, value.value);
  return ini.Text();
}

std::string PlayerSettingsPath(const TEnvironment& environment) {
  const std::string config = GetConfigFolder(environment);
  return config.empty() ? std::string() : config + "Morrowfen/YarrowPlayer.ini";
}

TSettingsStore::TSettingsStore(std::string path) : path_(std::move(path)) {
  // An empty path reads nothing and keeps the defaults with no warning.
  if (path_.empty()) return;
  const platform::TFileContents contents = platform::ReadRegularFile(path_, kMaxIniBytes);
  if (contents.status == platform::TFileOpenStatus::Missing) return;
  // Any status other than Opened or Missing becomes a warning and leaves the defaults in both
  // copies.
  if (contents.status != platform::TFileOpenStatus::Opened) {
    warnings_.push_back(contents.problem + "; the default settings stay");
    return;
  }
  TSettingsReading reading = ParsePlayerSettings(std::string(contents.bytes.begin(), contents.bytes.end()), path_);
  // Both copies start equal; a later Override changes only run_, so it never reaches the file.
  file_ = run_ = reading.settings;
  warnings_ = std::move(reading.warnings);
}

void TSettingsStore::Override(const TSettingValue& value) {
  if (auto error = ApplySetting(run_, value)) throw std::invalid_argument(*error);
}

// Written beside the file and renamed over it, so that an interrupted write never
// leaves half a settings file.
bool TSettingsStore::Save() {
  // With no path there is nothing to write, and that counts as success.
  if (path_.empty()) return true;
  std::error_code error;
  // The error is ignored; a folder that cannot be made shows up as the write's failure below.
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  const std::string text = PlayerSettingsText(file_);
  try {
    WriteFileBytes(path_, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  } catch (const EGameError& e) {
    // The line stays in warnings_ for Warnings() to show, and the run's settings stay in effect.
    warnings_.push_back(std::string(e.what()) + " The settings hold for this run only.");
    platform::ReportToStderr("yarrow", warnings_.back());
    return false;
  }
  return true;
}
