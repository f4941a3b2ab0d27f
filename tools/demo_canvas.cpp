/*
 * Implements the shared palette, small integer helpers and the Canvas drawing operations. The
 * palette keeps indices 0 to 3 for fixed colours and leaves 4 to 7 zero. From 8 onwards it holds
 * 31 ramps of eight shades, each interpolated from three key colours; Shade, InRamp and Shift
 * convert between indices and ramp positions. A Canvas holds one palette index per pixel, row by
 * row, and every shape ends in Set, which drops writes outside the canvas, while At reads kClear
 * there. Lettering draws a 5 x 7 pattern table as blocks, and TitleLetters shades and outlines
 * text on a scratch canvas before pasting it.
 */
#include "tools/demo_canvas.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

#include "graphics/VesperPng.h"

namespace demo {

namespace {

struct Rgb {
  int r, g, b;
};

// Each ramp runs through three key colours: its darkest shade, shade 4 and shade 7.
struct RampKeys {
  Rgb dark, mid, light;
};

// The order must match the Ramp enum, since a ramp's index is its position here; 8 + 31 x 8 fills
// the 256 entries exactly, as the static_assert checks.
const RampKeys kRamps[] = {
    {{24, 24, 32}, {120, 120, 128}, {240, 240, 240}},   // Grey
    {{24, 60, 20}, {72, 140, 48}, {168, 216, 96}},      // Grass
    {{12, 40, 24}, {40, 104, 48}, {120, 184, 80}},      // Leaf
    {{24, 64, 136}, {56, 128, 208}, {192, 232, 248}},   // Water
    {{8, 16, 64}, {24, 48, 128}, {72, 112, 184}},       // Deep
    {{120, 96, 48}, {216, 192, 128}, {248, 240, 200}},  // Sand
    {{64, 40, 24}, {144, 104, 64}, {208, 176, 120}},    // Dirt
    {{48, 48, 56}, {128, 124, 120}, {216, 212, 200}},   // Stone
    {{72, 32, 24}, {160, 80, 56}, {224, 160, 120}},     // Brick
    {{64, 8, 16}, {192, 40, 40}, {248, 160, 144}},      // Red
    {{96, 40, 8}, {224, 120, 32}, {252, 216, 128}},     // Orange
    {{96, 64, 8}, {216, 168, 40}, {255, 248, 176}},     // Gold
    {{56, 32, 16}, {136, 88, 48}, {216, 168, 104}},     // Wood
    {{120, 64, 48}, {232, 168, 128}, {255, 228, 200}},  // Skin
    {{40, 24, 16}, {112, 64, 32}, {200, 144, 80}},      // Hair
    {{16, 24, 80}, {48, 80, 192}, {160, 192, 255}},     // Blue
    {{64, 112, 200}, {120, 176, 240}, {232, 244, 255}}, // Sky
    {{40, 16, 64}, {120, 56, 168}, {216, 168, 240}},    // Purple
    {{112, 40, 72}, {232, 112, 160}, {255, 208, 224}},  // Pink
    {{8, 56, 32}, {40, 160, 72}, {168, 240, 152}},      // Green
    {{8, 56, 64}, {32, 144, 144}, {160, 232, 216}},     // Teal
    {{96, 88, 72}, {208, 200, 176}, {255, 252, 240}},   // Bone
    {{16, 72, 96}, {56, 176, 208}, {200, 248, 255}},    // Slime
    {{8, 8, 24}, {32, 32, 72}, {88, 88, 144}},          // Night
    {{128, 16, 0}, {248, 128, 0}, {255, 255, 160}},     // Fire
    {{64, 112, 160}, {168, 208, 240}, {248, 255, 255}}, // Ice
    {{48, 56, 72}, {136, 148, 164}, {236, 244, 252}},   // Steel
    {{80, 16, 16}, {176, 56, 40}, {240, 136, 96}},      // RoofRed
    {{24, 32, 72}, {56, 88, 160}, {136, 176, 224}},     // RoofBlue
    {{40, 24, 16}, {104, 64, 40}, {176, 128, 88}},      // Brown
    {{104, 80, 56}, {184, 152, 112}, {240, 224, 192}},  // Tan
};
constexpr int kRampCount = static_cast<int>(std::size(kRamps));
constexpr int kRampBase = 8;
static_assert(kRampBase + kRampCount * kShades == 256, "the ramps fill the palette");

// Integer interpolation from a toward b by num/den, truncating: Mix(24, 120, 1, 4) is 24 + 96 / 4
// = 48.
int Mix(int a, int b, int num, int den) { return a + (b - a) * num / den; }

// Shades 0..4 step from dark to mid in quarters and 5..7 from mid to light in thirds, so shade 4
// is mid and shade 7 is light exactly; for Grey, shade 5 has red 120 + 120 / 3 = 160.
Rgb RampColour(const RampKeys& k, int shade) {
  if (shade <= 4) return {Mix(k.dark.r, k.mid.r, shade, 4), Mix(k.dark.g, k.mid.g, shade, 4), Mix(k.dark.b, k.mid.b, shade, 4)};
  const int t = shade - 4;
  return {Mix(k.mid.r, k.light.r, t, 3), Mix(k.mid.g, k.light.g, t, 3), Mix(k.mid.b, k.light.b, t, 3)};
}

// One quarter turn of the sine in 65 steps, 0 to 256; Sin256 mirrors and negates it for the other
// three quarters.
const int kQuarterSine[65] = {0,   6,   13,  19,  25,  31,  38,  44,  50,  56,  62,  68,  74,  80,  86,  92,  98,
                              104, 109, 115, 121, 126, 132, 137, 142, 147, 152, 157, 162, 167, 172, 177, 181, 185,
                              190, 194, 198, 202, 206, 209, 213, 216, 220, 223, 226, 229, 231, 234, 237, 239, 241,
                              243, 245, 247, 248, 250, 251, 252, 253, 254, 255, 255, 256, 256, 256};

// A 4 x 4 ordered-dither matrix holding each threshold 0..15 once.
const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

}  // namespace

uint8_t Shade(Ramp ramp, int shade) {
  // Example: Shade(Grass, 9) clamps to shade 7 and gives 8 + 1 x 8 + 7 = 23.
  return static_cast<uint8_t>(kRampBase + static_cast<int>(ramp) * kShades + std::clamp(shade, 0, kShades - 1));
}

// Indices below 8, the fixed colours and the unused 4..7, belong to no ramp and leave ramp and
// shade untouched; 255 is ramp 30, shade 7.
bool InRamp(uint8_t index, Ramp& ramp, int& shade) {
  if (index < kRampBase) return false;
  ramp = static_cast<Ramp>((index - kRampBase) / kShades);
  shade = (index - kRampBase) % kShades;
  return true;
}

// Shade clamps the moved shade, so a shift never leaves its ramp; fixed colours come back
// unchanged.
uint8_t Shift(uint8_t index, int steps) {
  Ramp ramp;
  int shade;
  return InRamp(index, ramp, shade) ? Shade(ramp, shade + steps) : index;
}

std::array<TVesperPaletteEntry, 256> DemoPalette() {
  std::array<TVesperPaletteEntry, 256> palette{};
  palette[kInk] = {24, 20, 32, 0};
  palette[kBlack] = {0, 0, 0, 0};
  palette[kWhite] = {255, 255, 255, 0};
  for (int r = 0; r < kRampCount; ++r) {
    for (int s = 0; s < kShades; ++s) {
      const Rgb c = RampColour(kRamps[r], s);
      palette[kRampBase + r * kShades + s] = {static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g),
                                              static_cast<uint8_t>(c.b), 0};
    }
  }
  return palette;
}

