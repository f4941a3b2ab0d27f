// The layout generator: both layers of a 500 x 500 map with 50 events, once per mode
// (0 passages, 1 rooms, 2 grid maze, 3 open field), painted with autotiles so that
// every cell's shape is worked out. Items processed are map cells.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "files/LD_Map.h"
#include "files/LD_MapTree.h"

namespace {

constexpr int32_t kSide = 500;
constexpr int32_t kEvents = 50;

TLcfMap MakeGeneratedMap(int32_t mode) {
  TLcfMap map;
  map.Index = 1;
  map.SetSize(kSide, kSide);
  map.GenerateOnLoad = 1;
  map.GeneratorMode = mode;
  map.GeneratorTiles = {4000, 4050, 4100, 4150, 4200, 4250, 10001, 10002, 10003,
                        10004, 10005, 10006, 10007, 10008, 10009, 10010, 10011, 10012};
  for (int32_t i = 0; i < kEvents; ++i) {
    TLcfEventItem& event = map.Events.Append();
    event.X = (i * 97) % kSide;
    event.Y = (i * 61) % kSide;
  }
  return map;
}

void BM_GenerateLayout(benchmark::State& state) {
  TLcfMap map = MakeGeneratedMap(static_cast<int32_t>(state.range(0)));
  TLcfMapStartPosition start;
  uint32_t seed = 1;
  const TGeneratorRandom random = [&seed](int32_t n) {
    seed = seed * 134775813u + 1u;
    return static_cast<int32_t>((static_cast<uint64_t>(seed) * static_cast<uint32_t>(n)) >> 32);
  };
  for (auto _ : state) {
    map.GenerateLayout(start, kSide / 2, kSide / 2, kNoBlendingKinds, random);
    benchmark::DoNotOptimize(map.LowerLayer.Tiles().data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t{kSide} * kSide);
}
BENCHMARK(BM_GenerateLayout)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

}  // namespace
