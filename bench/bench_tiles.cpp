// Drawing the map: a full 20 x 15 screen of lower and upper tiles (autotiles, animated
// water, plain tiles, upper tiles with holes), and fifty walking characters.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "assets/AssetFinder.h"
#include "gamegfx/GR_CharSet.h"
#include "gamegfx/GR_ChipSet.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"

namespace {

constexpr int kScreenTilesX = 20, kScreenTilesY = 15;

// Noise in every index but 0, with index 0 where hole (x, y) says.
TVesperImage NoisePicture(int width, int height, const std::function<bool(int, int)>& hole) {
  TVesperImage image;
  image.Resize(width, height, TVesperPixelFormat::Indexed8);
  for (int i = 0; i < 256; ++i) {
    image.palette[static_cast<size_t>(i)] = {uint8_t(i), uint8_t(i * 7), uint8_t(i * 13), 0};
  }
  std::mt19937 random(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.Row(y)[x] = hole(x, y) ? 0 : static_cast<uint8_t>(1 + random() % 255);
    }
  }
  return image;
}

// A game folder with one tile set and one character sheet, removed at the end.
class BenchGameFolder {
 public:
  BenchGameFolder()
      : root_(std::filesystem::temp_directory_path() / ("yarrow_bench_tiles_" + std::to_string(std::random_device{}()))),
        assets_(root_.string(), {"", [](const std::string&) { return std::optional<std::string>(); }}) {
    // Upper tiles (the bottom of the fourth column, all the fifth) hollow in their top
    // halves; characters with a transparent outline.
    Write("ChipSet", "Field", NoisePicture(480, 256, [](int x, int y) {
            return (x >= 384 || (x >= 288 && y >= 128)) && y % 16 < 8;
          }));
    Write("CharSet", "People", NoisePicture(288, 256, [](int x, int y) {
            return x % 24 < 4 || x % 24 >= 20 || y % 32 < 4;
          }));
    assets_.ForgetListings();
  }
  ~BenchGameFolder() { std::filesystem::remove_all(root_); }

  TAssetFinder& Assets() { return assets_; }

 private:
  void Write(const std::string& folder, const std::string& name, const TVesperImage& image) {
    std::filesystem::create_directories(root_ / folder);
    SavePictureFile((root_ / folder / (name + ".png")).string(), TVesperPng::Encode(image));
  }

  std::filesystem::path root_;
  TAssetFinder assets_;
};

// A screen's worth of lower ids of every kind, mostly autotiles and water, and upper
// ids of which a third are empty.
void MakeLayers(std::vector<int>& lower, std::vector<int>& upper) {
  std::mt19937 random(11);
  for (int i = 0; i < kScreenTilesX * kScreenTilesY; ++i) {
    switch (random() % 5) {
      case 0: lower.push_back(static_cast<int>(random() % 3000)); break;              // water
      case 1: lower.push_back(3000 + 50 * static_cast<int>(random() % 3)); break;     // animated
      case 2:
      case 3: lower.push_back(4000 + static_cast<int>(random() % 600)); break;        // autotiles
      default: lower.push_back(5000 + static_cast<int>(random() % 144)); break;       // plain
    }
    upper.push_back(random() % 3 == 0 ? 10000 : 10000 + static_cast<int>(random() % 144));
  }
}

void BM_DrawTileScreen(benchmark::State& state) {
  BenchGameFolder folder;
  TLcfChipSetGraphic chipSet(folder.Assets());
  TChipSetSettings settings;
  settings.sheetFile = "Field";
  chipSet.SetChipSet(settings);
  chipSet.SetTransparent(true);
  std::vector<int> lower, upper;
  MakeLayers(lower, upper);
  TVesperBoard screen(320, 240);
  uint32_t counter = 0;
  for (auto _ : state) {
    for (const std::vector<int>* layer : {&lower, &upper}) {
      for (int i = 0; i < kScreenTilesX * kScreenTilesY; ++i) {
        chipSet.DrawTile(screen, 16 * (i % kScreenTilesX), 16 * (i / kScreenTilesX), (*layer)[static_cast<size_t>(i)],
                         16, counter);
      }
    }
    ++counter;
    benchmark::DoNotOptimize(screen.Row(0));
  }
  state.SetItemsProcessed(state.iterations() * 2 * kScreenTilesX * kScreenTilesY);
}
BENCHMARK(BM_DrawTileScreen);

void BM_DrawFiftyCharacters(benchmark::State& state) {
  BenchGameFolder folder;
  TLcfCharSetGraphic charSet(folder.Assets());
  const int sheet = charSet.Request("People");
  charSet.Transparent = true;
  TVesperBoard screen(320, 240);
  int frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < 50; ++i) {
      // One in five stands in a bush, which takes a second, translucent blit.
      charSet.DrawCharacter(screen, 12 + (i * 37) % 300, 32 + (i * 53) % 208, sheet, i % 8, i % 4, (frame + i) % 4,
                            i % 5 == 0 ? 1 : 0);
    }
    ++frame;
    benchmark::DoNotOptimize(screen.Row(0));
  }
  state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_DrawFiftyCharacters);

}  // namespace
