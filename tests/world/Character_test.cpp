/*
 * Tests how map characters move: how long a step takes at each speed, what blocks a step (tiles,
 * other events, the Through flag), diagonal corners, wrapping on looping maps, forced routes with
 * their frequency waits and blocked steps, route commands that change state, jumps, flashes, the
 * walking pattern and the direction helpers. Each test builds a map with the fixture's MakeMap,
 * adds events with AddEvent, and then either calls Move directly or starts a forced route and
 * advances the world with RunFrames. Most tests reset X, Y and MoveRemaining by hand between
 * cases, so each Move starts from a standing character on a known tile.
 */
#include "world/LGD_Character.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/WorldFixture.h"

namespace {

using namespace fixture;

class CharacterTest : public WorldTest {
 protected:
  // Each command carries only its code and leaves the other item fields at their defaults, so
  // tests that need more, such as a switch id, set it on the returned route.
  TLcfMoveRoute Route(std::initializer_list<int32_t> codes, bool repeat = false, bool skip = false) {
    TLcfMoveRoute route;
    for (int32_t code : codes) route.Commands.push_back(TLcfMoveRouteItem{.Code = code});
    route.Repeat = repeat;
    route.SkipBlocked = skip;
    return route;
  }

  // The loop is capped at 1000 frames, so a character that never comes to rest ends it and returns
  // 1000 instead of hanging the test.
  int32_t FramesUntilStanding(TLcfgCharacter& c) {
    int32_t frames = 0;
    while (c.MoveRemaining > 0 && frames < 1000) {
      RunFrames(1);
      ++frames;
    }
    return frames;
  }
};

TEST_F(CharacterTest, StepTakesFramesBySpeed) {
  MakeMap(10, 10);
  TLcfgCharacter& c = AddEvent(1, 5, 5);
  // A step is 256 units, so 8 frames at speed 4 means 32 units a frame, 64 frames at speed 1 means
  // 4, and 2 frames at speed 6 means 128; the expected counts treat speed 0 like 1 and speed 9
  // like 6.
  for (auto [speed, frames] : std::vector<std::pair<int32_t, int32_t>>{{4, 8}, {1, 64}, {6, 2}, {0, 64}, {9, 2}}) {
    c.MoveSpeed = speed;
    c.Move(dirRight);
    ASSERT_EQ(c.MoveRemaining, 256);
    EXPECT_EQ(FramesUntilStanding(c), frames) << "speed " << speed;
    // The character has already moved to x 6, so X is put back for the next speed to step from the
    // same tile.
    c.X = 5;
  }
}

TEST_F(CharacterTest, BlockedMoveStillTurns) {
  MakeMap(10, 10);
  SetUpper(6, 5, kRock);
  TLcfgCharacter& c = AddEvent(1, 5, 5);
  c.Move(dirRight);
  EXPECT_EQ(c.MoveRemaining, 0);
  EXPECT_EQ(c.Facing, dirRight);
  EXPECT_EQ(c.X, 5);
}

TEST_F(CharacterTest, CollisionsByLayerAndThrough) {
  MakeMap(10, 10);
  TLcfgCharacter& a = AddEvent(1, 5, 5);
  TLcfgCharacter& b = AddEvent(2, 6, 5);
  a.Move(dirRight);
  EXPECT_EQ(a.MoveRemaining, 0);  // same layer
  // A second Move while the first step is still unfinished is not checked here; the test resets X
  // and MoveRemaining at once afterwards.
  b.Layer = 0;
  a.Move(dirRight);
  EXPECT_EQ(a.MoveRemaining, 256);  // below the hero: passes over
  a.X = 5;
  // The passing step is cleared so the next Move starts from a standing character on x 5.
  a.MoveRemaining = 0;
  b.ForbidOverlap = true;
  a.Move(dirRight);
  EXPECT_EQ(a.MoveRemaining, 0);  // two events, one forbids overlap
  a.Through = true;
  a.Move(dirRight);
  EXPECT_EQ(a.MoveRemaining, 256);
}

TEST_F(CharacterTest, LongLineOfEventsWalkingTheSameWayDoesNotRecursePerEvent) {
  // Each event's step updates the one ahead first; 200 in a row would nest 200 deep.
  constexpr int32_t kCount = 200;
  MakeMap(kCount + 1, 2, lkNone, 0, 1);
  // Event n starts at x n - 1, so the 200 events fill row 0 from x 0 to 199, each with a one-step
  // route to the right.
  for (int32_t id = 1; id <= kCount; ++id) AddEvent(id, id - 1, 0).StartForcedRoute(Route({dirRight}), 8, false, false);
  RunFrames(1);
  auto& events = Map().Events;
  EXPECT_EQ(events.back()->X, kCount);  // the front of the line moves at once
  EXPECT_EQ(events.front()->X, 0);      // past the bound the rear waits its turn
  // Each frame clears at most one chain of kMaxCollisionChain events, so kCount / chain frames
  // plus two move every event.
  RunFrames(kCount / TLcfgCharacter::kMaxCollisionChain + 2);
  // Every event ends one tile to the right of where it started, at the x the assertion names by
  // its Index.
  for (const auto& event : events) EXPECT_EQ(event->X, event->Index) << "event " << event->Index;
}

TEST_F(CharacterTest, DiagonalRoundsACornerWhenEitherPathIsOpen) {
  MakeMap(10, 10);
  SetUpper(5, 4, kRock);  // above
  TLcfgCharacter& c = AddEvent(1, 5, 5);
  c.Move(dirUpRight);
  EXPECT_EQ(c.MoveRemaining, 256);
  EXPECT_EQ(c.X, 6);
  EXPECT_EQ(c.Y, 4);
  c.MoveRemaining = 0;
  c.X = 5;
  c.Y = 5;
  SetUpper(6, 5, kRock);  // and to the right: both paths closed
  c.Move(dirUpRight);
  EXPECT_EQ(c.MoveRemaining, 0);
}

// On a horizontally looping map 20 tiles wide, a step left from x 0 wraps to x 19 and is still a
// full 256-unit step.
TEST_F(CharacterTest, StepLeftAtTheEdgeOfALoopingMap) {
  MakeMap(20, 15, lkHorizontal);
  TLcfgCharacter& c = AddEvent(1, 0, 3);
  c.Move(dirLeft);
  EXPECT_EQ(c.X, 19);
  EXPECT_EQ(c.MoveRemaining, 256);
  Map().ScrollX = 0;
  EXPECT_EQ(c.ScreenX(), 8);  // one tile right of x = 19, brought round to the left edge
}

TEST_F(CharacterTest, FrequencyWaitBetweenRouteSteps) {
  MakeMap(20, 10);
  TLcfgCharacter& c = AddEvent(1, 1, 1);
  c.MoveSpeed = 6;
  // At speed 6 a step lasts two frames; frequency 1 then holds the second command for more than
  // 255 frames but no more than 257 after the character stands.
  c.StartForcedRoute(Route({dirRight, dirRight}), 1, false, false);
  RunFrames(1);  // the first command runs at once
  EXPECT_EQ(c.X, 2);
  FramesUntilStanding(c);
  RunFrames(255);
  EXPECT_EQ(c.X, 2);
  RunFrames(2);
  EXPECT_EQ(c.X, 3);
}

TEST_F(CharacterTest, BlockedRouteRetriesOrSkips) {
  MakeMap(10, 10);
  SetUpper(2, 1, kRock);
  TLcfgCharacter& c = AddEvent(1, 1, 1);
  c.Facing = c.Direction = dirDown;
  // With SkipBlocked off the blocked step right is retried, so the index stays 0 and the route
  // stays active.
  c.StartForcedRoute(Route({dirRight, 14}), 8, false, false);
  RunFrames(5);
  EXPECT_EQ(c.ForcedRouteIndex, 0);
  EXPECT_TRUE(c.ForcedRouteActive);
  // With SkipBlocked on, the blocked step is passed over and the next command, code 12, turns the
  // character to face up.
  c.StartForcedRoute(Route({dirRight, 12}), 8, false, true);
  RunFrames(5);
  EXPECT_FALSE(c.ForcedRouteActive);
  EXPECT_EQ(c.Facing, dirUp);  // the turn after the skipped step
}

TEST_F(CharacterTest, RouteCommandsChangeState) {
  MakeMap(10, 10);
  TLcfgCharacter& c = AddEvent(1, 4, 4);
  std::vector<std::pair<int32_t, bool>> switches;
  world_.hooks.setSwitch = [&](int32_t id, bool on) { switches.emplace_back(id, on); };
  TLcfMoveRoute route = Route({26, 28, 28, 28, 30, 36, 38, 40, 40, 32, 15});
  // The tenth command, code 32, is given switch 7; the hook records each switch it is asked to
  // set.
  route.Commands[9].SwitchId = 7;
  c.StartForcedRoute(route, 8, false, false);
  RunFrames(2);
  EXPECT_TRUE(c.FacingLocked);
  EXPECT_EQ(c.MoveSpeed, 6);
  EXPECT_EQ(c.MoveFrequency, 2);  // the frequency before the route, back when it ended
  EXPECT_TRUE(c.Through);
  EXPECT_TRUE(c.AnimationStopped);
  EXPECT_EQ(c.Transparency, 2);
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0], std::make_pair(7, true));
  EXPECT_EQ(c.Facing, dirLeft);  // turn commands set the facing even when locked
}

