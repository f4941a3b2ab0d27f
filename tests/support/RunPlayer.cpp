/*
 * Runs the built programs through the shell and collects their results. Output and exit code are
 * redirected into files in a fresh folder, then read back and the folder is removed. The demo game
 * is built at most once per process, or taken from the folder that the CTest fixture names in
 * YARROW_DEMO_GAME. Each language gets its own copy, cached on the first request for it.
 */
#include "support/RunPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <fstream>
#include <random>
#include <sstream>

#include "support/TestPaths.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

fs::path FreshFolder(const std::string& name) {
  // One random number per process, so parallel test processes use different folders; the name
  // passed in keeps folders apart within a process.
  static const std::string run = std::to_string(std::random_device{}());
  fs::path dir = fs::path(testing::TempDir()) / ("yarrow_" + name + "_" + run);
  // Removing first makes the folder empty even if the name was used before.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ProgramResult RunProgram(const std::string& program, const std::string& args) {
  static int counter = 0;
  // The counter gives each run of this process its own folder.
  fs::path dir = FreshFolder("run" + std::to_string(counter++));
  // The shell records the exit code, so no wait-status decoding is needed here.
  std::string command = "'" + program + "' " + args + " >'" + (dir / "out").string() + "' 2>'" +
                        (dir / "err").string() + "'; echo $? >'" + (dir / "code").string() + "'";
  [[maybe_unused]] int status = std::system(command.c_str());
  ProgramResult result;
  std::string code = Slurp(dir / "code");
  // An empty code file, when the shell never reached echo, gives -1; otherwise "0\n" parses as 0.
  result.exitCode = code.empty() ? -1 : std::stoi(code);
  result.out = Slurp(dir / "out");
  result.err = Slurp(dir / "err");
  fs::remove_all(dir);
  return result;
}

// YARROW_PLAYER runs the same tests against another build of the player (the web
// build's node program).
std::string PlayerPath() {
  // A non-empty YARROW_PLAYER replaces the built player.
  if (const char* other = std::getenv("YARROW_PLAYER"); other && *other) return other;
  return (ProjectBinaryDir() / "yarrow").string();
}
std::string ToolPath() { return (ProjectBinaryDir() / "yarrow-tool").string(); }

namespace {

// Under CTest the demo_game fixture has made it once for the whole build; a test
// program started by hand makes its own.
fs::path MakeOrFindDemoGame(const std::string& language) {
  // For "fr" the suffix is "-fr", so a YARROW_DEMO_GAME of /x/Demo is looked up as /x/Demo-fr.
  const std::string suffix = language.empty() ? "" : "-" + language;
  if (const char* shared = std::getenv("YARROW_DEMO_GAME"); shared && *shared) {
    const fs::path game = std::string(shared) + suffix;
    // A shared folder without Yarrow.ldb is an error rather than a reason to build the game again.
    if (!fs::is_regular_file(game / "Yarrow.ldb"))
      throw std::runtime_error("the demo_game fixture left no game in " + game.string());
    return game;
  }
  fs::path dir = FreshFolder("demo" + suffix) / ("Demo" + suffix);
  const std::string option = language.empty() ? "" : "--language " + language + " ";
  // Builds the game with the tool's make-demo command; a nonzero exit throws with the tool's error
  // output.
  ProgramResult made = RunProgram(ToolPath(), "make-demo " + option + "'" + dir.string() + "'");
  if (made.exitCode != 0) throw std::runtime_error("make-demo failed: " + made.err);
  return dir;
}

}  // namespace

const fs::path& DemoGame() {
  // Built on the first call only; later calls return the same path.
  static const fs::path game = MakeOrFindDemoGame("");
  return game;
}

fs::path DemoGameIn(const std::string& language) {
  static std::map<std::string, fs::path> games;
  auto found = games.find(language);
  // On a cache miss the game is found or made and kept for later calls with the same language.
  if (found == games.end()) found = games.emplace(language, MakeOrFindDemoGame(language)).first;
  return found->second;
}
