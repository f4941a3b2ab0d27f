#pragma once
// What the benchmarks that play the demo game share: the game written into a folder of
// its own for as long as the program runs, and the clocks they read.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "tools/demo_assets.h"
#include "tools/demo_game.h"

namespace bench {

// A fresh folder named after the benchmark, removed when it goes.
class TBenchFolder {
 public:
  explicit TBenchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("yarrow-bench-" + name + "-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))) {
    std::filesystem::create_directories(path_);
  }
  TBenchFolder(const TBenchFolder&) = delete;
  TBenchFolder& operator=(const TBenchFolder&) = delete;
  ~TBenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The demo game in a fresh folder named after the benchmark, removed at exit.
inline const std::filesystem::path& DemoGame(const std::string& name) {
  static const TBenchFolder folder(name);
  static const bool written = (WriteDemoGame(folder.Path()), WriteDemoAssets(folder.Path()), true);
  (void)written;
  return folder.Path();
}

inline double MillisecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

// Processor time, which a busy machine does not stretch as it stretches wall time.
inline double CpuMillisecondsSince(std::clock_t t) {
  return 1000.0 * static_cast<double>(std::clock() - t) / CLOCKS_PER_SEC;
}

// The update and draw times of a scene's frames, and what the frame benchmarks report.
struct TFrameTimes {
  double updateTotal = 0, updateMax = 0, drawTotal = 0, drawMax = 0, frameMax = 0, frameCpuMax = 0;

  template <class Update, class Draw>
  void Measure(Update&& update, Draw&& draw) {
    const std::clock_t cpu = std::clock();
    const auto t0 = std::chrono::steady_clock::now();
    update();
    const double updateMs = MillisecondsSince(t0);
    const auto t1 = std::chrono::steady_clock::now();
    draw();
    const double drawMs = MillisecondsSince(t1);
    frameCpuMax = std::max(frameCpuMax, CpuMillisecondsSince(cpu));
    updateTotal += updateMs;
    drawTotal += drawMs;
    updateMax = std::max(updateMax, updateMs);
    drawMax = std::max(drawMax, drawMs);
    frameMax = std::max(frameMax, updateMs + drawMs);
  }

  void Report(benchmark::State& state) const {
    const double frames = static_cast<double>(state.iterations());
    state.counters["update_ms_mean"] = updateTotal / frames;
    state.counters["update_ms_max"] = updateMax;
    state.counters["draw_ms_mean"] = drawTotal / frames;
    state.counters["draw_ms_max"] = drawMax;
    state.counters["frame_ms_max"] = frameMax;
    state.counters["frame_cpu_ms_max"] = frameCpuMax;
    state.counters["fps"] = frames * 1000.0 / std::max(updateTotal + drawTotal, 1e-9);
  }
};

}  // namespace bench
