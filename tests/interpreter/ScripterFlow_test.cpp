// Flow control: every kind of condition, nested branches and else lines, loops and
// breaks, labels, calls and the frame limit, ends, erasing an event, comments, waits
// counted in frames and key input.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interpreter/ScripterFixture.h"
#include "party/LGD_PartyInfo.h"
#include "platform/Error.h"
#include "platform/Keys.h"

namespace {


// A line at an indent (the braces of `{code, {}, indent}` would read as parameters).
TLine Line(int32_t code, int32_t indent, std::vector<int32_t> params = {}) { return {code, indent, "", std::move(params)}; }
// A close line at `indent`, the depth of the block it ends; its parameters stay empty, so only the
// code and indent matter.
TLine Close(int32_t indent) { return Line(kCloseBlock, indent); }

// Each test starts on map 1, written into its own folder, with two events and the party at (0, 0),
// and with party_ wired into the context so that gold, items, timers and members can be asked
// about.
class ScripterFlowTest : public ScripterFixture {
 protected:
  ScripterFlowTest() : ScripterFixture("scripter-flow-game") {
    // Three heroes, so that hero 2 exists for the party and name conditions.
    dataBase_.Heroes.Resize(3);
    // The name that the "hero's name" cases compare with the line's text.
    dataBase_.Heroes.Find(2)->Name = "Ann";
    TLcfEvent events;
    // Event 1 stands at (2, 1), facing down as Page leaves it, which the facing cases rely on.
    Page(events, 1, 2, 1).Script = Script({SetVar(1, 7)});
    // Event 2 at (5, 3) writes into variable 2 a value read from its own event; when the calls
    // test runs this page, it reads 5, the event's x.
    Page(events, 2, 5, 3).Script = Script({{scVariable, 0, 2, 0, 0, 6, kTargetThisEvent, 1}});
    WriteMap(1, events);
    Enter(1, 0, 0);
    // party_ is built before the constructor body runs, so the pointer is valid here; without it,
    // the party conditions have no state to read.
    context_.hooks.party = &party_;
  }

  // Variable 1 becomes 1 when the condition holds and 2 when it does not.
  static std::vector<TLine> Branch(std::vector<int32_t> condition, std::string text = {}) {
    // The text rides on the branch line itself, so a name condition can compare against it;
    // Close(0) ends the whole branch after the else block.
    return {{scConditionalBranch, 0, std::move(text), std::move(condition)},
            SetVar(1, 1, 1),
            Close(1),
            Line(scElseBranch, 0),
            SetVar(1, 2, 1),
            Close(1),
            Close(0)};
  }

