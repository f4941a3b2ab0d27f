#include "files/LD_MapGenerator.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "files/LD_Map.h"
#include "files/LD_MapTree.h"

namespace {

constexpr int32_t kMinGeneratedWidth = 3;
constexpr int32_t kMinGeneratedHeight = 4;
constexpr int32_t kWaterKindCount = 3;
constexpr int32_t kDeepWaterKind = 2;
constexpr int32_t kAloneShape = 49;
constexpr int32_t kEdgeStep = 50;  // a water id's edge bits count in fifties

// --- Shapes ----------------------------------------------------------------------------------

struct TNeighbour {
  int32_t dx, dy;
  uint8_t bit;
  // The bits of this neighbour's mask that the cell in the middle decides: its side
  // towards the middle and the two corners beside that side.
  uint8_t towardsMiddle;
};

constexpr std::array<TNeighbour, 8> kNeighbours{{
    {-1, -1, nbNorthWest, nbSouthEast},
    {0, -1, nbNorth, nbSouth | nbSouthWest | nbSouthEast},
    {1, -1, nbNorthEast, nbSouthWest},
    {-1, 0, nbWest, nbEast | nbNorthEast | nbSouthEast},
    {1, 0, nbEast, nbWest | nbNorthWest | nbSouthWest},
    {-1, 1, nbSouthWest, nbNorthEast},
    {0, 1, nbSouth, nbNorth | nbNorthWest | nbNorthEast},
    {1, 1, nbSouthEast, nbNorthWest},
}};

// A water quarter shows its edge when its corner and both sides beside it pass.
struct TWaterEdge {
  uint8_t corner, sideA, sideB;
  int32_t value;
};

constexpr std::array<TWaterEdge, 4> kWaterEdges{{
    {nbNorthWest, nbNorth, nbWest, 1},
    {nbNorthEast, nbNorth, nbEast, 2},
    {nbSouthWest, nbSouth, nbWest, 4},
    {nbSouthEast, nbSouth, nbEast, 8},
}};

bool Differs(int32_t kind, int32_t neighbourKind, const TEquivalentKinds& kinds) {
  // Outside the layer, waters and animated tiles among themselves, and an autotile
  // that blends with the cell all count as the same.
  return neighbourKind != -1 && neighbourKind != kind && EquivalentKindIn(kinds, neighbourKind) != kind &&
         (kind >= kFirstAutoTileKind || neighbourKind >= kFirstAutoTileKind);
}

// `shallow`: neighbours of a kind below deep water (outside included); `deep`:
// neighbours of deep water.
int32_t WaterEdge(int32_t kind, uint8_t mask, uint8_t shallow, uint8_t deep) {
  int32_t edge = 0;
  for (const TWaterEdge& quarter : kWaterEdges) {
    const uint8_t all = quarter.corner | quarter.sideA | quarter.sideB;
    const uint8_t sides = quarter.sideA | quarter.sideB;
    const bool shows = kind == kDeepWaterKind ? (shallow & all) == all
                                              : (deep & sides) == sides && (mask & quarter.corner) == 0;
    if (shows) edge += quarter.value;
  }
  return edge;
}

// The tile a cell of `id` gets: the neighbour bits in `mask` worked out afresh from the
// kinds of its neighbours (in the order of kNeighbours), the others kept from the shape
// `id` has. -1 for an id that is no tile id.
int32_t ShapedTile(int32_t id, uint8_t mask, const std::array<int32_t, 8>& neighbourKinds, const TEquivalentKinds& kinds) {
  if (id < 0 || id > std::numeric_limits<uint16_t>::max()) return -1;
  if (id < kFirstPlainId && id % kAutoTileShapeCount == kAloneShape) id -= kAloneShape;
  const int32_t kind = ShapeKind(id);
  const uint8_t old = id < kFirstPlainId ? kShapeMasks[static_cast<size_t>(id % kAutoTileShapeCount)] : 0;
  uint8_t differing = 0;
  uint8_t shallow = 0;
  uint8_t deep = 0;
  // Only water looks at the neighbours outside the mask.
  const bool water = kind < kWaterKindCount;
  for (size_t i = 0; i < kNeighbours.size(); ++i) {
    const uint8_t bit = kNeighbours[i].bit;
    if (!water && (mask & bit) == 0) continue;
    const int32_t neighbourKind = neighbourKinds[i];
    if (Differs(kind, neighbourKind, kinds)) differing |= bit;
    if (neighbourKind < kDeepWaterKind) shallow |= bit;
    if (neighbourKind == kDeepWaterKind) deep |= bit;
  }
  const uint8_t m = static_cast<uint8_t>((differing & mask) | (old & ~mask));
  int32_t tile = ShapeKindBase(kind);
  if (tile < kFirstPlainId) tile += ShapeOfMask(m);
  if (water) tile += kEdgeStep * WaterEdge(kind, m, shallow, deep);
  return tile;
}

// Paints the generator's lower layer with the tiles TLcfMapLayer::PaintTile would give,
// cell by cell in the same order, but with each cell's shape worked out once at the end.
// PaintTile reshapes the painted cell in full and each neighbour on its side towards the
// cell, from the kinds around them at that moment. A cell's kind changes only when the
// cell is painted, and every change of kind brings the neighbour bits that look at that
// cell up to date (and water edges follow the last reshape, after which no neighbour
// changes kind). So once the painting is over, each cell it reached has exactly the shape
// of its final kind among its neighbours' final kinds: what Finish gives it. A large map
// paints nearly every cell once or twice, and reshaping nine cells for each was nearly
// all of its time.
class TShapePainter {
 public:
  TShapePainter(TLcfMapLayer& layer, const TEquivalentKinds& kinds)
      : layer_(layer), kinds_(kinds), width_(layer.Width()), height_(layer.Height()),
        cellKinds_(layer.Tiles().size()), painted_(layer.Tiles().size(), 0) {
    const auto tiles = layer_.Tiles();
    for (size_t i = 0; i < tiles.size(); ++i) cellKinds_[i] = ShapeKind(tiles[i]);
    std::array<int32_t, 8> same;
    for (int32_t kind = 0; kind < kBlendKindCount; ++kind) {
      same.fill(kind);
      amongTheirOwn_[static_cast<size_t>(kind)] = ShapedTile(ShapeKindBase(kind), 0xFF, same, kinds_);
    }
  }

