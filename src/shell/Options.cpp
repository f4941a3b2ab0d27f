/*
 * Turns the command line into a TOptions. ParseOptions walks the arguments in order, looks each
 * "--name" or "--name=value" up in a table built once, and calls that entry's setter. A setter
 * stores a value, parses a number, appends a dump, or checks and records a setting override for
 * this run only. Options end at "--" or at the first argument without a leading "--", and
 * everything from there on becomes the positional list. Every problem is raised as an EOptionError
 * with a one-line message, and UsageText returns the help text for these same options.
 */
#include "shell/Options.h"

#include <charconv>
#include <functional>
#include <map>

namespace {

// The whole text must be one number of type T. from_chars stops at the first character it cannot
// use, so "12x" leaves end at 'x' and fails. Empty text, a sign T cannot hold (such as '-' for an
// unsigned type) and a value outside T's range all come back with an error code.
template <typename T>
T ParseNumber(const std::string& option, const std::string& text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    throw EOptionError(option + ": '" + text + "' is not a number");
  }
  return value;
}

// Splits at the first colon, so "120:shots/a.png" gives frame 120 and path "shots/a.png", and any
// later colons stay in the path. A missing colon or an empty path is rejected here; an empty frame
// part fails in ParseNumber.
TFrameDump ParseDump(const std::string& option, const std::string& form, const std::string& text) {
  auto colon = text.find(':');
  if (colon == std::string::npos || colon + 1 == text.size()) {
    throw EOptionError(option + ": expected " + form + ", got '" + text + "'");
  }
  return {ParseNumber<uint64_t>(option, text.substr(0, colon)), text.substr(colon + 1)};
}

TStartPlace ParseStartPlace(const std::string& text) {
  constexpr const char* kOption = "--start-map";
  auto first = text.find(':');
  // When the first colon is missing, second stays npos as well, so the one check below covers both
  // cases.
  auto second = first == std::string::npos ? first : text.find(':', first + 1);
  if (second == std::string::npos) throw EOptionError(std::string(kOption) + ": expected ID:X:Y, got '" + text + "'");
  // For "5:10:12", first is 1 and second is 4, so the parts are "5", the 2 characters from index 2
  // ("10"), and "12". A fourth part, as in "1:2:3:4", lands in the Y text as "3:4" and fails to
  // parse.
  TStartPlace place{ParseNumber<int32_t>(kOption, text.substr(0, first)),
                    ParseNumber<int32_t>(kOption, text.substr(first + 1, second - first - 1)),
                    ParseNumber<int32_t>(kOption, text.substr(second + 1))};
  // Map 0 is the tree's root, never a map; a negative tile is outside every map.
  if (place.mapId < 1 || place.x < 0 || place.y < 0) {
    throw EOptionError(std::string(kOption) + ": needs a map id from 1 and a tile from 0, got '" + text + "'");
  }
  return place;
}

// A setting for this run only, checked as the settings file's value would be.
void AddOverride(TOptions& options, const std::string& option, TSettingValue value) {
  // The value is tried on a throwaway settings object with the same check the settings file gets.
  // Only a value that passes is kept, in command-line order; the scratch object is discarded.
  TPlayerSettings scratch;
  if (auto error = ApplySetting(scratch, value)) throw EOptionError(option + ": " + *error);
  options.settingOverrides.push_back(std::move(value));
}

// --key BUTTON=KEYS and --joystick BUTTON=NUMBERS name a line of the file's section.
void AddBindingOverride(TOptions& options, const std::string& option, const char* section, const std::string& text) {
  // Splits at the first '=': --key Decision=Z,Return yields section Keys, name Decision and value
  // Z,Return. The form --key=Decision=Z reaches here as Decision=Z, because ParseOptions splits
  // the argument at its own first '='.
  const auto eq = text.find('=');
  if (eq == std::string::npos) throw EOptionError(option + ": expected BUTTON=LIST, got '" + text + "'");
  AddOverride(options, option, {section, text.substr(0, eq), text.substr(eq + 1)});
}

using Setter = std::function<void(TOptions&, const std::string&)>;

// takesValue decides whether ParseOptions demands a value (inline after '=' or the next argument)
// or rejects one.
struct OptionSpec {
  bool takesValue;
  Setter set;
};

