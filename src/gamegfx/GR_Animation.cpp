/*
 * Renders one database animation. SetAnimation stores the record, then LoadSheet loads its cell
 * picture twice: a plain sheet, and a sheet whose columns are reversed and flipped.
 * BuildTimingTables then turns the timings into per-frame flash and shake tables. Drawing picks a
 * sheet by mirrored_, tones and fades each cell, and recomputes a sheet's colour table only when
 * the colour controls differ from those cached in computedColours_. LoadSheet reads animation_, so
 * the record must be set before the sheet is loaded.
 */
#include "gamegfx/GR_Animation.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "assets/AssetFinder.h"
#include "files/LD_Animation.h"

namespace {

// A flash strength is capped at 31, however strong the timing and its fade factor.
constexpr int32_t kMaxFlash = 31;
constexpr int32_t kFlashFrames = 6;      // a timing flashes its own frame and the five after it
// The number of cell rows that the column reversal copies into the mirrored sheet.
constexpr int32_t kMirroredRows = 5;
constexpr char kSilentSound[] = "(OFF)";

// Packs both colour controls into one array, so DrawCell can compare the current state with the
// state the table was computed for.
std::array<int32_t, 16> ColourState(const TVesperSheet& sheet) {
  const TVesperColorControl& a = sheet.colorA;
  const TVesperColorControl& b = sheet.colorB;
  return {a.red, a.green, a.blue, a.saturation, a.flashRed, a.flashGreen, a.flashBlue, a.flashStrength,
          b.red, b.green, b.blue, b.saturation, b.flashRed, b.flashGreen, b.flashBlue, b.flashStrength};
}

}  // namespace

TLcfAnimationGraphic::TLcfAnimationGraphic(TAssetFinder& assets) : assets_(assets) {
  for (TVesperSheet* sheet : {&cellSheet_, &mirroredSheet_}) {
    sheet->transparent = true;
    sheet->sizeFromImage = true;
  }
}

// Drops the sheets, their name and the colour cache, but keeps animation_, mirrored tables and
// timings as they are.
void TLcfAnimationGraphic::Reset() {
  sheetName_.clear();
  mirrored_ = false;
  cellSheet_.Clear();
  mirroredSheet_.Clear();
  computedColours_ = {};
}

// animation_ is set first because LoadSheet returns early without it and reads its LargeCells. A
// null record asks for an empty name.
void TLcfAnimationGraphic::SetAnimation(const TLcfAnimationItem* animation, bool mirrored, bool soundOnly) {
  animation_ = animation;
  mirrored_ = mirrored;
  LoadSheet(animation ? animation->SheetFile : std::string());
  BuildTimingTables(soundOnly);
}

int32_t TLcfAnimationGraphic::CellSize() const {
  return animation_ && animation_->LargeCells ? kLargeCellSize : kCellSize;
}

void TLcfAnimationGraphic::LoadSheet(const std::string& name) {
  // The same name keeps the loaded sheets and their colour cache.
  if (name == sheetName_) return;
  sheetName_ = name;
  cellSheet_.Clear();
  mirroredSheet_.Clear();
  computedColours_ = {};
  // Without a record the name is still remembered, but the sheets stay empty.
  if (!animation_) return;
  const TAssetFolder& folder = animation_->LargeCells ? kBattle2Folder : kBattleFolder;
  const std::string path = assets_.FindAssetFile(name, folder.name, kImageExtensions, 2);
  try {
    cellSheet_.LoadFromFile(path, true);
    // The mirrored sheet starts as the same picture; the loop below rearranges it.
    mirroredSheet_.LoadFromFile(path, true);
    computedColours_ = {};
  } catch (...) {
    // Forget the name, so that the next request tries the picture again.
    sheetName_.clear();
    throw;
  }
  const int32_t size = CellSize();
  // Columns are reversed before the whole sheet is flipped, so that, for a picture five cells
  // wide, each cell ends up mirrored in its own column. With 96-pixel cells, i = 0 copies x 384 to
  // 480 into x 0.
  for (int32_t i = 0; i < kCellsPerRow; ++i) {
    mirroredSheet_.CopyFrom(size * i, 0, TRect::FromSize(size * (kCellsPerRow - 1 - i), 0, size, size * kMirroredRows),
                            cellSheet_);
  }
  mirroredSheet_.MirrorHorizontally();
}

