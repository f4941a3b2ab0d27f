// The player on a game far larger than the demo, written by our own maker
// (`yarrow-tool make-demo --big`, tools/demo_big_game.h): 5,000 items, 2,000 skills,
// 1,000 monsters, 500 troops, 300 common events (30 of them parallel, each looping),
// 200 maps, a crowded 500 x 500 map of 2,000 events and a generated 500 x 500 map for
// each layout mode. Each benchmark reports milliseconds of wall time (and processor time
// where a busy machine would stretch the wall time):
//   BM_BigGameLoadProject   reading the database and the map tree
//   BM_BigGameEnterMap/ID   entering a map: its load, its layout if generated, and the
//                           first frame's update and draw (9 the crowded map, 10 to 13
//                           the generated ones, passages, rooms, grid maze, open field)
//   BM_BigGameFrame         update and draw of a frame in the crowd, mean and worst
//   BM_BigGameBattleFrame   a frame of the battle against the largest troop
//   BM_BigGameSave/Load     saving the game in progress in the crowd, and loading it
//                           with the first frame after
//   BM_BigGamePeakMemory    the largest resident set of the whole run so far (last)
// The goals: a map entered within three frames' time (50 ms), a frame within 2 ms on
// average and 4 ms at worst.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "graphics/BuiltinResources.h"
#include "party/LGD_PartyInfo.h"
#include "platform/ProcessMemory.h"
#include "scenes/HeadlessRuntime.h"
#include "scenes/LS_Battle.h"
#include "scenes/LS_Field.h"
#include "bench/BenchDemoGame.h"
#include "tools/demo_big_game.h"

namespace fs = std::filesystem;
using demo::big::TBigGameShape;

namespace {

constexpr int32_t kFrames = 600;
constexpr int32_t kWarmUpFrames = 60;
constexpr int32_t kPartySize = 4;

const TBigGameShape& Shape() {
  static const TBigGameShape shape;
  return shape;
}

const fs::path& BigGame() {
  static const bench::TBenchFolder folder("big-game");
  static const bool written = (demo::big::WriteBigGame(folder.Path(), Shape()), true);
  (void)written;
  return folder.Path();
}

// The game as the player assembles it, headless, its slots in a folder of their own.
class TBigGameBench {
 public:
  TBigGameBench() : saves_("big-game-saves"), game_(BigGame().string() + "/", saves_.Path().string() + "/") {
    RegisterBuiltinResources();
    game_.game.LoadProject();
    game_.saveData.ResetAll();
    game_.game.MakeScenes({});
    field_ = &game_.game.Field();
    field_->Reset();
    game_.saveData.System().SceneIndex = kSceneField;
  }

  // Puts the party on the map and runs the frames that bring the map in.
  void Enter(int32_t mapId, int32_t x, int32_t y) {
    field_->MoveParty(mapId, x, y);
    Update();
    Draw();
  }
  // The crowd spreads out from where the map puts it before the measuring starts.
  void EnterCrowd() {
    Enter(demo::big::kBusyMapId, Shape().busy.width / 2, Shape().busy.height / 2);
    for (int32_t i = 0; i < kWarmUpFrames; ++i) Update();
    Draw();
  }
  void Update() {
    field_->RunFrame();
  }
  void Draw() { field_->Draw(); }

  THeadlessRuntime& Game() { return game_; }
  size_t EventCount() const { return field_->Play().World().Map().Events.size(); }

