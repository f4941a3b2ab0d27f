/*
 * Tests for TLcfSystemGraphic. Text is drawn through BoxGlyphRenderer, so every glyph's pixels are
 * known. The tests cover how text is walked, coloured, shadowed, limited at the right edge and
 * clipped; how the window background, frame and cursor are laid out on palette sheets; and the
 * board parts: timer, gauges, battle cursors and numbers, shadows, shop marks, arrows and the
 * frame overlay. Further tests load the pictures from game folders and check the Shift JIS to JIS
 * arithmetic. Each test gets a fresh fixture, and every sheet it draws on comes from
 * system.WindowSheet.
 */
#include "gamegfx/GR_System.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "gamegfx/SystemGraphicFixture.h"
#include "graphics/BuiltinResources.h"
#include "graphics/ImageLoader.h"
#include "platform/Error.h"

namespace {

using namespace fixture;

class SystemGraphicTest : public testing::Test {
 protected:
  // Sheets hold one palette index per pixel and boards a 16-bit colour, so results are compared
  // with Color565 of an index.
  uint8_t At(const TVesperSheet& sheet, int x, int y) const { return sheet.Row(y)[x]; }
  uint16_t At(const TVesperBoard& board, int x, int y) const { return board.Row(y)[x]; }
  uint8_t SystemPixel(int x, int y) { return graphic().SystemSheet().Row(y)[x]; }
  TLcfSystemGraphic& graphic() { return system.graphic; }

  // Tests prefill with an index the drawing never writes, such as 99, so any pixel still holding
  // it was left alone.
  std::unique_ptr<TVesperSheet> Filled(int width, int height, uint8_t index) {
    auto sheet = system.WindowSheet(width, height);
    sheet->FillRect(sheet->Bounds(), index);
    return sheet;
  }

  // Compares row by row through Row pointers. A sheet with no rows counts as all matching.
  static bool AllAre(const TVesperSheet& sheet, uint8_t index) {
    for (int y = 0; y < sheet.Height(); ++y) {
      if (!std::all_of(sheet.Row(y), sheet.Row(y) + sheet.Width(), [index](uint8_t p) { return p == index; }))
        return false;
    }
    return true;
  }

  // Sheets of different size never match, even if one is a crop of the other.
  static bool SamePixels(const TVesperSheet& a, const TVesperSheet& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
      if (!std::equal(a.Row(y), a.Row(y) + a.Width(), b.Row(y))) return false;
    }
    return true;
  }

  // Declared before system because members are built in declaration order and system keeps a
  // reference to boxes.
  platform::BoxGlyphRenderer boxes;
  TestSystemGraphic system{boxes};
};

// ---- text ----

struct TextCase {
  const char* name;
  std::string text;
  std::vector<std::pair<int, std::string>> sameAs;  // pieces drawn one by one at x offsets
};

// Advances traced here: 6 for a one-byte character, 12 for a two-byte one or a "$" letter, and 3
// for byte 1. In "A\001B", B lands at 6 + 3 = 9. "$" followed by anything other than a letter or
// another "$" is an ordinary 6-pixel dollar.
const TextCase kTextWalks[] = {
    {"extra glyph advances 12", "$AB", {{0, "$A"}, {12, "B"}}},
    {"dollar pair draws one dollar, advances 6", "$$B", {{0, "$"}, {6, "B"}}},
    {"dollar at the end draws a dollar", "A$", {{0, "A"}, {6, "$"}}},
    {"dollar before a digit draws a dollar", "$1", {{0, "$"}, {6, "1"}}},
    {"dollar before a two-byte character", "$\x82\xA0", {{0, "$"}, {6, "\x82\xA0"}}},
    {"byte 1 is a 3-pixel space", "A\001B", {{0, "A"}, {9, "B"}}},
    {"two-byte character advances 12", std::string("\x82\xA0") + "B", {{0, "\x82\xA0"}, {12, "B"}}},
    {"lead byte at the end is taken alone", "A\x82", {{0, "A"}}},
};

// The whole string and its pieces are each drawn at (2, 1) on fresh 100 x 20 sheets, which must
// come out identical pixel for pixel.
TEST_F(SystemGraphicTest, TextWalksOneCharacterAtATime) {
  for (const TextCase& c : kTextWalks) {
    auto whole = Filled(100, 20, 0);
    auto pieces = Filled(100, 20, 0);
    graphic().DrawText(*whole, 2, 1, 0, c.text);
    for (const auto& [offset, piece] : c.sameAs) graphic().DrawText(*pieces, 2 + offset, 1, 0, piece);
    EXPECT_TRUE(SamePixels(*whole, *pieces)) << c.name;
  }
}

