// The demo game's window skin "System" (160 x 80), the battle parts "System2"
// (80 x 96) and the screen frame "Frame" (320 x 240).
#include <string>

#include "graphics/VesperXyz.h"
#include "tools/demo_assets.h"
#include "tools/demo_builtin.h"
#include "tools/demo_canvas.h"

namespace demo {

namespace {

// The twenty text colours, each a ramp read from light at the glyph's top to darker
// at its foot. 0 is ordinary text, 1 labels, 2 warnings, 3 what cannot be chosen,
// 4 low health, 5 knocked out; the rest are free for the game's messages.
const Ramp kTextColours[20] = {
    Ramp::Grey,  Ramp::Sky,    Ramp::Orange, Ramp::Night, Ramp::Gold,  Ramp::Red,     Ramp::Green,
    Ramp::Purple, Ramp::Pink,  Ramp::Teal,   Ramp::Bone,  Ramp::Ice,   Ramp::Fire,    Ramp::Leaf,
    Ramp::Blue,  Ramp::Brown,  Ramp::Slime,  Ramp::Tan,   Ramp::Brick, Ramp::Steel,
};

void TextColourTile(Canvas& c, int k) {
  const int x = 16 * (k % 10), y = 48 + 16 * (k / 10);
  // Colour 0 stays near white down to its foot; the others deepen.
  const int top = 7, bottom = k == 0 ? 5 : 4;
  for (int row = 0; row < 16; ++row) {
    const int t = std::max(0, row - 4);
    c.HLine(x, x + 15, y + row, Shade(kTextColours[k], top - (top - bottom) * t / 11));
  }
}

void WindowBackground(Canvas& c) { c.Gradient({0, 0, 32, 32}, Ramp::Blue, 3, 1); }

void WindowFrame(Canvas& c) {
  const Rect r{32, 0, 32, 32};
  c.Box(r, kInk);
  c.Box({r.x + 1, r.y + 1, r.w - 2, r.h - 2}, Shade(Ramp::Gold, 6));
  c.Box({r.x + 2, r.y + 2, r.w - 4, r.h - 4}, Shade(Ramp::Gold, 3));
  // Rounded outer corners.
  for (const Point p : {Point{32, 0}, Point{63, 0}, Point{32, 31}, Point{63, 31}}) c.Set(p.x, p.y, kClear);
  for (const Point p : {Point{33, 1}, Point{62, 1}, Point{33, 30}, Point{62, 30}}) c.Set(p.x, p.y, kInk);
}

void ScrollArrows(Canvas& c) {
  c.Polygon({{48, 9}, {53, 14}, {43, 14}}, Shade(Ramp::Gold, 7));
  c.Polygon({{43, 17}, {53, 17}, {48, 22}}, Shade(Ramp::Gold, 7));
}

// Two frames of the selection cursor: a bright rim round a see-through dither, the
// second frame a little dimmer so the cursor glows.
void Cursor(Canvas& c, int x, int frame) {
  const uint8_t rim = Shade(Ramp::Sky, frame ? 6 : 7), fill = Shade(Ramp::Sky, frame ? 4 : 5);
  for (int j = 2; j < 30; ++j)
    for (int i = 2; i < 30; ++i)
      if (((i + j) & 1) == 0) c.Set(x + i, j, fill);
  c.Box({x, 0, 32, 32}, rim);
  c.Box({x + 1, 1, 30, 30}, Shift(rim, -2));
  for (const Point p : {Point{0, 0}, Point{31, 0}, Point{0, 31}, Point{31, 31}}) c.Set(x + p.x, p.y, kClear);
}

// Shop marks: four animation columns, rows better, same, worse and equipped.
void ShopMarks(Canvas& c) {
  for (int column = 0; column < 4; ++column) {
    const int x = 128 + 8 * column, bob = column == 1 ? -1 : column == 3 ? 1 : 0;
    c.Polygon({{x + 3, 1 + bob}, {x + 6, 4 + bob}, {x + 5, 4 + bob}, {x + 5, 6 + bob}, {x + 2, 6 + bob}, {x + 2, 4 + bob}, {x + 0, 4 + bob}},
              Shade(Ramp::Green, 6));
    c.HLine(x + 1, x + 6, 10, Shade(Ramp::Grey, 7));
    c.HLine(x + 1, x + 6, 13, Shade(Ramp::Grey, 7));
    c.Polygon({{x + 2, 17 - bob}, {x + 5, 17 - bob}, {x + 5, 19 - bob}, {x + 7, 19 - bob}, {x + 3, 23 - bob}, {x + 0, 19 - bob}, {x + 2, 19 - bob}},
              Shade(Ramp::Red, 5));
    Letters(c, x + 1, 24 + (column & 1), "E", Shade(Ramp::Gold, 6 + (column & 1)));
  }
}

// Digits in an 8 x 16 cell: the 5 x 7 lettering stretched to twice its height.
void TallDigit(Canvas& c, int x, int y, char digit, uint8_t colour, uint8_t shadow) {
  for (int j = 0; j < 7; ++j)
    for (int i = 0; i < 5; ++i)
      if (LetterPixel(digit, i, j)) {
        c.Fill({x + 2 + i, y + 2 * j + 2, 1, 2}, shadow);
        c.Fill({x + 1 + i, y + 2 * j + 1, 1, 2}, colour);
      }
}

void TimerDigits(Canvas& c) {
  for (int d = 0; d < 10; ++d) TallDigit(c, 32 + 8 * d, 32, static_cast<char>('0' + d), kWhite, kInk);
  TallDigit(c, 112, 32, ':', kWhite, kInk);
}

void VehicleShadow(Canvas& c) {
  c.Ellipse(136, 44, 7, 3, Shade(Ramp::Night, 0));
  c.Ellipse(152, 44, 4, 2, kBlack);
}

Canvas SystemGraphic() {
  Canvas c(160, 80);
  WindowBackground(c);
  WindowFrame(c);
  ScrollArrows(c);
  Cursor(c, 64, 0);
  Cursor(c, 96, 1);
  ShopMarks(c);
  // The screen background colour behind menus, and the text shadow colour.
  c.Fill({0, 32, 16, 16}, Shade(Ramp::Night, 1));
  c.Fill({16, 32, 16, 16}, kInk);
  TimerDigits(c);
  VehicleShadow(c);
  for (int k = 0; k < 20; ++k) TextColourTile(c, k);
  return c;
}

// ---- System2 ----

void BattleCursors(Canvas& c) {
  for (int e = 0; e < 3; ++e)
    for (int kind = 0; kind < 2; ++kind) {
      const Ramp ramp = kind ? Ramp::Red : Ramp::Gold;
      const int bob = e;  // the frames run 0, 1, 2, 1: the arrow bounces
      Canvas arrow(16, 16);
      arrow.Polygon({{2, bob + 2}, {13, bob + 2}, {7, bob + 11}}, Shade(ramp, 5));
      arrow.Polygon({{4, bob + 3}, {8, bob + 3}, {7, bob + 6}}, Shade(ramp, 7));
      arrow.Outline({0, 0, 16, 16}, kInk);
      c.Paste(arrow, {0, 0, 16, 16}, 16 * e, 16 * kind, true);
    }
}

// Style t: left cap, background, right cap, part fill, full fill, on row (t + 2) * 16.
void Gauges(Canvas& c) {
  const Ramp fills[3] = {Ramp::Green, Ramp::Blue, Ramp::Gold};
  for (int t = 0; t < 3; ++t) {
    const int y = (t + 2) * 16;
    const Rect bar{0, y + 5, 0, 6};
    c.Fill({12, bar.y - 1, 4, bar.h + 2}, kInk);  // left cap
    c.Fill({13, bar.y, 3, bar.h}, Shade(Ramp::Grey, 6));
    c.Fill({16, bar.y - 1, 16, bar.h + 2}, kInk);  // background
    c.Fill({16, bar.y, 16, bar.h}, Shade(Ramp::Night, 2));
    c.Fill({32, bar.y - 1, 4, bar.h + 2}, kInk);  // right cap
    c.Fill({32, bar.y, 3, bar.h}, Shade(Ramp::Grey, 6));
    c.Gradient({48, bar.y, 16, bar.h}, fills[t], 6, 3);
    c.Gradient({64, bar.y, 16, bar.h}, fills[t], 7, 5);
  }
}

Canvas SecondSystemGraphic() {
  Canvas c(80, 96);
  BattleCursors(c);
  Gauges(c);
  for (int d = 0; d < 10; ++d) TallDigit(c, 8 * d, 80, static_cast<char>('0' + d), kWhite, kInk);
  return c;
}

// A thin gilded border round the screen; the middle stays see-through.
Canvas ScreenFrame() {
  Canvas c(320, 240);
  for (int i = 0; i < 6; ++i) c.Box({i, i, 320 - 2 * i, 240 - 2 * i}, i == 0 || i == 5 ? kInk : Shade(Ramp::Gold, 2 + i));
  for (const Point p : {Point{0, 0}, Point{304, 0}, Point{0, 224}, Point{304, 224}}) {
    c.Ball(p.x + 8, p.y + 8, 7, 7, Ramp::Gold, 2, 7);
    c.Disc(p.x + 8, p.y + 8, 2, Shade(Ramp::Red, 4));
  }
  return c;
}

}  // namespace

std::vector<uint8_t> BuiltinSystemGraphicXyz() { return TVesperXyz::Encode(SystemGraphic().Image()); }

void WriteDemoSystem(const std::filesystem::path& gameDir) {
  WritePicture(gameDir / "System", "Blue", SystemGraphic());
  WritePicture(gameDir / "System2", "Battle", SecondSystemGraphic());
  WritePicture(gameDir / "Frame", "Gilded", ScreenFrame());
}

}  // namespace demo
