/*
 * Keeps 8-bit indexed sheets with a 256-entry palette and a derived table of RGB565 colours, and
 * draws them onto 16-bit boards with plain, stretched, zoomed, rotated and wave-shaped blits. The
 * colour table is rebuilt by UpdateColors from the palette, the sheet's two colour controls and
 * its brightness; the controls call back into their owner when a value really changes. Every board
 * blit first hands the board's brightness to the sheet through ApplyBrightness, so the table
 * matches the board before any pixel is written. Clipping and nearest-pixel maps work in 64-bit
 * integers on clamped coordinates, and WithPixelRule picks one writer per transparency and opacity
 * rule for the inner loops.
 */
#include "graphics/VesperSheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

#include "platform/Error.h"

namespace {

// Channel maxima of a 5-6-5 pixel: red and blue hold 5 bits, green 6.
constexpr int32_t kMaxRed = 31;
constexpr int32_t kMaxGreen = 63;
constexpr int32_t kMaxBlue = 31;
// Flash strength counts 32nds: 0 leaves a colour alone, 32 replaces it with the flash colour.
constexpr int32_t kFlashSteps = 32;

// Drawing coordinates beyond this are far off any board; clamping keeps every later sum
// and product inside 64 bits.
constexpr double kCoordLimit = 1099511627776.0;  // 2^40

// NaN maps to 0, and infinities are clamped before the cast, so the conversion to int64_t always
// has a value in range.
int64_t ClampedInt(double value, double limit) {
  if (std::isnan(value)) return 0;
  return static_cast<int64_t>(std::clamp(value, -limit, limit));
}

// Truncates toward zero, so -2.7 becomes -2 and 2.7 becomes 2.
int64_t TruncCoord(double value) { return ClampedInt(std::trunc(value), kCoordLimit); }

// Halves go to the even neighbour under the default rounding mode.
int64_t RoundCoord(double value) { return ClampedInt(std::nearbyint(value), kCoordLimit); }

// Saturates instead of wrapping: 2^40 becomes INT32_MAX.
int32_t ToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool AllFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Widths and heights are taken in 64 bits: right INT32_MAX and left INT32_MIN give 2^32 − 1
// without overflow.
int64_t RectWidth(const TRect& r) { return int64_t{r.right} - r.left; }
int64_t RectHeight(const TRect& r) { return int64_t{r.bottom} - r.top; }

// --- The trigonometric tables -------------------------------------------------------------

struct TTrigTables {
  std::array<double, 256> sine{};
  std::array<double, 256> cosine{};
};

// Built on the first call and shared afterwards; entry k is the angle k·2π/256, so 256 steps make
// a full turn and k = 64 gives sine 1, cosine 0.
const TTrigTables& Trig() {
  static const TTrigTables tables = [] {
    TTrigTables t;
    for (int k = 0; k < 256; ++k) {
      t.sine[k] = std::sin(k * std::numbers::pi / 128);
      t.cosine[k] = std::cos(k * std::numbers::pi / 128);
    }
    return t;
  }();
  return tables;
}

// --- The colour table ---------------------------------------------------------------------

struct TChannels {
  int32_t r, g, b;
};

// 100 leaves a channel alone, less darkens toward 0, more lightens toward the maximum.
// Tone, brightness and the board's fill brightness all follow this rule.
int32_t ApplyLevel(int32_t c, int32_t level, int32_t max) {
  // Example with max 31 and c = 10: level 150 gives 10 + 50·21/100 = 20, level 50 gives 5, level
  // 200 gives 31 and level 0 gives 0.
  if (level > 100) return c + (level - 100) * (max - c) / 100;
  if (level < 100) return level * c / 100;
  return c;
}

// Each control's deviation from 100 adds up: 120 and 90 give 110; the sum is held to 0..200, the
// range ApplyLevel is defined for.
int32_t CombineLevels(int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{a} + b - 100, 0, 200));
}

// Below 100 each channel moves toward the grey value e (green toward 2e, as its range is twice as
// wide); above 100 it moves away from grey and is clamped. Example at 0 with (20, 40, 10): e =
// 190/10 = 19, giving (19, 38, 19).
TChannels ApplySaturation(TChannels c, int32_t ts) {
  const int32_t e = (3 * c.r + 3 * c.g + c.b) / 10;
  if (ts < 100) {
    return {((100 - ts) * e + ts * c.r) / 100, ((100 - ts) * 2 * e + ts * c.g) / 100,
            ((100 - ts) * e + ts * c.b) / 100};
  }
  if (ts > 100) {
    return {std::clamp(((200 - ts) * c.r + (ts - 100) * (3 * c.r - 2 * e)) / 100, 0, kMaxRed),
            std::clamp(((200 - ts) * c.g + (ts - 100) * (3 * c.g - 4 * e)) / 100, 0, kMaxGreen),
            std::clamp(((200 - ts) * c.b + (ts - 100) * (3 * c.b - 2 * e)) / 100, 0, kMaxBlue)};
  }
  return c;
}

// Out-of-range strengths or colours would push a channel past its bits and into its
// neighbour's, so they are held to the ranges the effects are defined for.
TChannels ApplyFlash(TChannels c, const TVesperColorControl& control) {
  const int32_t s = std::clamp(control.flashStrength, 0, kFlashSteps);
  if (s == 0) return c;
  const int32_t fr = std::clamp(control.flashRed, 0, kMaxRed);
  // Flash green is taken on the 5-bit scale and doubled below to reach the 6-bit green channel.
  const int32_t fg = std::clamp(control.flashGreen, 0, kMaxRed);
  const int32_t fb = std::clamp(control.flashBlue, 0, kMaxBlue);
  // Weight left to the current colour. Example s = 16, flash red 31, red 0: (16·31 + 16·0)/32 =
  // 15.
  const int32_t rest = kFlashSteps - s;
  return {(s * fr + rest * c.r) / kFlashSteps, (s * 2 * fg + rest * c.g) / kFlashSteps,
          (s * fb + rest * c.b) / kFlashSteps};
}