// Letters A-Z are glyphs 0-25 and a-z are 26-51, read from 12 x 12 cells thirteen to a row. $N
// (13) therefore starts the second row at (0, 12). The glyph is drawn two rows down, with its top
// six rows in colour 0's first index and the rest in the second.
TEST_F(SystemGraphicTest, ExtraGlyphsComeFromTheGlyphSheet) {
  const TVesperImage glyphs = MakeGlyphImage();
  const std::pair<const char*, int> cases[] = {{"$A", 0}, {"$M", 12}, {"$N", 13}, {"$a", 26}, {"$z", 51}};
  for (const auto& [text, glyph] : cases) {
    auto sheet = Filled(40, 20, 0);
    graphic().DrawText(*sheet, 0, 0, 0, text);
    for (int i = 0; i < 12; ++i) {
      for (int j = 0; j < 12; ++j) {
        const bool lit = glyphs.Row(12 * (glyph / 13) + i)[12 * (glyph % 13) + j] != 0;
        const uint8_t textColor = i < 6 ? kTextColors : kTextColors + 1;
        EXPECT_EQ(At(*sheet, j, 2 + i) == textColor, lit) << text << " at " << j << "," << i;
      }
    }
  }
}

// The test uses a second graphic built after the built-in resources are registered, so every
// letter must light at least one pixel. It calls RegisterGlyphResource again at the end so the
// built-in registration does not remain for later tests.
TEST_F(SystemGraphicTest, BuiltInExtraGlyphsAllDraw) {
  RegisterBuiltinResources();
  TLcfSystemGraphic builtIn(system.assets, boxes);
  builtIn.SystemSheet().LoadFromImage(MakeSystemImage(), 0, 0);
  for (char letter : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) {
    auto sheet = Filled(20, 20, 0);
    builtIn.DrawText(*sheet, 0, 0, 0, std::string("$") + letter);
    EXPECT_FALSE(AllAre(*sheet, 0)) << letter;
  }
  RegisterGlyphResource();
}

// A box glyph is lit on its outline: (1..4, 1) and (1..4, 10), (1, 1..10) and (4, 1..10).
TEST_F(SystemGraphicTest, GlyphPixelsTakeTheColourTileAndShadowGoesBelowRight) {
  // Drawn at y = 3, glyph row i lands at sheet row 5 + i.
  auto sheet = Filled(40, 20, 0);
  graphic().DrawText(*sheet, 10, 3, 13, "B");
  // Colour 13: the tile at (48, 64); glyph pixel (j, i) takes system pixel (50 + j, 68 + i).
  for (int i = 0; i < 12; ++i) {
    for (int j = 0; j < 6; ++j) {
      const bool lit = (i == 1 || i == 10) ? (j >= 1 && j <= 4) : (i > 1 && i < 10 && (j == 1 || j == 4));
      if (lit) {
        EXPECT_EQ(At(*sheet, 10 + j, 5 + i), SystemPixel(50 + j, 68 + i)) << j << "," << i;
      }
    }
  }
  // In the fixture's picture, colour c's tile gives its upper rows kTextColors + 2c and its lower
  // rows + 2c + 1. For c = 13 that is 26 at row 1 and 27 at row 10.
  EXPECT_EQ(At(*sheet, 10 + 1, 5 + 1), kTextColors + 26);
  EXPECT_EQ(At(*sheet, 10 + 1, 5 + 10), kTextColors + 27);
  EXPECT_EQ(At(*sheet, 10 + 2, 5 + 2), kShadowIndex);       // below right of (1, 1), inside the box
  EXPECT_EQ(At(*sheet, 10 + 5, 5 + 11), kShadowIndex);      // below right of the corner (4, 10)
  // Glyph pixels are written after the shadows, so a lit pixel wins where a shadow falls on it.
  EXPECT_EQ(At(*sheet, 10 + 2, 5 + 10), kTextColors + 27);  // glyph (2, 10) over the shadow of (1, 9)
}

