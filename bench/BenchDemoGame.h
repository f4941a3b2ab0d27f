#pragma once
// What the benchmarks that play the demo game share: the game written into a folder of
// its own for as long as the program runs, and the clocks they read.
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include "tools/demo_assets.h"
#include "tools/demo_game.h"

namespace bench {

// The demo game in a fresh folder named after the benchmark, removed at exit.
inline const std::filesystem::path& DemoGame(const std::string& name) {
  struct TFolder {
    std::filesystem::path path;
    explicit TFolder(const std::string& n)
        : path(std::filesystem::temp_directory_path() /
               ("yarrow-bench-" + n + "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
      WriteDemoGame(path);
      WriteDemoAssets(path);
    }
    ~TFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const TFolder folder(name);
  return folder.path;
}

inline double MillisecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Processor time, which a busy machine does not stretch as it stretches wall time.
inline double CpuMillisecondsSince(std::clock_t t) {
  return 1000.0 * static_cast<double>(std::clock() - t) / CLOCKS_PER_SEC;
}

}  // namespace bench
