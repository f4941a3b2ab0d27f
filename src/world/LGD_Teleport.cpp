/*
 * Keeps the teleport destinations and the escape point as one catalog of records keyed by map id,
 * each record read and written through five integer fields. Resetting and loading both end by
 * asking for the escape point, so element 0 exists afterwards even when a read fails. Go changes
 * the party and calls the world's hooks, then returns the place for the field to load.
 */
#include "world/LGD_Teleport.h"

#include "files/LD_MapTree.h"
#include "world/LGD_Party.h"
#include "world/LGD_World.h"
#include "files/LD_TableRecordMembers.h"

const TFieldTable<TLcfgTeleportItem>& TLcfgTeleportItem::Fields() {
  using R = TLcfgTeleportItem;
  using F = TFieldRows<R>;
  // Built once, on the first call; each field has id 1 to 5 and defaults to 0.
  static const TFieldTable<R> table({
      F::Integer<&R::DestMapId>(1, "DestMapId", 0),
      F::Integer<&R::DestX>(2, "DestX", 0),
      F::Integer<&R::DestY>(3, "DestY", 0),
      F::Flag<&R::SetsSwitch>(4, "SetsSwitch", 0),
      F::Integer<&R::SwitchToSet>(5, "SwitchToSet", 0),
  });
  return table;
}
template class TTableRecord<TLcfgTeleportItem>;

void TLcfgTeleport::Reset() {
  Clear();
  EscapePoint();
}

void TLcfgTeleport::LoadFromStream(TStream& stream) {
  try {
    TCatalogOf::LoadFromStream(stream);
  } catch (...) {
    // The catalog is left with its escape point before the read error goes on to the caller.
    EscapePoint();
    throw;
  }
  EscapePoint();
}

namespace {

void Fill(TLcfgTeleportItem& item, int32_t mapId, int32_t x, int32_t y, bool setsSwitch, int32_t switchId) {
  item.Clear();
  item.DestMapId = mapId;
  item.DestX = x;
  item.DestY = y;
  item.SetsSwitch = setsSwitch ? 1 : 0;
  item.SwitchToSet = switchId;
}

}  // namespace

void TLcfgTeleport::SetDestination(int32_t mapId, int32_t x, int32_t y, bool setsSwitch, int32_t switchId) {
  if (mapId < 1) return;
  // GetOrCreate hands back this map's existing record when there is one, so a second call
  // overwrites it.
  Fill(GetOrCreate(mapId), mapId, x, y, setsSwitch, switchId);
}

void TLcfgTeleport::SetEscapePoint(int32_t mapId, int32_t x, int32_t y, bool setsSwitch, int32_t switchId) {
  Fill(EscapePoint(), mapId, x, y, setsSwitch, switchId);
}

void TLcfgTeleport::RemoveDestination(int32_t mapId) {
  if (mapId != kEscapePoint) Remove(mapId);
}

TTeleportArrival TLcfgTeleport::Go(const TLcfgTeleportItem& place, TWorld& world) {
  TLcfgParty& party = world.Party();
  party.LeaveVehicleAtOnce();
  party.Direction = party.Facing = dirDown;
  TTeleportArrival arrival{place.DestMapId, place.DestX, place.DestY};
  const TLcfMapTreeItem* entry = world.MapTree().Find(place.DestMapId);
  // An area is no map of its own: for an area entry 12 under map 5, the party arrives on map 5 at
  // the same column and row.
  if (entry && entry->Kind == mtArea) arrival.mapId = entry->ParentId;
  // The switch is set before the refresh, so the pages are chosen with it already on.
  if (place.SetsSwitch) world.hooks.setSwitch(place.SwitchToSet, true);
  world.hooks.refreshPages();
  return arrival;
}