int32_t TLcfAnimationGraphic::FrameCount() const { return animation_ ? animation_->Frames.Count() : 0; }

void TLcfAnimationGraphic::BuildTimingTables(bool soundOnly) {
  // Ten spare frames past the last one hold the fade of flashes that start near the end.
  const size_t length = static_cast<size_t>(FrameCount()) + kExtraTableFrames;
  targetFlashes_.assign(length, TFlash{});
  screenFlashes_.assign(length, TFlash{});
  shakes_.assign(length, 0);
  // In sound-only mode, or with no record, every entry stays zero.
  if (soundOnly || !animation_) return;
  for (const auto& item : animation_->Timings.Items()) {
    const auto& timing = static_cast<const TLcfAnimationTimingItem&>(*item);
    // Timing frames are 1-based; first is the 0-based table index.
    const int64_t first = int64_t{timing.Frame} - 1;
    for (int64_t j = std::max<int64_t>(first, 0); j < first + kFlashFrames && j < static_cast<int64_t>(length); ++j) {
      // The fade factor runs from 7/6 down to 2/6 over the six frames. With strength 30 at frame
      // 3: j = 2 gives 35, capped to 31; j = 3 gives 30; j = 7 gives 10.
      const int64_t strength = int64_t{timing.FlashStrength} * (timing.Frame - j + kFlashFrames) / kFlashFrames;
      const TFlash flash{timing.FlashRed, timing.FlashGreen, timing.FlashBlue,
                         static_cast<int32_t>(std::min<int64_t>(kMaxFlash, strength))};
      // Scope 1 flashes the target and scope 2 the screen. A later timing overwrites an earlier
      // one on the frames they share, and the shake is written whatever the scope.
      if (timing.FlashScope == 1) targetFlashes_[static_cast<size_t>(j)] = flash;
      if (timing.FlashScope == 2) screenFlashes_[static_cast<size_t>(j)] = flash;
      shakes_[static_cast<size_t>(j)] = static_cast<int16_t>(timing.Shake);
    }
  }
}

// Frames outside the table, negative ones included, give an all-zero flash.
TLcfAnimationGraphic::TFlash TLcfAnimationGraphic::Entry(const std::vector<TFlash>& table, int32_t frame) {
  return frame >= 0 && frame < static_cast<int32_t>(table.size()) ? table[static_cast<size_t>(frame)] : TFlash{};
}

int32_t TLcfAnimationGraphic::ShakeKind(int32_t frame) const {
  return frame >= 0 && frame < static_cast<int32_t>(shakes_.size()) ? shakes_[static_cast<size_t>(frame)] : 0;
}

int32_t TLcfAnimationGraphic::SoundOnlyLength() const {
  if (!animation_ || animation_->Timings.Count() == 0) return 0;
  // The frame of the last timing in list order, capped at kMaxSoundOnlyFrames (20).
  return std::min(kMaxSoundOnlyFrames, animation_->Timings.ItemAt(animation_->Timings.Count() - 1)->Frame);
}

void TLcfAnimationGraphic::PlayTimingSounds(int32_t frame, const TSoundPlayer& play) const {
  if (!animation_ || !play) return;
  for (const auto& item : animation_->Timings.Items()) {
    const auto& timing = static_cast<const TLcfAnimationTimingItem&>(*item);
    // frame is 0-based and timing frames are 1-based, hence the +1; the 64-bit sum cannot overflow
    // at INT32_MAX. Timings named "(OFF)" play nothing.
    if (int64_t{timing.Frame} != int64_t{frame} + 1 || timing.Sound.Name == kSilentSound) continue;
    play(assets_.FindAssetFile(timing.Sound.Name, kSoundFolder.name, kSoundExtensions, 0), timing.Sound);
  }
}

// Draws only the visible cells of the frame, each with the screen flash; a frame with no pattern
// draws nothing.
void TLcfAnimationGraphic::DrawCells(TVesperBoard& board, int32_t x, int32_t y, int32_t frame) {
  const TLcfAnimationPatternItem* pattern = animation_ ? animation_->Frames.ItemAt(frame) : nullptr;
  if (!pattern) return;
  for (int32_t cell = 0; cell < pattern->Cells.Count(); ++cell) {
    if (pattern->Cells.ItemAt(cell)->Visible) DrawCell(board, x, y, cell, frame, true);
  }
}

