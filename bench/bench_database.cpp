// Loading a large generated database: thousands of heroes, skills, items, monsters,
// troops with battle events, battle animations and common events with scripts. Bytes
// processed are bytes of the database file.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "../tests/files/SampleDataBase.h"
#include "files/LD_DataBase.h"

namespace {

constexpr int32_t kElements = 3000;

const std::vector<uint8_t>& LargeDataBaseFile() {
  static const std::vector<uint8_t> bytes = [] {
    TLctDataBase db;
    sample_db::FillDataBase(db, kElements);
    TMemoryStream out;
    db.SaveToStream(out);
    const auto written = out.Bytes();
    return std::vector<uint8_t>(written.begin(), written.end());
  }();
  return bytes;
}

void BM_LoadDataBaseFromMemory(benchmark::State& state) {
  const auto& bytes = LargeDataBaseFile();
  TLctDataBase db;
  for (auto _ : state) {
    db.LoadFromBytes(bytes);
    benchmark::DoNotOptimize(db.Items.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// As the player does at start: the whole file read into memory, then parsed.
void BM_LoadDataBaseFile(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "yarrow_bench_database.ldb";
  TMemoryStream(LargeDataBaseFile()).SaveToFile(path);
  TLctDataBase db;
  for (auto _ : state) {
    db.LoadFromFile(path);
    benchmark::DoNotOptimize(db.Items.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(LargeDataBaseFile().size()));
  std::filesystem::remove(path);
}

void BM_SaveDataBase(benchmark::State& state) {
  TLctDataBase db;
  db.LoadFromBytes(LargeDataBaseFile());
  TMemoryStream out;
  for (auto _ : state) {
    out.Clear();
    db.SaveToStream(out);
    benchmark::DoNotOptimize(out.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * out.Size());
}

BENCHMARK(BM_LoadDataBaseFromMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDataBaseFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDataBase)->Unit(benchmark::kMillisecond);

}  // namespace
