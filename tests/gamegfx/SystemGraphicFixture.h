#pragma once
// A system graphic made by code for the drawing tests: every region of the 160 x 80
// picture (and of the second one) in colours of its own, so a wrong piece shows at
// once, plus a stand-in for the built-in extra glyphs.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "assets/AssetFinder.h"
#include "gamegfx/GR_System.h"
#include "graphics/ImageLoader.h"
#include "graphics/Resources.h"
#include "platform/Glyphs.h"
#include "support/Golden.h"
#include "support/TestPaths.h"

namespace fixture {

// Palette indexes of the made-up system graphic.
constexpr uint8_t kBackgroundCells = 10;  // 10..25: the 4 x 4 cells of the background block
constexpr uint8_t kHoleCell = 5;          // this cell of the background is index 0
constexpr uint8_t kFramePieces = 30;      // 30..45: the 16 pieces of the frame block
constexpr uint8_t kUpArrowIndex = 48, kDownArrowIndex = 49;
constexpr uint8_t kCursorPieces = 60;  // 60..75 frame 0, 80..95 frame 1
constexpr uint8_t kShopMarks = 100;    // 100 + 4 r + c
constexpr uint8_t kScreenColorIndex = 120, kShadowIndex = 121;
constexpr uint8_t kTimerDigits = 130;  // 130..139, colon 140
constexpr uint8_t kTimerColon = 140;
constexpr uint8_t kVehicleShadows = 142;  // 142, 143
constexpr uint8_t kTextColors = 150;      // colour k: 150 + 2k upper rows, 151 + 2k lower rows
// The second system graphic uses the same palette.
constexpr uint8_t kBattleCursors = 200;  // 200..202, second cursor 203..205
constexpr uint8_t kGaugePieces = 210;    // 210 + 5 t + piece
constexpr uint8_t kBattleDigits = 230;   // 230..239

inline TVesperPaletteEntry ColorOf(int index) {
  // Spread over hue-like steps; every index used gets a colour distinct in 5-6-5.
  if (index == 0) return {0, 0, 0, 0};
  if (index == kShadowIndex) return {40, 40, 48, 0};
  if (index == kScreenColorIndex) return {24, 48, 96, 0};
  const int r = (index * 67) % 251 + 4, g = (index * 151) % 241 + 8, b = (index * 23) % 239 + 12;
  return {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
}

inline void Fill(TVesperImage& image, int x, int y, int w, int h, uint8_t index) {
  for (int i = y; i < y + h; ++i) {
    for (int j = x; j < x + w; ++j) image.Row(i)[j] = index;
  }
}

// An 8 x 8 piece: its own index with a hole of index 0 in the middle, so drawing with
// transparency shows.
inline void Piece(TVesperImage& image, int x, int y, uint8_t index) {
  Fill(image, x, y, 8, 8, index);
  Fill(image, x + 3, y + 3, 2, 2, 0);
}

// Digits 0 to 9 as 3 x 5 dot pictures, drawn twice as large.
inline void Digit(TVesperImage& image, int x, int y, int digit, uint8_t index) {
  static const char* const kDots[10][5] = {{"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
                                           {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
                                           {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
                                           {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
                                           {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"}};
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 3; ++j) {
      if (kDots[digit][i][j] == '#') Fill(image, x + 1 + 2 * j, y + 3 + 2 * i, 2, 2, index);
    }
  }
}

inline TVesperImage MakeSystemImage() {
  TVesperImage image;
  image.Resize(160, 80, TVesperPixelFormat::Indexed8);
  for (int i = 0; i < 256; ++i) image.palette[static_cast<size_t>(i)] = ColorOf(i);
  for (int cell = 0; cell < 16; ++cell) {
    Fill(image, 8 * (cell % 4), 8 * (cell / 4), 8, 8,
         cell == kHoleCell ? 0 : static_cast<uint8_t>(kBackgroundCells + cell));
  }
  for (int piece = 0; piece < 16; ++piece) {
    Piece(image, 32 + 8 * (piece % 4), 8 * (piece / 4), static_cast<uint8_t>(kFramePieces + piece));
  }
  // The arrows sit in the middle of the frame block: triangles on index 0.
  Fill(image, 40, 8, 16, 16, 0);
  for (int i = 0; i < 6; ++i) {
    Fill(image, 47 - i, 9 + i, 2 + 2 * i, 1, kUpArrowIndex);
    Fill(image, 42 + i, 17 + i, 12 - 2 * i, 1, kDownArrowIndex);
  }
  for (int frame = 0; frame < 2; ++frame) {
    for (int piece = 0; piece < 16; ++piece) {
      Piece(image, 64 + 32 * frame + 8 * (piece % 4), 8 * (piece / 4),
            static_cast<uint8_t>(kCursorPieces + 20 * frame + piece));
    }
  }
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      Fill(image, 128 + 8 * c + 1, 8 * r + 1, 6, 6, static_cast<uint8_t>(kShopMarks + 4 * r + c));
    }
  }
  Fill(image, 0, 32, 16, 16, kScreenColorIndex);
  Fill(image, 16, 32, 16, 16, kShadowIndex);
  for (int d = 0; d < 10; ++d) Digit(image, 32 + 8 * d, 32, d, static_cast<uint8_t>(kTimerDigits + d));
  Fill(image, 115, 38, 2, 2, kTimerColon);
  Fill(image, 115, 43, 2, 2, kTimerColon);
  for (int layer = 0; layer < 2; ++layer) {
    for (int i = 0; i < 16; ++i) {
      for (int j = 0; j < 16; ++j) {
        const int dx = 2 * j - 15, dy = 2 * i - 15, radius = layer == 0 ? 15 : 9;
        if (dx * dx + dy * dy <= radius * radius)
          image.Row(32 + i)[128 + 16 * layer + j] = static_cast<uint8_t>(kVehicleShadows + layer);
      }
    }
  }
  for (int k = 0; k < 20; ++k) {
    const int x = 16 * (k % 10), y = 48 + 16 * (k / 10);
    Fill(image, x, y, 16, 16, 0);
    Fill(image, x + 2, y + 4, 12, 6, static_cast<uint8_t>(kTextColors + 2 * k));
    Fill(image, x + 2, y + 10, 12, 6, static_cast<uint8_t>(kTextColors + 2 * k + 1));
  }
  return image;
}

inline TVesperImage MakeSystem2Image() {
  TVesperImage image;
  image.Resize(80, 96, TVesperPixelFormat::Indexed8);
  for (int i = 0; i < 256; ++i) image.palette[static_cast<size_t>(i)] = ColorOf(i);
  for (int e = 0; e < 3; ++e) {
    Piece(image, 16 * e + 4, 4, static_cast<uint8_t>(kBattleCursors + e));
    Piece(image, 16 * e + 4, 20, static_cast<uint8_t>(kBattleCursors + 3 + e));
  }
  for (int t = 0; t < 3; ++t) {
    for (int piece = 0; piece < 5; ++piece) {
      Fill(image, 16 * piece, 32 + 16 * t + 4, 16, 8, static_cast<uint8_t>(kGaugePieces + 5 * t + piece));
    }
  }
  for (int d = 0; d < 10; ++d) Digit(image, 8 * d, 80, d, static_cast<uint8_t>(kBattleDigits + d));
  return image;
}

// The extra glyphs: glyph g is a frame with g's number as dots along its middle row,
// white on black as the built-in sheet has them.
inline TVesperImage MakeGlyphImage() {
  TVesperImage image;
  image.Resize(156, 48, TVesperPixelFormat::Indexed8);
  image.palette[1] = {255, 255, 255, 0};
  for (int g = 0; g < 52; ++g) {
    const int x = 12 * (g % 13), y = 12 * (g / 13);
    Fill(image, x + 1, y + 1, 10, 1, 1);
    Fill(image, x + 1, y + 10, 10, 1, 1);
    Fill(image, x + 1, y + 1, 1, 10, 1);
    Fill(image, x + 10, y + 1, 1, 10, 1);
    for (int bit = 0; bit < 6; ++bit) {
      if ((g >> bit) & 1) Fill(image, x + 2 + bit, y + 5, 1, 2, 1);
    }
  }
  return image;
}

// Registers the stand-in "EXFONT" once per test program.
inline void RegisterGlyphResource() {
  static const std::vector<uint8_t> bytes = TVesperPng::Encode(MakeGlyphImage());
  RegisterResource("EXFONT", bytes);
}

// A fresh folder under the test temp folder.
inline std::filesystem::path TempFolder(const std::string& name) {
  auto path = std::filesystem::path(testing::TempDir()) / (name + "_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(path);
  return path;
}

// Lookups stay inside the test folder: no runtime package, no user settings.
inline TRuntimePackageSettings IsolatedSettings(const std::filesystem::path& folder) {
  const std::string config = (folder / "config").string();
  return {"", [config](const std::string& name) -> std::optional<std::string> {
            if (name == "XDG_CONFIG_HOME") return config;
            return std::nullopt;
          }};
}

// The system graphic with the made-up pictures loaded straight into its sheets.
struct TestSystemGraphic {
  explicit TestSystemGraphic(platform::GlyphRenderer& renderer)
      : folder(TempFolder("system_graphic")),
        assets((folder / "game").string(), IsolatedSettings(folder)),
        graphic((RegisterGlyphResource(), assets), renderer) {
    graphic.SystemSheet().LoadFromImage(MakeSystemImage(), 0, 0);
    graphic.System2Sheet().LoadFromImage(MakeSystem2Image(), 0, 0);
    graphic.GaugeSheet().LoadFromImage(MakeSystem2Image(), 0, 64);
  }
  ~TestSystemGraphic() { std::filesystem::remove_all(folder); }

  // A transparent sheet with the system palette, as windows draw into.
  std::unique_ptr<TVesperSheet> WindowSheet(int width, int height) {
    auto sheet = std::make_unique<TVesperSheet>();
    sheet->SetSize(width, height);
    sheet->transparent = true;
    graphic.ApplyPalette(*sheet);
    return sheet;
  }

  std::filesystem::path folder;
  TAssetFinder assets;
  TLcfSystemGraphic graphic;
};

inline uint16_t Color565(int index) {
  const TVesperPaletteEntry c = ColorOf(index);
  return Rgb565(c.red >> 3, c.green >> 2, c.blue >> 3);
}

}  // namespace fixture