// Everything the 256 entries share, worked out once per recomputation.
struct TColorRecipe {
  // Combined tone, saturation and clamped brightness levels, all in 0..200.
  int32_t toneRed, toneGreen, toneBlue, saturation, brightness;
  // References to the sheet's two controls, whose flashes are applied one after the other; the
  // recipe lives only inside UpdateColors.
  const TVesperColorControl& a;
  const TVesperColorControl& b;

  // Reduces the 8-bit entry to 5-6-5 channels, then applies saturation, tone, flash of control a,
  // flash of control b and brightness last, in that order, before Rgb565 builds the table entry.
  uint16_t Apply(const TVesperPaletteEntry& entry) const {
    TChannels c{entry.red / 8, entry.green / 4, entry.blue / 8};
    c = ApplySaturation(c, saturation);
    c = {ApplyLevel(c.r, toneRed, kMaxRed), ApplyLevel(c.g, toneGreen, kMaxGreen), ApplyLevel(c.b, toneBlue, kMaxBlue)};
    c = ApplyFlash(ApplyFlash(c, a), b);
    c = {ApplyLevel(c.r, brightness, kMaxRed), ApplyLevel(c.g, brightness, kMaxGreen),
         ApplyLevel(c.b, brightness, kMaxBlue)};
    return Rgb565(c.r, c.g, c.b);
  }
};

// --- Hue rotation -------------------------------------------------------------------------

struct THsv {
  double hue;  // degrees, 0 up to 360
  int32_t saturation, value;
};

// Works on 0..255 channels: value is the largest channel, saturation is scaled to 0..255, and hue
// depends on which channel is largest. Example (0, 0, 255): blue is largest, hue = 60·(0/255 + 4)
// = 240.
THsv ToHsv(const TVesperPaletteEntry& e) {
  const int32_t max = std::max({e.red, e.green, e.blue});
  const int32_t min = std::min({e.red, e.green, e.blue});
  const int32_t saturation = max == 0 ? 0 : (max - min) * 255 / max;
  double hue = 0;
  if (saturation != 0) {
    const double delta = max - min;
    if (e.red == max) hue = 60 * ((e.green - e.blue) / delta);
    else if (e.green == max) hue = 60 * ((e.blue - e.red) / delta + 2);
    else hue = 60 * ((e.red - e.green) / delta + 4);
    if (hue < 0) hue += 360;
  }
  return {hue, saturation, max};
}

uint8_t RoundToByte(double v) { return static_cast<uint8_t>(std::clamp(std::nearbyint(v), 0.0, 255.0)); }

// Inverse of ToHsv for one sixth of the circle: q is the lowest channel, l the span above it and m
// the rounded part of l reached inside the sector. Example hue 120, saturation 255, value 255:
// sector 2, f = 0, q = 0, giving (0, 255, 0).
void FromHsv(const THsv& hsv, TVesperPaletteEntry& e) {
  const double v = hsv.value;
  if (hsv.saturation == 0) {
    e.red = e.green = e.blue = RoundToByte(v);
    return;
  }
  const double h = hsv.hue / 60.0;
  const int sector = static_cast<int>(std::trunc(h));
  const double f = h - sector;
  const double l = hsv.saturation * v / 255;
  const double m = std::nearbyint(f * l);
  const double q = v - l;
  // One row per sixth of the hue circle: red, green, blue.
  const std::array<std::array<double, 3>, 6> sectors{{
      {v, m + q, q},
      {v - m, v, q},
      {q, v, m + q},
      {q, v - m, v},
      {m + q, q, v},
      {v, q, v - m},
  }};
  // Hue arrives in 0..359, so sector is 0..5; the clamp keeps the index inside the table for any
  // hue.
  const auto& rgb = sectors[static_cast<size_t>(std::clamp(sector, 0, 5))];
  e.red = RoundToByte(rgb[0]);
  e.green = RoundToByte(rgb[1]);
  e.blue = RoundToByte(rgb[2]);
}

// --- Clipping -----------------------------------------------------------------------------

// A rectangle copy after clipping: w × h pixels from (sx, sy) to (x, y), all inside both.
struct TCopySpan {
  int64_t x, y, sx, sy, w, h;
};

// d is the destination start, s the source start, n the count on one axis. Example d = −3, s = 2,
// n = 10: n = 7, s = 5, d = 0. Moving d forward for a negative s shrinks n by the same amount, so
// the destination limit found earlier still holds. n may end at zero or below.
void ClipAxis(int64_t& d, int64_t& s, int64_t& n, int64_t destLimit, int64_t sourceLimit) {
  if (d < 0) {
    n += d;
    s -= d;
    d = 0;
  }
  if (d + n > destLimit) n = destLimit - d;
  if (s < 0) {
    n += s;
    d -= s;
    s = 0;
  }
  if (s + n > sourceLimit) n = sourceLimit - s;
}

// Only the size of the source rectangle matters beyond its left and top; nothing is returned when
// either axis is left empty.
std::optional<TCopySpan> ClipCopy(int32_t x, int32_t y, const TRect& source, int32_t destWidth, int32_t destHeight,
                                  int32_t sourceWidth, int32_t sourceHeight) {
  TCopySpan span{x, y, source.left, source.top, RectWidth(source), RectHeight(source)};
  ClipAxis(span.x, span.sx, span.w, destWidth, sourceWidth);
  ClipAxis(span.y, span.sy, span.h, destHeight, sourceHeight);
  if (span.w <= 0 || span.h <= 0) return std::nullopt;
  return span;
}

