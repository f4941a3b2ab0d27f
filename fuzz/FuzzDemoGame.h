#pragma once
// The demo game's project files and maps written to a temporary folder and assembled as
// the player assembles a game, once per fuzzing process: making the game is far slower
// than playing an input for a few frames.
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "graphics/BuiltinResources.h"
#include "scenes/HeadlessRuntime.h"
#include "tools/demo_game.h"

inline std::filesystem::path MakeFuzzDemoFolder(const std::string& prefix) {
  std::random_device entropy;
  auto folder = std::filesystem::temp_directory_path() / (prefix + std::to_string(entropy()));
  std::filesystem::create_directories(folder);
  WriteDemoGame(folder);  // the project files and maps; pictures and sounds are not needed
  return folder;
}

struct TFuzzDemoGame {
  explicit TFuzzDemoGame(const std::string& prefix) : folder(MakeFuzzDemoFolder(prefix)) {
    RegisterBuiltinResources();
    runtime.game.LoadProject();
    runtime.game.MakeScenes({});
  }
  ~TFuzzDemoGame() {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
  }
  TFuzzDemoGame(const TFuzzDemoGame&) = delete;
  TFuzzDemoGame& operator=(const TFuzzDemoGame&) = delete;

  std::filesystem::path folder;
  THeadlessRuntime runtime{folder.string() + "/", {}, false};
};
