#include "windows/GameWindows.h"

#include <algorithm>

#include "gamegfx/GR_System.h"
#include "input/MultiInput.h"

namespace {

// A modulo that stays in 0..n-1 for negative values too.
int32_t Wrap(int32_t value, int32_t n) { return ((value % n) + n) % n; }

constexpr int32_t kBlinkPeriod = 10;  // frames per cursor frame
constexpr int32_t kArrowPeriod = 20;  // frames shown, then as many hidden
constexpr int32_t kScrollStep = 4;    // pixels per frame
constexpr int32_t kOpeningSteps = 7;  // frames of the opening and of the closing

struct TRowLayout {
  int32_t rowHeight, itemTop, itemHeight;
};
constexpr TRowLayout kNormalRowLayout{16, 8, 16};
constexpr TRowLayout kSmallRowLayout{15, 3, 14};  // battle windows of the small size

bool Has(uint32_t buttons, TGameButton button) { return (buttons & ButtonBit(button)) != 0; }

}  // namespace

TLcfWindow::TLcfWindow(const TWindowContext& context) : context_(context) {
  // Unused in the opaque style, it stays all index 0 and so draws nothing.
  translucent_.transparent = true;
}

// ---- set-up ----

void TLcfWindow::Setup(int32_t x, int32_t y, int32_t width, int32_t height, bool animate) {
  const TWindowStyle style = context_.services.Style();
  const TRowLayout& rows = style.smallRows ? kSmallRowLayout : kNormalRowLayout;
  x_ = x;
  y_ = y;
  // Sizes computed from text or files are clamped: a window is never more than a few
  // screens, whatever a term or a script asks.
  width_ = std::clamp(width, 0, kMaxWindowSide);
  height_ = std::clamp(height, 0, kMaxWindowSide);
  rowHeight = rows.rowHeight;
  itemTop = rows.itemTop;
  itemHeight = rows.itemHeight;
  columnWidth = width_ / Columns();
  visibleRows = std::max((height_ - 16) / rowHeight, 0);
  itemLeft = 8;
  itemWidth = columnWidth - 16;
  itemCount = visibleRows;
  cursor_ = 0;
  topRow_ = 0;
  scrollOffset_ = 0;
  cursorVisible_ = false;
  cursorActive_ = false;
  blinkCounter_ = 0;
  frameCounter_ = 0;
  messageTransparency = style.messageTransparent;

  image_.SetSize(width_, height_);
  frame_.SetSize(width_, height_);
  translucent_.SetSize(width_, height_);
  contents_.SetSize(width_, height_ + rowHeight);
  // A sheet keeps its pixels when its size does not change: start every picture blank
  // so nothing of an earlier set-up (an opaque background under a translucent window)
  // survives.
  for (TVesperSheet* sheet : {&image_, &frame_, &translucent_, &contents_}) {
    sheet->FillRect(sheet->Bounds(), 0);
    SystemGraphic().ApplyPalette(*sheet);
  }
  const TRect whole = image_.Bounds();
  image_.transparent = true;
  if (style.translucent) {
    SystemGraphic().DrawFrame(image_, whole);
    translucent_.opacity = kTranslucentOpacity;
    SystemGraphic().DrawBackground(translucent_, whole);
  } else {
    SystemGraphic().DrawWindow(image_, whole);
  }
  frame_.CopyFrom(0, 0, whole, image_);  // onto index 0, so skipping index 0 copies it all
  contents_.transparent = true;

  openingState_ = animate ? 1 : kOpenState;
  if (closingState_ == 1) closingState_ = 0;
}

void TLcfWindow::SetupAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate) {
  Setup(x, y, width, height, animate);
  Refresh();
}

void TLcfWindow::Close() {
  cursorVisible_ = false;
  cursorActive_ = false;
  openingState_ = 0;
  closingState_ = 0;
  for (TVesperSheet* sheet : {&image_, &frame_, &contents_, &translucent_}) sheet->FreePixels();
}

void TLcfWindow::StartClose() {
  if (!Exists()) return;
  Refresh();
  cursorVisible_ = false;
  cursorActive_ = false;
  openingState_ = 0;
  closingState_ = 1;
}

// ---- items ----

TRect TLcfWindow::ItemRect(int32_t index) const {
  const int32_t left = (index % Columns()) * columnWidth + itemLeft - 4;
  const int32_t top = (index / Columns() - topRow_) * rowHeight + itemTop;
  return {left, top, left + itemWidth + 8, top + itemHeight};
}

TRect TLcfWindow::ContentRect(int32_t index) const {
  TRect rect = ItemRect(index);
  rect.top = Wrap(index / Columns(), RingRows()) * rowHeight + itemTop;
  rect.bottom = rect.top + itemHeight;
  return rect;
}

void TLcfWindow::DrawItem(int32_t, int32_t, int32_t) {}