// One xorshift32 step, with shifts 13, 17 and 5.
uint32_t Rng::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

// Mixes the coordinates and the seed by multiplying and xor-shifting in wrapping 32-bit
// arithmetic; negative coordinates wrap in the casts, and equal inputs give equal output.
uint32_t Hash(int x, int y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// The & 3 takes both coordinates modulo 4, negatives included: x = -1 reads column 3.
int Bayer(int x, int y) { return kBayer[y & 3][x & 3]; }

// After & 255, a lies in 0..255. The second quarter reads the table backwards and the last two
// quarters negate the first two, so Sin256(96) = kQuarterSine[32] = 181 and Sin256(-32) =
// Sin256(224) = -181.
int Sin256(int a) {
  a &= 255;
  if (a <= 64) return kQuarterSine[a];
  if (a <= 128) return kQuarterSine[128 - a];
  if (a <= 192) return -kQuarterSine[a - 128];
  return -kQuarterSine[256 - a];
}

// Counts up from 0 while the next square still fits, which gives the floor: ISqrt(10) is 3, after
// about sqrt(v) steps.
int ISqrt(int v) {
  if (v <= 0) return 0;
  int r = 0;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Every pixel starts as kClear, the transparent index.
Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), kClear) {}

// Reads outside the canvas give kClear, so shapes and outlines treat the area beyond the border as
// empty.
uint8_t Canvas::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return kClear;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Canvas::Set(int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Canvas::SetUnder(int x, int y, uint8_t c) {
  if (At(x, y) == kClear) Set(x, y, c);
}

// A rectangle with zero or negative width or height draws nothing.
void Canvas::Fill(Rect r, uint8_t c) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) Set(x, y, c);
}

