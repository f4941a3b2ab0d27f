#pragma once
// The places the menu's teleport and escape take the party to: element 0 is the escape
// point, which always exists; the others are teleport destinations numbered by map id.

#include <cstdint>

#include "files/LD_Fields.h"

class TWorld;

// Where `Go` sends the party: the map (an area's own map), column and row.
struct TTeleportArrival {
  int32_t mapId = 0, x = 0, y = 0;
};

class TLcfgTeleportItem : public TTableRecord<TLcfgTeleportItem> {
 public:
  explicit TLcfgTeleportItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfgTeleportItem>& Fields();

  // Map, column and row are checked when the party is taken there, not when read.
  int32_t DestMapId = 0;
  int32_t DestX = 0;
  int32_t DestY = 0;
  uint8_t SetsSwitch = 0;  // turn SwitchToSet on on arrival
  int32_t SwitchToSet = 0;
};

class TLcfgTeleport : public TCatalogOf<TLcfgTeleportItem> {
 public:
  static constexpr int32_t kEscapePoint = 0;

  TLcfgTeleport() { Reset(); }

  // No destinations, and a cleared escape point.
  void Reset();
  // Reads the list; the escape point is made again when the file has none.
  void LoadFromStream(TStream& stream) override;

  TLcfgTeleportItem& EscapePoint() { return GetOrCreate(kEscapePoint); }
  // Creates or replaces the destination of this map. Map ids below 1 name no map and are
  // ignored: map 0 would overwrite the escape point.
  void SetDestination(int32_t mapId, int32_t x, int32_t y, bool setsSwitch, int32_t switchId);
  void SetEscapePoint(int32_t mapId, int32_t x, int32_t y, bool setsSwitch, int32_t switchId);
  // Removes the destination of this map when there is one; the escape point stays.
  void RemoveDestination(int32_t mapId);
  // The menu's teleport and escape: the party leaves any vehicle at once and faces down,
  // the place's switch is turned on and the events choose their pages again; the answer
  // is where the field is to take the party (an area names its parent map).
  static TTeleportArrival Go(const TLcfgTeleportItem& place, TWorld& world);
};
