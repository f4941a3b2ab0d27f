/*
 * Runs the player's walker and the three vehicles on the map. Each frame the party's DecideMove
 * gives airship rising and landing, forced routes, pending encounters, the menu and touch events
 * their turn before the direction keys. Advance then moves the camera with the walker, and Update
 * finishes boarding, drags the ridden vehicle along, steps any camera pan and notes a menu request
 * for the next DecideMove. The camera keeps an offset that PanStep moves toward a target by
 * scrolling the map. Hooks on the world reach the interpreter, sound, menu and battles, and field
 * tables map save chunks above the character's own to members.
 */
#include "world/LGD_Party.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "input/MultiInput.h"
#include "world/LGD_World.h"

namespace {

// Pan speeds in camera units a frame for script speed indices 1 to 6.
constexpr std::array<int32_t, 6> kPanSpeeds = {4, 8, 16, 32, 64, 128};
// Airship rise and landing counters start here and drop by kRiseStep a frame, so each takes 32
// frames.
constexpr int32_t kRiseUnits = 256;
constexpr int32_t kRiseStep = 8;

// Saved camera offsets beyond this are brought back, so that adding a tile position
// times 256 cannot overflow.
constexpr int32_t kCameraLimit = 1 << 24;
// The encounter weight grows by the terrain's rate each step; it stops well short of
// overflowing.
constexpr int32_t kEncounterCounterLimit = 1 << 30;

// The input's direction (2, 4, 6, 8 as on a keypad) as a walking direction.
int32_t WalkDirectionOf(int32_t keypad) {
  switch (keypad) {
    case 2: return dirDown;
    case 4: return dirLeft;
    case 6: return dirRight;
    case 8: return dirUp;
    default: return -1;
  }
}

// Encounter factor by how far the counter has come, in multiples of the map's steps:
// below 20 steps' weight 1/16, and so on up to 16 from 180 on. There is no factor 1.
double EncounterFactor(int64_t counter, int64_t steps) {
  // The counter is compared against multiples of the map's step count: with steps 25 and a counter
  // of 1200, 1200 is not below 500 or 1000 but is below 1500, so the factor is 1/4.
  struct TBand {
    int64_t below;
    double factor;
  };
  constexpr std::array<TBand, 7> kBands = {{{20, 1.0 / 16}, {40, 1.0 / 8}, {60, 1.0 / 4}, {100, 1.0 / 2},
                                            {140, 2}, {160, 4}, {180, 8}}};
  for (const TBand& band : kBands) {
    if (counter < band.below * steps) return band.factor;
  }
  return 16;
}

// Only an entry of 0 for the terrain forbids a troop; a troop that lists nothing for the terrain
// can be met there.
bool CanMeetOn(const TLcfMonGroupItem& troop, int32_t terrainId) {
  std::optional<uint8_t> entry = troop.TerrainSetEntry(terrainId);
  return !entry || *entry != 0;
}

// The side a walker enters the tile ahead from, by its facing (up, right, down, left).
constexpr std::array<int32_t, 4> kEntrySideByFacing = {siDown, siLeft, siUp, siRight};
// The side it leaves its own tile by.
constexpr std::array<int32_t, 4> kExitSideByFacing = {siUp, siRight, siDown, siLeft};

}  // namespace

// Indices outside 1 to 6 are clamped first: 3 gives 16, 0 gives 4, 9 gives 128.
int32_t PanSpeedOf(int32_t index) { return kPanSpeeds[std::clamp<int32_t>(index, 1, 6) - 1]; }

// --- The party walker --------------------------------------------------------------

TLcfgParty::TLcfgParty(TWorld& world) : TLcfgCharacter(world, 0) { TLcfgParty::Clear(); }

// Built once on first use; each row gives a chunk id, a name and the default that ClearAll
// restores.
const TFieldTable<TLcfgParty>& TLcfgParty::Fields() {
  using R = TLcfgParty;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Flag<&R::Boarding>(101, "Boarding", 0),
      F::Flag<&R::InVehicle>(102, "InVehicle", 0),
      F::Integer<&R::Vehicle>(103, "Vehicle", vkNone),
      F::Flag<&R::Leaving>(104, "Leaving", 0),
      F::Integer<&R::SavedSpeed>(105, "SavedSpeed", 4),
      F::Flag<&R::MenuRequested>(108, "MenuRequested", 0),
      F::Flag<&R::CameraFollows>(111, "CameraFollows", 1),
      F::Integer<&R::CameraOffsetX>(112, "CameraOffsetX", TLcfgMap::kDefaultCameraX),
      F::Integer<&R::CameraOffsetY>(113, "CameraOffsetY", TLcfgMap::kDefaultCameraY),
      F::Integer<&R::CameraTargetX>(114, "CameraTargetX", TLcfgMap::kDefaultCameraX),
      F::Integer<&R::CameraTargetY>(115, "CameraTargetY", TLcfgMap::kDefaultCameraY),
      F::Integer<&R::PanSpeed>(121, "PanSpeed", 16),
      F::Integer<&R::EncounterCounter>(124, "EncounterCounter", 0),
      F::Flag<&R::EncounterPending>(125, "EncounterPending", 0),
      F::Integer<&R::MapSaveCount>(131, "MapSaveCount", 0),
      F::Integer<&R::DatabaseSaveCount>(132, "DatabaseSaveCount", 0),
  });
  return table;
}

