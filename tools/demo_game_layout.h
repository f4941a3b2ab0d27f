#pragma once
// Drawing the demo maps from small layout descriptions: rectangles of terrain, houses,
// trees and paths. Water and autotiles are placed by kind (their base id); Finish gives
// each the shape its neighbours call for, which the map file must carry in the id.

#include <cstdint>
#include <vector>

#include "files/LD_Map.h"

namespace demo {

struct Area {
  int x, y, w, h;
};

class MapLayout {
 public:
  MapLayout(int width, int height, int ground);

  int Width() const { return width_; }
  int Height() const { return height_; }
  void Lower(int x, int y, int tile);
  void Upper(int x, int y, int tile);
  int LowerAt(int x, int y) const;
  int UpperAt(int x, int y) const;
  void Fill(Area area, int tile);
  void FillUpper(Area area, int tile);
  // The border of an area, one tile wide.
  void Frame(Area area, int tile);
  // A path one tile wide: first along x, then along y.
  void Path(int x0, int y0, int x1, int y1, int tile);
  // A tree: the trunk blocks the way, the crown above it hides the hero walking behind.
  void Tree(int x, int y);
  void Trees(std::initializer_list<std::pair<int, int>> places);
  // A house whose top-left corner is (x, y): an overhanging eave row the hero walks
  // behind, roof rows, then the front wall with windows and a door at `doorX`.
  void House(Area area, int roof, int eave, int doorX);

  // Writes both layers into the map, shaping water and autotiles; a looping map treats
  // its opposite edges as neighbours.
  void Finish(TLcfMap& map, bool loopX, bool loopY) const;

 private:
  // The autotile shape (0 to 46) of the cell's neighbourhood.
  int ShapeAt(int x, int y, bool loopX, bool loopY) const;
  bool Inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

  int width_, height_;
  std::vector<int> lower_, upper_;
};

}  // namespace demo
