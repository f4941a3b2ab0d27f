/*
 * Drives the party walker through whole frames: camera follow and pans, encounter steps, boarding
 * and leaving vehicles, the teleport list, and the airship's rise, landing and shadow. RunFrames
 * clears each character's per-frame flag before updating each one. At the starting speed, a step
 * takes eight frames and moves the camera one tile. nextRandom_ feeds the random hook, which
 * answers nextRandom_ modulo the asked range, so each test fixes its rolls.
 */
#include "world/LGD_Party.h"

#include <gtest/gtest.h>

#include <vector>

#include "graphics/VesperSheet.h"
#include "world/LGD_Teleport.h"
#include "world/WorldFixture.h"

namespace {

using namespace fixture;

class PartyTest : public WorldTest {};

TEST_F(PartyTest, CameraFollowsAWalkingStep) {
  MakeMap(40, 30, lkNone, 15, 15);
  int32_t scrollX = Map().ScrollX;
  // The camera offset keeps the party 2304, that is nine tiles, from the left screen edge, so x 15
  // scrolls to 3840 - 2304 = 1536.
  EXPECT_EQ(scrollX, 15 * 256 - 2304);
  Party().Move(dirRight);
  RunFrames(8);
  EXPECT_EQ(Party().X, 16);
  EXPECT_EQ(Map().ScrollX, scrollX + 256);
}

TEST_F(PartyTest, CameraStaysAtTheEdgeOfASmallMap) {
  MakeMap(8, 6, lkNone, 1, 1);
  Party().Move(dirRight);
  RunFrames(8);
  EXPECT_EQ(Map().ScrollX, 0);
  EXPECT_EQ(Map().ScrollY, 0);
}

TEST_F(PartyTest, PanStopsAtTheMapEdgeButCountsTheWholeWay) {
  MakeMap(40, 30, lkNone, 10, 10);
  Party().PanCamera(3, 30, 6);  // far beyond the left edge
  // Pan speed 6 gives 128 a frame, so 30 tiles take 7680 / 128 = 60 frames. The scroll starts at
  // 10 * 256 - 2304 = 256 and hits 0 long before that, yet frames are still left after 200.
  EXPECT_EQ(Party().PanSpeed, 128);
  int32_t frames = Party().PanFramesLeft();
  EXPECT_EQ(frames, 30 * 256 / 128);
  RunFrames(200);
  EXPECT_EQ(Map().ScrollX, 0);
  EXPECT_GT(Party().PanFramesLeft(), 0);
}

// PanSpeedOf clamps its index: 0 gives 4 and 99 gives 128. A stored speed of 0 counts as 1, so 256
// units take 256 frames and one frame moves the offset by 1.
TEST_F(PartyTest, PanSpeedsOutsideTheTableAreClamped) {
  EXPECT_EQ(PanSpeedOf(0), 4);
  EXPECT_EQ(PanSpeedOf(99), 128);
  MakeMap(40, 30, lkNone, 10, 10);
  Party().PanSpeed = 0;  // as a damaged save might hold
  Party().CameraTargetX += 256;
  EXPECT_EQ(Party().PanFramesLeft(), 256);
  RunFrames(1);
  EXPECT_EQ(Party().CameraOffsetX, 2304 + 1);
}

TEST_F(PartyTest, EncounterChanceRisesWithTheCounter) {
  MakeMap(10, 10, lkNone, 5, 5);
  Map().SetEncounterSteps(25);
  // Below 20 steps' weight: 1/25 x 1/16 = 1/400, that is 163.84 in 65536.
  nextRandom_ = 164;
  Party().CheckEncounter();
  EXPECT_FALSE(Party().EncounterPending);
  // A miss leaves the counter at 100 after one step, and a hit clears it.
  EXPECT_EQ(Party().EncounterCounter, 100);
  nextRandom_ = 163;
  Party().CheckEncounter();
  EXPECT_TRUE(Party().EncounterPending);
  EXPECT_EQ(Party().EncounterCounter, 0);
}

TEST_F(PartyTest, TheEncounterCounterStaysInRangeWhateverTheRate) {
  MakeMap(10, 10, lkNone, 5, 5);
  // Steps of a billion and a roll of 65535 keep encounters away while terrain 1's rate goes to the
  // extremes. The counter stops at INT32_MAX instead of overflowing and never drops below 0.
  Map().SetEncounterSteps(1000000000);
  nextRandom_ = 65535;
  const struct {
    int32_t rate;
    int32_t counterAfterTwoSteps;
  } cases[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, 0}, {-40, 0}};
  for (const auto& c : cases) {
    dataBase_.Terrain.GetOrCreate(1).EncounterRate = c.rate;
    Party().EncounterCounter = 0;
    Party().CheckEncounter();
    Party().CheckEncounter();
    EXPECT_EQ(Party().EncounterCounter, c.counterAfterTwoSteps) << c.rate;
    EXPECT_FALSE(Party().EncounterPending) << c.rate;
  }
}

