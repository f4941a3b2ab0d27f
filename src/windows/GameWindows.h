#pragma once
// The base of every in-game window: a framed rectangle built from the system graphic,
// items in rows and columns with a blinking cursor moved by the arrow buttons, smooth
// row-by-row scrolling with "more" arrows, and an opening and closing animation from
// and to the horizontal centre line. A window keeps three pictures of itself (as
// shown, the bare frame to erase with, and the item texts) and redraws only what
// changes, so showing it costs two stretching blits.

#include <cstdint>
#include <string_view>

#include "graphics/VesperSheet.h"

// The system graphic's text colours that most windows use.
inline constexpr int32_t kNormalColour = 0, kLabelColour = 1, kDisabledColour = 3;

class TLcfSystemGraphic;
class TMultiInput;

enum class TSystemSound { Cursor, Decision, Cancel, Buzzer };

// How windows look in the current scene, read at every set-up from the runtime system
// state and the database's battle settings.
struct TWindowStyle {
  bool messageTransparent = false;  // the system state's message transparency option
  bool smallRows = false;           // in battle with the small window size
  bool translucent = false;         // translucent windows, in the field or in battle
};

// What a window needs from the runtime system state: its style, and the system sounds
// (played with the game's override or the database's choice).
class TWindowServices {
 public:
  virtual ~TWindowServices() = default;
  virtual TWindowStyle Style() const = 0;
  virtual void PlaySound(TSystemSound sound) = 0;
};

// The process-wide objects a window works with; all must outlive it.
struct TWindowContext {
  TVesperBoard& screen;
  TMultiInput& input;
  TLcfSystemGraphic& systemGraphic;
  TWindowServices& services;
};

class TLcfWindow {
 public:
  static constexpr int32_t kOpenState = 8;
  static constexpr int32_t kClosedState = 8;  // the closing state at which it is closed
  static constexpr int32_t kTranslucentOpacity = 160;
  // The largest side a window can have.
  static constexpr int32_t kMaxWindowSide = 2048;

  explicit TLcfWindow(const TWindowContext& context);
  virtual ~TLcfWindow() = default;
  TLcfWindow(const TLcfWindow&) = delete;
  TLcfWindow& operator=(const TLcfWindow&) = delete;

  // Rectangles of an item in window coordinates and in the contents ring.
  virtual TRect ItemRect(int32_t index) const;
  virtual TRect ContentRect(int32_t index) const;
  // Subclasses draw item index's text into the contents sheet at (x, y).
  virtual void DrawItem(int32_t x, int32_t y, int32_t index);
  virtual void ScrollDown();
  virtual void ScrollUp();
  virtual void MoveCursor();
  virtual void ComposeScrolled();
  // Called instead of single-column cursor movement when customCursor is set.
  virtual void CustomCursor();
  virtual void Refresh();
  // The window no longer exists: pictures freed, cursor hidden.
  virtual void Close();
  virtual void StartClose();
  // Once per frame while the window's scene is active.
  virtual void Update();
  // Onto the screen board.
  virtual void Draw();
  // Text into the contents sheet in one of the system graphic's colours (kNormalColour
  // and the others above); when immediate is set and the top row is 0 it is
  // copied into the image at once, so it shows without a Refresh.
  virtual void DrawText(int32_t x, int32_t y, bool immediate, int32_t color, std::string_view text);

  // Makes the window exist: opening from state 1 when animate is set, else open at once.
  void Setup(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
  void SetupAndRefresh(int32_t x, int32_t y, int32_t width, int32_t height, bool animate);
  bool Exists() const { return image_.Width() > 0; }
  bool IsOpen() const { return Exists() && closingState_ == 0 && openingState_ == kOpenState; }
  void ComposeItem(int32_t index, bool withCursor);
  void SetCursor(int32_t index);
  void SetTopRow(int32_t row);
  void SetCursorVisible(bool visible);
  void SetCursorActive(bool active);
  // Moves the window without rebuilding it (the battle windows slide).
  void MoveTo(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }

  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t CursorIndex() const { return cursor_; }
  int32_t TopRow() const { return topRow_; }
  int32_t ScrollOffset() const { return scrollOffset_; }
  bool IsScrolling() const { return scrollOffset_ != 0; }
  bool CursorVisible() const { return cursorVisible_; }
  bool CursorActive() const { return cursorActive_; }
  int32_t BlinkCounter() const { return blinkCounter_; }
  int32_t OpeningState() const { return openingState_; }
  int32_t ClosingState() const { return closingState_; }
  int32_t FrameCounter() const { return frameCounter_; }
  // The part of the window shown this frame: shrunk toward the centre line while it
  // opens or closes; empty when nothing shows.
  TRect ShownRect() const;

  TVesperSheet& ImageSheet() { return image_; }
  TVesperSheet& FrameSheet() { return frame_; }
  TVesperSheet& ContentsSheet() { return contents_; }
  TVesperSheet& TranslucentSheet() { return translucent_; }

  // Layout: Setup sets every field but columns from the size; subclasses and owners
  // adjust them afterwards, before the Refresh.
  int32_t columns = 1;
  int32_t columnWidth = 0;
  int32_t rowHeight = 16;
  int32_t visibleRows = 0;
  int32_t itemLeft = 8;
  int32_t itemTop = 8;
  int32_t itemWidth = 0;
  int32_t itemHeight = 16;
  int32_t itemCount = 0;
  // Where subclasses that draw lines of text put line n: textLineTop + n textLineHeight.
  int32_t textLineTop = 8;
  int32_t textLineHeight = 16;
  // The message transparency of the system state at set-up: no translucent background.
  bool messageTransparency = false;
  // A subclass that sets it takes over single-column cursor movement (CustomCursor).
  bool customCursor = false;

 protected:
  int32_t Columns() const { return columns < 1 ? 1 : columns; }
  int32_t RingRows() const { return VisibleRows() + 1; }
  int32_t VisibleRows() const { return visibleRows < 0 ? 0 : visibleRows; }
  void DrawRowIntoRing(int32_t row);
  void PlaySound(TSystemSound sound) { context_.services.PlaySound(sound); }
  TMultiInput& Input() { return context_.input; }
  TLcfSystemGraphic& SystemGraphic() { return context_.systemGraphic; }
  TVesperBoard& Screen() { return context_.screen; }

  TWindowContext context_;
  TVesperSheet image_;
  TVesperSheet frame_;
  TVesperSheet contents_;
  int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  int32_t cursor_ = 0;
  int32_t topRow_ = 0;
  int32_t scrollOffset_ = 0;
  bool cursorVisible_ = false;
  bool cursorActive_ = false;
  int32_t blinkCounter_ = 0;
  int32_t openingState_ = 0;
  int32_t closingState_ = 0;
  int32_t frameCounter_ = 0;
  TVesperSheet translucent_;

 private:
  void MoveCursorInColumns(uint32_t repeated);
  void MoveCursorInList(uint32_t repeated);
  void UpdateCursor();
  void UpdateScroll();
  void CopyRing(int32_t ringY, int32_t height, int32_t imageY);
  void DrawArrows();
};