  // Only the database is given; the other services stay empty.
  TLcfgPartyInfo party_{TPartyInfoServices{dataBase_, {}, {}, {}}};
};

TEST_F(ScripterFlowTest, EveryKindOfConditionAnswers) {
  struct TCase {
    const char* what;
    std::vector<int32_t> condition;
    bool holds;
    std::string text = {};
  };
  switches_[3] = true;
  variables_[5] = 10;
  variables_[6] = 10;
  // SetTimer index 0 is what condition kind 2 reads ("timer 1") and index 1 is what kind 10 reads
  // ("timer 2"): {2, 30, 0} holds because timer 1 is 30, and {10, 5, 1} holds because timer 2 is
  // at most 5.
  party_.SetTimer(0, 30);
  party_.SetTimer(1, 5);
  party_.GainGold(500);
  party_.AddItem(7, 1);
  party_.AddMember(2);
  // The walker facing right and riding the ship answer the kind 6 and kind 7 cases.
  world_.Party().Facing = dirRight;
  world_.Party().InVehicle = 1;
  world_.Party().Vehicle = vkShip;
  bool musicPlayedOnce = true;
  // The hook is captured by reference and answers true, so kind 9 holds here.
  context_.hooks.musicLooped = [&] { return musicPlayedOnce; };
  // The first parameter picks the kind. For variables it is {1, id, 0 for a constant or 1 for a
  // variable, operand, comparison}, so {1, 5, 0, 11, 2} tests variable 5 (10) <= 11 and holds. A
  // comparison of 6 falls outside 0 to 5 and answers false.
  const TCase cases[] = {
      {"switch on", {0, 3, 0}, true},
      {"switch off", {0, 3, 1}, false},
      {"other switch on", {0, 4, 0}, false},
      {"variable = constant", {1, 5, 0, 10, 0}, true},
      {"variable >= constant", {1, 5, 0, 11, 1}, false},
      {"variable <= constant", {1, 5, 0, 11, 2}, true},
      {"variable > constant", {1, 5, 0, 9, 3}, true},
      {"variable < constant", {1, 5, 0, 10, 4}, false},
      {"variable != constant", {1, 5, 0, 10, 5}, false},
      {"variable = variable", {1, 5, 1, 6, 0}, true},
      {"no such comparison", {1, 5, 0, 10, 6}, false},
      {"timer 1 at least", {2, 30, 0}, true},
      {"timer 1 at least, more", {2, 31, 0}, false},
      {"timer 1 at most", {2, 29, 1}, false},
      {"gold at least", {3, 500, 0}, true},
      {"gold at least, more", {3, 501, 0}, false},
      {"gold at most", {3, 500, 1}, true},
      {"gold at most, less", {3, 499, 1}, false},
      {"item held", {4, 7, 0}, true},
      {"item not held", {4, 7, 1}, false},
      {"other item held", {4, 8, 0}, false},
      {"hero in the party", {5, 2, 0}, true},
      {"other hero in the party", {5, 1, 0}, false},
      {"hero's name", {5, 2, 1}, true, "Ann"},
      {"hero's other name", {5, 2, 1}, false, "Bob"},
      {"hero's level (no hero state yet)", {5, 2, 2, 1}, false},
      {"hero's unknown question", {5, 2, 9, 1}, false},
      {"walker faces right", {6, kTargetPartyWalker, 1}, true},
      {"walker faces down", {6, kTargetPartyWalker, 2}, false},
      {"no such facing", {6, kTargetPartyWalker, 5}, false},
      {"event 1 faces down", {6, 1, 2}, true},
      {"rides the ship", {7, 1}, true},
      {"rides the boat", {7, 0}, false},
      {"started by action", {8}, true},
      {"music played once", {9}, true},
      {"timer 2 at most", {10, 5, 1}, true},
      {"timer 2 at least", {10, 6, 0}, false},
      {"no such kind", {11}, false},
      {"negative kind", {-1}, false},
  };
  for (const TCase& c : cases) {
    // Reset first, so a case where neither block ran would show 0 and fail either way.
    variables_[1] = 0;
    main_.Start(Script(Branch(c.condition, c.text)), 0);
    // Only this loop marks the frame as started by the action key, which makes kind 8 hold; Run
    // later leaves the mark unset.
    main_.TopFrame().StartedByAction = 1;
    for (int i = 0; i < 100 && main_.IsRunning(); ++i) main_.Step();
    EXPECT_EQ(variables_[1], c.holds ? 1 : 2) << c.what;
  }
  // The hook of the music system unset, the frame not started by the action key.
  context_.hooks.musicLooped = TScripterHooks{}.musicLooped;
  for (const std::vector<int32_t>& condition : {std::vector<int32_t>{9}, std::vector<int32_t>{8}}) {
    Run(Branch(condition));
    EXPECT_EQ(variables_[1], 2) << condition[0];
  }
}

TEST_F(ScripterFlowTest, FacingOfTheScriptsOwnEventAndOfAMissingOne) {
  // Started for event 1, so "this event" is event 1, which faces down and sets variable 1 to 1.
  main_.Start(Script(Branch({6, kTargetThisEvent, 2})), 1);
  while (main_.IsRunning()) main_.Step();
  EXPECT_EQ(variables_[1], 1);
  try {
    // Event 9 does not exist, so the facing query raises; ADD_FAILURE is reached only when nothing
    // is thrown.
    Run(Branch({6, 9, 2}));
    ADD_FAILURE();
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), kMissingEventMessage);
  }
}

