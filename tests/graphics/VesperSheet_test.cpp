/*
 * Tests an 8-bit indexed sheet, which carries its own palette and a 16-bit colour table built from
 * it, and a 16-bit board that sheets are drawn onto. Most drawing tests fill a sheet with Number,
 * so every pixel's index is unique and shows as a distinct green level. Results are checked
 * against the per-pixel model in Expected, fed by Shifted or Stretched, or against a simpler call
 * that must agree. Colour tests check when the table is rebuilt: through UpdateColors, through a
 * setter asked to update, or when the board's brightness changes at blit time. Many cases pass
 * int32 limits, huge doubles or NaN to check that clipping holds at the extremes.
 */
#include "graphics/VesperSheet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Error.h"

namespace {

// kMin and kMax serve as offsets and rectangle corners, so that clipping sums such as x plus width
// are tried right at the int32 limits.
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
// The red component is not zero, so this colour can never equal any Green(i), and Picture can tell
// untouched pixels from drawn ones.
constexpr uint16_t kBackground = Rgb565(3, 5, 7);

// In a numbered sheet index i (below 64) shows as green level i, so a board pixel tells
// which source pixel landed on it.
constexpr uint16_t Green(int index) { return Rgb565(0, index, 0); }

// Sizes the sheet, points palette entry i at green 4*(i%64), builds the table, then numbers the
// pixels row by row from first. For example, a 4-wide sheet with first 1 holds 1+1*4+2 = 7 at (2,
// 1). With the default first of 1, small sheets hold no index 0, so transparency never drops a
// pixel unless a test writes a zero itself.
void Number(TVesperSheet& sheet, int32_t width, int32_t height, int first = 1) {
  sheet.SetSize(width, height);
  // 4*(i%64) with its low two bits dropped becomes green level i%64 in the table ("plain colour
  // drops the low bits" below), which is exactly Green(i) for i below 64.
  for (int i = 0; i < 256; ++i) sheet.SetPaletteEntry(i, 0, static_cast<uint8_t>(4 * (i % 64)), 0);
  // The table is derived from the palette only on request, so without this call the new entries
  // would not reach any board.
  sheet.UpdateColors();
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) sheet.Row(y)[x] = static_cast<uint8_t>(first + y * width + x);
  }
}

void Paint(TVesperBoard& board, uint16_t color) {
  // Each row is reached through Row(y) rather than by assuming a stride.
  for (int32_t y = 0; y < board.Height(); ++y) std::fill(board.Row(y), board.Row(y) + board.Width(), color);
}

std::vector<uint16_t> Snapshot(const TVesperBoard& board) {
  // The int64_t product avoids int32 overflow. The range assumes rows are stored back to back,
  // since width*height pixels are read from Pixels() as one block.
  return {board.Pixels(), board.Pixels() + int64_t{board.Width()} * board.Height()};
}

// The plain per-pixel meaning of a blit: board pixel (x, y) shows the source pixel that
// source(x, y) names, when that pixel lies in both the source rectangle and the sheet.
using TSourceOf = std::function<bool(int64_t x, int64_t y, int64_t& sx, int64_t& sy)>;

// Builds the expected board by applying the model to each pixel in turn. Opacity and brightness
// are not modelled here, so callers leave both untouched.
std::vector<uint16_t> Expected(const TVesperBoard& board, const TVesperSheet& sheet, const TRect& source,
                               const TSourceOf& sourceOf) {
  // Starting from the current board means every pixel the model skips keeps its old value, which
  // is what a clipped blit must leave behind.
  std::vector<uint16_t> result = Snapshot(board);
  for (int64_t y = 0; y < board.Height(); ++y) {
    for (int64_t x = 0; x < board.Width(); ++x) {
      int64_t sx = 0, sy = 0;
      if (!sourceOf(x, y, sx, sy)) continue;
      // A source pixel must lie inside the requested source rectangle and, on the next line,
      // inside the sheet as well; the int64 coordinates keep both tests free of overflow.
      if (sx < source.left || sx >= source.right || sy < source.top || sy >= source.bottom) continue;
      if (sx < 0 || sx >= sheet.Width() || sy < 0 || sy >= sheet.Height()) continue;
      const uint8_t p = sheet.Row(static_cast<int32_t>(sy))[sx];
      // With transparency on, index 0 is skipped and the board keeps its pixel.
      if (sheet.transparent && p == 0) continue;
      result[static_cast<size_t>(y * board.Width() + x)] = sheet.ColorTable()[p];
    }
  }
  return result;
}

// Board pixel (bx, by) reads the source pixel offset by the board position (x, y) of the
// rectangle's corner. For example, with x = -5 and source.left = 0, board column 0 reads sheet
// column 5.
TSourceOf Shifted(int32_t x, int32_t y, const TRect& source) {
  return [=](int64_t bx, int64_t by, int64_t& sx, int64_t& sy) {
    sx = source.left + bx - x;
    sy = source.top + by - y;
    return true;
  };
}

// Maps each destination pixel back into the source by integer scaling. For "2x2 to 4x4" (dest
// {1,1,5,5}, source {0,0,2,2}), board x 3 gives 0 + (3-1)*2/4 = 1.
TSourceOf Stretched(const TRect& dest, const TRect& source) {
  return [=](int64_t bx, int64_t by, int64_t& sx, int64_t& sy) {
    const int64_t dw = int64_t{dest.right} - dest.left, dh = int64_t{dest.bottom} - dest.top;
    // This range check comes before the divisions, so a zero or negative destination width or
    // height returns false for every pixel and the code never divides by zero. For example,
    // {5,5,1,1} draws nothing.
    if (bx < dest.left || bx >= dest.right || by < dest.top || by >= dest.bottom) return false;
    sx = source.left + (bx - dest.left) * (int64_t{source.right} - source.left) / dw;
    sy = source.top + (by - dest.top) * (int64_t{source.bottom} - source.top) / dh;
    return true;
  };
}

// --- The colour table ----------------------------------------------------------------------

struct TColorCase {
  // Labels the case for SCOPED_TRACE.
  const char* name;
  TVesperPaletteEntry color;
  // Runs after the table is first built; it may change tone, flash or brightness.
  std::function<void(TVesperSheet&)> setup;
  // Expected 5-, 6- and 5-bit channel levels of table entry 7.
  int r, g, b;
};