// Built on the first call and shared afterwards. Names are matched exactly, dashes included, so
// abbreviations are not accepted. A repeated option overwrites a single field, while --dump,
// --dump-state and the setting overrides append.
const std::map<std::string, OptionSpec>& OptionTable() {
  static const std::map<std::string, OptionSpec> table = {
      {"--game", {true, [](TOptions& o, const std::string& v) { o.gameFolder = v; }}},
      {"--games", {true, [](TOptions& o, const std::string& v) { o.gamesFolder = v; }}},
      {"--runtime-package", {true, [](TOptions& o, const std::string& v) { o.runtimePackage = v; }}},
      {"--headless", {false, [](TOptions& o, const std::string&) { o.headless = true; }}},
      {"--frames", {true, [](TOptions& o, const std::string& v) { o.frameLimit = ParseNumber<uint64_t>("--frames", v); }}},
      {"--input", {true, [](TOptions& o, const std::string& v) { o.inputScript = v; }}},
      {"--dump", {true, [](TOptions& o, const std::string& v) { o.dumps.push_back(ParseDump("--dump", "FRAME:FILE.png", v)); }}},
      {"--dump-state",
       {true, [](TOptions& o, const std::string& v) { o.stateDumps.push_back(ParseDump("--dump-state", "FRAME:FILE.json", v)); }}},
      {"--seed", {true, [](TOptions& o, const std::string& v) { o.seed = ParseNumber<uint32_t>("--seed", v); }}},
      {"--mute", {false, [](TOptions& o, const std::string&) { o.mute = true; }}},
      {"--soundfont", {true, [](TOptions& o, const std::string& v) { o.soundFont = v; }}},
      {"--window", {false, [](TOptions& o, const std::string&) { o.window = true; }}},
      {"--always-active", {false, [](TOptions& o, const std::string&) { o.alwaysActive = true; }}},
      {"--stats", {false, [](TOptions& o, const std::string&) { o.stats = true; }}},
      {"--encoding", {true, [](TOptions& o, const std::string& v) { o.encoding = v; }}},
      {"--verbose", {false, [](TOptions& o, const std::string&) { o.verbose = true; }}},
      {"--start-map", {true, [](TOptions& o, const std::string& v) { o.startMap = ParseStartPlace(v); }}},
      {"--settings", {true, [](TOptions& o, const std::string& v) { o.settingsFile = v; }}},
      {"--scale", {true, [](TOptions& o, const std::string& v) { AddOverride(o, "--scale", {"Display", "WindowScale", v}); }}},
      {"--fullscreen",
       {false, [](TOptions& o, const std::string&) { AddOverride(o, "--fullscreen", {"Display", "FullScreen", "1"}); }}},
      {"--scaling", {true, [](TOptions& o, const std::string& v) { AddOverride(o, "--scaling", {"Display", "Scaling", v}); }}},
      {"--music-volume",
       {true, [](TOptions& o, const std::string& v) { AddOverride(o, "--music-volume", {"Sound", "MusicVolume", v}); }}},
      {"--sound-volume",
       {true, [](TOptions& o, const std::string& v) { AddOverride(o, "--sound-volume", {"Sound", "SoundVolume", v}); }}},
      {"--key", {true, [](TOptions& o, const std::string& v) { AddBindingOverride(o, "--key", "Keys", v); }}},
      {"--joystick", {true, [](TOptions& o, const std::string& v) { AddBindingOverride(o, "--joystick", "Joystick", v); }}},
      {"--test-card", {false, [](TOptions& o, const std::string&) { o.testCard = true; }}},
      {"--version", {false, [](TOptions& o, const std::string&) { o.showVersion = true; }}},
      {"--help", {false, [](TOptions& o, const std::string&) { o.showHelp = true; }}},
  };
  return table;
}

}  // namespace

TOptions ParseOptions(const std::vector<std::string>& args) {
  TOptions options;
  // Declared outside the loop so that, once the loop ends, i is the index of the first positional
  // argument.
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // The "--" itself is skipped; everything after it is positional even if it starts with
      // dashes.
      ++i;
      break;
    }
    if (arg.rfind("--", 0) != 0) break;  // the positional arguments follow the options
    std::string name = arg, value;
    bool inlineValue = false;
    // Only the first '=' splits, so --dump=3:a=b.png gets the value "3:a=b.png".
    if (auto eq = arg.find('='); eq != std::string::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      inlineValue = true;
    }
    auto it = OptionTable().find(name);
    if (it == OptionTable().end()) throw EOptionError("unknown option '" + name + "'");
    if (it->second.takesValue && !inlineValue) {
      if (i + 1 >= args.size()) throw EOptionError(name + " needs a value");
      // The next argument is taken as the value whatever it looks like: "--game --headless" sets
      // the game folder to "--headless".
      value = args[++i];
    } else if (!it->second.takesValue && inlineValue) {
      // Even an empty inline value is refused: "--mute=" fails here.
      throw EOptionError(name + " takes no value");
    }
    it->second.set(options, value);
  }
  // When every argument was an option, i equals args.size() and the positional list is empty.
  options.positional.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

