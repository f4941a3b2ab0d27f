// The demo tile set "World": 480 x 256 pixels in five 96-pixel columns.
//   x 0..95,    y 0..127  water: sea and pond shore pieces, three frames side by side;
//                         open water, deep-water edges and open deep water below them;
//                         the three animated tiles (four frames downwards) beside them.
//   x 0..191               twelve autotile blocks of 48 x 64 (the rest of the space).
//   x 192..383, y 0..127+  plain lower tiles, six per row.
//   x 288..479             upper tiles (from y 128 in the fourth column).
//
// Water and autotiles are drawn from one idea: every pixel knows its distance to the
// edge of its terrain (negative outside), and a painter turns (position, distance,
// animation frame) into a colour. Textures only look at the position modulo 16, so
// quarters cut from anywhere in a block fit together without seams.
#include <array>

#include "tools/demo_assets.h"
#include "tools/demo_canvas.h"
#include "tools/demo_chipset.h"

namespace demo {

namespace {

using Painter = uint8_t (*)(int x, int y, int d, int frame);

// 0..99, fixed for a position within a 16 x 16 tile.
int Noise(int x, int y, uint32_t seed) { return static_cast<int>(Hash(x & 15, y & 15, seed) % 100); }

// ---- Textures ----

uint8_t GrassAt(int x, int y) {
  // Noise masks both coordinates to the low four bits, so the lookup at y - 1 on row 0 reads row
  // 15 of the same tile (-1 & 15 is 15). That way a tuft on a tile's bottom row shades the top row
  // of the tile below, and tiles still join without seams.
  const int n = Noise(x, y, 11);
  // About five values in a hundred make a bright tuft pixel. The pixel directly below each tuft
  // gets the dark shade 2, and of the rest roughly a fifth are shade 3 and the others shade 4.
  if (n < 5) return Shade(Ramp::Grass, 6);
  if (Noise(x, y - 1, 11) < 5) return Shade(Ramp::Grass, 2);  // the shadow under a tuft
  return Shade(Ramp::Grass, n < 25 ? 3 : 4);
}

uint8_t SandAt(int x, int y) {
  const int n = Noise(x, y, 12);
  // Noise values 0..5 give the light grain 6, 6..21 give the darker 4, and everything else is the
  // base shade 5.
  return Shade(Ramp::Sand, n < 6 ? 6 : n < 22 ? 4 : 5);
}

uint8_t DirtAt(int x, int y) {
  const int n = Noise(x, y, 13);
  // The thresholds mirror SandAt: 0..3 give specks of 6, 4..23 give shade 3, and the rest give the
  // base shade 4.
  return Shade(Ramp::Dirt, n < 4 ? 6 : n < 24 ? 3 : 4);
}

// Water: wavy crests every eight rows that drift with the frame, and a few sparkles.
uint8_t WavesAt(Ramp ramp, int base, int x, int y, int frame) {
  // The phase runs along x within the tile, (x & 15) * 16, and is pushed on by 85 per frame, so
  // the crest row wobbles across the tile and drifts between frames.
  const int crest = 2 + Sin256((x & 15) * 16 + frame * 85) * 2 / 256;
  // Sampling Noise at x - 3 * frame makes the sparkle pattern of frame f equal to frame 0 moved 3
  // pixels to the right, wrapped within the tile.
  if (Noise(x - 3 * frame, y, 14) < 2) return Shade(ramp, base + 3);
  // Rows are taken modulo 8, so each 16-pixel tile shows two crests. The crest row is lit (base +
  // 2) and the row under it is darkened (base - 1) to give each wave a shadow.
  if ((y & 7) == (crest & 7)) return Shade(ramp, base + 2);
  if ((y & 7) == ((crest + 1) & 7)) return Shade(ramp, base - 1);
  return Shade(ramp, base);
}
// Shallow and deep water share one wave pattern and differ only in ramp and base shade, 4 against
// 3. Sparkles therefore reach 7 and 6.
uint8_t WaterAt(int x, int y, int frame) { return WavesAt(Ramp::Water, 4, x, y, frame); }
uint8_t DeepAt(int x, int y, int frame) { return WavesAt(Ramp::Deep, 3, x, y, frame); }

uint8_t CobblesAt(int x, int y) {
  // Stones are 4 x 4 pixels. Every odd course is shifted by 2 pixels, which staggers the joints
  // like a brick bond.
  const int row = (y & 15) >> 2, shift = (row & 1) * 2;
  // The last row and the last column of each stone are mortar.
  if ((y & 3) == 3 || ((x + shift) & 3) == 3) return Shade(Ramp::Stone, 2);
  // The noise is sampled at the stone's own corner, (stone column * 4, course * 4), so every pixel
  // of one stone gets the same value. For example, x = 4, y = 6 gives course 1, shift 2, and
  // samples (4, 4).
  const int stone = Noise(((x + shift) >> 2) * 4, row * 4, 15);
  // A stone is shade 4 or 5. The +1 on the pixel where both x and y are multiples of 4 lights the
  // stone's top-left corner.
  return Shade(Ramp::Stone, 4 + stone % 2 + ((x & 3) == 0 && (y & 3) == 0 ? 1 : 0));
}

uint8_t PlanksAt(int x, int y) {
  // Planks are 4 pixels wide, and the fourth column of each is the dark gap between planks.
  if ((x & 3) == 3) return Shade(Ramp::Wood, 2);
  const int plank = (x & 15) >> 2;
  // Each plank has one end joint per tile, on the row where y + plank * 5 is a multiple of 16.
  // Plank 0 ends at y 0, plank 1 at y 11, plank 2 at y 6 and plank 3 at y 1, so joints never line
  // up.
  if (((y + plank * 5) & 15) == 0) return Shade(Ramp::Wood, 2);
  // Noise(plank, 0) gives each plank one of two tones for its whole length, and about 8% of pixels
  // lose one shade as grain.
  return Shade(Ramp::Wood, 4 + (Noise(plank, 0, 16) % 2) - (Noise(x, y, 17) < 8 ? 1 : 0));
}

uint8_t CaveGroundAt(int x, int y) {
  const int n = Noise(x, y, 18);
  return Shade(Ramp::Brown, n < 8 ? 5 : n < 30 ? 2 : 3);
}

uint8_t RockFaceAt(int x, int y) {
  const int n = Noise(x, y, 19);
  // Cracks follow diagonal lines where x + 2y is a multiple of 16. They are broken wherever the
  // noise is 60 or more, so they come out dashed.
  if (((x + 2 * y) & 15) == 0 && n < 60) return Shade(Ramp::Brown, 0);  // cracks
  return Shade(Ramp::Brown, n < 10 ? 3 : n < 40 ? 1 : 2);
}

// size is the course height and bricks are twice as wide. Size 8 gives two courses of 16-pixel
// bricks per tile; size 4 gives four courses of 8-pixel bricks. Odd courses shift by size, which
// is half a brick.
uint8_t BricksAt(Ramp ramp, int x, int y, int size) {
  const int row = (y & 15) / size, shift = (row & 1) * size;
  if ((y & 15) % size == size - 1 || ((x + shift) & 15) % (2 * size) == 2 * size - 1) return Shade(ramp, 2);
  // The tone comes from the brick's column and course, so a brick is uniform. Its top row gets +1
  // as a highlight.
  return Shade(ramp, 4 + Noise(((x + shift) & 15) / (2 * size), row, 20) % 2 + ((y & 15) % size == 0 ? 1 : 0));
}

// Tree crowns packed in rows, each a lit ball, the gaps in deep shade.
uint8_t CanopyAt(int x, int y) {
  // There are two rows of 8-pixel balls per tile, and the second row is shifted 4 pixels. lx and
  // ly run from -3 to 4 around each ball's centre.
  const int row = (y & 15) >> 3;
  const int lx = ((x + row * 4) & 7) - 3, ly = (y & 7) - 3;
  const int d = lx * lx + ly * ly;
  // With squared distance above 14 the pixel lies between balls and gets the deep shade. For
  // example, lx = 4, ly = 0 gives 16, which is a gap pixel.
  if (d > 14) return Shade(Ramp::Leaf, 1);
  // Light falls from the top left: lx + ly below -2 is brightest. For example, (-3, 0) gives -3
  // and shade 6, while (2, 2) gives 4 and shade 3.
  const int light = (lx + ly < -2) ? 6 : (lx + ly < 1) ? 5 : (lx + ly < 4) ? 4 : 3;
  return Shade(Ramp::Leaf, light - (Noise(x, y, 21) < 10 ? 1 : 0));
}

uint8_t TallGrassAt(int x, int y) {
  // Each column gets its own phase of 0..3 from Noise(x, 0), so the blade tips (shade 6, every
  // fourth row) sit at different heights in neighbouring columns.
  const int blade = Noise(x, 0, 22) % 4;
  if (((y + blade) & 3) == 0) return Shade(Ramp::Leaf, 6);
  return Shade(Ramp::Leaf, ((x + blade) & 1) ? 4 : 3);
}

uint8_t RockyAt(int x, int y) {
  const int lx = x & 15, ly = y & 15;
  // Ridges run along the anti-diagonals where lx + ly wraps to 0 (brightest) or 1. Below the main
  // diagonal, lx > ly, the rock is one shade darker than above it.
  const int ridge = (lx + ly) & 15;
  if (ridge == 0) return Shade(Ramp::Stone, 6);
  if (ridge < 2) return Shade(Ramp::Stone, 5);
  const int n = Noise(x, y, 23);
  return Shade(Ramp::Stone, (lx > ly ? 2 : 3) + (n < 10 ? 1 : 0));
}

uint8_t ShinglesAt(Ramp ramp, int x, int y) {
  // Shingles use the same 4-pixel staggered courses as CobblesAt. The bottom row of each course is
  // the shade-1 shadow, the left column of each shingle is a shade-3 seam, and the top row is the
  // shade-6 highlight.
  const int row = (y & 15) >> 2, shift = (row & 1) * 2;
  if ((y & 3) == 3) return Shade(ramp, 1);
  if (((x + shift) & 3) == 0) return Shade(ramp, 3);
  return Shade(ramp, (y & 3) == 0 ? 6 : 4 + (Noise(x, y, 24) < 10 ? 1 : 0));
}

// ---- Painters: (position, distance to the edge, frame) -> colour ----

int Rough(int x, int y, uint32_t seed) { return Noise(x, y, seed) % 3 - 1; }

uint8_t PaintSea(int x, int y, int d, int frame) {
  // With the sea's margin of 5, raw distances 0..1 give grass and 2..4 give sand. The sand pixel
  // right next to the water (d == -1) is the flat shade 4, like a wet line.
  if (d < -3) return GrassAt(x, y);
  if (d < 0) return d == -1 ? Shade(Ramp::Sand, 4) : SandAt(x, y);
  // Foam is two pixels wide in frame 1 and one pixel wide in frames 0 and 2. Frame 2 keeps only
  // every other pixel, checkered by x + y, so the surf appears to come in and break up.
  const int foam = frame == 1 ? 2 : 1;
  if (d < foam && (frame != 2 || ((x + y) & 1))) return Shade(Ramp::Water, 7);
  // Any pixel within two of the edge that is not foam gets the light shade 6, so the shore water
  // stays pale in every frame.
  if (d < 2) return Shade(Ramp::Water, 6);
  return WaterAt(x, y, frame);
}

uint8_t PaintPond(int x, int y, int d, int frame) {
  // With the pond's margin of 4, raw distances 0..1 are grass. Then come a stone rim of shade 6
  // and then 4, a dark water line at d == 0, and ripples on one pixel in four at d == 1, moving
  // with frame.
  if (d < -2) return GrassAt(x, y);
  if (d < 0) return Shade(Ramp::Stone, d == -1 ? 4 : 6);
  if (d == 0) return Shade(Ramp::Water, 2);
  if (d == 1 && ((x + y + frame) & 3) == 0) return Shade(Ramp::Water, 6);
  return WaterAt(x, y, frame);
}

// The deep sea inside a rim of shallow water.
uint8_t PaintDeepRim(int x, int y, int d, int frame) {
  // The piece is drawn as an Alone island with margin 3, so its outer three pixels are shallow
  // water. Next comes a two-pixel band dithering deep against shallow shade 3, then deep water.
  if (d < 0) return WaterAt(x, y, frame);
  if (d < 2) return ((x + y) & 1) ? DeepAt(x, y, frame) : Shade(Ramp::Water, 3);
  return DeepAt(x, y, frame);
}

uint8_t PaintTallGrass(int x, int y, int d, int) {
  // Rough moves the distance by -1, 0 or +1 per pixel, which makes the edge ragged. It is keyed on
  // position modulo 16, so every piece cut for this terrain frays the same way and quarters still
  // fit.
  d += Rough(x, y, 30);
  if (d < 0) return GrassAt(x, y);
  // The edge pixel (d == 0) is the dark leaf shade that outlines the grass.
  return d == 0 ? Shade(Ramp::Leaf, 2) : TallGrassAt(x, y);
}

uint8_t PaintPath(int x, int y, int d, int) {
  d += Rough(x, y, 31);
  if (d < 0) return GrassAt(x, y);
  // The edge pixel checkers dirt against dark grass, which softens the border.
  if (d == 0) return ((x + y) & 1) ? Shade(Ramp::Dirt, 3) : Shade(Ramp::Grass, 2);
  return DirtAt(x, y);
}

uint8_t PaintSand(int x, int y, int d, int) {
  d += Rough(x, y, 32);
  if (d < 0) return GrassAt(x, y);
  return d == 0 ? Shade(Ramp::Sand, 3) : SandAt(x, y);
}

uint8_t PaintForest(int x, int y, int d, int) {
  d += Rough(x, y, 33);
  // Forest keeps a one-pixel shadow ring of grass shade 1 just outside the canopy, before plain
  // grass starts.
  if (d < -1) return GrassAt(x, y);
  if (d < 0) return Shade(Ramp::Grass, 1);  // the forest's shadow on the grass
  return d == 0 ? Shade(Ramp::Leaf, 0) : CanopyAt(x, y);
}

uint8_t PaintHills(int x, int y, int d, int) {
  d += Rough(x, y, 34);
  if (d < -1) return GrassAt(x, y);
  // Hills mirror the forest: a darker grass ring outside, a dark stone outline at the edge, then
  // the rocky texture.
  if (d < 0) return Shade(Ramp::Grass, 2);
  return d == 0 ? Shade(Ramp::Stone, 1) : RockyAt(x, y);
}

uint8_t PaintCobbles(int x, int y, int d, int) {
  // Without Rough, cobbles keep a straight, paved edge.
  if (d < 0) return GrassAt(x, y);
  return d == 0 ? Shade(Ramp::Stone, 2) : CobblesAt(x, y);
}

uint8_t PaintTownWall(int x, int y, int d, int) {
  // Outside the wall is cobbled ground. The wall has a dark outline (d == 0), one highlight row (d
  // == 1) and then stone bricks of size 4.
  if (d < 0) return CobblesAt(x, y);
  if (d == 0) return Shade(Ramp::Stone, 1);
  if (d == 1) return Shade(Ramp::Stone, 6);
  return BricksAt(Ramp::Stone, x, y, 4);
}

uint8_t PaintRoof(Ramp ramp, int x, int y, int d) {
  // The margin of 0 means roofs fill the whole edge cell, so the d < 0 grass appears only in the
  // rounded corners.
  if (d < 0) return GrassAt(x, y);
  if (d == 0) return Shade(ramp, 0);
  if (d == 1) return Shade(ramp, 6);
  return ShinglesAt(ramp, x, y);
}
uint8_t PaintRedRoof(int x, int y, int d, int) { return PaintRoof(Ramp::RoofRed, x, y, d); }
uint8_t PaintBlueRoof(int x, int y, int d, int) { return PaintRoof(Ramp::RoofBlue, x, y, d); }

uint8_t PaintWoodFloor(int x, int y, int d, int) {
  // Wood floors sit on black, which fills the corners of rooms.
  if (d < 0) return kBlack;
  return d == 0 ? Shade(Ramp::Wood, 1) : PlanksAt(x, y);
}

uint8_t PaintCarpet(int x, int y, int d, int) {
  // The carpet lies on planks. It has a dark red border, a gold trim line, and inside a red field
  // with a lighter dot every 4 pixels.
  if (d < 0) return PlanksAt(x, y);
  if (d == 0) return Shade(Ramp::Red, 1);
  if (d == 1) return Shade(Ramp::Gold, 5);
  return ((x & 3) == 1 && (y & 3) == 1) ? Shade(Ramp::Red, 5) : Shade(Ramp::Red, 3);
}

uint8_t PaintCaveFloor(int x, int y, int d, int) {
  d += Rough(x, y, 35);
  if (d < 0) return RockFaceAt(x, y);
  return d == 0 ? Shade(Ramp::Brown, 1) : CaveGroundAt(x, y);
}

// ---- Distances to the edge of a terrain ----

// Inside a w x h rectangle whose corners are rounded with radius r: 0 on the outermost
// ring of pixels, negative in the cut-off corners.
int RectDistance(int lx, int ly, int w, int h, int r) {
  // dx and dy are the distances to the nearest vertical and horizontal side. Away from the corners
  // the result is the smaller of the two.
  const int dx = std::min(lx, w - 1 - lx), dy = std::min(ly, h - 1 - ly);
  if (dx < r && dy < r) {
    // Inside an r x r corner square, the distance is measured to a circle whose centre is r - 1
    // pixels in from both sides. For example, with r = 8 at lx = 0, ly = 7: a = 7 and b = 0 give 7
    // - ISqrt(49) = 0, which matches the straight edge beside it, so the curve joins without a
    // step.
    const int a = r - 1 - dx, b = r - 1 - dy;
    return r - 1 - ISqrt(a * a + b * b);
  }
  return std::min(dx, dy);
}

// A 16 x 16 cell with the terrain all round and only the four diagonal neighbours
// missing: the edge bends round each corner.
int InnerCornerDistance(int lx, int ly) {
  // a and b are the distances to the nearest border plus one, measured from the missing diagonal
  // neighbour just beyond the tile corner. For example, the corner pixel (0, 0) gets ISqrt(2) - 1
  // = 0, and (7, 0) gets ISqrt(65) - 1 = 7.
  const int a = (lx < 8 ? lx : 15 - lx) + 1, b = (ly < 8 ? ly : 15 - ly) + 1;
  return ISqrt(a * a + b * b) - 1;
}

enum class Piece { Alone, LeftRight, TopBottom, InnerCorners, Open, Patch };

// The distance of a pixel to the terrain's edge. The first `margin` pixels of an edge
// cell still show what lies outside, so neighbouring kinds blend inside the cell.
int PieceDistance(Piece piece, int lx, int ly, int margin) {
  // The visible edge lies where the rounded-rectangle distance equals margin. In a corner that is
  // r - 1 - ISqrt(...) = margin, a curve of radius 3 whatever the margin.
  const int round = margin + 4;
  switch (piece) {
    case Piece::Alone: return RectDistance(lx, ly, 16, 16, round) - margin;
    // Only the left and right borders count, so the terrain runs on through the top and bottom of
    // the cell.
    case Piece::LeftRight: return std::min(lx, 15 - lx) - margin;
    case Piece::TopBottom: return std::min(ly, 15 - ly) - margin;
    case Piece::InnerCorners: return InnerCornerDistance(lx, ly) - margin;
    // 99 means deep inside: every painter takes its innermost branch.
    case Piece::Open: return 99;
    // The patch is measured over the whole 48 x 48 block, so its nine 16-pixel cells come out as
    // matching corners, edges and a middle that is 16 or more inside.
    case Piece::Patch: return RectDistance(lx, ly, 48, 48, round) - margin;
  }
  // Only reached if piece holds a value outside the enumerators. It returns the same far-inside
  // value as Open.
  return 99;
}

// How a terrain is painted and how far its edge lies inside an edge cell.
struct Terrain {
  // Painter that turns an absolute canvas position, a distance already reduced by margin, and a
  // frame into a colour.
  Painter paint;
  // Pixels subtracted from the raw distance, so the first margin pixels of an edge cell are
  // negative and show what lies outside.
  int margin;
};

// Distances use the local (lx, ly) inside r, while the painter gets absolute canvas coordinates.
// Textures are keyed on position modulo 16, so they line up across pieces wherever each piece is
// placed.
void PaintPiece(Canvas& c, Rect r, Piece piece, Terrain t, int frame) {
  for (int ly = 0; ly < r.h; ++ly)
    for (int lx = 0; lx < r.w; ++lx)
      c.Set(r.x + lx, r.y + ly, t.paint(r.x + lx, r.y + ly, PieceDistance(piece, lx, ly, t.margin), frame));
}

// ---- Water ----

// Shore pieces of one water kind: alone, shores left and right, shores above and
// below, inner corners; each in three frames side by side.
void PaintShores(Canvas& c, int x0, Terrain t) {
  // Piece i goes to the row at y = 16 * i, and frame picks the column.
  const Piece pieces[] = {Piece::Alone, Piece::LeftRight, Piece::TopBottom, Piece::InnerCorners};
  for (int frame = 0; frame < 3; ++frame)
    for (int i = 0; i < 4; ++i) PaintPiece(c, {x0 + 16 * frame, 16 * i, 16, 16}, pieces[i], t, frame);
}

uint8_t PaintOpenWater(int x, int y, int, int frame) { return WaterAt(x, y, frame); }
uint8_t PaintOpenDeep(int x, int y, int, int frame) { return DeepAt(x, y, frame); }
// The quarters of shallow water that touch the deep sea.
uint8_t PaintShallowEdge(int x, int y, int, int frame) {
  return ((x + y) & 1) ? WaterAt(x, y, frame) : Shade(Ramp::Deep, 4);
}

void PaintWater(Canvas& c) {
  // The sea fills x 0..47 and the pond x 48..95, each four rows of pieces high.
  PaintShores(c, 0, {PaintSea, 5});
  PaintShores(c, 48, {PaintPond, 4});
  for (int frame = 0; frame < 3; ++frame) {
    const int x = 16 * frame;
    // Each row is one piece kind in three frames: open water at y 64, shallow edge at 80, deep sea
    // inside its shallow rim at 96, and open deep at 112.
    PaintPiece(c, {x, 64, 16, 16}, Piece::Open, {PaintOpenWater, 0}, frame);
    PaintPiece(c, {x, 80, 16, 16}, Piece::Open, {PaintShallowEdge, 0}, frame);
    PaintPiece(c, {x, 96, 16, 16}, Piece::Alone, {PaintDeepRim, 3}, frame);
    PaintPiece(c, {x, 112, 16, 16}, Piece::Open, {PaintOpenDeep, 0}, frame);
  }
}

// ---- Animated tiles: four frames downwards ----

void PaintFlowersFrame(Canvas& c, int x, int y, int frame) {
  // The grass background uses the Open piece, so the painter ignores distance and frame.
  PaintPiece(c, {x, y, 16, 16}, Piece::Open, {[](int px, int py, int, int) { return GrassAt(px, py); }, 0}, 0);
  const Point spots[] = {{3, 4}, {11, 3}, {7, 9}, {2, 12}, {12, 12}};
  const Ramp petals[] = {Ramp::Red, Ramp::Gold, Ramp::Pink, Ramp::Purple, Ramp::Bone};
  for (int i = 0; i < 5; ++i) {
    // Adding i puts each flower at a different point of the four-frame cycle 0, +1, 0, -1. For
    // example, in frame 0 flower 1 leans right and flower 3 leans left.
    const int sway = (frame + i) % 4 == 1 ? 1 : (frame + i) % 4 == 3 ? -1 : 0;
    const int fx = x + spots[i].x + sway, fy = y + spots[i].y;
    // Each flower is drawn relative to its centre: a stem two rows below, four petals around it,
    // and a gold centre.
    c.Set(fx, fy + 2, Shade(Ramp::Leaf, 3));
    c.Set(fx - 1, fy, Shade(petals[i], 5));
    c.Set(fx + 1, fy, Shade(petals[i], 5));
    c.Set(fx, fy - 1, Shade(petals[i], 6));
    c.Set(fx, fy + 1, Shade(petals[i], 4));
    c.Set(fx, fy, Shade(Ramp::Gold, 7));
  }
}

void PaintWaterfallFrame(Canvas& c, int x, int y, int frame) {
  for (int ly = 0; ly < 16; ++ly)
    for (int lx = 0; lx < 16; ++lx) {
      // streak is a 0..3 value per column. fall moves the pattern down 4 rows per frame, so four
      // frames cover the full 16 rows and the loop closes.
      const int streak = Noise(lx, 0, 40) % 4, fall = (ly - frame * 4) & 15;
      // Foam appears where fall + streak * 3 is a multiple of 8. That gives two foam pixels per
      // column in 16 rows, at heights offset from column to column.
      const bool foam = ((fall + streak * 3) & 7) == 0;
      c.Set(x + lx, y + ly, foam ? Shade(Ramp::Water, 7) : Shade(Ramp::Water, 4 + (streak & 1) + (lx % 5 == 0 ? 1 : 0)));
    }
}

void PaintLavaFrame(Canvas& c, int x, int y, int frame) {
  for (int ly = 0; ly < 16; ++ly)
    for (int lx = 0; lx < 16; ++lx) {
      // Both sines advance by 64 per frame, and the second is offset by 40 so the row and column
      // waves do not peak together.
      const int wave = Sin256(lx * 16 + frame * 64) + Sin256(ly * 16 + frame * 64 + 40);
      // Sampling Noise at ly - frame moves the bright specks down one row per frame.
      c.Set(x + lx, y + ly, Shade(Ramp::Fire, 2 + (wave + 512) * 4 / 1024 + (Noise(lx, ly - frame, 41) < 3 ? 2 : 0)));
    }
}

void PaintAnimatedTiles(Canvas& c) {
  for (int frame = 0; frame < 4; ++frame) {
    // Flowers, waterfall and lava fill the columns x 48, 64 and 80 from y 64, with frames stacked
    // downwards.
    PaintFlowersFrame(c, 48, 64 + 16 * frame, frame);
    PaintWaterfallFrame(c, 64, 64 + 16 * frame, frame);
    PaintLavaFrame(c, 80, 64 + 16 * frame, frame);
  }
}

// ---- Autotiles ----

// A block: (0, 0) the terrain alone; (16, 0) the same, marking which kind the block
// counts as (itself); (32, 0) the inner corners; below, a 48 x 48 patch whose nine
// cells are the edges and the middle.
void PaintAutotile(Canvas& c, int x, int y, Terrain t) {
  PaintPiece(c, {x, y, 16, 16}, Piece::Alone, t, 0);
  // The copy has to come after the Alone piece is painted, because Paste reads the pixels just
  // drawn at (x, y).
  c.Paste(c, {x, y, 16, 16}, x + 16, y);
  PaintPiece(c, {x + 32, y, 16, 16}, Piece::InnerCorners, t, 0);
  // The patch covers y + 16 to y + 63, which makes every block 48 x 64.
  PaintPiece(c, {x, y + 16, 48, 48}, Piece::Patch, t, 0);
}

// In kind order 6..17, i.e. tile ids 4000, 4050, ... (see demo_chipset.h).
const Terrain kAutotiles[12] = {{PaintTallGrass, 4}, {PaintPath, 4},      {PaintSand, 4},    {PaintForest, 3},
                                {PaintHills, 3},     {PaintCobbles, 3},   {PaintTownWall, 1}, {PaintRedRoof, 0},
                                {PaintBlueRoof, 0},  {PaintWoodFloor, 2}, {PaintCarpet, 3},  {PaintCaveFloor, 4}};
// Entry k places kAutotiles[k]: the first four blocks share x 0..95 below the water, and the other
// eight fill x 96..191.
const Point kAutotileBlocks[12] = {{0, 128},  {48, 128}, {0, 192},  {48, 192},  {96, 0},    {144, 0},
                                   {96, 64},  {144, 64}, {96, 128}, {144, 128}, {96, 192}, {144, 192}};

// ---- Plain tiles ----

using TileArt = void (*)(Canvas& c, int x, int y);

// Like PaintPiece, this hands absolute coordinates to the texture so neighbouring tiles continue
// its pattern.
void Texture(Canvas& c, int x, int y, uint8_t (*at)(int, int)) {
  for (int ly = 0; ly < 16; ++ly)
    for (int lx = 0; lx < 16; ++lx) c.Set(x + lx, y + ly, at(x + lx, y + ly));
}

uint8_t StoneFloorAt(int x, int y) { return BricksAt(Ramp::Stone, x, y, 8); }
uint8_t StoneWallAt(int x, int y) { return BricksAt(Ramp::Stone, x, y, 4); }
uint8_t CastleWallAt(int x, int y) { return BricksAt(Ramp::Grey, x, y, 8); }

// A sprite drawn on its own and outlined, then laid over a tile.
template <typename Draw>
void Prop(Canvas& c, int x, int y, Draw draw) {
  // The sprite is drawn on its own 16 x 16 canvas, so Outline traces only the sprite and not the
  // ground beneath it.
  Canvas prop(16, 16);
  draw(prop);
  prop.Outline({0, 0, 16, 16}, kInk);
  // Called after the ground texture, so the outlined sprite lands over it.
  c.Paste(prop, {0, 0, 16, 16}, x, y, true);
}

void HouseWall(Canvas& c, int x, int y) {
  c.Fill({x, y, 16, 16}, Shade(Ramp::Tan, 5));
  // Siding lines fall every three rows from y + 2. The wood beams drawn after them cover the top
  // and bottom two rows, and a darker post covers the left two columns.
  for (int i = 0; i < 16; i += 3) c.HLine(x, x + 15, y + 2 + i, Shade(Ramp::Tan, 4));
  c.Fill({x, y, 16, 2}, Shade(Ramp::Wood, 2));
  c.Fill({x, y + 14, 16, 2}, Shade(Ramp::Wood, 2));
  c.Fill({x, y, 2, 16}, Shade(Ramp::Wood, 3));
}

void StoneWall(Canvas& c, int x, int y) {
  Texture(c, x, y, StoneWallAt);
  c.HLine(x, x + 15, y + 15, Shade(Ramp::Stone, 1));
}

// Entry i is drawn at PlainTilePosition(i). The order has to follow the tile ids from kGrass,
// since the static_assert below checks only the count.
const TileArt kPlainTiles[] = {
    [](Canvas& c, int x, int y) { Texture(c, x, y, GrassAt); },  // kGrass
    [](Canvas& c, int x, int y) {                                 // kGrassTufts
      Texture(c, x, y, GrassAt);
      for (const Point p : {Point{3, 5}, Point{10, 10}, Point{12, 3}}) {
        c.VLine(x + p.x, y + p.y, y + p.y + 2, Shade(Ramp::Grass, 6));
        c.Set(x + p.x - 1, y + p.y + 1, Shade(Ramp::Grass, 6));
        c.Set(x + p.x + 1, y + p.y + 1, Shade(Ramp::Grass, 5));
      }
    },
    [](Canvas& c, int x, int y) {  // kGrassFlowers
      PaintFlowersFrame(c, x, y, 0);
    },
    [](Canvas& c, int x, int y) { Texture(c, x, y, DirtAt); },
    [](Canvas& c, int x, int y) { Texture(c, x, y, SandAt); },
    [](Canvas& c, int x, int y) { Texture(c, x, y, CobblesAt); },
    [](Canvas& c, int x, int y) { Texture(c, x, y, PlanksAt); },
    [](Canvas& c, int x, int y) { Texture(c, x, y, StoneFloorAt); },
    [](Canvas& c, int x, int y) { Texture(c, x, y, CaveGroundAt); },
    [](Canvas& c, int x, int y) {  // kRug
      c.Fill({x, y, 16, 16}, Shade(Ramp::Red, 3));
      // i takes 2, 6, 10 and 14, putting gold dots on both diagonals of the rug.
      for (int i = 2; i < 16; i += 4) c.Set(x + i, y + i, Shade(Ramp::Gold, 5)), c.Set(x + 15 - i, y + i, Shade(Ramp::Gold, 5));
    },
    [](Canvas& c, int x, int y) {  // kChecker
      // A 2 x 2 checker of 8-pixel squares: dark grey where i + j is odd, bone elsewhere.
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) c.Fill({x + 8 * i, y + 8 * j, 8, 8}, (i + j) & 1 ? Shade(Ramp::Grey, 1) : Shade(Ramp::Bone, 6));
    },
    [](Canvas& c, int x, int y) { c.Fill({x, y, 16, 16}, kClear); },  // kVoid: the panorama shows through
    [](Canvas& c, int x, int y) {                                      // kStairsUp
      for (int i = 0; i < 4; ++i) {
        // Four 4-row steps darken from shade 6 to 3 going down, each with a dark line under its
        // tread.
        c.Fill({x, y + 4 * i, 16, 4}, Shade(Ramp::Stone, 6 - i));
        c.HLine(x, x + 15, y + 4 * i + 3, Shade(Ramp::Stone, 1));
      }
      c.VLine(x, y, y + 15, Shade(Ramp::Stone, 1));
      c.VLine(x + 15, y, y + 15, Shade(Ramp::Stone, 1));
    },
    [](Canvas& c, int x, int y) {  // kStairsDown
      Texture(c, x, y, StoneFloorAt);
      c.Fill({x + 2, y + 2, 12, 12}, kBlack);
      for (int i = 0; i < 3; ++i) c.Fill({x + 3, y + 3 + 4 * i, 10, 2}, Shade(Ramp::Stone, 4 - i));
    },
    [](Canvas& c, int x, int y) {  // kBridgeAcross (walked left to right)
      // Vertical boards: every fourth column is a gap, and the columns with bit 4 set are one
      // shade darker. Dark rails sit along the top and bottom.
      for (int i = 0; i < 16; ++i) c.VLine(x + i, y, y + 15, Shade(Ramp::Wood, (i & 3) == 3 ? 2 : 5 - (i & 4 ? 1 : 0)));
      c.Fill({x, y, 16, 2}, Shade(Ramp::Wood, 2));
      c.Fill({x, y + 14, 16, 2}, Shade(Ramp::Wood, 2));
    },
    [](Canvas& c, int x, int y) {  // kBridgeAlong (walked up and down)
      // The same board pattern as kBridgeAcross turned by a quarter, with rails down the left and
      // right.
      for (int j = 0; j < 16; ++j) c.HLine(x, x + 15, y + j, Shade(Ramp::Wood, (j & 3) == 3 ? 2 : 5 - (j & 4 ? 1 : 0)));
      c.Fill({x, y, 2, 16}, Shade(Ramp::Wood, 2));
      c.Fill({x + 14, y, 2, 16}, Shade(Ramp::Wood, 2));
    },
    [](Canvas& c, int x, int y) {  // kLadder
      Texture(c, x, y, RockFaceAt);
      c.Fill({x + 3, y, 2, 16}, Shade(Ramp::Wood, 3));
      c.Fill({x + 11, y, 2, 16}, Shade(Ramp::Wood, 3));
      for (int j = 2; j < 16; j += 5) c.HLine(x + 3, x + 12, y + j, Shade(Ramp::Wood, 5));
    },
    [](Canvas& c, int x, int y) {  // kDock
      // Frame 0 water shows through at the two side columns and at every fourth row, where no
      // board is drawn.
      PaintPiece(c, {x, y, 16, 16}, Piece::Open, {PaintOpenWater, 0}, 0);
      for (int j = 0; j < 16; ++j)
        if ((j & 3) != 3) c.HLine(x + 1, x + 14, y + j, Shade(Ramp::Wood, 4 + (j & 4 ? 1 : 0)));
    },
    HouseWall,
    [](Canvas& c, int x, int y) {  // kHouseWindow
      // The window frame, pane, bright corner glint and cross bars are layered in that order over
      // the plain house wall.
      HouseWall(c, x, y);
      c.Fill({x + 4, y + 3, 9, 9}, Shade(Ramp::Wood, 2));
      c.Fill({x + 5, y + 4, 7, 7}, Shade(Ramp::Sky, 5));
      c.Fill({x + 5, y + 4, 3, 3}, Shade(Ramp::Sky, 7));
      c.HLine(x + 5, x + 11, y + 7, Shade(Ramp::Wood, 2));
      c.VLine(x + 8, y + 4, y + 10, Shade(Ramp::Wood, 2));
    },
    [](Canvas& c, int x, int y) {  // kHouseDoor
      HouseWall(c, x, y);
      c.Fill({x + 3, y + 2, 11, 14}, Shade(Ramp::Wood, 1));
      c.Fill({x + 4, y + 3, 9, 13}, Shade(Ramp::Wood, 4));
      for (int i = 6; i < 13; i += 3) c.VLine(x + i, y + 3, y + 15, Shade(Ramp::Wood, 3));
      c.Set(x + 11, y + 9, Shade(Ramp::Gold, 6));
    },
    StoneWall,
    [](Canvas& c, int x, int y) {  // kStoneWindow
      StoneWall(c, x, y);
      c.Fill({x + 5, y + 4, 6, 8}, kBlack);
      c.HLine(x + 6, x + 9, y + 3, kBlack);
      c.Fill({x + 6, y + 5, 2, 2}, Shade(Ramp::Gold, 6));
    },
    [](Canvas& c, int x, int y) {  // kStoneDoor
      StoneWall(c, x, y);
      c.Fill({x + 3, y + 4, 10, 12}, Shade(Ramp::Wood, 3));
      c.HLine(x + 4, x + 11, y + 3, Shade(Ramp::Wood, 3));
      c.HLine(x + 5, x + 10, y + 2, Shade(Ramp::Wood, 3));
      c.VLine(x + 8, y + 2, y + 15, Shade(Ramp::Wood, 1));
      c.HLine(x + 3, x + 12, y + 8, Shade(Ramp::Steel, 3));
    },
    [](Canvas& c, int x, int y) { Texture(c, x, y, CastleWallAt); },  // kCastleWall
    [](Canvas& c, int x, int y) {                                     // kCastleBanner
      Texture(c, x, y, CastleWallAt);
      c.Fill({x + 4, y, 8, 13}, Shade(Ramp::Red, 3));
      // The pennant's point hangs to the tile's bottom edge below the 13-row banner.
      c.Polygon({{x + 4, y + 12}, {x + 12, y + 12}, {x + 8, y + 16}}, Shade(Ramp::Red, 3));
      c.Disc(x + 8, y + 6, 2, Shade(Ramp::Gold, 6));
    },
    [](Canvas& c, int x, int y) {  // kCastleGate
      Texture(c, x, y, CastleWallAt);
      c.Fill({x + 1, y + 3, 14, 13}, kBlack);
      for (int i = 2; i < 15; i += 3) c.VLine(x + i, y + 3, y + 15, Shade(Ramp::Steel, 3));
      c.HLine(x + 1, x + 14, y + 8, Shade(Ramp::Steel, 3));
    },
    [](Canvas& c, int x, int y) { Texture(c, x, y, RockFaceAt); },  // kCaveWall
    [](Canvas& c, int x, int y) {                                   // kCaveTorch
      Texture(c, x, y, RockFaceAt);
      c.Fill({x + 7, y + 7, 2, 6}, Shade(Ramp::Wood, 3));
      c.Ellipse(x + 8, y + 4, 2, 3, Shade(Ramp::Fire, 4));
      c.Disc(x + 8, y + 5, 1, Shade(Ramp::Fire, 7));
    },
    [](Canvas& c, int x, int y) {  // kCaveMouth
      Texture(c, x, y, RockFaceAt);
      c.Ellipse(x + 8, y + 10, 6, 8, kBlack);
    },
    [](Canvas& c, int x, int y) {  // kTreeTrunk: the crown is the upper tile above it
      Texture(c, x, y, GrassAt);
      c.Ellipse(x + 8, y + 13, 6, 2, Shade(Ramp::Grass, 1));
      c.Fill({x + 6, y, 5, 13}, Shade(Ramp::Wood, 2));
      c.VLine(x + 7, y, y + 12, Shade(Ramp::Wood, 4));
      c.Set(x + 5, y + 12, Shade(Ramp::Wood, 2));
      c.Set(x + 11, y + 12, Shade(Ramp::Wood, 2));
    },
    [](Canvas& c, int x, int y) {  // kBush
      Texture(c, x, y, GrassAt);
      // Ball's arguments are not explained by the shown code. The bush and the rock differ only in
      // ramp and last argument.
      Prop(c, x, y, [](Canvas& p) { p.Ball(8, 9, 6, 5, Ramp::Leaf, 2, 6); });
    },
    [](Canvas& c, int x, int y) {  // kRock
      Texture(c, x, y, GrassAt);
      Prop(c, x, y, [](Canvas& p) { p.Ball(8, 9, 6, 5, Ramp::Stone, 2, 7); });
    },
    [](Canvas& c, int x, int y) {  // kStump
      Texture(c, x, y, GrassAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({4, 8, 8, 5}, Shade(Ramp::Wood, 2));
        p.Ellipse(8, 8, 4, 2, Shade(Ramp::Wood, 6));
        p.Ring(8, 8, 1, Shade(Ramp::Wood, 4));
      });
    },
    [](Canvas& c, int x, int y) {  // kWell
      Texture(c, x, y, GrassAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Disc(8, 8, 7, Shade(Ramp::Stone, 5));
        p.Disc(8, 8, 4, Shade(Ramp::Deep, 2));
        p.Set(7, 7, Shade(Ramp::Water, 6));
      });
    },
    [](Canvas& c, int x, int y) {  // kSignpost
      Texture(c, x, y, GrassAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({7, 6, 2, 9}, Shade(Ramp::Wood, 2));
        p.Fill({2, 2, 12, 6}, Shade(Ramp::Wood, 5));
        p.HLine(4, 11, 4, Shade(Ramp::Wood, 2));
      });
    },
    [](Canvas& c, int x, int y) {  // kFence
      Texture(c, x, y, GrassAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({0, 5, 16, 2}, Shade(Ramp::Wood, 5));
        p.Fill({0, 10, 16, 2}, Shade(Ramp::Wood, 4));
        p.Fill({2, 3, 2, 11}, Shade(Ramp::Wood, 3));
        p.Fill({12, 3, 2, 11}, Shade(Ramp::Wood, 3));
      });
    },
    [](Canvas& c, int x, int y) {  // kFencePost
      Texture(c, x, y, GrassAt);
      // A single post, the short form of kFence.
      Prop(c, x, y, [](Canvas& p) { p.Fill({7, 3, 3, 11}, Shade(Ramp::Wood, 4)); });
    },
    [](Canvas& c, int x, int y) {  // kFlowerBed
      Texture(c, x, y, DirtAt);
      const Ramp colours[] = {Ramp::Red, Ramp::Gold, Ramp::Pink, Ramp::Purple};
      for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
          const int fx = x + 2 + 4 * i, fy = y + 2 + 4 * j;
          c.Set(fx, fy + 1, Shade(Ramp::Leaf, 4));
          // Colours run along diagonals through (i + j) % 4, so no two neighbours in a row or
          // column match.
          c.Set(fx, fy, Shade(colours[(i + j) % 4], 6));
          c.Set(fx + 1, fy, Shade(colours[(i + j) % 4], 4));
        }
    },
    [](Canvas& c, int x, int y) {  // kWheat
      Texture(c, x, y, DirtAt);
      for (int i = 1; i < 16; i += 3) {
        // Stalks every three columns from x + 1, topped with a brighter ear over their first rows.
        c.VLine(x + i, y + 3, y + 14, Shade(Ramp::Gold, 4));
        c.VLine(x + i, y + 2, y + 5, Shade(Ramp::Gold, 6));
      }
    },
    [](Canvas& c, int x, int y) {  // kGrave
      Texture(c, x, y, GrassAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({4, 5, 8, 9}, Shade(Ramp::Stone, 4));
        p.Ellipse(8, 5, 4, 3, Shade(Ramp::Stone, 5));
        p.HLine(6, 9, 7, Shade(Ramp::Stone, 2));
        p.VLine(8, 5, 10, Shade(Ramp::Stone, 2));
      });
    },
    [](Canvas& c, int x, int y) {  // kHearth
      Texture(c, x, y, StoneWallAt);
      c.Fill({x + 2, y + 5, 12, 11}, kBlack);
      c.Ellipse(x + 8, y + 12, 4, 3, Shade(Ramp::Fire, 4));
      c.Ellipse(x + 8, y + 13, 2, 2, Shade(Ramp::Fire, 7));
      c.Fill({x, y + 3, 16, 2}, Shade(Ramp::Stone, 6));
    },
    [](Canvas& c, int x, int y) {  // kCounter
      c.Fill({x, y, 16, 10}, Shade(Ramp::Wood, 5));
      c.HLine(x, x + 15, y, Shade(Ramp::Wood, 6));
      c.Fill({x, y + 10, 16, 6}, Shade(Ramp::Wood, 3));
      c.HLine(x, x + 15, y + 10, Shade(Ramp::Wood, 1));
    },
    [](Canvas& c, int x, int y) {  // kTable
      Texture(c, x, y, PlanksAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({1, 2, 14, 9}, Shade(Ramp::Wood, 5));
        p.Fill({1, 11, 14, 2}, Shade(Ramp::Wood, 3));
        p.Fill({2, 13, 2, 2}, Shade(Ramp::Wood, 2));
        p.Fill({12, 13, 2, 2}, Shade(Ramp::Wood, 2));
      });
    },
    [](Canvas& c, int x, int y) {  // kBedHead
      Texture(c, x, y, PlanksAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({1, 1, 14, 15}, Shade(Ramp::Wood, 3));
        p.Fill({3, 3, 10, 5}, Shade(Ramp::Bone, 7));
        p.Fill({2, 9, 12, 7}, Shade(Ramp::Blue, 4));
      });
    },
    [](Canvas& c, int x, int y) {  // kBedFoot
      Texture(c, x, y, PlanksAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({1, 0, 14, 14}, Shade(Ramp::Wood, 3));
        p.Fill({2, 0, 12, 11}, Shade(Ramp::Blue, 4));
        p.HLine(2, 13, 5, Shade(Ramp::Blue, 5));
      });
    },
    [](Canvas& c, int x, int y) {  // kShelf
      c.Fill({x, y, 16, 16}, Shade(Ramp::Wood, 2));
      const Ramp books[] = {Ramp::Red, Ramp::Blue, Ramp::Green, Ramp::Gold, Ramp::Purple};
      for (int row = 0; row < 2; ++row)
        for (int i = 0; i < 6; ++i) c.Fill({x + 1 + 2 * i + (i > 2 ? 1 : 0), y + 2 + 7 * row, 2, 5}, Shade(books[(i + row * 2) % 5], 4 + (i & 1)));
      c.HLine(x, x + 15, y + 7, Shade(Ramp::Wood, 4));
      c.HLine(x, x + 15, y + 14, Shade(Ramp::Wood, 4));
    },
    [](Canvas& c, int x, int y) {  // kChestTile
      Texture(c, x, y, PlanksAt);
      Prop(c, x, y, [](Canvas& p) {
        p.Fill({2, 4, 12, 10}, Shade(Ramp::Wood, 3));
        p.Fill({2, 4, 12, 4}, Shade(Ramp::Wood, 5));
        p.HLine(2, 13, 8, Shade(Ramp::Gold, 5));
        p.Fill({7, 7, 2, 3}, Shade(Ramp::Gold, 7));
      });
    },
};