TEST_F(PartyTest, NoEncountersWithoutSteps) {
  MakeMap(10, 10, lkNone, 5, 5);
  Party().CheckEncounter();
  EXPECT_EQ(Party().EncounterCounter, 0);
}

TEST_F(PartyTest, BoardsAndLeavesTheBoat) {
  MakeMap(10, 10, lkNone, 2, 2);
  for (int32_t x = 3; x < 10; ++x) SetLower(x, 2, kWater);
  TLcfgShip& boat = *world_.Vehicle(vkBoat);
  boat.MapId = 1;
  boat.X = 3;
  boat.Y = 2;
  Party().Direction = Party().Facing = dirRight;
  // The boat sits on the water tile the party faces, so BoardOrLeave starts the ride, and ten
  // frames finish the step aboard.
  ASSERT_TRUE(Party().BoardOrLeave());
  RunFrames(10);
  EXPECT_TRUE(Party().InVehicle);
  EXPECT_EQ(Party().Vehicle, vkBoat);
  Party().Move(dirRight);
  RunFrames(10);
  EXPECT_EQ(boat.X, 4);  // carried along
  Party().Move(dirDown);
  EXPECT_EQ(Party().MoveRemaining, 0);  // a boat stays on water
  Party().Direction = Party().Facing = dirUp;
  ASSERT_TRUE(Party().BoardOrLeave());
  RunFrames(10);
  EXPECT_FALSE(Party().InVehicle);
  // Leaving upward puts the party on (4, 1) and leaves the boat at x 4, turned left.
  EXPECT_EQ(Party().Y, 1);
  EXPECT_EQ(boat.X, 4);
  EXPECT_EQ(boat.Facing, dirLeft);
}

// The menu's teleport from a boat: off the boat at once, facing down, the place's switch
// on and the pages chosen again; an area destination names its parent map.
TEST_F(PartyTest, TeleportDestinationTakesThePartyOffTheBoat) {
  MakeMap(10, 10, lkNone, 2, 2);
  for (int32_t x = 3; x < 10; ++x) SetLower(x, 2, kWater);
  TLcfgShip& boat = *world_.Vehicle(vkBoat);
  boat.MapId = 1;
  boat.X = 3;
  boat.Y = 2;
  Party().Direction = Party().Facing = dirRight;
  ASSERT_TRUE(Party().BoardOrLeave());
  RunFrames(10);
  ASSERT_TRUE(Party().InVehicle);
  std::vector<std::pair<int32_t, bool>> switches;
  int32_t refreshes = 0;
  world_.hooks.setSwitch = [&](int32_t id, bool on) { switches.emplace_back(id, on); };
  world_.hooks.refreshPages = [&] { ++refreshes; };
  TLcfMapTreeItem& area = mapTree_.GetOrCreate(7);
  area.Kind = mtArea;
  area.ParentId = 4;
  mapTree_.GetOrCreate(5).Kind = mtMap;
  TLcfgTeleport places;
  // SetDestination takes the map, x, y, whether to set a switch, and the switch, so only map 7's
  // entry sets switch 30.
  places.SetDestination(7, 11, 12, true, 30);
  places.SetDestination(5, 1, 2, false, 31);
  const TTeleportArrival toArea = TLcfgTeleport::Go(*places.Find(7), world_);
  EXPECT_EQ(toArea.mapId, 4);
  EXPECT_EQ(toArea.x, 11);
  EXPECT_EQ(toArea.y, 12);
  EXPECT_FALSE(Party().InVehicle);
  EXPECT_FALSE(Party().Boarded);
  EXPECT_EQ(Party().Vehicle, vkNone);
  EXPECT_EQ(Party().Direction, dirDown);
  EXPECT_EQ(Party().Facing, dirDown);
  EXPECT_EQ(boat.Facing, dirLeft);
  EXPECT_EQ(switches, (std::vector<std::pair<int32_t, bool>>{{30, true}}));
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(TLcfgTeleport::Go(*places.Find(5), world_).mapId, 5);
  EXPECT_EQ(switches.size(), 1u);  // no switch set for this one
}

