#include "files/LD_MapTree.h"

#include "files/LD_Event.h"
#include "files/LD_FieldTable.h"

// --- TLcfEncountItem -----------------------------------------------------------------------

namespace {

using TEncountField = TLcfField<TLcfEncountItem>;
constexpr TEncountField kEncountFields[] = {
    TEncountField::Integer(1, "MonGroupId", &TLcfEncountItem::MonGroupId, 0),
};

}  // namespace

void TLcfEncountItem::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  DescribeTableField<TLcfEncountItem>(kEncountFields, *this, id, var);
}

const char* TLcfEncountItem::FieldName(int32_t id) const {
  return TableFieldName<TLcfEncountItem>(kEncountFields, id);
}

void TLcfEncountItem::Clear() {
  TCatalogItem::Clear();
  ClearTableFields<TLcfEncountItem>(kEncountFields, *this);
}

// --- TLcfMapTreeItem -----------------------------------------------------------------------

namespace {

constexpr int32_t kAreaRectId = 51;

using TTreeField = TLcfField<TLcfMapTreeItem>;
constexpr TTreeField kTreeItemFields[] = {
    TTreeField::String(1, "Name", &TLcfMapTreeItem::Name),
    TTreeField::Integer(2, "ParentId", &TLcfMapTreeItem::ParentId, 0),
    TTreeField::Integer(3, "Depth", &TLcfMapTreeItem::Depth, 0),
    TTreeField::RawByte(4, "Kind", &TLcfMapTreeItem::Kind, 0),
    TTreeField::Integer(5, "ScrollX", &TLcfMapTreeItem::ScrollX, 0),
    TTreeField::Integer(6, "ScrollY", &TLcfMapTreeItem::ScrollY, 0),
    TTreeField::Flag(7, "Expanded", &TLcfMapTreeItem::Expanded, 0),
    TTreeField::RawByte(11, "MusicKind", &TLcfMapTreeItem::MusicKind, 0),
    TTreeField::Nested(12, "Music", [](TLcfMapTreeItem& item) -> TStreamable& { return item.Music; }),
    TTreeField::RawByte(21, "BackdropKind", &TLcfMapTreeItem::BackdropKind, 0),
    TTreeField::String(22, "BackdropFile", &TLcfMapTreeItem::BackdropFile),
    TTreeField::RawByte(31, "TeleportAllowed", &TLcfMapTreeItem::TeleportAllowed, 0),
    TTreeField::RawByte(32, "EscapeAllowed", &TLcfMapTreeItem::EscapeAllowed, 0),
    TTreeField::RawByte(33, "SaveAllowed", &TLcfMapTreeItem::SaveAllowed, 0),
    TTreeField::Nested(41, "Encounters", [](TLcfMapTreeItem& item) -> TStreamable& { return item.Encounters; }),
    TTreeField::Integer(44, "EncounterSteps", &TLcfMapTreeItem::EncounterSteps, 25),
    TTreeField::Special(kAreaRectId, "AreaRect"),
};

}  // namespace

void TLcfMapTreeItem::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  if (id == kAreaRectId) var.SetData(vdFixed, AreaRect, sizeof AreaRect);
  else DescribeTableField<TLcfMapTreeItem>(kTreeItemFields, *this, id, var);
}

const char* TLcfMapTreeItem::FieldName(int32_t id) const {
  return TableFieldName<TLcfMapTreeItem>(kTreeItemFields, id);
}

void TLcfMapTreeItem::Clear() {
  TCatalogItem::Clear();
  ClearTableFields<TLcfMapTreeItem>(kTreeItemFields, *this);
  Music.Clear();
  Encounters.Clear();
  for (int32_t& side : AreaRect) side = 0;
}

bool TLcfMapTreeItem::AreaContains(int32_t x, int32_t y) const {
  return x >= AreaRect[kLeft] && x < AreaRect[kRight] && y >= AreaRect[kTop] && y < AreaRect[kBottom];
}

// --- TLcfMapStartPosition ------------------------------------------------------------------

namespace {

using TStartField = TLcfField<TLcfMapStartPosition>;
constexpr TStartField kStartFields[] = {
    TStartField::Integer(1, "PartyMapId", &TLcfMapStartPosition::PartyMapId, 0),
    TStartField::Integer(2, "PartyX", &TLcfMapStartPosition::PartyX, 0),
    TStartField::Integer(3, "PartyY", &TLcfMapStartPosition::PartyY, 0),
    TStartField::Integer(11, "BoatMapId", &TLcfMapStartPosition::BoatMapId, 0),
    TStartField::Integer(12, "BoatX", &TLcfMapStartPosition::BoatX, 0),
    TStartField::Integer(13, "BoatY", &TLcfMapStartPosition::BoatY, 0),
    TStartField::Integer(21, "ShipMapId", &TLcfMapStartPosition::ShipMapId, 0),
    TStartField::Integer(22, "ShipX", &TLcfMapStartPosition::ShipX, 0),
    TStartField::Integer(23, "ShipY", &TLcfMapStartPosition::ShipY, 0),
    TStartField::Integer(31, "AirshipMapId", &TLcfMapStartPosition::AirshipMapId, 0),
    TStartField::Integer(32, "AirshipX", &TLcfMapStartPosition::AirshipX, 0),
    TStartField::Integer(33, "AirshipY", &TLcfMapStartPosition::AirshipY, 0),
};

}  // namespace

