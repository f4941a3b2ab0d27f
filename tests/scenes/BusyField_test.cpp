// A crowded map as the field plays it: thousands of parallel events and walkers, every
// parallel script running every frame, and a runaway script among them held to the
// frame's limits. The limits are checked by counting the lines and the costly work of
// each frame, never by timing.
#include "scenes/LS_Field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "files/LD_Map.h"
#include "interpreter/ScripterFixture.h"
#include "scenes/HeadlessRuntime.h"
#include "support/SaveFixture.h"

namespace {

constexpr int32_t kParallelEvents = 2000;
constexpr int32_t kWalkers = 2000;
constexpr int32_t kSide = 100;
constexpr int32_t kFrames = 100;
// The runaway script's own event and variable, and the common event it calls.
constexpr int32_t kRunawayEvent = kParallelEvents + kWalkers + 1;
constexpr int32_t kRunawayVariable = kParallelEvents + 1;
constexpr int32_t kDepthVariable = kParallelEvents + 2;
constexpr int32_t kChainEvent = 1;

class BusyFieldTest : public testing::Test, protected THeadlessRuntime {
 protected:
  BusyFieldTest() : THeadlessRuntime(UniqueTestFolder("busy-field"), {}, false), gameFolder(assets.GameFolder()) {
    dataBase.TileSets.GetOrCreate(1);
  }
  ~BusyFieldTest() override {
    std::error_code ec;
    std::filesystem::remove_all(gameFolder, ec);
  }

  // Parallel event n (from 1) adds 1 to variable n; the walkers wander at random; a
  // runaway parallel script comes last when given.
  void Enter(const std::vector<TLine>& runaway = {}) {
    TLcfEvent events;
    for (int32_t n = 1; n <= kParallelEvents; ++n) {
      TLcfEventPageItem& page = Page(events, n, (n - 1) % kSide, (n - 1) / kSide);
      page.Trigger = ptParallel;
      page.Layer = 0;
      page.Script = Script({AddVar(n, 1)});
    }
    for (int32_t n = 1; n <= kWalkers; ++n) {
      const int32_t at = kParallelEvents + n - 1;
      TLcfEventPageItem& page = Page(events, kParallelEvents + n, at % kSide, at / kSide);
      page.MoveType = pmRandom;
      page.MoveFrequency = 3 + n % 4;
    }
    if (!runaway.empty()) {
      TLcfEventPageItem& page = Page(events, kRunawayEvent, 0, kSide - 1);
      page.Trigger = ptParallel;
      page.Script = Script(runaway);
    }
    TLcfMap map;
    map.SetSize(kSide, kSide);
    map.ChipSetId = 1;
    map.Events.Assign(events);
    map.SaveToFile(std::filesystem::path(gameFolder) / MapFileName(1));
    field.reset();
    play = std::make_unique<TPlayState>(context, assets, gameFolder);
    field = std::make_unique<TLcfFieldScene>(context, *play);
    play->reportScriptLimit = [this](const std::string&) { ++reports; };
    field->MoveParty(1, kSide / 2, kSide - 2);  // the events run once as the party arrives
    for (int32_t n = 1; n <= kParallelEvents; ++n) atEntry[n] = system.GetVariable(n);
  }

  // One frame of the field, with the lines and the costly work its scripts did.
  TScriptWork Frame() {
    field->RunFrame();
    return play->Scripts().work;
  }

  // Every parallel event ran once in each of the frames played.
  void ExpectEveryParallelEventRan(int32_t frames) {
    int32_t short_ = 0;
    for (int32_t n = 1; n <= kParallelEvents; ++n) short_ += system.GetVariable(n) - atEntry[n] != frames ? 1 : 0;
    EXPECT_EQ(short_, 0) << "parallel events that missed frames";
  }

  std::string gameFolder;
  std::unique_ptr<TPlayState> play;  // outlives the field
  std::unique_ptr<TLcfFieldScene> field;
  int32_t reports = 0;
  std::array<int32_t, kParallelEvents + 1> atEntry{};
};

TEST_F(BusyFieldTest, EveryParallelEventAmongThousandsRunsEveryFrame) {
  Enter();
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    const TScriptWork work = Frame();
    // Each script adds and comes round to its start: two lines, and nothing costly.
    EXPECT_EQ(work.lines, 2 * kParallelEvents);
    EXPECT_EQ(work.units, 0);
  }
  ExpectEveryParallelEventRan(kFrames);
  EXPECT_EQ(reports, 0);
}

struct TRunawayCase {
  const char* name;
  std::vector<TLine> runaway;
  bool costly;  // the run is cut by the limit of costly work, not by its own steps
};
void PrintTo(const TRunawayCase& c, std::ostream* out) { *out << c.name; }

// One test for each runaway, so that the long cases run side by side.
class ARunawayScript : public BusyFieldTest, public testing::WithParamInterface<TRunawayCase> {};

TEST_P(ARunawayScript, CannotTakeMoreThanTheFramesLimits) {
  // Copied at every call: the call chain's copies are costly work.
  dataBase.CommonEvents.GetOrCreate(kChainEvent).Script =
      Script({AddVar(kDepthVariable, 1), {scComment, 0, std::string(20000, 'c')},
              {scConditionalBranch, 0, "", {1, kDepthVariable, 0, TLcfgBaseScripter::kMaxFrames, 4, 0}},
              {scCallCommonEvent, 1, "", {kChainEvent}}, {10, 1, ""}, {22011, 0, ""}});
  // The most costly work one line adds: a range over every switch and the page checks
  // after it, or the copy of the chain's script.
  const int64_t kLongestLine = 2 * kHighestSwitchId + kParallelEvents + kWalkers + 1;
  const TRunawayCase& c = GetParam();
  Enter(c.runaway);
  int32_t deepest = 0;
  for (int32_t frame = 0; frame < kFrames; ++frame) {
    const TScriptWork work = Frame();
    // The ordinary scripts' two lines each, and the runaway's own steps at most.
    EXPECT_LE(work.lines, 2 * kParallelEvents + TLcfgBaseScripter::kMaxStepsPerFrame);
    EXPECT_LE(work.units, TLcfgBaseScripter::kMaxWorkPerFrame + kLongestLine);
    deepest = std::max(deepest, system.GetVariable(kDepthVariable));
  }
  ExpectEveryParallelEventRan(kFrames);
  // The runaway script went on from frame to frame: round its loop, or down the chain
  // to its deepest call and back.
  EXPECT_GT(system.GetVariable(kRunawayVariable), c.costly ? 1 : kFrames);
  if (c.runaway.back().code == scCallCommonEvent) {
    EXPECT_EQ(deepest, TLcfgBaseScripter::kMaxFrames);
  }
  EXPECT_EQ(reports, c.costly ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    BusyFieldTest, ARunawayScript,
    testing::Values(
        TRunawayCase{"AnEndlessLoopWithoutAWait", {{scLoop}, AddVar(kRunawayVariable, 1), {scEndOfLoop}}, false},
        TRunawayCase{"ARangeOverEveryId",
                     {{scLoop}, {scSwitch, 1, 1, kHighestSwitchId, 0}, AddVar(kRunawayVariable, 1), {scEndOfLoop}},
                     true},
        TRunawayCase{"ACallChainToTheLimit",
                     {SetVar(kDepthVariable, 0), AddVar(kRunawayVariable, 1), {scCallCommonEvent, kChainEvent}},
                     true}),
    [](const testing::TestParamInfo<TRunawayCase>& info) { return std::string(info.param.name); });

}  // namespace
