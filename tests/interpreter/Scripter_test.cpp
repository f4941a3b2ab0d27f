// The interpreter core: frames and steps, the call limit, waits, the pick-up of
// started events, saving mid-script, and the teleport commands.

#include <gtest/gtest.h>

#include "interpreter/ScripterFixture.h"
#include "platform/Error.h"

namespace {

using ScripterTest = ScripterFixture;

// Each Step runs the line at the frame's LineIndex and then advances it, returning true while the
// script runs. The three lines take three Steps. The fourth Step reaches the end of the list, so
// the frame is popped and IsRunning turns false.
TEST_F(ScripterTest, StepsRunLinesInOrderAndTheEndLineEndsTheFrame) {
  WriteMap(1);
  Enter(1, 0, 0);
  // Operation 0 on the single switch 4 turns it on, as the first Step shows.
  main_.Start(Script({{scSwitch, 0, 4, 0, 0}, {13410, 30}, SetVar(2, 7)}), 0);
  EXPECT_TRUE(main_.Step());
  EXPECT_TRUE(switches_[4]);
  EXPECT_EQ(main_.TopFrame().LineIndex, 1);
  EXPECT_TRUE(main_.Step());  // a command still to be built is passed over
  EXPECT_FALSE(main_.IsWaiting());
  EXPECT_TRUE(main_.Step());
  EXPECT_EQ(variables_[2], 7);
  EXPECT_TRUE(main_.Step());
  EXPECT_FALSE(main_.IsRunning());
}

// The cases trace each operation. Operation 1 adds (5 + 3 = 8) and 2 subtracts (5 - 9 = -4).
// Operation 3 multiplies and clamps 99999900 down to 9999999. Operation 4 divides toward zero (-7
// / 2 = -3) and operation 5 keeps the dividend's sign (-7 % 2 = -1). With an operand of 0,
// division leaves 6 as it was and the remainder gives 0.
TEST_F(ScripterTest, VariableOperationsClampAndNeverDivideByZero) {
  WriteMap(1);
  Enter(1, 0, 0);
  struct TCase {
    int32_t start, op, operand, result;
  };
  for (const TCase& c : {TCase{5, 1, 3, 8}, TCase{5, 2, 9, -4}, TCase{9999990, 3, 10, 9999999},
                         TCase{-7, 4, 2, -3}, TCase{-7, 5, 2, -1}, TCase{6, 4, 0, 6}, TCase{6, 5, 0, 0}}) {
    variables_[1] = c.start;
    // Every case restarts main_ with a one-line script, so one Step applies exactly one operation.
    main_.Start(Script({{scVariable, 0, 1, 0, c.op, 0, c.operand}}), 0);
    main_.Step();
    EXPECT_EQ(variables_[1], c.result) << c.start << " op " << c.op << " " << c.operand;
  }
  variables_[9] = 3;  // a range, and the id held in a variable
  // The first line turns switches 1 to 3 on. The second takes its switch id from variable 9, which
  // holds 3, and its operation 2 leaves switch 3 false, so only switches 1 and 2 stay true.
  main_.Start(Script({{scSwitch, 1, 1, 3, 0}, {scSwitch, 2, 9, 0, 2}}), 0);
  main_.Step();
  main_.Step();
  EXPECT_TRUE(switches_[1] && switches_[2]);
  EXPECT_FALSE(switches_[3]);
}

// Each RunParallel call runs the whole two-line script once. After the first call both variables
// are 1 and after the second both are 2. The script starts over instead of ending, so IsRunning
// stays true.
TEST_F(ScripterTest, ParallelScriptWithoutWaitsRunsOncePerFrame) {
  WriteMap(1);
  Enter(1, 0, 0);
  TLcfgRegularScripter parallel(context_);
  parallel.Start(Script({AddVar(1, 1), AddVar(2, 1)}), 0);
  parallel.RunParallel();
  EXPECT_EQ(variables_[1], 1);
  parallel.RunParallel();
  EXPECT_EQ(variables_[2], 2);
  EXPECT_TRUE(parallel.IsRunning());
}

// The loop fills the stack up to kMaxFrames. The next PushFrame is still accepted, but the one
// after it throws EGameError with kCallStackOverflowMessage. ADD_FAILURE fails the test if no
// exception comes.
TEST_F(ScripterTest, CallsBeyondTheFrameLimitRaise) {
  WriteMap(1);
  Enter(1, 0, 0);
  TLcfEventScriptList script = Script({});
  main_.Start(script, 0);
  while (main_.Frames.Count() < TLcfgBaseScripter::kMaxFrames) main_.PushFrame(script, 0);
  main_.PushFrame(script, 0);  // 1000 held: one more is allowed
  EXPECT_EQ(main_.Frames.Count(), 1001);
  try {
    main_.PushFrame(script, 0);
    ADD_FAILURE();
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), kCallStackOverflowMessage);
  }
}