std::string UsageText() {
  return R"(usage: yarrow [OPTIONS] [TestPlay|BattleTest [HideTitle [Window [TROOP FORMATION CONDITION TERRAIN]]]]

Plays the game in the game folder: --game DIR, else $YARROW_GAME_DIR, else the
folder of the program file. A game that cannot be written where it is (an archive,
a read-only folder) saves in $XDG_DATA_HOME/Yarrow/saves.

options:
  --game DIR|ARCHIVE     the game folder, or an archive (.zip, .7z, .rar, .lzh)
                         holding the game, unpacked once into $XDG_CACHE_HOME/Yarrow
  --games DIR            list the games in DIR (folders and archives holding one)
                         to choose from; also what yarrow shows without a game
  --runtime-package DIR  the shared runtime package (else $YARROW_RUNTIME_PACKAGE,
                         else the setting in ~/.config/Morrowfen/Talewright.ini)
  --headless             no window and no sound; frames run back to back on a
                         simulated clock (1000/60 ms a frame)
  --frames N             end cleanly after N frames
  --input FILE           scripted input: lines "FRAME KEY down|up"; KEY is a key
                         name (Return, Escape, Up, Z, F12, ...) or joy:N for
                         joystick button N (from 1); '#' starts a comment
  --dump N:FILE.png      write the screen as presented at frame N (repeatable)
  --dump-state N:FILE.json
                         write the runtime state (as a save holds it) as JSON at
                         frame N (repeatable)
  --seed N               fix the random generator
  --window               play in a window (as the positional argument Window)
  --fullscreen           play full screen
  --scale N|fit          the window's scale, 1 to 6, or the largest that fits
  --scaling sharp|smooth whole pixels, or smoothed when the picture is stretched
  --music-volume N       music volume in percent (0 to 100)
  --sound-volume N       sound volume in percent (0 to 100)
  --key BUTTON=KEYS      the keys of a button, as in the settings file: Up, Down,
                         Left, Right, Decision, Cancel, Shift, Ctrl, Digit0-9,
                         Plus, Minus, Multiply, Divide, Period, and the player's
                         own Settings (F1), FastForward (F2) and Screenshot (F11);
                         for example --key Decision=Z,Return (repeatable)
  --joystick BUTTON=N,.. the joystick buttons of a game button (repeatable)
  --settings FILE        the settings file (else Morrowfen/YarrowPlayer.ini in
                         $XDG_CONFIG_HOME or ~/.config; headless runs use one only
                         when it is given). The options above override it for
                         one run and are not written to it
  --mute                 no sound (the game still runs its music and sounds)
  --soundfont FILE       the General MIDI sound font for MIDI music
  --always-active        treat the window as focused
  --stats                print frame statistics at the end
  --encoding CP          the code page of the game's text: a number (1252) or a
                         name (windows-1251, shift_jis, gbk, big5, euc-kr); else
                         Encoding in section Yarrow of Yarrow.ini, else a guess
                         from the game's text
  --verbose              let the window, sound and decoding libraries print their
                         own messages (without it, only the player's own lines),
                         and say which code page the game's text is read in and why,
                         where the saves go and where an archive was unpacked
  --start-map ID:X:Y     skip the title: every start and reset begins a new game
                         on map ID at tile (X, Y), for measuring and tests
  --test-card            a test card instead of the title: Decision runs the next
                         screen transition, Shift the battle flash, Cancel quits
  --version              print the version
  --help                 print this text

keys: F1 settings (window, volumes, keys; written to the settings file), F2 held
fast-forward, F11 screenshot into $XDG_PICTURES_DIR (else the home folder), F4 or
Alt+Enter full screen, F5 window size, F12 restart.

positional arguments (as the kit's editor passes them):
  1 TestPlay or BattleTest  2 HideTitle  3 Window  4-7 battle-test troop,
  formation, condition and terrain

A frame is one tick of the 60 Hz frame schedule, counted from 1.
)";
}