TEST_F(SystemGraphicTest, NoShadowWhenTheShadowPixelIsIndexZero) {
  // System pixel (16, 32) holds the shadow index. Setting it to 0 turns shadows off, while the
  // glyphs still draw.
  graphic().SystemSheet().Row(32)[16] = 0;
  auto sheet = Filled(40, 20, 0);
  graphic().DrawText(*sheet, 0, 0, 0, "AB");
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 40; ++x) EXPECT_NE(At(*sheet, x, y), kShadowIndex);
  }
}

TEST_F(SystemGraphicTest, ColoursOutsideTheTwentyDrawNothing) {
  // Only colours 0 to 19 exist. Negative and larger values leave the sheet untouched instead of
  // reading past the tiles.
  for (int color : {-1, 20, 25, 1000}) {
    auto sheet = Filled(40, 20, 0);
    graphic().DrawText(*sheet, 0, 0, color, "AB");
    EXPECT_TRUE(AllAre(*sheet, 0)) << color;
  }
}

struct EdgeCase {
  const char* text;
  int x;
  bool drawn;
};

// Sheet width 60: a character of n bytes is drawn only while x < 60 - 6 n - 6, the
// four full-width punctuation marks also at x = 60 - 6 n - 6.
const EdgeCase kRightEdge[] = {
    {"A", 47, true},         {"A", 48, false},       {"\x82\xA0", 41, true}, {"\x82\xA0", 42, false},
    {"\x81\x42", 42, true},  {"\x81\x41", 42, true}, {"\x81\x44", 42, true}, {"\x81\x45", 42, false},
    {"\x81\x42", 43, false}, {"$A", 42, false},      {"$A", 41, true},
};

// Traced for width 60: a one-byte character has limit 48, so x 47 draws and 48 does not. Two bytes
// give limit 42, so x 41 draws; at 42 only 0x8141, 0x8142 and 0x8144 still draw. "$A" counts as
// two bytes.
TEST_F(SystemGraphicTest, CharactersPastTheRightLimitAreNotDrawn) {
  for (const EdgeCase& c : kRightEdge) {
    auto sheet = Filled(60, 20, 0);
    graphic().DrawText(*sheet, c.x, 0, 0, c.text);
    EXPECT_EQ(!sheet->IsEmpty(sheet->Bounds()), c.drawn) << c.text << " at " << c.x;
  }
}

TEST_F(SystemGraphicTest, TextIsClippedToTheSheet) {
  auto big = Filled(60, 40, 0);
  auto small = Filled(30, 16, 0);
  graphic().DrawText(*big, 7, 5, 0, "AB");
  // Drawing at (-3, -5) on the small sheet must match drawing at (7, 5) on the big one, offset by
  // 10 in each direction. Only the part inside the sheet is written.
  graphic().DrawText(*small, -3, -5, 0, "AB");
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 30; ++x) ASSERT_EQ(At(*small, x, y), At(*big, x + 10, y + 10)) << x << "," << y;
  }
  TVesperSheet empty;
  // An empty sheet and a glyph hanging past the corner carry no expectation: these calls only have
  // to return.
  graphic().DrawText(empty, 0, 0, 0, "AB");
  graphic().DrawText(*small, 25, 14, 0, "\x82\xA0");
}

TEST_F(SystemGraphicTest, FontFlagChoosesTheFace) {
  // The default face name is compared with its trailing spaces exactly as stored. SetFont(2)
  // switches to Mincho, which the box renderer draws differently.
  EXPECT_EQ(graphic().FaceName(), "MS Gothic    ");
  EXPECT_EQ(graphic().Face(), platform::GlyphFace::Gothic);
  auto gothic = Filled(40, 20, 0);
  graphic().DrawText(*gothic, 0, 0, 0, "A");
  graphic().SetFont(2);
  EXPECT_EQ(graphic().FaceName(), "MS Mincho");
  auto mincho = Filled(40, 20, 0);
  graphic().DrawText(*mincho, 0, 0, 0, "A");
  EXPECT_FALSE(SamePixels(*gothic, *mincho));
}

// ---- window parts ----

