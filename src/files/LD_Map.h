#pragma once
// A map file "Map%.4d.lmu": size, tile set, looping, panorama, the two tile layers,
// the events and the settings of the layout generator.
//
// Field names for readable dumps: TLcfMap is a table record (files/LD_Fields.h);
// FieldInfo gives "LowerLayer" and "UpperLayer" as rows of Width 16-bit tile ids.
//
// Loading the tile set and preloading the character sheets the pages name belong to
// the map at run time, which owns the graphics; this unit only reads and writes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "files/Catalog.h"
#include "files/LD_Event.h"
#include "files/LD_Fields.h"
#include "files/LD_MapGenerator.h"

class TLcfMapStartPosition;

inline constexpr char kMapMagic[] = "LctMapUnit";
// Width and height of a map are 1 to this many tiles.
inline constexpr int32_t kMaxMapSide = 10000;
// The largest map whose layers may be missing from the file (filled with base tiles):
// four times the largest map the editor makes.
inline constexpr int64_t kMaxTilesWithoutData = 1000 * 1000;
inline constexpr uint16_t kLowerBaseTile = 0;
inline constexpr uint16_t kUpperBaseTile = 10000;
inline constexpr int32_t kGeneratorTileCount = 18;

// "Map0012.lmu" for 12; ids above 9999 take more digits.
std::string MapFileName(int32_t mapId);

// One layer of tile ids, row by row from the top left; Tiles always holds exactly
// Width x Height ids.
class TLcfMapLayer {
 public:
  explicit TLcfMapLayer(uint16_t baseTile) : baseTile_(baseTile) {}

  // Keeps the overlap of the old content and fills the rest with the base tile. A side
  // outside 0 to kMaxMapSide is ELcfReadError.
  void Resize(int32_t width, int32_t height);
  void Fill();
  // The tile at (x, y), wrapped once into the layer along a looping axis; -1 outside.
  int32_t TileAt(int32_t x, int32_t y) const;
  // Ignored outside the layer.
  void SetTile(int32_t x, int32_t y, uint16_t id);

  // Writes a tile and brings the autotile shapes of the cell and its eight neighbours up
  // to date; x and y wrap once along a looping axis. `kinds` are the tile set's
  // blending autotiles.
  void PaintTile(int32_t x, int32_t y, int32_t id, const TEquivalentKinds& kinds = kNoBlendingKinds);
  // Gives cell (x, y) tile `id` in the shape its neighbours ask for; only the neighbour
  // bits in `mask` are looked at again, the others are kept from the cell's old shape.
  // Nothing outside the layer or for an id that is no tile id.
  void RefreshShape(int32_t x, int32_t y, uint8_t mask, int32_t id,
                    const TEquivalentKinds& kinds = kNoBlendingKinds);
  // Replaces the layer with a generated layout (LD_MapGenerator.h): the upper layer
  // when `upper`, else the lower. A party x below 0 means no party. A layer narrower
  // than 3 or lower than 4 cells is left as it is.
  void GenerateLayers(bool upper, const TMapGeneratorSettings& settings, const TLcfMapStartPosition& start,
                      const TLcfEvent& events, int32_t partyX, int32_t partyY, const TGeneratorRandom& random);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint16_t BaseTile() const { return baseTile_; }
  std::span<uint16_t> Tiles() { return tiles_; }
  std::span<const uint16_t> Tiles() const { return tiles_; }
  int64_t ByteSize() const { return static_cast<int64_t>(tiles_.size() * sizeof(uint16_t)); }

  bool LoopX = false;
  bool LoopY = false;

 private:
  bool Inside(int32_t x, int32_t y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  // One layer width or height back into the layer along a looping axis.
  int32_t WrapX(int32_t x) const { return LoopX ? WrapOnce(x, width_) : x; }
  int32_t WrapY(int32_t y) const { return LoopY ? WrapOnce(y, height_) : y; }
  static int32_t WrapOnce(int32_t value, int32_t side) {
    return value < 0 ? value + side : value >= side ? value - side : value;
  }

  uint16_t baseTile_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint16_t> tiles_;
};

// A record that is a whole file: the magic, then its body.
class TLcfBaseMapUnit : public TCatalogItem {
 public:
  explicit TLcfBaseMapUnit(int32_t index = 0) : TCatalogItem(index) {}

