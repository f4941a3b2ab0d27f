#pragma once
// The player's own settings, kept for the person rather than for a game: the window's
// scale, full screen, how the picture is scaled, the music and sound volumes, and the
// keys and joystick buttons of every game button and of the player's own keys. They
// live in an ini file in the user's settings folder, read at start and written
// whenever the settings screen changes them. A value that cannot be read keeps its
// default and gives one warning line; nothing in the file can stop the game.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assets/FileSystem.h"
#include "input/MultiInput.h"

// The window scale that fills as much of the desktop as a whole scale can.
constexpr int kFitScale = 0;
constexpr int kMaxWindowScale = 6;
constexpr int kMaxVolume = 100;

enum class TScaling : uint8_t { Sharp, Smooth };

// Keys the player itself answers, beside the game's buttons.
enum class TPlayerKey : uint8_t { Settings, FastForward, Screenshot };
constexpr int kPlayerKeyCount = 3;
using TPlayerKeyTable = std::array<uint8_t, kPlayerKeyCount>;

struct TPlayerSettings {
  int windowScale = 2;  // 1 to kMaxWindowScale, or kFitScale
  bool fullScreen = true;
  TScaling scaling = TScaling::Sharp;
  int musicVolume = kMaxVolume;  // percent
  int soundVolume = kMaxVolume;
  TKeyTable keys = DefaultPlayerKeyTable();
  TJoystickTable joystick = TMultiInput::DefaultJoystickTable();
  TPlayerKeyTable playerKeys = DefaultPlayerKeys();
  // The game list's folder and the path of the game last chosen there; empty: none yet.
  std::string gamesFolder;
  std::string lastGame;

  uint8_t PlayerKey(TPlayerKey key) const { return playerKeys[static_cast<size_t>(key)]; }
  bool operator==(const TPlayerSettings&) const = default;

  // The game's key table with its keys packed to the front of each row, as the file
  // gives them back.
  static TKeyTable DefaultPlayerKeyTable();
  static TPlayerKeyTable DefaultPlayerKeys();
};

// The buttons a player needs to use the settings screen and the game: none of them may
// be left without a key, whether by the settings screen or by the file.
inline constexpr TGameButton kEssentialButtons[] = {TGameButton::Up,    TGameButton::Down,     TGameButton::Left,
                                                    TGameButton::Right, TGameButton::Decision, TGameButton::Cancel};
bool IsEssentialButton(TGameButton button);

// A value from a file or the command line as a warning shows it: at most
// kEchoedCharacters of it, with anything but printable ASCII escaped, so that neither
// a huge value nor the terminal's control sequences reach the line.
inline constexpr size_t kEchoedCharacters = 60;
std::string EchoedValue(const std::string& text);

// One setting by its place in the file: what a command-line option overrides.
struct TSettingValue {
  std::string section, key, value;
  bool operator==(const TSettingValue&) const = default;
};

// Sets one value; the reason in one line when the value or the name is not one the
// settings know, and the settings are then unchanged.
std::optional<std::string> ApplySetting(TPlayerSettings& settings, const TSettingValue& value);

// Every value the file holds, in the file's order.
std::vector<TSettingValue> SettingValues(const TPlayerSettings& settings);

struct TSettingsReading {
  TPlayerSettings settings;
  std::vector<std::string> warnings;  // one line each, naming the file and the value
};

TSettingsReading ParsePlayerSettings(const std::string& iniText, const std::string& fileName);
std::string PlayerSettingsText(const TPlayerSettings& settings);

// ${XDG_CONFIG_HOME:-~/.config}/Morrowfen/YarrowPlayer.ini; empty without a home.
std::string PlayerSettingsPath(const TEnvironment& environment);

// The settings of this run and those of the file. Command-line options change only the
// run's; the settings screen changes both and writes the file, so that an option given
// for one run is never written down.
class TSettingsStore {
 public:
  TSettingsStore() = default;  // defaults, and no file: nothing is written
  // Reads the file when it exists; a missing file is no warning.
  explicit TSettingsStore(std::string path);

  const TPlayerSettings& Run() const { return run_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }
  const std::string& Path() const { return path_; }
  // Raises the reason for a bad value (for command-line options).
  void Override(const TSettingValue& value);
  // A change from the settings screen: made in both, and the file written. False (with a
  // warning) when the file cannot be written; the run keeps the change.
  template <typename Edit>
  bool Change(Edit edit) {
    edit(run_);
    edit(file_);
    if (applied) applied(run_);
    return Save();
  }
  // Puts the run's settings into effect; called after every change.
  std::function<void(const TPlayerSettings&)> applied;

 private:
  bool Save();

  std::string path_;
  TPlayerSettings file_;
  TPlayerSettings run_;
  std::vector<std::string> warnings_;
};
