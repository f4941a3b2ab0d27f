// The commands that move the party, the events and the vehicles, give characters move
// routes, change the map's overrides (tile set, panorama, encounters, tile
// substitutions) and set the places and permissions of the menu's teleport and escape.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "interpreter/LGD_Scripter.h"
#include "world/LGD_Event.h"
#include "world/LGD_Teleport.h"
#include "world/LGD_World.h"

namespace {

// A facing parameter: 1 to 4 up, right, down, left; anything else keeps the facing.
constexpr uint8_t kFacingOfParameter[] = {dirUp, dirRight, dirDown, dirLeft};
// A place outside the map reads as lower tile -1, whose terrain is the first water's.
constexpr int32_t kFirstWaterTileId = 0;
// The move route's bytes start at this parameter.
constexpr int32_t kFirstRouteParameter = 4;
// Flash frames beyond this (as a saved character keeps them) would only overflow.
constexpr int64_t kFlashFrameLimit = int64_t{1} << 30;

void Face(TLcfgCharacter& character, int32_t facing) {
  if (facing >= 1 && facing <= 4) character.Direction = kFacingOfParameter[facing - 1];
}

// The vehicle a parameter names: 0 boat, 1 ship, 2 airship; null for any other value.
TLcfgShip* VehicleOf(const TLcfgBaseScripter& s, int32_t which) {
  if (which < 0 || which > 2) return nullptr;
  return s.World().Vehicle(vkBoat + which);
}

// The party walker stands for the vehicle it rides.
TLcfgCharacter& RiderOr(TLcfgBaseScripter& s, TLcfgCharacter& character) {
  TLcfgParty& party = s.World().Party();
  const auto* vehicle = dynamic_cast<const TLcfgShip*>(&character);
  if (vehicle && party.InVehicle && party.Vehicle == vehicle->VehicleKind) return party;
  return character;
}

// A map event named by id, or by 10005 for the running frame's own.
TLcfgCharacter& EventOf(const TLcfgBaseScripter& s, int32_t target) {
  const int32_t id = target == kTargetThisEvent ? s.TopFrame().EventId : target;
  return TLcfgEvent(s.World().Map()).ById(id);
}

struct TPlace {
  int32_t x, y;
};

// (x p1, y p2) when p0 is 0, otherwise x and y from the variables p1 and p2.
TPlace PlaceOf(const TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (line.Param(0) == 0) return {line.Param(1), line.Param(2)};
  return {s.GetVariable(line.Param(1)), s.GetVariable(line.Param(2))};
}

// Every parameter from the first route byte on gives one byte, its low 8 bits.
std::vector<uint8_t> RouteBytesOf(const TLcfEventScriptLine& line) {
  std::vector<uint8_t> bytes;
  for (int32_t i = kFirstRouteParameter; i < line.ParamCount(); ++i) {
    bytes.push_back(static_cast<uint8_t>(line.Param(i) & 0xFF));
  }
  return bytes;
}

}  // namespace

void ChangeVehicleGraphic(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgShip* vehicle = VehicleOf(s, line.Param(0));
  if (!vehicle) return;
  vehicle->SetVehicleGraphic(line.Text, line.Param(1));
  vehicle->ApplyGraphic();
}

void BoardOrLeaveVehicle(TLcfgBaseScripter& s, const TLcfEventScriptLine&) { s.World().Party().BoardOrLeave(); }

void SetVehiclePosition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgShip* vehicle = VehicleOf(s, line.Param(0));
  if (!vehicle) return;
  TLcfgCharacter& target = RiderOr(s, *vehicle);
  if (line.Param(1) != 0) {
    target.SetPosition(s.GetVariable(line.Param(2)), s.GetVariable(line.Param(3)), s.GetVariable(line.Param(4)));
    return;
  }
  target.SetPosition(line.Param(2), line.Param(3), line.Param(4));
  if (line.ParamCount() < 6) return;
  Face(target, line.Param(5));
  target.UpdateFacing();
}