TEST(VesperSheetColors, TableArithmetic) {
  const auto none = [](TVesperSheet&) {};
  // Each case puts a colour into entry 7 and names the 5/6/5 result after the setup. For example,
  // a plain 255, 130, 7 becomes 255>>3 = 31, 130>>2 = 32 and 7>>3 = 0.
  const std::vector<TColorCase> cases = {
      {"plain colour drops the low bits", {255, 130, 7}, none, 31, 32, 0},
      {"saturation 0 greys with green doubled", {255, 0, 0}, [](TVesperSheet& s) { s.colorA.SetTone(100, 100, 100, 0, true); }, 9, 18, 9},
      {"saturation 150 exaggerates", {128, 128, 64}, [](TVesperSheet& s) { s.colorA.SetTone(100, 100, 100, 150, true); }, 17, 34, 1},
      {"saturation 200 clamps each channel", {200, 100, 50}, [](TVesperSheet& s) { s.colorA.SetTone(100, 100, 100, 200, true); }, 31, 15, 0},
      {"tone lightens and darkens", {128, 128, 64}, [](TVesperSheet& s) { s.colorA.SetTone(150, 50, 100, 100, true); }, 23, 16, 8},
      {"both controls add, clamped to 0..200", {128, 128, 64},
       [](TVesperSheet& s) {
         s.colorA.SetTone(150, 20, 100, 100, true);
         s.colorB.SetTone(150, 30, 100, 100, true);
       },
       31, 0, 8},
      {"full flash reaches 62 green, not 63", {10, 200, 90}, [](TVesperSheet& s) { s.colorA.SetFlash(31, 31, 31, 32, true); }, 31, 62, 31},
      {"half flash halves the distance", {0, 0, 0}, [](TVesperSheet& s) { s.colorA.SetFlash(31, 31, 31, 16, true); }, 15, 31, 15},
      {"flash A then flash B", {0, 0, 0},
       [](TVesperSheet& s) {
         s.colorA.SetFlash(31, 0, 0, 16, true);
         s.colorB.SetFlash(0, 0, 31, 16, true);
       },
       7, 0, 15},
      {"brightness 0 is black", {200, 100, 50}, [](TVesperSheet& s) { s.ApplyBrightness(0); }, 0, 0, 0},
      {"brightness 50 halves", {128, 128, 64}, [](TVesperSheet& s) { s.ApplyBrightness(50); }, 8, 16, 4},
      {"brightness 150 lightens", {128, 128, 64}, [](TVesperSheet& s) { s.ApplyBrightness(150); }, 23, 47, 19},
      {"brightness 200 is white", {1, 2, 3}, [](TVesperSheet& s) { s.ApplyBrightness(200); }, 31, 63, 31},
      {"out-of-range flash stays inside its channel", {0, 0, 0}, [](TVesperSheet& s) { s.colorA.SetFlash(99, 99, 99, 99, true); }, 31, 62, 31},
      {"out-of-range brightness stays white", {0, 0, 0}, [](TVesperSheet& s) { s.ApplyBrightness(500); }, 31, 63, 31},
  };
  // A fresh sheet per case keeps tone, flash and brightness settings from leaking between cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVesperSheet sheet;
    sheet.SetPaletteEntry(7, c.color.red, c.color.green, c.color.blue);
    // The table is built before the setup, so the update flag passed to the setup's setters is
    // what must move entry 7 away from its plain value.
    sheet.UpdateColors();
    c.setup(sheet);
    EXPECT_EQ(sheet.ColorTable()[7], Rgb565(c.r, c.g, c.b));
  }
}

TEST(VesperSheetColors, SettersRecomputeOnlyWhenAskedAndChanged) {
  TVesperSheet sheet;
  sheet.SetPaletteEntry(1, 255, 255, 255);
  sheet.UpdateColors();
  ASSERT_EQ(sheet.ColorTable()[1], Rgb565(31, 63, 31));

  // With the update flag false, the field changes but the table does not.
  sheet.colorA.SetTone(0, 0, 0, 100, false);
  EXPECT_EQ(sheet.ColorTable()[1], Rgb565(31, 63, 31)) << "no update asked";
  EXPECT_EQ(sheet.colorA.red, 0);

  // The same values again with the flag true count as no change, because the setter compares
  // against its fields and not against the table. So the earlier unapplied change stays invisible.
  sheet.colorA.SetTone(0, 0, 0, 100, true);
  EXPECT_EQ(sheet.ColorTable()[1], Rgb565(31, 63, 31)) << "nothing changed, so nothing happens";

  // A real change rebuilds the table: white under tone 0, 0, 50 loses red and green and keeps half
  // its blue, 31 becoming 15.
  sheet.colorA.SetTone(0, 0, 50, 100, true);
  EXPECT_EQ(sheet.ColorTable()[1], Rgb565(0, 0, 15));

  // Resets to saturation 100 and no flash, and with the flag true rebuilds the table back to
  // white.
  sheet.colorA.ResetColors(true);
  EXPECT_EQ(sheet.ColorTable()[1], Rgb565(31, 63, 31));
  EXPECT_EQ(sheet.colorA.saturation, 100);
  EXPECT_EQ(sheet.colorA.flashStrength, 0);
}

TEST(VesperSheetColors, BoardBrightnessIsPushedOncePerChange) {
  TVesperSheet sheet;
  // A 1x1 sheet whose only pixel is index 20.
  Number(sheet, 1, 1, 20);
  TVesperBoard board(1, 1);
  board.brightness = 0;
  board.Blit(0, 0, sheet.Bounds(), sheet);
  // Blitting copies the board's brightness into the sheet.
  EXPECT_EQ(sheet.brightness, 0);
  EXPECT_EQ(board.Row(0)[0], 0);

  board.brightness = 200;
  board.Blit(0, 0, sheet.Bounds(), sheet);
  EXPECT_EQ(board.Row(0)[0], Rgb565(31, 63, 31));

  // Same brightness: the table is not recomputed, so a palette change without an update
  // stays invisible.
  sheet.SetPaletteEntry(20, 0, 0, 0);
  board.Blit(0, 0, sheet.Bounds(), sheet);
  EXPECT_EQ(board.Row(0)[0], Rgb565(31, 63, 31));
  // Changing the brightness forces a rebuild, and the rebuild picks up the black palette entry.
  board.brightness = 100;
  board.Blit(0, 0, sheet.Bounds(), sheet);
  EXPECT_EQ(board.Row(0)[0], 0);
}