void Canvas::Box(Rect r, uint8_t c) {
  HLine(r.x, r.x + r.w - 1, r.y, c);
  HLine(r.x, r.x + r.w - 1, r.y + r.h - 1, c);
  VLine(r.x, r.y, r.y + r.h - 1, c);
  VLine(r.x + r.w - 1, r.y, r.y + r.h - 1, c);
}

void Canvas::HLine(int x0, int x1, int y, uint8_t c) {
  for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) Set(x, y, c);
}

void Canvas::VLine(int x, int y0, int y1, uint8_t c) {
  for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) Set(x, y, c);
}

void Canvas::Line(int x0, int y0, int x1, int y1, uint8_t c) { ThickLine(x0, y0, x1, y1, 0, c); }

// An integer line for every direction: err tracks the error on both axes, and each step moves x, y
// or both. From (0,0) to (3,1) it sets (0,0), (1,0), (2,1) and (3,1), ending exactly on the second
// point; with radius above 0, each point is stamped as a Disc.
void Canvas::ThickLine(int x0, int y0, int x1, int y1, int radius, uint8_t c) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (radius > 0) {
      Disc(x0, y0, radius, c);
    } else {
      Set(x0, y0, c);
    }
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Disc(int cx, int cy, int r, uint8_t c) { Ellipse(cx, cy, r, r, c); }

void Canvas::Ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
  // Pixel centres inside (x/rx)^2 + (y/ry)^2 <= 1, with half a pixel of slack so small
  // discs come out round rather than as crosses.
  const int64_t a = int64_t{2 * rx + 1} * (2 * rx + 1), b = int64_t{2 * ry + 1} * (2 * ry + 1);
  // Multiplying 4x^2 / a + 4y^2 / b <= 1 by a x b gives the test below, in 64-bit integers; for r
  // = 1 every pixel of the 3 x 3 square passes, since 4 x 9 + 4 x 9 = 72 <= 81.
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x)
      if (int64_t{4 * x * x} * b + int64_t{4 * y * y} * a <= a * b) Set(cx + x, cy + y, c);
}

void Canvas::Ring(int cx, int cy, int r, uint8_t c) {
  // Keeps pixels whose distance from the centre lies in (r - 1/2, r + 1/2], compared as 4 d^2
  // against (2r +/- 1)^2, which gives a ring one pixel wide; r = 0 draws nothing because 0 is not
  // above the inner bound 1.
  const int outer = (2 * r + 1) * (2 * r + 1), inner = (2 * r - 1) * (2 * r - 1);
  for (int y = -r; y <= r; ++y)
    for (int x = -r; x <= r; ++x) {
      const int d = 4 * (x * x + y * y);
      if (d <= outer && d > inner) Set(cx + x, cy + y, c);
    }
}

void Canvas::Polygon(std::initializer_list<Point> points, uint8_t c) { Polygon(std::vector<Point>(points), c); }

