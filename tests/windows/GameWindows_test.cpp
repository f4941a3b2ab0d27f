/*
 * Tests the base list window TLcfWindow through ListWindow, whose items are coloured bars or text
 * labels. Each frame is driven by hand with a simulated clock and input state. WindowTest wires a
 * 320x240 board, multi-input, a system graphic drawn with box glyphs, and recording services that
 * collect the sounds played and carry the style flags. Frame sets the held keys, advances the
 * clock, polls the input and updates the window, in that order. The tests cover layout, the open
 * and close animation, cursor moves, key repeat and blinking, scrolling, arrows, text,
 * translucency, a golden screen picture, and out-of-range input.
 */
#include "windows/GameWindows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamegfx/SystemGraphicFixture.h"
#include "input/MultiInput.h"
#include "platform/Clock.h"
#include "platform/InputState.h"
#include "platform/Keys.h"
#include "support/WindowFixture.h"

namespace {

using namespace fixture;

using windowtest::RecordingServices;

// Item n is a bar of palette index 100 + n over most of its row, or its number as text.
class ListWindow : public TLcfWindow {
 public:
  using TLcfWindow::TLcfWindow;
  void DrawItem(int32_t x, int32_t y, int32_t index) override {
    if (asText) {
      DrawText(x, y, false, index % 20, "Item " + std::to_string(index));
    } else {
      // The bar fills y + 1 to y + 15 of a 16-pixel row, leaving a gap of one pixel above and
      // below. The scrolling check relies on that gap.
      ContentsSheet().FillRect({x, y + 1, x + 40, y + 15}, static_cast<uint8_t>(ItemColor(index)));
    }
  }
  // Static so that tests can compute the expected pixel of any item.
  static int ItemColor(int index) { return 100 + index; }
  bool asText = false;
};

class WindowTest : public testing::Test {
 protected:
  // Sets up a 160x64 window at the origin with no opening animation.
  WindowTest() { window.SetupAndRefresh(0, 0, 160, 64, false); }

  // One frame: the keys held, the input's snapshot, the window's update.
  void Frame(std::initializer_list<uint8_t> held = {}) {
    // All keys are released first, so each frame holds only the listed keys. A frame with no keys
    // therefore ends a press, which the cursor tests use to make the next press new.
    devices.ReleaseAllKeys();
    for (uint8_t key : held) devices.SetKey(key, true);
    clock.Sleep(10);
    input.Poll();
    window.Update();
  }
  void Open(int count, int cursor = 0) {
    // The window is set up again, then given its count, then refreshed, so the contents are
    // redrawn for the new count. The cursor is made active so that keys move it.
    window.SetupAndRefresh(0, 0, 160, 64, false);
    window.itemCount = count;
    window.Refresh();
    window.SetCursorActive(true);
    window.SetCursor(cursor);
  }
  // Reads the window's composed image in window coordinates. ScreenAt reads the board instead.
  uint8_t ImageAt(int x, int y) { return window.ImageSheet().Row(y)[x]; }
  uint16_t ScreenAt(int x, int y) { return screen.Row(y)[x]; }

