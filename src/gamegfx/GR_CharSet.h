#pragma once
// Character sheets: the walking hero, map events and vehicles, drawn from 288 x 256
// pictures in "CharSet" that hold eight characters (four per row, two rows), each three
// walking frames of 24 x 32 pixels across and four facings down (up, right, down,
// left). The cache keeps the sheets a map uses, so that maps sharing sheets load them
// once.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/VesperSheet.h"

class TAssetFinder;

// The screen-wide tone and flash every map sheet takes through its colour control B.
struct TScreenColors {
  int32_t red = 100, green = 100, blue = 100, saturation = 100;
  int32_t flashRed = 0, flashGreen = 0, flashBlue = 0, flashStrength = 0;

  void ApplyTo(TVesperSheet& sheet) const {
    sheet.colorB.SetColors(red, green, blue, saturation, flashRed, flashGreen, flashBlue, flashStrength, true);
  }
};

class TLcfCharSetGraphic {
 public:
  static constexpr int32_t kSheetWidth = 288;
  static constexpr int32_t kSheetHeight = 256;
  static constexpr int32_t kFrameWidth = 24;
  static constexpr int32_t kFrameHeight = 32;
  static constexpr int32_t kCharacterCount = 8;
  static constexpr int32_t kPatternCount = 4;
  static constexpr int32_t kDirectionCount = 4;
  // Sheets not in use are dropped only while the cache holds at least this many.
  static constexpr size_t kKeptSheetCount = 20;

  // The finder must outlive the object.
  explicit TLcfCharSetGraphic(TAssetFinder& assets);
  TLcfCharSetGraphic(const TLcfCharSetGraphic&) = delete;
  TLcfCharSetGraphic& operator=(const TLcfCharSetGraphic&) = delete;

  // The cache index of the sheet, loading it on first request; marks it in use. Raises
  // the picture loader's errors, leaving the cache as it was.
  int32_t Request(std::string_view name);
  // -1 when the name is not cached.
  int32_t IndexOf(std::string_view name) const;
  // Null for an index outside the cache.
  TVesperSheet* SheetAt(int32_t index);
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  bool InUse(int32_t index) const;

  // Loading a map: BeginPreload, Request every sheet its events use, EndPreload.
  void BeginPreload();
  // With purge, drops sheets not requested since BeginPreload, from the first, while
  // the cache holds kKeptSheetCount or more; the walk ends at the first such sheet once
  // fewer remain, and never looks at the last sheet. Indexes of later sheets shift down.
  void EndPreload(bool purge);
  // The three steps at once; empty names are skipped.
  void Preload(std::span<const std::string> names);
  void Clear();

  // The sheet rectangle of one frame; none for a character, pattern or direction out of
  // range. Pattern 3 shows the middle column again, so walking cycles 0, 1, 2, 1.
  static std::optional<TRect> FrameRect(int32_t character, int32_t pattern, int32_t direction);

  // Draws a frame with its bottom centre at (x, y). split, the bush depth under the
  // character, draws the lower body at half opacity: 0 none, 1 the bottom 11 rows, 2
  // the bottom 16, 3 the whole frame; any other value draws nothing, as does an index,
  // character, pattern or direction out of range.
  void DrawCharacter(TVesperBoard& board, int32_t x, int32_t y, int32_t cacheIndex, int32_t character,
                     int32_t direction, int32_t pattern, int32_t split);

  bool Transparent = false;
  int32_t TransparencyLevel = 0;  // each level takes 30 from the opacity 255
  bool Grey = false;
  TScreenColors ScreenColors;

 private:
  struct TEntry {
    std::string name;
    std::unique_ptr<TVesperSheet> sheet;
    bool inUse = true;
  };

  TAssetFinder& assets_;
  std::vector<TEntry> entries_;
};