// The party's own rows take their defaults after the character's, then the walking speed is set to
// 4 over whatever the base cleared it to.
void TLcfgParty::Clear() {
  TLcfgCharacter::Clear();
  Fields().ClearAll(*this);
  MoveSpeed = 4;
}

// Chunk ids up to kLastCharacterChunk belong to the character; an id neither the base nor the
// table knows is skipped.
void TLcfgParty::DescribeField(int32_t id, TCatalogVarData& var, bool reading) {
  if (id <= kLastCharacterChunk) TLcfgCharacter::DescribeField(id, var, reading);
  else if (const auto* row = Fields().Find(id)) row->Describe(*this, var, reading);
}

const char* TLcfgParty::FieldName(int32_t id) const {
  if (id <= kLastCharacterChunk) return TLcfgCharacter::FieldName(id);
  const auto* row = Fields().Find(id);
  return row ? row->Info.Name.c_str() : nullptr;
}

int32_t TLcfgParty::LastFieldId() const { return Fields().LastId(); }

// The map's and database's save counts are taken just before writing, so the save records the
// counts current at that moment.
void TLcfgParty::SaveToStream(TStream& stream) {
  MapSaveCount = world_.Map().File().SaveCount;
  DatabaseSaveCount = world_.DataBase().System.SaveCount;
  TLcfgCharacter::SaveToStream(stream);
}

// Every value a save could push out of range is brought back before the walker is used.
void TLcfgParty::LoadFromStream(TStream& stream) {
  TLcfgCharacter::LoadFromStream(stream);
  KeepSavedValuesInRange();
  // A vehicle the world does not have cannot be ridden: the party walks.
  if (!world_.Vehicle(Vehicle)) {
    Vehicle = vkNone;
    InVehicle = Boarding = 0;
  }
  SavedSpeed = std::clamp(SavedSpeed, 1, 6);
  // The stored pan speed is in units a frame, not a speed index, so it is held to 1 to 128.
  PanSpeed = std::clamp(PanSpeed, 1, kPanSpeeds.back());
  // All four camera values are held to plus or minus 2^24, the limit that PanCamera also keeps.
  for (int32_t* camera : {&CameraOffsetX, &CameraOffsetY, &CameraTargetX, &CameraTargetY}) {
    *camera = std::clamp(*camera, -kCameraLimit, kCameraLimit);
  }
  EncounterCounter = std::clamp(EncounterCounter, 0, kEncounterCounterLimit);
}

// The saved camera values are kept across loading the map and written back afterwards, so the
// save's camera stands whatever loading the map sets.
void TLcfgParty::LoadSavedMap() {
  const std::array<int32_t, 4> camera = {CameraOffsetX, CameraOffsetY, CameraTargetX, CameraTargetY};
  world_.Map().LoadMap(true);
  CameraOffsetX = camera[0];
  CameraOffsetY = camera[1];
  CameraTargetX = camera[2];
  CameraTargetY = camera[3];
}

// The airship never blocks the party; every other character goes through the usual check.
bool TLcfgParty::CollidesWith(const TLcfgCharacter& other, bool tileBlocks) const {
  if (&other == world_.Vehicle(vkAirship)) return false;
  return TLcfgCharacter::CollidesWith(other, tileBlocks);
}

// While riding, the vehicle's own passability decides; a vehicle the world does not have cannot
// move at all.
bool TLcfgParty::CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  if (!InVehicle) return TLcfgCharacter::CanMove(fromX, fromY, toX, toY);
  TLcfgShip* vehicle = world_.Vehicle(Vehicle);
  return vehicle && vehicle->CanMove(fromX, fromY, toX, toY);
}

const TLcfGroundItem* TLcfgParty::TerrainHere() const { return world_.DataBase().Terrain.Find(TerrainId()); }

// A step in progress ignores new moves. Damage and step sounds apply only when a step actually
// started and the party is not in the airship, and the sound is skipped for the silence name or,
// on a terrain that sounds only on damage, when the damage hook reported no hurt.
void TLcfgParty::Move(int32_t direction) {
  if (MoveRemaining > 0) return;
  TLcfgCharacter::Move(direction);
  if (MoveRemaining == 0 || Vehicle >= vkAirship) return;
  const TLcfGroundItem* terrain = TerrainHere();
  if (!terrain) return;
  bool hurt = false;
  if (terrain->Damage != 0) hurt = world_.hooks.terrainDamage(terrain->Damage);
  if (terrain->StepSound.Name != kSilenceName && (!terrain->SoundOnDamageOnly || hurt)) {
    world_.hooks.playSound(terrain->StepSound);
  }
}

// Jumping is read before the base advance, which may end the jump, so the camera knows a jump was
// under way this frame. Touch events fire only once a step is complete and no forced route is
// running.
void TLcfgParty::Advance(int32_t n) {
  bool jumped = Jumping;
  TLcfgCharacter::Advance(n);
  if (CameraFollows) FollowCamera(n, jumped);
  if (!ForcedRouteActive && MoveRemaining == 0) {
    CheckEventsHere(etTouched, false);
    CheckEventsHere(etTouching, false);
  }
}