  // A missing file is EGameError; a file that cannot be made sense of is ELcfReadError.
  virtual void LoadFromFile(const std::filesystem::path& path);
  // Writes the file and clears Modified.
  virtual void SaveToFile(const std::filesystem::path& path);
  // The magic and the body, without any bookkeeping of SaveToFile.
  void ReadFile(TStream& stream);
  void WriteFile(TStream& stream);
  // Loads the game folder's map file of `mapId` and takes that id as Index.
  void LoadMap(const std::filesystem::path& gameFolder, int32_t mapId);

  bool Modified = false;

 protected:
  virtual const char* Magic() const = 0;
};

enum TMapLoopKind : uint8_t { lkNone = 0, lkVertical = 1, lkHorizontal = 2, lkBoth = 3 };

class TLcfMap : public TTableRecord<TLcfMap, TLcfBaseMapUnit> {
 public:
  explicit TLcfMap(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfMap>& Fields();

  // The layers are tables of Width columns.
  TFieldInfo FieldInfo(int32_t id) const override;
  // Also leaves both layers 20 x 15 of base tiles and no events; the three generator
  // blocks are kept.
  void Clear() override;
  // Width and Height outside 1 to kMaxMapSide are ELcfReadError. The layers end up
  // Width x Height; a layer chunk of another size is ignored.
  void LoadFromStream(TStream& stream) override;
  // Brings the layers to Width x Height first, so the file always agrees with itself.
  void SaveToStream(TStream& stream) override;
  // Counts the save in SaveCount first.
  void SaveToFile(const std::filesystem::path& path) override;

  // Sets Width and Height and resizes both layers.
  void SetSize(int32_t width, int32_t height);
  // Sets the layers' looping from LoopKind.
  void ApplyLoopKind();
  // Entry i (0 to 17) of GeneratorTiles; 0 for another i.
  uint16_t GeneratorTile(int32_t i) const;
  // When GenerateOnLoad is set, generates the upper layer and then the lower one around
  // the party at (partyX, partyY); nothing otherwise.
  void GenerateLayout(const TLcfMapStartPosition& start, int32_t partyX, int32_t partyY,
                      const TEquivalentKinds& kinds, const TGeneratorRandom& random);

  int32_t ChipSetId = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  uint8_t LoopKind = 0;  // TMapLoopKind
  uint8_t PanoramaEnabled = 0;
  std::string PanoramaFile;  // "Panorama"
  uint8_t PanoramaLoopX = 0;
  uint8_t PanoramaLoopY = 0;
  uint8_t PanoramaAutoX = 0;
  int32_t PanoramaSpeedX = 0;
  uint8_t PanoramaAutoY = 0;
  int32_t PanoramaSpeedY = 0;
  uint8_t GenerateOnLoad = 0;
  int32_t GeneratorMode = 0;  // 0 passages, 1 rooms and passages, 2 grid maze, 3 open field
  uint8_t GeneratorFlag42 = 0;
  int32_t Generator43 = 0;
  int32_t Generator44 = 0;
  int32_t Generator45 = 0;
  int32_t Generator46 = 0;
  int32_t Generator47 = 0;
  int32_t WidePassages = 0;
  int32_t GeneratorCellWidth = 0;
  int32_t GeneratorCellHeight = 0;
  uint8_t ClosedBorder = 0;
  uint8_t TallWalls = 0;
  uint8_t FloorVariantA = 0;
  uint8_t FloorVariantB = 0;
  uint8_t UpperObjectB = 0;
  uint8_t UpperObjectC = 0;
  std::array<uint16_t, kGeneratorTileCount> GeneratorBlock60{};
  std::array<uint16_t, kGeneratorTileCount> GeneratorBlock61{};
  std::array<uint16_t, kGeneratorTileCount> GeneratorTiles{};
  TLcfMapLayer LowerLayer{kLowerBaseTile};
  TLcfMapLayer UpperLayer{kUpperBaseTile};
  TLcfEvent Events;
  int32_t SaveCount = 0;

 protected:
  const char* Magic() const override { return kMapMagic; }

 private:
  static void DescribeLayer(TLcfMapLayer& layer, TBlockData& pending, TCatalogVarData& var, bool reading);
  // A generator block: always written, and kept by Clear.
  static void DescribeKept(std::array<uint16_t, kGeneratorTileCount>& block, TCatalogVarData& var);
  void TakeLayer(TLcfMapLayer& layer, TBlockData& pending) const;

  // A layer chunk as read: the layer takes it once the final size is known, so a
  // chunk before the size chunks, or of the wrong length, cannot misplace tiles.
  TBlockData pendingLower_;
  TBlockData pendingUpper_;
};