// ---- Upper tiles: drawn above the characters, index 0 where nothing is ----

void Crown(Canvas& p) {
  // Twelve positions from Hash, each in 2..13 on both axes, are darkened by two shades, but only
  // where the ball left a colour, so no speck falls on a clear pixel.
  p.Ball(8, 8, 7, 7, Ramp::Leaf, 2, 7);
  for (int i = 0; i < 12; ++i) {
    const int x = static_cast<int>(Hash(i, 0, 50) % 12) + 2, y = static_cast<int>(Hash(i, 1, 50) % 12) + 2;
    if (p.At(x, y) != kClear) p.Set(x, y, Shift(p.At(x, y), -2));
  }
}

void Eave(Canvas& p, Ramp ramp) {
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) p.Set(x, y, ShinglesAt(ramp, x, y));
  // Twelve rows of shingles end in a two-row shade-1 lip along the bottom.
  p.Fill({0, 12, 16, 2}, Shade(ramp, 1));
}

void LampGlow(Canvas& p) {
  p.Fill({7, 10, 2, 6}, Shade(Ramp::Steel, 2));
  p.Fill({5, 3, 6, 7}, Shade(Ramp::Steel, 2));
  p.Fill({6, 4, 4, 5}, Shade(Ramp::Gold, 7));
  p.HLine(4, 11, 2, Shade(Ramp::Steel, 3));
}

