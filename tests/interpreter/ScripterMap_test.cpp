// The map, movement and vehicle commands: move routes and the wait for them, event and
// vehicle positions, the place queries, flashes, the map's overrides, the teleport
// places and permissions, and scripts that give them hostile values.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "files/LD_Animation.h"
#include "graphics/ImageLoader.h"
#include "graphics/VesperPng.h"
#include "interpreter/ScripterFixture.h"
#include "platform/Error.h"
#include "world/LGD_Teleport.h"

namespace {

// The bound at which character coordinates are held; the position tests expect values near kMax or
// kMin to end up at ±kLimit.
constexpr int32_t kLimit = TLcfgCharacter::kCoordinateLimit;

enum : int32_t {
  kVehicleGraphic = 10650, kBoardOrLeave = 10840, kVehiclePosition = 10850, kEventPosition = 10860,
  kSwapEvents = 10870, kStoreTerrain = 10910, kStoreEvent = 10920, kHeroTransparency = 11310,
  kFlashCharacter = 11320, kMoveRoute = 11330, kWaitForMovement = 11340, kCancelMovement = 11350,
  kTileset = 11710, kPanorama = 11720, kEncounterRate = 11740, kSubstitute = 11750,
  kDestination = 11810, kAllowTeleport = 11820, kEscapePoint = 11830, kAllowEscape = 11840,
};

// Move route codes used here.
enum : int32_t { kUp = 0, kRight = 1, kDown = 2, kLeft = 3, kFaceRight = 13, kFaceDown = 14, kChangeGraphic = 34 };

// A set-move-route line: target, frequency 8 (no pause between moves), the flags, then
// the route's bytes.
TLine Route(int32_t target, std::vector<int32_t> bytes, bool repeat = false, bool skipBlocked = false) {
  // Frequency 8 adds no pause between moves, so the frame counts in the movement tests are steps
  // only.
  std::vector<int32_t> params = {target, 8, repeat ? 1 : 0, skipBlocked ? 1 : 0};
  params.insert(params.end(), bytes.begin(), bytes.end());
  return {kMoveRoute, params};
}

// Adds a teleport store to the script hooks and makes terrain 1, the ground of the test maps,
// passable and landable for the airship.
class ScripterMapTest : public ScripterFixture {
 protected:
  ScripterMapTest() : ScripterFixture("scripter-map-game") {
    context_.hooks.teleports = &teleports_;
    TLcfGroundItem& ground = dataBase_.Terrain.GetOrCreate(1);
    ground.AirshipPass = ground.AirshipLand = 1;
  }

  // One field frame: every character, then the main interpreter.
  void FieldFrame() {
    // The flag is cleared on every character first, so the update pass that follows treats each of
    // them as not yet updated this frame.
    world_.Map().ForEachCharacter([](TLcfgCharacter& c) { c.UpdatedThisFrame = false; });
    world_.Map().ForEachCharacter([](TLcfgCharacter& c) { c.Update(); });
    // The interpreter runs after the characters, so a route a script starts in a frame moves only
    // from the next one, which is the 1 + in the frame counts below.
    main_.RunMain();
  }
  // Field frames until variable `id` is set, counting the frame that set it; 0 when it
  // is not set within `limit` frames.
  int FramesUntilSet(int32_t id, int limit) {
    // Frames are counted from 1, so a variable set in the first frame returns 1 and 0 is free to
    // mean "not set".
    for (int frame = 1; frame <= limit; ++frame) {
      FieldFrame();
      if (variables_[id] != 0) return frame;
    }
    return 0;
  }
  TLcfgShip& Vehicle(int32_t kind) { return *world_.Vehicle(kind); }
  // The party aboard the airship, flying at its place.
  void FlyAirship() {
    // The airship is put on the party's own place first so that riding it matches where the walker
    // stands.
    TLcfgParty& party = world_.Party();
    Vehicle(vkAirship).SetPosition(party.MapId, party.X, party.Y);
    party.InVehicle = 1;
    party.Vehicle = vkAirship;
    // The party and the vehicle are both marked boarded; the route test clears both flags again
    // after each case.
    party.Boarded = Vehicle(vkAirship).Boarded = 1;
  }
  void ExpectError(const std::vector<TLine>& lines, const char* message) {
    try {
      Run(lines);
      // Reached only when Run returns normally, so a missing error fails the test.
      ADD_FAILURE() << "no error";
    } catch (const EGameError& e) {
      EXPECT_STREQ(e.what(), message);
    }
  }