TEST_F(SystemGraphicTest, BackgroundStretchesOrTilesTheBlockIncludingIndexZero) {
  struct Case {
    bool tile;
    TRect area;
  };
  // The background block is the 32 x 32 square at system (0, 0). Stretching maps j to 32 j / w;
  // for the 48-wide area, j 47 gives 31. Tiling uses j mod 32. Index 0 is copied like any other
  // pixel.
  for (const Case& c : {Case{false, {3, 2, 51, 42}}, Case{true, {3, 2, 83, 72}}, Case{false, {0, 0, 16, 8}}}) {
    graphic().TileBackground = c.tile;
    auto sheet = Filled(90, 80, 99);
    graphic().DrawBackground(*sheet, c.area);
    const int w = c.area.Width(), h = c.area.Height();
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 90; ++x) {
        const int j = x - c.area.left, i = y - c.area.top;
        uint8_t expected = 99;
        if (j >= 0 && j < w && i >= 0 && i < h)
          expected = c.tile ? SystemPixel(j % 32, i % 32) : SystemPixel(32 * j / w, 32 * i / h);
        ASSERT_EQ(At(*sheet, x, y), expected) << (c.tile ? "tiled " : "stretched ") << x << "," << y;
      }
    }
  }
}

// Frame pieces: 30 + p for the piece at (32 + 8 (p mod 4), 8 (p div 4)), each with a
// transparent 2 x 2 hole at (3, 3).
TEST_F(SystemGraphicTest, FrameTwentyPixelsWideOverlapsTheEdgeWithTheCorner) {
  auto sheet = Filled(30, 30, 99);
  graphic().DrawFrame(*sheet, {0, 0, 20, 24});
  auto rowOf = [&](int y) {
    std::vector<int> row;
    for (int x = 0; x < 20; ++x) row.push_back(At(*sheet, x, y));
    return row;
  };
  // Piece numbers follow 30 + p. tl is piece 0, top1 piece 2, tr piece 3, left1 piece 8, right1
  // piece 11, bl piece 12 and br piece 15.
  const int tl = 30, top1 = 32, tr = 33, left1 = 38, right1 = 41, bl = 42, br = 45;
  // With width 20 the 8-pixel corners cover 0-7 and 12-19. The edge piece is drawn whole at 8-15,
  // and the right corner then covers 12-15.
  EXPECT_EQ(rowOf(0),
            (std::vector<int>{tl, tl, tl, tl, tl, tl, tl, tl, top1, top1, top1, top1, tr, tr, tr, tr, tr, tr, tr, tr}));
  // Through the right corner's hole shows the edge piece it overlaps (x 15), and past
  // that piece the sheet (x 16).
  EXPECT_EQ(rowOf(3),
            (std::vector<int>{tl, tl, tl, 99, 99, tl, tl, tl, top1, top1, top1, 99, tr, tr, tr, top1, 99, tr, tr, tr}));
  EXPECT_EQ(At(*sheet, 0, 9), left1);
  EXPECT_EQ(At(*sheet, 19, 9), right1);
  EXPECT_EQ(At(*sheet, 8, 9), 99);  // the frame leaves the inside alone
  EXPECT_EQ(At(*sheet, 0, 23), bl);
  EXPECT_EQ(At(*sheet, 19, 23), br);
  EXPECT_EQ(At(*sheet, 20, 0), 99);
}

TEST_F(SystemGraphicTest, WindowSmallerThanAPieceGetsNoFrame) {
  auto sheet = Filled(30, 30, 99);
  // Width 6 is under one 8-pixel piece, so the window is only the stretched background.
  graphic().DrawWindow(*sheet, {0, 0, 6, 20});
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 6; ++x) EXPECT_EQ(At(*sheet, x, y), SystemPixel(32 * x / 6, 32 * y / 20));
  }
  auto untouched = Filled(30, 30, 99);
  // A 3-pixel-wide rect is too narrow for the frame, so DrawFrame writes nothing anywhere.
  graphic().DrawFrame(*untouched, {4, 4, 7, 30});
  EXPECT_TRUE(AllAre(*untouched, 99));
}