struct TClippedRect {
  int64_t left, top, right, bottom;
};

// Intersects the rectangle with 0..width × 0..height; an empty or inverted result gives nothing.
std::optional<TClippedRect> ClipToBounds(const TRect& r, int32_t width, int32_t height) {
  const TClippedRect c{std::max<int64_t>(r.left, 0), std::max<int64_t>(r.top, 0), std::min<int64_t>(r.right, width),
                       std::min<int64_t>(r.bottom, height)};
  if (c.left >= c.right || c.top >= c.bottom) return std::nullopt;
  return c;
}

// Nearest-pixel map: out[k] = sourceStart + (first + k)·sourceSize / destSize, capped at
// sourceSize − 1, stepped without a division per entry. Entries outside 0..sourceLimit − 1
// are stored as −1 or sourceLimit so the caller can trim them.
void FillNearestMap(std::vector<int32_t>& out, int64_t first, int64_t count, int64_t sourceSize, int64_t destSize,
                    int64_t sourceStart, int64_t sourceLimit) {
  // first is an offset inside the destination span, not a board coordinate. whole and part are the
  // quotient and remainder, stepped by sourceSize per entry. Example sourceSize 3, destSize 5,
  // first 0: the map is 0, 0, 1, 1, 2 before sourceStart is added.
  out.resize(static_cast<size_t>(count));
  // first < destSize and sourceSize < 2^33, so the products stay inside 64 unsigned bits.
  const uint64_t dest = static_cast<uint64_t>(destSize);
  const uint64_t product = static_cast<uint64_t>(first) * static_cast<uint64_t>(sourceSize);
  uint64_t whole = product / dest, part = product % dest;
  const uint64_t stepWhole = static_cast<uint64_t>(sourceSize) / dest;
  const uint64_t stepPart = static_cast<uint64_t>(sourceSize) % dest;
  const uint64_t cap = static_cast<uint64_t>(sourceSize - 1);
  for (auto& entry : out) {
    const int64_t column = sourceStart + static_cast<int64_t>(std::min(whole, cap));
    entry = static_cast<int32_t>(std::clamp<int64_t>(column, -1, sourceLimit));
    whole += stepWhole;
    part += stepPart;
    if (part >= dest) {
      part -= dest;
      ++whole;
    }
  }
}

// Drops the map entries that fall outside the source from both ends (the map never
// decreases); returns how many were dropped at the front.
int64_t TrimMap(std::vector<int32_t>& map, int64_t sourceLimit) {
  // Relies on the map never decreasing: entries of −1 can sit only at the front and entries of
  // sourceLimit only at the back.
  const auto first = std::find_if(map.begin(), map.end(), [](int32_t v) { return v >= 0; });
  const auto last = std::find_if(first, map.end(), [&](int32_t v) { return v >= sourceLimit; });
  const int64_t dropped = first - map.begin();
  map.erase(last, map.end());
  map.erase(map.begin(), first);
  return dropped;
}

// One axis of a nearest-pixel stretch: destination [destLow, destHigh) shows source
// [sourceLow, sourceHigh). Fills map for the visible destination pixels whose source
// pixel exists and returns the first of them, or nothing when none is left.
std::optional<int64_t> StretchAxis(int64_t destLow, int64_t destHigh, int64_t sourceLow, int64_t sourceHigh,
                                   int64_t destLimit, int64_t sourceLimit, std::vector<int32_t>& map) {
  // Example destination −10..10 over source 0..5 on a board 100 wide: destSize 20, first 0, last
  // 10, and the map from offset 10 is 2, 2, 2, 2, 3, 3, 3, 3, 4, 4.
  const int64_t destSize = destHigh - destLow, sourceSize = sourceHigh - sourceLow;
  if (destSize <= 0 || sourceSize <= 0) return std::nullopt;
  const int64_t first = std::max<int64_t>(destLow, 0), last = std::min(destHigh, destLimit);
  if (first >= last) return std::nullopt;
  FillNearestMap(map, first - destLow, last - first, sourceSize, destSize, sourceLow, sourceLimit);
  const int64_t start = first + TrimMap(map, sourceLimit);
  if (map.empty()) return std::nullopt;
  return start;
}

struct TStretchMaps {
  int64_t x = 0, y = 0;
  std::vector<int32_t> columns, rows;
};

// Columns are planned before rows; an axis with nothing visible ends the whole draw.
std::optional<TStretchMaps> PlanStretch(const TRect& dest, const TRect& source, int32_t destWidth, int32_t destHeight,
                                        int32_t sourceWidth, int32_t sourceHeight) {
  TStretchMaps maps;
  const auto x = StretchAxis(dest.left, dest.right, source.left, source.right, destWidth, sourceWidth, maps.columns);
  if (!x) return std::nullopt;
  const auto y = StretchAxis(dest.top, dest.bottom, source.top, source.bottom, destHeight, sourceHeight, maps.rows);
  if (!y) return std::nullopt;
  maps.x = *x;
  maps.y = *y;
  return maps;
}

// --- Pixel writing ------------------------------------------------------------------------

uint16_t Blend565(uint16_t s, uint16_t d, uint32_t alpha) {
  const uint32_t rest = 257 - alpha;
  const uint32_t r = (((s >> 11) & 31u) * alpha + ((d >> 11) & 31u) * rest) >> 8;
  const uint32_t g = (((s >> 5) & 63u) * alpha + ((d >> 5) & 63u) * rest) >> 8;
  const uint32_t b = ((s & 31u) * alpha + (d & 31u) * rest) >> 8;
  return static_cast<uint16_t>((r << 11) | (g << 5) | b);
}