void TLcfMapStartPosition::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  DescribeTableField<TLcfMapStartPosition>(kStartFields, *this, id, var);
}

const char* TLcfMapStartPosition::FieldName(int32_t id) const {
  return TableFieldName<TLcfMapStartPosition>(kStartFields, id);
}

void TLcfMapStartPosition::Clear() { ClearTableFields<TLcfMapStartPosition>(kStartFields, *this); }

// --- TLcfMapTree ---------------------------------------------------------------------------

void TLcfMapTree::Load(const std::filesystem::path& gameFolder) { LoadFromFile(gameFolder / kMapTreeFileName); }

void TLcfMapTree::LoadFromFile(const std::filesystem::path& path) {
  TMemoryStream stream;
  stream.LoadFromFile(path);
  ReadFile(stream);
}

void TLcfMapTree::SaveToFile(const std::filesystem::path& path) {
  TMemoryStream stream;
  WriteFile(stream);
  stream.SaveToFile(path);
}

void TLcfMapTree::ClearTree() {
  Clear();
  TreeOrder.clear();
  SelectedMapId = 0;
  StartPosition.Clear();
}

void TLcfMapTree::ReadFile(TStream& stream) {
  ClearTree();
  try {
    ReadProjectData([&] {
      ReadMagic(stream, kMapTreeMagic);
      TCatalog::LoadFromStream(stream);
      ReadTreeOrder(stream);
      SelectedMapId = ReadNumber(stream);
      StartPosition.LoadFromStream(stream);
    });
  } catch (...) {
    ClearTree();
    throw;
  }
}

void TLcfMapTree::ReadTreeOrder(TStream& stream) {
  const int32_t count = ReadBoundedCount(stream);
  TreeOrder.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) TreeOrder.push_back(MapById(ReadNumber(stream)).Index);
}

void TLcfMapTree::WriteFile(TStream& stream) {
  WriteCountedString(stream, kMapTreeMagic);
  TCatalog::SaveToStream(stream);
  WriteNumber(stream, static_cast<int32_t>(TreeOrder.size()));
  for (const int32_t id : TreeOrder) WriteNumber(stream, id);
  WriteNumber(stream, SelectedMapId);
  StartPosition.SaveToStream(stream);
}

TLcfMapTreeItem& TLcfMapTree::MapAt(int64_t position) const {
  TLcfMapTreeItem* item = ItemAt(position);
  if (!item) throw EGameError(kMissingMapMessage);
  return *item;
}

TLcfMapTreeItem& TLcfMapTree::MapById(int32_t id) const {
  TLcfMapTreeItem* item = Find(id);
  if (!item) throw EGameError(kMissingMapMessage);
  return *item;
}

TMapPlace TLcfMapTree::StartPlace(int32_t vehicle) const {
  const TLcfMapStartPosition& start = StartPosition;
  switch (vehicle) {
    case svParty: return {start.PartyMapId, start.PartyX, start.PartyY};
    case svBoat: return {start.BoatMapId, start.BoatX, start.BoatY};
    case svShip: return {start.ShipMapId, start.ShipX, start.ShipY};
    case svAirship: return {start.AirshipMapId, start.AirshipX, start.AirshipY};
    default: return {};
  }
}

TMapPlace TLcfMapTree::NewGamePlace() const {
  const TMapPlace place = StartPlace(svParty);
  if (place.MapId == 0) throw EGameError(kNoStartPositionMessage);
  return place;
}

uint8_t TLcfMapTree::InheritedSetting(int32_t mapId, uint8_t TLcfMapTreeItem::*setting) const {
  const TLcfMapTreeItem* item = FindInLineage(mapId, [&](const TLcfMapTreeItem& entry) { return entry.*setting != 0; });
  return item ? item->*setting : 0;
}

std::vector<TLcfMapTreeItem*> TLcfMapTree::AreasAt(int32_t mapId, int32_t x, int32_t y) const {
  std::vector<TLcfMapTreeItem*> areas;
  for (const auto& item : Items()) {
    auto& entry = static_cast<TLcfMapTreeItem&>(*item);
    if (entry.Kind == mtArea && entry.ParentId == mapId && entry.AreaContains(x, y)) areas.push_back(&entry);
  }
  return areas;
}
