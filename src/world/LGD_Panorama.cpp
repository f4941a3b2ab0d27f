/*
 * Holds a background image and the scroll offsets used to cut 16 x 16 blocks from it, one behind
 * each map cell. Configure stores the settings and LoadImage then builds the sheet from them;
 * reading the record resets the offsets and loads again. The loaded sheet is the image padded by
 * one block to the right and below. Update scrolls repeating axes by themselves, and Align makes
 * the others follow the map scroll in proportion. Offsets count 32 per pixel, and DrawCell divides
 * them back to pixels.
 */
#include "world/LGD_Panorama.h"

#include <algorithm>

#include "assets/AssetFinder.h"
#include "assets/Clamp.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperDraw.h"
#include "world/LGD_Map.h"

namespace {

// Side of one map cell and of each block cut for drawing, in pixels.
constexpr int32_t kCell = 16;

// The step of an auto-scroll speed; a speed no editor gives (a terrain's, say) is held
// to the 32-bit range rather than overflowing.
int32_t SquaredSpeed(int32_t speed) { return static_cast<int32_t>(std::min<int64_t>(int64_t{speed} * speed, INT32_MAX)); }


}  // namespace

TLcfgPanorama::TLcfgPanorama(TAssetFinder& assets, const TLcfgMap& map) : assets_(assets), map_(map) {}

// Drops the image and the settings to their defaults without loading anything, so DrawCell draws
// nothing until settings are configured and loaded again.
void TLcfgPanorama::Reset() {
  OffsetX = OffsetY = ImageWidth = ImageHeight = 0;
  settings_ = TPanoramaSettings{};
  sheet_.SetSize(0, 0);
}

// The record has no fields of its own, so reading it only restarts the offsets at zero and
// rebuilds the sheet from the settings already configured.
void TLcfgPanorama::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  OffsetX = OffsetY = 0;
  LoadImage();
}

// Transparency reaches the current sheet at once; a changed name or folder shows only after
// LoadImage.
void TLcfgPanorama::Configure(const TPanoramaSettings& settings) {
  settings_ = settings;
  sheet_.transparent = settings.transparent;
}

// Reports a one-cell image on a cleared 32 x 32 sheet, so an enabled panorama with no file name
// still draws a cleared block for every cell.
void TLcfgPanorama::UseBlackTile() {
  ImageWidth = ImageHeight = kCell;
  sheet_.SetSize(2 * kCell, 2 * kCell);
  sheet_.Clear();
}

// Starts from an empty image, so a disabled panorama or a file that fails to load leaves both
// sizes at 0 and DrawCell returns early.
void TLcfgPanorama::LoadImage() {
  ImageWidth = ImageHeight = 0;
  sheet_.SetSize(0, 0);
  // Align still runs so the offsets match the settings even with nothing to show.
  if (!settings_.enabled) return Align();
  if (settings_.name.empty()) {
    UseBlackTile();
    return Align();
  }
  TVesperSheet image;
  image.sizeFromImage = true;
  image.LoadFromFile(assets_.FindAsset(settings_.folder, settings_.name), false);
  if (image.Width() > 0 && image.Height() > 0) {
    ImageWidth = image.Width();
    ImageHeight = image.Height();
    // Extended by a block to the right and below, so that any 16 x 16 block starting
    // inside the image can be cut out without wrapping.
    sheet_.SetSize(ImageWidth + kCell, ImageHeight + kCell);
    sheet_.CopyFrom(0, 0, image.Bounds(), image);
    // The first 16 columns, or the whole width if narrower, are copied past the right edge; a
    // 40-pixel-wide image gets columns 0 to 15 again at 40 to 55.
    sheet_.CopyFrom(ImageWidth, 0, {0, 0, std::min(kCell, ImageWidth), ImageHeight}, image);
    // Copies from the sheet itself after the right strip is in place, so the strip below also
    // fills the bottom-right corner block.
    sheet_.CopyFrom(0, ImageHeight, {0, 0, ImageWidth + kCell, std::min(kCell, ImageHeight)}, sheet_);
    for (int i = 0; i < 256; ++i) {
      const TVesperPaletteEntry& e = image.Palette()[static_cast<size_t>(i)];
      sheet_.SetPaletteEntry(i, e.red, e.green, e.blue);
    }
    sheet_.UpdateColors();
  }
  Align();
}