TEST(VesperSheetColors, ShiftHueTurnsPaletteButNotEntryZero) {
  struct TCase {
    int32_t degrees;
    TVesperPaletteEntry from, to;
  };
  // -120 turns to the same place as 240. Grey has no hue, and 360 is a full turn, so both leave
  // the colour as it was.
  const TCase cases[] = {
      {120, {255, 0, 0}, {0, 255, 0}},      {240, {255, 0, 0}, {0, 0, 255}},    {-120, {255, 0, 0}, {0, 0, 255}},
      {120, {128, 128, 128}, {128, 128, 128}}, {360, {0, 0, 255}, {0, 0, 255}},
      {0, {12, 200, 99}, {13, 200, 100}},  // the trip through HSV rounds even without a turn
      {1, {120, 1, 0}, {120, 4, 0}},       // hue 0.5 turned by 1 rounds to 2, not 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    TVesperSheet sheet;
    // Entry 0 is red so that a turn would show on it, yet it must stay red.
    sheet.SetPaletteEntry(0, 255, 0, 0);
    sheet.SetPaletteEntry(1, c.from.red, c.from.green, c.from.blue);
    sheet.ShiftHue(c.degrees);
    EXPECT_EQ(sheet.Palette()[1], c.to);
    EXPECT_EQ(sheet.Palette()[0], (TVesperPaletteEntry{255, 0, 0, 0}));
    // ShiftHue rebuilds the table itself, with no UpdateColors call.
    EXPECT_EQ(sheet.ColorTable()[1], Rgb565(c.to.red / 8, c.to.green / 4, c.to.blue / 8));
  }
}

TEST(VesperSheetTrig, TablesTurnIn256Steps) {
  // A full turn is 256 steps: 64 is a quarter turn, 128 a half, and arguments wrap in both
  // directions (64 + 768 gives 1, -64 gives -1).
  EXPECT_DOUBLE_EQ(Sin256(0), 0);
  EXPECT_DOUBLE_EQ(Sin256(64), 1);
  EXPECT_DOUBLE_EQ(Sin256(-64), -1);
  EXPECT_DOUBLE_EQ(Sin256(64 + 256 * 3), 1);
  EXPECT_DOUBLE_EQ(Cos256(128), -1);
  EXPECT_DOUBLE_EQ(Cos256(256), 1);
}

// --- Sheets ------------------------------------------------------------------------------

TEST(VesperSheetPixels, SetSizeKeepsOrReplacesPixels) {
  // Rectangles read {left, top, right, bottom}, as Bounds() below shows.
  TVesperSheet sheet;
  sheet.SetSize(3, 2);
  sheet.Row(1)[2] = 9;
  // Asking for the same size keeps the pixels. A different size yields zeroed pixels, and a
  // negative width leaves the sheet with no size at all, its height dropped to 0 too.
  sheet.SetSize(3, 2);
  EXPECT_EQ(sheet.Row(1)[2], 9) << "same size keeps the pixels";
  sheet.SetSize(2, 3);
  EXPECT_EQ(sheet.Row(2)[1], 0);
  sheet.SetSize(-4, 5);
  EXPECT_EQ(sheet.Bounds(), (TRect{0, 0, 0, 0}));
  sheet.SetSize(4, 1);
  sheet.FreePixels();
  EXPECT_EQ(sheet.Width(), 0);
  EXPECT_EQ(sheet.Height(), 0);
}

// Clear zeroes pixels, palette and table but keeps the sheet's size.
TEST(VesperSheetPixels, ClearZeroesPixelsPaletteAndTable) {
  TVesperSheet sheet;
  Number(sheet, 2, 2);
  sheet.Clear();
  EXPECT_TRUE(sheet.IsEmpty(sheet.Bounds()));
  EXPECT_EQ(sheet.Palette()[5], TVesperPaletteEntry{});
  EXPECT_EQ(sheet.ColorTable()[5], 0);
  EXPECT_EQ(sheet.Width(), 2);
}

TEST(VesperSheetPixels, MirrorReversesEveryRow) {
  TVesperSheet sheet;
  // Rows hold 1, 2, 3 and 4, 5, 6 before mirroring.
  Number(sheet, 3, 2);
  sheet.MirrorHorizontally();
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(0), sheet.Row(0) + 3)), (std::vector<uint8_t>{3, 2, 1}));
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(1), sheet.Row(1) + 3)), (std::vector<uint8_t>{6, 5, 4}));
}

