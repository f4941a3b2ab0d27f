// The player program as a person or a script starts it: options, errors, headless runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunPlayer.h"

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

}  // namespace
