#pragma once
// The world's records in the save file: the party walker (104), the boat, ship and
// airship (105 to 107), the party itself (109), the teleport destinations (110) and
// the map with its events (111).

class TLcfgPartyInfo;
class TLcfgSaveData;
class TLcfgTeleport;
class TWorld;

// Plugs the world's records into the save data, each with its new-game reset. With
// `loadMaps`, reading the party's record loads the map it stands on, before the map's
// own record restores the scroll, the overrides and the events; without (a tool
// reading a save without its game), nothing is loaded and the saved events are taken
// as the file has them.
void PlugWorldRecords(TLcfgSaveData& saveData, TWorld& world, TLcfgTeleport& teleports, bool loadMaps);

// Plugs the party's own record (109) with its new-game reset from the database.
void PlugPartyRecord(TLcfgSaveData& saveData, TLcfgPartyInfo& party);