// Only an axis that both repeats and scrolls by itself moves. The step is the speed squared, and a
// negative speed moves the offset the other way: speed -3 gives MapScrolledRight(9), raising
// OffsetX by 9 units, 9/32 of a pixel a frame.
void TLcfgPanorama::Update() {
  const int32_t sx = settings_.speedX, sy = settings_.speedY;
  if (settings_.repeatX && settings_.autoX) {
    if (sx < 0) MapScrolledRight(SquaredSpeed(sx));
    else if (sx > 0) MapScrolledLeft(SquaredSpeed(sx));
  }
  if (settings_.repeatY && settings_.autoY) {
    if (sy < 0) MapScrolledDown(SquaredSpeed(sy));
    else if (sy > 0) MapScrolledUp(SquaredSpeed(sy));
  }
}

// The offset is wrapped by the image size times 32, its size in offset units; with no image it
// stays 0.
void TLcfgPanorama::SetOffsetX(int64_t v) { OffsetX = ImageWidth > 0 ? Wrap(v, int64_t{ImageWidth} * 32) : 0; }
void TLcfgPanorama::SetOffsetY(int64_t v) { OffsetY = ImageHeight > 0 ? Wrap(v, int64_t{ImageHeight} * 32) : 0; }

// Only an axis that neither repeats nor loops with the map is placed here. a is the map's extent
// beyond one 20 x 15 screen, in pixels, and c the image's overhang past the screen, capped at a.
// With a = 320, c = 160 and ScrollX = 2560 (half of 320 pixels at 256 per cell), OffsetX = 160 *
// 2560 * 2 / 320 = 2560, that is 80 pixels, half the overhang.
void TLcfgPanorama::Align() {
  if (!settings_.repeatX && !settings_.mapLoopsX) {
    const int64_t a = (int64_t{settings_.areaWidth} - 20) * 16;
    const int64_t c = std::min<int64_t>(a, std::max(0, ImageWidth - TVesperDraw::kScreenWidth));
    OffsetX = a != 0 && settings_.followsMap ? static_cast<int32_t>(c * map_.ScrollX * 2 / a) : 0;
  }
  if (!settings_.repeatY && !settings_.mapLoopsY) {
    const int64_t a = (int64_t{settings_.areaHeight} - 15) * 16;
    const int64_t c = std::min<int64_t>(a, std::max(0, ImageHeight - TVesperDraw::kScreenHeight));
    SetOffsetY(a != 0 && settings_.followsMap ? c * map_.ScrollY * 2 / a : 0);
  }
}

// On a repeating axis the offset moves by d and wraps; otherwise d is ignored and Align places the
// offset from the map scroll.
void TLcfgPanorama::MapScrolledDown(int32_t d) { settings_.repeatY ? SetOffsetY(int64_t{OffsetY} + d) : Align(); }
void TLcfgPanorama::MapScrolledUp(int32_t d) { settings_.repeatY ? SetOffsetY(int64_t{OffsetY} - d) : Align(); }
void TLcfgPanorama::MapScrolledRight(int32_t d) { settings_.repeatX ? SetOffsetX(int64_t{OffsetX} + d) : Align(); }
void TLcfgPanorama::MapScrolledLeft(int32_t d) { settings_.repeatX ? SetOffsetX(int64_t{OffsetX} - d) : Align(); }

// The source corner is the offset in pixels plus the cell's screen position less the shake, with
// the image size added before wrapping so that small negative sums stay positive. Because the
// corner lies inside the image and the sheet is padded by a block on each side, the 16 x 16 cut
// never runs off the sheet.
void TLcfgPanorama::DrawCell(TVesperBoard& board, int32_t x, int32_t y, int32_t shakeX, int32_t shakeY) {
  if (!settings_.enabled || ImageWidth <= 0 || ImageHeight <= 0) return;
  const int32_t left = Wrap(int64_t{OffsetX} / 32 + ImageWidth + x - shakeX, ImageWidth);
  const int32_t top = Wrap(int64_t{OffsetY} / 32 + ImageHeight + y - shakeY, ImageHeight);
  board.Blit(x, y, TRect::FromSize(left, top, kCell, kCell), sheet_);
}