void SetEventPosition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgCharacter& event = EventOf(s, line.Param(0));
  if (line.Param(1) != 0) {
    event.SetPosition(0, s.GetVariable(line.Param(2)), s.GetVariable(line.Param(3)));
    return;
  }
  event.SetPosition(0, line.Param(2), line.Param(3));
  if (line.ParamCount() < 5) return;
  Face(event, line.Param(4));
  event.UpdateFacing();
}

void SwapEventPositions(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgCharacter& first = EventOf(s, line.Param(0));
  TLcfgCharacter& second = EventOf(s, line.Param(1));
  const TPlace firstPlace{first.X, first.Y}, secondPlace{second.X, second.Y};
  first.SetPosition(0, secondPlace.x, secondPlace.y);
  second.SetPosition(0, firstPlace.x, firstPlace.y);
}

void StoreTerrainId(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const TPlace place = PlaceOf(s, line);
  const TLcfgMap& map = s.World().Map();
  const int32_t lower = map.LowerTileAt(place.x, place.y);
  s.SetVariable(line.Param(3), map.Tiles().TerrainOf(lower >= 0 ? lower : kFirstWaterTileId));
}

void StoreEventId(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const TPlace place = PlaceOf(s, line);
  s.SetVariable(line.Param(3), s.World().Map().EventIdAt(place.x, place.y));
}

void HeroTransparency(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  s.World().Party().SetHidden(line.Param(0) == 0);
}

void FlashCharacter(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgCharacter& character = s.Character(line.Param(0), s.TopFrame());
  // A negative count would divide the fading level by zero; a huge one overflow.
  const auto frames = static_cast<int32_t>(std::clamp<int64_t>(int64_t{line.Param(5)} * kFramesPerTenth, 0,
                                                               kFlashFrameLimit));
  character.StartFlash(line.Param(1), line.Param(2), line.Param(3), line.Param(4), frames);
  if (line.Param(6) != 0) s.WaitFrames = std::max(1, frames);
}

void SetMoveRoute(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgCharacter& target = RiderOr(s, s.Character(line.Param(0), s.TopFrame()));
  TLcfMoveRoute route;
  route.AssignWholeCommands(RouteBytesOf(line));
  target.StartForcedRoute(route, line.Param(1), line.Param(2) != 0, line.Param(3) != 0);
}

void WaitForAllMovement(TLcfgBaseScripter& s, const TLcfEventScriptLine&) { s.WaitingForRoutes = 1; }

void CancelAllMovement(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  s.World().Map().ForEachCharacter([](TLcfgCharacter& character) { character.EndForcedRoute(); });
}

void ChangeTileset(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { s.World().Map().SetTileset(line.Param(0)); }

void ChangePanorama(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgMap& map = s.World().Map();
  map.PanoramaHScroll = line.Param(0) != 0;
  map.PanoramaVScroll = line.Param(1) != 0;
  map.PanoramaHAuto = line.Param(2) != 0;
  map.PanoramaHSpeed = line.Param(3);
  map.PanoramaVAuto = line.Param(4) != 0;
  map.PanoramaVSpeed = line.Param(5);
  map.SetPanorama(line.Text);
}

void ChangeEncounterRate(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  s.World().Map().SetEncounterSteps(line.Param(0));
}

void SubstituteTiles(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  s.World().Map().SubstituteTiles(line.Param(0), line.Param(1), line.Param(2));
}

void TeleportDestination(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgTeleport* teleports = s.Context().hooks.teleports;
  if (!teleports) return;
  if (line.Param(0) != 0) {
    teleports->RemoveDestination(line.Param(1));
    return;
  }
  teleports->SetDestination(line.Param(1), line.Param(2), line.Param(3), line.Param(4) != 0, line.Param(5));
}

void AllowTeleport(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TScripterSystem* system = s.Context().hooks.system) system->SetTeleportAllowed(line.Param(0) != 0);
}

void SetEscapePoint(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgTeleport* teleports = s.Context().hooks.teleports;
  if (!teleports) return;
  teleports->SetEscapePoint(line.Param(0), line.Param(1), line.Param(2), line.Param(3) != 0, line.Param(4));
}

void AllowEscape(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TScripterSystem* system = s.Context().hooks.system) system->SetEscapeAllowed(line.Param(0) != 0);
}