// With WaitFrames at 2, the first two RunMain calls run no line. The third runs the AddVar, and
// since the one-line script is then done, the frame ends.
TEST_F(ScripterTest, WaitFramesHoldTheMainScript) {
  WriteMap(1);
  Enter(1, 0, 0);
  main_.Start(Script({AddVar(1, 1)}), 0);
  main_.WaitFrames = 2;
  main_.RunMain();
  main_.RunMain();
  EXPECT_EQ(variables_[1], 0);
  main_.RunMain();
  EXPECT_EQ(variables_[1], 1);
  EXPECT_FALSE(main_.IsRunning());
}

// Step returns false and runs nothing while the party has 1 forced route active and 0 done. Once
// the done count matches, the same Step clears WaitingForRoutes and runs the line.
TEST_F(ScripterTest, WaitingForRoutesHoldsUntilEveryForcedRouteIsDone) {
  WriteMap(1);
  Enter(1, 0, 0);
  main_.Start(Script({AddVar(1, 1)}), 0);
  main_.WaitingForRoutes = 1;
  world_.Party().ForcedRouteActive = 1;
  EXPECT_FALSE(main_.Step());
  world_.Party().ForcedRouteDone = 1;
  EXPECT_TRUE(main_.Step());
  EXPECT_EQ(variables_[1], 1);
  EXPECT_FALSE(main_.WaitingForRoutes);
}

// Page(events, id, x, y) puts event 1 at (2, 1) and event 2 at (4, 1), beside the party at (1, 1).
// Both are requested to start, but only event 1 by the action key. One RunMain runs event 1 first,
// then the automatic common event, then event 2, and leaves nothing running.
TEST_F(ScripterTest, StartedEventRunsBeforeTheAutomaticCommonEvent) {
  TLcfCommonEventItem& common = dataBase_.CommonEvents.GetOrCreate(1);
  common.Trigger = TLcfCommonEventItem::kTriggerAutomatic;
  common.UseSwitch = 1;
  common.SwitchId = 5;
  // Operation 3 with operand 2 doubles variable 1. Operation 1 then turns the common event's own
  // switch 5 off, so its switch condition no longer holds afterwards.
  common.Script = Script({{scVariable, 0, 1, 0, 3, 0, 2}, {scSwitch, 0, 5, 0, 1}});
  switches_[5] = true;
  TLcfEvent events;
  Page(events, 1, 2, 1).Script = Script({SetVar(1, 7)});
  Page(events, 2, 4, 1).Script = Script({SetVar(3, 1)});
  WriteMap(1, events);
  Enter(1, 1, 1);
  Event(1).Start(true);
  Event(2).Start(false);
  main_.RunMain();
  EXPECT_EQ(variables_[1], 14);  // the event's 7, then the common event's doubling
  EXPECT_FALSE(Event(1).StartRequested);
  // Event 2 was taken by the next pick-up of the same frame.
  EXPECT_EQ(variables_[3], 1);
  EXPECT_FALSE(Event(2).StartRequested);
  EXPECT_FALSE(main_.IsRunning());
}