// lx and ly are the party's distance from the camera point, 256 per cell, positive to the right
// and below. On a looping map, nearer takes the closest copy: on a 20-cell-wide map the span is
// 5120, and lx = 4000 becomes -1120.
void TLcfgParty::FollowCamera(int32_t n, bool jumped) {
  TLcfgMap& map = world_.Map();
  int64_t lx = int64_t{X} * 256 - map.ScrollX - CameraOffsetX;
  int64_t ly = int64_t{Y} * 256 - map.ScrollY - CameraOffsetY;
  auto nearer = [](int64_t v, int64_t span) {
    if (span <= 0) return v;
    while (v < -span / 2) v += span;
    while (v >= span / 2) v -= span;
    return v;
  };
  if (map.LoopsHorizontally()) lx = nearer(lx, int64_t{map.Width()} * 256);
  if (map.LoopsVertically()) ly = nearer(ly, int64_t{map.Height()} * 256);
  // During a jump the map scrolls n times the cells jumped on each axis the party is past the
  // camera point. On landing the scroll snaps to whole cells: 1000 becomes (1000 + 128) / 256 *
  // 256 = 1024.
  if (jumped) {
    if (ly > 0 && JumpFromY < Y) map.ScrollDown(n * (Y - JumpFromY));
    if (lx < 0 && X < JumpFromX) map.ScrollLeft(n * (JumpFromX - X));
    if (lx > 0 && JumpFromX < X) map.ScrollRight(n * (X - JumpFromX));
    if (ly < 0 && Y < JumpFromY) map.ScrollUp(n * (JumpFromY - Y));
    if (MoveRemaining == 0) {
      map.SetScrollX((map.ScrollX + 128) / 256 * 256);
      map.SetScrollY((map.ScrollY + 128) / 256 * 256);
    }
    return;
  }
  // Walking scrolls only along the direction of travel and only once the party is past the camera
  // point on that side, so the camera waits for the walker to reach it.
  int32_t dx = DeltaX(Direction), dy = DeltaY(Direction);
  if (dx > 0 && lx > 0) map.ScrollRight(n);
  if (dx < 0 && lx < 0) map.ScrollLeft(n);
  if (dy < 0 && ly < 0) map.ScrollUp(n);
  if (dy > 0 && ly > 0) map.ScrollDown(n);
}

// The order matters. An airship rising or landing takes the whole frame, and a running interpreter
// drops any menu request. A pending encounter starts before the menu can open, and keys are read
// only when no touched event is waiting to start.
void TLcfgParty::DecideMove() {
  if (AirshipRiseLand()) return;
  RunRoute(ForcedRoute, ForcedRouteIndex, true);
  if (world_.hooks.interpreterRunning()) {
    MenuRequested = false;
    return;
  }
  if (Paused || ForcedRouteActive || world_.hooks.messageShown()) return;
  if (EncounterPending) {
    MenuRequested = false;
    StartEncounter();
    if (world_.hooks.battleStarted()) return;
  }
  if (MenuRequested) {
    MenuRequested = false;
    StandStill();
    world_.hooks.openMenu();
    world_.hooks.playSound(world_.DataBase().System.DecisionSound);
    return;
  }
  CheckEventsHere(etTouching, false);
  if (world_.hooks.eventWaitsToStart()) return;
  ReadDirectionKeys();
}

// The walk-through hook raises Through for this one move only; afterwards it is back to the
// route's value. A started step counts and may bring an encounter, with no event checks. A blocked
// or absent step lets events ahead be touched, and the decision key first tries boarding or
// leaving and starts events only when that fails.
void TLcfgParty::ReadDirectionKeys() {
  TMultiInput* input = world_.Input();
  if (!input) return;
  int32_t direction = WalkDirectionOf(input->Direction());
  Through = RouteThrough || world_.hooks.walkThrough();
  if (direction >= 0) Move(direction);
  Through = RouteThrough;
  if (MoveRemaining > 0) {
    world_.hooks.countStep();
    CheckEncounter();
    return;
  }
  if (direction >= 0) {
    CheckEventsAhead(etTouched, false);
    CheckEventsAhead(etTouching, false);
  }
  if (input->IsTriggered(TGameButton::Decision) && !BoardOrLeave()) {
    CheckEventsAhead(etTouched, true);
    CheckEventsAhead(etTouching, true);
    CheckEventsHere(etAction, true);
    CheckEventsAhead(etAction, true);
  }
}

// Every matching event on the tile starts, not just the first. heroLevel picks events on layer 1
// or the rest, and starting any event cancels a pending encounter.
bool TLcfgParty::StartEventsOn(int32_t x, int32_t y, int32_t trigger, bool byAction, bool heroLevel) {
  bool started = false;
  for (const auto& event : world_.Map().Events) {
    if (!event->Active || !event->HasPage() || event->X != x || event->Y != y) continue;
    if ((event->Layer == 1) != heroLevel || event->Trigger() != trigger) continue;
    EncounterPending = false;
    event->Start(byAction);
    started = true;
  }
  return started;
}

bool TLcfgParty::CheckEventsHere(int32_t trigger, bool byAction) {
  if (Vehicle == vkAirship) return false;
  return StartEventsOn(X, Y, trigger, byAction, false);
}

// Non-action triggers look only at the adjacent tile. The action trigger keeps going, up to four
// tiles, while the tile just checked has the 0x40 upper flag.
bool TLcfgParty::CheckEventsAhead(int32_t trigger, bool byAction) {
  if (Vehicle == vkAirship) return false;
  TLcfgMap& map = world_.Map();
  int32_t x = X, y = Y;
  for (int32_t i = 0; i < 4; ++i) {
    x = map.WrapX(x + DeltaX(Direction));
    y = map.WrapY(y + DeltaY(Direction));
    if (StartEventsOn(x, y, trigger, byAction, true)) return true;
    if (trigger != etAction) return false;
    // The action key reaches across counters.
    if ((map.Tiles().UpperFlagsOf(map.UpperTileAt(x, y)) & 0x40) == 0) return false;
  }
  return false;
}

