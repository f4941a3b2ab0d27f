// The player program as a person or a script starts it: options, errors, headless runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/Display.h"
#include "support/Pictures.h"
#include "support/FileText.h"
#include "support/NonRegularFiles.h"
#include "support/RunPlayer.h"
#include "support/StateDiff.h"
#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

std::string Game() { return "--game '" + DemoGame().string() + "'"; }

TEST(Player, HeadlessRunEndsAfterItsFramesAndReportsStats) {
  ProgramResult r = RunProgram(PlayerPath(), Game() + " --headless --frames 300 --stats");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("stats: frames=300 fps="), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("update_ms_mean="), std::string::npos);
  EXPECT_NE(r.out.find("draw_ms_max="), std::string::npos);
}

TEST(Player, WrongOptionsPrintOneLineAndTheUsage) {
  for (const char* args : {"--frames", "--frames x", "--bogus", "--dump 5"}) {
    ProgramResult r = RunProgram(PlayerPath(), args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_EQ(r.err.rfind("yarrow: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("usage: yarrow"), std::string::npos) << args;
  }
}

TEST(Player, HelpAndVersion) {
  ProgramResult help = RunProgram(PlayerPath(), "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  ProgramResult version = RunProgram(PlayerPath(), "--version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("yarrow ", 0), 0u);
}

TEST(Player, MissingGameFolderOrProjectFileIsNamed) {
  fs::path nowhere = FreshFolder("nowhere") / "NoGame";
  ProgramResult r = RunProgram(PlayerPath(), "--headless --frames 5 --game '" + nowhere.string() + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find(nowhere.string()), std::string::npos) << r.err;

  fs::path partial = FreshFolder("partial");
  fs::copy(DemoGame(), partial, fs::copy_options::recursive);
  fs::remove(partial / "Yarrow.ldb");
  r = RunProgram(PlayerPath(), "--headless --frames 5 --game '" + partial.string() + "'");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Yarrow.ldb"), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST(Player, GameFolderFromTheEnvironment) {
  ProgramResult r = RunProgram("/usr/bin/env", "YARROW_GAME_DIR='" + DemoGame().string() + "' '" + PlayerPath() +
                                                   "' --headless --frames 3");
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(Player, BattleTestWithoutNumbersIsRefused) {
  ProgramResult r = RunProgram(PlayerPath(), Game() + " --headless --frames 100 BattleTest HideTitle Window 5 x 0 3");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("Event script referenced a monster group that does not exist."), std::string::npos) << r.err;
}

// Decision pressed twice a second picks the first command and the first target for
// every hero, until the battle is won and its messages are read.
TEST(Player, ABattleTestEndsTheProgramWhenTheBattleEnds) {
  fs::path folder = FreshFolder("battle_test");
  std::ofstream input(folder / "input.txt");
  for (int frame = 100; frame < 20000; frame += 30) input << frame << " Return down\n" << frame + 2 << " Return up\n";
  input.close();
  ProgramResult r = RunProgram(PlayerPath(), Game() + " --headless --seed 3 --frames 20000 --stats --input '" +
                                                 (folder / "input.txt").string() + "' BattleTest HideTitle Window 1 0 0 1");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto at = r.out.find("stats: frames=");
  ASSERT_NE(at, std::string::npos) << r.out;
  EXPECT_LT(std::stoi(r.out.substr(at + 14)), 20000) << r.out;
}

TEST(Player, StartMapSkipsTheTitleForANewGameThere) {
  fs::path out = FreshFolder("start_map");
  std::string state = (out / "state.json").string();
  ProgramResult r = RunProgram(PlayerPath(), Game() + " --headless --frames 60 --stats --start-map 6:20:17 --dump-state 60:'" +
                                                 state + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("stats: frames=60 fps="), std::string::npos) << r.out;
  std::ifstream in(state);
  std::string json((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(json.find("\"SceneIndex\": 0,"), std::string::npos);
  auto walker = json.find("\"PartyWalker\"");
  ASSERT_NE(walker, std::string::npos);
  EXPECT_NE(json.find("\"MapId\": 6,\n    \"X\": 20,\n    \"Y\": 17,", walker), std::string::npos) << json.substr(walker, 200);
}

TEST(Player, StartMapOutsideTheGameIsRefused) {
  struct Case {
    const char* place;
    const char* message;
  };
  for (const Case& c : {Case{"6:40:3", "--start-map: tile (40, 3) is outside map 6."}, Case{"99:1:1", "Map0099.lmu"}}) {
    ProgramResult r = RunProgram(PlayerPath(), Game() + " --headless --frames 30 --start-map " + c.place);
    EXPECT_EQ(r.exitCode, 1) << c.place;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

// The player under env with variables taken away or set, and a time limit, so that a
// player that never ends fails the test instead of hanging it.
ProgramResult RunPlayerIn(const std::string& environment, const std::string& args) {
  return RunProgram("/usr/bin/env", environment + " timeout 20 '" + PlayerPath() + "' " + args);
}

long Lines(const std::string& text) { return std::count(text.begin(), text.end(), '\n'); }


std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// F11 writes the screen as shown into the pictures folder, named after the game; a
// second one in the same second gets a name of its own.
TEST(Player, ScreenshotKeyWritesThePictureShownIntoThePicturesFolder) {
  fs::path out = FreshFolder("screenshots");
  fs::path pictures = out / "Pictures";
  WriteAll(out / "input.txt", "100 F11 down\n101 F11 up\n102 F11 down\n103 F11 up\n");
  ProgramResult r = RunPlayerIn("XDG_PICTURES_DIR='" + pictures.string() + "'",
                                Game() + " --headless --frames 110 --seed 7 --input '" + (out / "input.txt").string() +
                                    "' --dump 99:'" + (out / "shown.png").string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::vector<fs::path> shots = FilesIn(pictures);
  ASSERT_EQ(shots.size(), 2u);
  for (const fs::path& shot : shots) {
    EXPECT_EQ(shot.filename().string().rfind("Yarrow Demo 20", 0), 0u) << shot;
    EXPECT_EQ(shot.extension(), ".png");
  }
  EXPECT_EQ(ComparePictures(ReadPicture565((out / "shown.png").string()), ReadPicture565(shots[0].string())), "");

  // Without a pictures folder they go into the home folder.
  fs::path home = FreshFolder("screenshot_home");
  r = RunPlayerIn("-u XDG_PICTURES_DIR XDG_CONFIG_HOME='" + (home / "config").string() + "' HOME='" + home.string() + "'",
                  Game() + " --headless --frames 110 --input '" + (out / "input.txt").string() + "'");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(FilesIn(home).size(), 2u);
}

// The settings_screen replay binds Decision to Q alone; a new run with its settings file
// goes through the welcome with Q where the welcome replay used Z, and reaches the same state.
TEST(Player, KeyBoundOnTheSettingsScreenSurvivesARestart) {
  const fs::path replays = ProjectSourceDir() / "tests" / "replays";
  const fs::path out = FreshFolder("settings_restart");
  const std::string settings = " --settings '" + (out / "settings.ini").string() + "'";
  const std::string game = Game() + " --headless --seed 7" + settings;
  ProgramResult r = RunProgram(PlayerPath(), game + " --frames 600 --input '" +
                                                 (replays / "settings_screen" / "input.txt").string() +
                                                 "' TestPlay HideTitle Window");
  ASSERT_EQ(r.exitCode, 0) << r.err;

  std::ifstream welcome(replays / "welcome" / "input.txt");
  std::string withQ;
  for (std::string line; std::getline(welcome, line);) {
    if (const auto z = line.find(" Z "); z != std::string::npos) line.replace(z, 3, " Q ");
    withQ += line + "\n";
  }
  WriteAll(out / "q.txt", withQ);
  WriteAll(out / "z.txt", withQ.substr(0, withQ.find(" Q ")) + " Z down\n");
  for (const char* input : {"q.txt", "z.txt"}) {
    const fs::path state = out / (std::string(input) + ".json");
    r = RunProgram(PlayerPath(), game + " --frames 340 --input '" + (out / input).string() + "' --dump-state 331:'" +
                                     state.string() + "' TestPlay HideTitle Window");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string difference = CompareStateDumps(ReadAll(replays / "welcome" / "state_331.json"), ReadAll(state));
    if (input == std::string("q.txt")) EXPECT_EQ(difference, "");
    else EXPECT_NE(difference, "");  // Z no longer decides: the title waits
  }
}

// Each name the player opens, with a named pipe, a link to a device, a folder or a
// huge file put there: the player names it in a line of its own and goes on where it
// can; nothing waits on the pipe or reads the device.
TEST(Player, SpecialFilesAtEveryNameItOpensAreRefusedInOneLine) {
  const fs::path work = FreshFolder("special_files");
  const fs::path game = work / "Game";
  fs::copy(DemoGame(), game, fs::copy_options::recursive);
  const std::string goodIni = ReadAll(game / "Yarrow.ini");
  const fs::path special = work / "special";
  const std::string run = "--game '" + game.string() + "' --headless --frames 5 ";
  const std::string sound = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
  const std::string config = "XDG_CONFIG_HOME='" + (work / "config").string() + "' ";
  struct TName {
    const char* what;
    fs::path path;  // where the special file goes
    std::string environment, args;
    int exitCode;
    long lines;  // on standard error, at most
  };
  const TName names[] = {
      // Read under two names, for the full-package flag and for the title, when a
      // regular file (too large) is there to be found without regard to letter case.
      {"the game's ini", game / "Yarrow.ini", "", run + "--runtime-package '" + work.string() + "'", 0, 2},
      {"the settings file", special, "", run + "--settings '" + special.string() + "'", 0, 1},
      {"the input script", special, "", run + "--input '" + special.string() + "'", 2, 1},
      {"the sound font", special, sound, "--game '" + game.string() + "' --window --always-active --frames 5 "
                                         "--soundfont '" + special.string() + "'", 0, 1},
      // With no package named, the stored one is read: refused, it reads as none, and a
      // game that needs one says so.
      {"the runtime package setting", work / "config" / "Morrowfen" / "Talewright.ini", config, run, 1, 2},
  };
  fs::create_directories(work / "config" / "Morrowfen");
  for (const TName& name : names) {
    for (const TSpecialFileCase& file : kSpecialFiles) {
      SCOPED_TRACE(std::string(name.what) + " as " + file.name);
      // The package setting is only read for a game that does not carry every asset.
      WriteAll(game / "Yarrow.ini", name.environment == config ? "[Yarrow]\r\nGameTitle=Needs a package\r\n" : goodIni);
      MakeSpecialFile(file.kind, name.path);
      const auto start = std::chrono::steady_clock::now();
      const ProgramResult r = RunPlayerIn("-u YARROW_RUNTIME_PACKAGE " + name.environment, name.args);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      fs::remove_all(name.path);
      EXPECT_EQ(r.exitCode, name.exitCode) << r.err;
      EXPECT_LT(took.count(), 10.0);
      EXPECT_GE(Lines(r.err), 1) << r.err;
      EXPECT_LE(Lines(r.err), name.lines) << r.err;
      const std::string refused = file.kind == TSpecialFile::HugeFile ? "\" is larger than " : "\" is not a regular file";
      EXPECT_EQ(r.err.find(name.path.string() + refused), r.err.find(name.path.string())) << r.err;
      EXPECT_NE(r.err.find(name.path.string() + refused), std::string::npos) << r.err;
    }
  }
}

TEST(Player, WithoutADisplayItSaysSoAndEndsAtOnce) {
  const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  for (const char* args : {"", " --window", " --window --mute TestPlay HideTitle"}) {
    const auto start = std::chrono::steady_clock::now();
    ProgramResult r = RunPlayerIn(noDisplay, Game() + args);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exitCode, 1) << "args:" << args;
    EXPECT_EQ(r.err, "yarrow: " + std::string(platform::kNoDisplayMessage) + "\n") << "args:" << args;
    EXPECT_LT(took.count(), 2.0) << "args:" << args;
  }
  ProgramResult headless = RunPlayerIn(noDisplay, Game() + " --headless --frames 5");
  EXPECT_EQ(headless.exitCode, 0) << headless.err;
  EXPECT_EQ(headless.err, "");

  // The play script says the same before it installs or builds anything.
  const std::string playScript = (ProjectSourceDir() / "play").string();
  ProgramResult play = RunProgram("/usr/bin/env", noDisplay + " timeout 20 '" + playScript + "'");
  EXPECT_EQ(play.exitCode, 1);
  EXPECT_EQ(play.err, "yarrow: " + std::string(platform::kNoDisplayMessage) + "\n");
}

TEST(Player, WithoutSoundItSaysSoInOneLine) {
  // ALSA asked for a device that does not exist complains at length, as it does on a
  // machine without a sound card.
  const std::string noAlsaDevice = "SDL_AUDIODRIVER=alsa AUDIODEV=yarrow-no-such-device";
  const std::string run = Game() + " --window --always-active --frames 30";
  for (const std::string& sound : {noAlsaDevice, std::string("SDL_AUDIODRIVER=yarrow-no-such-driver")}) {
    ProgramResult r = RunPlayerIn("SDL_VIDEODRIVER=dummy " + sound, run);
    EXPECT_EQ(r.exitCode, 0) << sound << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("yarrow: no sound: DirectSound Error (", 0), 0u) << sound << "\n" << r.err;
    EXPECT_EQ(Lines(r.err), 1) << sound << "\n" << r.err;
  }
  // The libraries' own lines are there for the asking, beside ours.
  ProgramResult verbose = RunPlayerIn("SDL_VIDEODRIVER=dummy " + noAlsaDevice, run + " --verbose");
  EXPECT_EQ(verbose.exitCode, 0) << verbose.err;
  EXPECT_NE(verbose.err.find("yarrow: no sound: "), std::string::npos) << verbose.err;
  EXPECT_GT(Lines(verbose.err), 1) << verbose.err;
}

}  // namespace

namespace {

// A copy of the demo game in a language, with lines added to its [Yarrow] section.
fs::path LanguageGame(const std::string& language, const std::string& name, const std::string& iniLines = "") {
  const fs::path game = FreshFolder(name) / "game";
  fs::copy(DemoGameIn(language), game, fs::copy_options::recursive);
  if (!iniLines.empty()) std::ofstream(game / "Yarrow.ini", std::ios::app) << iniLines;
  return game;
}

std::string GameOption(const fs::path& game) { return "--game '" + game.string() + "'"; }

}  // namespace

TEST(Player, TheCodePageComesFromTheOptionElseTheIniElseTheGamesText) {
  const fs::path guessed = LanguageGame("ru", "code_page_guessed");
  ProgramResult r = RunProgram(PlayerPath(), GameOption(guessed) + " --headless --frames 3 --verbose");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("yarrow: code page 1251 (windows-1251): detected WINDOWS-1251 in the game's text"),
            std::string::npos) << r.err;
  r = RunProgram(PlayerPath(), GameOption(guessed) + " --headless --frames 3");
  EXPECT_EQ(r.err.find("code page"), std::string::npos) << r.err;  // said only with --verbose

  const fs::path fromIni = LanguageGame("ru", "code_page_ini", "Encoding=Windows-1252\r\n");
  r = RunProgram(PlayerPath(), GameOption(fromIni) + " --headless --frames 3 --verbose");
  EXPECT_NE(r.err.find("code page 1252 (windows-1252): Encoding=Windows-1252 in Yarrow.ini"), std::string::npos) << r.err;
  r = RunProgram(PlayerPath(), GameOption(fromIni) + " --headless --frames 3 --verbose --encoding gbk");
  EXPECT_NE(r.err.find("code page 936 (gbk): --encoding gbk"), std::string::npos) << r.err;

  const fs::path arabic = LanguageGame("ru", "code_page_arabic", "Encoding=1256\r\n");
  r = RunProgram(PlayerPath(), GameOption(arabic) + " --headless --frames 3");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("right-to-left text needs shaping"), std::string::npos) << r.err;
}

TEST(Player, AnEncodingThatNamesNoCodePageStopsThePlayerWithOneLine) {
  const fs::path game = LanguageGame("fr", "code_page_bad", "Encoding=klingon\r\n");
  for (const std::string& args : {GameOption(game), GameOption(DemoGame()) + " --encoding utf-8"}) {
    const ProgramResult r = RunProgram(PlayerPath(), args + " --headless --frames 3");
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find("names no code page; accepted: 932 (shift_jis), 936 (gbk)"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// A game read in a code page it is not written in plays on, its text drawn as what
// that code page makes of the bytes, and boxes where it makes nothing.
TEST(Player, TextInTheWrongCodePageShowsAsBoxesAndPlaysOn) {
  const fs::path game = LanguageGame("zh", "code_page_forced");
  const fs::path out = FreshFolder("code_page_forced_out");
  const std::string dumps = " --dump 250:'" + (out / "forced.png").string() + "'";
  ProgramResult forced = RunProgram(PlayerPath(), GameOption(game) + " --headless --seed 7 --frames 260 --encoding 1252" + dumps);
  ASSERT_EQ(forced.exitCode, 0) << forced.err;
  ProgramResult chinese = RunProgram(PlayerPath(), GameOption(game) + " --headless --seed 7 --frames 260 --dump 250:'" +
                                                       (out / "chinese.png").string() + "'");
  ASSERT_EQ(chinese.exitCode, 0) << chinese.err;
  EXPECT_NE(ComparePictures(ReadPicture565((out / "forced.png").string()), ReadPicture565((out / "chinese.png").string())),
            "");
}
