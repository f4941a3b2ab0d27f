/*
 * Reads and writes map files: a map is a table record whose chunks are described by Fields, with a
 * magic string written before the body. While reading, the two layer chunks only fill the pending
 * blocks; LoadFromStream checks Width and Height once all chunks are in, then TakeLayer copies
 * each block into its layer, which is resized to the final size. While writing, the same chunks
 * point straight at the layers' tiles, after SaveToStream has brought both layers to Width x
 * Height. Each layer keeps exactly Width x Height ids, and its looping comes from LoopKind through
 * ApplyLoopKind.
 */
#include "files/LD_Map.h"
#include "files/LD_TableRecordMembers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>


namespace {

constexpr int32_t kDefaultWidth = 20;
constexpr int32_t kDefaultHeight = 15;

// Takes int64_t so that any int32_t side can be tested: 0 and negatives fail, as does anything
// above 10000.
bool IsMapSide(int64_t side) { return side >= 1 && side <= kMaxMapSide; }

}  // namespace

std::string MapFileName(int32_t mapId) {
  char name[32];
  // "%.4d" pads to at least four digits. A 32-byte buffer holds any int32_t id, sign included.
  std::snprintf(name, sizeof name, "Map%.4d.lmu", mapId);
  return name;
}

// --- TLcfMapLayer --------------------------------------------------------------------------

void TLcfMapLayer::Resize(int32_t width, int32_t height) {
  if (width < 0 || width > kMaxMapSide || height < 0 || height > kMaxMapSide) throw ELcfReadError();
  // The new vector already holds base tiles everywhere, so only the overlap needs copying.
  std::vector<uint16_t> resized(static_cast<size_t>(int64_t{width} * height), baseTile_);
  // For a 20 x 15 layer resized to 10 x 20, the first 10 ids of each of the 15 old rows are kept
  // and the last 5 rows stay base tiles. A fresh layer has a width of 0, so nothing is copied.
  const int32_t keptWidth = std::min(width, width_);
  const int32_t keptHeight = std::min(height, height_);
  for (int32_t y = 0; y < keptHeight; ++y) {
    const auto from = tiles_.begin() + int64_t{y} * width_;
    std::copy(from, from + keptWidth, resized.begin() + int64_t{y} * width);
  }
  tiles_ = std::move(resized);
  width_ = width;
  height_ = height;
}

void TLcfMapLayer::Fill() { std::fill(tiles_.begin(), tiles_.end(), baseTile_); }

// With a looping width of 20, x = -1 reads column 19 and x = 20 reads column 0. x = -21 wraps only
// to -1 and so gives -1.
int32_t TLcfMapLayer::TileAt(int32_t x, int32_t y) const {
  // Looping maps look one layer width or height beyond either edge.
  x = WrapX(x);
  y = WrapY(y);
  if (!Inside(x, y)) return -1;
  return tiles_[static_cast<size_t>(int64_t{y} * width_ + x)];
}

void TLcfMapLayer::SetTile(int32_t x, int32_t y, uint16_t id) {
  // Unlike TileAt, x and y are not wrapped here.
  if (Inside(x, y)) tiles_[static_cast<size_t>(int64_t{y} * width_ + x)] = id;
}

// --- TLcfBaseMapUnit -----------------------------------------------------------------------

void TLcfBaseMapUnit::LoadFromFile(const std::filesystem::path& path) {
  TFileStream file(path, TFileMode::Read);
  ReadFile(file);
}

void TLcfBaseMapUnit::SaveToFile(const std::filesystem::path& path) {
  // The whole file is built in memory first, so a throw while writing the body leaves the file on
  // disk untouched and Modified still set.
  TMemoryStream bytes;
  WriteFile(bytes);
  bytes.SaveToFile(path);
  Modified = false;
}

void TLcfBaseMapUnit::ReadFile(TStream& stream) {
  ReadProjectData([&] {
    ReadMagic(stream, Magic());
    LoadFromStream(stream);
  });
}

void TLcfBaseMapUnit::WriteFile(TStream& stream) {
  WriteCountedString(stream, Magic());
  SaveToStream(stream);
}

void TLcfBaseMapUnit::LoadMap(const std::filesystem::path& gameFolder, int32_t mapId) {
  LoadFromFile(gameFolder / MapFileName(mapId));
  // Index changes only after a load that did not throw.
  Index = mapId;
}

// --- TLcfMap -------------------------------------------------------------------------------