void Chest(Canvas& p, bool open) {
  p.Fill({2, 6, 12, 8}, Shade(Ramp::Wood, 3));
  // When open, the lid is drawn two rows higher and a black opening shows above the body. The
  // bands and lock are then drawn the same either way.
  if (open) {
    p.Fill({2, 2, 12, 4}, Shade(Ramp::Wood, 5));
    p.Fill({3, 6, 10, 2}, kBlack);
  } else {
    p.Fill({2, 3, 12, 4}, Shade(Ramp::Wood, 5));
  }
  p.HLine(2, 13, 7, Shade(Ramp::Gold, 5));
  p.VLine(3, 3, 13, Shade(Ramp::Gold, 4));
  p.VLine(12, 3, 13, Shade(Ramp::Gold, 4));
  p.Fill({7, 7, 2, 3}, Shade(Ramp::Gold, 7));
}

using PropArt = void (*)(Canvas& p);

const PropArt kUpperTiles[] = {
    [](Canvas&) {},  // kNothing: must stay empty
    Crown,
    [](Canvas& p) {  // kPineCrown
      // Three triangles stacked 4 pixels apart, each a little narrower and lighter, with a
      // highlight line on the left slope.
      for (int i = 0; i < 3; ++i)
        p.Polygon({{8, 1 + 4 * i}, {2 + i, 8 + 4 * i}, {14 - i, 8 + 4 * i}}, Shade(Ramp::Leaf, 3 + i));
      p.Line(8, 2, 5, 8, Shade(Ramp::Leaf, 6));
    },
    [](Canvas& p) { Eave(p, Ramp::RoofRed); },
    [](Canvas& p) { Eave(p, Ramp::RoofBlue); },
    LampGlow,
    [](Canvas& p) { Chest(p, false); },
    [](Canvas& p) { Chest(p, true); },
    [](Canvas& p) {  // kBarrel
      p.Ellipse(8, 9, 6, 6, Shade(Ramp::Wood, 4));
      p.Ellipse(8, 4, 5, 2, Shade(Ramp::Wood, 6));
      p.HLine(3, 13, 8, Shade(Ramp::Steel, 3));
      p.HLine(3, 13, 12, Shade(Ramp::Steel, 3));
    },
    [](Canvas& p) {  // kCrate
      p.Fill({2, 3, 12, 12}, Shade(Ramp::Wood, 4));
      p.Box({2, 3, 12, 12}, Shade(Ramp::Wood, 2));
      p.Line(2, 3, 13, 14, Shade(Ramp::Wood, 2));
    },
    [](Canvas& p) {  // kPot
      p.Ball(8, 10, 5, 5, Ramp::Brick, 2, 6);
      p.Fill({6, 3, 5, 3}, Shade(Ramp::Brick, 4));
    },
    [](Canvas& p) { p.Fill({7, 0, 2, 15}, Shade(Ramp::Steel, 2)), p.Fill({5, 13, 6, 2}, Shade(Ramp::Steel, 3)); },
    [](Canvas& p) {  // kShopSign
      p.HLine(0, 6, 2, Shade(Ramp::Steel, 3));
      p.Fill({4, 4, 11, 9}, Shade(Ramp::Wood, 5));
      p.Disc(9, 9, 2, Shade(Ramp::Red, 5));
      p.Fill({8, 5, 3, 2}, Shade(Ramp::Bone, 6));
    },
    [](Canvas& p) {  // kFlowerBox
      p.Fill({1, 11, 14, 4}, Shade(Ramp::Wood, 3));
      for (int i = 2; i < 14; i += 3) p.Disc(i + 1, 9, 1, Shade(i % 2 ? Ramp::Red : Ramp::Gold, 5));
    },
    [](Canvas& p) {  // kBanner
      p.Fill({4, 0, 8, 12}, Shade(Ramp::Blue, 3));
      p.Polygon({{4, 11}, {12, 11}, {8, 15}}, Shade(Ramp::Blue, 3));
      p.Disc(8, 5, 2, Shade(Ramp::Gold, 6));
    },
    [](Canvas& p) {  // kTorch
      p.Fill({7, 8, 2, 7}, Shade(Ramp::Wood, 3));
      p.Ellipse(8, 5, 3, 4, Shade(Ramp::Fire, 4));
      p.Disc(8, 6, 1, Shade(Ramp::Fire, 7));
    },
    [](Canvas& p) {  // kPlant
      p.Fill({5, 10, 6, 5}, Shade(Ramp::Brick, 4));
      p.Ball(8, 6, 5, 4, Ramp::Leaf, 2, 6);
    },
    [](Canvas& p) {  // kStool
      p.Ellipse(8, 8, 5, 3, Shade(Ramp::Wood, 5));
      p.Fill({4, 9, 2, 5}, Shade(Ramp::Wood, 2));
      p.Fill({10, 9, 2, 5}, Shade(Ramp::Wood, 2));
    },
};

