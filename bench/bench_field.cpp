// The field scene on the demo game's busiest map, the market square: fifty townsfolk
// wander around the standing party while the map is drawn in both tile layers. One
// iteration is one frame; the counters give the mean and worst update and draw times in
// milliseconds and the frames per second update plus draw would allow. The goal is a
// tenth of the 1000/60 ms frame budget: update + draw under 1.67 ms. The same frame with
// fifty pictures shown (zoomed, faded, turning and waving) and the strongest rain gives
// what the screen effects cost over the plain field.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/BuiltinResources.h"
#include "scenes/HeadlessRuntime.h"
#include "scenes/LS_Field.h"
#include "bench/BenchDemoGame.h"
#include "tools/demo_game.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kWarmUpFrames = 240;


// The demo game as the player assembles it, headless, on the market square.
class TFieldBench {
 public:
  explicit TFieldBench(const fs::path& game) : game_(game.string() + "/") {
    RegisterBuiltinResources();
    game_.game.LoadProject();
    game_.saveData.ResetAll();
    game_.game.MakeScenes({});
    field_ = &game_.game.Field();
    field_->Reset();
    field_->MoveParty(demo::game::kMarket, demo::game::kMarketCentreX, demo::game::kMarketCentreY);
    game_.saveData.System().SceneIndex = kSceneField;
    Update();  // the fade-in
    WarmUp();
    Draw();  // the sheets load when first drawn
  }

  void Update() {
    field_->RunFrame();
  }
  void Draw() { field_->Draw(); }

  // Characters taking a step now, of the map's events.
  int32_t Stepping() const {
    auto& events = field_->Play().World().Map().Events;
    return static_cast<int32_t>(std::count_if(events.begin(), events.end(), [](const auto& e) { return e->IsMoving(); }));
  }
  size_t EventCount() const { return field_->Play().World().Map().Events.size(); }

  // The strongest rain and fifty moons, every fourth one plain, then zoomed and faded,
  // turning and waving in turn.
  void ShowEffects() {
    TWorld& world = field_->Play().World();
    world.Screen().SetWeather(wtRain, TLcfgScreen::kStrongest);
    for (int32_t n = 1; n <= 50; ++n) {
      TPictureLook look;
      look.x = 20 + (n * 37) % 280;
      look.y = 20 + (n * 53) % 200;
      look.effect = n % 4 == 2 ? peRotation : (n % 4 == 3 ? peWave : peNone);
      look.effectPower = 4;
      look.magnify = n % 4 == 1 ? 150 : 60;
      look.topTransparency = look.bottomTransparency = n % 4 == 1 ? 40 : 0;
      world.Pictures().Picture(n)->Show("Moon", look, false, n % 2 == 0);
    }
    WarmUp();
  }

 private:
  // The crowd spreads out from where the map puts it before the measuring starts.
  void WarmUp() {
    for (int32_t i = 0; i < kWarmUpFrames; ++i) Update();
  }

  THeadlessRuntime game_;
  TLcfFieldScene* field_ = nullptr;
};

const fs::path& DemoGame() { return bench::DemoGame("field"); }

void MeasureFrames(benchmark::State& state, TFieldBench& bench) {
  bench::TFrameTimes times;
  int64_t stepping = 0;
  for (auto _ : state) {
    times.Measure([&] { bench.Update(); }, [&] { bench.Draw(); });
    stepping += bench.Stepping();
  }
  times.Report(state);
  state.counters["events"] = static_cast<double>(bench.EventCount());
  state.counters["stepping_mean"] = static_cast<double>(stepping) / static_cast<double>(state.iterations());
}

void BM_FieldFrame(benchmark::State& state) {
  TFieldBench bench(DemoGame());
  MeasureFrames(state, bench);
}
BENCHMARK(BM_FieldFrame)->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_FieldFrameWithPicturesAndRain(benchmark::State& state) {
  TFieldBench bench(DemoGame());
  bench.ShowEffects();
  MeasureFrames(state, bench);
}
BENCHMARK(BM_FieldFrameWithPicturesAndRain)->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_FieldUpdate(benchmark::State& state) {
  TFieldBench bench(DemoGame());
  for (auto _ : state) bench.Update();
}
BENCHMARK(BM_FieldUpdate)->Unit(benchmark::kMicrosecond);

void BM_FieldDraw(benchmark::State& state) {
  TFieldBench bench(DemoGame());
  for (auto _ : state) {
    state.PauseTiming();
    bench.Update();
    state.ResumeTiming();
    bench.Draw();
  }
}
BENCHMARK(BM_FieldDraw)->Unit(benchmark::kMicrosecond);

}  // namespace
