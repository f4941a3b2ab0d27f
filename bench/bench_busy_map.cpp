// The field scene on a crowded map written by our own tool (tools/demo_busy_game.h): a
// 500 x 500 map with 2000 events, a third walking at random, a third started by touch
// and a third parallel events each adding 1 to a variable of its own every frame, plus
// 30 parallel common events doing the same. One iteration is one frame's update; the
// counters give the mean and worst update time in milliseconds (and the mean processor
// time), how many of the parallel map events and common events ran in a frame (their
// variables grew), and the processor time of the update per parallel event in
// microseconds. Every parallel event should run every frame,
// and a one-line parallel event should cost about a microsecond.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BuiltinResources.h"
#include "scenes/HeadlessRuntime.h"
#include "scenes/LS_Field.h"
#include "bench/BenchDemoGame.h"
#include "tools/demo_busy_game.h"

namespace fs = std::filesystem;
using demo::busy::TBusyGameShape;

namespace {

constexpr int32_t kWarmUpFrames = 60;

// A busy game written once per shape for the program's run, removed at exit.
class TBusyGameFolder {
 public:
  TBusyGameFolder(const std::string& name, const TBusyGameShape& shape) : folder_("busy-" + name) {
    demo::busy::WriteBusyGame(folder_.Path(), shape);
  }
  const fs::path& Path() const { return folder_.Path(); }

 private:
  bench::TBenchFolder folder_;
};

// The game as the player assembles it, headless, the party standing in the map's middle.
class TBusyMapBench {
 public:
  TBusyMapBench(const fs::path& game, const TBusyGameShape& shape) : shape_(shape), game_(game.string() + "/", {}, false) {
    RegisterBuiltinResources();
    game_.game.LoadProject();
    game_.saveData.ResetAll();
    game_.game.MakeScenes({});
    field_ = &game_.game.Field();
    field_->Reset();
    field_->MoveParty(demo::busy::kBusyMapId, shape.width / 2, shape.height / 2);
    game_.saveData.System().SceneIndex = kSceneField;
    for (int32_t i = 0; i < kWarmUpFrames; ++i) Update();
    Remember();
  }

  void Update() {
    field_->RunFrame();
  }

  // How many of the parallel map events and of the common events ran since the last call.
  std::pair<int32_t, int32_t> CountRan() {
    int32_t events = 0, commons = 0;
    for (int32_t n = 0; n < shape_.parallelEvents; ++n) events += Grew(demo::busy::ParallelEventVariable(n));
    for (int32_t n = 0; n < shape_.parallelCommonEvents; ++n) commons += Grew(demo::busy::CommonEventVariable(shape_, n));
    Remember();
    return {events, commons};
  }

 private:
  int32_t Grew(int32_t variable) const {
    return game_.system.GetVariable(variable) != last_[static_cast<size_t>(variable)] ? 1 : 0;
  }
  void Remember() {
    last_.assign(static_cast<size_t>(shape_.parallelEvents + shape_.parallelCommonEvents + 1), 0);
    for (size_t id = 1; id < last_.size(); ++id) last_[id] = game_.system.GetVariable(static_cast<int32_t>(id));
  }

  TBusyGameShape shape_;
  THeadlessRuntime game_;
  TLcfFieldScene* field_ = nullptr;
  std::vector<int32_t> last_;
};

void MeasureBusyMap(benchmark::State& state, const std::string& name, const TBusyGameShape& shape) {
  static std::map<std::string, std::unique_ptr<TBusyGameFolder>> folders;
  auto& folder = folders[name];
  if (!folder) folder = std::make_unique<TBusyGameFolder>(name, shape);
  TBusyMapBench bench(folder->Path(), shape);
  bench::TFrameTimes times;
  int64_t eventsRan = 0, commonsRan = 0;
  int32_t fewestEvents = std::numeric_limits<int32_t>::max();
  double updateCpu = 0;
  for (auto _ : state) {
    const std::clock_t cpu = std::clock();
    times.Measure([&] { bench.Update(); }, [] {});
    updateCpu += bench::CpuMillisecondsSince(cpu);
    const auto [events, commons] = bench.CountRan();
    eventsRan += events;
    commonsRan += commons;
    fewestEvents = std::min(fewestEvents, events);
  }
  const double frames = static_cast<double>(state.iterations());
  state.counters["update_ms_mean"] = times.updateTotal / frames;
  state.counters["update_ms_max"] = times.updateMax;
  // Processor time, which other programs on a busy machine do not stretch.
  state.counters["update_cpu_ms_mean"] = updateCpu / frames;
  state.counters["events"] = shape.EventCount();
  state.counters["parallel_events"] = shape.parallelEvents;
  state.counters["parallel_ran_mean"] = static_cast<double>(eventsRan) / frames;
  state.counters["parallel_ran_min"] = fewestEvents;
  state.counters["common_ran_mean"] = static_cast<double>(commonsRan) / frames;
  const int32_t parallel = shape.parallelEvents + shape.parallelCommonEvents;
  state.counters["cpu_us_per_parallel"] = parallel > 0 ? 1000.0 * updateCpu / frames / parallel : 0.0;
}

// The whole crowd: walkers, touch events, parallel events and common events.
void BM_BusyMapFrame(benchmark::State& state) { MeasureBusyMap(state, "full", TBusyGameShape{}); }
BENCHMARK(BM_BusyMapFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

// The parallel map events alone: what one of them costs.
void BM_BusyMapParallelOnly(benchmark::State& state) {
  TBusyGameShape shape;
  shape.walkers = shape.touchEvents = shape.parallelCommonEvents = 0;
  MeasureBusyMap(state, "parallel", shape);
}
BENCHMARK(BM_BusyMapParallelOnly)->Unit(benchmark::kMillisecond)->Iterations(300);

// Two thousand parallel events and two thousand walkers: should fit in a few milliseconds.
void BM_BusyMap2000Parallel(benchmark::State& state) {
  TBusyGameShape shape;
  shape.walkers = 2000;
  shape.touchEvents = 0;
  shape.parallelEvents = 2000;
  MeasureBusyMap(state, "parallel2000", shape);
}
BENCHMARK(BM_BusyMap2000Parallel)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace
