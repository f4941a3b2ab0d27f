#pragma once
// The player's command line: options for people and tests first, then the positional
// arguments the kit's editor passes ("TestPlay"/"BattleTest", "HideTitle", "Window",
// and the four battle-test numbers).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/PlayerSettings.h"

struct TFrameDump {
  uint64_t frame;
  std::string path;
};

// Where --start-map puts a new game: map id and tile.
struct TStartPlace {
  int32_t mapId;
  int32_t x;
  int32_t y;
  bool operator==(const TStartPlace&) const = default;
};

struct TOptions {
  std::optional<std::string> gameFolder;
  std::optional<std::string> gamesFolder;  // --games: the game list of this folder
  std::optional<std::string> runtimePackage;
  bool headless = false;
  std::optional<uint64_t> frameLimit;
  std::optional<std::string> inputScript;
  std::vector<TFrameDump> dumps;
  std::vector<TFrameDump> stateDumps;  // the runtime state as JSON
  std::optional<uint32_t> seed;
  bool alwaysActive = false;
  bool window = false;
  bool mute = false;
  std::optional<std::string> soundFont;
  bool stats = false;
  std::optional<std::string> encoding;  // the game's code page, as given (checked when the game opens)
  bool verbose = false;  // the libraries' own messages on standard error
  std::optional<TStartPlace> startMap;  // a new game on this map instead of the title
  // The player's settings file (else the one in the user's settings folder; headless
  // runs read and write none unless it is given), and values that override it for
  // this run.
  std::optional<std::string> settingsFile;
  std::vector<TSettingValue> settingOverrides;
  bool testCard = false;  // the stand-in title with every screen transition, for display checks
  bool showVersion = false;
  bool showHelp = false;
  std::vector<std::string> positional;  // argument 1 is positional[0]
};

// Raised for a wrong option or value; the message is one line.
class EOptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TOptions ParseOptions(const std::vector<std::string>& args);
std::string UsageText();