namespace {

constexpr int32_t kLowerLayerId = 71;
constexpr int32_t kUpperLayerId = 72;

}  // namespace

const TFieldTable<TLcfMap>& TLcfMap::Fields() {
  using R = TLcfMap;
  using F = TFieldRows<R>;
  // The cell height is left out at 2, the value a reader restores, so that a height of
  // 1 survives a save and load.
  static const TFieldTable<R> table({
      F::Integer<&R::ChipSetId>(1, "ChipSetId", 1),
      F::Integer<&R::Width>(2, "Width", kDefaultWidth),
      F::Integer<&R::Height>(3, "Height", kDefaultHeight),
      F::RawByte<&R::LoopKind>(11, "LoopKind", lkNone),
      F::Flag<&R::PanoramaEnabled>(31, "PanoramaEnabled", 0),
      F::Text<&R::PanoramaFile>(32, "PanoramaFile"),
      F::Flag<&R::PanoramaLoopX>(33, "PanoramaLoopX", 0),
      F::Flag<&R::PanoramaLoopY>(34, "PanoramaLoopY", 0),
      F::Flag<&R::PanoramaAutoX>(35, "PanoramaAutoX", 0),
      F::Integer<&R::PanoramaSpeedX>(36, "PanoramaSpeedX", 0),
      F::Flag<&R::PanoramaAutoY>(37, "PanoramaAutoY", 0),
      F::Integer<&R::PanoramaSpeedY>(38, "PanoramaSpeedY", 0),
      F::Flag<&R::GenerateOnLoad>(40, "GenerateOnLoad", 0),
      F::Integer<&R::GeneratorMode>(41, "GeneratorMode", 0),
      F::Flag<&R::GeneratorFlag42>(42, "GeneratorFlag42", 0),
      F::Integer<&R::Generator43>(43, "Generator43", 0),
      F::Integer<&R::Generator44>(44, "Generator44", 0),
      F::Integer<&R::Generator45>(45, "Generator45", 0),
      F::Integer<&R::Generator46>(46, "Generator46", 0),
      F::Integer<&R::Generator47>(47, "Generator47", 0),
      F::Integer<&R::WidePassages>(48, "WidePassages", 0),
      F::Integer<&R::GeneratorCellWidth>(49, "GeneratorCellWidth", 4),
      F::Integer<&R::GeneratorCellHeight>(50, "GeneratorCellHeight", 2),
      F::Flag<&R::ClosedBorder>(51, "ClosedBorder", 1),
      F::Flag<&R::TallWalls>(52, "TallWalls", 1),
      F::Flag<&R::FloorVariantA>(53, "FloorVariantA", 1),
      F::Flag<&R::FloorVariantB>(54, "FloorVariantB", 1),
      F::Flag<&R::UpperObjectB>(55, "UpperObjectB", 1),
      F::Flag<&R::UpperObjectC>(56, "UpperObjectC", 1),
      F::Custom<uint16_t>(60, "GeneratorBlock60",
                          [](R& map, TCatalogVarData& var, bool) { DescribeKept(map.GeneratorBlock60, var); }),
      F::Custom<uint16_t>(61, "GeneratorBlock61",
                          [](R& map, TCatalogVarData& var, bool) { DescribeKept(map.GeneratorBlock61, var); }),
      F::Custom<uint16_t>(62, "GeneratorTiles",
                          [](R& map, TCatalogVarData& var, bool) { DescribeKept(map.GeneratorTiles, var); }),
      F::Custom<uint16_t>(kLowerLayerId, "LowerLayer",
                          [](R& map, TCatalogVarData& var, bool reading) {
                            // While reading, the chunk goes into pendingLower_ rather than the
                            // layer; see TakeLayer.
                            DescribeLayer(map.LowerLayer, map.pendingLower_, var, reading);
                          }),
      F::Custom<uint16_t>(kUpperLayerId, "UpperLayer",
                          [](R& map, TCatalogVarData& var, bool reading) {
                            DescribeLayer(map.UpperLayer, map.pendingUpper_, var, reading);
                          }),
      F::Nested<&R::Events>(81, "Events"),
      F::Integer<&R::SaveCount>(91, "SaveCount", 0),
  });
  return table;
}
// Explicit instantiation of the record template for TLcfMap.
template class TTableRecord<TLcfMap, TLcfBaseMapUnit>;