  TLcfgTeleport teleports_;
};

// --- Move routes -----------------------------------------------------------------------

TEST_F(ScripterMapTest, WaitForAllMovementHoldsTheScriptUntilTheRoutesAreDone) {
  // The walker (speed 4: 8 frames a step) starts at (3, 2); the route starts in the
  // script's first frame and moves from the next.
  struct TCase {
    const char* name;
    std::vector<int32_t> route;
    bool skipBlocked;
    int32_t startX;
    int frames;  // 0: the script still waits
    int32_t endX;
  };
  // The walker needs 8 frames a step and the route begins after the first frame: one step takes 1
  // + 8 frames, two take 1 + 16. At x 7 the step right leaves the map; retried, it keeps the
  // script waiting; skipped, the route ends by frame 2.
  const TCase cases[] = {
      {"one step", {kRight}, false, 3, 1 + 8, 4},
      {"two steps", {kRight, kRight}, false, 3, 1 + 16, 5},
      {"a turn takes no step", {kFaceDown}, false, 3, 2, 3},
      {"blocked at the map's edge, retried", {kRight}, false, 7, 0, 7},
      {"blocked at the map's edge, skipped", {kRight}, true, 7, 2, 7},
  };
  for (const TCase& c : cases) {
    // Each case writes the map again and re-enters it, so no route or position carries over.
    WriteMap(1);
    Enter(1, c.startX, 2);
    variables_.clear();
    main_.Start(Script({Route(kTargetPartyWalker, c.route, false, c.skipBlocked), {kWaitForMovement}, SetVar(1, 1)}),
                0);
    EXPECT_EQ(FramesUntilSet(1, 100), c.frames) << c.name;
    EXPECT_EQ(world_.Party().X, c.endX) << c.name;
    // The interpreter is marked as waiting for routes exactly in the case where the variable never
    // got set.
    EXPECT_EQ(main_.WaitingForRoutes != 0, c.frames == 0) << c.name;
  }
}

TEST_F(ScripterMapTest, WaitForAllMovementWaitsForEveryCharacter) {
  TLcfEvent events;
  Page(events, 1, 1, 1);
  WriteMap(1, events);
  Enter(1, 3, 3);
  main_.Start(Script({Route(kTargetPartyWalker, {kRight}), Route(1, {kDown, kDown}), {kWaitForMovement},
                      SetVar(1, 1)}),
              0);
  // The event (speed 3: 16 frames a step) walks longest.
  EXPECT_EQ(FramesUntilSet(1, 100), 1 + 32);
  EXPECT_EQ(Event(1).Y, 3);
  EXPECT_EQ(world_.Party().X, 4);
}

TEST_F(ScripterMapTest, CancelAllMovementEndsEveryRoute) {
  TLcfEvent events;
  Page(events, 1, 1, 1);
  WriteMap(1, events);
  Enter(1, 3, 3);
  // Both routes repeat, so only the cancel line can end them.
  Run({Route(kTargetPartyWalker, {kRight}, true), Route(1, {kDown}, true), {kCancelMovement}});
  EXPECT_FALSE(world_.Party().ForcedRouteActive);
  EXPECT_FALSE(Event(1).ForcedRouteActive);
  main_.Start(Script({{kWaitForMovement}, SetVar(1, 1)}), 0);
  // With nothing moving, the wait ends in the first frame.
  EXPECT_EQ(FramesUntilSet(1, 10), 1);
}

TEST_F(ScripterMapTest, RouteParametersKeepOnlyTheirLowByte) {
  WriteMap(1);
  Enter(1, 3, 2);
  // 258 and -254 both end in byte 2 (move down); 256 + 13 is a face-right command.
  Run({Route(kTargetPartyWalker, {256 + kDown, -254, 256 + kFaceRight})});
  const TLcfMoveRoute& route = world_.Party().ForcedRoute;
  ASSERT_EQ(route.CommandCount(), 3);
  EXPECT_EQ(route.CommandAt(0).Code, kDown);
  EXPECT_EQ(route.CommandAt(1).Code, kDown);
  EXPECT_EQ(route.CommandAt(2).Code, kFaceRight);
  main_.Start(Script({{kWaitForMovement}, SetVar(1, 1)}), 0);
  EXPECT_NE(FramesUntilSet(1, 100), 0);
  // Two steps down from y 2.
  EXPECT_EQ(world_.Party().Y, 4);
  EXPECT_EQ(world_.Party().Facing, dirRight);
}

TEST_F(ScripterMapTest, RouteBytesAreBoundedByTheLine) {
  WriteMap(1);
  Enter(1, 3, 2);
  struct TCase {
    const char* name;
    std::vector<int32_t> params;
    int32_t commands;
  };
  // A graphic-change command with a name length of 200, or a name with no index after it, is
  // dropped and only the kRight before it counts. In the last case the name has length 0, so index
  // 5 follows at once and kLeft makes a second command.
  const TCase cases[] = {
      {"no route bytes", {kTargetPartyWalker, 8, 0, 0}, 0},
      {"flags missing too", {kTargetPartyWalker}, 0},
      {"a name longer than the line", {kTargetPartyWalker, 8, 0, 0, kRight, kChangeGraphic, 200, 'a'}, 1},
      {"a graphic without its index", {kTargetPartyWalker, 8, 0, 0, kRight, kChangeGraphic, 1, 'a'}, 1},
      {"a number that never ends", {kTargetPartyWalker, 8, 0, 0, kUp, 0x80, 0x80}, 1},
      {"a whole graphic command", {kTargetPartyWalker, 8, 0, 0, kChangeGraphic, 0, 5, kLeft}, 2},
  };
  for (const TCase& c : cases) {
    // Ends the previous case's route so that each count starts from nothing.
    world_.Party().EndForcedRoute();
    Run({{kMoveRoute, c.params}});
    EXPECT_EQ(world_.Party().ForcedRoute.CommandCount(), c.commands) << c.name;
    // A route without commands ends at once.
    EXPECT_EQ(world_.Party().ForcedRouteActive != 0, c.commands > 0) << c.name;
  }
  // Reads the last case's route, whose first command is the graphic change with index 5.
  EXPECT_EQ(world_.Party().ForcedRoute.CommandAt(0).GraphicIndex, 5);
}

TEST_F(ScripterMapTest, RouteForARiddenVehicleMovesTheWalker) {
  // Lets the boat move on the ground of the test map, so its case shows the boat moving rather
  // than being blocked.
  dataBase_.Terrain.GetOrCreate(1).BoatPass = 1;
  struct TCase {
    const char* name;
    int32_t target;
    bool flying;
    int32_t walkerX, airshipX, boatX;
  };
  // Flown, the airship and the walker move together from 3 to 2. The parked airship at x 5 moves
  // alone to 4. The boat at x 1 moves to 0 while the flyers stay put. Naming the walker while
  // flying moves both, as for the airship.
  const TCase cases[] = {
      {"the flown airship", kTargetAirship, true, 2, 2, 1},
      {"the parked airship", kTargetAirship, false, 3, 4, 1},
      {"the boat while flying", kTargetBoat, true, 3, 3, 0},
      {"the walker while flying", kTargetPartyWalker, true, 2, 2, 1},
  };
  for (const TCase& c : cases) {
    WriteMap(1);
    Enter(1, 3, 2);
    Vehicle(vkAirship).SetPosition(1, 5, 5);
    Vehicle(vkBoat).SetPosition(1, 1, 1);
    if (c.flying) FlyAirship();
    variables_.clear();
    main_.Start(Script({Route(c.target, {kLeft}), {kWaitForMovement}, SetVar(1, 1)}), 0);
    EXPECT_NE(FramesUntilSet(1, 100), 0) << c.name;
    EXPECT_EQ(world_.Party().X, c.walkerX) << c.name;
    EXPECT_EQ(Vehicle(vkAirship).X, c.airshipX) << c.name;
    EXPECT_EQ(Vehicle(vkBoat).X, c.boatX) << c.name;
    // Undoes the riding state FlyAirship set, before the next case.
    world_.Party().InVehicle = world_.Party().Boarded = Vehicle(vkAirship).Boarded = 0;
    world_.Party().Vehicle = vkNone;
  }
}

// --- Positions -------------------------------------------------------------------------

TEST_F(ScripterMapTest, EventPositionCommands) {
  struct TCase {
    const char* name;
    std::vector<TLine> lines;
    int32_t x1, y1, x2, y2;
    uint8_t facing1;
  };
  // Event 1 starts at (2, 1) and event 2 at (4, 1). A facing of 2 gives right and 1 gives up; 0, a
  // missing facing, or a position taken from variables all leave it facing down. The script runs
  // as event 1, so this-event is event 1.
  const TCase cases[] = {
      {"a place and a facing", {{kEventPosition, 1, 0, 6, 4, 2}}, 6, 4, 4, 1, dirRight},
      {"facing 0 keeps it", {{kEventPosition, 1, 0, 6, 4, 0}}, 6, 4, 4, 1, dirDown},
      {"no facing parameter", {{kEventPosition, 1, 0, 6, 4}}, 6, 4, 4, 1, dirDown},
      {"from variables, the facing ignored", {SetVar(5, 7), SetVar(6, 3), {kEventPosition, 1, 1, 5, 6, 4}}, 7, 3, 4, 1,
       dirDown},
      {"its own event", {{kEventPosition, kTargetThisEvent, 0, 0, 5, 1}}, 0, 5, 4, 1, dirUp},
      {"a swap", {{kSwapEvents, 1, 2}}, 4, 1, 2, 1, dirDown},
      {"a swap with itself", {{kSwapEvents, 2, 2}}, 2, 1, 4, 1, dirDown},
  };
  for (const TCase& c : cases) {
    TLcfEvent events;
    Page(events, 1, 2, 1);
    Page(events, 2, 4, 1);
    WriteMap(1, events);
    Enter(1, 0, 0);
    main_.Start(Script(c.lines), 1);
    while (main_.IsRunning()) main_.Step();
    EXPECT_EQ(Event(1).X, c.x1) << c.name;
    EXPECT_EQ(Event(1).Y, c.y1) << c.name;
    EXPECT_EQ(Event(2).X, c.x2) << c.name;
    EXPECT_EQ(Event(2).Y, c.y2) << c.name;
    EXPECT_EQ(Event(1).Facing, c.facing1) << c.name;
    // Moved events keep their page and belong to map 0.
    EXPECT_EQ(Event(1).PageIndex(), 1) << c.name;
    // Only an event left at x 2, its start, keeps map 1; any moved event reads map 0.
    EXPECT_EQ(Event(1).MapId, Event(1).X == 2 ? 1 : 0) << c.name;
  }
}

TEST_F(ScripterMapTest, EventPositionOfAMissingEventRaises) {
  TLcfEvent events;
  Page(events, 1, 2, 1);
  WriteMap(1, events);
  Enter(1, 0, 0);
  ExpectError({{kEventPosition, 9, 0, 1, 1}}, kMissingEventMessage);
  ExpectError({{kSwapEvents, 1, kTargetPartyWalker}}, kMissingEventMessage);
  // The script is started with event 0, so this-event names no event.
  ExpectError({{kEventPosition, kTargetThisEvent, 0, 1, 1}}, kMissingEventMessage);  // a script of no event
}

TEST_F(ScripterMapTest, VehiclePositionCommands) {
  WriteMap(1);
  Enter(1, 3, 3);
  // Parameters: vehicle kind, then 0 for literal values, map, x, y and facing; kind 0 is the boat.
  Run({{kVehiclePosition, 0, 0, 1, 5, 4, 2}});
  EXPECT_EQ(Vehicle(vkBoat).MapId, 1);
  EXPECT_EQ(Vehicle(vkBoat).X, 5);
  EXPECT_EQ(Vehicle(vkBoat).Y, 4);
  EXPECT_EQ(Vehicle(vkBoat).Facing, dirRight);
  variables_[1] = 7;
  variables_[2] = 6;
  variables_[3] = 2;
  // With 1 as the second parameter, the map, x and y come from variables 1, 2 and 3, giving map 7
  // at (6, 2).
  Run({{kVehiclePosition, 1, 1, 1, 2, 3, 4}});
  EXPECT_EQ(Vehicle(vkShip).MapId, 7);
  EXPECT_EQ(Vehicle(vkShip).X, 6);
  EXPECT_EQ(Vehicle(vkShip).Y, 2);
  EXPECT_EQ(Vehicle(vkShip).Facing, dirLeft);  // from variables: as it was
  Run({{kVehiclePosition, 3, 0, 1, 1, 1}, {kVehiclePosition, -1, 0, 1, 1, 1}});  // no such vehicle
  // Kinds 3 and −1 match no vehicle, so the airship stays on map 0.
  EXPECT_EQ(Vehicle(vkAirship).MapId, 0);

  // The ridden vehicle's place is the walker's, which carries the vehicle.
  world_.Party().InVehicle = 1;
  world_.Party().Vehicle = vkBoat;
  // The boat is ridden, so the command moves the walker, and the boat follows it to (2, 5).
  Run({{kVehiclePosition, 0, 0, 1, 2, 5, 1}});
  EXPECT_EQ(world_.Party().X, 2);
  EXPECT_EQ(world_.Party().Y, 5);
  EXPECT_EQ(world_.Party().Facing, dirUp);
  EXPECT_EQ(Vehicle(vkBoat).X, 2);
  EXPECT_EQ(Vehicle(vkBoat).Y, 5);
}

TEST_F(ScripterMapTest, PositionsFarOutsideEveryMapAreHeld) {
  TLcfEvent events;
  Page(events, 1, 2, 1);
  Page(events, 2, 3, 1);
  // Placed at kMax, kMin in the map file; entering the map holds it at kLimit, −kLimit.
  Page(events, 3, kMax, kMin);  // the map file's own place is held too
  WriteMap(1, events);
  WriteMap(2);
  Enter(1, 1, 1);
  EXPECT_EQ(Event(3).X, kLimit);
  EXPECT_EQ(Event(3).Y, -kLimit);
  // Event 1 is held at the limits and then swapped with event 2, so event 2 ends up at the limits.
  Run({{kEventPosition, 1, 0, kMax, kMin}, {kVehiclePosition, 0, 0, 1, kMax, kMax, 3}, {kSwapEvents, 1, 2}});
  EXPECT_EQ(Event(2).X, kLimit);
  EXPECT_EQ(Event(2).Y, -kLimit);
  EXPECT_EQ(Vehicle(vkBoat).X, kLimit);
  struct TCase {
    const char* name;
    std::vector<TLine> lines;
    int32_t mapId;
  };
  // The return-to-position case reads map 2 from variable 1, with x and y at kMax and kMin from
  // variables 2 and 3.
  variables_[1] = 2;
  variables_[2] = kMax;
  variables_[3] = kMin;
  const TCase cases[] = {
      {"teleport on the same map", {{scTeleport, 1, kMax, kMax}}, 1},
      {"teleport to another map", {{scTeleport, 2, kMin, kMax}}, 2},
      {"return to a place from variables", {{scReturnToPosition, 1, 2, 3}}, 2},
  };
  for (const TCase& c : cases) {
    Run(c.lines);
    const TLcfgParty& party = world_.Party();
    EXPECT_EQ(party.MapId, c.mapId) << c.name;
    EXPECT_EQ(std::abs(party.X), kLimit) << c.name;
    EXPECT_EQ(std::abs(party.Y), kLimit) << c.name;
    for (int frame = 0; frame < 3; ++frame) FieldFrame();
    // Drawing positions stay finite arithmetic (the sanitizers watch for overflow).
    EXPECT_LT(std::abs(int64_t{party.ScreenX()}), int64_t{kLimit} * 32) << c.name;
  }
}

// --- Places, looks and flashes ---------------------------------------------------------

TEST_F(ScripterMapTest, StoreTerrainAndEventIdOfAPlace) {
  TLcfChipSetItem& tiles = dataBase_.TileSets.GetOrCreate(1);
  // Index 0 is the tile read for places outside the map, so every outside case expects terrain 3.
  tiles.TerrainIds[0] = 3;   // the first water
  tiles.TerrainIds[18] = 7;  // the ground of the test maps
  TLcfEvent events;
  Page(events, 1, 2, 1);
  Page(events, 2, 4, 1);
  // Events 2 and 3 share (4, 1), and the id query returns 3 there.
  Page(events, 3, 4, 1);  // the last one on a tile wins
  WriteMap(1, events);
  Enter(1, 0, 0);
  variables_[20] = 4;
  variables_[21] = 1;
  struct TCase {
    int32_t how, x, y;
    int32_t terrain, event;
  };
  const TCase cases[] = {
      {0, 2, 1, 7, 1}, {0, 4, 1, 7, 3}, {0, 5, 5, 7, 0},
      {0, -1, 0, 3, 0}, {0, 8, 0, 3, 0}, {0, kMax, kMin, 3, 0},  // outside: the first water's terrain
      {1, 20, 21, 7, 3},                                          // from variables
  };
  for (const TCase& c : cases) {
    Run({{kStoreTerrain, c.how, c.x, c.y, 10}, {kStoreEvent, c.how, c.x, c.y, 11}});
    EXPECT_EQ(variables_[10], c.terrain) << c.x << "," << c.y;
    EXPECT_EQ(variables_[11], c.event) << c.x << "," << c.y;
  }
}

TEST_F(ScripterMapTest, HeroTransparencyHidesTheWalker) {
  WriteMap(1);
  Enter(1, 0, 0);
  // Set before the command, so the test shows hiding turning Through on.
  world_.Party().RouteThrough = 1;
  Run({{kHeroTransparency, 0}});
  EXPECT_TRUE(world_.Party().Hidden);
  EXPECT_TRUE(world_.Party().Through);
  Run({{kHeroTransparency, 1}});
  EXPECT_FALSE(world_.Party().Hidden);
}

TEST_F(ScripterMapTest, FlashCharacterSetsTheFlashAndMayWait) {
  TLcfEvent events;
  Page(events, 1, 2, 1);
  WriteMap(1, events);
  Enter(1, 0, 0);
  struct TCase {
    int32_t tenths;
    int32_t wait;
    int32_t frames, waitFrames;
  };
  // Each tenth is 6 frames, so 5 tenths give 30. A wait holds the script for the flash's length. A
  // duration of 0 or below makes no flash but still waits 1 frame, and kMax is held at 1 << 30
  // frames.
  for (const TCase& c : {TCase{5, 0, 30, 0}, TCase{5, 1, 30, 30}, TCase{0, 1, 0, 1}, TCase{-4, 1, 0, 1},
                         TCase{kMax, 1, 1 << 30, 1 << 30}}) {
    main_.Start(Script({{kFlashCharacter, 1, 31, 10, 20, 25, c.tenths, c.wait}}), 0);
    main_.Step();
    const TLcfgCharacter& event = Event(1);
    EXPECT_EQ(event.FlashRed, 31);
    EXPECT_EQ(event.FlashGreen, 10);
    EXPECT_EQ(event.FlashBlue, 20);
    EXPECT_EQ(event.FlashLevel, 25);
    EXPECT_EQ(event.FlashFrames, c.frames) << c.tenths;
    EXPECT_EQ(main_.WaitFrames, c.waitFrames) << c.tenths;
    FieldFrame();
    EXPECT_TRUE(std::isfinite(event.FlashLevel)) << c.tenths;
    // After one frame the fading level must still be a finite, non-negative number, even for the
    // longest duration.
    EXPECT_GE(event.FlashLevel, 0) << c.tenths;
  }
}

TEST_F(ScripterMapTest, VehicleGraphicOverridesTheDatabasesSprite) {
  // Writes one-pixel pictures under CharSet for both names, so each graphic name refers to a file
  // that exists.
  std::filesystem::create_directories(folder_ / "CharSet");
  TVesperImage picture;
  picture.Resize(1, 1, TVesperPixelFormat::Indexed8);
  SavePictureFile((folder_ / "CharSet" / "Raft.png").string(), TVesperPng::Encode(picture));
  SavePictureFile((folder_ / "CharSet" / "Boats.png").string(), TVesperPng::Encode(picture));
  dataBase_.System.BoatSpriteFile = "Boats";
  dataBase_.System.BoatSpriteIndex = 1;
  WriteMap(1);
  Enter(1, 0, 0);
  TLcfgShip& boat = Vehicle(vkBoat);
  Run({{kVehicleGraphic, 0, "Raft", {0, 3}}});
  EXPECT_EQ(boat.GraphicOverride, "Raft");
  EXPECT_EQ(boat.GraphicName, "Raft");
  EXPECT_EQ(boat.GraphicIndex, 3);
  // Choosing the database's own sprite and index clears the override instead of storing it.
  Run({{kVehicleGraphic, 0, "Boats", {0, 1}}});  // the database's own: no override
  EXPECT_EQ(boat.GraphicOverride, "");
  EXPECT_EQ(boat.GraphicName, "Boats");
  EXPECT_EQ(boat.GraphicIndex, 1);
  const std::string shipLooks = Vehicle(vkShip).GraphicName;
  // Kind 3 matches no vehicle, so neither the ship nor the boat changes.
  Run({{kVehicleGraphic, 0, "Raft", {3, 2}}});  // no such vehicle
  EXPECT_EQ(Vehicle(vkShip).GraphicName, shipLooks);
  EXPECT_EQ(boat.GraphicName, "Boats");
}

TEST_F(ScripterMapTest, BoardOrLeaveStepsOntoTheVehicleAhead) {
  WriteMap(1);
  Enter(1, 3, 3);
  // Facing right from (3, 3), the place ahead is (4, 3), where the ship stands.
  world_.Party().Direction = world_.Party().Facing = dirRight;
  Vehicle(vkShip).SetPosition(1, 4, 3);
  Run({{kBoardOrLeave}});
  EXPECT_TRUE(world_.Party().Boarding);
  EXPECT_EQ(world_.Party().Vehicle, vkShip);
  EXPECT_EQ(world_.Party().X, 4);
  // Nothing ahead: nothing happens.
  WriteMap(2);
  Enter(2, 3, 3);
  // Clears the boarding state left by the ship, so the second run starts unboarded.
  world_.Party().Boarding = 0;
  world_.Party().Vehicle = vkNone;
  Run({{kBoardOrLeave}});
  EXPECT_FALSE(world_.Party().Boarding);
  EXPECT_EQ(world_.Party().X, 3);
}

// --- The map's overrides ---------------------------------------------------------------

TEST_F(ScripterMapTest, MapOverrideCommands) {
  // Tile set 2 clears the lower flags of tile 18, the ground, so switching to it shows in
  // LowerFlagsOf.
  dataBase_.TileSets.GetOrCreate(2).LowerFlags[18] = 0;
  WriteMap(1);
  Enter(1, 0, 0);
  TLcfgMap& map = world_.Map();
  // After 3 → 7 and then 7 → 9, entry 3 also reads 9: the second substitution reaches the entry
  // that pointed to 7.
  Run({{kTileset, 2}, {kEncounterRate, 40}, {kSubstitute, 0, 3, 7}, {kSubstitute, 0, 7, 9}, {kSubstitute, 1, 0, 5}});
  EXPECT_EQ(map.TilesetOverride, 2);
  EXPECT_EQ(map.Tiles().LowerFlagsOf(kGround), 0);
  EXPECT_EQ(map.EncounterSteps(), 40);
  EXPECT_EQ(map.LowerSubstitution[3], 9);
  EXPECT_EQ(map.LowerSubstitution[7], 9);
  EXPECT_EQ(map.UpperSubstitution[0], 5);

  // The assertions read HScroll 1, VScroll 0, HAuto 1, HSpeed −3, VAuto 1 from the parameter 2,
  // and VSpeed 4.
  Run({{kPanorama, 0, "Sky", {1, 0, 1, -3, 2, 4}}});
  EXPECT_EQ(map.PanoramaOverride, "Sky");
  EXPECT_EQ(map.PanoramaHScroll, 1);
  EXPECT_EQ(map.PanoramaVScroll, 0);
  EXPECT_EQ(map.PanoramaHAuto, 1);
  EXPECT_EQ(map.PanoramaHSpeed, -3);
  EXPECT_EQ(map.PanoramaVAuto, 1);
  EXPECT_EQ(map.PanoramaVSpeed, 4);
  Run({{kPanorama, 0, "", {}}});  // back to the map's own
  EXPECT_EQ(map.PanoramaOverride, "");
  EXPECT_EQ(map.PanoramaHScroll, 0);

  // An unknown tile set stops the game and leaves the tile set as it was.
  ExpectError({{kTileset, 77}}, kMissingTileSetMessage);
  EXPECT_EQ(map.TilesetOverride, 2);
  // Hostile tile numbers change nothing.
  Run({{kSubstitute, 0, 3, 300}, {kSubstitute, 2, 1, 2}, {kSubstitute, 1, -1, 2}});
  EXPECT_EQ(map.LowerSubstitution[3], 9);
  EXPECT_EQ(map.UpperSubstitution[1], 1);
}

// --- Teleport places and permissions ---------------------------------------------------

TEST_F(ScripterMapTest, TeleportDestinationsAndTheEscapePoint) {
  WriteMap(1);
  Enter(1, 0, 0);
  // Parameters: 0 to set or 1 to remove, the map, x, y, a set-switch flag and the switch id. Map 9
  // is set and then removed, so only map 4 and the escape point remain.
  Run({{kDestination, 0, 4, 5, 6, 1, 12}, {kDestination, 0, 9, 1, 1, 0, 0}, {kDestination, 1, 9},
       {kEscapePoint, 3, 7, 8, 1, 20}});
  ASSERT_NE(teleports_.Find(4), nullptr);
  EXPECT_EQ(teleports_.Find(4)->DestX, 5);
  EXPECT_EQ(teleports_.Find(4)->DestY, 6);
  EXPECT_TRUE(teleports_.Find(4)->SetsSwitch);
  EXPECT_EQ(teleports_.Find(4)->SwitchToSet, 12);
  EXPECT_EQ(teleports_.Find(9), nullptr);
  TLcfgTeleportItem& escape = teleports_.EscapePoint();
  EXPECT_EQ(escape.DestMapId, 3);
  EXPECT_EQ(escape.DestX, 7);
  EXPECT_EQ(escape.DestY, 8);
  EXPECT_TRUE(escape.SetsSwitch);
  EXPECT_EQ(escape.SwitchToSet, 20);
  // A destination on no map cannot replace the escape point; removing it keeps it too.
  Run({{kDestination, 0, 0, 1, 1, 0, 0}, {kDestination, 0, -5, 1, 1, 0, 0}, {kDestination, 1, 0}});
  EXPECT_EQ(teleports_.EscapePoint().DestMapId, 3);
  EXPECT_EQ(teleports_.Count(), 2);
}

TEST_F(ScripterMapTest, WithoutAFieldThePlacesOfTeleportsAreNotKept) {
  WriteMap(1);
  Enter(1, 0, 0);
  // Without a field to hold them the commands do nothing.
  context_.hooks = {};
  context_.hooks.setVariable = [this](int32_t id, int32_t value) { variables_[id] = value; };
  Run({{kAllowTeleport, 0}, {kDestination, 0, 4, 1, 1, 0, 0}, {kEscapePoint, 2, 1, 1, 0, 0}, SetVar(1, 1)});
  EXPECT_EQ(variables_[1], 1);
}

// --- After a teleport ------------------------------------------------------------------

TEST_F(ScripterMapTest, AfterATeleportTheScriptNoLongerHasItsEvent) {
  TLcfEvent events;
  // The event's script teleports the party to map 2 and then gives a route to itself.
  Page(events, 1, 2, 1).Script = Script({{scTeleport, 2, 1, 1}, Route(kTargetThisEvent, {kDown})});
  WriteMap(1, events);
  WriteMap(2);
  Enter(1, 1, 1);
  // Started so that RunMain takes up the event's script.
  Event(1).Start(true);
  try {
    main_.RunMain();
    ADD_FAILURE() << "no error";
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), kMissingEventMessage);
  }
  // The teleport itself took effect before the next line raised.
  EXPECT_EQ(world_.Party().MapId, 2);
}

}  // namespace
