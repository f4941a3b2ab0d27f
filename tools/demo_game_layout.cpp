/*
 * Builds a map as two row-major grids of tile ids, lower and upper, through drawing calls that
 * silently skip cells outside the map. Water and autotiles are stored by their base id only.
 * Finish copies both grids into the map record and adds a shape index to each of those tiles. The
 * shape comes from comparing the cell with its eight neighbours and looking the resulting mask up
 * in the table of 47 shapes. Finish should therefore run after all drawing, since a cell's shape
 * depends on its final neighbours.
 */
#include "tools/demo_game_layout.h"

#include <algorithm>
#include <array>

#include "tools/demo_chipset.h"

namespace demo {

namespace {

using namespace tiles;

// Neighbour bits of a shape mask: set where the neighbour is of another kind.
enum : int { kNorthWest = 1, kNorthEast = 2, kSouthEast = 4, kSouthWest = 8, kWest = 16, kNorth = 32, kEast = 64, kSouth = 128 };

// The mask each shape stands for, with every corner whose sides differ marked too.
constexpr std::array<int, 47> kShapeMasks{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,
    25,  27,  29,  31,  35,  39,  43,  47,  70,  78,  71,  79,  140, 141, 142, 143,
    95,  175, 59,  63,  103, 111, 206, 207, 157, 159, 127, 191, 223, 239, 255,
};

// A differing side also marks the two corners beside it, which folds many masks into one table
// entry. For example, north alone (32) becomes 32|1|2 = 35, entry 20 of kShapeMasks.
int Canonical(int mask) {
  if (mask & (kNorth | kWest)) mask |= kNorthWest;
  if (mask & (kNorth | kEast)) mask |= kNorthEast;
  if (mask & (kSouth | kWest)) mask |= kSouthWest;
  if (mask & (kSouth | kEast)) mask |= kSouthEast;
  return mask;
}

int ShapeOfMask(int mask) {
  const auto found = std::find(kShapeMasks.begin(), kShapeMasks.end(), Canonical(mask));
  return static_cast<int>(found - kShapeMasks.begin());
}

// Water and autotiles take a shape; the animated tiles and plain tiles do not.
bool IsShaped(int tile) { return tile < kFlowers || (tile >= kTallGrass && tile < kGrass); }

// Keeps the result in range for negative input: Wrap(-1, 20) = ((-1 % 20) + 20) % 20 = 19.
int Wrap(int v, int size) { return ((v % size) + size) % size; }

}  // namespace

// Both grids hold width*height cells indexed y*width+x; the lower one starts as ground, the upper
// one as kNothing.
MapLayout::MapLayout(int width, int height, int ground)
    : width_(width), height_(height), lower_(static_cast<size_t>(width * height), ground),
      upper_(static_cast<size_t>(width * height), kNothing) {}

void MapLayout::Lower(int x, int y, int tile) {
  if (Inside(x, y)) lower_[static_cast<size_t>(y * width_ + x)] = tile;
}
void MapLayout::Upper(int x, int y, int tile) {
  if (Inside(x, y)) upper_[static_cast<size_t>(y * width_ + x)] = tile;
}
// Cells outside the map read as -1 rather than as a tile.
int MapLayout::LowerAt(int x, int y) const { return Inside(x, y) ? lower_[static_cast<size_t>(y * width_ + x)] : -1; }
int MapLayout::UpperAt(int x, int y) const { return Inside(x, y) ? upper_[static_cast<size_t>(y * width_ + x)] : -1; }

void MapLayout::Fill(Area area, int tile) {
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) Lower(x, y, tile);
}
void MapLayout::FillUpper(Area area, int tile) {
  for (int y = area.y; y < area.y + area.h; ++y)
    for (int x = area.x; x < area.x + area.w; ++x) Upper(x, y, tile);
}

void MapLayout::Frame(Area area, int tile) {
  Fill({area.x, area.y, area.w, 1}, tile);
  Fill({area.x, area.y + area.h - 1, area.w, 1}, tile);
  Fill({area.x, area.y, 1, area.h}, tile);
  Fill({area.x + area.w - 1, area.y, 1, area.h}, tile);
}

// Draws the horizontal leg on row y0 first, then the vertical leg on column x1. For example,
// (2,3)→(5,7) fills row 3 from x 2 to 5, then column 5 from y 3 to 7.
void MapLayout::Path(int x0, int y0, int x1, int y1, int tile) {
  Fill({std::min(x0, x1), y0, std::abs(x1 - x0) + 1, 1}, tile);
  Fill({x1, std::min(y0, y1), 1, std::abs(y1 - y0) + 1}, tile);
}

void MapLayout::Tree(int x, int y) {
  Lower(x, y, kTreeTrunk);
  Upper(x, y - 1, kTreeCrown);
}

void MapLayout::Trees(std::initializer_list<std::pair<int, int>> places) {
  for (const auto& [x, y] : places) Tree(x, y);
}

// The top row goes on the upper layer so it can hide the hero. The next h-2 rows are roof, and the
// last row alternates wall and window starting with wall. The door then overwrites the front cell
// at doorX.
void MapLayout::House(Area area, int roof, int eave, int doorX) {
  FillUpper({area.x, area.y, area.w, 1}, eave);
  Fill({area.x, area.y + 1, area.w, area.h - 2}, roof);
  const int front = area.y + area.h - 1;
  for (int x = area.x; x < area.x + area.w; ++x) Lower(x, front, (x - area.x) % 2 ? kHouseWindow : kHouseWall);
  Lower(doorX, front, kHouseDoor);
}

int MapLayout::ShapeAt(int x, int y, bool loopX, bool loopY) const {
  struct Neighbour {
    int dx, dy, bit;
  };
  static constexpr Neighbour kNeighbours[] = {
      {-1, -1, kNorthWest}, {1, -1, kNorthEast}, {1, 1, kSouthEast}, {-1, 1, kSouthWest},
      {-1, 0, kWest},       {0, -1, kNorth},     {1, 0, kEast},      {0, 1, kSouth},
  };
  const int kind = LowerAt(x, y);
  int mask = 0;
  for (const auto& n : kNeighbours) {
    int nx = x + n.dx, ny = y + n.dy;
    if (loopX) nx = Wrap(nx, width_);
    if (loopY) ny = Wrap(ny, height_);
    // The map's edge continues whatever lies at it.
    if (Inside(nx, ny) && LowerAt(nx, ny) != kind) mask |= n.bit;
  }
  return ShapeOfMask(mask);
}

void MapLayout::Finish(TLcfMap& map, bool loopX, bool loopY) const {
  map.SetSize(width_, height_);
  map.LoopKind = static_cast<uint8_t>((loopX ? lkHorizontal : 0) | (loopY ? lkVertical : 0));
  map.ApplyLoopKind();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const int tile = LowerAt(x, y);
      // Shaped tiles get base id + shape; every other tile is copied unchanged.
      map.LowerLayer.SetTile(x, y, static_cast<uint16_t>(IsShaped(tile) ? tile + ShapeAt(x, y, loopX, loopY) : tile));
      map.UpperLayer.SetTile(x, y, static_cast<uint16_t>(upper_[static_cast<size_t>(y * width_ + x)]));
    }
}

}  // namespace demo