void TLcfAnimationGraphic::DrawFrame(TVesperBoard& board, int32_t x, int32_t y, int32_t frame) {
  // The tone flashes of both sheets are cleared so that a tint left by an earlier draw does not
  // carry over.
  cellSheet_.colorA.ResetColors(false);
  mirroredSheet_.colorA.ResetColors(false);
  DrawCells(board, x, y, frame);
}

void TLcfAnimationGraphic::DrawFrameTinted(TVesperBoard& board, int32_t x, int32_t y, int32_t frame, int32_t red,
                                           int32_t green, int32_t blue, double level) {
  // The level is clamped to 0 to 32 and rounded, so 12.5 gives 13; NaN or infinity gives no tint.
  // The tint is undone after drawing.
  const int32_t strength = std::isfinite(level) ? static_cast<int32_t>(std::lround(std::clamp(level, 0.0, 32.0))) : 0;
  for (TVesperSheet* sheet : {&cellSheet_, &mirroredSheet_}) sheet->colorA.SetFlash(red, green, blue, strength, false);
  DrawCells(board, x, y, frame);
  for (TVesperSheet* sheet : {&cellSheet_, &mirroredSheet_}) sheet->colorA.ResetColors(false);
}

void TLcfAnimationGraphic::DrawCell(TVesperBoard& board, int32_t x, int32_t y, int32_t cellNumber, int32_t frame,
                                    bool withScreenFlash) {
  const TLcfAnimationPatternItem* pattern = animation_ ? animation_->Frames.ItemAt(frame) : nullptr;
  const TLcfAnimationCellItem* cell = pattern ? pattern->Cells.ItemAt(cellNumber) : nullptr;
  if (!cell) return;
  TVesperSheet& sheet = mirrored_ ? mirroredSheet_ : cellSheet_;
  // On the mirrored sheet the cell's X offset is subtracted, placing the cell on the other side of
  // x; 64-bit sums avoid overflow.
  const double cx = static_cast<double>(mirrored_ ? int64_t{x} - cell->X : int64_t{x} + cell->X);
  const double cy = static_cast<double>(int64_t{y} + cell->Y);
  const int32_t size = CellSize();
  // Cell numbers from a file may be anything; cut in 64 bits, a wild one lies off the sheet.
  const int64_t column = ((int64_t{cell->CellIndex} % kCellsPerRow) + kCellsPerRow) % kCellsPerRow;
  const int64_t row = int64_t{cell->CellIndex} / kCellsPerRow;
  // With 96-pixel cells, index 7 is column 2, row 1, cut from (192, 96). A negative index, or a
  // row at or below the sheet's height, draws nothing.
  if (cell->CellIndex < 0 || row * size >= sheet.Height()) return;
  const TRect source = TRect::FromSize(static_cast<int32_t>(column * size), static_cast<int32_t>(row * size), size, size);
  // The colour table is recomputed only when a cell's colours differ from the last
  // cell's: most frames draw many cells in one tone.
  const TFlash flash = withScreenFlash ? ScreenFlash(frame) : TFlash{};
  // The screen flash goes on colorB only for frames inside the table; otherwise colorB is reset.
  if (withScreenFlash && frame >= 0 && frame < static_cast<int32_t>(screenFlashes_.size())) {
    sheet.colorB.SetFlash(flash.red, flash.green, flash.blue, flash.strength, false);
  } else {
    sheet.colorB.ResetColors(false);
  }
  sheet.colorA.SetTone(cell->Red, cell->Green, cell->Blue, cell->Saturation, false);
  // Each sheet has its own cache slot: 0 for plain, 1 for mirrored.
  std::optional<std::array<int32_t, 16>>& computed = computedColours_[mirrored_ ? 1 : 0];
  if (computed != ColourState(sheet)) {
    sheet.UpdateColors();
    computed = ColourState(sheet);
  }
  // Transparency, clamped to 0 to 100, becomes opacity: 25 gives 75 * 255 / 100 = 191.
  sheet.opacity = static_cast<int32_t>((100 - int64_t{std::clamp(cell->Transparency, 0, 100)}) * 255 / 100);
  // Zoom is a percentage, and the cell is zoomed about its centre.
  board.ZoomBlit(cx, cy, cell->Zoom / 100.0, size / 2.0, size / 2.0, source, sheet);
}