// Switch 1 picks the outer block and switch 2 the inner one. With {true, false}, the inner else
// sets variable 1 to 2 and the AddVar after the inner branch gives variable 2 the value 1; with
// the outer switch off, only the outer else runs, so variable 2 stays 0.
TEST_F(ScripterFlowTest, NestedBranchesRunOnlyTheBlocksTheirConditionsChose) {
  const std::vector<TLine> script = {
      Line(scConditionalBranch, 0, {0, 1, 0}),
      Line(scConditionalBranch, 1, {0, 2, 0}),
      SetVar(1, 1, 2),
      Close(2),
      Line(scElseBranch, 1),
      SetVar(1, 2, 2),
      Close(2),
      Close(1),
      AddVar(2, 1, 1),
      Close(1),
      Line(scElseBranch, 0),
      SetVar(1, 3, 1),
      Close(1),
      Close(0),
  };
  struct TCase {
    bool first, second;
    int32_t var1, var2;
  };
  for (const TCase& c : {TCase{true, true, 1, 1}, TCase{true, false, 2, 1}, TCase{false, true, 3, 0},
                         TCase{false, false, 3, 0}}) {
    switches_[1] = c.first;
    switches_[2] = c.second;
    variables_[1] = variables_[2] = 0;
    Run(script);
    EXPECT_EQ(variables_[1], c.var1) << c.first << c.second;
    EXPECT_EQ(variables_[2], c.var2) << c.first << c.second;
  }
}

TEST_F(ScripterFlowTest, AnElseLineReachedAfterItsBlockRanIsSkipped) {
  // The branch entry of indent 0 is 255 after a taken block: a second else is skipped,
  // and an else with no branch before it (entry 0) too.
  Run({Line(scConditionalBranch, 0, {0, 9, 1}), AddVar(1, 1, 1), Close(0),
       Line(scElseBranch, 0), AddVar(1, 10, 1), Close(0),
       Line(scElseBranch, 0), AddVar(1, 100, 1), Close(0)});
  // Switch 9 was never set, so "switch 9 off" holds; only the first block adds its 1, and both
  // else blocks are skipped.
  EXPECT_EQ(variables_[1], 1);
  Run({Line(scElseBranch, 2), AddVar(2, 1, 3), Close(2)});
  EXPECT_EQ(variables_[2], 0);
}

// Blocks are read by indent: whichever line the player does not run closes a branch.
TEST_F(ScripterFlowTest, ABranchClosedByAnyUnlistedLineRunsTheSame) {
  // Three different codes at the closing indents all give the same result, because only the
  // indents mark where the blocks end.
  for (int32_t closer : {kCloseBlock, 22011, 9999}) {
    for (bool holds : {true, false}) {
      switches_[1] = holds;
      variables_[1] = variables_[2] = 0;
      Run({Line(scConditionalBranch, 0, {0, 1, 0}), SetVar(1, 1, 1), Line(closer, 1), Line(scElseBranch, 0),
           SetVar(1, 2, 1), Line(closer, 1), Line(closer, 0), AddVar(2, 1, 0)});
      EXPECT_EQ(variables_[1], holds ? 1 : 2) << closer;
      EXPECT_EQ(variables_[2], 1) << closer;
    }
  }
}

TEST_F(ScripterFlowTest, LoopsRepeatUntilABreak) {
  // Variable 1 rises 1, 2, 3; at 3 the test "variable 1 >= 3" holds, and the break leaves past the
  // end of the loop to set variable 2.
  Run({Line(scLoop, 0),
       AddVar(1, 1, 1),
       Line(scConditionalBranch, 1, {1, 1, 0, 3, 1}),
       Line(scBreakLoop, 2),
       Close(2),
       Close(1),
       Close(1),
       Line(scEndOfLoop, 0),
       SetVar(2, 1)});
  EXPECT_EQ(variables_[1], 3);
  EXPECT_EQ(variables_[2], 1);
}

