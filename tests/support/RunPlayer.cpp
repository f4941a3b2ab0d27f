#include "support/RunPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
  static const std::string run = std::to_string(std::random_device{}());
  fs::path dir = fs::path(testing::TempDir()) / ("yarrow_" + name + "_" + run);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

ProgramResult RunProgram(const std::string& program, const std::string& args) {
  static int counter = 0;
  fs::path dir = FreshFolder("run" + std::to_string(counter++));
  // The shell records the exit code, so no wait-status decoding is needed here.
  std::string command = "'" + program + "' " + args + " >'" + (dir / "out").string() + "' 2>'" +
                        (dir / "err").string() + "'; echo $? >'" + (dir / "code").string() + "'";
  [[maybe_unused]] int status = std::system(command.c_str());
  ProgramResult result;
  std::string code = Slurp(dir / "code");
  result.exitCode = code.empty() ? -1 : std::stoi(code);
  result.out = Slurp(dir / "out");
  result.err = Slurp(dir / "err");
  fs::remove_all(dir);
  return result;
}

std::string PlayerPath() { return (ProjectBinaryDir() / "yarrow").string(); }
std::string ToolPath() { return (ProjectBinaryDir() / "yarrow-tool").string(); }

const fs::path& DemoGame() {
  static const fs::path game = [] {
    // Under CTest the demo_game fixture has made it once for the whole build; a test
    // program started by hand makes its own.
    if (const char* shared = std::getenv("YARROW_DEMO_GAME"); shared && *shared) {
      if (!fs::is_regular_file(fs::path(shared) / "Yarrow.ldb"))
        throw std::runtime_error(std::string("the demo_game fixture left no game in ") + shared);
      return fs::path(shared);
    }
    fs::path dir = FreshFolder("demo") / "Demo";
    ProgramResult made = RunProgram(ToolPath(), "make-demo '" + dir.string() + "'");
    if (made.exitCode != 0) throw std::runtime_error("make-demo failed: " + made.err);
    return dir;
  }();
  return game;
}