// Start(true) turns event 1 toward the party, which stands to its left at (1, 1), and pauses it
// while its script runs. When the script ends, the event is unpaused and faces dirDown again.
TEST_F(ScripterTest, EventStartedByTheActionKeyTurnsBackWhenItsScriptEnds) {
  TLcfEvent events;
  Page(events, 1, 2, 1).Script = Script({SetVar(1, 7)});
  WriteMap(1, events);
  Enter(1, 1, 1);
  Event(1).Start(true);
  EXPECT_EQ(Event(1).Facing, dirLeft);
  EXPECT_TRUE(Event(1).Paused);
  main_.RunMain();
  EXPECT_EQ(variables_[1], 7);
  EXPECT_FALSE(Event(1).Paused);
  EXPECT_EQ(Event(1).Facing, dirDown);
}

// Both scripts open with a line of code 11410 that is never stepped here. After the pick-up, the
// automatic common event sits in frame 0 with EventId 0. Event 3's frame, marked StartedByAction,
// is pushed above it.
TEST_F(ScripterTest, PickUpPutsTheEventFrameOnTop) {
  TLcfCommonEventItem& common = dataBase_.CommonEvents.GetOrCreate(1);
  common.Trigger = TLcfCommonEventItem::kTriggerAutomatic;
  common.Script = Script({{11410, 10}});
  TLcfEvent events;
  Page(events, 3, 2, 1).Script = Script({{11410, 10}});
  WriteMap(1, events);
  Enter(1, 1, 1);
  Event(3).Start(true);
  main_.WaitFrames = 0;
  context_.hooks.messageBusy = [] { return true; };  // nothing steps: only the pick-up
  main_.RunMain();
  ASSERT_EQ(main_.Frames.Count(), 2);
  EXPECT_EQ(main_.TopFrame().EventId, 3);
  EXPECT_TRUE(main_.TopFrame().StartedByAction);
  EXPECT_EQ(main_.Frames.ItemAt(0)->EventId, 0);
}

// The pushed frame runs first: one Step adds 1 to variable 2 and leaves its LineIndex at 1. The
// saved state then carries two frames, branch entries, a wait count and the key fields.
TEST_F(ScripterTest, SavedMidScriptComesBackWhereItStopped) {
  WriteMap(1);
  Enter(1, 0, 0);
  main_.Start(Script({AddVar(1, 1), AddVar(1, 2)}), 0);
  main_.PushFrame(Script({AddVar(2, 1), AddVar(2, 2)}), 0).StartedByAction = 1;
  main_.Step();
  // Writing entry 2 grows the top frame's branch list to three entries, which the reload checks as
  // BranchCount 3.
  main_.TopFrame().BranchEntry(2) = 1;
  main_.WaitFrames = 3;
  main_.KeyVariable = 300;
  main_.KeyDecision = 1;
  TMemoryStream bytes;
  main_.SaveToStream(bytes);

  // Only the first pass restores and finishes the script, so variables 1 and 2 are each raised
  // just once. The first pass gives variable 2 the remaining 2 (total 3) and gives variable 1 both
  // lines (1 + 2 = 3).
  for (int32_t mapSaveCount : {world_.Map().File().SaveCount, world_.Map().File().SaveCount + 1}) {
    world_.Party().MapSaveCount = mapSaveCount;
    TLcfgScripter copy(context_);
    // Both passes read the same stream, so it is rewound before each load.
    bytes.SetPosition(0);
    copy.LoadFromStream(bytes);
    if (mapSaveCount != world_.Map().File().SaveCount) {
      EXPECT_FALSE(copy.IsRunning());  // the map was edited since
      continue;
    }
    ASSERT_EQ(copy.Frames.Count(), 2);
    EXPECT_EQ(copy.TopFrame().LineIndex, 1);
    EXPECT_TRUE(copy.TopFrame().StartedByAction);
    EXPECT_EQ(copy.TopFrame().BranchCount, 3);
    EXPECT_EQ(copy.TopFrame().BranchEntry(2), 1);
    EXPECT_EQ(copy.WaitFrames, 3);
    EXPECT_EQ(copy.KeyVariable, 300 & 0xFF);  // only the low byte is saved
    EXPECT_TRUE(copy.KeyDecision);
    copy.WaitFrames = 0;
    while (copy.IsRunning()) copy.Step();
    EXPECT_EQ(variables_[2], 3);
    EXPECT_EQ(variables_[1], 3);
  }
}

