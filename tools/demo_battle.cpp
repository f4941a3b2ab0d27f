// The demo game's battle pictures: monsters ("Monster", any size, index 0 see-through),
// animation cells ("Battle", 480 pixels wide, cells of 96 x 96 in rows of five) and
// the heroes' weapons ("BattleWeapon", 192 x 512: eight rows of three 64 x 64 frames,
// wind-up, strike and follow-through, for a hero facing left).
#include <string>
#include <vector>

#include "tools/demo_assets.h"
#include "tools/demo_canvas.h"

namespace demo {

namespace {

// A point at distance r from (x, y) in direction a (256 to a turn, 0 to the right,
// 64 downwards).
Point Towards(int x, int y, int a, int r) { return {x + Cos256(a) * r / 256, y + Sin256(a) * r / 256}; }

// Each eye is a 3 x 3 white square centred at x ± apart; the 2 x 2 iris fills its lower-left
// corner, so the monster looks to the left.
void Eyes(Canvas& c, int x, int y, int apart, uint8_t iris) {
  for (const int ex : {x - apart, x + apart}) {
    c.Fill({ex - 1, y - 1, 3, 3}, kWhite);
    c.Fill({ex - 1, y, 2, 2}, iris);
  }
}

// ---- Monsters ----

Canvas Slime() {
  // Shapes are painted in order, each over the last; the ink outline of the whole canvas comes
  // last so it stays on top.
  Canvas c(48, 40);
  c.Ball(24, 25, 20, 14, Ramp::Slime, 2, 7);
  c.Polygon({{18, 12}, {30, 12}, {24, 3}}, Shade(Ramp::Slime, 5));
  Eyes(c, 24, 24, 6, kInk);
  c.HLine(20, 27, 31, Shade(Ramp::Slime, 1));
  c.Outline({0, 0, 48, 40}, kInk);
  return c;
}

Canvas Bat() {
  Canvas c(64, 44);
  // side -1 and 1 mirror each wing about x = 32, giving wing roots at x = 24 and x = 40.
  for (const int side : {-1, 1}) {
    const int x = 32 + side * 8;
    c.Polygon({{x, 14}, {32 + side * 30, 6}, {32 + side * 26, 20}, {32 + side * 20, 16}, {32 + side * 16, 28}, {x, 24}},
              Shade(Ramp::Purple, 2));
    c.Line(x, 14, 32 + side * 30, 6, Shade(Ramp::Purple, 4));
  }
  c.Ball(32, 22, 10, 10, Ramp::Purple, 2, 6);
  c.Polygon({{24, 14}, {27, 4}, {30, 13}}, Shade(Ramp::Purple, 3));
  c.Polygon({{34, 13}, {37, 4}, {40, 14}}, Shade(Ramp::Purple, 3));
  c.Fill({27, 20, 3, 2}, Shade(Ramp::Red, 6));
  c.Fill({35, 20, 3, 2}, Shade(Ramp::Red, 6));
  c.Set(29, 27, kWhite), c.Set(35, 27, kWhite);
  c.Outline({0, 0, 64, 44}, kInk);
  return c;
}

Canvas Goblin() {
  Canvas c(56, 72);
  // The legs come first so the tunic drawn next covers their tops.
  c.Fill({18, 56, 6, 14}, Shade(Ramp::Green, 2));
  c.Fill({32, 56, 6, 14}, Shade(Ramp::Green, 2));
  c.Ball(28, 46, 14, 14, Ramp::Brown, 2, 5);  // tunic
  c.ThickLine(14, 40, 6, 22, 2, Shade(Ramp::Green, 3));
  c.ThickLine(6, 22, 4, 6, 3, Shade(Ramp::Wood, 3));  // club
  c.Disc(4, 6, 5, Shade(Ramp::Wood, 4));
  c.ThickLine(42, 40, 48, 52, 2, Shade(Ramp::Green, 3));
  c.Ball(28, 22, 13, 12, Ramp::Green, 2, 6);
  c.Polygon({{15, 20}, {2, 12}, {16, 26}}, Shade(Ramp::Green, 4));
  c.Polygon({{41, 20}, {54, 12}, {40, 26}}, Shade(Ramp::Green, 4));
  Eyes(c, 28, 20, 5, Shade(Ramp::Red, 4));
  c.HLine(23, 33, 28, kInk);
  c.Set(25, 29, kWhite), c.Set(31, 29, kWhite);
  c.Outline({0, 0, 56, 72}, kInk);
  return c;
}

Canvas Wolf() {
  Canvas c(88, 60);
  for (const int x : {22, 30, 58, 66}) c.Fill({x, 38, 5, 18}, Shade(Ramp::Grey, x % 2 ? 2 : 3));
  c.Polygon({{70, 30}, {86, 12}, {84, 22}, {74, 36}}, Shade(Ramp::Grey, 3));  // tail
  c.Ellipse(46, 32, 28, 12, Shade(Ramp::Grey, 4));
  c.Ellipse(46, 27, 24, 6, Shade(Ramp::Grey, 5));
  c.Ball(18, 24, 12, 10, Ramp::Grey, 3, 6);
  c.Polygon({{8, 24}, {0, 30}, {10, 34}}, Shade(Ramp::Grey, 4));  // snout
  c.Polygon({{14, 16}, {16, 4}, {22, 15}}, Shade(Ramp::Grey, 4));
  c.Polygon({{22, 15}, {27, 5}, {29, 17}}, Shade(Ramp::Grey, 3));
  c.Fill({13, 21, 3, 2}, Shade(Ramp::Gold, 7));
  c.Line(2, 31, 9, 31, kWhite);
  c.Outline({0, 0, 88, 60}, kInk);
  return c;
}

Canvas Skeleton() {
  Canvas c(52, 80);
  const uint8_t bone = Shade(Ramp::Bone, 6), shadow = Shade(Ramp::Bone, 3);
  c.ThickLine(20, 52, 17, 77, 1, bone);
  c.ThickLine(32, 52, 35, 77, 1, bone);
  c.Ellipse(26, 52, 9, 3, bone);
  c.VLine(26, 24, 50, bone);
  // Ribs at y = 28, 33, 38 and 43; odd rows are bone and even ones shadow, so they alternate.
  for (int y = 28; y < 46; y += 5) c.HLine(17, 35, y, y % 2 ? bone : shadow);
  c.ThickLine(16, 27, 8, 48, 1, bone);
  c.ThickLine(36, 27, 44, 46, 1, bone);
  c.ThickLine(44, 46, 46, 6, 1, Shade(Ramp::Steel, 5));  // a rusty sword
  c.HLine(40, 50, 40, Shade(Ramp::Gold, 3));
  c.Ball(26, 13, 11, 11, Ramp::Bone, 3, 7);
  c.Fill({19, 11, 5, 5}, kInk);
  c.Fill({29, 11, 5, 5}, kInk);
  c.Set(21, 13, Shade(Ramp::Red, 6)), c.Set(31, 13, Shade(Ramp::Red, 6));
  // Five teeth at x = 20, 23, 26, 29 and 32.
  for (int x = 20; x < 33; x += 3) c.VLine(x, 20, 22, kInk);
  c.Outline({0, 0, 52, 80}, kInk);
  return c;
}

Canvas Dragon() {
  Canvas c(140, 120);
  // Wings behind, then the tail, body, legs, neck and head.
  for (const int side : {0, 1}) {
    // The far wing (side 0) starts at x = 60 and is darker; the near one starts at x = 86 with its
    // tip pulled 10 pixels left.
    const int x = side ? 86 : 60;
    c.Polygon({{x, 50}, {x + 30 - side * 10, 4}, {x + 50, 12}, {x + 44, 40}, {x + 54, 48}, {x + 20, 60}}, Shade(Ramp::Red, 1 + side));
    c.Line(x, 50, x + 30 - side * 10, 4, Shade(Ramp::Red, 4));
  }
  c.ThickLine(100, 86, 124, 100, 5, Shade(Ramp::Red, 3));
  c.ThickLine(124, 100, 136, 84, 3, Shade(Ramp::Red, 3));
  c.Polygon({{132, 84}, {139, 72}, {138, 88}}, Shade(Ramp::Gold, 4));
  c.Ball(78, 78, 32, 24, Ramp::Red, 2, 6);
  c.Ellipse(74, 86, 20, 12, Shade(Ramp::Gold, 5));  // belly
  // Five scale stripes across the belly at y = 78, 82, 86, 90 and 94.
  for (int y = 78; y < 98; y += 4) c.HLine(58, 90, y, Shade(Ramp::Gold, 4));
  c.Fill({56, 96, 10, 20}, Shade(Ramp::Red, 3));
  c.Fill({88, 96, 10, 20}, Shade(Ramp::Red, 2));
  c.ThickLine(56, 66, 34, 38, 7, Shade(Ramp::Red, 4));
  c.Ball(28, 32, 16, 12, Ramp::Red, 3, 7);
  c.Polygon({{14, 32}, {0, 40}, {18, 44}}, Shade(Ramp::Red, 4));  // jaw
  c.Polygon({{30, 22}, {38, 6}, {38, 24}}, Shade(Ramp::Bone, 6));  // horns
  c.Polygon({{22, 22}, {24, 8}, {30, 22}}, Shade(Ramp::Bone, 5));
  c.Fill({22, 28, 5, 3}, Shade(Ramp::Gold, 7));
  c.Set(24, 29, kInk);
  // Three fangs at x = 4, 8 and 12.
  for (int x = 4; x < 16; x += 4) c.Polygon({{x, 38}, {x + 2, 38}, {x + 1, 41}}, kWhite);
  c.Outline({0, 0, 140, 120}, kInk);
  return c;
}

// ---- Battle animation cells: 96 x 96, five to a row ----

using CellArt = void (*)(Canvas& cell, int frame, int frames);

void SlashCell(Canvas& c, int frame, int frames) {
  // The swept arc grows with the frame: with 5 frames, reach is 18 on frame 0 and 50 on frame 4,
  // so the arc spans 54 to 150 angle units from 160.
  const int reach = 40 * (frame + 1) / frames + 10;
  for (int a = 160; a < 160 + reach * 3; a += 2) {
    const int t = a - 160;
    // The inner end shortens as the sweep goes on (length 2 + t / 20), so the streak thickens
    // toward its leading edge; the last frame switches to steel.
    const Point p = Towards(48, 48, a, 36), q = Towards(48, 48, a, 36 - 2 - t / 20);
    c.Line(p.x, p.y, q.x, q.y, frame == frames - 1 ? Shade(Ramp::Steel, 4) : Shade(Ramp::Ice, 7));
  }
}

void HitCell(Canvas& c, int frame, int frames) {
  // Eight spikes an eighth of a turn apart, turning 4 units a frame; r runs from 8 to 32 over 5
  // frames.
  const int r = 8 + frame * 30 / frames;
  const Ramp ramp = Ramp::Gold;
  for (int i = 0; i < 8; ++i) {
    const int a = i * 32 + frame * 4;
    const Point tip = Towards(48, 48, a, r + 8), left = Towards(48, 48, a - 12, r / 2), right = Towards(48, 48, a + 12, r / 2);
    c.Polygon({tip, left, {48, 48}, right}, Shade(ramp, 5));
  }
  c.Disc(48, 48, r / 2, Shade(ramp, 7));
  // On the last frame the spikes' colour becomes clear, leaving only the bright centre.
  if (frame == frames - 1) c.Replace({0, 0, 96, 96}, Shade(ramp, 5), kClear);
}

void FireCell(Canvas& c, int frame, int frames) {
  // A seed per frame makes each frame's flames differ yet come out the same on every run.
  Rng rng(100 + frame);
  // The frame is capped at frames - 3, so with 10 frames the flames stop growing at height 55 from
  // frame 7; the last two frames are also darkened.
  const int height = 20 + 50 * std::min(frame, frames - 3) / frames;
  for (int i = 0; i < 14; ++i) {
    const int x = 48 + rng.Between(-20, 20), y = 80 - rng.Below(height), r = 4 + rng.Below(8);
    c.Ellipse(x, y, r, r + r / 2, Shade(Ramp::Fire, 3 + rng.Below(2)));
  }
  for (int i = 0; i < 8; ++i) {
    const int x = 48 + rng.Between(-12, 12), y = 80 - rng.Below(height / 2 + 1), r = 2 + rng.Below(5);
    c.Ellipse(x, y, r, r + 2, Shade(Ramp::Fire, 6 + rng.Below(2)));
  }
  if (frame >= frames - 2) c.Darken({0, 0, 96, 96}, 2);
}

void HealCell(Canvas& c, int frame, int frames) {
  // One seed for every frame keeps each sparkle's start and speed, so it only rises by frame *
  // speed; (i + frame) % 5 hides each sparkle on one frame in five.
  Rng rng(200);
  for (int i = 0; i < 16; ++i) {
    const int x = rng.Between(16, 80), y0 = rng.Between(40, 90), speed = rng.Between(3, 6);
    const int y = y0 - frame * speed;
    if (y < 4 || (i + frame) % 5 == 0) continue;
    const uint8_t glow = Shade(Ramp::Green, 7), mid = Shade(Ramp::Green, 5);
    c.Set(x, y, glow);
    c.Set(x - 1, y, mid), c.Set(x + 1, y, mid), c.Set(x, y - 1, mid), c.Set(x, y + 1, mid);
  }
  const int r = 10 + frame * 30 / frames;
  c.Ring(48, 56, r, Shade(Ramp::Green, frame < frames / 2 ? 7 : 5));
}

void ThunderCell(Canvas& c, int frame, int frames) {
  // The last frame shows only the glow where the bolt struck.
  if (frame == frames - 1) {
    c.Disc(48, 80, 10, Shade(Ramp::Gold, 7));
    return;
  }
  // frame % 2 picks one of two seeds, so the bolt alternates between two shapes.
  Rng rng(300 + frame % 2);
  int x = 48, y = 0;
  while (y < 84) {
    // y gains at least 8 each step and is capped at 84, so the loop ends at the ground.
    const int nx = 48 + rng.Between(-14, 14), ny = std::min(84, y + rng.Between(8, 16));
    c.ThickLine(x, y, nx, ny, 2, Shade(Ramp::Gold, 5));
    c.Line(x, y, nx, ny, kWhite);
    x = nx, y = ny;
  }
  c.Disc(x, y, 4 + frame * 2, Shade(Ramp::Gold, 7));
}

void IceCell(Canvas& c, int frame, int frames) {
  const int grow = 8 + frame * 30 / frames;
  for (int i = 0; i < 5; ++i) {
    // Spikes stand at x = 28 to 68; the odd ones are 8 shorter, so on frame 0 (grow 8) they have
    // no height and are skipped.
    const int x = 28 + 10 * i, h = grow - (i % 2) * 8;
    if (h <= 0) continue;
    c.Polygon({{x - 5, 84}, {x + 5, 84}, {x, 84 - h}}, Shade(Ramp::Ice, 5));
    c.Line(x, 84 - h, x - 2, 82, Shade(Ramp::Ice, 7));
  }
  if (frame == frames - 1) c.Darken({0, 0, 96, 96}, 2);
}

Canvas AnimationSheet(CellArt art, int frames) {
  // Rows are frames / 5 rounded up: 10 frames make a 480 x 192 sheet, 5 frames one row of 96.
  Canvas sheet(480, 96 * ((frames + 4) / 5));
  for (int f = 0; f < frames; ++f) {
    Canvas cell(96, 96);
    art(cell, f, frames);
    cell.Outline({0, 0, 96, 96}, kInk);
    sheet.Paste(cell, {0, 0, 96, 96}, 96 * (f % 5), 96 * (f / 5), true);
  }
  return sheet;
}

// ---- Weapons: 64 x 64 frames, drawn from the hero's hand ----

// Where the hand is in each frame (matching the battle poses) and which way the weapon
// points: raised behind, swung forward, brought down.
const Point kHands[3] = {{40, 26}, {22, 30}, {24, 40}};
// On the 256-unit circle, 208 points up and a little right (behind a hero facing left), 136 left
// and slightly down, and 96 down and to the left.
const int kAngles[3] = {208, 136, 96};

using WeaponArt = void (*)(Canvas& c, Point hand, int angle);

void Sword(Canvas& c, Point hand, int a) {
  // a ± 64 is across the blade for the guard, and a + 128 points back past the hand for the
  // pommel.
  const Point tip = Towards(hand.x, hand.y, a, 18), guard1 = Towards(hand.x, hand.y, a + 64, 4),
              guard2 = Towards(hand.x, hand.y, a - 64, 4), pommel = Towards(hand.x, hand.y, a + 128, 4);
  c.ThickLine(hand.x, hand.y, tip.x, tip.y, 1, Shade(Ramp::Steel, 5));
  c.Line(hand.x, hand.y, tip.x, tip.y, Shade(Ramp::Steel, 7));
  c.ThickLine(guard1.x, guard1.y, guard2.x, guard2.y, 1, Shade(Ramp::Gold, 5));
  c.Line(hand.x, hand.y, pommel.x, pommel.y, Shade(Ramp::Wood, 3));
}

void Axe(Canvas& c, Point hand, int a) {
  const Point head = Towards(hand.x, hand.y, a, 14), end = Towards(hand.x, hand.y, a + 128, 4);
  c.ThickLine(end.x, end.y, head.x, head.y, 1, Shade(Ramp::Wood, 4));
  // The blade is two triangles fanned from the head between a + 40 and a + 88, on one side of the
  // haft.
  const Point b1 = Towards(head.x, head.y, a + 64, 9), b2 = Towards(head.x, head.y, a + 40, 9), b3 = Towards(head.x, head.y, a, 2);
  c.Polygon({b3, b1, b2}, Shade(Ramp::Steel, 5));
  c.Polygon({b3, Towards(head.x, head.y, a + 88, 9), b1}, Shade(Ramp::Steel, 4));
}

void Spear(Canvas& c, Point hand, int a) {
  const Point tip = Towards(hand.x, hand.y, a, 18), end = Towards(hand.x, hand.y, a + 128, 10);
  c.ThickLine(end.x, end.y, tip.x, tip.y, 0, Shade(Ramp::Wood, 4));
  const Point p1 = Towards(tip.x, tip.y, a, 6), p2 = Towards(tip.x, tip.y, a + 64, 3), p3 = Towards(tip.x, tip.y, a - 64, 3);
  c.Polygon({p1, p2, p3}, Shade(Ramp::Steel, 6));
}

void Staff(Canvas& c, Point hand, int a) {
  const Point top = Towards(hand.x, hand.y, a, 16), end = Towards(hand.x, hand.y, a + 128, 8);
  c.ThickLine(end.x, end.y, top.x, top.y, 1, Shade(Ramp::Wood, 3));
  c.Ball(top.x, top.y, 4, 4, Ramp::Slime, 3, 7);
}

void Bow(Canvas& c, Point hand, int a) {
  // The limbs run across the aim direction with the belly pushed toward it, and the string joins
  // the two tips straight.
  const Point top = Towards(hand.x, hand.y, a - 64, 14), bottom = Towards(hand.x, hand.y, a + 64, 14), belly = Towards(hand.x, hand.y, a, 6);
  c.ThickLine(top.x, top.y, belly.x, belly.y, 0, Shade(Ramp::Wood, 4));
  c.ThickLine(belly.x, belly.y, bottom.x, bottom.y, 0, Shade(Ramp::Wood, 4));
  c.Line(top.x, top.y, bottom.x, bottom.y, Shade(Ramp::Bone, 6));
}

// Projectiles fly left; their three frames only flicker.
void Arrow(Canvas& c, Point, int frame) {
  c.HLine(20, 44, 32, Shade(Ramp::Wood, 5));
  c.Polygon({{16, 32}, {22, 28}, {22, 36}}, Shade(Ramp::Steel, 6));
  // On the middle frame (frame % 3 == 1) the fletching closes in by one pixel, which makes the
  // flicker.
  c.Line(42, 32, 46, 28 + (frame % 3 == 1 ? 1 : 0), Shade(Ramp::Bone, 6));
  c.Line(42, 32, 46, 36 - (frame % 3 == 1 ? 1 : 0), Shade(Ramp::Bone, 6));
}

void Dagger(Canvas& c, Point hand, int a) {
  const Point tip = Towards(hand.x, hand.y, a, 13);
  c.ThickLine(hand.x, hand.y, tip.x, tip.y, 0, Shade(Ramp::Steel, 7));
  const Point g1 = Towards(hand.x, hand.y, a + 64, 3), g2 = Towards(hand.x, hand.y, a - 64, 3);
  c.Line(g1.x, g1.y, g2.x, g2.y, Shade(Ramp::Gold, 5));
}

void FireBolt(Canvas& c, Point, int frame) {
  // Four trailing discs shrink from radius 5 to 2 and darken; (i + frame) % 2 shifts them a pixel
  // to make the flicker.
  for (int i = 0; i < 4; ++i) c.Disc(34 + 5 * i, 32 + ((i + frame) % 2), 5 - i, Shade(Ramp::Fire, 5 - i));
  c.Ball(30, 32, 6, 6, Ramp::Fire, 4, 7);
}

// Row order: sword, axe, spear, staff, bow, arrow (projectile), dagger, fire bolt
// (projectile).
struct WeaponRow {
  WeaponArt art;
  bool projectile;  // drawn without a hand; the third argument is the frame
};
const WeaponRow kWeapons[8] = {{Sword, false}, {Axe, false},    {Spear, false},  {Staff, false},
                               {Bow, false},   {Arrow, true},   {Dagger, false}, {FireBolt, true}};

Canvas WeaponSheet() {
  Canvas sheet(192, 64 * 8);
  for (int row = 0; row < 8; ++row)
    for (int frame = 0; frame < 3; ++frame) {
      Canvas cell(64, 64);
      // Projectile rows get the frame number in place of an angle, and they ignore the hand.
      kWeapons[row].art(cell, kHands[frame], kWeapons[row].projectile ? frame : kAngles[frame]);
      cell.Outline({0, 0, 64, 64}, kInk);
      sheet.Paste(cell, {0, 0, 64, 64}, 64 * frame, 64 * row, true);
    }
  return sheet;
}

}  // namespace

// Fire and Heal have 10 frames and so take two rows of cells; the other animations take one.
void WriteDemoBattle(const std::filesystem::path& gameDir) {
  const auto monsters = gameDir / "Monster";
  WritePicture(monsters, "Slime", Slime());
  WritePicture(monsters, "Bat", Bat());
  WritePicture(monsters, "Goblin", Goblin());
  WritePicture(monsters, "Wolf", Wolf());
  WritePicture(monsters, "Skeleton", Skeleton());
  WritePicture(monsters, "Dragon", Dragon());
  const auto cells = gameDir / "Battle";
  WritePicture(cells, "Slash", AnimationSheet(SlashCell, 5));
  WritePicture(cells, "Hit", AnimationSheet(HitCell, 5));
  WritePicture(cells, "Fire", AnimationSheet(FireCell, 10));
  WritePicture(cells, "Heal", AnimationSheet(HealCell, 10));
  WritePicture(cells, "Thunder", AnimationSheet(ThunderCell, 5));
  WritePicture(cells, "Ice", AnimationSheet(IceCell, 5));
  WritePicture(gameDir / "BattleWeapon", "Weapons", WeaponSheet());
}

}  // namespace demo