void Canvas::Polygon(const std::vector<Point>& p, uint8_t c) {
  // A scan-line fill in doubled coordinates, where pixel centres sit on odd numbers; fewer than
  // three points draw nothing.
  if (p.size() < 3) return;
  int top = p[0].y, bottom = p[0].y;
  for (const auto& q : p) top = std::min(top, q.y), bottom = std::max(bottom, q.y);
  for (int y = top; y <= bottom; ++y) {
    // Crossings of the scan line through pixel centres, in doubled coordinates.
    std::vector<int> xs;
    const int sy = 2 * y + 1;
    for (size_t i = 0; i < p.size(); ++i) {
      const Point a = p[i], b = p[(i + 1) % p.size()];
      const int ay = 2 * a.y + 1, by = 2 * b.y + 1;
      // An edge counts only when its ends lie on opposite sides of the scan line, with a vertex on
      // the line counted as on the lower side; this half-open test skips horizontal edges and
      // keeps the crossing count even.
      if ((ay <= sy) == (by <= sy)) continue;
      // The edge's x at the scan line, found by linear interpolation and doubled; the division
      // truncates toward zero.
      xs.push_back((2 * a.x + 1) + (sy - ay) * (2 * (b.x - a.x)) / (by - ay));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings pair up under the even-odd rule, and each pair fills the pixels of row y
    // whose centres lie between them.
    for (size_t i = 0; i + 1 < xs.size(); i += 2)
      for (int x = (xs[i] + 1) / 2 - (xs[i] < 0 ? 1 : 0); 2 * x + 1 <= xs[i + 1]; ++x)
        if (2 * x + 1 >= xs[i]) Set(x, y, c);
  }
}

void Canvas::Ball(int cx, int cy, int rx, int ry, Ramp ramp, int darkest, int lightest) {
  // The light sits up and to the left; the shade falls with the squared distance from
  // it, measured in units of the radius (times 16).
  const int lx = cx - rx / 3, ly = cy - ry / 3;
  const int64_t a = int64_t{2 * rx + 1} * (2 * rx + 1), b = int64_t{2 * ry + 1} * (2 * ry + 1);
  const int span = lightest - darkest;
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x) {
      // The same inside test as Ellipse, so a ball covers the same pixels.
      if (int64_t{4 * x * x} * b + int64_t{4 * y * y} * a > a * b) continue;
      // Offsets from the light, scaled so that one radius is 16; max(..., 1) keeps a zero radius
      // from dividing by zero.
      const int dx = (cx + x - lx) * 16 / std::max(rx, 1), dy = (cy + y - ly) * 16 / std::max(ry, 1);
      const int d = dx * dx + dy * dy;  // 0 at the light, about 4 * 256 at the far rim
      // The level falls linearly with d, from span at the light to 0 at d >= 1024, two radii away:
      // at one radius d is 256, so a span of 4 gives 4 x 768 / 1024 = 3 shades above darkest.
      const int level = span * (1024 - std::min(d, 1024)) / 1024;
      const int dithered = level * 16 + Bayer(cx + x, cy + y) * span / 8;
      Set(cx + x, cy + y, Shade(ramp, darkest + std::min(span, dithered / 16)));
    }
}

void Canvas::Gradient(Rect r, Ramp ramp, int topShade, int bottomShade) {
  for (int y = 0; y < r.h; ++y) {
    // step16 is the row's shade in sixteenths and reaches bottomShade on the last row; a single
    // row gets topShade only. A pixel goes up one shade where the fraction exceeds its Bayer
    // threshold: from shade 2 to 5 over five rows, row 1 is 44, that is 2 and 12/16, so 12 pixels
    // of every 16 take shade 3.
    const int step16 = topShade * 16 + (bottomShade - topShade) * 16 * y / std::max(1, r.h - 1);
    for (int x = 0; x < r.w; ++x) {
      const int base = step16 >> 4, frac = step16 & 15;
      Set(r.x + x, r.y + y, Shade(ramp, base + (frac > Bayer(r.x + x, r.y + y) ? 1 : 0)));
    }
  }
}

// Chooses by the parity of x + y in canvas coordinates, so neighbouring calls join into one
// checkerboard.
void Canvas::Dither(Rect r, uint8_t a, uint8_t b) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) Set(x, y, ((x + y) & 1) ? b : a);
}

// Makes one Below(1000) draw per pixel of r, off-canvas pixels included, so the generator advances
// w x h times; a permille of 0 sets nothing and 1000 sets every pixel.
void Canvas::Speckle(Rect r, uint8_t c, int permille, Rng& rng) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (rng.Below(1000) < permille) Set(x, y, c);
}

