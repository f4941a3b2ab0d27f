// Map files: writing and reading a generated 500 x 500 map with a few hundred events
// of two scripted pages each. Bytes processed are bytes of the map file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "../tests/files/SampleMaps.h"
#include "files/LD_Map.h"

namespace {

constexpr int32_t kSide = 500;
constexpr int32_t kEvents = 300;

TLcfMap& SampleMap() {
  static const auto map = MakeSampleMap(kSide, kSide, kEvents);
  return *map;
}

std::vector<uint8_t> MapBytes() {
  TMemoryStream stream;
  SampleMap().WriteFile(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

void BM_SaveMap(benchmark::State& state) {
  TLcfMap& map = SampleMap();
  TMemoryStream stream;
  for (auto _ : state) {
    stream.Clear();
    map.WriteFile(stream);
    benchmark::DoNotOptimize(stream.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * stream.Size());
}
BENCHMARK(BM_SaveMap)->Unit(benchmark::kMillisecond);

void BM_LoadMap(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MapBytes();
  TLcfMap map;
  for (auto _ : state) {
    TMemoryStream stream(bytes);
    map.ReadFile(stream);
    benchmark::DoNotOptimize(map.LowerLayer.Tiles().data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMillisecond);

// Straight from the file stream, as the game loads a map when the party enters it.
void BM_LoadMapFile(benchmark::State& state) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "yarrow_bench_map.lmu";
  SampleMap().TLcfBaseMapUnit::SaveToFile(path);
  const int64_t size = static_cast<int64_t>(std::filesystem::file_size(path));
  TLcfMap map;
  for (auto _ : state) {
    map.LoadFromFile(path);
    benchmark::DoNotOptimize(map.LowerLayer.Tiles().data());
  }
  state.SetBytesProcessed(state.iterations() * size);
  std::filesystem::remove(path);
}
BENCHMARK(BM_LoadMapFile)->Unit(benchmark::kMillisecond);

}  // namespace
