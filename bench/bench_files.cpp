// Chunk reading and writing throughput on a large generated table: thousands of
// elements with names, numbers, 16-bit arrays, nested records and lists, the mix a
// database holds. Bytes processed are bytes of the encoded table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../tests/files/SampleRecords.h"
#include "files/ChunkTree.h"
#include "files/IniFile.h"
#include "files/LcfStream.h"

namespace {

// Each element carries 64 signed 16-bit entries, so its Array block is 128 bytes.
constexpr int32_t kElements = 5000;
constexpr int32_t kArrayLength = 64;

class TBenchItem : public TCatalogItem {
 public:
  explicit TBenchItem(int32_t index) : TCatalogItem(index) { Clear(); }

  // Ids 1, 2 to 13, 31, 32 and 41 are described; any other id matches no branch and leaves var
  // untouched. The block's byte length is taken from ArrayLength at the moment field 32 is
  // described, so it follows whatever count ArrayLength holds then.
  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    if (id == 1) var.SetString(&Name, true);
    else if (id >= 2 && id < 2 + kNumbers) var.SetInteger(&Numbers[id - 2], 0);
    else if (id == 31) var.SetInteger(&ArrayLength, 0);
    else if (id == 32) var.SetData(vdBlock, &Array, int64_t{ArrayLength} * 2);
    else if (id == 41) var.SetClearedRecord(&Detail);
  }
  int32_t LastFieldId() const override { return 41; }
  // Resets every field this item adds, so a reused item keeps nothing from its previous contents;
  // the constructor relies on it for a known starting state.
  void Clear() override {
    TCatalogItem::Clear();
    for (auto& number : Numbers) number = 0;
    ArrayLength = 0;
    Array.Resize(0);
    Detail.Clear();
  }

  static constexpr int kNumbers = 12;
  int32_t Numbers[kNumbers] = {};
  int32_t ArrayLength = 0;
  TBlockData Array;
  TSampleRecord Detail;
};

using TBenchTable = TCatalogOf<TBenchItem>;

void Fill(TBenchTable& table) {
  for (int32_t index = 1; index <= kElements; ++index) {
    TBenchItem& item = table.GetOrCreate(index);
    item.Name = "Element " + std::to_string(index) + " \x83\x5e\x83\x43";
    // Number i is kept under 2 to the power 2i+3 and then lowered by i, so the twelve fields range
    // from small to wide values. For index 1: i = 0 gives 3 % 8 = 3, i = 1 gives 4 % 32 - 1 = 3.
    for (int i = 0; i < TBenchItem::kNumbers; ++i) item.Numbers[i] = (index * (i + 3)) % (1 << (2 * i + 3)) - i;
    item.ArrayLength = kArrayLength;
    item.Array.Resize(kArrayLength * 2);
    // The product is cast to 16 bits, so it wraps for large indices: 5000 * 63 = 315000 does not
    // fit.
    for (int i = 0; i < kArrayLength; ++i) item.Array.Set<int16_t>(i, static_cast<int16_t>(index * i));
    item.Detail.Name = "detail";
    item.Detail.Number = index;
    item.Detail.Music.Name = "Field" + std::to_string(index % 7);
    for (int32_t e = 1; e <= 4; ++e) item.Detail.Elements.GetOrCreate(e).Value = index + e;
  }
}

const std::vector<uint8_t>& EncodedTable() {
  // Built on the first call only and copied out of the stream, so every benchmark reads the same
  // bytes and the encoding cost stays outside their timing.
  static const std::vector<uint8_t> bytes = [] {
    TBenchTable table;
    Fill(table);
    TMemoryStream out;
    table.SaveToStream(out);
    const auto written = out.Bytes();
    return std::vector<uint8_t>(written.begin(), written.end());
  }();
  return bytes;
}

void BM_ReadTable(benchmark::State& state) {
  TMemoryStream in(EncodedTable());
  TBenchTable table;
  for (auto _ : state) {
    // Rewound each iteration, because the previous load left the stream at its end.
    in.SetPosition(0);
    table.LoadFromStream(in);
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetBytesProcessed(state.iterations() * in.Size());
}

void BM_ReadTableFromFile(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / "yarrow_bench_files.bin";
  {
    TMemoryStream bytes(EncodedTable());
    bytes.SaveToFile(path);
  }
  TBenchTable table;
  for (auto _ : state) {
    // Opened inside the loop, so the cost of opening the file counts as part of each read.
    TFileStream in(path, TFileMode::Read);
    table.LoadFromStream(in);
    benchmark::DoNotOptimize(table.Count());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(EncodedTable().size()));
  std::filesystem::remove(path);
}

void BM_WriteTable(benchmark::State& state) {
  TBenchTable table;
  Fill(table);
  TMemoryStream out;
  for (auto _ : state) {
    // Cleared each iteration, so after the loop out.Size() is the size of a single table.
    out.Clear();
    table.SaveToStream(out);
    benchmark::DoNotOptimize(out.Bytes().data());
  }
  state.SetBytesProcessed(state.iterations() * out.Size());
}

void BM_ReadNumbers(benchmark::State& state) {
  TMemoryStream numbers;
  // The product wraps modulo 2 to the power 32, and the shift of i % 32 spreads the values from
  // full width down to 0 or 1, so the encoded numbers vary in length. For example, i = 1 gives
  // 2654435761 >> 1 = 1327217880.
  for (int32_t i = 0; i < 1000000; ++i) WriteNumber(numbers, static_cast<int32_t>(static_cast<uint32_t>(i) * 2654435761u >> (i % 32)));
  for (auto _ : state) {
    numbers.SetPosition(0);
    int32_t sum = 0;
    while (numbers.Position() < numbers.Size()) sum += ReadNumber(numbers);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * numbers.Size());
}

void BM_ParseChunkTree(benchmark::State& state) {
  const auto& bytes = EncodedTable();
  for (auto _ : state) {
    const TChunkFile file = ParseChunkFile(bytes);
    benchmark::DoNotOptimize(file.Entries.size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

}  // namespace

// An ini of 100,000 sections of two keys each, as a hostile Yarrow.ini might be: the
// reader must stay linear in the number of sections.
void BM_ReadIniSections(benchmark::State& state) {
  // The text is built before timing starts. Each section takes three CRLF lines.
  std::string text;
  for (int64_t i = 0; i < state.range(0); ++i) {
    text += "[Section" + std::to_string(i) + "]\r\nKey=" + std::to_string(i) + "\r\nOther=x\r\n";
  }
  for (auto _ : state) {
    TIniFile ini;
    ini.Parse(text);
    // Looks up the key of the last section when the argument is 100000.
    benchmark::DoNotOptimize(ini.ReadInteger("Section99999", "Key", 0));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_ReadTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTableFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNumbers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseChunkTree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadIniSections)->Arg(100000)->Unit(benchmark::kMillisecond);
