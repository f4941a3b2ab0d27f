/*
 * Checks the command-line parser and the input-script parser. ParseOptions turns an argument list
 * into TOptions and throws EOptionError on anything malformed. It keeps setting overrides as
 * values that ApplySetting later writes into player settings. ParseInputScript turns lines of
 * frame, key and direction into events ordered by frame, and its errors name the failing line.
 */
#include "shell/Options.h"

#include <gtest/gtest.h>

#include "platform/Keys.h"
#include "shell/ScriptedRun.h"

namespace {

TEST(Options, OptionsComeBeforeThePositionalArguments) {
  TOptions o = ParseOptions({"--game", "g", "--headless", "--frames=300", "--dump", "12:a.png", "--dump", "40:b.png",
                             "--seed", "7", "--verbose", "TestPlay", "HideTitle", "Window"});
  EXPECT_EQ(o.gameFolder, "g");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frameLimit, 300u);
  ASSERT_EQ(o.dumps.size(), 2u);
  EXPECT_EQ(o.dumps[1].frame, 40u);
  EXPECT_EQ(o.dumps[1].path, "b.png");
  EXPECT_EQ(o.seed, 7u);
  EXPECT_TRUE(o.verbose);
  EXPECT_FALSE(ParseOptions({}).verbose);
  EXPECT_EQ(o.positional, (std::vector<std::string>{"TestPlay", "HideTitle", "Window"}));
}

TEST(Options, WrongOptionsAndValuesAreRefused) {
  // Each case is refused on its own. The cases are an unknown option, a missing or non-numeric
  // value, a flag given a value, and start-map values with too few or too many parts, an empty
  // part, map 0 or a negative coordinate.
  const std::vector<std::vector<std::string>> bad = {
      {"--nonsense"}, {"--frames"}, {"--frames", "ten"}, {"--frames", "-1"}, {"--dump", "12"},
      {"--dump", "x:a.png"}, {"--seed", "1e3"}, {"--headless=yes"}, {"--verbose=1"},
      {"--start-map", "6:20"}, {"--start-map", "6:20:x"}, {"--start-map", "6::17"}, {"--start-map", "0:1:1"},
      {"--start-map", "6:-1:17"}, {"--start-map", "6:20:17:3"},
  };
  for (const auto& args : bad) {
    EXPECT_THROW(ParseOptions(args), EOptionError) << args[0];
  }
}

TEST(Options, StartMapTakesMapAndTile) {
  EXPECT_FALSE(ParseOptions({}).startMap);
  TOptions o = ParseOptions({"--start-map", "6:20:17", "TestPlay"});
  // The three colon-separated numbers are the map, then the tile coordinates.
  EXPECT_EQ(o.startMap, (TStartPlace{6, 20, 17}));
  EXPECT_EQ(o.positional, (std::vector<std::string>{"TestPlay"}));
}

TEST(Options, SettingOptionsOverrideTheFileForOneRun) {
  TOptions o = ParseOptions({"--scale", "fit", "--fullscreen", "--scaling", "smooth", "--music-volume", "40",
                             "--sound-volume=0", "--key", "Decision=Q, Return", "--joystick", "Cancel=2,7",
                             "--settings", "s.ini"});
  EXPECT_EQ(o.settingsFile, "s.ini");
  TPlayerSettings settings;
  // ApplySetting returning nullopt for every override is taken as success.
  for (const TSettingValue& value : o.settingOverrides) EXPECT_EQ(ApplySetting(settings, value), std::nullopt);
  EXPECT_EQ(settings.windowScale, kFitScale);
  EXPECT_TRUE(settings.fullScreen);
  EXPECT_EQ(settings.scaling, TScaling::Smooth);
  EXPECT_EQ(settings.musicVolume, 40);
  EXPECT_EQ(settings.soundVolume, 0);
  EXPECT_EQ(settings.keys[static_cast<int>(TGameButton::Decision)][0], uint32_t{vk::Letter('Q')});
  // Joystick buttons are numbered from 1, so 2 and 7 set bits 1 and 6.
  EXPECT_EQ(settings.joystick[static_cast<int>(TGameButton::Cancel)], (1u << 1) | (1u << 6));
  const std::vector<std::vector<std::string>> bad = {
      {"--scale", "0"}, {"--scale", "7"}, {"--scaling", "blurry"}, {"--music-volume", "101"},
      {"--sound-volume", "-1"}, {"--key", "Decision"}, {"--key", "Jump=Z"}, {"--key", "Decision=Nokey"},
      {"--joystick", "Cancel=33"}, {"--fullscreen=1"},
  };
  // Scales 0 and 7 fall outside the accepted range, volumes outside 0 to 100 are refused, and a
  // key list needs a known button and known key names.
  for (const auto& args : bad) EXPECT_THROW(ParseOptions(args), EOptionError) << args[0] << " " << args.back();
}

TEST(InputScript, ParsesKeysJoystickAndComments) {
  auto events = ParseInputScript(
      "# title\n"
      "10 Return down\n"
      "  12 Return up   # released\n"
      "\n"
      "5 Left Shift down\n"
      "30 joy:3 down\n");
  // The blank line and the comment lines yield no events.
  ASSERT_EQ(events.size(), 4u);
  // The line for frame 5 comes first although it was written third, and the two-word name Left
  // Shift is read as one key.
  EXPECT_EQ(events[0], (TScriptedKey{5, false, vk::LShift, true}));
  EXPECT_EQ(events[1], (TScriptedKey{10, false, vk::Return, true}));
  EXPECT_EQ(events[2], (TScriptedKey{12, false, vk::Return, false}));
  // joy:3 sets the joystick flag with button 3.
  EXPECT_EQ(events[3], (TScriptedKey{30, true, 3, true}));
}

TEST(InputScript, BadLinesNameTheLine) {
  for (const char* text : {"10 Return", "x Return down", "10 NoSuchKey down", "10 Return sideways", "3 joy:0 down"}) {
    try {
      ParseInputScript(std::string("# ok\n") + text + "\n");
      ADD_FAILURE() << text;
    } catch (const EOptionError& e) {
      EXPECT_NE(std::string(e.what()).find("line 2"), std::string::npos) << e.what();
    }
  }
}

// A line is repeated only in part, with control bytes escaped, so a damaged script can
// neither flood the terminal nor send it escape sequences.
TEST(InputScript, ABadLineIsEchoedCutAndEscaped) {
  const std::string line = "10 Return \x1b[2J" + std::string(10000, 'x');
  try {
    ParseInputScript(line + "\n");
    ADD_FAILURE();
  } catch (const EOptionError& e) {
    const std::string message = e.what();
    // The 10000-character tail is cut, which keeps the message under 200 characters.
    EXPECT_LT(message.size(), 200u);
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
    EXPECT_NE(message.find("\\x1b"), std::string::npos) << message;
  }
}

}  // namespace