// Edge pixels are collected first and inked afterwards, so ink laid in this pass never counts as a
// drawn neighbour; neighbours outside r, or already ink, are ignored.
void Canvas::Outline(Rect r, uint8_t ink) {
  std::vector<Point> edge;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (At(x, y) != kClear) continue;
      auto drawn = [&](int nx, int ny) {
        return nx >= r.x && ny >= r.y && nx < r.x + r.w && ny < r.y + r.h && At(nx, ny) != kClear && At(nx, ny) != ink;
      };
      if (drawn(x - 1, y) || drawn(x + 1, y) || drawn(x, y - 1) || drawn(x, y + 1)) edge.push_back({x, y});
    }
  for (const auto& p : edge) Set(p.x, p.y, ink);
}

// Only ramp colours change, through Shift, which clamps at the ends; a negative steps lightens.
void Canvas::Darken(Rect r, int steps) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (At(x, y) != kClear) Set(x, y, Shift(At(x, y), -steps));
}

// Reads the source through At, so any part of from outside src comes out clear; mirror reverses
// the columns within from.
void Canvas::Paste(const Canvas& src, Rect from, int x, int y, bool transparent, bool mirror) {
  for (int j = 0; j < from.h; ++j)
    for (int i = 0; i < from.w; ++i) {
      const uint8_t c = src.At(from.x + (mirror ? from.w - 1 - i : i), from.y + j);
      if (!transparent || c != kClear) Set(x + i, y + j, c);
    }
}

// Swaps columns from both ends inward; with an odd width the middle column stays.
void Canvas::MirrorX(Rect r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int i = 0; i < r.w / 2; ++i) {
      const uint8_t a = At(r.x + i, y), b = At(r.x + r.w - 1 - i, y);
      Set(r.x + i, y, b);
      Set(r.x + r.w - 1 - i, y, a);
    }
}

void Canvas::Replace(Rect r, uint8_t from, uint8_t to) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (At(x, y) == from) Set(x, y, to);
}

// The pixels are copied as palette indices next to DemoPalette, giving an 8-bit indexed image.
TVesperImage Canvas::Image() const {
  TVesperImage image;
  image.Resize(width_, height_, TVesperPixelFormat::Indexed8);
  image.palette = DemoPalette();
  std::copy(pixels_.begin(), pixels_.end(), image.pixels.begin());
  return image;
}

std::vector<uint8_t> Canvas::Png() const { return TVesperPng::Encode(Image()); }

// ---- Lettering ----