void TLcfMap::DescribeKept(std::array<uint16_t, kGeneratorTileCount>& block, TCatalogVarData& var) {
  // sizeof block is 18 x 2 = 36 bytes, the same for reading and writing.
  var.SetData(vdFixed, static_cast<void*>(block.data()), sizeof block);
}

// A read fills a growable pending block. A write points at the layer's own tiles for ByteSize
// bytes, which is Width x Height x 2 after SaveToStream.
void TLcfMap::DescribeLayer(TLcfMapLayer& layer, TBlockData& pending, TCatalogVarData& var, bool reading) {
  if (reading) var.SetData(vdBlock, &pending, 0);
  else var.SetData(vdFixed, static_cast<void*>(layer.Tiles().data()), layer.ByteSize());
}

TFieldInfo TLcfMap::FieldInfo(int32_t id) const {
  TFieldInfo info = TTableRecord::FieldInfo(id);
  // Lets a readable dump break each layer into rows of Width ids.
  if (id == kLowerLayerId || id == kUpperLayerId) info.RowLength = Width;
  return info;
}

void TLcfMap::Clear() {
  TTableRecord::Clear();
  // Resize runs after the base Clear has reset Width and Height. Resize keeps old content, so Fill
  // is needed to leave only base tiles.
  LowerLayer.Resize(Width, Height);
  UpperLayer.Resize(Width, Height);
  LowerLayer.Fill();
  UpperLayer.Fill();
  ApplyLoopKind();
  pendingLower_.Resize(0);
  pendingUpper_.Resize(0);
}

void TLcfMap::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // Tested before TakeLayer because Resize would accept a side of 0.
  if (!IsMapSide(Width) || !IsMapSide(Height)) throw ELcfReadError();
  TakeLayer(LowerLayer, pendingLower_);
  TakeLayer(UpperLayer, pendingUpper_);
  // The blocks are emptied so that the chunks of this load are not taken again.
  pendingLower_.Resize(0);
  pendingUpper_.Resize(0);
  // LoopKind has just been read, so the layers' looping is set from it again.
  ApplyLoopKind();
}

void TLcfMap::TakeLayer(TLcfMapLayer& layer, TBlockData& pending) const {
  // A layer the file does not hold is made of base tiles; beyond the size of a real map
  // that would let a few bytes of file ask for hundreds of megabytes.
  const int64_t bytes = int64_t{Width} * Height * int64_t{sizeof(uint16_t)};
  if (pending.ByteSize() != bytes && int64_t{Width} * Height > kMaxTilesWithoutData) throw ELcfReadError();
  layer.Resize(Width, Height);
  // A block of any other length is ignored, and the layer keeps what Resize left in it.
  if (pending.ByteSize() == layer.ByteSize()) {
    std::memcpy(layer.Tiles().data(), pending.Bytes(), static_cast<size_t>(layer.ByteSize()));
  }
}

void TLcfMap::SaveToStream(TStream& stream) {
  if (LowerLayer.Width() != Width || LowerLayer.Height() != Height || UpperLayer.Width() != Width ||
      UpperLayer.Height() != Height) {
    // SetSize throws ELcfReadError if Width or Height is outside 1 to 10000, so nothing is
    // written.
    SetSize(Width, Height);
  }
  TCatalogBaseItem::SaveToStream(stream);
}

void TLcfMap::SaveToFile(const std::filesystem::path& path) {
  // The count is raised before writing, so the saved file holds it; a failed write still leaves it
  // raised.
  ++SaveCount;
  TLcfBaseMapUnit::SaveToFile(path);
}

void TLcfMap::SetSize(int32_t width, int32_t height) {
  if (!IsMapSide(width) || !IsMapSide(height)) throw ELcfReadError();
  Width = width;
  Height = height;
  LowerLayer.Resize(width, height);
  UpperLayer.Resize(width, height);
}

void TLcfMap::ApplyLoopKind() {
  // lkBoth (3) sets both axes, lkHorizontal (2) sets only x and lkVertical (1) sets only y.
  const bool loopX = LoopKind == lkHorizontal || LoopKind == lkBoth;
  const bool loopY = LoopKind == lkVertical || LoopKind == lkBoth;
  LowerLayer.LoopX = UpperLayer.LoopX = loopX;
  LowerLayer.LoopY = UpperLayer.LoopY = loopY;
}

uint16_t TLcfMap::GeneratorTile(int32_t i) const {
  return i >= 0 && i < kGeneratorTileCount ? GeneratorTiles[static_cast<size_t>(i)] : 0;
}