// The chance is (1 / steps) * factor * rate / 100. With 25 steps and a rate of 100, the first step
// brings the counter to 100, below 500, so the factor is 1/16 and p = 0.0025, a threshold of about
// 164 against world_.Random(65536). A hit clears the counter and leaves the battle for the next
// DecideMove.
void TLcfgParty::CheckEncounter() {
  if (world_.hooks.walkThrough() || Boarded) return;
  int32_t steps = world_.Map().EncounterSteps();
  if (steps <= 0) return;
  const TLcfGroundItem* terrain = TerrainHere();
  int32_t rate = terrain ? terrain->EncounterRate : 100;
  // Held to the range a save may hold, so no rate a database gives can wrap it.
  EncounterCounter = static_cast<int32_t>(std::clamp<int64_t>(int64_t{EncounterCounter} + rate, 0, INT32_MAX));
  double p = (1.0 / steps) * EncounterFactor(EncounterCounter, steps) * rate / 100.0;
  if (p * 65536 > world_.Random(65536)) {
    EncounterCounter = 0;
    EncounterPending = true;
  }
}

// Candidate troops come from the party's map entry and from area entries under that map containing
// the party's position. A troop listed twice is twice as likely, troops missing from the database
// or barred on this terrain are skipped, and with no candidates nothing starts.
void TLcfgParty::StartEncounter() {
  EncounterPending = false;
  TLcfMapTree& tree = world_.MapTree();
  int32_t terrainId = TerrainId();
  std::vector<int32_t> troops;
  for (const auto& item : tree.Items()) {
    const auto& entry = static_cast<const TLcfMapTreeItem&>(*item);
    bool counts = entry.Index == MapId || (entry.Kind == mtArea && entry.ParentId == MapId && entry.AreaContains(X, Y));
    if (!counts) continue;
    for (const auto& encounter : entry.Encounters.Items()) {
      int32_t troopId = static_cast<const TLcfEncountItem&>(*encounter).MonGroupId;
      const TLcfMonGroupItem* troop = world_.DataBase().MonsterGroups.Find(troopId);
      if (troop && CanMeetOn(*troop, terrainId)) troops.push_back(troopId);
    }
  }
  if (troops.empty()) return;
  int32_t troopId = troops[world_.Random(static_cast<int32_t>(troops.size()))];
  world_.hooks.startEncounter(troopId);
}

// While riding, a graphic change goes to the vehicle and the walker keeps its own.
void TLcfgParty::SetGraphic(const std::string& name, int32_t index) {
  TLcfgShip* vehicle = InVehicle ? world_.Vehicle(Vehicle) : nullptr;
  if (vehicle) vehicle->SetGraphic(name, index);
  else TLcfgCharacter::SetGraphic(name, index);
}

// Any move clears the encounter counter and a pending menu request. On the same map the scroll is
// placed so the party sits at the camera offset, and the panorama offsets are set from that scroll
// before Align. A new map is loaded and its music, permissions and backdrop applied.
void TLcfgParty::SetPosition(int32_t mapId, int32_t x, int32_t y) {
  int32_t oldMap = MapId;
  TLcfgCharacter::SetPosition(mapId, x, y);
  EncounterCounter = 0;
  MenuRequested = false;
  if (TLcfgShip* vehicle = InVehicle ? world_.Vehicle(Vehicle) : nullptr) vehicle->SetPosition(mapId, X, Y);
  TLcfgMap& map = world_.Map();
  if (mapId == oldMap) {
    // The position as held, not as given: a far coordinate times 256 would overflow.
    map.SetScrollX(X * 256 - CameraOffsetX);
    map.SetScrollY(Y * 256 - CameraOffsetY);
    TLcfgPanorama& panorama = world_.Panorama();
    panorama.SetOffsetX(map.ScrollX);
    panorama.SetOffsetY(map.ScrollY);
    panorama.Align();
  } else {
    StandStill();
    map.LoadMap(true);
    ApplyMapSettings();
  }
  RefreshGraphic();
}

// Music and backdrop come from the nearest map up the tree whose kind is not 0, and act only when
// that kind is 2. While riding, the map music is only recorded and the vehicle's music keeps
// playing; a backdrop of any other kind is passed as an empty name.
void TLcfgParty::ApplyMapSettings() {
  const TLcfMapTree& tree = world_.MapTree();
  const TLcfMapTreeItem* music = tree.FindInLineage(MapId, [](const TLcfMapTreeItem& e) { return e.MusicKind != 0; });
  if (music && music->MusicKind == 2) {
    if (InVehicle) {
      world_.hooks.setMapMusic(music->Music);
    } else {
      world_.hooks.playMusic(music->Music);
    }
  }
  world_.hooks.mapPermissions(tree.InheritedSetting(MapId, &TLcfMapTreeItem::TeleportAllowed),
                              tree.InheritedSetting(MapId, &TLcfMapTreeItem::EscapeAllowed),
                              tree.InheritedSetting(MapId, &TLcfMapTreeItem::SaveAllowed));
  const TLcfMapTreeItem* backdrop =
      tree.FindInLineage(MapId, [](const TLcfMapTreeItem& e) { return e.BackdropKind != 0; });
  world_.hooks.battleBackdrop(backdrop && backdrop->BackdropKind == 2 ? backdrop->BackdropFile : std::string());
}