// From the main script, the teleport moves the party at once, leaving teleport_ empty, and the
// script goes on. scMemorisePosition then stores the new map id, x and y in variables 10, 11 and
// 12.
TEST_F(ScripterTest, TeleportMovesThePartyToAnotherMapAndLeavesTheEventBehind) {
  TLcfEvent events;
  Page(events, 1, 2, 1).Script = Script({{scTeleport, 2, 5, 4, 1}, SetVar(1, 1), {scMemorisePosition, 10, 11, 12}});
  WriteMap(1, events);
  WriteMap(2);
  Enter(1, 1, 1);
  Event(1).Start(true);
  main_.RunMain();
  EXPECT_EQ(world_.Party().MapId, 2);
  EXPECT_EQ(world_.Party().X, 5);
  EXPECT_EQ(world_.Party().Y, 4);
  ASSERT_TRUE(!teleport_);
  EXPECT_EQ(variables_[1], 1);  // the script went on on the new map
  EXPECT_EQ(variables_[10], 2);
  EXPECT_EQ(variables_[11], 5);
  EXPECT_EQ(variables_[12], 4);
  EXPECT_FALSE(main_.IsRunning());
}

// From a parallel scripter, the teleport's parameters are only stored in teleport_ (map 2 at
// element 0). The party stays on map 1.
TEST_F(ScripterTest, ParallelTeleportIsOnlyRequested) {
  WriteMap(1);
  WriteMap(2);
  Enter(1, 1, 1);
  TLcfgRegularScripter parallel(context_);
  parallel.Start(Script({{scTeleport, 2, 3, 3}}), 0);
  parallel.RunParallel();
  ASSERT_TRUE(teleport_.has_value());
  EXPECT_EQ((*teleport_)[0], 2);
  EXPECT_EQ((*teleport_)[3], 0);  // no facing parameter: keep the facing
  EXPECT_EQ(world_.Party().MapId, 1);
}

TEST_F(ScripterTest, ThisEventIsMissingAfterATeleportToAnotherMap) {
  TLcfEvent events;
  Page(events, 1, 2, 1).Script = Script({{scTeleport, 2, 1, 1}, {scVariable, 0, 1, 0, 0, 6, kTargetThisEvent, 1}});
  WriteMap(1, events);
  WriteMap(2);
  Enter(1, 1, 1);
  Event(1).Start(true);
  try {
    main_.RunMain();
    ADD_FAILURE();
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), kMissingEventMessage);
  }
}

// The event stands at (3, 3) with a parallel page. Each pass of the loop stands for one frame, and
// in it the event's Update runs its page's script once. After three frames, variable 1 is 3 and
// variable 2 holds the event's x.
TEST_F(ScripterTest, ParallelPageOfAnEventRunsInItsEventsUpdate) {
  TLcfEvent events;
  TLcfEventPageItem& page = Page(events, 1, 3, 3);
  page.Trigger = ptParallel;
  page.Script = Script({AddVar(1, 1), {scVariable, 0, 2, 0, 0, 6, kTargetThisEvent, 1}});
  WriteMap(1, events);
  Enter(1, 1, 1);
  for (int32_t frame = 0; frame < 3; ++frame) {
    // Each character's UpdatedThisFrame flag is cleared before that frame's update pass.
    world_.Map().ForEachCharacter([](TLcfgCharacter& c) { c.UpdatedThisFrame = false; });
    world_.Map().ForEachCharacter([](TLcfgCharacter& c) { c.Update(); });
  }
  EXPECT_EQ(variables_[1], 3);
  EXPECT_EQ(variables_[2], 3);  // its own event's x
}

// FindCommand returns an entry for each listed code. It returns nullptr for the continuation code
// 20110 and for the unknown 99999.
TEST_F(ScripterTest, EveryCodeOfTheCommandSetIsInTheTable) {
  for (int32_t code : {1005, 10110, 10210, 10810, 11410, 12010, 12330, 13410, 20140, 23310}) {
    EXPECT_NE(FindCommand(code), nullptr) << code;
  }
  EXPECT_EQ(FindCommand(20110), nullptr);  // continuation lines do nothing on their own
  EXPECT_EQ(FindCommand(99999), nullptr);
}

}  // namespace
