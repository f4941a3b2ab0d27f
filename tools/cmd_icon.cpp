// yarrow-tool icon SIZE OUT.png: the program's icon, a yarrow's flat head of white
// florets on its stem over a dusk-blue tile, drawn at any size from 16 to 1024 pixels.
// Each pixel averages 4 x 4 samples of the shapes, so small sizes stay smooth; integer
// arithmetic gives the same bytes everywhere.
#include <array>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "files/TextToInteger.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "tools/Commands.h"

namespace {

constexpr char kIconUsage[] = "SIZE OUT.png";
constexpr int kSamples = 4;
// The drawing's own grid: shapes are placed on a square of this many units.
constexpr int64_t kUnits = 1024;

struct TColor {
  int r, g, b;
};

struct TDisc {
  int64_t x, y, radius;
  TColor color;
};

constexpr TColor kTileTop{38, 52, 96}, kTileBottom{20, 28, 56}, kStem{86, 140, 62}, kLeaf{64, 118, 52};
constexpr TColor kFloret{246, 244, 232}, kFloretShade{214, 208, 190}, kEye{232, 196, 88};

// The flower head: a dome of florets, each a shaded disc with a golden eye.
std::vector<TDisc> Florets() {
  std::vector<TDisc> discs;
  const std::array<std::array<int, 2>, 12> centres{{{512, 300}, {404, 320}, {620, 320}, {310, 372}, {714, 372},
                                                    {458, 394}, {566, 394}, {368, 454}, {656, 454}, {512, 468},
                                                    {252, 452}, {772, 452}}};
  for (const auto& [x, y] : centres) discs.push_back({x, y + 8, 74, kFloretShade});
  for (const auto& [x, y] : centres) discs.push_back({x, y, 66, kFloret});
  for (const auto& [x, y] : centres) discs.push_back({x, y, 18, kEye});
  return discs;
}

bool InDisc(const TDisc& d, int64_t x, int64_t y) { return (x - d.x) * (x - d.x) + (y - d.y) * (y - d.y) <= d.radius * d.radius; }

// The colour of the drawing at a point of the unit grid.
TColor ColorAt(int64_t x, int64_t y, const std::vector<TDisc>& florets) {
  TColor color{kTileTop.r + static_cast<int>((kTileBottom.r - kTileTop.r) * y / kUnits),
               kTileTop.g + static_cast<int>((kTileBottom.g - kTileTop.g) * y / kUnits),
               kTileTop.b + static_cast<int>((kTileBottom.b - kTileTop.b) * y / kUnits)};
  // The stem bows a little to the right as it rises, with one leaf.
  const int64_t stemX = 512 + (940 - y) * (940 - y) / 9000;
  if (y > 420 && y < 960 && x > stemX - 22 && x < stemX + 22) color = kStem;
  const int64_t lx = x - 520, ly = y - 720;
  if (lx > 0 && lx < 240 && ly < 0 && ly > -lx / 2 - 40 && ly < -lx / 2 + 40 - lx / 5) color = kLeaf;
  for (const TDisc& disc : florets) {
    if (InDisc(disc, x, y)) color = disc.color;
  }
  return color;
}

TVesperImage DrawIcon(int32_t size) {
  TVesperImage image;
  image.Resize(size, size, TVesperPixelFormat::Bgr24);
  const std::vector<TDisc> florets = Florets();
  for (int32_t py = 0; py < size; ++py) {
    uint8_t* row = image.Row(py);
    for (int32_t px = 0; px < size; ++px) {
      int r = 0, g = 0, b = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const int64_t x = (int64_t{px} * kSamples + sx) * kUnits / (int64_t{size} * kSamples);
          const int64_t y = (int64_t{py} * kSamples + sy) * kUnits / (int64_t{size} * kSamples);
          const TColor c = ColorAt(x, y, florets);
          r += c.r, g += c.g, b += c.b;
        }
      }
      constexpr int kCount = kSamples * kSamples;
      row[px * 3] = static_cast<uint8_t>(b / kCount);
      row[px * 3 + 1] = static_cast<uint8_t>(g / kCount);
      row[px * 3 + 2] = static_cast<uint8_t>(r / kCount);
    }
  }
  return image;
}

}  // namespace

int RunIcon(const ToolArgs& args) {
  if (args.size() != 2) return ToolUsageError("icon", kIconUsage);
  const std::optional<int32_t> size = TextToInteger(args[0]);
  if (!size || *size < 16 || *size > 1024) {
    std::fprintf(stderr, "yarrow-tool: icon: SIZE must be a number from 16 to 1024\n");
    return 2;
  }
  SavePictureFile(args[1], TVesperPng::Encode(DrawIcon(*size)));
  return 0;
}