// Writes every index through the colour table, index 0 included.
struct TOpaqueWrite {
  const uint16_t* table;
  void operator()(uint16_t& d, uint8_t p) const { d = table[p]; }
};

// Index 0 is the transparent key and leaves the destination as it was.
struct TKeyedWrite {
  const uint16_t* table;
  void operator()(uint16_t& d, uint8_t p) const {
    if (p != 0) d = table[p];
  }
};

// Keyed chooses at compile time whether index 0 is skipped before blending.
template <bool Keyed>
struct TBlendWrite {
  const uint16_t* table;
  uint32_t alpha;
  void operator()(uint16_t& d, uint8_t p) const {
    if (Keyed && p == 0) return;
    d = Blend565(table[p], d, alpha);
  }
};

// The fuzzing builds count every comparison the code makes to steer their inputs; the
// pixel loops would count one for each pixel of every frame drawn, which tells a fuzzer
// nothing and makes the sanitizer builds draw several times slower. The address and
// behaviour checks stay.
#if defined(__clang__)
#define YARROW_PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#else
#define YARROW_PIXEL_LOOP
#endif

// Calls body with the pixel writer the sheet's transparency and opacity ask for, so
// each blit loop is compiled once per rule with no per-pixel decision left.
template <class Body>
YARROW_PIXEL_LOOP void WithPixelRule(const TVesperSheet& sheet, Body&& body) {
  // opacity 255 and above draws without blending; 1..254 blends with alpha opacity + 1.
  const uint16_t* table = sheet.ColorTable().data();
  // Opacity 0 blends to the destination unchanged; negative values would overflow the blend.
  if (sheet.opacity <= 0) return;
  if (sheet.opacity >= 255) {
    if (sheet.transparent) body(TKeyedWrite{table});
    else body(TOpaqueWrite{table});
    return;
  }
  const uint32_t alpha = static_cast<uint32_t>(sheet.opacity) + 1;
  if (sheet.transparent) body(TBlendWrite<true>{table, alpha});
  else body(TBlendWrite<false>{table, alpha});
}

// memmove keeps a single row correct when the spans overlap sideways; the row order keeps rows
// correct when they overlap vertically. Example: copying rows 0.. to rows 2.. in one buffer
// top-down would overwrite source rows 2 and 3 before they are read.
template <class Pixel>
void CopyRows(Pixel* destRow0, int64_t destStride, const Pixel* sourceRow0, int64_t sourceStride,
              const TCopySpan& span) {
  // Walk upward when the destination lies below the source in the same buffer.
  const bool backward = destRow0 == sourceRow0 && span.y > span.sy;
  for (int64_t k = 0; k < span.h; ++k) {
    const int64_t row = backward ? span.h - 1 - k : k;
    std::memmove(destRow0 + (span.y + row) * destStride + span.x, sourceRow0 + (span.sy + row) * sourceStride + span.sx,
                 static_cast<size_t>(span.w) * sizeof(Pixel));
  }
}

// 128-bit integer for the wave step product.
__extension__ typedef __int128 TWide;

// Parts of the rectangle outside the buffer are dropped; a rectangle fully outside fills nothing.
template <class Pixel>
void FillClipped(Pixel* pixels, int32_t width, int32_t height, const TRect& rect, Pixel value) {
  const auto clipped = ClipToBounds(rect, width, height);
  if (!clipped) return;
  for (int64_t y = clipped->top; y < clipped->bottom; ++y) {
    Pixel* row = pixels + y * width;
    std::fill(row + clipped->left, row + clipped->right, value);
  }
}

// The product is taken in 64 bits; callers pass either zero or positive sizes.
size_t PixelCount(int32_t width, int32_t height) { return static_cast<size_t>(int64_t{width} * int64_t{height}); }

}  // namespace

// The mask wraps any index onto the table, negatives included: −1 reads entry 255.
double Sin256(int32_t k) { return Trig().sine[static_cast<size_t>(k & 255)]; }
double Cos256(int32_t k) { return Trig().cosine[static_cast<size_t>(k & 255)]; }

// --- TVesperColorControl ------------------------------------------------------------------

void TVesperColorControl::SetTone(int32_t r, int32_t g, int32_t b, int32_t s, bool update) {
  // Keeps the current flash settings and replaces only tone and saturation.
  SetColors(r, g, b, s, flashRed, flashGreen, flashBlue, flashStrength, update);
}

void TVesperColorControl::SetFlash(int32_t r, int32_t g, int32_t b, int32_t strength, bool update) {
  // Keeps the current tone and saturation and replaces only the flash.
  SetColors(red, green, blue, saturation, r, g, b, strength, update);
}

void TVesperColorControl::SetColors(int32_t r, int32_t g, int32_t b, int32_t s, int32_t fr, int32_t fg, int32_t fb,
                                    int32_t strength, bool update) {
  // Every field is written, but the owner rebuilds its colours only when at least one value
  // differs and update is true.
  int32_t* const fields[] = {&red, &green, &blue, &saturation, &flashRed, &flashGreen, &flashBlue, &flashStrength};
  const int32_t values[] = {r, g, b, s, fr, fg, fb, strength};
  bool changed = false;
  for (size_t i = 0; i < std::size(fields); ++i) {
    changed |= *fields[i] != values[i];
    *fields[i] = values[i];
  }
  if (changed && update) owner_.UpdateColors();
}