TEST_F(CharacterTest, RepeatingFaceRouteRunsOncePerCall) {
  MakeMap(10, 10);
  TLcfgCharacter& c = AddEvent(1, 4, 4);
  // The route repeats, and index is carried from one RunRoute call to the next.
  TLcfMoveRoute route = Route({12, 13}, true);
  int32_t index = 0;
  c.WaitCount = 1000;
  c.RunRoute(route, index, false);
  EXPECT_EQ(c.Facing, dirUp);  // the wait of the first turn stops the pass
  c.WaitCount = 1000;
  c.RunRoute(route, index, false);
  EXPECT_EQ(c.Facing, dirRight);
}

TEST_F(CharacterTest, RouteWithoutWaitsEndsItsPass) {
  MakeMap(10, 10);
  TLcfgCharacter& c = AddEvent(1, 4, 4);
  // Commands without waits on a repeating route: one pass, then the call returns.
  TLcfMoveRoute route = Route({26, 27, 38, 39}, true);
  // On a four-command repeating route with no waits, one pass starting at 2 comes back round to 2.
  int32_t index = 2;
  c.RunRoute(route, index, false);
  EXPECT_EQ(index, 2);
  // A saved index past the end of the route is brought back inside 0 to CommandCount() - 1.
  index = 57;  // a saved index past the end
  c.RunRoute(route, index, false);
  EXPECT_GE(index, 0);
  EXPECT_LT(index, route.CommandCount());
}

