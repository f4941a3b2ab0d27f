/*
 * Caches character sheets by name and draws single frames from them. Request loads a sheet on a
 * miss and marks it in use. Preload marks every entry unused, requests each given name, then
 * sweeps unused entries while the cache stays at kKeptSheetCount or more. DrawCharacter cuts a
 * frame out by character, pattern and direction. It draws the top rows of the frame at the shared
 * opacity and the rest at half, as the split chooses, using the Transparent, Grey,
 * TransparencyLevel and ScreenColors settings.
 */
#include "gamegfx/GR_CharSet.h"

#include <algorithm>
#include <array>

#include "assets/AssetFinder.h"
#include "gamegfx/GR_Transparency.h"

namespace {

constexpr int32_t kCharactersPerRow = 4;
constexpr int32_t kBlockWidth = 72;
constexpr int32_t kBlockHeight = 128;
// Walking patterns step through columns 0, 1, 2, then back to the middle column 1.
constexpr std::array<int32_t, 4> kPatternColumns{0, 1, 2, 1};

// By split: how many rows from the top are drawn at full opacity; the rest of the frame
// is drawn at half.
constexpr std::array<int32_t, 4> kFullOpacityRows{32, 21, 16, 0};

bool InRange(int32_t value, int32_t count) { return value >= 0 && value < count; }

}  // namespace

TLcfCharSetGraphic::TLcfCharSetGraphic(TAssetFinder& assets) : assets_(assets) {}

// Returns the sheet's cache index, loading it on a miss; either way the entry is marked in use.
int32_t TLcfCharSetGraphic::Request(std::string_view name) {
  const int32_t cached = IndexOf(name);
  if (cached >= 0) {
    entries_[static_cast<size_t>(cached)].inUse = true;
    return cached;
  }
  auto sheet = std::make_unique<TVesperSheet>();
  sheet->SetSize(kSheetWidth, kSheetHeight);
  // Loaded before it joins the cache, so a failed load leaves no blank entry behind.
  sheet->LoadFromFile(assets_.FindAsset(kCharSetFolder, name), true);
  entries_.push_back({std::string(name), std::move(sheet), true});
  // A new sheet is appended, so its index is the last one.
  return Count() - 1;
}

int32_t TLcfCharSetGraphic::IndexOf(std::string_view name) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const TEntry& e) { return e.name == name; });
  return it == entries_.end() ? -1 : static_cast<int32_t>(it - entries_.begin());
}

TVesperSheet* TLcfCharSetGraphic::SheetAt(int32_t index) {
  return InRange(index, Count()) ? entries_[static_cast<size_t>(index)].sheet.get() : nullptr;
}

bool TLcfCharSetGraphic::InUse(int32_t index) const {
  return InRange(index, Count()) && entries_[static_cast<size_t>(index)].inUse;
}

void TLcfCharSetGraphic::BeginPreload() {
  for (TEntry& entry : entries_) entry.inUse = false;
}

// Sweeps from the front and skips entries in use. An unused entry is erased while the cache holds
// at least kKeptSheetCount; below that the sweep stops at the first unused entry. The last entry
// is never looked at. Erasing shifts later entries down, so an index from Request can refer to
// another sheet after a purge.
void TLcfCharSetGraphic::EndPreload(bool purge) {
  if (!purge) return;
  size_t i = 0;
  while (i + 1 < entries_.size()) {
    if (entries_[i].inUse) {
      ++i;
    } else if (entries_.size() >= kKeptSheetCount) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      break;
    }
  }
}

void TLcfCharSetGraphic::Preload(std::span<const std::string> names) {
  BeginPreload();
  for (const std::string& name : names) {
    // Empty names are skipped rather than looked up.
    if (!name.empty()) Request(name);
  }
  EndPreload(true);
}

// Clears the drawing settings as well as the cache.
void TLcfCharSetGraphic::Clear() {
  entries_.clear();
  Transparent = false;
  TransparencyLevel = 0;
  Grey = false;
}

std::optional<TRect> TLcfCharSetGraphic::FrameRect(int32_t character, int32_t pattern, int32_t direction) {
  if (!InRange(character, kCharacterCount) || !InRange(pattern, kPatternCount) ||
      !InRange(direction, kDirectionCount)) {
    return std::nullopt;
  }
  // Character 5 with pattern 3 and direction 2 gives x = 72 + kFrameWidth and y = 128 + 2 *
  // kFrameHeight.
  const int32_t x = (character % kCharactersPerRow) * kBlockWidth + kPatternColumns[static_cast<size_t>(pattern)] * kFrameWidth;
  const int32_t y = (character / kCharactersPerRow) * kBlockHeight + direction * kFrameHeight;
  return TRect::FromSize(x, y, kFrameWidth, kFrameHeight);
}

void TLcfCharSetGraphic::DrawCharacter(TVesperBoard& board, int32_t x, int32_t y, int32_t cacheIndex,
                                       int32_t character, int32_t direction, int32_t pattern, int32_t split) {
  TVesperSheet* sheet = SheetAt(cacheIndex);
  const std::optional<TRect> frame = FrameRect(character, pattern, direction);
  // An unknown cache index, or a character, pattern, direction or split out of range, draws
  // nothing.
  if (!sheet || !frame || !InRange(split, static_cast<int32_t>(kFullOpacityRows.size()))) return;

  sheet->transparent = Transparent;
  // Grey drops saturation to 0; otherwise the tone is neutral.
  sheet->colorA.SetTone(100, 100, 100, Grey ? 0 : 100, true);
  ScreenColors.ApplyTo(*sheet);
  const int32_t opacity = OpacityOfTransparencyLevel(TransparencyLevel);

  // (x, y) is the frame's bottom centre.
  const int32_t left = x - kFrameWidth / 2;
  const int32_t top = y - kFrameHeight;
  // Split 1 draws rows 0 to 20 at full opacity and the rest at half. Split 3 draws no full rows,
  // so only the second blit runs, over the whole frame.
  const int32_t fullRows = kFullOpacityRows[static_cast<size_t>(split)];
  if (fullRows > 0) {
    sheet->opacity = opacity;
    board.Blit(left, top, {frame->left, frame->top, frame->right, frame->top + fullRows}, *sheet);
  }
  if (fullRows < kFrameHeight) {
    // Integer halving: opacity 255 gives 127.
    sheet->opacity = opacity / 2;
    board.Blit(left, top + fullRows, {frame->left, frame->top + fullRows, frame->right, frame->bottom}, *sheet);
  }
}