  platform::SimulatedClock clock;
  platform::InputState devices;
  TMultiInput input{devices, clock};
  platform::BoxGlyphRenderer boxes;
  TestSystemGraphic system{boxes};
  TVesperBoard screen{320, 240};
  RecordingServices services;
  // Declared last because members are built in declaration order, so everything the window refers
  // to already exists.
  ListWindow window{{screen, input, system.graphic, services}};
};

// ---- layout ----

TEST_F(WindowTest, OneColumnWindowOfHeight64HasThreeRows) {
  // Eight pixels top and bottom plus three 16-pixel rows make 64. With no count set, itemCount
  // matches the three visible rows.
  EXPECT_EQ(window.visibleRows, 3);
  EXPECT_EQ(window.itemCount, 3);
  EXPECT_EQ(window.ItemRect(0), (TRect{4, 8, 156, 24}));
  EXPECT_EQ(window.ItemRect(1), (TRect{4, 24, 156, 40}));
  EXPECT_EQ(window.ItemRect(2), (TRect{4, 40, 156, 56}));
  EXPECT_EQ(window.ContentRect(4), (TRect{4, 8, 156, 24}));  // the ring has 4 slots
  // The contents sheet holds one row more than the window shows.
  EXPECT_EQ(window.ContentsSheet().Height(), 64 + 16);
}

TEST_F(WindowTest, TwoColumnsAndSmallBattleRows) {
  services.style.smallRows = true;
  window.columns = 2;
  window.Setup(0, 160, 320, 68, false);
  // 320 split over two columns gives 160 per column. Small rows are 15 high, so 68 still fits
  // three rows.
  EXPECT_EQ(window.columnWidth, 160);
  EXPECT_EQ(window.visibleRows, 3);
  // Index 3 is the second column of the second row: x starts at 164 and y at 3 + 15 = 18.
  EXPECT_EQ(window.ItemRect(3), (TRect{164, 3 + 15, 164 + 144 + 8, 18 + 14}));
  EXPECT_EQ(window.rowHeight, 15);
}

// ---- opening and closing ----

TEST_F(WindowTest, OpensFromTheCentreLineOverSevenFrames) {
  window.Setup(10, 20, 160, 64, true);
  EXPECT_EQ(window.OpeningState(), 1);
  // Setting up with opening on starts the animation at height 0, so the Draw below leaves the
  // whole board at 0.
  EXPECT_EQ(window.ShownRect().Height(), 0);
  window.Draw();
  EXPECT_TRUE(std::all_of(screen.Pixels(), screen.Pixels() + 320 * 240, [](uint16_t p) { return p == 0; }));
  const int heights[] = {10, 20, 28, 38, 46, 56, 64};
  for (int height : heights) {
    EXPECT_FALSE(window.IsOpen());
    Frame();
    // The shown rect grows around the window's middle. At height 10 it spans 20 + 27 = 47 to 20 +
    // 37 = 57.
    EXPECT_EQ(window.ShownRect(), (TRect{10, 20 + (64 - height) / 2, 170, 20 + (64 + height) / 2})) << height;
  }
  EXPECT_TRUE(window.IsOpen());
}

TEST_F(WindowTest, ClosesOverSevenFramesAndThenNoLongerExists) {
  window.StartClose();
  EXPECT_FALSE(window.IsOpen());
  const int heights[] = {56, 46, 38, 28, 20, 10, 0};
  for (int height : heights) {
    EXPECT_EQ(window.ShownRect().Height(), height);
    EXPECT_TRUE(window.Exists());
    Frame();
  }
  EXPECT_FALSE(window.Exists());
  window.Draw();
  // Once the window no longer exists, StartClose leaves the closing state at 0.
  window.StartClose();  // nothing to close
  EXPECT_EQ(window.ClosingState(), 0);
}

TEST_F(WindowTest, SettingUpAgainStopsAClosingJustBegun) {
  window.StartClose();
  // Setting up again during a close makes the window open at once, and it still exists a frame
  // later.
  window.Setup(0, 0, 160, 64, false);
  EXPECT_TRUE(window.IsOpen());
  Frame();
  EXPECT_TRUE(window.Exists());
}

// ---- cursor ----

TEST_F(WindowTest, CursorWrapsWhenEveryItemShows) {
  Open(3, 2);
  // All three items show, so Down from the last wraps to 0. The empty frame that follows ends the
  // press, so Up counts as a new one and wraps back to 2. Each move plays one cursor sound.
  Frame({vk::Down});
  EXPECT_EQ(window.CursorIndex(), 0);
  Frame();
  Frame({vk::Up});
  EXPECT_EQ(window.CursorIndex(), 2);
  EXPECT_EQ(services.sounds, (std::vector<TSystemSound>{TSystemSound::Cursor, TSystemSound::Cursor}));
}

TEST_F(WindowTest, CursorStopsAtTheEndOfAListThatScrolls) {
  Open(5, 2);
  Frame({vk::Down});
  EXPECT_EQ(window.CursorIndex(), 3);
  EXPECT_EQ(window.TopRow(), 1);
  // Moving from index 2 to 3 scrolls the top row to 1. The offset starts at -16 and rises by 4
  // each frame until it reaches 0.
  EXPECT_EQ(window.ScrollOffset(), -16);
  std::vector<int> offsets;
  for (int k = 0; k < 4; ++k) {
    Frame();
    offsets.push_back(window.ScrollOffset());
  }
  EXPECT_EQ(offsets, (std::vector<int>{-12, -8, -4, 0}));
  Frame({vk::Down});
  for (int k = 0; k < 4; ++k) Frame();
  // Index 4 is the last item, so this press neither moves the cursor nor plays a sound. That
  // leaves only the two sounds from the earlier moves.
  Frame({vk::Down});
  EXPECT_EQ(window.CursorIndex(), 4);
  EXPECT_EQ(window.TopRow(), 2);
  EXPECT_EQ(services.sounds.size(), 2u);
}

TEST_F(WindowTest, HeldDownScrollsARowEveryFourFramesAfterTheFirst24) {
  Open(30);
  std::vector<int> moves;
  for (int frame = 1; frame <= 48; ++frame) {
    const int before = window.CursorIndex();
    Frame({vk::Down});
    if (window.CursorIndex() != before) moves.push_back(frame);
  }
  // A held key moves on frame 1, then on frame 24, then every 4 frames: eight moves in all. The
  // top row follows so that cursor 8 sits on the last of the three visible rows.
  EXPECT_EQ(moves, (std::vector<int>{1, 24, 28, 32, 36, 40, 44, 48}));
  // 8 - 2 = 6.
  EXPECT_EQ(window.TopRow(), 8 - 2);
}

struct ColumnMove {
  int from;
  uint8_t key;
  int to;
};

// Two columns of 7 items, three rows shown: 0 1 / 2 3 / 4 5 / 6 below.
const ColumnMove kColumnMoves[] = {
    {0, vk::Right, 1}, {1, vk::Right, 2}, {6, vk::Right, 6}, {0, vk::Left, 0}, {3, vk::Left, 2}, {1, vk::Down, 3},
    {4, vk::Down, 6},  {5, vk::Down, 6},  {6, vk::Down, 6},  {1, vk::Up, 1},   {5, vk::Up, 3},
};

TEST_F(WindowTest, CursorInColumnsDoesNotWrap) {
  for (const ColumnMove& move : kColumnMoves) {
    window.columns = 2;
    Open(7, move.from);
    // Five empty frames let any scroll caused by opening at that index finish, and they ensure no
    // key is held before the single press.
    for (int k = 0; k < 5; ++k) Frame();
    Frame({move.key});
    EXPECT_EQ(window.CursorIndex(), move.to) << move.from << " key " << int(move.key);
  }
}

TEST_F(WindowTest, CursorBlinksEveryTenFramesWhileActive) {
  Open(3);
  std::string frames;
  for (int k = 0; k < 30; ++k) {
    Frame();
    // Pixel (5, 9) lies inside the first item's rect, where the cursor piece is drawn. '0' and '1'
    // mark its two frames.
    frames += ImageAt(5, 9) == kCursorPieces ? '0' : ImageAt(5, 9) == kCursorPieces + 20 ? '1' : '-';
  }
  EXPECT_EQ(frames, std::string(10, '0') + std::string(10, '1') + std::string(10, '0'));
  window.SetCursorActive(false);
  EXPECT_EQ(ImageAt(5, 9), kCursorPieces + 20);  // visible but inactive: frame 1, steady
  window.SetCursorVisible(false);
  // With the cursor hidden, the frame sheet shows through at that pixel.
  EXPECT_EQ(ImageAt(5, 9), window.FrameSheet().Row(9)[5]);
}

// ---- scrolling ----

// While scrolling, image row itemTop + k shows pixel row topRow 16 + offset + k of the
// whole list; checks the column where every item has its bar.
TEST_F(WindowTest, ScrollingShowsTheListSlidingByFourPixels) {
  Open(12);
  auto check = [&] {
    window.Draw();
    // The pixel row of the whole list that appears at the first item line.
    const int start = window.TopRow() * 16 + window.ScrollOffset();
    for (int k = 0; k < 48; ++k) {
      const int row = (start + k) / 16, within = (start + k) % 16;
      // Bars cover pixels 1 to 14 of each row, and only 12 items exist. Everywhere else the frame
      // sheet must show through.
      const bool bar = within >= 1 && within < 15 && row < 12;
      const uint8_t expected = bar ? ListWindow::ItemColor(row) : window.FrameSheet().Row(8 + k)[9];
      ASSERT_EQ(ImageAt(9, 8 + k), expected)
          << "top row " << window.TopRow() << " offset " << window.ScrollOffset() << " line " << k;
    }
  };
  int scrollingFrames = 0;
  // Down is held for 80 frames, then Up for 80, and the check runs only on frames that are still
  // scrolling.
  for (uint8_t key : {vk::Down, vk::Up}) {
    for (int frame = 0; frame < 80; ++frame) {
      Frame({key});
      if (window.IsScrolling()) {
        ++scrollingFrames;
        check();
      }
    }
  }
  EXPECT_EQ(window.TopRow(), 0);
  // Ensures the pixel check ran on many scrolling frames.
  EXPECT_GT(scrollingFrames, 40);
}

// ---- drawing ----

TEST_F(WindowTest, ArrowsBlinkWithAFortyFramePeriodWhileRowsAreHidden) {
  Open(5);
  auto downArrowShown = [&] {
    screen.Clear();
    window.Draw();
    // This pixel is near the bottom middle, at (79, 57).
    return ScreenAt(80 - 8 + 7, 64 - 8 + 1) == Color565(kDownArrowIndex);
  };
  auto upArrowShown = [&] { return ScreenAt(80 - 8 + 7, 1) == Color565(kUpArrowIndex); };
  std::string shown;
  for (int frame = 0; frame < 80; frame += 10) {
    shown += downArrowShown() ? 'v' : '.';
    for (int k = 0; k < 10; ++k) Frame();
  }
  // Sampled every 10 frames, the down arrow shows for 20 frames and hides for 20.
  EXPECT_EQ(shown, "vv..vv..");
  // upArrowShown does not redraw, so it reads the screen from the last Draw made by
  // downArrowShown. That is why the two checks below come in this order.
  EXPECT_FALSE(upArrowShown());
  window.SetTopRow(2);
  EXPECT_FALSE(downArrowShown());
  EXPECT_TRUE(upArrowShown());
}

// The items' bars end at x 48; everything here happens to their right.
TEST_F(WindowTest, ImmediateTextShowsWithoutARefresh) {
  window.DrawText(60, 8, true, 0, "AB");
  window.DrawText(60, 24, false, 0, "AB");
  // Immediate text lands in the image at once. Non-immediate text reaches only the contents sheet,
  // so the image still shows the frame there.
  EXPECT_EQ(ImageAt(60 + 1, 8 + 2 + 1), kTextColors);
  EXPECT_EQ(ImageAt(60 + 1, 24 + 2 + 1), window.FrameSheet().Row(24 + 3)[61]);
  EXPECT_EQ(window.ContentsSheet().Row(24 + 3)[61], kTextColors);
  window.SetTopRow(1);
  window.DrawText(60, 40, true, 0, "AB");
  // With the top row at 1, immediate text drawn at content y 40 leaves that image pixel showing
  // the frame.
  EXPECT_EQ(ImageAt(60 + 1, 40 + 2 + 1), window.FrameSheet().Row(40 + 3)[61]);
}

TEST_F(WindowTest, TranslucentWindowsHaveTheirBackgroundApart) {
  // A white screen, so the blend below has a known destination colour.
  screen.FillRect(screen.Bounds(), 255, 255, 255);
  services.style.translucent = true;
  window.SetupAndRefresh(0, 0, 160, 64, false);
  EXPECT_EQ(ImageAt(100, 20), 0);  // the frame only
  // The system sheet's 32x32 patch is stretched to 160x64. Pixel (100, 20) is taken from row 20 *
  // 32 / 64 = 10, column 100 * 32 / 160 = 20.
  EXPECT_EQ(window.TranslucentSheet().Row(20)[100], system.graphic.SystemSheet().Row(20 * 32 / 64)[100 * 32 / 160]);
  window.Draw();
  const uint16_t background = Color565(window.TranslucentSheet().Row(20)[100]);
  // Each 565 channel is mixed with weight 161 for the background and 96 for the white screen
  // below.
  auto blend = [](int s, int d) { return (s * 161 + d * 96) / 256; };
  EXPECT_EQ(ScreenAt(100, 20),
            Rgb565(blend(background >> 11, 31), blend((background >> 5) & 63, 63), blend(background & 31, 31)));

  services.style.messageTransparent = true;
  window.SetupAndRefresh(0, 0, 160, 64, false);
  screen.FillRect(screen.Bounds(), 255, 255, 255);
  window.Draw();
  // With message transparency, no background is drawn, and the screen stays white.
  EXPECT_EQ(ScreenAt(100, 20), Rgb565(31, 63, 31));
}

// Sheets keep their pixels when their size stays the same; a new set-up must not.
TEST_F(WindowTest, SettingUpAgainLeavesNothingOfTheEarlierStyle) {
  services.style.translucent = true;
  window.Setup(0, 0, 160, 64, false);
  EXPECT_EQ(ImageAt(100, 20), 0);
  services.style.translucent = false;
  window.Setup(0, 0, 160, 64, false);
  // After the second set-up without translucency, the translucent sheet must be empty.
  EXPECT_TRUE(window.TranslucentSheet().IsEmpty(window.TranslucentSheet().Bounds()));
}

TEST_F(WindowTest, ScreenPicture) {
  screen.FillRect(screen.Bounds(), 24, 48, 96);
  // Bands 4 pixels tall every 8 rows, so translucency and gaps show against them in the picture.
  for (int i = 0; i < 240; i += 8) screen.FillRect({0, i, 320, i + 4}, 200, 180, 40);
  window.asText = true;
  Open(8, 1);
  for (int k = 0; k < 3; ++k) Frame();
  // The first window is a text list with its cursor on item 1, drawn after three frames.
  window.Draw();

  system.graphic.TileBackground = true;
  services.style.translucent = true;
  ListWindow tiled{{screen, input, system.graphic, services}};
  tiled.asText = true;
  tiled.columns = 2;
  tiled.SetupAndRefresh(170, 0, 150, 96, false);
  tiled.SetCursorVisible(true);
  // The second window is tiled, translucent and two columns wide.
  tiled.Draw();

  services.style.translucent = false;
  ListWindow opening{{screen, input, system.graphic, services}};
  opening.SetupAndRefresh(20, 120, 200, 100, true);
  for (int k = 0; k < 3; ++k) opening.Update();
  // The third window is caught mid-opening after three updates. All three are compared with the
  // stored picture.
  opening.Draw();
  ExpectGolden(screen, "window_screen");
}

// ---- hardening ----

TEST_F(WindowTest, CursorStaysOnAnItem) {
  Open(5);
  window.SetCursor(99);
  EXPECT_EQ(window.CursorIndex(), 4);
  window.SetCursor(-3);
  // SetCursor clamps into 0 to count - 1, and the top row stays 0.
  EXPECT_EQ(window.CursorIndex(), 0);
  EXPECT_EQ(window.TopRow(), 0);
  Open(0);
  window.SetCursor(2);
  EXPECT_EQ(window.CursorIndex(), 0);
  Frame({vk::Down});
  Frame();
  Frame({vk::Up});
  // With no items, the cursor stays at 0 through presses of both keys.
  EXPECT_EQ(window.CursorIndex(), 0);
  window.SetTopRow(-4);
  EXPECT_EQ(window.TopRow(), 0);
}

TEST_F(WindowTest, OddSizesAndColumnCountsAreSafe) {
  window.columns = 0;
  Open(4);
  // A column count of 0 still gives the full width to one column.
  EXPECT_EQ(window.columnWidth, 160);
  for (int k = 0; k < 30; ++k) Frame({vk::Down});
  window.Draw();

  window.columns = 1;
  window.SetupAndRefresh(0, 0, 40, 10, false);  // no row fits
  window.SetCursorActive(true);
  for (int k = 0; k < 30; ++k) Frame({vk::Down});
  window.Draw();
  // A 10-pixel height fits no row, so there are 0 visible rows. Held keys leave the top row at 0.
  EXPECT_EQ(window.visibleRows, 0);
  EXPECT_EQ(window.TopRow(), 0);

  window.SetupAndRefresh(5, 5, -20, -8, true);
  // A negative size with opening on leaves no window. The frames and Draw that follow are run to
  // show they complete.
  EXPECT_FALSE(window.Exists());
  for (int k = 0; k < 10; ++k) Frame({vk::Down});
  window.Draw();
}

}  // namespace