TEST_F(ScripterFlowTest, ABreakStopsAtTheFirstLoopEndAfterItEvenANestedOnes) {
  // The break finds the inner loop's end first, so the inner body never runs. The jump to label 1
  // is what finally leaves the outer loop.
  Run({Line(scLoop, 0),
       Line(scBreakLoop, 1),
       Line(scLoop, 1),
       AddVar(2, 1, 2),
       Line(scEndOfLoop, 1),
       SetVar(3, 1, 1),  // the break lands here, still inside the outer loop
       Line(scJumpToLabel, 1, {1}),
       Line(scEndOfLoop, 0),
       Line(scLabel, 0, {1}),
       SetVar(4, 1)});
  EXPECT_EQ(variables_[2], 0);
  EXPECT_EQ(variables_[3], 1);
  EXPECT_EQ(variables_[4], 1);
}

TEST_F(ScripterFlowTest, LoopLinesWithoutPartnersGoOnOrEnd) {
  struct TCase {
    const char* what;
    std::vector<TLine> script;
    int32_t var1;
  };
  const TCase cases[] = {
      {"an end of loop without a loop goes on", {Line(scEndOfLoop, 0), SetVar(1, 1)}, 1},
      {"an end of loop of another indent goes on", {Line(scLoop, 1), Line(scEndOfLoop, 0), SetVar(1, 1)}, 1},
      {"a break outside a loop stops at the end line", {Line(scBreakLoop, 0), SetVar(1, 1)}, 0},
  };
  for (const TCase& c : cases) {
    variables_[1] = 0;
    // At most 1000 steps, so a case that looped for ever would fail on IsRunning instead of
    // hanging the test.
    Run(c.script, 1000);
    EXPECT_EQ(variables_[1], c.var1) << c.what;
    EXPECT_FALSE(main_.IsRunning()) << c.what;
  }
}

TEST_F(ScripterFlowTest, JumpsGoToTheFirstLabelFromTheTop) {
  // Trace: the first jump skips SetVar(1, 9); variable 2 becomes 1 and the branch fails. The jump
  // back finds the first label 5, so variable 2 becomes 2, and the branch now jumps to 6, skipping
  // AddVar(2, 10). Label 7 is missing, so the run goes on and adds to variable 3.
  Run({Line(scJumpToLabel, 0, {5}),
       SetVar(1, 9),
       Line(scLabel, 0, {5}),
       AddVar(2, 1),
       Line(scConditionalBranch, 0, {1, 2, 0, 2, 1}),  // variable 2 >= 2
       Line(scJumpToLabel, 1, {6}),
       Close(0),
       Line(scJumpToLabel, 0, {5}),  // back up: the first label 5 again
       Line(scLabel, 0, {5}),
       AddVar(2, 10),
       Line(scLabel, 0, {6}),
       Line(scJumpToLabel, 0, {7}),  // no label 7: goes on
       AddVar(3, 1)});
  EXPECT_EQ(variables_[1], 0);
  EXPECT_EQ(variables_[2], 2);
  EXPECT_EQ(variables_[3], 1);
}

TEST_F(ScripterFlowTest, CallsRunCommonEventsAndEventPagesThenReturn) {
  // The common event adds 5 and then ends early, so its AddVar of 100 never runs.
  dataBase_.CommonEvents.GetOrCreate(1).Script =
      Script({AddVar(1, 5), {scEndEventProcessing}, AddVar(1, 100)});  // ends early: back to the caller
  variables_[8] = 2;
  variables_[9] = 1;
  // Variable 1 reaches 11: 5 from each of the two common-event calls, plus the final 1. The kind 2
  // call takes the event and page from variables 8 and 9 (event 2, page 1). The kThisEvent call
  // also runs event 2, because the script was started for event 2.
  main_.Start(Script({{scCallCommonEvent, 1},
                      {scCallEvent, 0, 1},
                      {scCallEvent, 1, 2, 1},
                      SetVar(2, 0),
                      {scCallEvent, 2, 8, 9},
                      {scCallEvent, 1, kTargetThisEvent, 1},
                      {scCallEvent, 7, 1},  // no such kind of call
                      AddVar(1, 1)}),
              2);
  while (main_.IsRunning()) main_.Step();
  EXPECT_EQ(variables_[1], 11);
  EXPECT_EQ(variables_[2], 5);  // page 1 of event 2 read its own event's x
}

