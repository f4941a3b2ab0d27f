// The demo game's people: walking sheets ("CharSet", 288 x 256, eight characters of
// three frames by four facings of 24 x 32), faces ("FaceSet", 192 x 192, sixteen cells
// of 48 x 48) and the heroes' battle poses ("BattleCharSet", 144 x 576: twelve rows of
// three 48 x 48 frames, row n holding pose n: idle, right hand, left hand, skill, dead,
// damage, bad status, defend, walking left, walking right, victory, item).
//
// Everyone is drawn from a Look: colours and a hair style. The walking frames face up,
// right and down; left is right mirrored.
#include <array>
#include <string>

#include "tools/demo_assets.h"
#include "tools/demo_canvas.h"

namespace demo {

namespace {

// Head and Face both switch on this; Short, Spiky, Long and Bun share one branch there, with Spiky
// adding spikes, Bun adding a knot on top and Long also painting a hair block behind the head
// before the skin is drawn.
enum class Hair { Short, Spiky, Long, Bald, Hood, Helmet, Hat, Bun };

// Holds everything needed to draw one person. The same Look drives that person's walking frames,
// face and, for the first four heroes, the battle poses, so changing a field changes all of those
// pictures at once.
struct Look {
  Ramp skin, hair, top, legs, accent;
  Hair style;
  // With this set, WalkFrame skips Legs and draws only two shoe stubs, and Body adds a flared
  // skirt polygon from the waist down to row 30.
  bool robe;   // a long robe or dress hides the legs
  // Drawn as a triangle in hair shade 6 on walking frames facing down or right and on the face;
  // the back view never shows it.
  bool beard;
  // Shown behind the torso from the back, as a flap on the back edge in the side view, and as a
  // collar ellipse on the face.
  bool cape;
};

// The party, then the castle's people ("Heroes"); the townsfolk ("People").
const Look kHeroes[8] = {
    {Ramp::Skin, Ramp::Hair, Ramp::Blue, Ramp::Brown, Ramp::Red, Hair::Spiky, false, false, true},      // swordsman
    {Ramp::Skin, Ramp::Bone, Ramp::Purple, Ramp::Purple, Ramp::Purple, Hair::Hood, true, false, false}, // mage
    {Ramp::Skin, Ramp::Orange, Ramp::Green, Ramp::Tan, Ramp::Green, Hair::Long, false, false, false},   // archer
    {Ramp::Skin, Ramp::Hair, Ramp::Steel, Ramp::Blue, Ramp::Steel, Hair::Helmet, false, false, true},   // knight
    {Ramp::Skin, Ramp::Bone, Ramp::Red, Ramp::Red, Ramp::Gold, Hair::Bald, true, true, true},           // king
    {Ramp::Skin, Ramp::Gold, Ramp::Pink, Ramp::Pink, Ramp::Gold, Hair::Long, true, false, false},       // queen
    {Ramp::Skin, Ramp::Hair, Ramp::Red, Ramp::Grey, Ramp::Steel, Hair::Helmet, false, false, false},    // soldier
    {Ramp::Skin, Ramp::Grey, Ramp::Teal, Ramp::Teal, Ramp::Teal, Hair::Hood, true, true, false},        // sage
};
// Painted into the "People" walking sheet and face set; only kHeroes entries get battle sheets.
const Look kTownsfolk[8] = {
    {Ramp::Skin, Ramp::Grey, Ramp::Brown, Ramp::Brown, Ramp::Brown, Hair::Bald, true, true, false},     // old man
    {Ramp::Skin, Ramp::Gold, Ramp::Pink, Ramp::Pink, Ramp::Pink, Hair::Long, true, false, false},       // woman
    {Ramp::Skin, Ramp::Hair, Ramp::Green, Ramp::Blue, Ramp::Green, Hair::Short, false, false, false},   // boy
    {Ramp::Skin, Ramp::Brown, Ramp::Teal, Ramp::Teal, Ramp::Teal, Hair::Bun, true, false, false},       // girl
    {Ramp::Skin, Ramp::Hair, Ramp::Orange, Ramp::Brown, Ramp::Wood, Hair::Hat, false, false, false},    // merchant
    {Ramp::Skin, Ramp::Hair, Ramp::Blue, Ramp::Grey, Ramp::Steel, Hair::Helmet, false, false, false},   // guard
    {Ramp::Skin, Ramp::Hair, Ramp::Bone, Ramp::Brown, Ramp::Bone, Hair::Short, false, true, false},     // innkeeper
    {Ramp::Skin, Ramp::Gold, Ramp::Bone, Ramp::Bone, Ramp::Gold, Hair::Hood, true, false, false},       // priest
};

// The values are the sheet rows: PaintCharacter draws facing f at y = f * 32 inside a character's
// block, so this order is the row order up, right, down, left.
enum Facing { kUp = 0, kRight = 1, kDown = 2, kLeft = 3 };

// ---- One walking frame, 24 x 32, feet at the bottom ----

void Legs(Canvas& c, const Look& look, Facing facing, int step) {
  // Legs use shade 3 of the look's leg ramp; shoes are always brown shade 1, whatever the look.
  const uint8_t leg = Shade(look.legs, 3), shoe = Shade(Ramp::Brown, 1);
  // In the side view the legs scissor around x 11 to 12. Step -1 puts the front leg at x 10 and
  // the back leg at x 13; step +1 puts them at 14 and 9. The back leg is drawn first and one shade
  // darker so the front leg overlaps it.
  if (facing == kRight) {
    const int front = 12 + 2 * step, back = 11 - 2 * step;
    c.Fill({back, 24, 2, 6}, Shift(leg, -1));
    c.Fill({back, 29, 3, 2}, shoe);
    c.Fill({front, 24, 2, 6}, leg);
    c.Fill({front, 29, 3, 2}, shoe);
    return;
  }
  // From the front or back, the stepping side's leg is one pixel shorter and its shoe one pixel
  // higher: step -1 raises the left foot (x 8 to 10), step +1 the right (x 13 to 15).
  const int left = step < 0 ? 1 : 0, right = step > 0 ? 1 : 0;
  c.Fill({9, 24, 2, 6 - left}, leg);
  c.Fill({13, 24, 2, 6 - right}, leg);
  c.Fill({8, 29 - left, 3, 2}, shoe);
  c.Fill({13, 29 - right, 3, 2}, shoe);
}

// The torso top is at y = 16 - lift, the same lift Head uses, so head and body rise together by
// one pixel on stride frames.
void Body(Canvas& c, const Look& look, Facing facing, int step, int lift) {
  const uint8_t top = Shade(look.top, 4), dark = Shade(look.top, 2), light = Shade(look.top, 5);
  const int y = 16 - lift;
  // The back-view cape is painted before the torso, so only its edges (x 7 and 16) and the part
  // below the torso stay visible.
  if (look.cape && facing == kUp) c.Fill({7, y + 1, 10, 11}, Shade(look.accent, 3));
  if (facing == kRight) {
    c.Fill({9, y, 7, 9}, top);
    c.VLine(9, y, y + 8, dark);
    if (look.robe) c.Polygon({{8, y + 6}, {16, y + 6}, {17, 30}, {7, 30}}, top);
    if (look.cape) c.Polygon({{8, y}, {10, y}, {9, y + 12}, {6, y + 12}}, Shade(look.accent, 3));
    c.Fill({11 + step, y + 1, 3, 7}, light);  // the near arm swings with the stride
    // The hand moves twice as far as the arm: step +1 puts the arm at x 12 and the hand at x 13.
    c.Fill({11 + 2 * step, y + 7, 3, 2}, Shade(look.skin, 4));
    return;
  }
  c.Fill({8, y, 8, 9}, top);
  c.HLine(9, 14, y, light);
  if (look.robe) c.Polygon({{8, y + 6}, {16, y + 6}, {18, 30}, {6, 30}}, top);
  // The arm on the same side as the raised foot drops one pixel, with its hand below it at y + 7.
  c.Fill({6, y + 1 + (step < 0 ? 1 : 0), 2, 7}, dark);
  c.Fill({16, y + 1 + (step > 0 ? 1 : 0), 2, 7}, dark);
  c.Fill({6, y + 7 + (step < 0 ? 1 : 0), 2, 2}, Shade(look.skin, 4));
  c.Fill({16, y + 7 + (step > 0 ? 1 : 0), 2, 2}, Shade(look.skin, 4));
  if (facing == kDown) c.HLine(8, 15, y + 6, Shade(look.legs, 2));  // belt
}

// The head is a radius-6 skin disc centred at (12, 10 - lift). Everything after it is painted on
// top, and the features come last so hair, hood or helmet never cover them.
void Head(Canvas& c, const Look& look, Facing facing, int lift) {
  const int cx = 12, cy = 10 - lift;
  const uint8_t skin = Shade(look.skin, 4), hair = Shade(look.hair, 4), hairLight = Shade(look.hair, 6);
  const uint8_t accent = Shade(look.accent, 4);
  // Long hair goes down before the skin disc, so it shows only around and below the face: 7 pixels
  // wide behind the head in the side view, 12 wide otherwise, 10 tall from the head's centre.
  if (look.style == Hair::Long) c.Fill({facing == kRight ? 6 : 6, cy, facing == kRight ? 7 : 12, 10}, hair);
  c.Ellipse(cx, cy, 6, 6, skin);
  // From behind, a second, lower hair or helmet ellipse covers where the face would be, and no
  // features are drawn.
  const bool back = facing == kUp;
  switch (look.style) {
    case Hair::Short:
    case Hair::Spiky:
    case Hair::Long:
    case Hair::Bun:
      c.Ellipse(cx, cy - 2, 6, 4, hair);
      if (back) c.Ellipse(cx, cy + 1, 6, 4, hair);
      // In the side view the hair covers the back of the head (x 6 to 10), leaving the face on the
      // right.
      if (facing == kRight) c.Fill({6, cy - 2, 5, 7}, hair);
      if (facing == kDown) c.Fill({6, cy - 1, 2, 5}, hair), c.Fill({16, cy - 1, 2, 5}, hair);
      c.HLine(cx - 3, cx + 1, cy - 5, hairLight);
      // Three spikes at cx - 4, cx and cx + 4, each rising from cy - 4 up to cy - 9.
      if (look.style == Hair::Spiky)
        for (int i = -4; i <= 4; i += 4) c.Polygon({{cx + i - 2, cy - 4}, {cx + i + 1, cy - 9}, {cx + i + 2, cy - 4}}, hair);
      if (look.style == Hair::Bun) c.Disc(cx, cy - 7, 2, hair);
      break;
    case Hair::Bald:
      c.HLine(cx - 2, cx + 1, cy - 4, Shade(look.skin, 6));
      // Bald heads keep a fringe of hair at the sides, on both sides from the front or back and
      // only at the back edge in the side view.
      if (facing != kRight) c.Fill({6, cy, 2, 3}, hair), c.Fill({16, cy, 2, 3}, hair);
      if (facing == kRight) c.Fill({6, cy, 3, 3}, hair);
      break;
    case Hair::Hood:
      // The hood is a radius-7 ellipse over the whole head; the face is then cut back out of it as
      // a skin ellipse, centred from the front and shifted 3 pixels right in the side view.
      c.Ellipse(cx, cy, 7, 7, accent);
      c.HLine(cx - 3, cx + 2, cy - 6, Shade(look.accent, 6));
      if (facing == kDown) c.Ellipse(cx, cy + 1, 4, 4, skin);
      if (facing == kRight) c.Ellipse(cx + 3, cy + 1, 3, 4, skin);
      break;
    case Hair::Helmet:
      c.Ellipse(cx, cy - 2, 7, 5, accent);
      c.HLine(cx - 7, cx + 7, cy + 1, Shade(look.accent, 2));
      c.HLine(cx - 3, cx + 1, cy - 6, Shade(look.accent, 7));
      if (back) c.Ellipse(cx, cy + 1, 6, 4, accent);
      break;
    case Hair::Hat:
      c.Ellipse(cx, cy - 2, 6, 4, hair);
      // The hat is drawn over a hair cap: a wide brim ellipse (radius 9), a crown rectangle above
      // it and a dark band across the crown.
      c.Ellipse(cx, cy - 3, 9, 2, accent);
      c.Fill({cx - 4, cy - 8, 9, 5}, accent);
      c.HLine(cx - 4, cx + 4, cy - 4, Shade(look.accent, 1));
      break;
  }
  if (facing == kDown) {
    c.Fill({cx - 3, cy + 1, 1, 2}, kInk);
    c.Fill({cx + 2, cy + 1, 1, 2}, kInk);
    if (look.beard) c.Polygon({{cx - 4, cy + 3}, {cx + 4, cy + 3}, {cx, cy + 8}}, Shade(look.hair, 6));
  } else if (facing == kRight) {
    c.Fill({cx + 3, cy + 1, 1, 2}, kInk);
    // (cx + 6, cy + 2) lies just outside the radius-6 head disc, so this one pixel juts out as a
    // profile nose.
    c.Set(cx + 6, cy + 2, skin);  // the nose
    if (look.beard) c.Polygon({{cx + 1, cy + 3}, {cx + 6, cy + 3}, {cx + 3, cy + 8}}, Shade(look.hair, 6));
  }
}

// Column 0, 1, 2 of a walking frame: stride to one side, standing, stride to the other.
Canvas WalkFrame(const Look& look, Facing facing, int column) {
  // Left frames are drawn as right frames and mirrored at the end, so left and right always match
  // pixel for pixel. Legs or shoes go down first, then the body, then the head, each overlapping
  // the last.
  Canvas c(24, 32);
  const Facing drawn = facing == kLeft ? kRight : facing;
  // Column 0, 1 and 2 give step -1, 0 and +1. The two stride columns get lift 1, which raises the
  // head and torso by one pixel.
  const int step = column - 1, lift = column == 1 ? 0 : 1;
  if (!look.robe) Legs(c, look, drawn, step);
  if (look.robe) c.Fill({9, 28, 2, 3}, Shade(Ramp::Brown, 1)), c.Fill({13, 28, 2, 3}, Shade(Ramp::Brown, 1));
  Body(c, look, drawn, drawn == kRight ? step : step, lift);
  Head(c, look, drawn, lift);
  // Outlined before mirroring, so the left frame carries the right frame's outline mirrored.
  c.Outline({0, 0, 24, 32}, kInk);
  if (facing == kLeft) c.MirrorX({0, 0, 24, 32});
  return c;
}

// Characters sit four to a row in blocks of 72 x 128 (three 24-wide columns by four 32-tall
// facings). Index 5, for example, starts at (72, 128).
void PaintCharacter(Canvas& sheet, int index, const Look& look) {
  const int bx = (index % 4) * 72, by = (index / 4) * 128;
  for (int facing = 0; facing < 4; ++facing)
    for (int column = 0; column < 3; ++column) {
      const Canvas frame = WalkFrame(look, static_cast<Facing>(facing), column);
      sheet.Paste(frame, {0, 0, 24, 32}, bx + 24 * column, by + 32 * facing, true);
    }
}

// Eight looks fill the 4 x 2 grid of blocks, which exactly covers the 288 x 256 sheet.
Canvas PeopleSheet(const Look (&looks)[8]) {
  Canvas sheet(288, 256);
  for (int i = 0; i < 8; ++i) PaintCharacter(sheet, i, looks[i]);
  return sheet;
}

// ---- Faces, 48 x 48 ----

Canvas Face(const Look& look) {
  // Drawn back to front: long hair behind, shoulders, neck, head, the hair style, then the
  // features on top.
  Canvas c(48, 48);
  const uint8_t hair = Shade(look.hair, 4), accent = Shade(look.accent, 4);
  if (look.style == Hair::Long) c.Fill({9, 16, 30, 28}, hair);
  // The shoulders are centred on the bottom edge (y 48), so only their upper half shows.
  c.Ellipse(24, 48, 18, 10, Shade(look.top, 4));
  c.Ellipse(24, 47, 14, 6, Shade(look.top, 5));
  if (look.cape) c.Ellipse(24, 48, 20, 6, Shade(look.accent, 3)), c.Ellipse(24, 49, 12, 6, Shade(look.top, 4));
  c.Fill({20, 32, 8, 8}, Shade(look.skin, 3));
  c.Ball(24, 23, 12, 13, look.skin, 3, 6);
  switch (look.style) {
    case Hair::Short:
    case Hair::Spiky:
    case Hair::Long:
    case Hair::Bun:
      c.Ellipse(24, 14, 13, 8, hair);
      c.Fill({11, 14, 4, 12}, hair);
      c.Fill({33, 14, 4, 12}, hair);
      c.Polygon({{14, 18}, {22, 12}, {20, 20}}, hair);
      c.Line(18, 9, 28, 8, Shade(look.hair, 6));
      if (look.style == Hair::Spiky)
        for (int i = -8; i <= 8; i += 8) c.Polygon({{24 + i - 5, 10}, {24 + i + 2, 0}, {24 + i + 5, 10}}, hair);
      if (look.style == Hair::Bun) c.Disc(24, 5, 5, hair);
      break;
    case Hair::Bald:
      c.Fill({11, 18, 3, 8}, hair);
      c.Fill({34, 18, 3, 8}, hair);
      break;
    case Hair::Hood:
      // The hood ellipse covers the head drawn above, so a slightly smaller face ball is painted
      // again inside it.
      c.Ellipse(24, 20, 17, 18, accent);
      c.Ball(24, 25, 11, 12, look.skin, 3, 6);
      c.Line(16, 6, 30, 5, Shade(look.accent, 6));
      break;
    case Hair::Helmet:
      c.Ellipse(24, 14, 15, 10, accent);
      c.Fill({9, 14, 30, 4}, Shade(look.accent, 2));
      c.Fill({22, 14, 4, 9}, Shade(look.accent, 3));
      c.Line(17, 7, 27, 6, Shade(look.accent, 7));
      break;
    case Hair::Hat:
      c.Ellipse(24, 14, 13, 7, hair);
      c.Ellipse(24, 12, 21, 4, accent);
      c.Fill({14, 1, 21, 11}, accent);
      c.HLine(14, 34, 9, Shade(look.accent, 1));
      break;
  }
  // Eyes, brows, nose and mouth.
  for (const int ex : {18, 28}) {
    c.Fill({ex, 23, 3, 4}, kWhite);
    c.Fill({ex + 1, 24, 2, 3}, kInk);
    c.HLine(ex - 1, ex + 3, 21, Shift(hair, -1));
  }
  c.Set(24, 29, Shade(look.skin, 2));
  c.HLine(22, 26, 33, Shade(Ramp::Red, 3));
  // The beard triangle reaches row 44 and covers the red mouth, so the mouth line is drawn again
  // in a darker hair shade on top of it.
  if (look.beard) c.Polygon({{13, 29}, {35, 29}, {24, 44}}, Shade(look.hair, 6)), c.HLine(21, 27, 33, Shade(look.hair, 3));
  c.Outline({0, 0, 48, 48}, kInk);
  return c;
}

// Eight 48 x 48 faces fill the top two rows of the 4 x 4 grid: face i goes to ((i % 4) * 48, (i /
// 4) * 48), and y 96 to 191 stays blank.
Canvas FaceSheet(const Look (&looks)[8]) {
  Canvas sheet(192, 192);
  for (int i = 0; i < 8; ++i) sheet.Paste(Face(looks[i]), {0, 0, 48, 48}, (i % 4) * 48, (i / 4) * 48, true);
  return sheet;
}

// ---- Battle poses: 48 x 48 frames, the hero facing left towards the monsters ----

enum Pose { kIdle, kRightHand, kLeftHand, kSkill, kDead, kDamage, kBadStatus, kDefend, kWalkLeft, kWalkRight,
            // kPoseCount is 12. It sets the battle sheet's height (576) and the loop over rows, so
            // the enum order is the row order.
            kVictoryPose, kItem, kPoseCount };

// The walking figure sits in the middle of the cell with its feet 4 pixels above the
// bottom; poses move it, add an arm, a shield or sparkles.
void PlaceFigure(Canvas& cell, const Canvas& figure, int dx, int dy) {
  // The 24 x 32 figure lands at x 12 to 35, centred in the 48-wide cell, with its bottom row at
  // 43.
  cell.Paste(figure, {0, 0, 24, 32}, 12 + dx, 12 + dy, true);
}

// The arm is a thick line in the light top shade from shoulder to hand, ending in a skin-coloured
// disc for the hand.
void Arm(Canvas& cell, const Look& look, int x0, int y0, int x1, int y1) {
  cell.ThickLine(x0, y0, x1, y1, 1, Shade(look.top, 5));
  cell.Disc(x1, y1, 1, Shade(look.skin, 4));
}

// Five plus-shaped sparkles circle (24, 22), spaced 51/256 of a turn apart. Each frame turns them
// a further 20/256 and cycles each one's radius through 14, 17 and 20. With Cos256(0) at full
// scale 256 and Sin256(0) at 0, sparkle 0 of frame 0 sits at (38, 22).
void Sparkles(Canvas& cell, int frame, Ramp ramp) {
  for (int i = 0; i < 5; ++i) {
    const int a = i * 51 + frame * 20, r = 14 + (i + frame) % 3 * 3;
    const int x = 24 + Cos256(a) * r / 256, y = 22 + Sin256(a) * r / 256;
    cell.Set(x, y, Shade(ramp, 7));
    cell.Set(x - 1, y, Shade(ramp, 5));
    cell.Set(x + 1, y, Shade(ramp, 5));
    cell.Set(x, y - 1, Shade(ramp, 5));
    cell.Set(x, y + 1, Shade(ramp, 5));
  }
}

Canvas PoseFrame(const Look& look, int pose, int frame) {
  Canvas cell(48, 48);
  // left is the standing left-facing figure; step is a stride frame, column 0 in frame 1 and
  // column 2 in frames 0 and 2.
  const Canvas left = WalkFrame(look, kLeft, 1), step = WalkFrame(look, kLeft, frame == 1 ? 0 : 2);
  switch (pose) {
    // Only the middle frame sinks one pixel, giving a breathing bob.
    case kIdle: PlaceFigure(cell, left, 0, frame == 1 ? 1 : 0); break;
    case kRightHand:
    case kLeftHand: {
      // Wind up, strike, follow through.
      const int lean = frame == 0 ? 2 : -2;
      PlaceFigure(cell, frame == 0 ? left : step, lean, 0);
      const int hx = 24 + lean, hy = 30;
      const Point hands[3] = {{hx + 8, hy - 12}, {hx - 10, hy - 8}, {hx - 8, hy + 2}};
      Arm(cell, look, hx, hy - 2, hands[frame].x, hands[frame].y);
      break;
    }
    case kSkill:
      PlaceFigure(cell, left, 0, 0);
      // Both arms rise one pixel per frame, and the hands meet above the head.
      Arm(cell, look, 22, 28, 18, 16 - frame);
      Arm(cell, look, 26, 28, 30, 16 - frame);
      Sparkles(cell, frame, Ramp::Gold);
      break;
    case kDead: {
      // The figure on its back: the frame turned a quarter, lying on the ground.
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 24; ++x) cell.Set(8 + y, 44 - 24 + x - 1, left.At(x, 31 - y));
      cell.Darken({0, 0, 48, 48}, 1);
      break;
    }
    case kDamage: {
      // The figure is knocked back 3, 4 and 5 pixels to the right. Darken gets -2 on the middle
      // frame and 0 on the others.
      PlaceFigure(cell, left, 3 + frame, 0);
      cell.Darken({0, 0, 48, 48}, frame == 1 ? -2 : 0);
      break;
    }
    case kBadStatus:
      PlaceFigure(cell, left, 0, 2);
      cell.Darken({0, 0, 48, 48}, 1);
      // Three small rings hover over the head at x 20, 24 and 28, each bobbing through heights 8
      // to 10 as the frame advances.
      for (int i = 0; i < 3; ++i) cell.Ring(20 + 4 * i, 8 + ((i + frame) % 3), 1, Shade(Ramp::Purple, 6));
      break;
    case kDefend:
      // Shifted 2 right and 3 down into a crouch, with the shield at (16, 30) in front towards the
      // monsters. The radius-9 ring appears only in frame 1; the other frames draw it with radius
      // 0.
      PlaceFigure(cell, left, 2, 3);
      cell.Ellipse(16, 30, 5, 8, Shade(Ramp::Steel, 4));
      cell.Ellipse(15, 28, 2, 4, Shade(Ramp::Steel, 6));
      cell.Ring(16, 30, frame == 1 ? 9 : 0, Shade(Ramp::Sky, 7));
      break;
    case kWalkLeft: PlaceFigure(cell, WalkFrame(look, kLeft, frame), 0, 0); break;
    case kWalkRight: PlaceFigure(cell, WalkFrame(look, kRight, frame), 0, 0); break;
    case kVictoryPose:
      // Faces the viewer. The shoulder is at y 28, and the hand rises to y 22, 18 and then 12; in
      // frame 2 the whole figure also jumps 2 pixels.
      PlaceFigure(cell, WalkFrame(look, kDown, 1), 0, frame == 2 ? -2 : 0);
      Arm(cell, look, 29, 28 - (frame == 2 ? 2 : 0), 33, 14 + 4 * (2 - frame) - (frame == 2 ? 2 : 0));
      break;
    case kItem:
      PlaceFigure(cell, left, 0, 0);
      // The hand reaches left to (16, 26 - frame), holding a red bottle with a bone-coloured
      // stopper above it, and both rise one pixel per frame.
      Arm(cell, look, 24, 28, 16, 26 - frame);
      cell.Fill({13, 19 - frame, 4, 5}, Shade(Ramp::Red, 5));
      cell.Fill({14, 17 - frame, 2, 2}, Shade(Ramp::Bone, 6));
      break;
  }
  cell.Outline({0, 0, 48, 48}, kInk);
  return cell;
}

Canvas BattlerSheet(const Look& look) {
  // 48 * 12 = 576 rows: one row of three 48-wide frames per pose.
  Canvas sheet(144, 48 * kPoseCount);
  for (int pose = 0; pose < kPoseCount; ++pose)
    for (int frame = 0; frame < 3; ++frame) sheet.Paste(PoseFrame(look, pose, frame), {0, 0, 48, 48}, 48 * frame, 48 * pose, true);
  return sheet;
}

// ---- Objects and vehicles ----

// The facing picks the state: up closed, right opening, down open, left open.
void ChestFrames(Canvas& sheet, int bx, int by) {
  for (int state = 0; state < 4; ++state) {
    Canvas f(24, 32);
    // Rows 2 and 3 both draw the fully open chest. Each state is pasted into all three columns, so
    // a row does not animate.
    const int open = std::min(state, 2);
    f.Fill({3, 16, 18, 12}, Shade(Ramp::Wood, 3));
    f.HLine(3, 20, 16, Shade(Ramp::Gold, 5));
    if (open == 0) f.Fill({3, 10, 18, 7}, Shade(Ramp::Wood, 5));
    if (open == 1) f.Fill({3, 8, 18, 6}, Shade(Ramp::Wood, 5)), f.Fill({4, 14, 16, 2}, kBlack);
    if (open == 2) f.Fill({3, 5, 18, 6}, Shade(Ramp::Wood, 4)), f.Fill({4, 11, 16, 5}, kBlack);
    // When closed, the gold bands run up over the lid; once open they start at the body top, y 16.
    f.VLine(5, open == 0 ? 10 : 16, 27, Shade(Ramp::Gold, 4));
    f.VLine(18, open == 0 ? 10 : 16, 27, Shade(Ramp::Gold, 4));
    f.Fill({11, 15, 3, 4}, Shade(Ramp::Gold, 7));
    f.Outline({0, 0, 24, 32}, kInk);
    for (int column = 0; column < 3; ++column) sheet.Paste(f, {0, 0, 24, 32}, bx + 24 * column, by + 32 * state, true);
  }
}

void DoorFrames(Canvas& sheet, int bx, int by) {
  for (int state = 0; state < 4; ++state) {
    Canvas f(24, 32);
    f.Fill({2, 4, 20, 28}, kBlack);
    // The panel is 20, 14, 8 and then 2 pixels wide for rows 0 to 3, uncovering the black doorway
    // a step at a time. Plank lines fall every 5 pixels from x 6, and the knob is drawn only on
    // the two widest panels.
    const int width = 20 - std::min(state, 3) * 6;
    if (width > 0) {
      f.Fill({2, 4, width, 28}, Shade(Ramp::Wood, 4));
      for (int x = 2 + 4; x < 2 + width; x += 5) f.VLine(x, 4, 31, Shade(Ramp::Wood, 2));
      if (width > 10) f.Disc(2 + width - 4, 19, 1, Shade(Ramp::Gold, 6));
    }
    // The stone frame is drawn last, over the panel's edges.
    f.Box({1, 3, 22, 29}, Shade(Ramp::Stone, 3));
    for (int column = 0; column < 3; ++column) sheet.Paste(f, {0, 0, 24, 32}, bx + 24 * column, by + 32 * state, true);
  }
}

// A glowing crystal that turns: the save point.
void CrystalFrames(Canvas& sheet, int bx, int by) {
  for (int column = 0; column < 3; ++column) {
    Canvas f(24, 32);
    // Column 0, 1 and 2 give half-widths 3, 5 and 7, and the middle column sits one pixel higher.
    // The same frame is pasted into all four facing rows.
    const int w = 3 + column * 2, y = 6 - (column == 1 ? 1 : 0);
    f.Ellipse(12, 28, 6, 2, Shade(Ramp::Slime, 2));
    // The whole gem is drawn first, then its upper-right facet is painted over it in a lighter
    // shade.
    f.Polygon({{12, y}, {12 + w, y + 9}, {12, y + 18}, {12 - w, y + 9}}, Shade(Ramp::Slime, 5));
    f.Polygon({{12, y}, {12 + w, y + 9}, {12, y + 9}}, Shade(Ramp::Slime, 7));
    f.Outline({0, 0, 24, 32}, kInk);
    for (int facing = 0; facing < 4; ++facing) sheet.Paste(f, {0, 0, 24, 32}, bx + 24 * column, by + 32 * facing, true);
  }
}

void SlimeFrames(Canvas& sheet, int bx, int by) {
  for (int facing = 0; facing < 4; ++facing)
    for (int column = 0; column < 3; ++column) {
      Canvas f(24, 32);
      // The side columns are squashed one pixel wider and flatter and sit one pixel lower than the
      // middle column's rounder ball.
      const int squash = column == 1 ? 0 : 1;
      f.Ball(12, 24 + squash, 8 + squash, 6 - squash, Ramp::Slime, 2, 7);
      if (facing != kUp) {
        // The eyes slide 3 pixels towards the facing direction; from behind (kUp) no eyes are
        // drawn.
        const int shift = facing == kRight ? 3 : facing == kLeft ? -3 : 0;
        f.Fill({9 + shift, 22, 2, 3}, kInk);
        f.Fill({14 + shift, 22, 2, 3}, kInk);
      }
      f.Outline({0, 0, 24, 32}, kInk);
      sheet.Paste(f, {0, 0, 24, 32}, bx + 24 * column, by + 32 * facing, true);
    }
}

// The four objects fill the top row of 72 x 128 blocks at x 0, 72, 144 and 216; y 128 to 255 stays
// empty.
Canvas ObjectSheet() {
  Canvas sheet(288, 256);
  ChestFrames(sheet, 0, 0);
  DoorFrames(sheet, 72, 0);
  CrystalFrames(sheet, 144, 0);
  SlimeFrames(sheet, 216, 0);
  return sheet;
}

// Vehicles face like walkers; the three frames rock them on the waves or turn the
// propeller.
Canvas BoatFrame(Facing facing, int column) {
  Canvas f(24, 32);
  // Only the middle column is drawn one pixel lower, so the three frames rock the boat on the
  // water.
  const int bob = column == 1 ? 1 : 0;
  if (facing == kUp || facing == kDown) {
    f.Ellipse(12, 20 + bob, 6, 10, Shade(Ramp::Wood, 3));
    f.Ellipse(12, 20 + bob, 4, 8, Shade(Ramp::Wood, 1));
    f.HLine(4, 19, 20 + bob, Shade(Ramp::Wood, 5));
  } else {
    f.Polygon({{1, 20 + bob}, {22, 20 + bob}, {19, 27 + bob}, {4, 27 + bob}}, Shade(Ramp::Wood, 3));
    f.HLine(1, 22, 20 + bob, Shade(Ramp::Wood, 5));
    // A slanted line over the side of the hull, in the hull's light wood shade.
    f.Line(8, 18 + bob, 4, 29 + bob, Shade(Ramp::Wood, 5));
  }
  f.Outline({0, 0, 24, 32}, kInk);
  if (facing == kLeft) f.MirrorX({0, 0, 24, 32});
  return f;
}

Canvas ShipFrame(Facing facing, int column) {
  Canvas f(24, 32);
  const int bob = column == 1 ? 1 : 0;
  if (facing == kUp || facing == kDown) {
    f.Ellipse(12, 22 + bob, 8, 9, Shade(Ramp::Wood, 3));
    f.Fill({11, 3 + bob, 2, 20}, Shade(Ramp::Wood, 1));
    // The sail is one shade brighter from the front, which also shows a red emblem.
    f.Fill({4, 6 + bob, 16, 10}, Shade(Ramp::Bone, facing == kDown ? 6 : 5));
    f.HLine(4, 19, 6 + bob, Shade(Ramp::Wood, 2));
    if (facing == kDown) f.Disc(12, 11 + bob, 2, Shade(Ramp::Red, 4));
  } else {
    f.Polygon({{0, 20 + bob}, {23, 18 + bob}, {20, 29 + bob}, {3, 29 + bob}}, Shade(Ramp::Wood, 3));
    f.HLine(1, 22, 21 + bob, Shade(Ramp::Wood, 5));
    f.Fill({11, 2 + bob, 2, 18}, Shade(Ramp::Wood, 1));
    f.Polygon({{13, 3 + bob}, {21, 11 + bob}, {13, 17 + bob}}, Shade(Ramp::Bone, 6));
    f.Polygon({{10, 4 + bob}, {4, 16 + bob}, {10, 16 + bob}}, Shade(Ramp::Bone, 5));
  }
  f.Outline({0, 0, 24, 32}, kInk);
  if (facing == kLeft) f.MirrorX({0, 0, 24, 32});
  return f;
}

Canvas AirshipFrame(Facing facing, int column) {
  Canvas f(24, 32);
  // The airship's body is identical in every frame and facing and is never mirrored; only the
  // propeller changes.
  f.Ellipse(12, 9, 11, 7, Shade(Ramp::Red, 4));
  f.HLine(2, 21, 9, Shade(Ramp::Gold, 5));
  f.Ellipse(8, 6, 3, 2, Shade(Ramp::Red, 6));
  f.Line(6, 15, 8, 20, Shade(Ramp::Wood, 1));
  f.Line(18, 15, 16, 20, Shade(Ramp::Wood, 1));
  f.Fill({6, 20, 12, 6}, Shade(Ramp::Wood, 3));
  f.HLine(6, 17, 20, Shade(Ramp::Wood, 5));
  // The propeller behind, three turns.
  const int px = facing == kRight ? 1 : facing == kLeft ? 22 : 12;
  // The middle column shows a short blade (7 pixels); the other two columns show a long one (13
  // pixels).
  const int spread = column == 1 ? 0 : 3;
  if (facing == kRight || facing == kLeft) {
    f.VLine(px, 19 - spread, 26 + spread, Shade(Ramp::Steel, 5));
  } else {
    f.HLine(px - 3 - spread, px + 3 + spread, facing == kUp ? 27 : 27, Shade(Ramp::Steel, 5));
  }
  f.Outline({0, 0, 24, 32}, kInk);
  return f;
}

Canvas VehicleSheet() {
  Canvas sheet(288, 256);
  using FrameArt = Canvas (*)(Facing, int);
  // A function table lets all three vehicles share one loop. Vehicle v fills the block at x 72 * v
  // in the top row, leaving the fourth block and the bottom half empty.
  const FrameArt vehicles[] = {BoatFrame, ShipFrame, AirshipFrame};
  for (int v = 0; v < 3; ++v)
    for (int facing = 0; facing < 4; ++facing)
      for (int column = 0; column < 3; ++column)
        sheet.Paste(vehicles[v](static_cast<Facing>(facing), column), {0, 0, 24, 32}, 72 * v + 24 * column, 32 * facing, true);
  return sheet;
}

}  // namespace

// Walking and face sheets are written for both casts. Battle sheets "Hero1" to "Hero4" come only
// from the first four kHeroes entries.
void WriteDemoCharacters(const std::filesystem::path& gameDir) {
  WritePicture(gameDir / "CharSet", "Heroes", PeopleSheet(kHeroes));
  WritePicture(gameDir / "CharSet", "People", PeopleSheet(kTownsfolk));
  WritePicture(gameDir / "CharSet", "Objects", ObjectSheet());
  WritePicture(gameDir / "CharSet", "Vehicles", VehicleSheet());
  WritePicture(gameDir / "FaceSet", "Heroes", FaceSheet(kHeroes));
  WritePicture(gameDir / "FaceSet", "People", FaceSheet(kTownsfolk));
  // Hero i + 1 uses kHeroes[i], so the names start at "Hero1".
  for (int i = 0; i < 4; ++i) WritePicture(gameDir / "BattleCharSet", "Hero" + std::to_string(i + 1), BattlerSheet(kHeroes[i]));
}

}  // namespace demo
