#pragma once
// Battle animations: one database animation turned into drawing and effects. The cells
// of each frame are cut from one picture (96 x 96 cells, 128 x 128 with large cells, five
// to a row), placed, zoomed, toned and faded one by one; the timings become per-frame
// tables of target flashes, screen flashes and shakes, and the sounds of their frames.
// The renderer does not run by itself: its owner steps a counter and asks for a frame.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "graphics/VesperSheet.h"

class TAssetFinder;
class TLcfAnimationItem;
class TLcfSound;

class TLcfAnimationGraphic {
 public:
  struct TFlash {
    int32_t red = 0, green = 0, blue = 0, strength = 0;
    bool operator==(const TFlash&) const = default;
  };
  // Plays one timing's sound: the file found in "Sound" (empty when the name is unsafe)
  // and the sound's volume, tempo and balance.
  using TSoundPlayer = std::function<void(const std::string& path, const TLcfSound& sound)>;

  static constexpr int32_t kCellSize = 96;
  static constexpr int32_t kLargeCellSize = 128;
  static constexpr int32_t kCellsPerRow = 5;
  static constexpr int32_t kExtraTableFrames = 10;
  static constexpr int32_t kMaxSoundOnlyFrames = 20;

  // The finder must outlive the renderer.
  explicit TLcfAnimationGraphic(TAssetFinder& assets);
  TLcfAnimationGraphic(const TLcfAnimationGraphic&) = delete;
  TLcfAnimationGraphic& operator=(const TLcfAnimationGraphic&) = delete;

  void Reset();
  // The record must outlive its use here; null draws and plays nothing. Raises the picture
  // loader's errors for a cell picture that is missing or broken.
  void SetAnimation(const TLcfAnimationItem* animation, bool mirrored, bool soundOnly);
  void LoadSheet(const std::string& name);
  void BuildTimingTables(bool soundOnly);

  const TLcfAnimationItem* Animation() const { return animation_; }
  const std::string& SheetName() const { return sheetName_; }
  bool Mirrored() const { return mirrored_; }
  int32_t FrameCount() const;
  // Frames outside the tables read as nothing.
  TFlash TargetFlash(int32_t frame) const { return Entry(targetFlashes_, frame); }
  TFlash ScreenFlash(int32_t frame) const { return Entry(screenFlashes_, frame); }
  int32_t ShakeKind(int32_t frame) const;
  int32_t SoundOnlyLength() const;

  // The sounds of frame `frame` (0-based).
  void PlayTimingSounds(int32_t frame, const TSoundPlayer& play) const;
  void DrawFrame(TVesperBoard& board, int32_t x, int32_t y, int32_t frame);
  void DrawFrameTinted(TVesperBoard& board, int32_t x, int32_t y, int32_t frame, int32_t red, int32_t green,
                       int32_t blue, double level);
  void DrawCell(TVesperBoard& board, int32_t x, int32_t y, int32_t cell, int32_t frame, bool withScreenFlash);

 private:
  int32_t CellSize() const;
  static TFlash Entry(const std::vector<TFlash>& table, int32_t frame);
  void DrawCells(TVesperBoard& board, int32_t x, int32_t y, int32_t frame);

  TAssetFinder& assets_;
  const TLcfAnimationItem* animation_ = nullptr;
  std::string sheetName_;
  TVesperSheet cellSheet_;
  TVesperSheet mirroredSheet_;
  std::vector<TFlash> targetFlashes_;
  std::vector<TFlash> screenFlashes_;
  std::vector<int16_t> shakes_;
  // The colour controls each sheet's table was last computed with (plain, mirrored).
  std::array<std::optional<std::array<int32_t, 16>>, 2> computedColours_;
  bool mirrored_ = false;
};