  // Gives the cell `id` (its shape comes with Finish); x and y wrap once along a looping
  // axis, as PaintTile's do.
  void Paint(int32_t x, int32_t y, uint16_t id) {
    x = Wrap(x, width_, layer_.LoopX);
    y = Wrap(y, height_, layer_.LoopY);
    if (!Inside(x, y)) return;
    layer_.Tiles()[Cell(x, y)] = id;
    cellKinds_[Cell(x, y)] = ShapeKind(id);
    painted_[Cell(x, y)] = 1;
  }

  // Shapes every cell the painting reached (a painted cell and its eight neighbours)
  // among its neighbours.
  void Finish() {
    const std::vector<uint8_t> reached = Reached();
    const auto tiles = layer_.Tiles();
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const size_t cell = Cell(x, y);
        if (!reached[cell]) continue;
        const bool edge = x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
        const int32_t tile = edge ? EdgeTile(x, y, tiles[cell]) : InnerTile(x, y, tiles[cell]);
        if (tile >= 0) tiles[cell] = static_cast<uint16_t>(tile);
      }
    }
    std::fill(painted_.begin(), painted_.end(), 0);
  }

  // What painting every cell with `id` in row order does to a layer that holds `id` in
  // every cell: no cell changes kind, so each one ends with the tile its own painting
  // gives it among neighbours of that one kind (a later neighbour's reshaping keeps it).
  void PaintAllOver(uint16_t id) {
    const int32_t kind = ShapeKind(id);
    std::array<int32_t, 8> same;
    same.fill(kind);
    const int32_t inner = ShapedTile(id, 0xFF, same, kinds_);
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) {
        const bool edge = x == 0 || y == 0 || x == width_ - 1 || y == height_ - 1;
        const int32_t tile = edge ? EdgeTile(x, y, id) : inner;
        if (tile >= 0) layer_.Tiles()[Cell(x, y)] = static_cast<uint16_t>(tile);
      }
    }
  }

 private:
  static int32_t Wrap(int32_t value, int32_t side, bool loops) {
    if (!loops) return value;
    return value < 0 ? value + side : value >= side ? value - side : value;
  }
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  size_t Cell(int32_t x, int32_t y) const { return static_cast<size_t>(int64_t{y} * width_ + x); }

  // The painted cells grown by one cell each way (wrapping along a looping axis): first
  // along the rows, then down the columns.
  std::vector<uint8_t> Reached() const {
    const auto grow = [](const std::vector<uint8_t>& from, int32_t count, int32_t side, bool loops, auto cellAt) {
      std::vector<uint8_t> grown(from.size(), 0);
      for (int32_t line = 0; line < count; ++line) {
        for (int32_t at = 0; at < side; ++at) {
          uint8_t any = from[cellAt(line, at)];
          for (const int32_t step : {-1, 1}) {
            const int32_t next = Wrap(at + step, side, loops);
            if (next >= 0 && next < side) any |= from[cellAt(line, next)];
          }
          grown[cellAt(line, at)] = any;
        }
      }
      return grown;
    };
    const std::vector<uint8_t> rows =
        grow(painted_, height_, width_, layer_.LoopX, [this](int32_t y, int32_t x) { return Cell(x, y); });
    return grow(rows, width_, height_, layer_.LoopY, [this](int32_t x, int32_t y) { return Cell(x, y); });
  }

  // A cell on the layer's edge reads its neighbours through TileAt, which wraps along a
  // looping axis and gives -1 outside.
  int32_t EdgeTile(int32_t x, int32_t y, int32_t id) const {
    std::array<int32_t, 8> neighbourKinds;
    for (size_t i = 0; i < kNeighbours.size(); ++i) {
      neighbourKinds[i] = ShapeKind(layer_.TileAt(x + kNeighbours[i].dx, y + kNeighbours[i].dy));
    }
    return ShapedTile(id, 0xFF, neighbourKinds, kinds_);
  }

  int32_t InnerTile(int32_t x, int32_t y, int32_t id) const {
    const int32_t kind = cellKinds_[Cell(x, y)];
    // Plain tiles have no shapes.
    if (kind >= kBlendKindCount) return ShapeKindBase(kind);
    std::array<int32_t, 8> neighbourKinds;
    bool amongTheirOwn = true;
    for (size_t i = 0; i < kNeighbours.size(); ++i) {
      neighbourKinds[i] = cellKinds_[Cell(x + kNeighbours[i].dx, y + kNeighbours[i].dy)];
      amongTheirOwn = amongTheirOwn && neighbourKinds[i] == kind;
    }
    if (amongTheirOwn && kind >= 0) return amongTheirOwn_[static_cast<size_t>(kind)];
    return ShapedTile(id, 0xFF, neighbourKinds, kinds_);
  }

  TLcfMapLayer& layer_;
  const TEquivalentKinds& kinds_;
  int32_t width_, height_;
  std::vector<int32_t> cellKinds_;
  std::vector<uint8_t> painted_;  // cells painted since the last Finish
  // The tile of each shaped kind amid cells of its own kind.
  std::array<int32_t, kBlendKindCount> amongTheirOwn_{};
};