// Boarding finishes only when the step onto the boat or ship is complete: the party takes the
// vehicle's speed and faces left. The ridden vehicle copies the party after the base update, and
// the cancel key only marks a menu request that DecideMove acts on.
void TLcfgParty::Update() {
  TLcfgCharacter::Update();
  if (Boarding && MoveRemaining == 0) {
    Boarding = false;
    InVehicle = true;
    Facing = dirLeft;
    if (TLcfgShip* vehicle = world_.Vehicle(Vehicle)) MoveSpeed = vehicle->MoveSpeed;
  }
  if (Leaving && MoveRemaining == 0) Leaving = false;
  if (TLcfgShip* vehicle = InVehicle ? world_.Vehicle(Vehicle) : nullptr) vehicle->FollowParty(*this);
  PanStep();
  TMultiInput* input = world_.Input();
  bool menuAllowed = world_.hooks.menuAllowed();
  if (input && input->IsTriggered(TGameButton::Cancel) && menuAllowed && !world_.hooks.messageShown() &&
      !world_.hooks.interpreterRunning()) {
    MenuRequested = true;
  }
}

// Each axis moves the offset toward its target by at most speed without passing it, scrolling the
// map the opposite way. With offset 0, target -100 and speed 16, next is -16 and ScrollRight(16)
// runs. The offset changes only when the scroll succeeds, so a map that cannot scroll further
// stalls the pan.
void TLcfgParty::PanStep() {
  TLcfgMap& map = world_.Map();
  // A saved pan speed of 0 or less would never arrive; one unit a frame at least.
  int32_t speed = std::max(PanSpeed, 1);
  if (CameraTargetX < CameraOffsetX) {
    int32_t next = std::max(CameraOffsetX - speed, CameraTargetX);
    if (map.ScrollRight(CameraOffsetX - next)) CameraOffsetX = next;
  } else if (CameraTargetX > CameraOffsetX) {
    int32_t next = std::min(CameraOffsetX + speed, CameraTargetX);
    if (map.ScrollLeft(next - CameraOffsetX)) CameraOffsetX = next;
  }
  if (CameraTargetY < CameraOffsetY) {
    int32_t next = std::max(CameraOffsetY - speed, CameraTargetY);
    if (map.ScrollDown(CameraOffsetY - next)) CameraOffsetY = next;
  } else if (CameraTargetY > CameraOffsetY) {
    int32_t next = std::min(CameraOffsetY + speed, CameraTargetY);
    if (map.ScrollUp(next - CameraOffsetY)) CameraOffsetY = next;
  }
}

// While riding, only the vehicle is drawn.
void TLcfgParty::Draw(TVesperBoard& board) {
  if (InVehicle || Hidden) return;
  TLcfgCharacter::Draw(board);
}

void TLcfgParty::StandStill() {
  Pattern = 1;
  AnimationCount = 0;
}

// The leader comes from the hook, or from the database's first starting party member. With no such
// hero the walker has no graphic; otherwise the heroSprite hook may change the file, index and
// transparency before they are applied, and transparency becomes 3 or 0.
void TLcfgParty::RefreshGraphic() {
  TLctDataBase& dataBase = world_.DataBase();
  int32_t heroId = world_.hooks.leaderHeroId();
  if (heroId == TWorldHooks::kLeaderFromDataBase) heroId = dataBase.System.InitialPartyAt(0);
  const TLcfPlayerItem* hero = heroId > 0 ? dataBase.Heroes.Find(heroId) : nullptr;
  if (!hero) {
    GraphicName.clear();
    GraphicIndex = 0;
    Transparency = 0;
    return;
  }
  std::string file = hero->SpriteFile;
  int32_t index = hero->SpriteIndex;
  bool transparent = hero->SpriteTransparent != 0;
  if (world_.hooks.heroSprite) world_.hooks.heroSprite(heroId, file, index, transparent);
  TLcfgCharacter::SetGraphic(file, index);
  Transparency = transparent ? 3 : 0;
}

// Distance counts cells, 256 units each, so 3 moves the target by 768. Direction 0 raises the
// target Y, which PanStep reaches by scrolling up; 1 lowers X, 2 lowers Y, 3 raises X, and any
// other direction leaves the target but still sets the speed.
void TLcfgParty::PanCamera(int32_t direction, int32_t distance, int32_t speedIndex) {
  // A script's distance can be anything: the target stays within the limits a save
  // keeps, and nothing overflows on the way.
  const int64_t units = int64_t{256} * distance;
  auto move = [units](int32_t& target, int64_t sign) {
    target = static_cast<int32_t>(std::clamp<int64_t>(target + sign * units, -kCameraLimit, kCameraLimit));
  };
  switch (direction) {
    case 0: move(CameraTargetY, 1); break;
    case 1: move(CameraTargetX, -1); break;
    case 2: move(CameraTargetY, -1); break;
    case 3: move(CameraTargetX, 1); break;
    default: break;
  }
  PanSpeed = PanSpeedOf(speedIndex);
}

void TLcfgParty::ReturnCamera(int32_t speedIndex) {
  CameraTargetX = TLcfgMap::kDefaultCameraX;
  CameraTargetY = TLcfgMap::kDefaultCameraY;
  PanSpeed = PanSpeedOf(speedIndex);
}