// Cursor piece at block column c, row r: 60 + 20 frame + c + 4 r. Inside pieces
// alternate between columns 2 (odd) and 1 (even), and rows 2 (odd) and 1 (even).
TEST_F(SystemGraphicTest, CursorFillsInsideEdgesAndCorners) {
  // The 40 x 32 rect is five columns by four rows of 8 x 8 cells. Row 0, cell 1 is an odd inside
  // column, so it takes block column 2. Row 1 is an odd inside row, so it takes block row 2, which
  // is 8 in c + 4 r.
  const int kExpected[4][5] = {{0, 2, 1, 2, 3}, {8, 10, 9, 10, 11}, {4, 6, 5, 6, 7}, {12, 14, 13, 14, 15}};
  for (int frame = 0; frame < 2; ++frame) {
    auto sheet = Filled(50, 40, 99);
    graphic().DrawCursor(*sheet, {0, 0, 40, 32}, frame);
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 5; ++column) {
        // Each cell is sampled one pixel in from its corner. Frame 1 adds 20 to every piece.
        EXPECT_EQ(At(*sheet, 8 * column + 1, 8 * row + 1), kCursorPieces + 20 * frame + kExpected[row][column])
            << "frame " << frame << " cell " << column << "," << row;
      }
    }
    EXPECT_EQ(At(*sheet, 40, 0), 99);
  }
}

TEST_F(SystemGraphicTest, CursorOutOfRangeOrTooSmallDrawsNothing) {
  // Rects under 8 pixels in either direction, and frames other than 0 and 1, draw nothing.
  const std::pair<TRect, int> cases[] = {
      {{0, 0, 7, 16}, 0}, {{0, 0, 16, 7}, 0}, {{0, 0, 16, 16}, 2}, {{0, 0, 16, 16}, -1}};
  for (const auto& [rect, frame] : cases) {
    auto sheet = Filled(20, 20, 99);
    graphic().DrawCursor(*sheet, rect, frame);
    EXPECT_TRUE(AllAre(*sheet, 99)) << frame;
  }
}

// ---- onto a board ----

class SystemBoardTest : public SystemGraphicTest {
 protected:
  SystemBoardTest() { board.FillRect(board.Bounds(), 0, 0, 0); }

  // The timer digit whose colour is found in the 8 x 16 cell at (x, y), -1 for none.
  int TimerDigitAt(int x, int y) {
    for (int d = 0; d < 10; ++d) {
      for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 8; ++j) {
          if (At(board, x + j, y + i) == Color565(kTimerDigits + d)) return d;
        }
      }
    }
    return -1;
  }
  bool ColonShown(int x, int y) { return At(board, x + 3, y + 6) == Color565(kTimerColon); }

  TVesperBoard board{160, 80};
};

TEST_F(SystemBoardTest, TimerShowsMinutesAndSecondsWithABlinkingColon) {
  struct Case {
    int frames;
    std::array<int, 4> digits;
    bool colon;
  };
  // At 60 frames a second, 3599 * 60 frames is 59:59. 90 frames (1.5 s) shows the colon, but 60
  // frames (1.0 s) does not. 100 * 3600 + 30 frames is 100 minutes and 0.5 s, shown as 00:00 with
  // the colon. A negative count shows 00:00 without it.
  const Case cases[] = {
      {3599 * 60, {5, 9, 5, 9}, false},      {90, {0, 0, 0, 1}, true},  {60, {0, 0, 0, 1}, false},
      {100 * 3600 + 30, {0, 0, 0, 0}, true}, {-5, {0, 0, 0, 0}, false},
  };
  for (const Case& c : cases) {
    board.Clear();
    graphic().DrawTimer(board, 10, 20, c.frames);
    // The digits sit at x 10, 18, 34 and 42, with the colon cell at 26 between the pairs.
    const std::array<int, 4> shown = {TimerDigitAt(10, 20), TimerDigitAt(18, 20), TimerDigitAt(34, 20),
                                      TimerDigitAt(42, 20)};
    EXPECT_EQ(shown, c.digits) << c.frames;
    EXPECT_EQ(ColonShown(26, 20), c.colon) << c.frames;
  }
}

TEST_F(SystemBoardTest, GaugeFillsPartOfTwentyFivePixels) {
  const int style = 1;
  // Each style has five pieces. Kind 0 is the left end at x 24, 2 the right end at 65, 1 the
  // unfilled part, 3 the filled part, and 4 the fill when all 25 pixels are full.
  auto piece = [&](int kind) { return Color565(kGaugePieces + 5 * style + kind); };
  // The fill is clamped to 0..25. A fill of 24 gives 24 pixels of kind 3 followed by one of kind
  // 1; 40 draws as 25.
  const std::pair<int, int> fills[] = {{0, 0}, {10, 10}, {24, 24}, {25, 25}, {40, 25}, {-5, 0}};
  for (const auto& [fill, shown] : fills) {
    board.Clear();
    graphic().DrawGauge(board, 40, 10, style, fill);
    EXPECT_EQ(At(board, 24, 14), piece(0));
    EXPECT_EQ(At(board, 65, 14), piece(2));
    for (int k = 0; k < 25; ++k) {
      const uint16_t expected = k >= shown ? piece(1) : piece(shown == 25 ? 4 : 3);
      EXPECT_EQ(At(board, 40 + k, 14), expected) << "fill " << fill << " pixel " << k;
    }
  }
}

