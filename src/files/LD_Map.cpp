#include "files/LD_Map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "files/LD_FieldTable.h"

namespace {

constexpr int32_t kDefaultWidth = 20;
constexpr int32_t kDefaultHeight = 15;

bool IsMapSide(int64_t side) { return side >= 1 && side <= kMaxMapSide; }

}  // namespace

std::string MapFileName(int32_t mapId) {
  char name[32];
  std::snprintf(name, sizeof name, "Map%.4d.lmu", mapId);
  return name;
}

// --- TLcfMapLayer --------------------------------------------------------------------------

void TLcfMapLayer::Resize(int32_t width, int32_t height) {
  if (width < 0 || width > kMaxMapSide || height < 0 || height > kMaxMapSide) throw ELcfReadError();
  std::vector<uint16_t> resized(static_cast<size_t>(int64_t{width} * height), baseTile_);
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

int32_t TLcfMapLayer::TileAt(int32_t x, int32_t y) const {
  // Looping maps look one layer width or height beyond either edge.
  if (LoopX) {
    if (x < 0) x += width_;
    else if (x >= width_) x -= width_;
  }
  if (LoopY) {
    if (y < 0) y += height_;
    else if (y >= height_) y -= height_;
  }
  if (!Inside(x, y)) return -1;
  return tiles_[static_cast<size_t>(int64_t{y} * width_ + x)];
}

void TLcfMapLayer::SetTile(int32_t x, int32_t y, uint16_t id) {
  if (Inside(x, y)) tiles_[static_cast<size_t>(int64_t{y} * width_ + x)] = id;
}

// --- TLcfBaseMapUnit -----------------------------------------------------------------------

void TLcfBaseMapUnit::LoadFromFile(const std::filesystem::path& path) {
  TFileStream file(path, TFileMode::Read);
  ReadFile(file);
}

void TLcfBaseMapUnit::SaveToFile(const std::filesystem::path& path) {
  TFileStream file(path, TFileMode::Create);
  WriteFile(file);
  file.Flush();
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
  Index = mapId;
}

// --- TLcfMap -------------------------------------------------------------------------------

namespace {

enum : int32_t {
  kBlock60Id = 60,
  kBlock61Id = 61,
  kGeneratorTilesId = 62,
  kLowerLayerId = 71,
  kUpperLayerId = 72,
};

using TMapField = TLcfField<TLcfMap>;
// The cell height is left out at 2, the value a reader restores, so that a height of
// 1 survives a save and load.
constexpr TMapField kMapFields[] = {
    TMapField::Integer(1, "ChipSetId", &TLcfMap::ChipSetId, 1),
    TMapField::Integer(2, "Width", &TLcfMap::Width, kDefaultWidth),
    TMapField::Integer(3, "Height", &TLcfMap::Height, kDefaultHeight),
    TMapField::RawByte(11, "LoopKind", &TLcfMap::LoopKind, lkNone),
    TMapField::Flag(31, "PanoramaEnabled", &TLcfMap::PanoramaEnabled, 0),
    TMapField::String(32, "PanoramaFile", &TLcfMap::PanoramaFile),
    TMapField::Flag(33, "PanoramaLoopX", &TLcfMap::PanoramaLoopX, 0),
    TMapField::Flag(34, "PanoramaLoopY", &TLcfMap::PanoramaLoopY, 0),
    TMapField::Flag(35, "PanoramaAutoX", &TLcfMap::PanoramaAutoX, 0),
    TMapField::Integer(36, "PanoramaSpeedX", &TLcfMap::PanoramaSpeedX, 0),
    TMapField::Flag(37, "PanoramaAutoY", &TLcfMap::PanoramaAutoY, 0),
    TMapField::Integer(38, "PanoramaSpeedY", &TLcfMap::PanoramaSpeedY, 0),
    TMapField::Flag(40, "GenerateOnLoad", &TLcfMap::GenerateOnLoad, 0),
    TMapField::Integer(41, "GeneratorMode", &TLcfMap::GeneratorMode, 0),
    TMapField::Flag(42, "GeneratorFlag42", &TLcfMap::GeneratorFlag42, 0),
    TMapField::Integer(43, "Generator43", &TLcfMap::Generator43, 0),
    TMapField::Integer(44, "Generator44", &TLcfMap::Generator44, 0),
    TMapField::Integer(45, "Generator45", &TLcfMap::Generator45, 0),
    TMapField::Integer(46, "Generator46", &TLcfMap::Generator46, 0),
    TMapField::Integer(47, "Generator47", &TLcfMap::Generator47, 0),
    TMapField::Integer(48, "WidePassages", &TLcfMap::WidePassages, 0),
    TMapField::Integer(49, "GeneratorCellWidth", &TLcfMap::GeneratorCellWidth, 4),
    TMapField::Integer(50, "GeneratorCellHeight", &TLcfMap::GeneratorCellHeight, 2),
    TMapField::Flag(51, "ClosedBorder", &TLcfMap::ClosedBorder, 1),
    TMapField::Flag(52, "TallWalls", &TLcfMap::TallWalls, 1),
    TMapField::Flag(53, "FloorVariantA", &TLcfMap::FloorVariantA, 1),
    TMapField::Flag(54, "FloorVariantB", &TLcfMap::FloorVariantB, 1),
    TMapField::Flag(55, "UpperObjectB", &TLcfMap::UpperObjectB, 1),
    TMapField::Flag(56, "UpperObjectC", &TLcfMap::UpperObjectC, 1),
    TMapField::Special(kBlock60Id, "GeneratorBlock60"),
    TMapField::Special(kBlock61Id, "GeneratorBlock61"),
    TMapField::Special(kGeneratorTilesId, "GeneratorTiles"),
    TMapField::Special(kLowerLayerId, "LowerLayer"),
    TMapField::Special(kUpperLayerId, "UpperLayer"),
    TMapField::Nested(81, "Events", [](TLcfMap& map) -> TStreamable& { return map.Events; }),
    TMapField::Integer(91, "SaveCount", &TLcfMap::SaveCount, 0),
};

}  // namespace

TLcfMap::TLcfMap(int32_t index) : TLcfBaseMapUnit(index) { TLcfMap::Clear(); }

void TLcfMap::DescribeField(int32_t id, TCatalogVarData& var, bool reading) {
  switch (id) {
    case kBlock60Id: var.SetData(vdFixed, GeneratorBlock60, sizeof GeneratorBlock60); break;
    case kBlock61Id: var.SetData(vdFixed, GeneratorBlock61, sizeof GeneratorBlock61); break;
    case kGeneratorTilesId: var.SetData(vdFixed, GeneratorTiles, sizeof GeneratorTiles); break;
    case kLowerLayerId: DescribeLayer(LowerLayer, pendingLower_, var, reading); break;
    case kUpperLayerId: DescribeLayer(UpperLayer, pendingUpper_, var, reading); break;
    default: DescribeTableField<TLcfMap>(kMapFields, *this, id, var); break;
  }
}

void TLcfMap::DescribeLayer(TLcfMapLayer& layer, TBlockData& pending, TCatalogVarData& var, bool reading) {
  if (reading) var.SetData(vdBlock, &pending, 0);
  else var.SetData(vdFixed, layer.Tiles().data(), layer.ByteSize());
}

const char* TLcfMap::FieldName(int32_t id) const { return TableFieldName<TLcfMap>(kMapFields, id); }

void TLcfMap::Clear() {
  TCatalogItem::Clear();
  ClearTableFields<TLcfMap>(kMapFields, *this);
  LowerLayer.Resize(Width, Height);
  UpperLayer.Resize(Width, Height);
  LowerLayer.Fill();
  UpperLayer.Fill();
  ApplyLoopKind();
  Events.Clear();
  pendingLower_.Resize(0);
  pendingUpper_.Resize(0);
}

void TLcfMap::LoadFromStream(TStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  if (!IsMapSide(Width) || !IsMapSide(Height)) throw ELcfReadError();
  TakeLayer(LowerLayer, pendingLower_);
  TakeLayer(UpperLayer, pendingUpper_);
  pendingLower_.Resize(0);
  pendingUpper_.Resize(0);
  ApplyLoopKind();
}

void TLcfMap::TakeLayer(TLcfMapLayer& layer, TBlockData& pending) const {
  layer.Resize(Width, Height);
  if (pending.ByteSize() == layer.ByteSize()) {
    std::memcpy(layer.Tiles().data(), pending.Bytes(), static_cast<size_t>(layer.ByteSize()));
  }
}

void TLcfMap::SaveToStream(TStream& stream) {
  if (LowerLayer.Width() != Width || LowerLayer.Height() != Height || UpperLayer.Width() != Width ||
      UpperLayer.Height() != Height) {
    SetSize(Width, Height);
  }
  TCatalogBaseItem::SaveToStream(stream);
}

void TLcfMap::SaveToFile(const std::filesystem::path& path) {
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
  const bool loopX = LoopKind == lkHorizontal || LoopKind == lkBoth;
  const bool loopY = LoopKind == lkVertical || LoopKind == lkBoth;
  LowerLayer.LoopX = UpperLayer.LoopX = loopX;
  LowerLayer.LoopY = UpperLayer.LoopY = loopY;
}

uint16_t TLcfMap::GeneratorTile(int32_t i) const {
  return i >= 0 && i < kGeneratorTileCount ? GeneratorTiles[i] : 0;
}
