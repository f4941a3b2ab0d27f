/*
 * Connects the world's runtime records to their save chunks: the party walker (with the map load
 * after it is read, when asked), the three vehicles, the teleports and the map, and, separately,
 * the party record. Each gets a reset for a new game, and the container then resets, reads and
 * writes them through these plugs.
 */
#include "state/WorldSaves.h"

#include "party/LGD_PartyInfo.h"
#include "state/SaveData.h"
#include "world/LGD_Teleport.h"
#include "world/LGD_World.h"

void PlugWorldRecords(TLcfgSaveData& saveData, TWorld& world, TLcfgTeleport& teleports, bool loadMaps) {
  TLcfgParty& party = world.Party();
  std::function<void()> loadMap;
  if (loadMaps) loadMap = [&party] { party.LoadSavedMap(); };
  saveData.Plug(kSavePartyWalkerChunk, &party, [&party] { party.Clear(); }, std::move(loadMap));
  constexpr TSaveChunk kVehicleChunks[] = {kSaveBoatChunk, kSaveShipChunk, kSaveAirshipChunk};
  // kind - vkBoat picks the chunk for each vehicle kind: boat 105, ship 106, airship 107.
  for (int32_t kind = vkBoat; kind <= vkAirship; ++kind) {
    TLcfgShip* vehicle = world.Vehicle(kind);
    saveData.Plug(kVehicleChunks[kind - vkBoat], vehicle, [vehicle] { vehicle->Clear(); });
  }
  saveData.Plug(kSaveTeleportsChunk, &teleports, [&teleports] { teleports.Reset(); });
  TLcfgMap& map = world.Map();
  map.EventsAsSaved = !loadMaps;
  saveData.Plug(kSaveMapChunk, &map, [&map] { map.Reset(); });
}

void PlugPartyRecord(TLcfgSaveData& saveData, TLcfgPartyInfo& party) {
  saveData.Plug(kSavePartyChunk, &party, [&party] { party.Reset(); });
}
