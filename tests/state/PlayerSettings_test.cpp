/*
 * Tests the player settings: the sectioned text written from a TPlayerSettings and parsed back,
 * the warnings bad lines give, and how echoed values are cut and escaped. ParsePlayerSettings
 * returns a TSettingsReading of settings and warnings, while ApplySetting applies one section,
 * name and value and returns a warning or nullopt. TSettingsStore reads the file, keeps overrides
 * for the run only, and writes changes back, keeping them for the run when the write fails.
 * PlayerSettingsPath picks the file's place from the environment.
 */
#include "state/PlayerSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/Keys.h"

namespace fs = std::filesystem;

namespace {

// Keys are stored per button in slots; slot 0 holding 0 means the button has no key.
uint32_t FirstKey(const TPlayerSettings& settings, TGameButton button) {
  return settings.keys[static_cast<size_t>(button)][0];
}

// Reads the whole file as bytes, with no newline translation.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

fs::path FreshFolder(const std::string& name) {
  fs::path folder = fs::path(testing::TempDir()) / name;
  // Removes whatever an earlier run left, so each test starts from an empty folder.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(PlayerSettings, DefaultsWriteAndReadBackUnchanged) {
  const TPlayerSettings defaults;
  const std::string text = PlayerSettingsText(defaults);
  // Keys are written by name, separated by a comma and a space, and a [Joystick] section is
  // written even at defaults.
  EXPECT_NE(text.find("WindowScale=2"), std::string::npos);
  EXPECT_NE(text.find("Decision=Space, Return, Z"), std::string::npos);
  EXPECT_NE(text.find("FastForward=F2"), std::string::npos);
  EXPECT_NE(text.find("[Joystick]"), std::string::npos);
  TSettingsReading reading = ParsePlayerSettings(text, "s.ini");
  EXPECT_TRUE(reading.warnings.empty());
  EXPECT_EQ(reading.settings, defaults);

  // One change of each kind of field: the Fit scale, a flag, an enum, volumes including 0, a key
  // list, a joystick bit and a player key; the text must read back to the same settings.
  TPlayerSettings changed;
  changed.windowScale = kFitScale;
  changed.fullScreen = false;
  changed.scaling = TScaling::Smooth;
  changed.musicVolume = 30;
  changed.soundVolume = 0;
  changed.keys[static_cast<size_t>(TGameButton::Cancel)] = {vk::Letter('Q')};
  changed.joystick[static_cast<size_t>(TGameButton::Decision)] = 1u << 7;
  changed.playerKeys[static_cast<size_t>(TPlayerKey::FastForward)] = vk::Tab;
  EXPECT_EQ(ParsePlayerSettings(PlayerSettingsText(changed), "s.ini").settings, changed);
}

// Each bad value keeps its own default, names the file and the line, and leaves the
// good values around it in effect.
TEST(PlayerSettings, BadValuesKeepTheirDefaultWithAWarning) {
  struct Case {
    const char* line;
    const char* warning;
  };
  const Case cases[] = {
      {"[Display]\nWindowScale=0", "WindowScale=0 is not a scale from 1 to 6 or Fit"},
      {"[Display]\nWindowScale=seven", "WindowScale=seven is not a scale"},
      {"[Display]\nFullScreen=maybe", "FullScreen=maybe is not 1 or 0"},
      {"[Display]\nScaling=Blurry", "Scaling=Blurry is not Sharp or Smooth"},
      {"[Sound]\nMusicVolume=101", "MusicVolume=101 is not a number from 0 to 100"},
      {"[Sound]\nSoundVolume=-5", "SoundVolume=-5 is not a number from 0 to 100"},
      {"[Keys]\nDecision=Z, Nokey", "names a key 'Nokey' that does not exist"},
      {"[Keys]\nCancel=A,B,C,D,E,F,G,H,I", "names more than 8 keys"},
      {"[Keys]\nFastForward=", "FastForward= is not a key name"},
      {"[Joystick]\nShift=0", "names a joystick button '0' not from 1 to 32"},
      // The buttons the settings screen never leaves without a key.
      {"[Keys]\nDecision=", "Decision= leaves the button without a key"},
      {"[Keys]\nCancel= , ,", "leaves the button without a key"},
      {"[Keys]\nUp=", "Up= leaves the button without a key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Each bad line is followed by a good Screenshot=F10 line that must still apply: exactly one
    // warning, prefixed with the file name, and every other setting at its default.
    TSettingsReading reading = ParsePlayerSettings(std::string(c.line) + "\n[Keys]\nScreenshot=F10\n", "my.ini");
    ASSERT_EQ(reading.warnings.size(), 1u);
    EXPECT_NE(reading.warnings[0].find("my.ini: "), std::string::npos) << reading.warnings[0];
    EXPECT_NE(reading.warnings[0].find(c.warning), std::string::npos) << reading.warnings[0];
    TPlayerSettings expected;
    expected.playerKeys[static_cast<size_t>(TPlayerKey::Screenshot)] = vk::F10;
    EXPECT_EQ(reading.settings, expected);
  }
}

TEST(PlayerSettings, ButtonsTheGameCanDoWithoutMayHaveNoKey) {
  // Shift and Digit5, unlike Decision, Cancel and Up, may be left empty without a warning; their
  // first slot then holds 0.
  const TSettingsReading reading = ParsePlayerSettings("[Keys]\nShift=\nDigit5=\n", "s.ini");
  EXPECT_TRUE(reading.warnings.empty());
  EXPECT_EQ(FirstKey(reading.settings, TGameButton::Shift), 0u);
  EXPECT_EQ(FirstKey(reading.settings, TGameButton::Digit5), 0u);
}

// A huge value, or one carrying the terminal's control sequences, is echoed cut short
// and escaped: the warning stays one short line of printable text.
TEST(PlayerSettings, ValuesInWarningsAreCutAndEscaped) {
  // 10 << 20 is 10,485,760 characters.
  const std::string huge(10 << 20, '7');
  const std::string escapes = "\x1b]0;owned\x07\x1b[2J\r\x9b" + std::string(100, 'x');
  for (const std::string& value : {huge, escapes}) {
    const TSettingsReading reading = ParsePlayerSettings("[Display]\nWindowScale=" + value + "\n", "s.ini");
    ASSERT_EQ(reading.warnings.size(), 1u);
    const std::string& warning = reading.warnings[0];
    // The warning stays under 400 characters, holds only printable ASCII from 0x20 to 0x7e, and
    // marks the cut with '...'.
    EXPECT_LT(warning.size(), 400u);
    EXPECT_TRUE(std::all_of(warning.begin(), warning.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) << warning;
    EXPECT_NE(warning.find("..."), std::string::npos) << warning;
  }
  // ESC is written as \x1b and a backslash as \x5c, so every backslash in the output starts an
  // escape.
  EXPECT_EQ(EchoedValue("a\x1b[2Jb\\"), "a\\x1b[2Jb\\x5c");
  // Exactly kEchoedCharacters characters pass unchanged; one more is cut to kEchoedCharacters
  // followed by '...'.
  EXPECT_EQ(EchoedValue(std::string(kEchoedCharacters, 'v')), std::string(kEchoedCharacters, 'v'));
  EXPECT_EQ(EchoedValue(std::string(kEchoedCharacters + 1, 'v')), std::string(kEchoedCharacters, 'v') + "...");
  // Key names from the file and names from the command line alike.
  TPlayerSettings settings;
  EXPECT_EQ(ApplySetting(settings, {"Keys", "Decision", "Z, \x1b[31m"}),
            "[Keys] Decision=Z, \\x1b[31m names a key '\\x1b[31m' that does not exist");
  // Section names are escaped too: the newline in "Keys\n" appears as \x0a.
  EXPECT_EQ(ApplySetting(settings, {"Keys\n", "Jump", "Z"}), "[Keys\\x0a] Jump is not a setting");
}

TEST(PlayerSettings, GarbageAndUnknownNamesGiveDefaults) {
  for (const std::string& text : {std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), std::string("[Keys]\nJump=Z\nDecision\n"),
                                 std::string("=\n[\n[Display\nWindowScale=3")}) {
    // None of these texts gives a warning: binary bytes, an unknown name, a line without '=', and
    // stray or unclosed brackets are passed over; only the WindowScale=3 line of the third text
    // takes effect.
    TSettingsReading reading = ParsePlayerSettings(text, "s.ini");
    EXPECT_TRUE(reading.warnings.empty());
    TPlayerSettings expected;
    if (text.find("WindowScale=3") != std::string::npos) expected.windowScale = 3;
    EXPECT_EQ(reading.settings, expected);
  }
  TPlayerSettings settings;
  // ApplySetting, unlike reading a file, reports an unknown name.
  EXPECT_EQ(ApplySetting(settings, {"Keys", "Jump", "Z"}), "[Keys] Jump is not a setting");
  // Section and name match in any case, and a lowercase letter key is stored as its uppercase
  // letter.
  EXPECT_EQ(ApplySetting(settings, {"keys", "decision", "x"}), std::nullopt);  // names in any case
  EXPECT_EQ(FirstKey(settings, TGameButton::Decision), uint32_t{vk::Letter('X')});
}

TEST(SettingsStore, ChangesAreWrittenButOverridesAreNot) {
  const fs::path folder = FreshFolder("settings_store");
  // Neither folder exists yet.
  const fs::path path = folder / "Morrowfen" / "YarrowPlayer.ini";
  {
    TSettingsStore store(path.string());  // no file yet: defaults, no warning
    EXPECT_TRUE(store.Warnings().empty());
    // An override takes effect for the run; a bad value throws std::invalid_argument instead of
    // giving a warning.
    store.Override({"Sound", "MusicVolume", "10"});
    EXPECT_THROW(store.Override({"Sound", "MusicVolume", "loud"}), std::invalid_argument);
    int applied = 0;
    store.applied = [&](const TPlayerSettings& s) { applied = s.windowScale; };
    // Change applies the edit, calls applied with the new settings, and returns true once the file
    // is written.
    EXPECT_TRUE(store.Change([](TPlayerSettings& s) { s.windowScale = 4; }));
    EXPECT_EQ(applied, 4);
    EXPECT_EQ(store.Run().musicVolume, 10);
  }
  TSettingsStore again(path.string());
  EXPECT_EQ(again.Run().windowScale, 4);
  // Reopened, the changed WindowScale is read from the file, while the MusicVolume override was
  // never written and is back at kMaxVolume; no .new file is left beside it.
  EXPECT_EQ(again.Run().musicVolume, kMaxVolume);
  EXPECT_FALSE(fs::exists(path.string() + ".new"));
  EXPECT_NE(ReadText(path).find("WindowScale=4"), std::string::npos);
}

TEST(SettingsStore, AFileThatCannotBeReadOrWrittenLosesNothing) {
  const fs::path folder = FreshFolder("settings_store_bad");
  // A folder where the file should be: it can be neither read nor replaced.
  fs::create_directories(folder / "YarrowPlayer.ini");
  TSettingsStore store((folder / "YarrowPlayer.ini").string());
  ASSERT_EQ(store.Warnings().size(), 1u);
  EXPECT_NE(store.Warnings()[0].find("is not a regular file; the default settings stay"), std::string::npos);
  EXPECT_EQ(store.Run(), TPlayerSettings());
  // Change returns false when the file cannot be written, but the run keeps the new value, a
  // warning says so, and the folder is left in place.
  EXPECT_FALSE(store.Change([](TPlayerSettings& s) { s.soundVolume = 5; }));
  EXPECT_EQ(store.Run().soundVolume, 5);  // the run keeps the change
  EXPECT_NE(store.Warnings().back().find("Cannot create file"), std::string::npos);
  EXPECT_NE(store.Warnings().back().find("for this run only"), std::string::npos);
  EXPECT_TRUE(fs::is_directory(folder / "YarrowPlayer.ini"));

  TSettingsStore none;  // no settings folder at all: changes hold for the run
  EXPECT_TRUE(none.Change([](TPlayerSettings& s) { s.soundVolume = 5; }));
  EXPECT_EQ(none.Run().soundVolume, 5);
}

TEST(PlayerSettings, FileLivesInTheConfigFolder) {
  auto environment = [](std::map<std::string, std::string> values) -> TEnvironment {
    // Looks names up in the given map; a name not in it reads as unset.
    return [values](const std::string& name) -> std::optional<std::string> {
      auto it = values.find(name);
      return it == values.end() ? std::nullopt : std::optional<std::string>(it->second);
    };
  };
  // XDG_CONFIG_HOME is preferred over HOME; HOME alone gives its .config folder, and with neither
  // set the path is empty.
  EXPECT_EQ(PlayerSettingsPath(environment({{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}})), "/c/Morrowfen/YarrowPlayer.ini");
  EXPECT_EQ(PlayerSettingsPath(environment({{"HOME", "/h"}})), "/h/.config/Morrowfen/YarrowPlayer.ini");
  EXPECT_EQ(PlayerSettingsPath(environment({})), "");
}

}  // namespace