TEST_F(SystemBoardTest, GaugeStyleOutOfRangeDrawsNothing) {
  // Only styles 0 to 2 exist, so the whole board must stay black.
  for (int style : {-1, 3}) graphic().DrawGauge(board, 40, 10, style, 10);
  EXPECT_TRUE(std::all_of(board.Pixels(), board.Pixels() + 160 * 80, [](uint16_t p) { return p == 0; }));
}

TEST_F(SystemBoardTest, TranslucentGaugeBlendsStyleTwoAtOpacity96) {
  board.FillRect(board.Bounds(), 0, 0, 0);
  graphic().DrawTranslucentGauge(board, 40, 10, 0);
  const uint16_t source = Color565(kGaugePieces + 10 + 1);
  // Blending at 96 over black is traced as s * 97 / 256; a 5-bit 31 becomes 11.
  auto blend = [](int s) { return s * 97 / 256; };  // over black
  EXPECT_EQ(At(board, 50, 14), Rgb565(blend(source >> 11), blend((source >> 5) & 63), blend(source & 31)));
}

TEST_F(SystemBoardTest, BattleCursorsCycleThroughTheirFrames) {
  // Frames change every 20 counts in a cycle of 80 and run 0, 1, 2, 1. A count of -20 falls on 60
  // of the cycle and shows frame 1. The second cursor's frames follow three indices later.
  const std::pair<int, int> phases[] = {{0, 0}, {19, 0}, {20, 1}, {40, 2}, {60, 1}, {80, 0}, {-20, 1}};
  for (const auto& [counter, frame] : phases) {
    board.Clear();
    graphic().DrawBattleCursor(board, 10, 10, counter);
    graphic().DrawBattleCursor2(board, 40, 10, counter);
    EXPECT_EQ(At(board, 15, 15), Color565(kBattleCursors + frame)) << counter;
    EXPECT_EQ(At(board, 45, 15), Color565(kBattleCursors + 3 + frame)) << counter;
  }
}

TEST_F(SystemBoardTest, BattleNumbersAreEightPixelsApart) {
  auto digitAt = [&](int x) {
    for (int d = 0; d < 10; ++d) {
      for (int i = 0; i < 16; ++i) {
        for (int j = 0; j < 8; ++j) {
          if (At(board, x + j, 10 + i) == Color565(kBattleDigits + d)) return d;
        }
      }
    }
    return -1;
  };
  // 1234 fills four cells 8 pixels apart, and the fifth cell stays empty.
  graphic().DrawBattleNumber(board, 10, 10, 1234);
  EXPECT_EQ((std::vector<int>{digitAt(10), digitAt(18), digitAt(26), digitAt(34), digitAt(42)}),
            (std::vector<int>{1, 2, 3, 4, -1}));
  board.Clear();
  graphic().DrawBattleNumber(board, 10, 10, -7);
  // For -7 the first cell holds no digit colour and the 7 follows it.
  EXPECT_EQ((std::vector<int>{digitAt(10), digitAt(18)}), (std::vector<int>{-1, 7}));
}

TEST_F(SystemBoardTest, VehicleShadowIsDrawnAtAQuarterOfItsStrength) {
  // Strength 0 draws nothing. At 1020, a quarter gives full opacity 255 and exact picture colours.
  graphic().DrawShadow(board, 10, 10, 0);
  EXPECT_TRUE(std::all_of(board.Pixels(), board.Pixels() + 160 * 80, [](uint16_t p) { return p == 0; }));
  graphic().DrawShadow(board, 10, 10, 1020);
  EXPECT_EQ(At(board, 18, 18), Color565(kVehicleShadows + 1));
  EXPECT_EQ(At(board, 11, 18), Color565(kVehicleShadows));
  // The system sheet's opacity is back to 255 after the call, so later drawing is not faded.
  EXPECT_EQ(graphic().SystemSheet().opacity, 255);
  board.Clear();
  // At 512 the shadow blends over black, so the pixel is neither the pure colour nor black.
  graphic().DrawShadow(board, 10, 10, 512);  // opacity 128
  EXPECT_NE(At(board, 18, 18), Color565(kVehicleShadows + 1));
  EXPECT_NE(At(board, 18, 18), 0);
}

