#pragma once
// The map tree file "Yarrow.lmt": every map and area of the game with its place in
// the tree and its settings, and where a new game and the vehicles start.
//
// Field names for readable dumps: the records here are table records
// (files/LD_Fields.h) and name their fields through FieldName and FieldInfo. The parts
// of the file outside records are TLcfMapTree's TreeOrder, SelectedMapId and
// StartPosition.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "files/Catalog.h"
#include "files/LD_Fields.h"
#include "files/LD_Table.h"
#include "files/LcfMusic.h"

inline constexpr char kMapTreeMagic[] = "LctMapTree";
inline constexpr char kMapTreeFileName[] = "Yarrow.lmt";
inline constexpr char kMissingMapMessage[] = "Event script referenced a map that does not exist.";
inline constexpr char kNoStartPositionMessage[] = "You must set a starting party position.";

class TLcfEncountItem : public TTableRecord<TLcfEncountItem> {
 public:
  explicit TLcfEncountItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfEncountItem>& Fields();

  int32_t MonGroupId = 0;
};

// The monster groups met on a map or in an area.
class TLcfEncount : public TCatalogOf<TLcfEncountItem> {};

enum TMapTreeKind : uint8_t {
  mtRoot = 0,  // the game itself
  mtMap = 1,
  mtArea = 2,  // a rectangle inside its parent map
};

class TLcfMapTreeItem : public TTableRecord<TLcfMapTreeItem> {
 public:
  enum : int32_t { kLeft, kTop, kRight, kBottom };

  explicit TLcfMapTreeItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfMapTreeItem>& Fields();

  // Whether tile (x, y) of the parent map lies in AreaRect; right and bottom are
  // exclusive.
  bool AreaContains(int32_t x, int32_t y) const;
  // The encounter at a 0-based position, or null.
  TLcfEncountItem* EncounterAt(int64_t position) const { return Encounters.ItemAt(position); }

  int32_t ParentId = 0;
  int32_t Depth = 0;
  uint8_t Kind = 0;  // TMapTreeKind
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  uint8_t Expanded = 0;
  // The settings below: 0 takes the parent entry's (see TLcfMapTree::InheritedSetting).
  uint8_t MusicKind = 0;  // 1 keep what plays, 2 play Music
  TLcfMusic Music;
  uint8_t BackdropKind = 0;  // 1 from the terrain, 2 BackdropFile
  std::string BackdropFile;  // "Backdrop"
  uint8_t TeleportAllowed = 0;  // 1 allowed, 2 forbidden
  uint8_t EscapeAllowed = 0;
  uint8_t SaveAllowed = 0;
  TLcfEncount Encounters;
  int32_t EncounterSteps = 0;
  std::array<int32_t, 4> AreaRect{};  // left, top, right, bottom in tiles of the parent map
};

// Where a new game begins and where the boat, ship and airship wait.
class TLcfMapStartPosition : public TTableRecord<TLcfMapStartPosition, TCatalogBaseItem> {
 public:
  TLcfMapStartPosition() { Clear(); }
  static const TFieldTable<TLcfMapStartPosition>& Fields();

  int32_t PartyMapId = 0;  // 0: not set
  int32_t PartyX = 0;
  int32_t PartyY = 0;
  int32_t BoatMapId = 0;  // 0: not placed
  int32_t BoatX = 0;
  int32_t BoatY = 0;
  int32_t ShipMapId = 0;
  int32_t ShipX = 0;
  int32_t ShipY = 0;
  int32_t AirshipMapId = 0;
  int32_t AirshipX = 0;
  int32_t AirshipY = 0;
};

enum TStartVehicle : int32_t { svParty = 0, svBoat = 1, svShip = 2, svAirship = 3 };

struct TMapPlace {
  int32_t MapId = 0;
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TMapPlace&) const = default;
};

// At and ById raise kMissingMapMessage.
class TLcfMapTree : public TLookupTable<TLcfMapTreeItem, kMissingMapMessage> {
 public:
  // Reads the game folder's "Yarrow.lmt".
  void Load(const std::filesystem::path& gameFolder);
  void LoadFromFile(const std::filesystem::path& path);
  void SaveToFile(const std::filesystem::path& path);
  // The whole file: magic, map list, tree order, selected map and start positions.
  // A file that cannot be made sense of is ELcfReadError; a tree-order id without an
  // entry is kMissingMapMessage. A failed read leaves the tree empty.
  void ReadFile(TStream& stream);
  void WriteFile(TStream& stream);
  // Empties the map list, the tree order and the start positions.
  void ClearTree();

  // Start place of a TStartVehicle; all 0 for another value.
  TMapPlace StartPlace(int32_t vehicle) const;
  int32_t StartMap(int32_t vehicle) const { return StartPlace(vehicle).MapId; }
  int32_t StartX(int32_t vehicle) const { return StartPlace(vehicle).X; }
  int32_t StartY(int32_t vehicle) const { return StartPlace(vehicle).Y; }
  // Where a new game puts the party; raises kNoStartPositionMessage when unset.
  TMapPlace NewGamePlace() const;

  // The first entry from `mapId` up through its parents (while ids are above 0) for
  // which `matches` holds, or null. A file whose parents form a loop ends the walk
  // after as many steps as the tree has entries; an id without an entry ends it too.
  template <class TPredicate>
  TLcfMapTreeItem* FindInLineage(int32_t mapId, TPredicate&& matches) const {
    int64_t steps = 0;
    for (int32_t id = mapId; id > 0 && steps <= Count(); ++steps) {
      TLcfMapTreeItem* item = Find(id);
      if (!item) return nullptr;
      if (matches(*item)) return item;
      id = item->ParentId;
    }
    return nullptr;
  }
  // A setting where 0 means as the parent entry: the first non-zero value up the
  // lineage, or 0.
  uint8_t InheritedSetting(int32_t mapId, uint8_t TLcfMapTreeItem::*setting) const;
  // The area entries of map `mapId` whose rectangle holds tile (x, y).
  std::vector<TLcfMapTreeItem*> AreasAt(int32_t mapId, int32_t x, int32_t y) const;

  std::vector<int32_t> TreeOrder;  // map ids in the order the tree shows them
  int32_t SelectedMapId = 0;
  TLcfMapStartPosition StartPosition;

 private:
  void ReadTreeOrder(TStream& stream);
};