// Neutral settings: levels at 100 and no flash.
void TVesperColorControl::ResetColors(bool update) { SetColors(100, 100, 100, 100, 0, 0, 0, 0, update); }

// --- TVesperSheet -------------------------------------------------------------------------

TVesperSheet::TVesperSheet() : colorA(*this), colorB(*this) {}

void TVesperSheet::SetSize(int32_t width, int32_t height) {
  // A zero or negative side makes the sheet 0 × 0.
  if (width <= 0 || height <= 0) width = height = 0;
  // An unchanged size keeps the current pixels; a new size zeroes the whole buffer.
  if (width == width_ && height == height_) return;
  pixels_.assign(PixelCount(width, height), 0);
  width_ = width;
  height_ = height;
}

// Zeroes pixels, palette and colour table without calling UpdateColors.
void TVesperSheet::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  palette_.fill({});
  colors_.fill(0);
}

void TVesperSheet::FreePixels() {
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<uint8_t>().swap(pixels_);
  width_ = height_ = 0;
}

// Tone and saturation of both controls are merged here, while their flashes stay separate and are
// applied one after the other by the recipe.
void TVesperSheet::UpdateColors() {
  const TColorRecipe recipe{CombineLevels(colorA.red, colorB.red),
                            CombineLevels(colorA.green, colorB.green),
                            CombineLevels(colorA.blue, colorB.blue),
                            CombineLevels(colorA.saturation, colorB.saturation),
                            std::clamp(brightness, 0, 200),
                            colorA,
                            colorB};
  for (size_t i = 0; i < colors_.size(); ++i) colors_[i] = recipe.Apply(palette_[i]);
}

// Blits call this before every draw, so the table is rebuilt only when the level actually changes.
void TVesperSheet::ApplyBrightness(int32_t value) {
  if (brightness == value) return;
  brightness = value;
  UpdateColors();
}

// An index outside 0..255 is ignored. The colour table is not rebuilt here; a change shows only
// after UpdateColors runs.
void TVesperSheet::SetPaletteEntry(int index, uint8_t r, uint8_t g, uint8_t b) {
  if (index < 0 || index > 255) return;
  palette_[static_cast<size_t>(index)].red = r;
  palette_[static_cast<size_t>(index)].green = g;
  palette_[static_cast<size_t>(index)].blue = b;
}

void TVesperSheet::ShiftHue(int32_t degrees) {
  // Starts at 1, so entry 0, the index that keyed writes skip, keeps its colour.
  for (size_t i = 1; i < palette_.size(); ++i) {
    THsv hsv = ToHsv(palette_[i]);
    // Rounded after the turn is added, as halves go to the even neighbour; a floored
    // remainder keeps negative turns on the circle.
    const auto turned = static_cast<int64_t>(std::nearbyint(hsv.hue + degrees));
    // Example: hue 350 turned by 20 gives 370 and then 10; hue 10 turned by −30 gives −20 and then
    // 340. Grey entries have saturation 0 and come back unchanged.
    hsv.hue = static_cast<double>((turned % 360 + 360) % 360);
    FromHsv(hsv, palette_[i]);
  }
  UpdateColors();
}

// Sheet pixel (col, row) takes image pixel (col + x, row + y). Example x = 5 with an image 10 wide
// on a sheet 20 wide: sheet columns 0..4 receive image columns 5..9.
void TVesperSheet::LoadFromImage(const TVesperImage& image, int32_t x, int32_t y) {
  if (image.format != TVesperPixelFormat::Indexed8) throw EGameError("Inavlid image format");
  if (sizeFromImage) SetSize(image.width, image.height);
  // Only rows the image really holds are read, whatever its declared size says.
  const int64_t imageWidth = std::max(image.width, 0);
  // Example: 95 stored bytes at width 10 hold 9 whole rows, so at most 9 rows are read.
  const int64_t storedRows = imageWidth > 0 ? static_cast<int64_t>(image.pixels.size()) / imageWidth : 0;
  const int64_t imageHeight = std::min<int64_t>(std::max(image.height, 0), storedRows);
  const int64_t firstColumn = std::max<int64_t>(0, -int64_t{x});
  const int64_t endColumn = std::min<int64_t>(imageWidth - x, width_);
  const int64_t firstRow = std::max<int64_t>(0, -int64_t{y});
  const int64_t endRow = std::min<int64_t>(imageHeight - y, height_);
  for (int64_t row = firstRow; row < endRow && firstColumn < endColumn; ++row) {
    const uint8_t* from = image.pixels.data() + (row + y) * imageWidth + (firstColumn + x);
    std::memcpy(Row(static_cast<int32_t>(row)) + firstColumn, from, static_cast<size_t>(endColumn - firstColumn));
  }
  // The whole palette is replaced and the colour table rebuilt, even when no pixel row was copied.
  palette_ = image.palette;
  UpdateColors();
}

void TVesperSheet::MirrorHorizontally() {
  for (int32_t y = 0; y < height_; ++y) std::reverse(Row(y), Row(y) + width_);
}

// Rectangles of different size never match; equal empty ones always do; any part outside the sheet
// makes the answer false.
bool TVesperSheet::SameContent(const TRect& a, const TRect& b) const {
  const int64_t w = RectWidth(a), h = RectHeight(a);
  if (w != RectWidth(b) || h != RectHeight(b)) return false;
  if (w <= 0 || h <= 0) return true;
  const auto inside = [&](const TRect& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_;
  };
  if (!inside(a) || !inside(b)) return false;
  for (int32_t row = 0; row < h; ++row) {
    if (std::memcmp(Row(a.top + row) + a.left, Row(b.top + row) + b.left, static_cast<size_t>(w)) != 0) return false;
  }
  return true;
}