TEST_F(SystemBoardTest, ShopMarksArrowsAndBackgroundColour) {
  // The mark index is kShopMarks + 4 * the last argument + the one before. An out-of-range 4 or -1
  // draws nothing.
  graphic().DrawShopMark(board, 10, 10, 2, 3);
  EXPECT_EQ(At(board, 11, 11), Color565(kShopMarks + 4 * 3 + 2));
  EXPECT_EQ(At(board, 10, 10), 0);
  graphic().DrawShopMark(board, 30, 10, 4, 0);
  graphic().DrawShopMark(board, 30, 10, 0, -1);
  EXPECT_EQ(At(board, 31, 11), 0);

  graphic().DrawUpArrow(board, 50, 10);
  graphic().DrawDownArrow(board, 50, 30);
  EXPECT_EQ(At(board, 50 + 7, 10 + 1), Color565(kUpArrowIndex));
  EXPECT_EQ(At(board, 50 + 7, 30 + 1), Color565(kDownArrowIndex));
  EXPECT_EQ(At(board, 50, 10), 0);

  const TVesperPaletteEntry background = graphic().BackgroundColor();
  EXPECT_EQ(background, ColorOf(kScreenColorIndex));
}

TEST_F(SystemBoardTest, FrameOverlayIsDrawnWithTransparency) {
  graphic().FrameSheet().LoadFromImage(MakeSystemImage(), 0, 0);
  board.FillRect(board.Bounds(), 255, 255, 255);
  // Index 0 of the frame sheet is transparent, so the white board shows at (40, 40).
  graphic().DrawFrameOverlay(board);
  EXPECT_EQ(At(board, 0, 0), Color565(kBackgroundCells));
  EXPECT_EQ(At(board, 40, 40), Rgb565(31, 63, 31));  // index 0 inside the timer digits' row
}

// One golden picture with each part on a board: stretched and tiled windows, cursors, text, timer,
// the three gauges, cursors, a number, a shadow and marks.
TEST_F(SystemBoardTest, PartsPicture) {
  board.SetSize(240, 112);
  board.FillRect(board.Bounds(), 24, 48, 96);
  auto stretched = system.WindowSheet(64, 48);
  graphic().TileBackground = false;
  graphic().DrawWindow(*stretched, stretched->Bounds());
  graphic().DrawCursor(*stretched, {4, 8, 60, 24}, 0);
  graphic().DrawText(*stretched, 8, 8, 0, "Ab$A");
  board.Blit(4, 4, stretched->Bounds(), *stretched);
  auto tiled = system.WindowSheet(80, 48);
  graphic().TileBackground = true;
  graphic().DrawWindow(*tiled, tiled->Bounds());
  graphic().DrawCursor(*tiled, {4, 24, 76, 40}, 1);
  graphic().DrawText(*tiled, 8, 24, 13,
                     "\x82\xA0"
                     "x");
  board.Blit(72, 4, tiled->Bounds(), *tiled);
  auto narrow = system.WindowSheet(20, 20);
  graphic().DrawWindow(*narrow, narrow->Bounds());
  board.Blit(156, 4, narrow->Bounds(), *narrow);
  graphic().DrawUpArrow(board, 180, 4);
  graphic().DrawDownArrow(board, 180, 16);
  graphic().DrawTimer(board, 4, 60, 12 * 3600 + 34 * 60 + 30);
  for (int style = 0; style < 3; ++style) graphic().DrawGauge(board, 80, 56 + 16 * style, style, 25 - 12 * style);
  graphic().DrawTranslucentGauge(board, 150, 56, 18);
  graphic().DrawBattleCursor(board, 200, 56, 20);
  graphic().DrawBattleCursor2(board, 220, 56, 40);
  graphic().DrawBattleNumber(board, 4, 80, 1234);
  graphic().DrawShadow(board, 150, 80, 512);
  for (int c = 0; c < 4; ++c) graphic().DrawShopMark(board, 180 + 10 * c, 84, c, c);
  ExpectGolden(board, "system_parts");
}

// ---- loading ----