// --- The generator ---------------------------------------------------------------------------

struct TPoint {
  int32_t x = 0, y = 0;
};

enum TWalkDirection : int32_t { wdUp = 0, wdRight = 1, wdDown = 2, wdLeft = 3 };
constexpr std::array<TPoint, 4> kWalkSteps{{{0, -1}, {1, 0}, {0, 1}, {-1, 0}}};

struct TVehicleStart {
  int32_t TLcfMapStartPosition::*mapId;
  int32_t TLcfMapStartPosition::*x;
  int32_t TLcfMapStartPosition::*y;
};

// Boat, ship and airship: anchors event count + 1 to + 3.
constexpr std::array<TVehicleStart, 3> kVehicleStarts{{
    {&TLcfMapStartPosition::BoatMapId, &TLcfMapStartPosition::BoatX, &TLcfMapStartPosition::BoatY},
    {&TLcfMapStartPosition::ShipMapId, &TLcfMapStartPosition::ShipX, &TLcfMapStartPosition::ShipY},
    {&TLcfMapStartPosition::AirshipMapId, &TLcfMapStartPosition::AirshipX, &TLcfMapStartPosition::AirshipY},
}};

struct TDecoration {
  int32_t firstRole;
  int32_t oneIn;
  bool TMapGeneratorSettings::*enabled;  // null: always tried
};