namespace {

// Only the part of the rectangle inside the sheet is tested; with nothing inside the result is
// true, so such a rectangle counts as both empty and solid.
template <class Predicate>
bool AllInRect(const TVesperSheet& sheet, const TRect& rect, Predicate predicate) {
  const auto clipped = ClipToBounds(rect, sheet.Width(), sheet.Height());
  if (!clipped) return true;
  for (int64_t y = clipped->top; y < clipped->bottom; ++y) {
    const uint8_t* row = sheet.Row(static_cast<int32_t>(y));
    if (!std::all_of(row + clipped->left, row + clipped->right, predicate)) return false;
  }
  return true;
}

}  // namespace

bool TVesperSheet::IsEmpty(const TRect& rect) const {
  return AllInRect(*this, rect, [](uint8_t p) { return p == 0; });
}

bool TVesperSheet::IsSolid(const TRect& rect) const {
  return AllInRect(*this, rect, [](uint8_t p) { return p != 0; });
}

void TVesperSheet::FillRect(const TRect& rect, uint8_t index) { FillClipped(pixels_.data(), width_, height_, rect, index); }

// An opaque source copies rows directly through CopyRows, which also handles overlap inside the
// same sheet.
void TVesperSheet::CopyFrom(int32_t x, int32_t y, const TRect& sourceRect, const TVesperSheet& source) {
  const auto span = ClipCopy(x, y, sourceRect, width_, height_, source.width_, source.height_);
  if (!span) return;
  if (!source.transparent) {
    CopyRows(pixels_.data(), width_, source.pixels_.data(), source.width_, *span);
    return;
  }
  // Skipping index 0 cannot be done in place when the rectangles overlap: copy out first.
  std::vector<uint8_t> rowBuffer(static_cast<size_t>(span->w));
  // Rows run bottom-up when the destination lies lower, and each source row is buffered before
  // writing, so overlapping rectangles in one sheet are read before they are overwritten.
  for (int64_t k = 0; k < span->h; ++k) {
    const int64_t row = span->y > span->sy ? span->h - 1 - k : k;
    const uint8_t* from = source.Row(static_cast<int32_t>(span->sy + row)) + span->sx;
    rowBuffer.assign(from, from + span->w);
    uint8_t* to = Row(static_cast<int32_t>(span->y + row)) + span->x;
    for (int64_t i = 0; i < span->w; ++i) {
      if (rowBuffer[static_cast<size_t>(i)] != 0) to[i] = rowBuffer[static_cast<size_t>(i)];
    }
  }
}

// --- TVesperBoard -------------------------------------------------------------------------

void TVesperBoard::SetSize(int32_t width, int32_t height) {
  // Unlike a sheet, a board asked for its current size is cleared.
  if (width <= 0 || height <= 0) width = height = 0;
  if (width == width_ && height == height_) {
    Clear();
    return;
  }
  pixels_.assign(PixelCount(width, height), 0);
  width_ = width;
  height_ = height;
}

// Every frame starts here: memset stays fast in the test builds' light optimisation too.
void TVesperBoard::Clear() {
  if (!pixels_.empty()) std::memset(pixels_.data(), 0, pixels_.size() * sizeof(uint16_t));
}

void TVesperBoard::FillRect(const TRect& rect, uint8_t red, uint8_t green, uint8_t blue) {
  // Brightness is applied to the 8-bit channels before they are cut to 5-6-5. Example brightness
  // 150, red 100: 100 + 50·155/100 = 177, then 177 >> 3 = 22.
  const int32_t level = std::clamp(brightness, 0, 200);
  const uint16_t color =
      Rgb565(ApplyLevel(red, level, 255) >> 3, ApplyLevel(green, level, 255) >> 2, ApplyLevel(blue, level, 255) >> 3);
  FillClipped(pixels_.data(), width_, height_, rect, color);
}

void TVesperBoard::CopyFrom(int32_t x, int32_t y, const TRect& sourceRect, const TVesperBoard& source) {
  const auto span = ClipCopy(x, y, sourceRect, width_, height_, source.width_, source.height_);
  if (!span) return;
  CopyRows(pixels_.data(), width_, source.pixels_.data(), source.width_, *span);
}

void TVesperBoard::StretchCopyFrom(const TRect& destRect, const TVesperBoard& source, const TRect& sourceRect) {
  // A stretch can read pixels it has already written when source and destination are the same
  // board, so the source is copied first.
  if (&source == this) {
    const TVesperBoard copy = source;
    StretchCopyFrom(destRect, copy, sourceRect);
    return;
  }
  const auto maps = PlanStretch(destRect, sourceRect, width_, height_, source.width_, source.height_);
  if (!maps) return;
  for (size_t r = 0; r < maps->rows.size(); ++r) {
    uint16_t* to = Row(static_cast<int32_t>(maps->y) + static_cast<int32_t>(r)) + maps->x;
    const uint16_t* from = source.Row(maps->rows[r]);
    for (size_t i = 0; i < maps->columns.size(); ++i) to[i] = from[maps->columns[i]];
  }
}

void TVesperBoard::Blit(int32_t x, int32_t y, const TRect& sourceRect, TVesperSheet& sheet) {
  // The sheet's colour table is brought to this board's brightness before clipping, even when
  // nothing is drawn.
  sheet.ApplyBrightness(brightness);
  const auto span = ClipCopy(x, y, sourceRect, width_, height_, sheet.Width(), sheet.Height());
  if (!span) return;
  WithPixelRule(sheet, [&](auto write) {
    for (int64_t row = 0; row < span->h; ++row) {
      uint16_t* to = Row(static_cast<int32_t>(span->y + row)) + span->x;
      const uint8_t* from = sheet.Row(static_cast<int32_t>(span->sy + row)) + span->sx;
      for (int64_t i = 0; i < span->w; ++i) write(to[i], from[i]);
    }
  });
}