// Rounded up per axis, and the longer axis decides: 100 units at speed 16 take (100 + 15) / 16 = 7
// frames.
int32_t TLcfgParty::PanFramesLeft() const {
  int64_t speed = std::max(PanSpeed, 1);
  auto frames = [speed](int64_t distance) { return (std::abs(distance) + speed - 1) / speed; };
  return static_cast<int32_t>(std::max(frames(int64_t{CameraTargetX} - CameraOffsetX),
                                       frames(int64_t{CameraTargetY} - CameraOffsetY)));
}

// With heroLevel only layer 1 events count; without it any active event with a page does.
bool TLcfgParty::EventStandsAt(int32_t x, int32_t y, bool heroLevel) const {
  for (const auto& event : world_.Map().Events) {
    if (event->Active && event->HasPage() && event->X == x && event->Y == y && (!heroLevel || event->Layer == 1)) {
      return true;
    }
  }
  return false;
}

// A diagonal uses the facing. Riding the airship starts a landing unless it is already rising or
// landing. Riding a boat or ship means leaving it, and on foot the airship on the same tile is
// boarded before a boat or ship ahead is tried.
bool TLcfgParty::BoardOrLeave() {
  if (IsDiagonal()) Direction = Facing;
  if (Direction > dirLeft) return false;
  if (InVehicle && Vehicle == vkAirship) {
    TLcfgShip* airship = world_.Vehicle(vkAirship);
    if (airship->RiseCount > 0 || airship->LandCount > 0) return false;
    Facing = dirLeft;
    airship->LandCount = kRiseUnits;
    return true;
  }
  if (InVehicle) return LeaveBoatOrShip();
  TLcfgShip* airship = world_.Vehicle(vkAirship);
  if (airship->OnPartyMap() && airship->SameTileAs(*this)) return BoardAirship();
  return BoardBoatOrShip();
}

// The tile ahead must be enterable from the side the party faces and hold no layer 1 event. The
// party then steps off with Through raised, so the step itself is not blocked, and the map music
// returns.
bool TLcfgParty::LeaveBoatOrShip() {
  TLcfgMap& map = world_.Map();
  int32_t x = map.WrapX(X + DeltaX(Direction)), y = map.WrapY(Y + DeltaY(Direction));
  if (!map.CanPassTile(x, y, Index, kEntrySideByFacing[Direction])) return false;
  if (EventStandsAt(x, y, true)) return false;
  world_.Vehicle(Vehicle)->ParkFacingLeft();
  InVehicle = false;
  Leaving = true;
  MoveSpeed = SavedSpeed;
  Through = true;
  TLcfgCharacter::Move(Direction);
  Through = RouteThrough;
  Vehicle = vkNone;
  world_.hooks.playMapMusic();
  return true;
}

// The rise counter starts full, and Boarded is set on both party and airship until the landing
// completes. The walking speed is kept to restore after the landing.
bool TLcfgParty::BoardAirship() {
  TLcfgShip* airship = world_.Vehicle(vkAirship);
  Vehicle = vkAirship;
  InVehicle = true;
  Facing = dirLeft;
  airship->RiseCount = kRiseUnits;
  Boarded = airship->Boarded = true;
  SavedSpeed = MoveSpeed;
  MoveSpeed = airship->MoveSpeed;
  RideAway(vkAirship);
  return true;
}

// The party must be able to leave its own tile on the side it faces, and a ship ahead wins over a
// boat. The step onto the vehicle is forced through, and Update finishes the boarding when the
// step ends.
bool TLcfgParty::BoardBoatOrShip() {
  TLcfgMap& map = world_.Map();
  if (!map.CanPassTile(X, Y, Index, kExitSideByFacing[Direction])) return false;
  int32_t x = map.WrapX(X + DeltaX(Direction)), y = map.WrapY(Y + DeltaY(Direction));
  auto waitsAhead = [&](int32_t kind) {
    TLcfgShip* vehicle = world_.Vehicle(kind);
    return vehicle->OnPartyMap() && vehicle->X == x && vehicle->Y == y;
  };
  int32_t kind = waitsAhead(vkShip) ? vkShip : waitsAhead(vkBoat) ? vkBoat : vkNone;
  if (kind == vkNone) return false;
  Vehicle = kind;
  Through = true;
  TLcfgCharacter::Move(Direction);
  Through = Hidden || RouteThrough;
  Boarding = true;
  SavedSpeed = MoveSpeed;
  RideAway(kind);
  return true;
}

// The map music is remembered before the vehicle music plays; any kind but boat or ship gets the
// airship's music.
void TLcfgParty::RideAway(int32_t vehicle) {
  world_.hooks.memoriseMapMusic();
  const TLcfSystem& system = world_.DataBase().System;
  const TLcfMusic& music = vehicle == vkBoat ? system.BoatMusic : vehicle == vkShip ? system.ShipMusic : system.AirshipMusic;
  world_.hooks.playMusic(music);
}

// While boarded this takes every frame of rising or landing. When the landing count reaches 0 on
// ground where CanLand fails, the airship rises again. Otherwise the party walks out facing down
// at its saved speed and the airship is parked.
bool TLcfgParty::AirshipRiseLand() {
  if (!Boarded) return false;
  TLcfgShip* airship = world_.Vehicle(vkAirship);
  if (airship->RiseCount >= 1) {
    airship->RiseCount = std::max(airship->RiseCount - kRiseStep, 0);
    return true;
  }
  if (airship->LandCount < 1) return false;
  airship->LandCount = std::max(airship->LandCount - kRiseStep, 0);
  if (airship->LandCount > 0) return true;
  if (!CanLand()) {
    airship->RiseCount = kRiseUnits;  // not here: up again, the player tries elsewhere
    return true;
  }
  InVehicle = false;
  Facing = dirDown;
  Vehicle = vkNone;
  MoveSpeed = SavedSpeed;
  Boarded = airship->Boarded = false;
  airship->ParkFacingLeft();
  world_.hooks.playMapMusic();
  return true;
}