TEST(VesperSheetPixels, ContentQueries) {
  // Two equal 2×2 blocks at (0, 0) and (2, 0); a zero at (1, 2); nothing else is zero.
  TVesperSheet sheet;
  // The rows end up as 7 5 7 5 / 5 5 5 5 / 5 0 5 5, so {0,0,2,2} and {2,0,4,2} both read 7 5 / 5
  // 5.
  sheet.SetSize(4, 3);
  sheet.FillRect(sheet.Bounds(), 5);
  sheet.Row(0)[0] = sheet.Row(0)[2] = 7;
  sheet.Row(2)[1] = 0;
  struct TCase {
    const char* name;
    bool actual, expected;
  };
  // Empty or negative rectangles of equal size compare as the same, and a rectangle reaching
  // outside the sheet never does. IsEmpty means all zero and IsSolid means none zero, so an empty
  // rectangle is both. Rectangles partly outside are checked only where they overlap the sheet.
  const TCase cases[] = {
      {"same blocks", sheet.SameContent({0, 0, 2, 2}, {2, 0, 4, 2}), true},
      {"different blocks", sheet.SameContent({0, 0, 2, 2}, {1, 0, 3, 2}), false},
      {"sizes differ", sheet.SameContent({0, 0, 2, 2}, {0, 0, 2, 1}), false},
      {"both empty", sheet.SameContent({1, 1, 1, 3}, {3, 0, 3, 2}), true},
      {"both negative", sheet.SameContent({3, 3, 1, 1}, {2, 2, 0, 0}), true},
      {"reaching outside", sheet.SameContent({3, 0, 5, 2}, {2, 0, 4, 2}), false},
      {"far outside", sheet.SameContent({kMax - 1, 0, kMax, 1}, {0, 0, 1, 1}), false},
      {"empty rect is empty", sheet.IsEmpty({2, 2, 2, 9}), true},
      {"empty rect is solid", sheet.IsSolid({2, 2, 0, 0}), true},
      {"the zero pixel is empty", sheet.IsEmpty({1, 2, 2, 3}), true},
      {"a 5 is not empty", sheet.IsEmpty({0, 2, 2, 3}), false},
      {"top rows are solid", sheet.IsSolid({0, 0, 4, 2}), true},
      {"bottom row is not solid", sheet.IsSolid({0, 1, 4, 3}), false},
      {"outside the sheet looks only inside", sheet.IsSolid({-5, -5, 4, 2}), true},
      {"wholly outside", sheet.IsEmpty({kMin, kMin, -1, -1}), true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
}

TEST(VesperSheetPixels, FillRectIsClipped) {
  TVesperSheet sheet;
  sheet.SetSize(3, 3);
  // Clipped to columns 0..1 and rows 1..2, so kMax as a bottom edge must not overflow.
  sheet.FillRect({-10, 1, 2, kMax}, 4);
  const std::vector<std::vector<uint8_t>> expected = {{0, 0, 0}, {4, 4, 0}, {4, 4, 0}};
  for (int32_t y = 0; y < 3; ++y) EXPECT_EQ(std::vector<uint8_t>(sheet.Row(y), sheet.Row(y) + 3), expected[y]);
  sheet.FillRect({kMin, kMin, kMax, kMax}, 1);
  EXPECT_TRUE(sheet.IsSolid(sheet.Bounds()));
}

// x and y are where the source rectangle's top-left corner lands on the destination.
struct TCopyCase {
  const char* name;
  int32_t x, y;
  TRect source;
};

// Shared by sheet CopyFrom, board CopyFrom and Blit against a 6x5 destination and an 8x4 source.
// The static vector is built on the first call.
const std::vector<TCopyCase>& CopyCases() {
  static const std::vector<TCopyCase> cases = {
      {"inside", 1, 1, {0, 0, 3, 2}},
      {"left edge, x = -5", -5, 0, {0, 0, 8, 4}},
      {"top edge", 0, -3, {0, 0, 8, 4}},
      {"right and bottom edges", 4, 3, {0, 0, 8, 4}},
      {"source past the sheet's right edge", 3, 1, {6, 0, 12, 4}},
      {"source starting before the sheet", 1, 1, {-2, -1, 3, 2}},
      {"zero width", 0, 0, {3, 3, 3, 5}},
      {"negative size", 0, 0, {4, 3, 2, 0}},
      {"far left", kMin, 0, {0, 0, 8, 4}},
      {"far right", kMax, kMax, {0, 0, 8, 4}},
      {"huge source", 0, 0, {kMin, kMin, kMax, kMax}},
      {"huge source shifted", -3, 2, {kMin + 1, -2, kMax, kMax}},
  };
  return cases;
}

TEST(VesperSheetPixels, CopyFromClipsBothSides) {
  for (const bool transparent : {false, true}) {
    for (const auto& c : CopyCases()) {
      SCOPED_TRACE(std::string(c.name) + (transparent ? ", transparent" : ""));
      TVesperSheet source, dest;
      Number(source, 8, 4);
      // Gives transparent mode one zero to skip.
      source.Row(1)[1] = 0;
      source.transparent = transparent;
      dest.SetSize(6, 5);
      // 99 lies outside the source's indices 1..32, so every untouched pixel is visible.
      dest.FillRect(dest.Bounds(), 99);
      dest.CopyFrom(c.x, c.y, c.source, source);
      for (int64_t y = 0; y < 5; ++y) {
        for (int64_t x = 0; x < 6; ++x) {
          // The same mapping as Shifted. A pixel counts only when it lies inside both the source
          // rectangle and the 8x4 sheet. For example, "left edge" maps destination x 0 to source
          // column 5.
          const int64_t sx = c.source.left + x - c.x, sy = c.source.top + y - c.y;
          const bool inside = sx >= std::max(c.source.left, 0) && sx < std::min(c.source.right, 8) &&
                              sy >= std::max(c.source.top, 0) && sy < std::min(c.source.bottom, 4);
          uint8_t expected = 99;
          if (inside && !(transparent && source.Row(static_cast<int32_t>(sy))[sx] == 0)) {
            expected = source.Row(static_cast<int32_t>(sy))[sx];
          }
          ASSERT_EQ(dest.Row(static_cast<int32_t>(y))[x], expected) << "at " << x << "," << y;
        }
      }
    }
  }
}

TEST(VesperSheetPixels, CopyFromItselfWithOverlap) {
  for (const bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    TVesperSheet sheet;
    Number(sheet, 4, 4);
    sheet.transparent = transparent;
    // Source and destination overlap. Row 1 becomes 5, 1, 2, 3: column 0 keeps its 5 and the rest
    // take the original row 0. This holds only if pixels are read before the overlapping writes
    // reach them.
    sheet.CopyFrom(1, 1, {0, 0, 3, 3}, sheet);
    EXPECT_EQ((std::vector<uint8_t>(sheet.Row(1), sheet.Row(1) + 4)), (std::vector<uint8_t>{5, 1, 2, 3}));
    EXPECT_EQ((std::vector<uint8_t>(sheet.Row(3), sheet.Row(3) + 4)), (std::vector<uint8_t>{13, 9, 10, 11}));
    // Copying back up and left: row 2 takes row 3's 9, 10, 11 and keeps the 7 that the first copy
    // wrote at its end. Indices 1..16 hold no zero, so transparency changes nothing here.
    sheet.CopyFrom(0, 0, {1, 1, 4, 4}, sheet);
    EXPECT_EQ((std::vector<uint8_t>(sheet.Row(0), sheet.Row(0) + 4)), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ((std::vector<uint8_t>(sheet.Row(2), sheet.Row(2) + 4)), (std::vector<uint8_t>{9, 10, 11, 7}));
  }
}

// --- Loading from a decoded image --------------------------------------------------------

TVesperImage NumberedImage(int32_t width, int32_t height) {
  TVesperImage image;
  image.Resize(width, height, TVesperPixelFormat::Indexed8);
  // Pixels are numbered row-major from 10.
  for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(10 + i);
  // Table entry 10 should become 80>>3 = 10, 40>>2 = 10 and 16>>3 = 2.
  image.palette[10] = {80, 40, 16, 0};
  return image;
}

TEST(VesperSheetImage, LoadCopiesPartWithOffsets) {
  const TVesperImage image = NumberedImage(4, 3);  // rows 10..13, 14..17, 18..21
  TVesperSheet sheet;
  sheet.SetSize(3, 3);
  sheet.FillRect(sheet.Bounds(), 1);
  // The offsets (1, 1) are the image pixel that lands on the sheet's origin. Sheet row 2 would
  // need image row 3, which does not exist, so that row keeps its 1s.
  sheet.LoadFromImage(image, 1, 1);
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(0), sheet.Row(0) + 3)), (std::vector<uint8_t>{15, 16, 17}));
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(1), sheet.Row(1) + 3)), (std::vector<uint8_t>{19, 20, 21}));
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(2), sheet.Row(2) + 3)), (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ(sheet.Palette()[10], image.palette[10]);
  // Loading also copies the palette and rebuilds the table, without an UpdateColors call.
  EXPECT_EQ(sheet.ColorTable()[10], Rgb565(10, 10, 2));
}