constexpr std::array<TDecoration, 3> kDecorations{{
    {gtDecoration1, 32, nullptr},
    {gtDecoration2, 64, &TMapGeneratorSettings::UpperObjectB},
    {gtDecoration3, 128, &TMapGeneratorSettings::UpperObjectC},
}};

// One call's working data: the mark grid (0 wall or free, else the tile the cell will
// get), the labels of mode 1 and the anchors.
class TLayoutGenerator {
 public:
  TLayoutGenerator(TLcfMapLayer& layer, const TMapGeneratorSettings& settings, const TGeneratorRandom& random)
      : layer_(layer),
        settings_(settings),
        random_(random),
        width_(layer.Width()),
        height_(layer.Height()),
        margin_(settings.TallWalls ? 2 : 1),
        floor_(Tile(gtFloor)),
        variantA_(settings.FloorVariantA ? Tile(gtFloorVariantA) : floor_),
        variantB_(settings.FloorVariantB ? Tile(gtFloorVariantB) : floor_),
        marks_(static_cast<size_t>(int64_t{width_} * height_), 0) {}

  void BuildAnchors(const TLcfMapStartPosition& start, const TLcfEvent& events, int32_t partyX, int32_t partyY);
  void GenerateUpper();
  void GenerateLower();

 private:
  static constexpr int32_t kNoLabel = 32767;
  static constexpr int32_t kFirstPathLabel = 30000;

  uint16_t Tile(int32_t role) const { return settings_.Tiles[static_cast<size_t>(role)]; }
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  size_t Cell(int32_t x, int32_t y) const { return static_cast<size_t>(int64_t{y} * width_ + x); }
  // Outside the layer a mark reads as wall and a write is dropped.
  uint16_t Mark(int32_t x, int32_t y) const { return Inside(x, y) ? marks_[Cell(x, y)] : 0; }
  void SetMark(int32_t x, int32_t y, uint16_t value) {
    if (Inside(x, y)) marks_[Cell(x, y)] = value;
  }
  // A source that answers out of range cannot index past the anchors.
  int32_t Random(int32_t n) const {
    if (n <= 0 || !random_) return 0;
    return std::clamp(random_(n), 0, n - 1);
  }
  template <class TVisit>
  void ForEachCell(TVisit&& visit) {
    for (int32_t y = 0; y < height_; ++y) {
      for (int32_t x = 0; x < width_; ++x) visit(x, y);
    }
  }

  void TryDecoration(int32_t x, int32_t y, const TDecoration& decoration);
  bool FreeForDecoration(int32_t x, int32_t y) const;

  void Carve();
  void CarveOpenField();
  void CarvePassages();
  void PassageA(TPoint from, TPoint to, TPoint& branch);
  void PassageB(TPoint from, TPoint to);
  void MarkRow(int32_t y, int32_t x0, int32_t x1);
  void MarkColumn(int32_t x, int32_t y0, int32_t y1);
  void CarveRooms();
  void LabelPath(TPoint from, TPoint to, int32_t label);
  void MakeRoom(TPoint centre, int32_t label);
  void CarveMaze();
  void Walk(TPoint at, int32_t first, int32_t across, int32_t down);
  void MarkBorder(uint16_t value);

  void Widen();
  void OpenAroundAnchors();
  void VaryFloor();
  void PaintWallFaces();
  void Paint(int32_t x, int32_t y, uint16_t id) { painter_->Paint(x, y, id); }

  TLcfMapLayer& layer_;
  const TMapGeneratorSettings& settings_;
  const TGeneratorRandom& random_;
  int32_t width_;
  int32_t height_;
  int32_t margin_;
  uint16_t floor_;
  uint16_t variantA_;
  uint16_t variantB_;
  std::vector<uint16_t> marks_;
  // Wide enough that a map with thousands of events never runs a path label into the
  // "no label" value.
  std::vector<int32_t> labels_;
  std::vector<TPoint> anchors_;
  TShapePainter* painter_ = nullptr;  // while the lower layer is painted
};

// An event on the outermost column or row anchors one cell further in.
int32_t EventAnchor(int32_t coordinate, int32_t side) {
  if (coordinate == 0) coordinate = 1;
  if (coordinate == side - 1) coordinate = side - 2;
  return coordinate;
}

