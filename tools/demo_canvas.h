#pragma once
// Drawing for the demo game's pictures. Every picture shares one palette of named
// colour ramps, so a painter thinks in "grass, shade 5" rather than in indices, and
// every shape is integer arithmetic: the same code gives the same bytes everywhere.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "graphics/VesperImage.h"

namespace demo {

// Index 0 is the transparent colour of every sheet; kInk outlines sprites; kBlack and
// kWhite are opaque.
constexpr uint8_t kClear = 0;
constexpr uint8_t kInk = 1;
constexpr uint8_t kBlack = 2;
constexpr uint8_t kWhite = 3;

// Each ramp is eight shades, darkest first, starting at index 8.
enum class Ramp : uint8_t {
  Grey, Grass, Leaf, Water, Deep, Sand, Dirt, Stone, Brick, Red, Orange, Gold, Wood, Skin, Hair, Blue,
  Sky, Purple, Pink, Green, Teal, Bone, Slime, Night, Fire, Ice, Steel, RoofRed, RoofBlue, Brown, Tan,
};
constexpr int kShades = 8;

// The palette index of a ramp's shade; shades outside 0..7 are clamped.
uint8_t Shade(Ramp ramp, int shade);
// The ramp and shade of an index, for darkening and lightening what is already drawn.
bool InRamp(uint8_t index, Ramp& ramp, int& shade);
// The same colour moved by `steps` shades along its ramp (fixed colours stay).
uint8_t Shift(uint8_t index, int steps);
// The palette every picture is written with.
std::array<TVesperPaletteEntry, 256> DemoPalette();

// A small, fixed-seed generator: the pictures' "randomness" is part of the game's data.
class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t Next();
  int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<uint32_t>(n)) : 0; }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }

 private:
  uint32_t state_;
};

// Noise that depends only on the position and a seed: textures drawn with it tile
// seamlessly when the position is taken modulo the tile size.
uint32_t Hash(int x, int y, uint32_t seed);
// The 4 x 4 ordered-dither threshold (0..15) of a position.
int Bayer(int x, int y);
// sin(2 pi a / 256) scaled by 256, from a table: a is taken modulo 256.
int Sin256(int a);
inline int Cos256(int a) { return Sin256(a + 64); }
int ISqrt(int v);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};
struct Point {
  int x = 0, y = 0;
};

class Canvas {
 public:
  Canvas(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  uint8_t At(int x, int y) const;
  void Set(int x, int y, uint8_t c);
  // Sets only where the canvas is still clear.
  void SetUnder(int x, int y, uint8_t c);

  void Fill(Rect r, uint8_t c);
  void Box(Rect r, uint8_t c);
  void HLine(int x0, int x1, int y, uint8_t c);
  void VLine(int x, int y0, int y1, uint8_t c);
  void Line(int x0, int y0, int x1, int y1, uint8_t c);
  void ThickLine(int x0, int y0, int x1, int y1, int radius, uint8_t c);
  void Disc(int cx, int cy, int r, uint8_t c);
  void Ellipse(int cx, int cy, int rx, int ry, uint8_t c);
  void Ring(int cx, int cy, int r, uint8_t c);
  // A filled polygon (even-odd rule, pixel centres).
  void Polygon(std::initializer_list<Point> points, uint8_t c);
  void Polygon(const std::vector<Point>& points, uint8_t c);
  // A ball lit from the upper left: shades of the ramp by distance from the light.
  void Ball(int cx, int cy, int rx, int ry, Ramp ramp, int darkest, int lightest);
  // A vertical run of shades mixed with an ordered dither, top to bottom.
  void Gradient(Rect r, Ramp ramp, int topShade, int bottomShade);
  // Checkerboard of two colours.
  void Dither(Rect r, uint8_t a, uint8_t b);
  // Scatters c over about permille / 1000 of the rectangle's pixels.
  void Speckle(Rect r, uint8_t c, int permille, Rng& rng);
  // Every clear pixel that touches a drawn one (4-neighbours) becomes ink, inside r.
  void Outline(Rect r, uint8_t ink);
  // Drawn pixels of r move `steps` shades along their ramps.
  void Darken(Rect r, int steps);
  // Copies a rectangle of src to (x, y); transparent skips clear pixels.
  void Paste(const Canvas& src, Rect from, int x, int y, bool transparent = false, bool mirror = false);
  void MirrorX(Rect r);
  void Replace(Rect r, uint8_t from, uint8_t to);

  TVesperImage Image() const;
  std::vector<uint8_t> Png() const;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
};

// A 5 x 7 pixel lettering of our own (letters, digits, a few marks).
// Writes text with its top-left at (x, y), each pixel a scale x scale block, one blank
// column between letters; returns the width drawn.
int Letters(Canvas& canvas, int x, int y, const std::string& text, uint8_t c, int scale = 1);
int LettersWidth(const std::string& text, int scale = 1);
// Big lettering for titles: shaded top to bottom along a ramp and outlined with ink.
void TitleLetters(Canvas& canvas, int centreX, int y, const std::string& text, Ramp ramp, int scale);
// Whether a pixel of a letter's 5 x 7 pattern is set.
bool LetterPixel(char letter, int x, int y);

}  // namespace demo