// The terrain must allow airship landing, and no event, boat or ship may be on the tile. Both the
// upper and lower tiles must pass on at least one side.
bool TLcfgParty::CanLand() const {
  const TLcfGroundItem* terrain = world_.DataBase().Terrain.Find(TerrainId());
  if (!terrain || !terrain->AirshipLand) return false;
  if (EventStandsAt(X, Y, false)) return false;
  for (int32_t kind : {vkBoat, vkShip}) {
    const TLcfgShip* vehicle = world_.Vehicle(kind);
    if (vehicle->OnPartyMap() && vehicle->X == X && vehicle->Y == Y) return false;
  }
  const TLcfgMap& map = world_.Map();
  constexpr uint8_t kSides = kPassDown | kPassLeft | kPassRight | kPassUp;
  return (map.Tiles().UpperFlagsOf(map.UpperTileAt(X, Y)) & kSides) != 0 &&
         (map.Tiles().LowerFlagsOf(map.LowerTileAt(X, Y)) & kSides) != 0;
}

// Ends any ride at once with no step or landing: the party stays where it is and the ridden
// vehicle is parked there.
void TLcfgParty::LeaveVehicleAtOnce() {
  if (!InVehicle) return;
  TLcfgShip* airship = world_.Vehicle(vkAirship);
  airship->LandCount = 0;
  InVehicle = false;
  if (TLcfgShip* vehicle = world_.Vehicle(Vehicle)) vehicle->ParkFacingLeft();
  Vehicle = vkNone;
  MoveSpeed = SavedSpeed;
  Boarded = airship->Boarded = false;
  world_.hooks.playMapMusic();
}

// --- Vehicles ----------------------------------------------------------------------

TLcfgShip::TLcfgShip(TWorld& world, int32_t kind) : TLcfgCharacter(world, 0), VehicleKind(kind) {
  TLcfgShip::Clear();
}

// Chunk 101 is read into savedKind_ but written from VehicleKind, so loading a save never changes
// the kind fixed at construction.
const TFieldTable<TLcfgShip>& TLcfgShip::Fields() {
  using R = TLcfgShip;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Custom(101, "VehicleKind",
                [](R& r, TCatalogVarData& var, bool reading) {
                  var.SetInteger(reading ? &r.savedKind_ : &r.VehicleKind, vkNone);
                }),
      F::Integer<&R::RiseCount>(106, "RiseCount", 0),
      F::Integer<&R::LandCount>(107, "LandCount", 0),
      F::Text<&R::GraphicOverride>(111, "GraphicOverride"),
      F::Integer<&R::GraphicOverrideIndex>(112, "GraphicOverrideIndex", 0),
  });
  return table;
}

void TLcfgShip::DescribeField(int32_t id, TCatalogVarData& var, bool reading) {
  if (id <= kLastCharacterChunk) TLcfgCharacter::DescribeField(id, var, reading);
  else if (const auto* row = Fields().Find(id)) row->Describe(*this, var, reading);
}

const char* TLcfgShip::FieldName(int32_t id) const {
  if (id <= kLastCharacterChunk) return TLcfgCharacter::FieldName(id);
  const auto* row = Fields().Find(id);
  return row ? row->Info.Name.c_str() : nullptr;
}

int32_t TLcfgShip::LastFieldId() const { return Fields().LastId(); }

// Rise and land counters are held to 0 to kRiseUnits and the override index to the sheet range.
// The override, when set, replaces the default graphic.
void TLcfgShip::LoadFromStream(TStream& stream) {
  TLcfgCharacter::LoadFromStream(stream);
  KeepSavedValuesInRange();
  RiseCount = std::clamp(RiseCount, 0, kRiseUnits);
  LandCount = std::clamp(LandCount, 0, kRiseUnits);
  GraphicOverrideIndex = std::clamp(GraphicOverrideIndex, 0, kLastSheetIndex);
  // The sheet itself loads when the vehicle is first drawn, so reading needs no files.
  if (!GraphicOverride.empty()) {
    GraphicName = GraphicOverride;
    GraphicIndex = GraphicOverrideIndex;
  } else {
    DefaultGraphic(GraphicName, GraphicIndex);
  }
}

// Each kind starts at its place from the map tree; the airship moves at 5, the others at 4, all
// facing left.
void TLcfgShip::Clear() {
  TLcfgCharacter::Clear();
  TMapPlace start = world_.MapTree().StartPlace(VehicleKind);
  MapId = start.MapId;
  X = start.X;
  Y = start.Y;
  MoveSpeed = VehicleKind == vkAirship ? 5 : 4;
  Direction = Facing = dirLeft;
  RiseCount = LandCount = 0;
  GraphicOverride.clear();
  GraphicOverrideIndex = 0;
  // The sheet loads when first drawn, so a reset needs no files.
  DefaultGraphic(GraphicName, GraphicIndex);
}

// Map 0 means the vehicle is on no map and is never on the party's.
bool TLcfgShip::OnPartyMap() const { return MapId != 0 && MapId == world_.Party().MapId; }

bool TLcfgShip::IsOnScreen() const { return OnPartyMap() && TLcfgCharacter::IsOnScreen(); }

