// The demo game's full-screen pictures: the title, the game-over picture, the
// panoramas behind see-through map tiles, and the battle backdrops. All 320 x 240.
#include <string>

#include "tools/demo_assets.h"
#include "tools/demo_canvas.h"

namespace demo {

namespace {

constexpr int kWidth = 320, kHeight = 240;

// A ridge line made of three sine waves; everything below it is filled. `wrap` keeps
// the line periodic over the picture's width so a repeating panorama has no seam.
void Ridge(Canvas& c, int baseY, int height, int phase, Ramp ramp, int shade, int top = 0) {
  for (int x = 0; x < c.Width(); ++x) {
    const int a = x * 256 / c.Width();
    const int y = baseY - height * (Sin256(2 * a + phase) + Sin256(5 * a + 2 * phase) / 2 + Sin256(11 * a + phase) / 4) / 448;
    for (int yy = std::max(top, y); yy < c.Height(); ++yy) c.Set(x, yy, Shade(ramp, shade + (yy - y < 2 ? 1 : 0)));
  }
}

// A cloud: a cluster of lit balls, wrapping round the left and right edges.
void Cloud(Canvas& c, int x, int y, int size) {
  const Point puffs[] = {{0, 0}, {size, -size / 2}, {2 * size, 0}, {size, size / 3}, {-size / 2 + size / 4, size / 3}};
  for (const int shift : {0, -c.Width(), c.Width()})
    for (const Point p : puffs) {
      c.Ellipse(x + shift + p.x, y + p.y + 2, size, size * 2 / 3, Shade(Ramp::Sky, 5));
      c.Ellipse(x + shift + p.x, y + p.y, size, size * 2 / 3, Shade(Ramp::Ice, 7));
    }
}

void Sky(Canvas& c, int horizon) { c.Gradient({0, 0, c.Width(), horizon}, Ramp::Sky, 1, 6); }

void Grassland(Canvas& c, int horizon) {
  c.Gradient({0, horizon, c.Width(), c.Height() - horizon}, Ramp::Grass, 5, 2);
  Rng rng(7);
  for (int i = 0; i < 140; ++i) {
    const int y = horizon + 4 + rng.Below(c.Height() - horizon - 4), x = rng.Below(c.Width());
    const int h = 1 + (y - horizon) / 30;
    c.VLine(x, y - h, y, Shade(Ramp::Grass, 6));
  }
}

// Sky with two clouds, far mountains, near hills and a grass plain below the horizon.
void Countryside(Canvas& c, int horizon, int hills) {
  Sky(c, horizon);
  Cloud(c, 40, horizon / 4, 12);
  Cloud(c, 225, horizon / 3, 9);
  Ridge(c, horizon - 2 * hills, 2 * hills, 30, Ramp::Purple, 3);
  Ridge(c, horizon - hills / 2 - 2, hills, 90, Ramp::Leaf, 2);
  Grassland(c, horizon);
}

void Castle(Canvas& c, int x, int ground) {
  const uint8_t wall = Shade(Ramp::Stone, 3), dark = Shade(Ramp::Stone, 1), roof = Shade(Ramp::RoofBlue, 3);
  c.Fill({x, ground - 30, 60, 30}, wall);
  for (int i = 0; i < 60; i += 6) c.Fill({x + i, ground - 33, 3, 3}, wall);
  for (const int tx : {x - 8, x + 56}) {
    c.Fill({tx, ground - 46, 12, 46}, wall);
    c.Polygon({{tx - 2, ground - 46}, {tx + 14, ground - 46}, {tx + 6, ground - 62}}, roof);
    c.Fill({tx + 4, ground - 38, 3, 5}, dark);
  }
  c.Fill({x + 22, ground - 58, 16, 58}, wall);
  c.Polygon({{x + 19, ground - 58}, {x + 41, ground - 58}, {x + 30, ground - 80}}, roof);
  c.Fill({x + 27, ground - 50, 5, 7}, Shade(Ramp::Gold, 6));
  c.Fill({x + 24, ground - 14, 12, 14}, dark);
  c.Line(x + 30, ground - 80, x + 30, ground - 90, dark);
  c.Fill({x + 31, ground - 90, 7, 4}, Shade(Ramp::Red, 4));
}

Canvas TitlePicture() {
  Canvas c(kWidth, kHeight);
  Countryside(c, 150, 12);
  // The castle stands on a hill in the middle distance, the road winds to it.
  c.Ellipse(230, 152, 70, 12, Shade(Ramp::Grass, 4));
  Castle(c, 200, 148);
  for (int y = 150; y < kHeight; ++y) {
    const int half = 2 + (y - 150) / 5, x = 230 - (y - 150) * 3 / 2 + Sin256(y * 3) * (y - 150) / 2048;
    c.HLine(x - half, x + half, y, Shade(Ramp::Dirt, 5 - (y - 150) / 40));
  }
  TitleLetters(c, kWidth / 2, 20, "Yarrow", Ramp::Gold, 6);
  const std::string subtitle = "A Little Demo Quest";
  Letters(c, kWidth / 2 - LettersWidth(subtitle) / 2 + 1, 75, subtitle, kInk);
  Letters(c, kWidth / 2 - LettersWidth(subtitle) / 2, 74, subtitle, kWhite);
  return c;
}

Canvas GameOverPicture() {
  Canvas c(kWidth, kHeight);
  c.Gradient({0, 0, kWidth, kHeight}, Ramp::Night, 0, 3);
  Rng rng(3);
  // One draw per statement: the order of a call's arguments differs between compilers.
  for (int i = 0; i < 60; ++i) {
    const int x = rng.Below(kWidth), y = rng.Below(150), shade = 4 + rng.Below(4);
    c.Set(x, y, Shade(Ramp::Ice, shade));
  }
  Ridge(c, 190, 10, 60, Ramp::Night, 1);
  // A sword left in the ground.
  c.Fill({157, 120, 6, 64}, Shade(Ramp::Steel, 4));
  c.VLine(158, 120, 183, Shade(Ramp::Steel, 6));
  c.Polygon({{157, 184}, {163, 184}, {160, 190}}, Shade(Ramp::Steel, 4));
  c.Fill({146, 114, 28, 5}, Shade(Ramp::Gold, 4));
  c.Fill({157, 98, 6, 16}, Shade(Ramp::Wood, 3));
  c.Disc(160, 96, 4, Shade(Ramp::Gold, 5));
  c.Outline({140, 90, 40, 102}, kInk);
  TitleLetters(c, kWidth / 2, 40, "GAME OVER", Ramp::Red, 4);
  return c;
}

// Repeats left to right: the clouds wrap round the edges and the ridge is periodic.
Canvas SkyPanorama() {
  Canvas c(kWidth, kHeight);
  Sky(c, kHeight);
  Cloud(c, 30, 50, 14);
  Cloud(c, 150, 110, 10);
  Cloud(c, 250, 40, 12);
  Cloud(c, 300, 170, 9);
  Cloud(c, 90, 200, 11);
  return c;
}

Canvas StarsPanorama() {
  Canvas c(kWidth, kHeight);
  c.Fill({0, 0, kWidth, kHeight}, Shade(Ramp::Night, 0));
  Rng rng(5);
  for (int i = 0; i < 180; ++i) {
    const int x = rng.Below(kWidth), y = rng.Below(kHeight), bright = rng.Below(8);
    c.Set(x, y, Shade(Ramp::Ice, bright));
    if (bright == 7) c.Set(x + 1, y, Shade(Ramp::Ice, 4)), c.Set(x, y + 1, Shade(Ramp::Ice, 4));
  }
  return c;
}

// ---- Battle backdrops: the monsters stand left of the middle, the heroes right ----

Canvas GrasslandBackdrop() {
  Canvas c(kWidth, kHeight);
  Countryside(c, 110, 8);
  return c;
}

void Tree(Canvas& c, int x, int ground, int size, int shade) {
  c.Fill({x - size / 6, ground - size, size / 3, size}, Shade(Ramp::Wood, shade));
  c.Ball(x, ground - size, size / 2, size * 2 / 3, Ramp::Leaf, std::max(0, shade - 2), shade + 2);
}

Canvas ForestBackdrop() {
  Canvas c(kWidth, kHeight);
  c.Gradient({0, 0, kWidth, 120}, Ramp::Leaf, 0, 2);
  Rng rng(11);
  for (int i = 0; i < 14; ++i) {
    const int x = rng.Below(kWidth), size = 40 + rng.Below(30);
    Tree(c, x, 110, size, 2);
  }
  c.Gradient({0, 110, kWidth, 130}, Ramp::Grass, 3, 1);
  for (int i = 0; i < 6; ++i) {
    const int x = 20 + 56 * i + rng.Below(20), ground = 130 + rng.Below(6), size = 70 + rng.Below(20);
    Tree(c, x, ground, size, 3);
  }
  for (int i = 0; i < 90; ++i) {
    const int x = rng.Below(kWidth), y = 140 + rng.Below(100);
    c.Set(x, y, Shade(Ramp::Leaf, 5));
  }
  return c;
}

Canvas CaveBackdrop() {
  Canvas c(kWidth, kHeight);
  c.Gradient({0, 0, kWidth, kHeight}, Ramp::Brown, 0, 2);
  // The back wall, the floor, and rock teeth from the roof.
  Ridge(c, 120, 20, 40, Ramp::Brown, 1);
  c.Gradient({0, 130, kWidth, 110}, Ramp::Brown, 2, 4);
  Rng rng(13);
  for (int i = 0; i < 16; ++i) {
    const int x = rng.Below(kWidth), w = 6 + rng.Below(10), h = 20 + rng.Below(40);
    c.Polygon({{x - w, 0}, {x + w, 0}, {x, h}}, Shade(Ramp::Brown, 1 + rng.Below(2)));
  }
  for (int i = 0; i < 8; ++i) {
    const int x = rng.Below(kWidth), w = 5 + rng.Below(8), h = 10 + rng.Below(20);
    c.Polygon({{x - w, 135}, {x + w, 135}, {x, 135 - h}}, Shade(Ramp::Brown, 3));
  }
  for (int i = 0; i < 12; ++i) {  // glowing stones
    const int x = rng.Below(kWidth), y = 60 + rng.Below(60);
    c.Disc(x, y, 1, Shade(Ramp::Slime, 6));
  }
  return c;
}

}  // namespace

void WriteDemoScenes(const std::filesystem::path& gameDir) {
  WritePicture(gameDir / "Title", "Title", TitlePicture());
  WritePicture(gameDir / "GameOver", "GameOver", GameOverPicture());
  WritePicture(gameDir / "Panorama", "Sky", SkyPanorama());
  WritePicture(gameDir / "Panorama", "Stars", StarsPanorama());
  WritePicture(gameDir / "Backdrop", "Grassland", GrasslandBackdrop());
  WritePicture(gameDir / "Backdrop", "Forest", ForestBackdrop());
  WritePicture(gameDir / "Backdrop", "Cave", CaveBackdrop());
}

}  // namespace demo