void TLcfWindow::Refresh() {
  image_.CopyFrom(0, 0, frame_.Bounds(), frame_);
  contents_.FillRect(contents_.Bounds(), 0);
  const int32_t slots = VisibleRows() * Columns();
  for (int32_t k = 0; k < slots; ++k) {
    const int32_t index = topRow_ * Columns() + k;
    if (index < itemCount) {
      const TRect content = ContentRect(index);
      DrawItem(content.left + 4, content.top, index);
    }
    ComposeItem(index, false);
  }
}

// Erase the item's place from the frame, lay the cursor, then the text over it.
void TLcfWindow::ComposeItem(int32_t index, bool withCursor) {
  const TRect rect = ItemRect(index);
  image_.CopyFrom(rect.left, rect.top, rect, frame_);
  if (cursorVisible_ && withCursor) {
    SystemGraphic().DrawCursor(image_, rect, cursorActive_ ? blinkCounter_ / kBlinkPeriod % 2 : 1);
  }
  image_.CopyFrom(rect.left, rect.top, ContentRect(index), contents_);
}

void TLcfWindow::DrawText(int32_t x, int32_t y, bool immediate, int32_t color, std::string_view text) {
  SystemGraphic().DrawText(contents_, x, y, color, text);
  if (immediate && topRow_ == 0) {
    const auto length = static_cast<int32_t>(std::min<size_t>(text.size(), 0x10000));
    image_.CopyFrom(x, y + 2, TRect::FromSize(x, y + 2, 6 * length + 1, 13), contents_);
  }
}

// ---- cursor ----

// The cursor stays on an item: 0 to item count - 1, or 0 when there are none.
void TLcfWindow::SetCursor(int32_t index) {
  ComposeItem(cursor_, false);
  cursor_ = std::clamp(index, 0, std::max(itemCount - 1, 0));
  const int32_t row = cursor_ / Columns();
  if (row < topRow_) {
    SetTopRow(row);
  } else if (row >= topRow_ + VisibleRows()) {
    SetTopRow(row - VisibleRows() + 1);
  }
}

void TLcfWindow::SetTopRow(int32_t row) {
  topRow_ = std::max(row, 0);
  Refresh();
}

void TLcfWindow::SetCursorVisible(bool visible) {
  cursorVisible_ = visible;
  if (!visible) cursorActive_ = false;
  blinkCounter_ = 0;
  ComposeItem(cursor_, true);
}

void TLcfWindow::SetCursorActive(bool active) {
  cursorActive_ = active;
  if (active) cursorVisible_ = true;
  blinkCounter_ = 0;
  ComposeItem(cursor_, true);
}

void TLcfWindow::MoveCursor() {
  const uint32_t repeated = Input().Repeated();
  if (Columns() > 1) {
    MoveCursorInColumns(repeated);
  } else if (customCursor) {
    CustomCursor();
  } else {
    MoveCursorInList(repeated);
  }
  cursor_ = std::max(cursor_, 0);
  const int32_t row = cursor_ / Columns();
  if (row < topRow_) {
    ScrollUp();
  } else if (row >= topRow_ + VisibleRows()) {
    ScrollDown();
  }
}

// All four directions in this order in one frame; no wrapping.
void TLcfWindow::MoveCursorInColumns(uint32_t repeated) {
  const int32_t cols = Columns();
  if (Has(repeated, TGameButton::Down) &&
      (cursor_ < itemCount - cols || cols * (topRow_ + VisibleRows()) < itemCount)) {
    cursor_ = std::min(itemCount - 1, cursor_ + cols);
  }
  if (Has(repeated, TGameButton::Up) && cursor_ >= cols) cursor_ = std::max(0, cursor_ - cols);
  if (Has(repeated, TGameButton::Right)) cursor_ = std::min(itemCount - 1, cursor_ + 1);
  if (Has(repeated, TGameButton::Left)) cursor_ = std::max(0, cursor_ - 1);
}

// A list that scrolls stops at both ends; one that shows every item wraps round.
void TLcfWindow::MoveCursorInList(uint32_t repeated) {
  const bool down = Has(repeated, TGameButton::Down), up = Has(repeated, TGameButton::Up);
  if (itemCount > VisibleRows()) {
    if (down) cursor_ = std::min(itemCount - 1, cursor_ + 1);
    if (up) cursor_ = std::max(0, cursor_ - 1);
  } else if (itemCount > 0) {
    if (down) cursor_ = (cursor_ + 1) % itemCount;
    if (up) cursor_ = (cursor_ + itemCount - 1) % itemCount;
  }
}

void TLcfWindow::CustomCursor() {}

// ---- scrolling ----