namespace {

// Seven rows of five columns per character; '#' marks a set pixel.
const std::map<char, std::array<const char*, 7>>& LetterPatterns() {
  // Built once, on the first call. Characters missing from the table, such as a space, draw as
  // blank cells of the usual advance.
  static const std::map<char, std::array<const char*, 7>> patterns = {
      {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
      {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
      {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
      {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
      {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
      {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
      {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
      {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'J', {"..###", "...#.", "...#.", "...#.", "#..#.", "#..#.", ".##.."}},
      {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
      {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
      {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
      {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
      {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
      {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
      {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
      {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
      {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
      {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
      {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
      {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
      {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
      {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
      {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
      {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
      {'b', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "####."}},
      {'c', {".....", ".....", ".###.", "#....", "#....", "#....", ".###."}},
      {'d', {"....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"}},
      {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
      {'f', {"..##.", ".#...", ".#...", "###..", ".#...", ".#...", ".#..."}},
      {'g', {".....", ".####", "#...#", "#...#", ".####", "....#", ".###."}},
      {'h', {"#....", "#....", "####.", "#...#", "#...#", "#...#", "#...#"}},
      {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
      {'j', {"...#.", ".....", "..##.", "...#.", "...#.", "#..#.", ".##.."}},
      {'k', {"#....", "#....", "#..#.", "#.#..", "##...", "#.#..", "#..#."}},
      {'l', {".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'m', {".....", ".....", "##.#.", "#.#.#", "#.#.#", "#.#.#", "#.#.#"}},
      {'n', {".....", ".....", "####.", "#...#", "#...#", "#...#", "#...#"}},
      {'o', {".....", ".....", ".###.", "#...#", "#...#", "#...#", ".###."}},
      {'p', {".....", "####.", "#...#", "#...#", "####.", "#....", "#...."}},
      {'q', {".....", ".####", "#...#", "#...#", ".####", "....#", "....#"}},
      {'r', {".....", ".....", "#.##.", "##..#", "#....", "#....", "#...."}},
      {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
      {'t', {".#...", ".#...", "###..", ".#...", ".#...", ".#..#", "..##."}},
      {'u', {".....", ".....", "#...#", "#...#", "#...#", "#..##", ".##.#"}},
      {'v', {".....", ".....", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
      {'w', {".....", ".....", "#...#", "#...#", "#.#.#", "#.#.#", ".#.#."}},
      {'x', {".....", ".....", "#...#", ".#.#.", "..#..", ".#.#.", "#...#"}},
      {'y', {".....", "#...#", "#...#", "#...#", ".####", "....#", ".###."}},
      {'z', {".....", ".....", "#####", "...#.", "..#..", ".#...", "#####"}},
      {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
      {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
      {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
      {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
      {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
      {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
      {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
      {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
      {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
      {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
      {'.', {".....", ".....", ".....", ".....", ".....", ".##..", ".##.."}},
      {',', {".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."}},
      {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
      {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
      {'-', {".....", ".....", ".....", "#####", ".....", ".....", "....."}},
      {':', {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
      {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
      {'/', {"....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."}},
  };
  return patterns;
}

constexpr int kLetterAdvance = 6;

}  // namespace

bool LetterPixel(char letter, int x, int y) {
  const auto found = LetterPatterns().find(letter);
  // An unknown letter, or a position outside 5 x 7, reads as not set.
  if (found == LetterPatterns().end() || x < 0 || x >= 5 || y < 0 || y >= 7) return false;
  return found->second[y][x] == '#';
}

int LettersWidth(const std::string& text, int scale) {
  // No trailing gap: "Hi" at scale 2 is (2 x 6 - 1) x 2 = 22 pixels.
  return text.empty() ? 0 : (static_cast<int>(text.size()) * kLetterAdvance - 1) * scale;
}

// Each set pattern pixel becomes a scale x scale block; the width returned counts every character,
// drawn or not.
int Letters(Canvas& canvas, int x, int y, const std::string& text, uint8_t c, int scale) {
  for (size_t i = 0; i < text.size(); ++i)
    for (int py = 0; py < 7; ++py)
      for (int px = 0; px < 5; ++px)
        if (LetterPixel(text[i], px, py))
          canvas.Fill({x + (static_cast<int>(i) * kLetterAdvance + px) * scale, y + py * scale, scale, scale}, c);
  return LettersWidth(text, scale);
}

void TitleLetters(Canvas& canvas, int centreX, int y, const std::string& text, Ramp ramp, int scale) {
  const int width = LettersWidth(text, scale), height = 7 * scale;
  // A scratch canvas with a two-pixel margin on every side leaves room for the outline.
  Canvas letters(width + 4, height + 4);
  Letters(letters, 2, 2, text, kWhite, scale);
  // Only the letter pixels are white on the fresh canvas, and each is recoloured by row, from
  // shade 7 at the top down five shades: at scale 2 the last row, j = 15, gets 7 - 13 x 5 / 13 =
  // shade 2.
  for (int j = 0; j < letters.Height(); ++j)
    for (int i = 0; i < letters.Width(); ++i)
      if (letters.At(i, j) == kWhite) letters.Set(i, j, Shade(ramp, 7 - (j - 2) * 5 / std::max(1, height - 1)));
  // A one-pixel bevel: the top-left edge of every stroke catches the light.
  for (int j = letters.Height() - 1; j > 0; --j)
    for (int i = letters.Width() - 1; i > 0; --i)
      if (letters.At(i, j) != kClear && letters.At(i - 1, j - 1) == kClear) letters.Set(i, j, Shade(ramp, 7));
  // Inks the clear pixels around the letters; the scratch is then pasted transparently and
  // centred, its left edge at centreX - (width + 4) / 2.
  letters.Outline({0, 0, letters.Width(), letters.Height()}, kInk);
  canvas.Paste(letters, {0, 0, letters.Width(), letters.Height()}, centreX - letters.Width() / 2, y, true);
}

}  // namespace demo