void TVesperBoard::StretchBlit(const TRect& destRect, TVesperSheet& sheet, const TRect& sourceRect) {
  // Equal sizes mean a one-to-one map, so the plain blit at the destination's top-left is used.
  if (RectWidth(destRect) == RectWidth(sourceRect) && RectHeight(destRect) == RectHeight(sourceRect)) {
    Blit(destRect.left, destRect.top, sourceRect, sheet);
    return;
  }
  sheet.ApplyBrightness(brightness);
  const auto maps = PlanStretch(destRect, sourceRect, width_, height_, sheet.Width(), sheet.Height());
  if (!maps) return;
  WithPixelRule(sheet, [&](auto write) {
    for (size_t r = 0; r < maps->rows.size(); ++r) {
      uint16_t* to = Row(static_cast<int32_t>(maps->y) + static_cast<int32_t>(r)) + maps->x;
      const uint8_t* from = sheet.Row(maps->rows[r]);
      for (size_t i = 0; i < maps->columns.size(); ++i) write(to[i], from[maps->columns[i]]);
    }
  });
}

void TVesperBoard::ZoomBlit(double cx, double cy, double zoom, double halfHeight, double halfWidth,
                            const TRect& sourceRect, TVesperSheet& sheet) {
  // Brightness is applied before the finiteness check, so even a rejected draw updates the sheet's
  // table.
  sheet.ApplyBrightness(brightness);
  if (!AllFinite({cx, cy, zoom, halfHeight, halfWidth})) return;
  // At zoom 1 the sheet is drawn unscaled with its top-left at the rounded centre minus the half
  // sizes; otherwise the half sizes are scaled. Example cx 100, halfWidth 16, zoom 2: columns 68
  // up to 132. A negative zoom gives an inverted rectangle, which StretchBlit draws nothing for.
  if (zoom == 1) {
    Blit(ToInt32(RoundCoord(cx - halfWidth)), ToInt32(RoundCoord(cy - halfHeight)), sourceRect, sheet);
    return;
  }
  const TRect dest{ToInt32(RoundCoord(cx - zoom * halfWidth)), ToInt32(RoundCoord(cy - zoom * halfHeight)),
                   ToInt32(RoundCoord(cx + zoom * halfWidth)), ToInt32(RoundCoord(cy + zoom * halfHeight))};
  StretchBlit(dest, sheet, sourceRect);
}

namespace {

// Fixed-point positions and steps are held so that a whole row of steps stays inside
// 64 bits: steps of 2^31 already skip 32768 source pixels per board pixel.
constexpr double kFixedLimit = 2305843009213693952.0;  // 2^61
// Positions and steps are 16.16 fixed point: 65536 stands for one pixel.
constexpr double kStepLimit = 2147483648.0;            // 2^31

// Example: 1.5 becomes 98304, and −0.25 becomes −16384.
int64_t ToFixed(double value, double limit) { return ClampedInt(std::trunc(value * 65536), limit); }

}  // namespace

void TVesperBoard::RotateBlit(double cx, double cy, double zoom, uint8_t angle, double halfHeight, double halfWidth,
                              const TRect& sourceRect, TVesperSheet& sheet) {
  sheet.ApplyBrightness(brightness);
  // A zoom that is zero, negative or NaN draws nothing.
  if (!(zoom > 0) || !AllFinite({cx, cy, zoom, halfHeight, halfWidth})) return;
  // angle counts 256ths of a full turn.
  const double s = Sin256(angle), c = Cos256(angle);
  const double w = static_cast<double>(RectWidth(sourceRect)), h = static_cast<double>(RectHeight(sourceRect));
  const double hw = halfWidth, hh = halfHeight;

  // (x0, y0) is the rotated top-left corner, (x1, y1) lies along the width, (x2, y2) along the
  // height and (x3, y3) opposite; their bounding box clipped to the board is the area scanned.
  const int64_t x0 = TruncCoord(cx - zoom * (hw * c - hh * s)), y0 = TruncCoord(cy - zoom * (hw * s + hh * c));
  const int64_t x1 = TruncCoord(x0 + zoom * w * c), y1 = TruncCoord(y0 + zoom * w * s);
  const int64_t x2 = TruncCoord(x0 - zoom * h * s), y2 = TruncCoord(y0 + zoom * h * c);
  const int64_t x3 = TruncCoord(x2 + zoom * w * c), y3 = TruncCoord(y2 + zoom * w * s);
  const int64_t left = std::max<int64_t>(std::min({x0, x1, x2, x3}), 0);
  const int64_t top = std::max<int64_t>(std::min({y0, y1, y2, y3}), 0);
  const int64_t right = std::min<int64_t>(std::max({x0, x1, x2, x3}), width_);
  const int64_t bottom = std::min<int64_t>(std::max({y0, y1, y2, y3}), height_);
  if (left >= right || top >= bottom) return;

  // Only source pixels that exist may be read, whatever the rectangle claims.
  const auto source = ClipToBounds(sourceRect, sheet.Width(), sheet.Height());
  if (!source) return;

  // Moving one board pixel right moves the source point by (cos, −sin)/zoom. Example angle 0, zoom
  // 1: du = 65536, dv = 0, a plain one-to-one walk.
  const int64_t du = ToFixed(c / zoom, kStepLimit), dv = ToFixed(-s / zoom, kStepLimit);
  WithPixelRule(sheet, [&](auto write) {
    for (int64_t y = top; y < bottom; ++y) {
      // Sampled at pixel centres: corner sampling lost a whole row or column at the
      // quarter and half turns, where a source edge falls exactly on a pixel corner.
      const double px = static_cast<double>(left) + 0.5 - cx, py = static_cast<double>(y) + 0.5 - cy;
      // Board pixel centres are turned back by the angle and scaled by 1/zoom into source
      // coordinates measured from the source rectangle's top-left.
      int64_t u = ToFixed((px * c + py * s) / zoom + hw + sourceRect.left, kFixedLimit);
      int64_t v = ToFixed((-px * s + py * c) / zoom + hh + sourceRect.top, kFixedLimit);
      uint16_t* to = Row(static_cast<int32_t>(y));
      for (int64_t x = left; x < right; ++x, u += du, v += dv) {
        const int64_t su = u >> 16, sv = v >> 16;
        // Board pixels inside the bounding box whose source point falls outside the clipped source
        // are left untouched.
        if (su >= source->left && su < source->right && sv >= source->top && sv < source->bottom) {
          write(to[x], sheet.Row(static_cast<int32_t>(sv))[su]);
        }
      }
    }
  });
}