// The contents sheet is a ring of visible rows + 1 row slots: a scroll draws only the
// row that comes into view, into the slot of the row that left.
void TLcfWindow::DrawRowIntoRing(int32_t row) {
  contents_.FillRect(TRect::FromSize(0, Wrap(row, RingRows()) * rowHeight + itemTop, width_, rowHeight), 0);
  for (int32_t column = 0; column < Columns(); ++column) {
    const int32_t index = row * Columns() + column;
    if (index < 0 || index >= itemCount) continue;
    const TRect content = ContentRect(index);
    DrawItem(content.left + 4, content.top, index);
  }
}

void TLcfWindow::ScrollDown() {
  if (VisibleRows() == 0) return;
  DrawRowIntoRing(topRow_ + VisibleRows());
  ++topRow_;
  scrollOffset_ = -rowHeight;
}

void TLcfWindow::ScrollUp() {
  if (VisibleRows() == 0 || topRow_ <= 0) return;
  DrawRowIntoRing(topRow_ - 1);
  --topRow_;
  scrollOffset_ = rowHeight;
}

// The visible rows start scrollOffset pixels from the top row's slot and run round
// the end of the ring to its start.
void TLcfWindow::ComposeScrolled() {
  image_.CopyFrom(0, 0, frame_.Bounds(), frame_);
  const int32_t ringHeight = RingRows() * rowHeight;
  const int32_t shown = VisibleRows() * rowHeight;
  const int32_t start = Wrap(scrollOffset_ + Wrap(topRow_, RingRows()) * rowHeight, ringHeight);
  const int32_t first = std::min(ringHeight - start, shown);
  CopyRing(start, first, 0);
  CopyRing(0, shown - first, first);
}

void TLcfWindow::CopyRing(int32_t ringY, int32_t height, int32_t imageY) {
  if (height <= 0) return;
  image_.CopyFrom(0, itemTop + imageY, TRect::FromSize(0, itemTop + ringY, width_, height), contents_);
}

// ---- per frame ----

void TLcfWindow::Update() {
  ++frameCounter_;
  if (closingState_ >= 1 && closingState_ <= kClosedState) {
    ++closingState_;
  } else if (openingState_ >= 1 && openingState_ < kOpenState) {
    ++openingState_;
  }
  if (closingState_ >= kClosedState) {
    if (openingState_ == 0) Close();
    closingState_ = 0;
  }
  if (!IsOpen() || !cursorVisible_) return;
  // The frame that ends a scroll also reads the cursor keys, so a held key moves on
  // every 4 frames of key repeat and the list scrolls without a pause between rows.
  if (IsScrolling()) UpdateScroll();
  if (!IsScrolling()) UpdateCursor();
}

void TLcfWindow::UpdateCursor() {
  if (cursorActive_) {
    const int32_t old = cursor_;
    MoveCursor();
    if (cursor_ != old) {
      PlaySound(TSystemSound::Cursor);
      ComposeItem(old, false);
      blinkCounter_ = 0;
    }
  }
  if (blinkCounter_ % kBlinkPeriod == 0) ComposeItem(cursor_, true);
  ++blinkCounter_;
}

void TLcfWindow::UpdateScroll() {
  scrollOffset_ =
      scrollOffset_ > 0 ? std::max(scrollOffset_ - kScrollStep, 0) : std::min(scrollOffset_ + kScrollStep, 0);
  if (scrollOffset_ != 0) return;
  ComposeScrolled();
  blinkCounter_ = 0;
  ComposeItem(cursor_, false);
}

// Opening state s shrinks each side by height (8 - s) / 14, closing state s by
// height s / 14, exactly (truncated once).
TRect TLcfWindow::ShownRect() const {
  int32_t cut = 0;
  if (closingState_ >= kClosedState || (closingState_ == 0 && openingState_ == 0)) return {};
  if (closingState_ > 0) {
    cut = static_cast<int32_t>(int64_t{height_} * closingState_ / (2 * kOpeningSteps));
  } else if (openingState_ < kOpenState) {
    cut = static_cast<int32_t>(int64_t{height_} * (kOpenState - openingState_) / (2 * kOpeningSteps));
  }
  if (height_ - 2 * cut <= 0) return {};
  return TRect::FromSize(x_, y_ + cut, width_, height_ - 2 * cut);
}

void TLcfWindow::Draw() {
  if (!Exists()) return;
  if (IsScrolling()) ComposeScrolled();
  const TRect shown = ShownRect();
  if (shown.Height() > 0) {
    if (!messageTransparency) Screen().StretchBlit(shown, translucent_, translucent_.Bounds());
    Screen().StretchBlit(shown, image_, image_.Bounds());
  }
  DrawArrows();
}

void TLcfWindow::DrawArrows() {
  if (frameCounter_ / kArrowPeriod % 2 != 0) return;
  const int32_t arrowX = x_ + width_ / 2 - 8;
  if (topRow_ > 0) SystemGraphic().DrawUpArrow(Screen(), arrowX, y_);
  if ((topRow_ + VisibleRows()) * Columns() < itemCount)
    SystemGraphic().DrawDownArrow(Screen(), arrowX, y_ + height_ - 8);
}
