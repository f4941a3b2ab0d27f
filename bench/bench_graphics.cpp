// The cost of every kind of drawing onto the 320 × 240 screen board, and of
// recomputing a sheet's colour table. Items processed are board pixels written.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "graphics/VesperSheet.h"

namespace {

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;
constexpr int64_t kScreenPixels = int64_t{kScreenWidth} * kScreenHeight;

// A picture with a spread of indices and a palette of varied colours; index 0 fills a
// quarter of it in 16 × 16 blocks, the way transparency comes in runs in real sprites.
std::unique_ptr<TVesperSheet> MakePicture(int32_t width = kScreenWidth, int32_t height = kScreenHeight) {
  auto sheet = std::make_unique<TVesperSheet>();
  sheet->SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) sheet->Row(y)[x] = static_cast<uint8_t>((x / 16 + y / 16) % 4 == 0 ? 0 : (x * 7 + y * 13) % 255 + 1);
  }
  for (int i = 0; i < 256; ++i) {
    sheet->SetPaletteEntry(i, static_cast<uint8_t>(i * 3), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 5));
  }
  sheet->UpdateColors();
  return sheet;
}

enum class TMode { Opaque, Transparent, Blended };

void Configure(TVesperSheet& sheet, TMode mode) {
  sheet.transparent = mode != TMode::Opaque;
  sheet.opacity = mode == TMode::Blended ? 128 : 255;
}

void BM_BlitOpaque(benchmark::State& state) {
  auto sheet = MakePicture();
  TVesperBoard board(kScreenWidth, kScreenHeight);
  Configure(*sheet, TMode::Opaque);
  for (auto _ : state) {
    board.Blit(0, 0, sheet->Bounds(), *sheet);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void BM_BlitTransparent(benchmark::State& state) {
  auto sheet = MakePicture();
  TVesperBoard board(kScreenWidth, kScreenHeight);
  Configure(*sheet, TMode::Transparent);
  for (auto _ : state) {
    board.Blit(0, 0, sheet->Bounds(), *sheet);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void BM_BlitOpacity(benchmark::State& state) {
  auto sheet = MakePicture();
  TVesperBoard board(kScreenWidth, kScreenHeight);
  Configure(*sheet, TMode::Blended);
  for (auto _ : state) {
    board.Blit(0, 0, sheet->Bounds(), *sheet);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// A 160 × 120 picture stretched over the whole screen.
void BM_StretchBlit(benchmark::State& state) {
  auto sheet = MakePicture(160, 120);
  TVesperBoard board(kScreenWidth, kScreenHeight);
  Configure(*sheet, TMode::Transparent);
  for (auto _ : state) {
    board.StretchBlit(board.Bounds(), *sheet, sheet->Bounds());
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// A picture at 150 %, centred: larger than the screen, so clipping is part of the cost.
void BM_ZoomBlit(benchmark::State& state) {
  auto sheet = MakePicture();
  TVesperBoard board(kScreenWidth, kScreenHeight);
  Configure(*sheet, TMode::Transparent);
  for (auto _ : state) {
    board.ZoomBlit(160, 120, 1.5, 120, 160, sheet->Bounds(), *sheet);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// A 200 × 200 picture at an eighth of a turn: the scanned box covers most of the screen.
void BM_RotateBlit(benchmark::State& state) {
  auto sheet = MakePicture(200, 200);
  TVesperBoard board(kScreenWidth, kScreenHeight);
  Configure(*sheet, TMode::Transparent);
  for (auto _ : state) {
    board.RotateBlit(160, 120, 1.0, 32, 100, 100, sheet->Bounds(), *sheet);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * 200 * 200);
}

// The picture wave effect as pictures use it: period 32, amplitude 8.
void BM_WaveBlit(benchmark::State& state) {
  auto sheet = MakePicture();
  TVesperBoard board(kScreenWidth, kScreenHeight);
  Configure(*sheet, TMode::Transparent);
  int32_t phase = 0;
  for (auto _ : state) {
    board.WaveBlit(160, 120, 1.0, phase, 32, 8, 120, 160, sheet->Bounds(), *sheet);
    phase += 8;
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void BM_FillRect(benchmark::State& state) {
  TVesperBoard board(kScreenWidth, kScreenHeight);
  board.brightness = 70;
  for (auto _ : state) {
    board.FillRect(board.Bounds(), 40, 80, 120);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

void BM_CopyFrom(benchmark::State& state) {
  TVesperBoard source(kScreenWidth, kScreenHeight), board(kScreenWidth, kScreenHeight);
  for (auto _ : state) {
    board.CopyFrom(0, 0, source.Bounds(), source);
    benchmark::DoNotOptimize(board.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * kScreenPixels);
}

// Presenting at twice the size: the screen into a 640 × 480 board.
void BM_DrawTo2x(benchmark::State& state) {
  TVesperBoard screen(kScreenWidth, kScreenHeight), window(2 * kScreenWidth, 2 * kScreenHeight);
  for (auto _ : state) {
    screen.DrawTo(window, window.Bounds());
    benchmark::DoNotOptimize(window.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * 4 * kScreenPixels);
}

// One recomputation of the 256-entry table with every effect active.
void BM_UpdateColors(benchmark::State& state) {
  auto sheet = MakePicture(16, 16);
  sheet->colorA.SetColors(150, 80, 100, 40, 31, 0, 0, 12, false);
  sheet->colorB.SetColors(90, 120, 110, 160, 0, 0, 31, 6, false);
  sheet->ApplyBrightness(130);
  for (auto _ : state) {
    sheet->UpdateColors();
    benchmark::DoNotOptimize(sheet->ColorTable().data());
  }
  state.SetItemsProcessed(state.iterations() * 256);
}

}  // namespace

BENCHMARK(BM_BlitOpaque)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitTransparent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlitOpacity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZoomBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RotateBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WaveBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CopyFrom)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawTo2x)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateColors)->Unit(benchmark::kMicrosecond);