TEST(VesperSheetImage, NegativeOffsetsLeaveTheUncoveredPartAlone) {
  const TVesperImage image = NumberedImage(2, 2);
  TVesperSheet sheet;
  sheet.SetSize(3, 3);
  sheet.FillRect(sheet.Bounds(), 1);
  // Negative offsets push the image toward the bottom right of the sheet, leaving row 0 and column
  // 0 as they were.
  sheet.LoadFromImage(image, -1, -1);
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(0), sheet.Row(0) + 3)), (std::vector<uint8_t>{1, 1, 1}));
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(1), sheet.Row(1) + 3)), (std::vector<uint8_t>{1, 10, 11}));
  EXPECT_EQ((std::vector<uint8_t>(sheet.Row(2), sheet.Row(2) + 3)), (std::vector<uint8_t>{1, 12, 13}));
  // Offsets at the int32 limits must copy nothing and leave the pixels unchanged.
  sheet.LoadFromImage(image, kMin, kMax);
  sheet.LoadFromImage(image, kMax, kMin);
  EXPECT_EQ(sheet.Row(1)[1], 10);
}

TEST(VesperSheetImage, SizeFromImageAndShortPixelData) {
  TVesperImage image = NumberedImage(3, 4);
  // Only whole rows held by the data are copied. Seven bytes hold two rows of three, so the
  // seventh is not used and row 2 stays zero.
  image.pixels.resize(7);  // claims four rows, holds two and a bit
  TVesperSheet sheet;
  sheet.sizeFromImage = true;
  sheet.LoadFromImage(image, 0, 0);
  EXPECT_EQ(sheet.Bounds(), (TRect{0, 0, 3, 4}));
  EXPECT_EQ(sheet.Row(1)[2], 15);
  EXPECT_EQ(sheet.Row(2)[0], 0);
}

TEST(VesperSheetImage, RefusesTrueColour) {
  TVesperImage image;
  image.Resize(2, 2, TVesperPixelFormat::Bgr24);
  TVesperSheet sheet;
  sheet.sizeFromImage = true;
  try {
    // The format is refused before any resizing: even with sizeFromImage set, the sheet's width
    // stays 0.
    sheet.LoadFromImage(image, 0, 0);
    FAIL() << "a 24-bit image was accepted";
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), "Inavlid image format");
  }
  EXPECT_EQ(sheet.Width(), 0);
}

// --- Boards ------------------------------------------------------------------------------

TEST(VesperBoard, SetSizeClearsAndRefusesNegativeSizes) {
  TVesperBoard board(3, 2);
  Paint(board, 0x1234);
  // Unlike a sheet, a board clears its pixels even when resized to the same size.
  board.SetSize(3, 2);
  EXPECT_EQ(board.Row(1)[2], 0);
  board.SetSize(5, -1);
  EXPECT_FALSE(board.HasImage());
  EXPECT_EQ(board.Width(), 0);
}

TEST(VesperBoard, FillRectAppliesBrightness) {
  struct TCase {
    int32_t brightness;
    uint16_t expected;
  };
  // Colour 200, 100, 50 at brightness 100 gives 200>>3 = 25, 100>>2 = 25 and 50>>3 = 6. Brightness
  // is clamped to 0..200: below 0 gives black and above 200 gives white.
  const TCase cases[] = {{100, Rgb565(25, 25, 6)}, {0, 0},   {50, Rgb565(12, 12, 3)}, {150, Rgb565(28, 44, 19)},
                         {200, 0xFFFF},            {-9, 0}, {900, 0xFFFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.brightness);
    TVesperBoard board(3, 3);
    board.brightness = c.brightness;
    // Clipped to columns 1..2 and rows 0..1 of the 3x3 board.
    board.FillRect({1, -4, 9, 2}, 200, 100, 50);
    EXPECT_EQ(board.Row(0)[0], 0);
    EXPECT_EQ(board.Row(0)[1], c.expected);
    EXPECT_EQ(board.Row(1)[2], c.expected);
    EXPECT_EQ(board.Row(2)[1], 0);
  }
}