void TLayoutGenerator::BuildAnchors(const TLcfMapStartPosition& start, const TLcfEvent& events, int32_t partyX,
                                    int32_t partyY) {
  const size_t eventCount = static_cast<size_t>(events.Count());
  anchors_.resize(eventCount + static_cast<size_t>((width_ + height_) / 100 + 5));
  for (size_t i = 0; i < eventCount; ++i) {
    const TLcfEventItem& event = *events.ItemAt(static_cast<int64_t>(i));
    anchors_[i] = {EventAnchor(event.X, width_), EventAnchor(event.Y, height_)};
  }
  for (size_t i = eventCount; i < anchors_.size(); ++i) {
    const int32_t x = Random(width_ - 2) + 1;
    anchors_[i] = {x, Random(height_ - 3) + 2};
  }
  for (size_t v = 0; v < kVehicleStarts.size(); ++v) {
    const TVehicleStart& vehicle = kVehicleStarts[v];
    if (settings_.MapId > 0 && start.*vehicle.mapId == settings_.MapId) {
      anchors_[eventCount + v + 1] = {start.*vehicle.x, start.*vehicle.y};
    }
  }
  if (partyX >= 0) anchors_[eventCount] = {partyX, partyY};
  // A vehicle parked or an event placed beyond the map's size still gets its passage,
  // at the nearest edge, and the count of anchors (and so of random draws) stays.
  for (TPoint& anchor : anchors_) {
    anchor.x = std::clamp(anchor.x, 0, width_ - 1);
    anchor.y = std::clamp(anchor.y, 0, height_ - 1);
  }
  const int32_t count = static_cast<int32_t>(std::min<size_t>(anchors_.size(), std::numeric_limits<int32_t>::max()));
  for (size_t i = 0; i < anchors_.size(); ++i) std::swap(anchors_[i], anchors_[static_cast<size_t>(Random(count))]);
}

// --- Upper layer -----------------------------------------------------------------------------

void TLayoutGenerator::GenerateUpper() {
  layer_.Fill();
  if (settings_.Mode != gmOpenField) return;
  for (const TPoint& anchor : anchors_) SetMark(anchor.x, anchor.y, 1);
  for (int32_t y = margin_; y <= height_ - 3; ++y) {
    for (int32_t x = 1; x <= width_ - 3; ++x) {
      for (const TDecoration& decoration : kDecorations) {
        if (!decoration.enabled || settings_.*decoration.enabled) TryDecoration(x, y, decoration);
      }
    }
  }
}

void TLayoutGenerator::TryDecoration(int32_t x, int32_t y, const TDecoration& decoration) {
  if (Random(decoration.oneIn) != 0 || !FreeForDecoration(x, y)) return;
  const std::array<TPoint, 4> cells{{{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}}};
  for (size_t i = 0; i < cells.size(); ++i) {
    const uint16_t id = Tile(decoration.firstRole + static_cast<int32_t>(i));
    layer_.SetTile(cells[i].x, cells[i].y, id);
    SetMark(cells[i].x, cells[i].y, id);
  }
}

bool TLayoutGenerator::FreeForDecoration(int32_t x, int32_t y) const {
  const auto free = [&](int32_t cx, int32_t cy) {
    const uint16_t mark = Mark(cx, cy);
    return mark == 0 || mark == layer_.BaseTile();
  };
  return Mark(x, y) == 0 && free(x + 1, y) && free(x, y + 1) && free(x + 1, y + 1);
}

// --- Lower layer -----------------------------------------------------------------------------

void TLayoutGenerator::GenerateLower() {
  const uint16_t wall = Tile(gtWall);
  std::fill(layer_.Tiles().begin(), layer_.Tiles().end(), wall);
  Carve();
  TShapePainter painter(layer_, settings_.EquivalentKinds);
  painter_ = &painter;
  painter.PaintAllOver(wall);
  if (settings_.WidePassages > 0) Widen();
  OpenAroundAnchors();
  if (settings_.ClosedBorder) MarkBorder(0);
  for (const TPoint& anchor : anchors_) SetMark(anchor.x, anchor.y, floor_);
  VaryFloor();
  ForEachCell([&](int32_t x, int32_t y) {
    if (const uint16_t mark = Mark(x, y); mark != 0) Paint(x, y, mark);
  });
  PaintWallFaces();
  painter.Finish();
  painter_ = nullptr;
}