TEST_F(PartyTest, AirshipRisesFliesAndLands) {
  MakeMap(10, 10, lkNone, 2, 2);
  TLcfgShip& airship = *world_.Vehicle(vkAirship);
  airship.MapId = 1;
  airship.X = 2;
  airship.Y = 2;
  // The airship stands on the party's own tile, so Boarded is set at once. Forty frames outlast
  // the 256 / 8 = 32-frame rise.
  ASSERT_TRUE(Party().BoardOrLeave());
  EXPECT_TRUE(Party().Boarded);
  RunFrames(40);
  EXPECT_EQ(airship.RiseCount, 0);
  ASSERT_TRUE(Party().BoardOrLeave());
  RunFrames(40);
  EXPECT_FALSE(Party().InVehicle);
  EXPECT_FALSE(airship.Boarded);
}

// The flying airship's shadow: at the tile under it, strengthening while it rises, and
// with the landing's count, so fading, while it lands.
TEST_F(PartyTest, FlyingAirshipCastsItsShadow) {
  struct TShadow {
    int32_t x, y, strength;
  };
  std::vector<TShadow> shadows;
  world_.hooks.drawShadow = [&](TVesperBoard&, int32_t x, int32_t y, int32_t strength) {
    shadows.push_back({x, y, strength});
  };
  MakeMap(40, 30, lkNone, 15, 15);
  TLcfgShip& airship = *world_.Vehicle(vkAirship);
  airship.MapId = 1;
  airship.X = 15;
  airship.Y = 15;
  TVesperBoard board(320, 240);
  airship.Draw(board);
  EXPECT_TRUE(shadows.empty());  // parked: no shadow
  ASSERT_TRUE(Party().BoardOrLeave());
  RunFrames(4);
  airship.Draw(board);
  ASSERT_EQ(shadows.size(), 1u);
  // The party's tile is at column 9, row 7 of the screen: bottom centre (152, 128).
  EXPECT_EQ(shadows[0].x, 152 - 8);
  EXPECT_EQ(shadows[0].y, 128 - 16);
  // After 4 frames, RiseCount is 256 - 32 = 224, so the strength is 32 and grows as the ship
  // rises.
  EXPECT_EQ(shadows[0].strength, 256 - airship.RiseCount);
  EXPECT_EQ(airship.RiseCount, 256 - 4 * 8);
  RunFrames(40);
  ASSERT_TRUE(Party().BoardOrLeave());
  RunFrames(8);
  airship.Draw(board);
  ASSERT_EQ(shadows.size(), 2u);
  // Landing counts down 8 a frame too: 8 frames give 256 - 64 = 192.
  EXPECT_EQ(shadows[1].strength, airship.LandCount);
  EXPECT_EQ(airship.LandCount, 256 - 8 * 8);
}

TEST_F(PartyTest, VehicleOnAnotherMapIsNotACharacterHere) {
  MakeMap(10, 10);
  world_.Vehicle(vkAirship)->MapId = 5;
  // Only the party is listed, since no vehicle is on map 1.
  EXPECT_EQ(Map().CharacterCount(), 1);
}

}  // namespace