TEST(VesperBoard, CopyFromClipsBothSides) {
  TVesperBoard source(8, 4);
  for (int32_t y = 0; y < 4; ++y) {
    // Values 100 and up, so they never match kBackground or 0.
    for (int32_t x = 0; x < 8; ++x) source.Row(y)[x] = static_cast<uint16_t>(100 + y * 8 + x);
  }
  for (const auto& c : CopyCases()) {
    SCOPED_TRACE(c.name);
    TVesperBoard dest(6, 5);
    Paint(dest, kBackground);
    dest.CopyFrom(c.x, c.y, c.source, source);
    for (int64_t y = 0; y < 5; ++y) {
      for (int64_t x = 0; x < 6; ++x) {
        const int64_t sx = c.source.left + x - c.x, sy = c.source.top + y - c.y;
        const bool inside = sx >= std::max(c.source.left, 0) && sx < std::min(c.source.right, 8) &&
                            sy >= std::max(c.source.top, 0) && sy < std::min(c.source.bottom, 4);
        const uint16_t expected = inside ? source.Row(static_cast<int32_t>(sy))[sx] : kBackground;
        ASSERT_EQ(dest.Row(static_cast<int32_t>(y))[x], expected) << "at " << x << "," << y;
      }
    }
  }
}

TEST(VesperBoard, CopyFromItselfDownward) {
  TVesperBoard board(3, 3);
  for (int32_t y = 0; y < 3; ++y) std::fill(board.Row(y), board.Row(y) + 3, static_cast<uint16_t>(y + 1));
  // Rows 0..1 move down one. Row 2 must get row 1's original 2, not the 1 just written over it.
  board.CopyFrom(0, 1, {0, 0, 3, 2}, board);
  EXPECT_EQ(board.Row(0)[0], 1);
  EXPECT_EQ(board.Row(1)[0], 1);
  EXPECT_EQ(board.Row(2)[0], 2);
}

TEST(VesperBoard, BlitClipsAgainstBoardAndSheet) {
  for (const auto& c : CopyCases()) {
    SCOPED_TRACE(c.name);
    TVesperSheet sheet;
    Number(sheet, 8, 4);
    TVesperBoard board(6, 5);
    Paint(board, kBackground);
    // The model is computed from the board before the blit changes it.
    const auto expected = Expected(board, sheet, c.source, Shifted(c.x, c.y, c.source));
    board.Blit(c.x, c.y, c.source, sheet);
    EXPECT_EQ(Snapshot(board), expected);
  }
}

TEST(VesperBoard, BlitAtMinusFiveSkipsFiveColumns) {
  TVesperSheet sheet;
  Number(sheet, 8, 1);
  TVesperBoard board(6, 1);
  board.Blit(-5, 0, sheet.Bounds(), sheet);
  // At x = -5, board column 0 shows sheet column 5, which holds index 6. Sheet column 7 lands on
  // board column 2, and board column 3 lies past the sheet's right edge, so it keeps the new
  // board's 0.
  EXPECT_EQ(board.Row(0)[0], Green(6));
  EXPECT_EQ(board.Row(0)[2], Green(8));
  EXPECT_EQ(board.Row(0)[3], 0);
}

TEST(VesperBoard, PixelRuleOpacityAndTransparency) {
  struct TCase {
    int32_t opacity;
    bool transparent;
    uint16_t white, red;  // what white (index 1) and red (index 0) leave on the board
  };
  // Opacity 254 already drops white's red from 31 to 30, so only values of 255 and above copy the
  // colour unchanged. Zero and below leave the board alone, and transparency keeps index 0 off the
  // board at any opacity.
  const uint16_t dest = Rgb565(10, 20, 30);
  const TCase cases[] = {
      {255, false, Rgb565(31, 63, 31), Rgb565(31, 0, 0)},  {254, false, Rgb565(30, 62, 31), Rgb565(30, 0, 0)},
      {128, false, Rgb565(20, 41, 30), Rgb565(20, 10, 15)}, {0, false, dest, dest},
      {-7, false, dest, dest},                             {300, false, Rgb565(31, 63, 31), Rgb565(31, 0, 0)},
      {255, true, Rgb565(31, 63, 31), dest},               {128, true, Rgb565(20, 41, 30), dest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "opacity " << c.opacity << (c.transparent ? ", transparent" : ""));
    TVesperSheet sheet;
    sheet.SetSize(2, 1);
    // Pixel 1 keeps index 0 from SetSize and shows red.
    sheet.Row(0)[0] = 1;  // white
    sheet.SetPaletteEntry(0, 255, 0, 0);
    sheet.SetPaletteEntry(1, 255, 255, 255);
    sheet.UpdateColors();
    sheet.opacity = c.opacity;
    sheet.transparent = c.transparent;
    TVesperBoard board(2, 1);
    Paint(board, dest);
    board.Blit(0, 0, sheet.Bounds(), sheet);
    EXPECT_EQ(board.Row(0)[0], c.white);
    EXPECT_EQ(board.Row(0)[1], c.red);
  }
}

