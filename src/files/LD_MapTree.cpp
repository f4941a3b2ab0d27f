/*
 * Gives the map-tree records their field tables and implements TLcfMapTree's file reading, writing
 * and lookups. ReadFile and WriteFile follow the same fixed sequence: magic, map catalog, tree
 * order, selected map id, start positions. A change to one must be mirrored in the other. Reading
 * starts from an empty tree and empties it again if any step throws. The queries read the loaded
 * catalog: StartPlace picks one vehicle's fields, InheritedSetting climbs parents through
 * FindInLineage, and AreasAt scans every entry.
 */
#include "files/LD_MapTree.h"

#include "files/LD_Event.h"
#include "files/LD_TableRecordMembers.h"

// The table is a function-local static, built once on the first call and then shared by every
// later call.
const TFieldTable<TLcfEncountItem>& TLcfEncountItem::Fields() {
  using R = TLcfEncountItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({F::Integer<&R::MonGroupId>(1, "MonGroupId", 0)});
  return table;
}
// Explicit instantiation: compiles the TTableRecord members for this record in this translation
// unit.
template class TTableRecord<TLcfEncountItem>;

const TFieldTable<TLcfMapTreeItem>& TLcfMapTreeItem::Fields() {
  using R = TLcfMapTreeItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Integer<&R::ParentId>(2, "ParentId", 0),
      F::Integer<&R::Depth>(3, "Depth", 0),
      F::RawByte<&R::Kind>(4, "Kind", mtRoot),
      F::Integer<&R::ScrollX>(5, "ScrollX", 0),
      F::Integer<&R::ScrollY>(6, "ScrollY", 0),
      F::Flag<&R::Expanded>(7, "Expanded", 0),
      F::RawByte<&R::MusicKind>(11, "MusicKind", 0),
      F::Nested<&R::Music>(12, "Music"),
      F::RawByte<&R::BackdropKind>(21, "BackdropKind", 0),
      F::Text<&R::BackdropFile>(22, "BackdropFile"),
      F::RawByte<&R::TeleportAllowed>(31, "TeleportAllowed", 0),
      F::RawByte<&R::EscapeAllowed>(32, "EscapeAllowed", 0),
      F::RawByte<&R::SaveAllowed>(33, "SaveAllowed", 0),
      F::Nested<&R::Encounters>(41, "Encounters"),
      F::Integer<&R::EncounterSteps>(44, "EncounterSteps", 25),
      F::Fixed<&R::AreaRect>(51, "AreaRect"),
  });
  return table;
}
template class TTableRecord<TLcfMapTreeItem>;

// Half-open test. With AreaRect {2, 3, 5, 6}, columns 2 to 4 and rows 3 to 5 are inside, so (5, 3)
// is not. A rectangle whose right is not above its left holds nothing.
bool TLcfMapTreeItem::AreaContains(int32_t x, int32_t y) const {
  return x >= AreaRect[kLeft] && x < AreaRect[kRight] && y >= AreaRect[kTop] && y < AreaRect[kBottom];
}

const TFieldTable<TLcfMapStartPosition>& TLcfMapStartPosition::Fields() {
  using R = TLcfMapStartPosition;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Integer<&R::PartyMapId>(1, "PartyMapId", 0),
      F::Integer<&R::PartyX>(2, "PartyX", 0),
      F::Integer<&R::PartyY>(3, "PartyY", 0),
      F::Integer<&R::BoatMapId>(11, "BoatMapId", 0),
      F::Integer<&R::BoatX>(12, "BoatX", 0),
      F::Integer<&R::BoatY>(13, "BoatY", 0),
      F::Integer<&R::ShipMapId>(21, "ShipMapId", 0),
      F::Integer<&R::ShipX>(22, "ShipX", 0),
      F::Integer<&R::ShipY>(23, "ShipY", 0),
      F::Integer<&R::AirshipMapId>(31, "AirshipMapId", 0),
      F::Integer<&R::AirshipX>(32, "AirshipX", 0),
      F::Integer<&R::AirshipY>(33, "AirshipY", 0),
  });
  return table;
}
template class TTableRecord<TLcfMapStartPosition, TCatalogBaseItem>;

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

// Clearing first keeps an earlier tree from mixing with the new one. The catch clears whatever was
// half-read, then rethrows the same exception.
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
  // Each id goes through ById, so an id without an entry raises kMissingMapMessage and aborts the
  // whole read. The entry's Index is what gets stored.
  for (int32_t i = 0; i < count; ++i) TreeOrder.push_back(ById(ReadNumber(stream)).Index);
}

void TLcfMapTree::WriteFile(TStream& stream) {
  // Same order as ReadFile. The tree order goes out as its length followed by each stored value.
  WriteCountedString(stream, kMapTreeMagic);
  TCatalog::SaveToStream(stream);
  WriteNumber(stream, static_cast<int32_t>(TreeOrder.size()));
  for (const int32_t id : TreeOrder) WriteNumber(stream, id);
  WriteNumber(stream, SelectedMapId);
  StartPosition.SaveToStream(stream);
}

TMapPlace TLcfMapTree::StartPlace(int32_t vehicle) const {
  const TLcfMapStartPosition& start = StartPosition;
  switch (vehicle) {
    case svParty: return {start.PartyMapId, start.PartyX, start.PartyY};
    case svBoat: return {start.BoatMapId, start.BoatX, start.BoatY};
    case svShip: return {start.ShipMapId, start.ShipX, start.ShipY};
    case svAirship: return {start.AirshipMapId, start.AirshipX, start.AirshipY};
    // Any other value gives MapId 0, the same as an unset position.
    default: return {};
  }
}

TMapPlace TLcfMapTree::NewGamePlace() const {
  const TMapPlace place = StartPlace(svParty);
  // A PartyMapId of 0 marks the start as unset, so a new game cannot begin.
  if (place.MapId == 0) throw EGameError(kNoStartPositionMessage);
  return place;
}

uint8_t TLcfMapTree::InheritedSetting(int32_t mapId, uint8_t TLcfMapTreeItem::*setting) const {
  // The walk stops at the first entry whose setting is non-zero. Example: an area with SaveAllowed
  // 0 under a map with SaveAllowed 2 gives 2. If every entry up the chain has 0, or the walk ends
  // early, the result is 0.
  const TLcfMapTreeItem* item = FindInLineage(mapId, [&](const TLcfMapTreeItem& entry) { return entry.*setting != 0; });
  return item ? item->*setting : 0;
}

std::vector<TLcfMapTreeItem*> TLcfMapTree::AreasAt(int32_t mapId, int32_t x, int32_t y) const {
  std::vector<TLcfMapTreeItem*> areas;
  // Linear scan of all entries. Overlapping areas are all returned, in catalog order.
  for (const auto& item : Items()) {
    auto& entry = static_cast<TLcfMapTreeItem&>(*item);
    if (entry.Kind == mtArea && entry.ParentId == mapId && entry.AreaContains(x, y)) areas.push_back(&entry);
  }
  return areas;
}