void TLayoutGenerator::Carve() {
  switch (settings_.Mode) {
    case gmPassages: CarvePassages(); break;
    case gmRooms: CarveRooms(); break;
    case gmMaze: CarveMaze(); break;
    case gmOpenField: CarveOpenField(); break;
    default: break;  // an unknown mode leaves all wall
  }
}

void TLayoutGenerator::CarveOpenField() {
  for (int32_t y = margin_; y < height_; ++y) {
    for (int32_t x = 1; x < width_; ++x) SetMark(x, y, floor_);
  }
}

void TLayoutGenerator::MarkRow(int32_t y, int32_t x0, int32_t x1) {
  for (int32_t x = std::min(x0, x1); x <= std::max(x0, x1); ++x) SetMark(x, y, floor_);
}

void TLayoutGenerator::MarkColumn(int32_t x, int32_t y0, int32_t y1) {
  for (int32_t y = std::min(y0, y1); y <= std::max(y0, y1); ++y) SetMark(x, y, floor_);
}

// Each passage is an L between its ends; later passages may start from a random point
// of an earlier one.
void TLayoutGenerator::CarvePassages() {
  TPoint branch;
  for (size_t i = 0; i + 1 < anchors_.size(); ++i) {
    const TPoint from = i == 0 ? anchors_[0] : branch;
    const TPoint to = anchors_[i + 1];
    branch = to;
    const bool straight = from.x == to.x || from.y == to.y;
    if (straight || Random(2) == 0) PassageA(from, to, branch);
    else PassageB(from, to);
  }
}

void TLayoutGenerator::PassageA(TPoint from, TPoint to, TPoint& branch) {
  const bool rightwards = from.x < to.x;
  const int32_t row = rightwards ? from.y : to.y;
  for (int32_t x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x) {
    SetMark(x, row, floor_);
    if (Random(16) == 15) branch = {x, row};
  }
  MarkColumn(rightwards ? to.x : from.x, from.y, to.y);
}

void TLayoutGenerator::PassageB(TPoint from, TPoint to) {
  const bool rightwards = from.x < to.x;
  MarkRow(rightwards ? to.y : from.y, from.x, to.x);
  MarkColumn(rightwards ? from.x : to.x, from.y, to.y);
}

void TLayoutGenerator::CarveRooms() {
  labels_.assign(marks_.size(), kNoLabel);
  for (size_t i = 0; i + 1 < anchors_.size(); ++i) {
    LabelPath(anchors_[i], anchors_[i + 1], kFirstPathLabel + static_cast<int32_t>(i));
  }
  for (size_t i = 0; i < anchors_.size(); ++i) MakeRoom(anchors_[i], kFirstPathLabel + static_cast<int32_t>(i));
  for (size_t cell = 0; cell < marks_.size(); ++cell) marks_[cell] = labels_[cell] != kNoLabel ? floor_ : 0;
}

// Where the path crosses another path or room, a room opens around the crossing.
void TLayoutGenerator::LabelPath(TPoint from, TPoint to, int32_t label) {
  const auto visit = [&](int32_t x, int32_t y) {
    if (!Inside(x, y)) return;
    const int32_t found = labels_[Cell(x, y)];
    if (found != kNoLabel && found != label) MakeRoom({x, y}, label);
    labels_[Cell(x, y)] = label;
  };
  const int32_t stepX = from.x < to.x ? 1 : -1;
  for (int32_t x = from.x; x != to.x; x += stepX) visit(x, from.y);
  const int32_t stepY = from.y < to.y ? 1 : -1;
  for (int32_t y = from.y; y != to.y; y += stepY) visit(to.x, y);
}

void TLayoutGenerator::MakeRoom(TPoint centre, int32_t label) {
  // Cell sizes come from the file: 64 bits keep any of them from overflowing, and a
  // negative size gives an empty room.
  const int64_t halfWidth = settings_.CellWidth / 2;
  const int64_t halfHeight = settings_.CellHeight / 2;
  const int64_t left = std::max<int64_t>(0, centre.x - (Random(2) + halfWidth));
  const int64_t top = std::max<int64_t>(0, centre.y - (Random(2) + halfHeight));
  const int64_t right = std::min<int64_t>(centre.x + Random(2) + halfWidth, width_ - 1);
  const int64_t bottom = std::min<int64_t>(centre.y + Random(2) + halfHeight, height_ - 1);
  for (int64_t y = top; y <= bottom; ++y) {
    for (int64_t x = left; x <= right; ++x) labels_[Cell(static_cast<int32_t>(x), static_cast<int32_t>(y))] = label;
  }
}