TEST(VesperBoard, StretchBlitScalesAndClips) {
  struct TCase {
    const char* name;
    TRect dest, source;
  };
  const TCase cases[] = {
      {"2x2 to 4x4", {1, 1, 5, 5}, {0, 0, 2, 2}},
      {"4x4 to 2x2", {0, 0, 2, 2}, {0, 0, 4, 4}},
      {"3 to 5 columns", {0, 0, 5, 3}, {1, 0, 4, 3}},
      {"starting before the board", {-3, -2, 5, 4}, {0, 0, 4, 4}},
      {"ending past the board", {3, 4, 11, 9}, {0, 0, 4, 4}},
      {"source past the sheet", {0, 0, 6, 6}, {2, 2, 6, 6}},
      {"source before the sheet", {0, 0, 6, 6}, {-2, -2, 2, 2}},
      {"negative destination", {5, 5, 1, 1}, {0, 0, 4, 4}},
      {"empty source", {0, 0, 6, 6}, {2, 2, 2, 4}},
      {"huge destination", {kMin, kMin, kMax, kMax}, {0, 0, 4, 4}},
      {"huge source", {0, 0, 3, 3}, {kMin, kMin, kMax, kMax}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVesperSheet sheet;
    Number(sheet, 4, 4);
    TVesperBoard board(6, 6);
    Paint(board, kBackground);
    const auto expected = Expected(board, sheet, c.source, Stretched(c.dest, c.source));
    // Argument order here is destination, sheet, then source; the model takes source then mapping.
    board.StretchBlit(c.dest, sheet, c.source);
    EXPECT_EQ(Snapshot(board), expected);
  }
}

TEST(VesperBoard, ZoomBlitRoundsHalvesToEven) {
  TVesperSheet sheet;
  Number(sheet, 2, 2);
  struct TCase {
    double cx;
    int32_t x;
  };
  // With zoom 1 and both following arguments 1, the sheet lands at (cx - 1, cy - 1) rounded half
  // to even. So cx + 1 = 3.5 lands at 2, and 4.5 lands at 4.
  for (const TCase c : {TCase{2.5, 2}, TCase{3.5, 4}, TCase{3.4, 3}, TCase{-0.5, 0}}) {
    SCOPED_TRACE(c.cx);
    TVesperBoard zoomed(6, 4), plain(6, 4);
    zoomed.ZoomBlit(c.cx + 1, 2, 1.0, 1, 1, sheet.Bounds(), sheet);
    plain.Blit(c.x, 1, sheet.Bounds(), sheet);
    EXPECT_EQ(Snapshot(zoomed), Snapshot(plain));
  }
  TVesperBoard zoomed(8, 8), stretched(8, 8);
  zoomed.ZoomBlit(4, 4, 1.5, 1, 1, sheet.Bounds(), sheet);
  stretched.StretchBlit({2, 2, 6, 6}, sheet, sheet.Bounds());  // round(2.5) = 2, round(5.5) = 6
  EXPECT_EQ(Snapshot(zoomed), Snapshot(stretched));
  // These calls only have to return; nothing is compared after them.
  zoomed.ZoomBlit(4, 4, 1e300, 1, 1, sheet.Bounds(), sheet);
  zoomed.ZoomBlit(4, 4, std::numeric_limits<double>::quiet_NaN(), 1, 1, sheet.Bounds(), sheet);
}

// The board a rotation draws, as rows of source indices ('.' for untouched).
std::vector<std::string> Picture(const TVesperBoard& board, const TRect& area) {
  std::vector<std::string> rows;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    std::string row;
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint16_t p = board.Row(y)[x];
      row += p == kBackground ? '.' : static_cast<char>('a' + (p >> 5) - 1);
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(VesperBoard, RotateBlitTurnsClockwise) {
  TVesperSheet sheet;
  // Angles are uint8_t in 256 steps, so 64 is a quarter turn.
  Number(sheet, 4, 2);  // abcd / efgh
  struct TCase {
    uint8_t angle;
    std::vector<std::string> expected;
  };
  const TCase cases[] = {
      {0, {"......", "......", "..abcd", "..efgh", "......", "......"}},
      {64, {"......", "...ea.", "...fb.", "...gc.", "...hd.", "......"}},
      {128, {"......", "......", "..hgfe", "..dcba", "......", "......"}},
      {192, {"......", "...dh.", "...cg.", "...bf.", "...ae.", "......"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.angle));
    TVesperBoard board(14, 14);
    Paint(board, kBackground);
    // At angle 0 the sheet lands at (8, 9), which matches Blit at (cx - 2, cy - 1) in the next
    // test.
    board.RotateBlit(10, 10, 1.0, c.angle, 1, 2, sheet.Bounds(), sheet);
    EXPECT_EQ(Picture(board, {6, 7, 12, 13}), c.expected);
  }
}

TEST(VesperBoard, RotateBlitAtAngleZeroIsBlit) {
  TVesperSheet sheet;
  Number(sheet, 5, 3);
  const std::pair<double, double> centres[] = {{10, 10}, {1, 1}, {0, 0}, {11, 7}, {-2, 12}};
  for (const auto& [cx, cy] : centres) {
    SCOPED_TRACE(testing::Message() << cx << "," << cy);
    TVesperBoard rotated(12, 12), plain(12, 12);
    rotated.RotateBlit(cx, cy, 1.0, 0, 1, 2, sheet.Bounds(), sheet);
    // Truncating the centre and then offsetting must agree with the rotation at angle 0, including
    // centres near the edges or at negative positions.
    plain.Blit(static_cast<int32_t>(cx) - 2, static_cast<int32_t>(cy) - 1, sheet.Bounds(), sheet);
    EXPECT_EQ(Snapshot(rotated), Snapshot(plain));
  }
  TVesperBoard rotated(8, 8), stretched(8, 8);
  // Zoom 2 on a 2x2 source covers {2,2,6,6}, the same as stretching it there.
  rotated.RotateBlit(4, 4, 2.0, 0, 1, 1, {0, 0, 2, 2}, sheet);
  stretched.StretchBlit({2, 2, 6, 6}, sheet, {0, 0, 2, 2});
  EXPECT_EQ(Snapshot(rotated), Snapshot(stretched)) << "zoom 2 makes 2x2 blocks";
}

TEST(VesperBoard, RotateBlitSurvivesWildArguments) {
  TVesperSheet sheet;
  Number(sheet, 4, 4);
  TVesperBoard board(16, 16);
  // These loops only have to return. The board is cleared afterwards, before anything is compared.
  for (const double zoom : {0.0, -1.0, 1e-300, 1e-9, 1e9, 1e300}) {
    for (const uint8_t angle : {0, 37, 64, 200}) {
      board.RotateBlit(8, 8, zoom, angle, 2, 2, sheet.Bounds(), sheet);
      board.RotateBlit(1e300, -1e300, zoom, angle, 2, 2, sheet.Bounds(), sheet);
      board.RotateBlit(8, 8, zoom, angle, 1e200, -1e200, {kMin, kMin, kMax, kMax}, sheet);
    }
  }
  board.Clear();
  board.RotateBlit(8, 8, 0.0, 0, 2, 2, sheet.Bounds(), sheet);
  board.RotateBlit(8, 8, std::numeric_limits<double>::infinity(), 0, 2, 2, sheet.Bounds(), sheet);
  board.RotateBlit(std::numeric_limits<double>::quiet_NaN(), 8, 1, 0, 2, 2, sheet.Bounds(), sheet);
  EXPECT_EQ(Snapshot(board), std::vector<uint16_t>(16 * 16, 0)) << "zoom 0, an infinite zoom or NaN draw nothing";
}

TEST(VesperBoard, WaveBlitShiftsRowsAlongTheSine) {
  TVesperSheet sheet;
  Number(sheet, 4, 4);  // rows a..d, e..h, i..l, m..p
  struct TCase {
    const char* name;
    int32_t phase, period, amplitude;
    std::vector<std::string> expected;
  };
  // Each name lists the horizontal offset of every row. Period 4 puts one full sine turn across
  // four rows, giving 0, +2, 0, -2, and the unshifted sheet starts at board column 2. Offsets past
  // the board clip the rows rather than wrapping them.
  const TCase cases[] = {
      {"no amplitude", 0, 32, 0, {"..abcd..", "..efgh..", "..ijkl..", "..mnop.."}},
      {"period 4: 0, +2, 0, -2", 0, 4, 2, {"..abcd..", "....efgh", "..ijkl..", "mnop...."}},
      {"phase 64, slow period: all +1", 64, 1000, 1, {"...abcd.", "...efgh.", "...ijkl.", "...mnop."}},
      {"phase -64: all -2", -64, 1000, 2, {"abcd....", "efgh....", "ijkl....", "mnop...."}},
      {"shifted past the board", 64, 1000, 3, {".....abc", ".....efg", ".....ijk", ".....mno"}},
      {"huge amplitude at a zero of the sine", 0, 100000, 1000, {"..abcd..", "..efgh..", "..ijkl..", "..mnop.."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVesperBoard board(8, 4);
    Paint(board, kBackground);
    board.WaveBlit(4, 2, 1.0, c.phase, c.period, c.amplitude, 2, 2, sheet.Bounds(), sheet);
    EXPECT_EQ(Picture(board, board.Bounds()), c.expected);
  }
}

TEST(VesperBoard, WaveBlitScalesClipsAndRefusesBadPeriods) {
  TVesperSheet sheet;
  Number(sheet, 2, 2);
  TVesperBoard waved(6, 6), stretched(6, 6);
  // With amplitude 0 and zoom 2, the wave is a plain stretch onto {1,1,5,5}.
  waved.WaveBlit(3, 3, 2.0, 0, 32, 0, 1, 1, sheet.Bounds(), sheet);
  stretched.StretchBlit({1, 1, 5, 5}, sheet, sheet.Bounds());
  EXPECT_EQ(Snapshot(waved), Snapshot(stretched));

  TVesperBoard board(6, 6);
  board.WaveBlit(3, 3, 1.0, 0, 0, 2, 1, 1, sheet.Bounds(), sheet);
  board.WaveBlit(3, 3, 1.0, 0, -32, 2, 1, 1, sheet.Bounds(), sheet);
  EXPECT_EQ(Snapshot(board), std::vector<uint16_t>(36, 0)) << "a period of 0 or less draws nothing";

  for (const double zoom : {1e-9, 1e9, 1e300, -3.0}) {
    // Extreme zoom, phase, amplitude and offsets only have to return.
    board.WaveBlit(3, 3, zoom, 17, 32, kMax, 1, 1, sheet.Bounds(), sheet);
    board.WaveBlit(-1e300, 1e300, zoom, kMin, 1, kMin, 1e100, 1, {kMin, kMin, kMax, kMax}, sheet);
  }
}

TEST(VesperBoard, DrawToMakesBlocksAtTwiceTheSize) {
  TVesperBoard board(2, 2);
  board.Row(0)[0] = 1;
  board.Row(0)[1] = 2;
  board.Row(1)[0] = 3;
  board.Row(1)[1] = 4;
  TVesperBoard canvas(6, 5);
  // Each board pixel becomes a 2x2 block in the target rectangle, and canvas pixels outside it
  // stay 0.
  board.DrawTo(canvas, {1, 1, 5, 5});
  const std::vector<std::vector<uint16_t>> expected = {
      {0, 0, 0, 0, 0, 0}, {0, 1, 1, 2, 2, 0}, {0, 1, 1, 2, 2, 0}, {0, 3, 3, 4, 4, 0}, {0, 3, 3, 4, 4, 0}};
  for (int32_t y = 0; y < 5; ++y) EXPECT_EQ(std::vector<uint16_t>(canvas.Row(y), canvas.Row(y) + 6), expected[y]);

  // Drawing onto itself with blocks starting at (-1, -1) leaves source (0, 0) on board (0, 0) and
  // source (1, 1) on board (1, 1), so the picture must stay the same.
  board.DrawTo(board, {-1, -1, 3, 3});  // onto itself, half off the board
  EXPECT_EQ(board.Row(0)[0], 1);
  EXPECT_EQ(board.Row(1)[1], 4);
}

TEST(VesperBoard, DrawToWithoutImageIsAnAssertion) {
  TVesperBoard empty, canvas(2, 2);
  try {
    // An empty board raises EGameError, whose message holds "Assertion failure" and "VesperSheet".
    empty.DrawTo(canvas, canvas.Bounds());
    FAIL() << "no error";
  } catch (const EGameError& e) {
    EXPECT_NE(std::string(e.what()).find("Assertion failure"), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("VesperSheet"), std::string::npos);
  }
}

TEST(VesperBoard, StretchCopyFromIsNearestPixel) {
  TVesperBoard source(4, 1);
  for (int32_t x = 0; x < 4; ++x) source.Row(0)[x] = static_cast<uint16_t>(x + 1);
  TVesperBoard dest(3, 1);
  // Four source columns onto the four columns -1..2 is one to one, so board columns 0..2 show
  // source 2, 3, 4.
  dest.StretchCopyFrom({-1, 0, 3, 1}, source, {0, 0, 4, 1});
  EXPECT_EQ((std::vector<uint16_t>(dest.Row(0), dest.Row(0) + 3)), (std::vector<uint16_t>{2, 3, 4}));
  dest.Clear();
  // x maps to 2 + x*4/3: 0 gives column 2, 1 gives column 3, and 2 gives column 4. Column 4 is
  // past the source, so that pixel keeps the 0 left by Clear.
  dest.StretchCopyFrom({0, 0, 3, 1}, source, {2, 0, 6, 1});  // columns 4 and 5 do not exist
  EXPECT_EQ((std::vector<uint16_t>(dest.Row(0), dest.Row(0) + 3)), (std::vector<uint16_t>{3, 4, 0}));
}

}  // namespace