TEST_F(CharacterTest, JumpsInPlaceAndRefusesWalls) {
  MakeMap(10, 10);
  SetUpper(6, 4, kRock);
  TLcfgCharacter& c = AddEvent(1, 4, 4);
  // Codes 24 and 25 with nothing between them make a jump that lands on the starting tile.
  c.StartForcedRoute(Route({24, 25}), 8, false, false);
  RunFrames(1);
  EXPECT_TRUE(c.Jumping);
  EXPECT_EQ(c.X, 4);
  FramesUntilStanding(c);
  // The two steps right land the jump on x 6, where a rock blocks it, so the jump is refused and
  // retried from index 0.
  c.StartForcedRoute(Route({24, dirRight, dirRight, 25}), 8, false, false);
  RunFrames(3);
  EXPECT_FALSE(c.Jumping);
  EXPECT_EQ(c.ForcedRouteIndex, 0);  // tried again later
  SetUpper(6, 4, kEmptyUpper);
  RunFrames(1);
  EXPECT_TRUE(c.Jumping);
  EXPECT_EQ(c.X, 6);
  RunFrames(5);
  EXPECT_GT(c.JumpHeight(), 0);
}

TEST_F(CharacterTest, FlashFadesToZeroOnTheLastFrame) {
  MakeMap(10, 10);
  TLcfgCharacter& c = AddEvent(1, 4, 4);
  // The last argument is the length, 30 frames: the level is still above 0.5 after 29 frames and
  // reaches exactly 0 on the 30th.
  c.StartFlash(31, 10, 10, 31, 30);
  RunFrames(29);
  EXPECT_GT(c.FlashLevel, 0.5);
  RunFrames(1);
  EXPECT_DOUBLE_EQ(c.FlashLevel, 0);
}

TEST_F(CharacterTest, WalkingAnimationComesToRestStanding) {
  MakeMap(20, 10);
  TLcfgCharacter& c = AddEvent(1, 1, 1);
  c.Move(dirRight);
  std::vector<int32_t> patterns;
  while (c.MoveRemaining > 0) {
    RunFrames(1);
    patterns.push_back(c.Pattern);
  }
  RunFrames(40);
  EXPECT_EQ(c.Pattern % 2, 1);
}

TEST_F(CharacterTest, DirectionIndexAcrossTheLoopSeam) {
  MakeMap(10, 10, lkBoth);
  TLcfgCharacter& c = AddEvent(1, 0, 0);
  // On a 10 by 10 map that loops both ways, x 9 is one tile left of x 0 across the seam, and y 9
  // is one tile below y 0 read the other way.
  EXPECT_EQ(c.DirectionIndex(0, 0, 9, 0), siLeft);
  EXPECT_EQ(c.DirectionIndex(9, 0, 0, 0), siRight);
  EXPECT_EQ(c.DirectionIndex(0, 9, 0, 0), siDown);
  EXPECT_EQ(c.DirectionIndex(0, 0, 1, 1), siAny);
}

TEST_F(CharacterTest, FaceTowardPrefersVerticalOnATie) {
  MakeMap(10, 10);
  TLcfgCharacter& c = AddEvent(1, 4, 4);
  // From (4, 4) the target (6, 6) is 2 across and 2 down, a tie that resolves to down; (1, 5) is 3
  // left and 1 down, so left wins.
  c.FaceToward(6, 6);
  EXPECT_EQ(c.Direction, dirDown);
  c.FaceToward(1, 5);
  EXPECT_EQ(c.Direction, dirLeft);
  c.Direction = dirUpRight;
  c.TurnRight90();
  EXPECT_EQ(c.Direction, dirDown);
}

}  // namespace