void TLayoutGenerator::CarveMaze() {
  constexpr int32_t across = 4;
  const int32_t down = settings_.WidePassages < 1 ? (settings_.TallWalls ? 8 : 6) : (settings_.TallWalls ? 6 : 5);
  // The fence stops the walks.
  MarkBorder(floor_);
  for (int32_t y = 1; y < height_ - 1; y += down) {
    Walk({1, y}, wdRight, across, down);
    Walk({(width_ - 2) / across * across + 1, y}, wdLeft, across, down);
  }
  // The upward walks start on a row of the across step, whatever the rows' step is.
  for (int32_t x = 1; x < width_ - 1; x += across) {
    Walk({x, 1}, wdDown, across, down);
    Walk({x, (height_ - 2) / across * across + 1}, wdUp, across, down);
  }
  CarvePassages();
  MarkBorder(0);
}

// Runs of `down` cells up or down and `across` cells sideways, mostly in the first
// direction, until a run meets a marked cell.
void TLayoutGenerator::Walk(TPoint at, int32_t first, int32_t across, int32_t down) {
  int32_t back = (first + 2) % 4;
  // Every complete run marks cells that were unmarked, so a walk ends long before this;
  // only a floor tile of id 0, whose marks read as wall, could walk on for ever.
  const int64_t runLimit = int64_t{width_} * height_;
  for (int64_t run = 0; run <= runLimit; ++run) {
    int32_t direction = Random(8);
    if (direction > 3) direction = first;
    if (direction == back) direction = (direction + 1) % 4;
    if (run == 0 && direction != first) return;
    back = (direction + 2) % 4;
    const int32_t length = direction == wdUp || direction == wdDown ? down : across;
    const TPoint step = kWalkSteps[static_cast<size_t>(direction)];
    for (int32_t i = 0; i < length; ++i, at.x += step.x, at.y += step.y) {
      if (!Inside(at.x, at.y) || Mark(at.x, at.y) != 0) return;
      SetMark(at.x, at.y, floor_);
    }
  }
}

void TLayoutGenerator::MarkBorder(uint16_t value) {
  for (int32_t x = 0; x < width_; ++x) {
    SetMark(x, 0, value);
    SetMark(x, height_ - 1, value);
  }
  for (int32_t y = 0; y < height_; ++y) {
    SetMark(0, y, value);
    SetMark(width_ - 1, y, value);
  }
}

// One cell to the left, then one cell up: each pass reads only cells it has not yet
// written.
void TLayoutGenerator::Widen() {
  for (int32_t y = 1; y <= height_ - 1; ++y) {
    for (int32_t x = 1; x <= width_ - 2; ++x) {
      if (const uint16_t right = Mark(x + 1, y); right != 0) SetMark(x, y, right);
    }
  }
  for (int32_t y = 1; y <= height_ - 2; ++y) {
    for (int32_t x = 1; x <= width_ - 1; ++x) {
      if (const uint16_t below = Mark(x, y + 1); below != 0) SetMark(x, y, below);
    }
  }
}

void TLayoutGenerator::OpenAroundAnchors() {
  for (const TPoint& anchor : anchors_) {
    for (const TNeighbour& n : kNeighbours) SetMark(anchor.x + n.dx, anchor.y + n.dy, floor_);
  }
}

void TLayoutGenerator::VaryFloor() {
  ForEachCell([&](int32_t x, int32_t y) {
    if (Mark(x, y) != floor_) return;
    const int32_t r = Random(16);
    if (r >= 1 && r <= 3) SetMark(x, y, variantA_);
    else if (r == 4) SetMark(x, y, variantB_);
  });
}