TEST_F(ScripterFlowTest, CallsOfWhatDoesNotExistRaiseTheirMessages) {
  dataBase_.CommonEvents.GetOrCreate(1);
  struct TCase {
    TLine call;
    const char* message;
  };
  // A common event 4, an event 9 and a page 2 of event 1 are all missing; Run starts its script
  // for event 0, so "this event" names nothing.
  const TCase cases[] = {
      {{scCallCommonEvent, 4}, kMissingCommonEventMessage},
      {{scCallEvent, 0, 4}, kMissingCommonEventMessage},
      {{scCallEvent, 1, 9, 1}, kMissingEventMessage},
      {{scCallEvent, 1, 1, 2}, kMissingEventPageMessage},
      {{scCallEvent, 1, kTargetThisEvent, 1}, kMissingEventMessage},  // a frame of no event
  };
  for (const TCase& c : cases) {
    try {
      Run({c.call});
      ADD_FAILURE() << c.message;
    } catch (const EGameError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(ScripterFlowTest, ACommonEventCallingItselfStopsAtTheFrameLimit) {
  // Common event 1 calls itself, so every frame pushes one more call until the limit is passed.
  dataBase_.CommonEvents.GetOrCreate(1).Script = Script({{scCallCommonEvent, 1}});
  for (const TLine& call : {TLine{scCallCommonEvent, 1}, TLine{scCallEvent, 0, 1}}) {
    main_.Start(Script({call}), 0);
    try {
      Frames(1);
      ADD_FAILURE();
    } catch (const EGameError& e) {
      EXPECT_STREQ(e.what(), kCallStackOverflowMessage);
    }
    // One frame past kMaxFrames is on the stack when the error is raised.
    EXPECT_EQ(main_.Frames.Count(), TLcfgBaseScripter::kMaxFrames + 1);
  }
}

TEST_F(ScripterFlowTest, EndEventProcessingEndsTheScript) {
  Run({AddVar(1, 1), {scEndEventProcessing}, AddVar(1, 1)});
  EXPECT_EQ(variables_[1], 1);
  EXPECT_FALSE(main_.IsRunning());
}

TEST_F(ScripterFlowTest, EraseEventHidesTheScriptsOwnEventOnly) {
  // Started for event 2, so only event 2 is erased, and the script keeps running afterwards.
  main_.Start(Script({{scEraseEvent}, SetVar(1, 1)}), 2);
  Frames(1);
  EXPECT_FALSE(Event(2).Active);
  EXPECT_TRUE(Event(1).Active);
  EXPECT_EQ(variables_[1], 1);  // the script goes on
  // Run starts its script for event 0, so erasing touches no event.
  Run({{scEraseEvent}, SetVar(3, 1)});  // a frame of no event
  EXPECT_TRUE(Event(1).Active);
  EXPECT_EQ(variables_[3], 1);
}

TEST_F(ScripterFlowTest, CommentsArePassedWithTheirContinuationLines) {
  main_.Start(Script({{scComment, 0, "a note"}, {scCommentLine, 0, "more"}, {scCommentLine, 0, "and more"},
                      SetVar(1, 1), {scCommentLine, 0, "alone"}, SetVar(2, 1)}),
              0);
  // A single step passes the comment and both continuation lines, landing on the SetVar at index
  // 3; the lone continuation line later is passed in the same way.
  main_.Step();
  EXPECT_EQ(main_.TopFrame().LineIndex, 3);
  while (main_.IsRunning()) main_.Step();
  EXPECT_EQ(variables_[1], 1);
  EXPECT_EQ(variables_[2], 1);
}

TEST_F(ScripterFlowTest, WaitsAreCountedInFramesAndLastOneFrameAtLeast) {
  struct TCase {
    int32_t tenths;
    int framesBeforeTheNextLine;
  };
  // One tenth is 6 frames, so 3 tenths wait 18 frames. Zero or negative tenths still wait one
  // frame before the next line runs.
  for (const TCase& c : {TCase{0, 1}, TCase{1, 6}, TCase{-5, 1}, TCase{3, 18}}) {
    variables_[1] = 0;
    main_.Start(Script({{scWait, c.tenths}, SetVar(1, 1)}), 0);
    Frames(c.framesBeforeTheNextLine);
    EXPECT_EQ(variables_[1], 0) << c.tenths;
    Frames(1);
    EXPECT_EQ(variables_[1], 1) << c.tenths;
  }
  main_.Start(Script({{scWait, std::numeric_limits<int32_t>::max()}}), 0);
  main_.Step();
  // The largest tenths give the largest frame count rather than a value that wrapped.
  EXPECT_EQ(main_.WaitFrames, std::numeric_limits<int32_t>::max());  // not wrapped to a negative
}

TEST_F(ScripterFlowTest, AWaitForAKeyHoldsUntilTheDecisionKey) {
  // A second parameter of 1 makes the wait last until a key is pressed; the frames with no key
  // held leave it waiting.
  main_.Start(Script({{scWait, 0, 1}, SetVar(1, 1)}), 0);
  HoldKeys({});
  Frames(3);
  EXPECT_TRUE(main_.WaitingForKeyPress);
  EXPECT_EQ(variables_[1], 0);
  HoldKeys({vk::Space});
  Frames(1);
  EXPECT_EQ(variables_[1], 1);
  EXPECT_FALSE(main_.IsRunning());
}

TEST_F(ScripterFlowTest, KeyInputWithoutWaitReadsTheHeldKeysByItsParameterCount) {
  struct TCase {
    const char* what;
    std::vector<int32_t> params;
    std::initializer_list<uint8_t> keys;
    int32_t code;
  };
  const TCase cases[] = {
      {"directions", {5, 0, 1, 0, 0}, {vk::Left}, 2},
      {"decision beats a direction", {5, 0, 1, 1, 0}, {vk::Left, vk::Space}, 5},
      {"cancel not accepted", {5, 0, 0, 1, 0}, {vk::Escape}, 0},
      {"ten: single keys, directions off", {5, 0, 1, 0, 0, 1, 0, 0, 0, 1}, {vk::Up}, 4},
      {"ten: a direction not asked for", {5, 0, 1, 0, 0, 1, 0, 0, 0, 1}, {vk::Left}, 0},
      {"fourteen: all four directions are the group", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {vk::Down}, 1},
      {"six: numbers", {5, 0, 0, 0, 0, 1}, {vk::Numpad(3)}, 13},
  };
  for (const TCase& c : cases) {
    // Polling twice makes the keys held but no longer new, which is the state these cases read.
    HoldKeys(c.keys);
    HoldKeys(c.keys);  // held, no longer new
    variables_[5] = -1;
    // Parameter 0 is the variable written (5). The number of parameters changes the meaning of the
    // flags after it: five, six, ten and fourteen give different layouts.
    TLine line{scKeyInput, c.params};
    Run({line});
    EXPECT_EQ(variables_[5], c.code) << c.what;
  }
  // The grouped directions of fourteen parameters leave the single flags clear.
  main_.Start(Script({{scKeyInput, 5, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, {scWait, 100}}), 0);
  main_.Step();
  EXPECT_TRUE(main_.KeyDirections);
  EXPECT_FALSE(main_.KeyDown || main_.KeyLeft || main_.KeyRight || main_.KeyUp);
}

TEST_F(ScripterFlowTest, KeyInputThatWaitsWritesZeroEachFrameAndMeasuresTheTime) {
  // Variable 5 gets the key code and variable 6 the time waited; the script holds on this line
  // until a key is pressed.
  main_.Start(Script({{scKeyInput, 5, 1, 0, 1, 0, 0, 0, 6, 1}, SetVar(1, 1)}), 0);
  HoldKeys({});
  for (int frame = 1; frame < 13; ++frame) {
    // Set to -1 before each frame, to show that each waiting frame writes 0 again.
    variables_[5] = -1;
    Frames(1);
    EXPECT_EQ(variables_[5], 0) << frame;
  }
  HoldKeys({vk::Space});
  Frames(1);
  EXPECT_EQ(variables_[5], 5);
  // The wait lasted 13 frames, and 13 / 6 in integer division gives 2 tenths.
  EXPECT_EQ(variables_[6], 13 / 6);  // frames waited, in tenths of a second
  EXPECT_EQ(variables_[1], 1);
  EXPECT_FALSE(main_.WaitingForKeyInput);
}

}  // namespace