// The party never blocks a vehicle.
bool TLcfgShip::CollidesWith(const TLcfgCharacter& other, bool tileBlocks) const {
  if (&other == &world_.Party()) return false;
  return TLcfgCharacter::CollidesWith(other, tileBlocks);
}

bool TLcfgShip::TerrainAllows(int32_t x, int32_t y) const {
  const TLcfgMap& map = world_.Map();
  const TLcfGroundItem* terrain = world_.DataBase().Terrain.Find(map.Tiles().TerrainOf(map.LowerTileAt(x, y)));
  if (!terrain) return false;
  switch (VehicleKind) {
    case vkBoat: return terrain->BoatPass != 0;
    case vkShip: return terrain->ShipPass != 0;
    default: return terrain->AirshipPass != 0;
  }
}

// The target must lie inside the map, and Through passes anything there. Boats and ships are
// blocked by characters and the airship is not; every kind needs the terrain to allow it. Boats
// and ships also need the kStarTile flag on the upper tile. An event tile lacking that flag takes
// the upper tile's place and so blocks, while one that has it leaves the map's upper tile to
// decide.
bool TLcfgShip::CanMove(int32_t, int32_t, int32_t toX, int32_t toY) {
  TLcfgMap& map = world_.Map();
  if (!map.IsInside(toX, toY)) return false;
  if (Through) return true;
  toX = map.WrapX(toX);
  toY = map.WrapY(toY);
  if (VehicleKind != vkAirship && BlockedByCharacterAt(toX, toY, false)) return false;
  if (!TerrainAllows(toX, toY)) return false;
  if (VehicleKind == vkAirship) return true;
  int32_t upper = map.UpperTileAt(toX, toY);
  int32_t eventTile = map.EventTileAt(toX, toY, 0);
  if (eventTile > 0 && (map.Tiles().UpperFlagsOf(eventTile) & kStarTile) == 0) upper = eventTile;
  return (map.Tiles().UpperFlagsOf(upper) & kStarTile) != 0;
}

// A parked airship or a jumping vehicle stays on pattern 1. Otherwise the four patterns cycle,
// advancing after 12 frames or after 16 while waiting.
void TLcfgShip::UpdateAnimation() {
  if ((VehicleKind == vkAirship && !Boarded) || Jumping) {
    Pattern = 1;
    AnimationCount = 0;
    return;
  }
  ++AnimationCount;
  if ((WaitCount == 0 && AnimationCount > 11) || (WaitCount > 0 && AnimationCount > 15)) {
    Pattern = (Pattern + 1) % 4;
    AnimationCount = 0;
  }
}

// Vehicles move only along forced routes.
void TLcfgShip::DecideMove() { RunRoute(ForcedRoute, ForcedRouteIndex, true); }

// Height runs from 0 to 256: the landing count while landing, otherwise 256 less the rise count.
// The sprite is lifted height / 16 pixels, up to 16 when fully risen.
void TLcfgShip::Draw(TVesperBoard& board) {
  if (!Active || !OnPartyMap()) return;
  if (!Boarded) {
    TLcfgCharacter::Draw(board);
    return;
  }
  // The airship flies above its tile, its shadow on the tile: the shadow strengthens as
  // it rises and, as the games have it, fades again while it lands.
  int32_t x = ScreenX(), y = ScreenY() - JumpHeight();
  int32_t height = LandCount > 0 ? LandCount : kRiseUnits - RiseCount;
  world_.hooks.drawShadow(board, x - 8, y - 16, height);
  y -= height / 16;
  DrawAt(board, x + world_.Screen().ShakeX, y + world_.Screen().ShakeY);
}

// Copies the party's place, facing and step state each frame and marks itself updated, so the
// vehicle is not moved again on its own this frame.
void TLcfgShip::FollowParty(const TLcfgParty& walker) {
  UpdatedThisFrame = true;
  MapId = walker.MapId;
  X = walker.X;
  Y = walker.Y;
  Direction = walker.Direction;
  Facing = walker.Facing;
  MoveRemaining = walker.MoveRemaining;
  UpdateAnimation();
}

// Any kind but boat and ship takes the airship's sprite.
void TLcfgShip::DefaultGraphic(std::string& name, int32_t& index) const {
  const TLcfSystem& system = world_.DataBase().System;
  switch (VehicleKind) {
    case vkBoat: name = system.BoatSpriteFile; index = system.BoatSpriteIndex; break;
    case vkShip: name = system.ShipSpriteFile; index = system.ShipSpriteIndex; break;
    default: name = system.AirshipSpriteFile; index = system.AirshipSpriteIndex; break;
  }
}

void TLcfgShip::ApplyGraphic() {
  std::string name;
  int32_t index = 0;
  if (!GraphicOverride.empty()) {
    name = GraphicOverride;
    index = GraphicOverrideIndex;
  } else {
    DefaultGraphic(name, index);
  }
  SetGraphic(name, index);
}

// A graphic equal to the system default is stored as no override (empty name, index 0), so only a
// real change is kept. The graphic shown is left as it is.
void TLcfgShip::SetVehicleGraphic(const std::string& name, int32_t index) {
  std::string defaultName;
  int32_t defaultIndex = 0;
  DefaultGraphic(defaultName, defaultIndex);
  bool isDefault = name == defaultName && index == defaultIndex;
  GraphicOverride = isDefault ? std::string() : name;
  GraphicOverrideIndex = isDefault ? 0 : index;
}