// The wall above floor shows its face; a wall one cell thick (two with tall walls)
// between floors becomes floor.
void TLayoutGenerator::PaintWallFaces() {
  for (int32_t y = 1; y < height_; ++y) {
    for (int32_t x = 0; x < width_; ++x) {
      if (Mark(x, y) == 0) continue;
      const bool wallAbove = Mark(x, y - 1) == 0;
      uint16_t face = 0;
      uint16_t upperFace = 0;
      if (wallAbove) face = y >= 2 && Mark(x, y - 2) != 0 ? floor_ : Tile(gtWallFace);
      if (settings_.TallWalls && y >= 2 && wallAbove && Mark(x, y - 2) == 0) {
        upperFace = Tile(gtUpperWallFace);
        if (y >= 3 && Mark(x, y - 3) != 0) face = upperFace = floor_;
      }
      if (face != 0) Paint(x, y - 1, face);
      if (upperFace != 0) Paint(x, y - 2, upperFace);
    }
  }
}

}  // namespace

// --- TMapGeneratorSettings -------------------------------------------------------------------

TMapGeneratorSettings TMapGeneratorSettings::Of(const TLcfMap& map, const TEquivalentKinds& kinds) {
  TMapGeneratorSettings settings;
  settings.MapId = map.Index;
  settings.Mode = map.GeneratorMode;
  settings.WidePassages = map.WidePassages;
  // Rooms wider than this cover whole maps; every crossing would then rewrite the map.
  settings.CellWidth = std::min(map.GeneratorCellWidth, kMaxGeneratorCell);
  settings.CellHeight = std::min(map.GeneratorCellHeight, kMaxGeneratorCell);
  settings.ClosedBorder = map.ClosedBorder != 0;
  settings.TallWalls = map.TallWalls != 0;
  settings.FloorVariantA = map.FloorVariantA != 0;
  settings.FloorVariantB = map.FloorVariantB != 0;
  settings.UpperObjectB = map.UpperObjectB != 0;
  settings.UpperObjectC = map.UpperObjectC != 0;
  settings.Tiles = map.GeneratorTiles;
  settings.EquivalentKinds = kinds;
  return settings;
}

// --- TLcfMapLayer ----------------------------------------------------------------------------

void TLcfMapLayer::PaintTile(int32_t x, int32_t y, int32_t id, const TEquivalentKinds& kinds) {
  x = WrapX(x);
  y = WrapY(y);
  RefreshShape(x, y, 0xFF, id, kinds);
  for (const TNeighbour& n : kNeighbours) {
    const int32_t nx = WrapX(x + n.dx);
    const int32_t ny = WrapY(y + n.dy);
    RefreshShape(nx, ny, n.towardsMiddle, TileAt(nx, ny), kinds);
  }
}

void TLcfMapLayer::RefreshShape(int32_t x, int32_t y, uint8_t mask, int32_t id, const TEquivalentKinds& kinds) {
  if (!Inside(x, y)) return;
  std::array<int32_t, 8> neighbourKinds;
  for (size_t i = 0; i < kNeighbours.size(); ++i) neighbourKinds[i] = ShapeKind(TileAt(x + kNeighbours[i].dx, y + kNeighbours[i].dy));
  const int32_t tile = ShapedTile(id, mask, neighbourKinds, kinds);
  if (tile >= 0 && TileAt(x, y) != tile) SetTile(x, y, static_cast<uint16_t>(tile));
}

void TLcfMapLayer::GenerateLayers(bool upper, const TMapGeneratorSettings& settings,
                                  const TLcfMapStartPosition& start, const TLcfEvent& events, int32_t partyX,
                                  int32_t partyY, const TGeneratorRandom& random) {
  // Too small for the generator's margins and fence: the layer stays as loaded.
  if (width_ < kMinGeneratedWidth || height_ < kMinGeneratedHeight) return;
  TLayoutGenerator generator(*this, settings, random);
  generator.BuildAnchors(start, events, partyX, partyY);
  if (upper) generator.GenerateUpper();
  else generator.GenerateLower();
}

// --- TLcfMap ---------------------------------------------------------------------------------

void TLcfMap::GenerateLayout(const TLcfMapStartPosition& start, int32_t partyX, int32_t partyY,
                             const TEquivalentKinds& kinds, const TGeneratorRandom& random) {
  // One entry must cost a bounded amount of work: maps beyond the size of a real one keep
  // the layers their file holds.
  if (!GenerateOnLoad || int64_t{Width} * Height > kMaxTilesWithoutData) return;
  const TMapGeneratorSettings settings = TMapGeneratorSettings::Of(*this, kinds);
  UpperLayer.GenerateLayers(true, settings, start, Events, -1, -1, random);
  LowerLayer.GenerateLayers(false, settings, start, Events, partyX, partyY, random);
}