void TVesperBoard::WaveBlit(double cx, double cy, double zoom, int32_t phase, int32_t period, int32_t amplitude,
                            double halfHeight, double halfWidth, const TRect& sourceRect, TVesperSheet& sheet) {
  sheet.ApplyBrightness(brightness);
  // A zero or negative period draws nothing.
  if (period <= 0 || !AllFinite({cx, cy, zoom, halfHeight, halfWidth})) return;
  const int64_t w = RectWidth(sourceRect), h = RectHeight(sourceRect);
  if (w <= 0 || h <= 0) return;
  // Wider than any board by far; the cap keeps the nearest-pixel products in 64 bits.
  constexpr int64_t kMaxDestSize = int64_t{1} << 31;
  // Example: a source 32 wide at zoom 2 draws 64 columns.
  const int64_t destWidth = std::min(TruncCoord(zoom * static_cast<double>(w)), kMaxDestSize);
  const int64_t destHeight = std::min(TruncCoord(zoom * static_cast<double>(h)), kMaxDestSize);
  if (destWidth <= 0 || destHeight <= 0) return;
  const int64_t left = TruncCoord(cx - std::trunc(halfWidth * zoom));
  const int64_t top = TruncCoord(cy - std::trunc(halfHeight * zoom));

  std::vector<int32_t> rows;
  // Rows are a plain nearest-pixel stretch; only the columns move with the wave.
  const auto firstRow = StretchAxis(top, top + destHeight, sourceRect.top, sourceRect.bottom, height_, sheet.Height(), rows);
  if (!firstRow) return;

  // Rows differ only by their shift, so one column map covers every row when the shifts
  // stay small; absurd amplitudes fall back to a map per row, never larger than the board.
  const int64_t maxShift = std::abs(TruncCoord(zoom * amplitude));
  const int64_t unionFirst = std::max<int64_t>(0, -left - maxShift);
  const int64_t unionLast = std::min<int64_t>(destWidth, width_ - left + maxShift);
  const bool sharedMap = unionLast - unionFirst <= 4 * int64_t{width_} + 64;
  std::vector<int32_t> columns;
  if (sharedMap && unionFirst < unionLast) {
    FillNearestMap(columns, unionFirst, unionLast - unionFirst, w, destWidth, sourceRect.left, sheet.Width());
  }

  WithPixelRule(sheet, [&](auto write) {
    for (size_t k = 0; k < rows.size(); ++k) {
      const int64_t y = *firstRow + static_cast<int64_t>(k);
      const int64_t r = y - top;
      // h·r·256 reaches past 64 bits for absurd sizes; only its residue matters.
      const int64_t step = static_cast<int64_t>((TWide{h} * r * 256 / destHeight / period) & 255);
      const double sine = Sin256(static_cast<int32_t>((int64_t{phase} + step) & 255));
      const int64_t rowLeft = left + TruncCoord(zoom * amplitude * sine);
      // first and last are offsets into the destination span that land on the board for this row's
      // shift.
      int64_t first = std::max<int64_t>(0, -rowLeft), last = std::min<int64_t>(destWidth, width_ - rowLeft);
      if (first >= last) continue;
      // Offsets index the shared map relative to unionFirst, or a per-row map relative to first.
      int64_t base = unionFirst;
      if (!sharedMap) {
        FillNearestMap(columns, first, last - first, w, destWidth, sourceRect.left, sheet.Width());
        base = first;
      }
      const int32_t* map = columns.data();
      while (first < last && map[first - base] < 0) ++first;
      while (last > first && map[last - 1 - base] >= sheet.Width()) --last;
      uint16_t* to = Row(static_cast<int32_t>(y));
      const uint8_t* from = sheet.Row(rows[k]);
      // The shared map is not trimmed, so the two loops above remove entries that fall outside the
      // sheet before any pixel is read.
      for (int64_t i = first; i < last; ++i) write(to[rowLeft + i], from[map[i - base]]);
    }
  });
}

void TVesperBoard::DrawTo(TVesperBoard& canvas, const TRect& destRect) const {
  // Throws EGameError when HasImage reports false.
  if (!HasImage()) throw EGameError("Assertion failure (VesperSheet)");
  // The whole board is stretched into destRect; drawing a board onto itself goes through the copy
  // in StretchCopyFrom.
  canvas.StretchCopyFrom(destRect, *this, Bounds());
}