class SystemGraphicLoadingTest : public SystemGraphicTest {
 protected:
  // Saves the image as PNG under the game folder, creating the folders first. It then drops the
  // asset listings so the new file is found by name.
  void Write(const std::string& relative, const TVesperImage& image) {
    const auto path = system.folder / "game" / relative;
    std::filesystem::create_directories(path.parent_path());
    SavePictureFile(path.string(), TVesperPng::Encode(image));
    system.assets.ForgetListings();
  }
};

TEST_F(SystemGraphicLoadingTest, LoadsTheThreePicturesFromTheirFolders) {
  TVesperImage frame = MakeSystemImage();
  Write("System/Blue.png", MakeSystemImage());
  Write("System2/Battle.png", MakeSystem2Image());
  Write("Frame/Edge.png", frame);
  TLcfSystemGraphic loaded(system.assets, boxes);
  // The fourth and fifth values turn tiling on and choose font 1, which is Mincho.
  loaded.Apply({"Blue", "Battle", "Edge", true, 1});
  EXPECT_TRUE(loaded.TileBackground);
  EXPECT_EQ(loaded.Face(), platform::GlyphFace::Mincho);
  EXPECT_EQ(loaded.SystemSheet().Row(32)[16], kShadowIndex);
  EXPECT_EQ(loaded.System2Sheet().Row(80 + 3)[1], kBattleDigits);
  // The gauge sheet is cut from the System2 picture; row 4, x 16 lies in style 2's strip.
  EXPECT_EQ(loaded.GaugeSheet().Row(4)[16], kGaugePieces + 10 + 1);  // style 2's strip
  EXPECT_EQ(loaded.FrameSheet().Row(0)[0], kBackgroundCells);
  EXPECT_EQ(loaded.BackgroundColor(), ColorOf(kScreenColorIndex));

  // An empty frame name leaves the frame sheet blank but keeps its 320-pixel width.
  loaded.LoadGraphics("Blue", "Battle", "");
  EXPECT_TRUE(loaded.FrameSheet().IsEmpty(loaded.FrameSheet().Bounds()));
  EXPECT_EQ(loaded.FrameSheet().Width(), 320);
}

TEST_F(SystemGraphicLoadingTest, MissingOrWrongPicturesRaise) {
  TLcfSystemGraphic loaded(system.assets, boxes);
  // A name with no file throws EGameError. A 24-bit picture throws with the message checked as it
  // stands.
  EXPECT_THROW(loaded.LoadGraphics("Nowhere", "", ""), EGameError);
  TVesperImage truecolour;
  truecolour.Resize(160, 80, TVesperPixelFormat::Bgr24);
  Write("System/True.png", truecolour);
  try {
    loaded.LoadGraphics("True", "", "");
    FAIL() << "a truecolour system graphic was accepted";
  } catch (const EGameError& error) {
    EXPECT_STREQ(error.what(), "Inavlid image format");
  }
  Write("System/Blue.png", MakeSystemImage());
  EXPECT_NO_THROW(loaded.LoadGraphics("Blue", "", ""));
  // An empty System2 name is accepted and leaves that sheet blank.
  EXPECT_TRUE(loaded.System2Sheet().IsEmpty(loaded.System2Sheet().Bounds()));
}

// ---- code page 932 to JIS ----

TEST(ShiftJisToJis, ConvertsByArithmetic) {
  // Trace for 0x889F: trail 0x9F starts the even row, so the row is (0x88 - 0x81) * 2 + 0x22 =
  // 0x30 and the column is 0x9F - 0x7E = 0x21. For 0x8180 the trail drops by one past 0x7F, giving
  // column 0x60. Trail 0x7F, trails outside 0x40..0xFC, and leads 0xA0 and 0xF0 give 0.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0x8140, 0x2121}, {0x8142, 0x2123}, {0x82A0, 0x2422}, {0x8340, 0x2521}, {0x889F, 0x3021},
      {0x9FFC, 0x5E7E}, {0xE040, 0x5F21}, {0xEAA4, 0x7426}, {0x818F, 0x216F}, {0x8180, 0x2160},
      {0x817F, 0},      {0x813F, 0},      {0x81FD, 0},      {0xF040, 0},      {0xA040, 0},
  };
  for (const auto& [sjis, jis] : cases) EXPECT_EQ(platform::ShiftJisToJis(sjis), jis) << std::hex << sjis;
}

}  // namespace