 private:
  bench::TBenchFolder saves_;
  THeadlessRuntime game_;
  TLcfFieldScene* field_ = nullptr;
};

// Times one step per iteration by hand, so that what sets it up is left out.
template <class Step>
void TimeSteps(benchmark::State& state, Step&& step) {
  double cpuTotal = 0, worst = 0;
  for (auto _ : state) {
    const std::clock_t cpu = std::clock();
    const auto start = std::chrono::steady_clock::now();
    step();
    const double ms = bench::MillisecondsSince(start);
    cpuTotal += bench::CpuMillisecondsSince(cpu);
    worst = std::max(worst, ms);
    state.SetIterationTime(ms / 1000.0);
  }
  state.counters["cpu_ms_mean"] = cpuTotal / static_cast<double>(state.iterations());
  state.counters["ms_max"] = worst;
}

void BM_BigGameLoadProject(benchmark::State& state) {
  BigGame();
  TimeSteps(state, [] {
    THeadlessRuntime game(BigGame().string() + "/");
    game.game.LoadProject();
    benchmark::DoNotOptimize(game.dataBase.Items.Count());
  });
  state.counters["database_bytes"] = static_cast<double>(fs::file_size(BigGame() / kDataBaseFileName));
}
BENCHMARK(BM_BigGameLoadProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BigGameEnterMap(benchmark::State& state) {
  const auto mapId = static_cast<int32_t>(state.range(0));
  TBigGameBench bench;
  TimeSteps(state, [&] { bench.Enter(mapId, Shape().busy.width / 2, Shape().busy.height / 2); });
  state.counters["events"] = static_cast<double>(bench.EventCount());
}
BENCHMARK(BM_BigGameEnterMap)
    ->Arg(demo::big::kBusyMapId)
    ->DenseRange(demo::big::kFirstGeneratedMapId, demo::big::kFirstGeneratedMapId + demo::big::kGeneratorModes - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_BigGameFrame(benchmark::State& state) {
  TBigGameBench bench;
  bench.EnterCrowd();
  bench::TFrameTimes times;
  for (auto _ : state) times.Measure([&] { bench.Update(); }, [&] { bench.Draw(); });
  times.Report(state);
  state.counters["frame_ms_mean"] = (times.updateTotal + times.drawTotal) / static_cast<double>(state.iterations());
  state.counters["events"] = static_cast<double>(bench.EventCount());
}
BENCHMARK(BM_BigGameFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

// Four heroes against the eight monsters of the largest troop; the gauges are held below
// full so that no action takes a frame into a wait of its own.
void BM_BigGameBattleFrame(benchmark::State& state) {
  TBigGameBench bench;
  THeadlessRuntime& game = bench.Game();
  TLcfgPartyInfo& party = game.game.Play().PartyInfo();
  for (int32_t id = 1; id <= kPartySize; ++id) {
    if (party.MemberCount < kPartySize) party.AddMember(id);
  }
  TLcfBattleScene& battle = game.game.Battle();
  battle.Setup.TroopId = demo::big::kLargestTroopId;
  battle.Setup.Condition = 0;
  battle.Setup.BackdropName = "Grassland";
  game.system.SceneIndex = kSceneBattle;
  const auto holdGauges = [&] {
    for (int32_t i = 0; i < battle.Troop().Count(); ++i) battle.Troop().ItemAt(i)->Gauge = 0;
    for (int32_t slot = 0; slot < kPartySize; ++slot) {
      if (TLcfgPlayerItem* hero = party.MemberAt(slot)) hero->Gauge = 0;
    }
  };
  const auto update = [&] {
    holdGauges();
    battle.RunFrame();
  };
  for (int32_t i = 0; i < kWarmUpFrames; ++i) update();
  bench::TFrameTimes times;
  for (auto _ : state) times.Measure(update, [&] { battle.Draw(); });
  times.Report(state);
  state.counters["monsters"] = battle.Troop().Count();
}
BENCHMARK(BM_BigGameBattleFrame)->Unit(benchmark::kMillisecond)->Iterations(kFrames);

void BM_BigGameSave(benchmark::State& state) {
  TBigGameBench bench;
  bench.EnterCrowd();
  bool saved = true;
  TimeSteps(state, [&] { saved = bench.Game().saveData.SaveSlot(1) && saved; });
  if (!saved) state.SkipWithError(bench.Game().saveData.LastError().c_str());
}
BENCHMARK(BM_BigGameSave)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BigGameLoad(benchmark::State& state) {
  TBigGameBench bench;
  bench.EnterCrowd();
  if (!bench.Game().saveData.SaveSlot(1)) {
    state.SkipWithError(bench.Game().saveData.LastError().c_str());
    return;
  }
  bool loaded = true;
  TimeSteps(state, [&] {
    loaded = bench.Game().saveData.LoadSlot(1) && loaded;
    bench.Game().system.SceneIndex = kSceneField;
    bench.Update();
    bench.Draw();
  });
  if (!loaded) state.SkipWithError(bench.Game().saveData.LastError().c_str());
}
BENCHMARK(BM_BigGameLoad)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Registered last: the whole run's peak, with every benchmark above behind it.
void BM_BigGamePeakMemory(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::PeakResidentKilobytes());
  state.counters["peak_rss_mb"] = static_cast<double>(platform::PeakResidentKilobytes()) / 1024.0;
}
BENCHMARK(BM_BigGamePeakMemory)->Iterations(1);

}  // namespace
