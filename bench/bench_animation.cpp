// Battle animations as a battle frame would draw them: one animation on each of eight
// monsters and another on each of four heroes, every frame eight cells, zoomed, faded
// and under a screen flash; once with one tone for all cells, once with a tone per cell.
// One iteration is one game frame (twelve animation frames, 96 cells drawn); the goal is
// a small part of the 1000/60 ms budget.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_Animation.h"
#include "gamegfx/GR_Animation.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFrames = 10;
constexpr int32_t kCellsPerFrame = 8;

// 480 x 384: twenty cells of rings in changing colours.
TVesperImage CellPicture() {
  TVesperImage image;
  image.Resize(480, 384, TVesperPixelFormat::Indexed8);
  for (int i = 1; i < 256; ++i) {
    image.palette[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) % 256), 0};
  }
  for (int y = 0; y < 384; ++y) {
    for (int x = 0; x < 480; ++x) {
      const int dx = x % 96 - 48, dy = y % 96 - 48;
      const int d2 = dx * dx + dy * dy;
      image.Row(y)[x] = d2 < 40 * 40 && d2 > 20 * 20 ? static_cast<uint8_t>(1 + (x / 96 + 5 * (y / 96)) * 12) : 0;
    }
  }
  return image;
}

// Toned cells each take a tone of their own, so the colour table is recomputed per cell.
TLcfAnimationItem MakeAnimation(bool toned) {
  TLcfAnimationItem animation;
  animation.SheetFile = "rings";
  for (int32_t f = 0; f < kFrames; ++f) {
    TLcfAnimationPatternItem& frame = animation.Frames.Append();
    for (int32_t c = 0; c < kCellsPerFrame; ++c) {
      TLcfAnimationCellItem& cell = frame.Cells.Append();
      cell.Visible = 1;
      cell.CellIndex = (f + c) % 20;
      cell.X = (c % 4) * 12 - 18;
      cell.Y = (c / 4) * 12 - 6;
      cell.Zoom = 60 + 10 * c;
      cell.Red = toned ? 100 + 10 * c : 100, cell.Green = 100, cell.Blue = toned ? 100 - 5 * c : 100;
      cell.Saturation = 100;
      cell.Transparency = 5 * c;
    }
  }
  TLcfAnimationTimingItem& timing = animation.Timings.Append();
  timing.Frame = 3;
  timing.FlashScope = 2;
  timing.FlashStrength = 20;
  return animation;
}

void BM_BattleFrameOfAnimations(benchmark::State& state) {
  const fs::path folder = fs::temp_directory_path() /
                          ("yarrow-bench-animation-" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(folder / "Battle");
  SavePictureFile((folder / "Battle" / "rings.png").string(), TVesperPng::Encode(CellPicture()));
  {
    TAssetFinder assets(folder.string());
    const TLcfAnimationItem animation = MakeAnimation(state.range(0) != 0);
    TLcfAnimationGraphic monsters(assets), heroes(assets);
    monsters.SetAnimation(&animation, false, false);
    heroes.SetAnimation(&animation, true, false);
    TVesperBoard board(320, 240);
    int32_t counter = 0;
    for (auto _ : state) {
      const int32_t frame = counter++ / 2 % kFrames;
      for (int32_t m = 0; m < 8; ++m) monsters.DrawFrame(board, 40 + 30 * m, 60 + 10 * (m % 3), frame);
      for (int32_t h = 0; h < 4; ++h) heroes.DrawFrame(board, 250, 80 + 30 * h, frame);
      benchmark::DoNotOptimize(board.Pixels());
    }
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
}
BENCHMARK(BM_BattleFrameOfAnimations)->ArgName("toned")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

