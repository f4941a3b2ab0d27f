// Scripts no editor writes: lines that run out, indents and line indexes from damaged
// files or saves, ranges over every id, and loops that never end. Each must end, go
// on harmlessly or raise the interpreter's own message, in a bounded amount of work.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "files/LcfStream.h"
#include "interpreter/ScripterFixture.h"
#include "platform/Error.h"

namespace {


// The lines given, with no end line after them.
TLcfEventScriptList ScriptWithoutEnd(const std::vector<TLine>& lines) {
  TLcfEventScriptList script;
  for (const TLine& line : lines) script.AddLine(line.code, line.indent, line.text, line.params);
  return script;
}

class ScripterHostileTest : public ScripterFixture {
 protected:
  ScripterHostileTest() : ScripterFixture("scripter-hostile-game") {
    WriteMap(1);
    Enter(1, 0, 0);
  }
};

TEST_F(ScripterHostileTest, RunningPastTheLastLineEndsTheScript) {
  struct TCase {
    const char* what;
    std::vector<TLine> lines;
  };
  const TCase cases[] = {
      {"no end line", {AddVar(1, 1)}},
      {"a false branch with nothing after its block", {AddVar(1, 1), {scConditionalBranch, 3, "", {0, 9, 0}}, SetVar(2, 1, 4)}},
      {"a break with no loop end and no end line", {AddVar(1, 1), {scBreakLoop}, SetVar(2, 1)}},
      {"an else whose block is skipped to nowhere", {AddVar(1, 1), {scElseBranch, 2, "", {}}, SetVar(2, 1, 3)}},
      {"a comment as the last line", {AddVar(1, 1), {scComment, 0, "note"}}},
      {"a choice branch not chosen", {AddVar(1, 1), {scChoiceBranch, 1, "", {3}}, SetVar(2, 1, 2)}},
  };
  for (const TCase& c : cases) {
    variables_[1] = variables_[2] = 0;
    main_.Start(ScriptWithoutEnd(c.lines), 0);
    for (int i = 0; i < 20 && main_.IsRunning(); ++i) main_.Step();
    EXPECT_FALSE(main_.IsRunning()) << c.what;
    EXPECT_EQ(variables_[1], 1) << c.what;
    EXPECT_EQ(variables_[2], 0) << c.what;

    // A parallel script starts over: once per frame.
    variables_[1] = 0;
    TLcfgRegularScripter parallel(context_);
    parallel.Start(ScriptWithoutEnd(c.lines), 0);
    for (int frame = 0; frame < 3; ++frame) parallel.RunParallel();
    EXPECT_EQ(variables_[1], 3) << c.what;
    EXPECT_TRUE(parallel.IsRunning()) << c.what;
  }
}

TEST_F(ScripterHostileTest, AnEmptyScriptEndsAtOnceOrWaitsForTheNextFrame) {
  main_.Start(TLcfEventScriptList(), 0);
  EXPECT_TRUE(main_.Step());
  EXPECT_FALSE(main_.IsRunning());
  TLcfgRegularScripter parallel(context_);
  parallel.Start(TLcfEventScriptList(), 0);
  parallel.RunParallel();
  parallel.RunParallel();
  EXPECT_TRUE(parallel.IsRunning());
  EXPECT_EQ(parallel.TopFrame().LineIndex, 0);
}

TEST_F(ScripterHostileTest, ALineIndexOutsideTheScriptEndsItAndALoadedOneIsClamped) {
  world_.Party().MapSaveCount = world_.Map().File().SaveCount;
  for (int32_t index : {kMin, -1, 3, 4, kMax}) {
    main_.Start(Script({AddVar(1, 1), AddVar(1, 1)}), 0);
    main_.TopFrame().LineIndex = index;
    EXPECT_TRUE(main_.Step()) << index;
    EXPECT_FALSE(main_.IsRunning()) << index;

    main_.Start(Script({AddVar(1, 1), AddVar(1, 1)}), 0);
    main_.TopFrame().LineIndex = index;
    TMemoryStream bytes;
    main_.SaveToStream(bytes);
    bytes.SetPosition(0);
    TLcfgScripter loaded(context_);
    loaded.LoadFromStream(bytes);
    ASSERT_TRUE(loaded.IsRunning());
    EXPECT_GE(loaded.TopFrame().LineIndex, 0) << index;
    EXPECT_LE(loaded.TopFrame().LineIndex, 3) << index;
  }
}

TEST_F(ScripterHostileTest, IndentsBeyondAnyScriptAreReadErrorsAndNeverIndexPastTheBranches) {
  for (int32_t indent : {kMaxScriptIndent, kMaxScriptIndent + 1, kMax}) {
    TLcfEventScriptList script;
    script.AddLine(scChoiceBranch, indent, "", {0});
    TMemoryStream bytes;
    script.EncodeScript(bytes);
    bytes.SetPosition(0);
    TLcfEventScriptList read;
    if (indent <= kMaxScriptIndent) {
      EXPECT_NO_THROW(read.ParseScript(bytes));
      continue;
    }
    try {
      read.ParseScript(bytes);
      ADD_FAILURE() << indent;
    } catch (const ELcfReadError& e) {
      EXPECT_STREQ(e.what(), kUnreadableFileMessage);
    }
  }
  // A line made in memory never went through the reader: the branch entries still stop
  // at the deepest indent a script can hold.
  main_.Start(Script({}), 0);
  TLcfEventScriptLine line;
  line.Code = scChoiceBranch;
  line.Indent = kMax;
  line.SetParamCount(1);
  ChoiceBranch(main_, line);
  ConditionalBranch(main_, line);
  ElseBranch(main_, line);
  EXPECT_EQ(main_.TopFrame().BranchCount, kMaxScriptIndent + 1);
  EXPECT_EQ(main_.TopFrame().Branches.ByteSize(), kMaxScriptIndent + 1);
}

TEST_F(ScripterHostileTest, RangesOfIdsVisitOnlyTheIdsThatCanExist) {
  const auto start = std::chrono::steady_clock::now();
  Run({{scSwitch, 1, kMin, kMax, 0}, {scVariable, 1, kMin, kMax, 0, 0, 4}, {scSwitch, 1, 50, 40, 0}});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  const auto lowestAndHighest = [](const auto& store) {
    const auto [lowest, highest] = std::minmax_element(
        store.begin(), store.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return std::pair{lowest->first, highest->first};
  };
  EXPECT_EQ(switches_.size(), static_cast<size_t>(kHighestSwitchId));
  EXPECT_EQ(lowestAndHighest(switches_), std::pair(1, kHighestSwitchId));
  EXPECT_EQ(lowestAndHighest(variables_), std::pair(1, kHighestVariableId));
  EXPECT_EQ(variables_[kHighestVariableId], 4);
}

// A first id above the last, the two as far apart as 32 bits allow: their difference
// does not fit in 32 bits (a fuzzed script found it). Nothing is visited and the range
// costs the frame nothing beyond its step.
TEST_F(ScripterHostileTest, ARangeBackwardsAcrossThe32BitSpanChangesNothing) {
  variables_[1] = 7;
  for (const TLine& line : {TLine{scSwitch, 1, kMax, kMin, 0}, TLine{scVariable, 1, kMax, kMin, 0, 0, 4},
                            TLine{scVariable, 1, kMax, -kMax, 1, 0, 4}}) {
    main_.Start(ScriptWithoutEnd({line}), 0);
    context_.work.units = 0;
    main_.Step();
    EXPECT_LE(context_.work.units, 1);  // the step's own unit
  }
  EXPECT_TRUE(switches_.empty());
  EXPECT_EQ(variables_.size(), 1u);
  EXPECT_EQ(variables_[1], 7);
}

TEST_F(ScripterHostileTest, ScriptsThatNeverStopGiveUpTheFrame) {
  for (const std::vector<TLine>& forever :
       {std::vector<TLine>{{scLabel, 1}, AddVar(1, 1), {scJumpToLabel, 1}},
        std::vector<TLine>{{scLoop}, AddVar(1, 1), {scEndOfLoop}},
        std::vector<TLine>{{scLoop}, AddVar(1, 1), {scBreakLoop}, {scEndOfLoop}, {scJumpToLabel, 1}, {scLabel, 1}, {scJumpToLabel, 1}}}) {
    variables_[1] = 0;
    main_.Start(Script(forever), 0);
    Frames(2);
    EXPECT_TRUE(main_.IsRunning());
    EXPECT_GT(variables_[1], 0);
    EXPECT_LE(variables_[1], 2 * TLcfgBaseScripter::kMaxStepsPerFrame);

    TLcfgRegularScripter parallel(context_);
    parallel.Start(Script(forever), 0);
    parallel.RunParallel();
    EXPECT_TRUE(parallel.IsRunning());
  }
}

TEST_F(ScripterHostileTest, ALongLineRunOverAndOverCostsNoMoreThanAShortOne) {
  // A loop around a comment of four megabytes: the line is read in place, not copied on
  // each of the frame's ten thousand steps.
  const std::string note(4 << 20, 'n');
  main_.Start(Script({{scLoop}, {scComment, 0, note}, AddVar(1, 1), {scEndOfLoop}}), 0);
  const auto start = std::chrono::steady_clock::now();
  Frames(2);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(variables_[1], 2 * (TLcfgBaseScripter::kMaxStepsPerFrame / 3));  // three lines a turn
}

TEST_F(ScripterHostileTest, ExpensiveLinesInALoopEndTheFramesRunEarlyAndGoOnNextFrame) {
  dataBase_.CommonEvents.GetOrCreate(1).Script = Script({{scComment, 0, std::string(100000, 'c')}});
  struct TCase {
    const char* what;
    TLine expensive;
  };
  const TCase cases[] = {
      {"a range over every switch", {scSwitch, 1, 1, kHighestSwitchId, 2}},
      {"a range over every variable", {scVariable, 1, kMin, kMax, 1, 0, 1}},
      {"a call copying a long script", {scCallCommonEvent, 1}},
  };
  for (const TCase& c : cases) {
    for (bool parallel : {false, true}) {
      variables_[1] = 0;
      TLcfgRegularScripter background(context_);
      const TLcfEventScriptList script = Script({{scLoop}, c.expensive, AddVar(1, 1), {scEndOfLoop}});
      auto frame = [&] {
        ++world_.FrameCounter;
        parallel ? background.RunParallel() : main_.RunMain();
      };
      parallel ? background.Start(script, 0) : main_.Start(script, 0);
      frame();
      const int32_t afterOne = variables_[1];
      EXPECT_GT(afterOne, 0) << c.what;
      EXPECT_LT(afterOne, 100) << c.what;
      frame();
      EXPECT_GT(variables_[1], afterOne) << c.what;
    }
  }
}

TEST_F(ScripterHostileTest, RunsRepeatedWithinOneFrameShareTheFramesWork) {
  // As when every teleport of a frame lets the events update again: the interpreters
  // of a game share one frame's work, however often they are run in it.
  const TLcfEventScriptList forever = Script({{scLoop}, AddVar(1, 1), {scEndOfLoop}});
  TLcfgRegularScripter first(context_), second(context_);
  first.Start(forever, 0);
  second.Start(forever, 0);
  ++world_.FrameCounter;
  for (int run = 0; run < 100; ++run) {
    first.RunParallel();
    second.RunParallel();
  }
  const int32_t inOneFrame = variables_[1];
  EXPECT_GT(inOneFrame, TLcfgBaseScripter::kMaxStepsPerFrame / 2);
  EXPECT_LE(inOneFrame, TLcfgBaseScripter::kMaxWorkPerFrame / 2);
  ++world_.FrameCounter;
  first.RunParallel();
  EXPECT_GT(variables_[1], inOneFrame);
}

}  // namespace