// Plain tiles fill 96-pixel columns of 16 rows by 6 from x 192. c / 96 picks the column, c % 6 the
// place in the row and (c % 96) / 6 the row. For example, c = 7 gives (208, 16) and c = 96 gives
// (288, 0).
Point PlainTilePosition(int c) { return {(c / 96) * 96 + (c % 6) * 16 + 192, ((c % 96) / 6) * 16}; }
// The +48 moves upper tiles on by eight rows. u = 0 lands at (288, 128), below the plain tiles'
// second column, and u = 48 at (384, 0).
Point UpperTilePosition(int u) { return {((u + 48) / 96) * 96 + (u % 6) * 16 + 288, (((u + 48) % 96) / 6) * 16}; }

Canvas WorldTileSet() {
  Canvas c(480, 256);
  // Water, animated tiles, autotiles, plain tiles and upper tiles each get their own region, so
  // the order matters only within a region.
  PaintWater(c);
  PaintAnimatedTiles(c);
  for (int k = 0; k < 12; ++k) PaintAutotile(c, kAutotileBlocks[k].x, kAutotileBlocks[k].y, kAutotiles[k]);
  for (int i = 0; i < static_cast<int>(std::size(kPlainTiles)); ++i) {
    const Point p = PlainTilePosition(i);
    kPlainTiles[i](c, p.x, p.y);
  }
  for (int u = 0; u < static_cast<int>(std::size(kUpperTiles)); ++u) {
    Canvas prop(16, 16);
    kUpperTiles[u](prop);
    // Tile 0 skips the outline so that it stays empty.
    if (u) prop.Outline({0, 0, 16, 16}, kInk);
    const Point p = UpperTilePosition(u);
    c.Paste(prop, {0, 0, 16, 16}, p.x, p.y);
  }
  return c;
}

// Ties the number of drawings to the id range in demo_chipset.h, so adding an id without a
// drawing, or the other way round, fails to compile.
static_assert(std::size(kPlainTiles) == tiles::kChestTile - tiles::kGrass + 1, "one drawing per plain tile id");
static_assert(std::size(kUpperTiles) == tiles::kStool - tiles::kNothing + 1, "one drawing per upper tile id");

}  // namespace

// The finished sheet is written as the picture "World" under the game's ChipSet folder.
void WriteDemoTileSets(const std::filesystem::path& gameDir) { WritePicture(gameDir / "ChipSet", "World", WorldTileSet()); }

}  // namespace demo
