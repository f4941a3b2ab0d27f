// Map events at run time: page choice, starts by touch, action and automatic pages,
// wandering, and the common events' runners.

#include <map>

#include "files/LD_DataBase.h"
#include "platform/Error.h"
#include "world/LGD_Event.h"
#include "world/WorldFixture.h"

namespace {

using namespace fixture;

// Counts what the world asks of a parallel runner; saves its step count as chunk 1.
class CountingRunner : public TLcfgEventRunner {
 public:
  // Only field id 1 is bound, to Steps, so saving and loading a runner carries its step count
  // across and nothing else.
  void DescribeField(int32_t id, TCatalogVarData& var, bool) override {
    if (id == 1) var.SetInteger(&Steps, 0);
  }
  // Zeroing Steps here lets a test tell whether the world cleared the runner: a runner that was
  // cleared reads Steps 0 afterwards.
  void Clear() override {
    running_ = false;
    Steps = 0;
  }
  // Records each start, the event id passed and the script's line count, so tests can check the
  // runner was started once with the page's own script.
  void Start(const TLcfEventScriptList& script, int32_t eventId) override {
    running_ = true;
    ++Starts;
    LastEventId = eventId;
    LastLines = script.LineCount();
  }
  bool Running() const override { return running_; }
  // Each call counts one step, so tests compare Steps with the number of frames or parallel passes
  // they ran.
  void RunParallel() override { ++Steps; }

  int32_t Steps = 0;
  int32_t Starts = 0;
  int32_t LastEventId = -1;
  int32_t LastLines = 0;

 private:
  // Set by Start and dropped by Clear; Running reports it to the world.
  bool running_ = false;
};

class EventTest : public WorldTest {
 protected:
  EventTest() {
    // std::map's operator[] yields false or 0 for ids never set, so every switch is off and every
    // variable is zero until a test sets it.
    world_.hooks.getSwitch = [this](int32_t id) { return switches_[id]; };
    world_.hooks.getVariable = [this](int32_t id) { return variables_[id]; };
    world_.hooks.interpreterRunning = [this] { return interpreterRunning_; };
    MakeMap(6, 5, lkNone, 1, 1);
  }

  // A page of the event `id` in the map file; the map's events are made again by Load.
  TLcfEventPageItem& Page(int32_t id, int32_t x, int32_t y, int32_t number = 1) {
    // GetOrCreate returns the same page for a repeated id and number, so several Page calls with
    // the same arguments all edit one page.
    TLcfEventItem& event = events_.GetOrCreate(id);
    event.X = x;
    event.Y = y;
    TLcfEventPageItem& page = event.Pages.GetOrCreate(number);
    page.GraphicName = "Hero";
    page.MoveFrequency = 3;
    page.MoveSpeed = 3;
    page.GraphicDirection = dirDown;
    page.Layer = 1;
    return page;
  }
  // Gives a page a comment line followed by the end line: two lines, which the parallel test
  // checks as LastLines.
  static void GiveScript(TLcfEventPageItem& page) {
    page.Script.Clear();
    page.Script.AddLine(12410, 0, "comment");
    page.Script.AddLine(0, 0);
  }
  // Puts the events into the map and makes the run-time events.
  void Load() {
    // The run-time events are rebuilt from events_ only here, so edits to events_ after Load take
    // effect only after another Load.
    TLcfMap map;
    map.Assign(Map().File());
    map.Events.Assign(events_);
    Map().UseMap(map, tiles_);
  }
  TLcfgEventItem& Event(int32_t id) { return TLcfgEvent(Map()).ById(id); }

  TLcfEvent events_;
  std::map<int32_t, bool> switches_;
  std::map<int32_t, int32_t> variables_;
  bool interpreterRunning_ = false;
};

// Page 2 needs switch 1; page 3 needs switch 2 and variable 5 at 10 or more. Case (true, true, 9)
// stays on page 2 because 9 is below 10, and case (false, true, 11) reaches page 3 without switch
// 1, so the highest page that holds wins.
TEST_F(EventTest, HighestPageWhoseConditionsHoldIsActive) {
  Page(1, 3, 3, 1);
  Page(1, 3, 3, 2).Condition.Flags = TLcfEventCondition::kSwitchA;
  Page(1, 3, 3, 2).Condition.SwitchA = 1;
  TLcfEventCondition& third = Page(1, 3, 3, 3).Condition;
  third.Flags = TLcfEventCondition::kSwitchA | TLcfEventCondition::kVariable;
  third.SwitchA = 2;
  third.Variable = 5;
  third.VariableValue = 10;
  third.CompareOp = 1;
  Load();
  struct TCase {
    bool switch1, switch2;
    int32_t variable;
    int32_t page;
  };
  for (const TCase& c : {TCase{false, false, 0, 1}, TCase{true, false, 0, 2}, TCase{true, true, 9, 2},
                         TCase{true, true, 10, 3}, TCase{false, true, 11, 3}}) {
    switches_[1] = c.switch1;
    switches_[2] = c.switch2;
    variables_[5] = c.variable;
    // The hooks are read only when pages are chosen, so each case must refresh before checking
    // PageIndex.
    TLcfgEvent(Map()).RefreshPages();
    EXPECT_EQ(Event(1).PageIndex(), c.page) << c.switch1 << c.switch2 << " " << c.variable;
  }
}

// Until switch 1 is on, no page holds, so the event can be walked through and has no trigger;
// turning the switch on and calling SelectPage on this one event gives it a page and makes it
// solid.
TEST_F(EventTest, NoPageLeavesTheEventThroughAndWithoutTrigger) {
  TLcfEventPageItem& page = Page(1, 3, 3);
  page.Condition.Flags = TLcfEventCondition::kSwitchA;
  Load();
  TLcfgEventItem& event = Event(1);
  EXPECT_FALSE(event.HasPage());
  EXPECT_TRUE(event.Through);
  EXPECT_EQ(event.Trigger(), ptNone);
  switches_[1] = true;
  event.SelectPage();
  EXPECT_TRUE(event.HasPage());
  EXPECT_FALSE(event.Through);
}

// With no partyHasItem hook the item condition fails, and with no timerSeconds hook the timer
// reads 0, so event 2's condition holds. Once the hooks answer, item 1 is held, and the timer's 5
// seconds fail event 2's condition.
TEST_F(EventTest, ConditionsOfThePartyAnswerNoUntilThePartyExists) {
  Page(1, 3, 3).Condition.Flags = TLcfEventCondition::kItem;
  Page(2, 4, 3).Condition.Flags = TLcfEventCondition::kTimer1;  // 0 seconds left, at most 0
  Load();
  EXPECT_FALSE(Event(1).HasPage());
  EXPECT_TRUE(Event(2).HasPage());
  world_.hooks.partyHasItem = [](int32_t id) { return id == 1; };
  world_.hooks.timerSeconds = [](int32_t) { return 5; };
  TLcfgEvent(Map()).RefreshPages();
  EXPECT_TRUE(Event(1).HasPage());
  EXPECT_FALSE(Event(2).HasPage());
}

// Event 1's page gets no GiveScript, so it has no line to run and never requests a start; event 2
// has a script, so it requests a start and is paused.
TEST_F(EventTest, AutomaticPageWithOnlyTheEndLineNeverAsksToStart) {
  Page(1, 3, 3).Trigger = ptAutoStart;
  GiveScript(Page(2, 4, 3));
  Page(2, 4, 3).Trigger = ptAutoStart;
  Load();
  RunFrames(3);
  EXPECT_FALSE(Event(1).StartRequested);
  EXPECT_TRUE(Event(2).StartRequested);
  EXPECT_TRUE(Event(2).Paused);
  EXPECT_TRUE(TLcfgEvent(Map()).AnyStartRequested());
}

// The event stands at (2, 1), right of the hero at (1, 1). Animation 0 turns its facing left
// toward the hero, while types 2 and 5 keep facing down. Direction stays down in every case.
TEST_F(EventTest, ActionStartTurnsTheFacingTowardTheHeroButNotTheDirection) {
  struct TCase {
    uint8_t animation;
    uint8_t facing;
  };
  for (const TCase& c : {TCase{0, dirLeft}, TCase{2, dirDown}, TCase{5, dirDown}}) {
    events_.Clear();
    TLcfEventPageItem& page = Page(1, 2, 1);
    GiveScript(page);
    page.AnimationType = c.animation;
    Load();
    TLcfgEventItem& event = Event(1);
    // The argument true marks the start as an action start, checked through StartedByAction.
    event.Start(true);
    EXPECT_TRUE(event.StartRequested);
    EXPECT_TRUE(event.StartedByAction);
    EXPECT_EQ(event.Facing, c.facing) << int(c.animation);
    EXPECT_EQ(event.Direction, dirDown);
    // The direction is what the facing returns to when the script ends.
    event.UpdateFacing();
    // UpdateFacing brings animation type 0 back to its direction, down; for the other types the
    // facing is unchanged.
    EXPECT_EQ(event.Facing, c.animation == 0 ? uint8_t{dirDown} : c.facing);
  }
}

// Walls on all four sides of (3, 3) block every step, so the walker can only turn.
TEST_F(EventTest, BlockedRandomWalkerTurnsBackUntilItHasWaitedLongEnough) {
  TLcfEventPageItem& page = Page(1, 3, 3);
  page.MoveType = pmRandom;
  page.MoveFrequency = 8;  // no frequency wait
  for (int32_t x = 2; x <= 4; ++x) {
    SetLower(x, 2, kWall);
    SetLower(x, 4, kWall);
  }
  SetLower(2, 3, kWall);
  SetLower(4, 3, kWall);
  Load();
  nextRandom_ = 2;  // random(10) = 2: a right turn, from down to left
  TLcfgEventItem& event = Event(1);
  // For 60 frames the blocked walker keeps facing down while it waits.
  for (int32_t frame = 1; frame <= 60; ++frame) {
    RunFrames(1);
    ASSERT_EQ(event.Direction, dirDown) << frame;
    ASSERT_EQ(event.Facing, dirDown) << frame;
  }
  // 60 frames beyond the frequency wait: the turn stays and the wait starts over.
  RunFrames(1);
  EXPECT_EQ(event.Direction, dirLeft);
  EXPECT_EQ(event.Facing, dirLeft);
  EXPECT_EQ(event.WaitCount, 1);
  EXPECT_EQ(event.X, 3);
}

// Checks which state survives a change of page: the route position survives when the new page has
// the same route commands, and the parallel runner's steps survive only when the page stays the
// same.
TEST_F(EventTest, SamePageKeepsItsRoutePositionAndRunner) {
  world_.hooks.makeRunner = [] { return std::make_unique<CountingRunner>(); };
  TLcfEventPageItem& first = Page(1, 3, 3, 1);
  first.MoveType = pmRoute;
  first.MoveRoute.Commands = {{.Code = 1}, {.Code = 3}};
  TLcfEventPageItem& second = Page(1, 3, 3, 2);
  second.Condition.Flags = TLcfEventCondition::kSwitchA;
  second.MoveType = pmRoute;
  second.MoveRoute.Commands = {{.Code = 1}, {.Code = 3}};
  TLcfEventPageItem& third = Page(1, 3, 3, 3);
  third.Condition.Flags = TLcfEventCondition::kSwitchB;
  third.Condition.SwitchB = 2;
  third.MoveType = pmRoute;
  third.MoveRoute.Commands = {{.Code = 2}, {.Code = 0}};
  Load();
  TLcfgEventItem& event = Event(1);
  // The runner is made at Load through makeRunner, which must be set before Load, even though this
  // page's trigger is not parallel.
  auto& runner = static_cast<CountingRunner&>(*event.Parallel);
  event.PageRouteIndex = 1;
  runner.Steps = 7;
  // Choosing the same page again keeps both the route index 1 and the runner's 7 steps.
  event.SelectPage();
  EXPECT_EQ(event.PageRouteIndex, 1);
  EXPECT_EQ(runner.Steps, 7);
  switches_[1] = true;  // a new page with the same route commands
  event.SelectPage();
  EXPECT_EQ(event.PageIndex(), 2);
  EXPECT_EQ(event.PageRouteIndex, 1);
  EXPECT_EQ(runner.Steps, 0);
  switches_[2] = true;  // another route
  // Page 3's route commands differ, so the route index goes back to 0.
  event.SelectPage();
  EXPECT_EQ(event.PageRouteIndex, 0);
}

TEST_F(EventTest, TouchingEventAtTheHeroLevelStartsWhenItWalksIntoTheHero) {
  GiveScript(Page(1, 2, 1));
  Page(1, 2, 1).Trigger = ptTouching;
  Load();
  TLcfgEventItem& event = Event(1);
  // Walking left from (2, 1) into the hero is blocked, so X stays 2, yet the touch requests a
  // start, not marked as an action start.
  event.Move(dirLeft);  // the hero stands at (1, 1)
  EXPECT_EQ(event.X, 2);
  EXPECT_TRUE(event.StartRequested);
  EXPECT_FALSE(event.StartedByAction);
}

// On layer 0 the event lies below the hero on the hero's own tile (1, 1), so it is touched without
// any move.
TEST_F(EventTest, TouchingEventBelowTheHeroStartsOnTheHerosTile) {
  TLcfEventPageItem& page = Page(1, 1, 1);
  GiveScript(page);
  page.Trigger = ptTouching;
  page.Layer = 0;
  Load();
  TLcfgEventItem& event = Event(1);
  interpreterRunning_ = true;
  // A running interpreter holds the touch back; once it stops, the next frame requests the start.
  EXPECT_FALSE(event.CheckTouchHere());
  interpreterRunning_ = false;
  RunFrames(1);
  EXPECT_TRUE(event.StartRequested);
}

// Page sets no trigger, so the page's default trigger is the one CheckEventsAhead with ptAction
// starts here, for the event just right of the hero.
TEST_F(EventTest, WalkerStartsAnActionEventAhead) {
  GiveScript(Page(1, 2, 1));
  Load();
  Party().Direction = Party().Facing = dirRight;
  EXPECT_TRUE(Party().CheckEventsAhead(ptAction, true));
  EXPECT_TRUE(Event(1).StartRequested);
  EXPECT_TRUE(Event(1).StartedByAction);
}

// Over three frames the runner is started once, for event 4 and its two-line script, and stepped
// on each of the three frames.
TEST_F(EventTest, ParallelPageRunsItsScriptInItsOwnRunner) {
  world_.hooks.makeRunner = [] { return std::make_unique<CountingRunner>(); };
  TLcfEventPageItem& page = Page(4, 3, 3);
  GiveScript(page);
  page.Trigger = ptParallel;
  Load();
  RunFrames(3);
  auto& runner = static_cast<CountingRunner&>(*Event(4).Parallel);
  EXPECT_EQ(runner.Starts, 1);
  EXPECT_EQ(runner.LastEventId, 4);
  EXPECT_EQ(runner.LastLines, 2);
  EXPECT_EQ(runner.Steps, 3);
}

// The runner's 9 steps come back through chunk 1 of CountingRunner. The copy, built for event 1 of
// the same world, also ends on page 1 after loading.
TEST_F(EventTest, SavedChunksComeBackAndThePageIsChosenAgain) {
  world_.hooks.makeRunner = [] { return std::make_unique<CountingRunner>(); };
  GiveScript(Page(1, 3, 3));
  Load();
  TLcfgEventItem& event = Event(1);
  event.StartRequested = 1;
  event.PageRouteIndex = 2;
  event.StartedByAction = 1;
  static_cast<CountingRunner&>(*event.Parallel).Steps = 9;
  TMemoryStream bytes;
  event.SaveToStream(bytes);
  bytes.SetPosition(0);
  TLcfgEventItem copy(world_, 1);
  copy.LoadFromStream(bytes);
  EXPECT_EQ(copy.StartRequested, 1);
  EXPECT_EQ(copy.PageRouteIndex, 2);
  EXPECT_EQ(copy.StartedByAction, 1);
  EXPECT_EQ(static_cast<CountingRunner&>(*copy.Parallel).Steps, 9);
  EXPECT_EQ(copy.PageIndex(), 1);
}

TEST_F(EventTest, LookupsOfMissingEventsRaiseTheEventMessage) {
  Page(1, 3, 3);
  Load();
  TLcfgEvent events(Map());
  // Index 0 is the first event, whose Index is 1; id 2 and index 1 are both past the single event.
  EXPECT_EQ(events.ByIndex(0).Index, 1);
  // The unary + turns each captureless lambda into a plain function pointer, so the braced list
  // has one element type.
  for (auto lookup : {+[](TLcfgEvent& e) { e.ById(2); }, +[](TLcfgEvent& e) { e.ByIndex(1); }}) {
    try {
      lookup(events);
      ADD_FAILURE();
    } catch (const EGameError& e) {
      EXPECT_STREQ(e.what(), kMissingEventMessage);
    }
  }
}

class CommonEventTest : public EventTest {
 protected:
  // Adds or reuses the database record with this id, sets its trigger and gives it the same
  // two-line script as the map pages.
  TLcfCommonEventItem& Common(int32_t id, uint8_t trigger) {
    TLcfCommonEventItem& record = dataBase_.CommonEvents.GetOrCreate(id);
    record.Trigger = trigger;
    GiveScript(record);
    return record;
  }
  static void GiveScript(TLcfCommonEventItem& record) {
    record.Script.Clear();
    record.Script.AddLine(12410, 0, "comment");
    record.Script.AddLine(0, 0);
  }
};

TEST_F(CommonEventTest, AutomaticStartNeedsItsSwitchAndAScript) {
  Common(1, TLcfCommonEventItem::kTriggerCalled);
  TLcfCommonEventItem& automatic = Common(2, TLcfCommonEventItem::kTriggerAutomatic);
  automatic.UseSwitch = 1;
  automatic.SwitchId = 7;
  TLcfgCommonEvent& list = world_.CommonEvents();
  // Reset builds the list from the database, which is why Count matches the two records made.
  list.Reset();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(list.AnyWantsAutoStart());
  // Common event 2 needs switch 7; the called event 1 never asks to start automatically.
  switches_[7] = true;
  EXPECT_TRUE(list.ById(2).WantsAutoStart(world_));
  automatic.Script.Clear();
  // With only the end line left, the automatic event no longer asks to start even though its
  // switch is on.
  automatic.Script.AddLine(0, 0);
  EXPECT_FALSE(list.AnyWantsAutoStart());
  try {
    list.ById(3);
    ADD_FAILURE();
  } catch (const EGameError& e) {
    EXPECT_STREQ(e.what(), kMissingCommonEventMessage);
  }
}

TEST_F(CommonEventTest, ParallelCommonEventStartsOnceAndStepsEachFrame) {
  world_.hooks.makeRunner = [] { return std::make_unique<CountingRunner>(); };
  Common(1, TLcfCommonEventItem::kTriggerParallel);
  Common(2, TLcfCommonEventItem::kTriggerAutomatic);
  TLcfgCommonEvent& list = world_.CommonEvents();
  list.Reset();
  // Two passes start the parallel event once, pass event id 0, and step it twice. The automatic
  // event's runner is never stepped.
  list.RunParallelSteps();
  list.RunParallelSteps();
  auto& parallel = static_cast<CountingRunner&>(*list.ById(1).Parallel);
  EXPECT_EQ(parallel.Starts, 1);
  EXPECT_EQ(parallel.LastEventId, 0);
  EXPECT_EQ(parallel.Steps, 2);
  EXPECT_EQ(static_cast<CountingRunner&>(*list.ById(2).Parallel).Steps, 0);
}

TEST_F(CommonEventTest, SavedRunnersAreKeptOnlyForTheSameDatabase) {
  world_.hooks.makeRunner = [] { return std::make_unique<CountingRunner>(); };
  Common(1, TLcfCommonEventItem::kTriggerParallel);
  Common(2, TLcfCommonEventItem::kTriggerParallel);
  TLcfgCommonEvent& list = world_.CommonEvents();
  list.Reset();
  static_cast<CountingRunner&>(*list.ById(2).Parallel).Steps = 4;
  TMemoryStream bytes;
  list.SaveToStream(bytes);
  // The database grows to three records after saving, so loading keeps the database's count of 3
  // and gives record 3 a fresh runner.
  Common(3, TLcfCommonEventItem::kTriggerCalled);
  for (int32_t saveCount : {0, 1}) {
    dataBase_.System.SaveCount = saveCount;
    bytes.SetPosition(0);
    list.LoadFromStream(bytes);
    ASSERT_EQ(list.Count(), 3);
    // With SaveCount 0 the saved runner of record 2 comes back with 4 steps; with SaveCount 1 it
    // is replaced by a fresh one.
    EXPECT_EQ(static_cast<CountingRunner&>(*list.ById(2).Parallel).Steps, saveCount == 0 ? 4 : 0);
    EXPECT_EQ(static_cast<CountingRunner&>(*list.ById(3).Parallel).Steps, 0);
  }
}

// A damaged save's entries numbered below 1 would run as common events no database
// has; a list longer than any database is refused before an interpreter is made.
TEST_F(CommonEventTest, SavedEntriesOutsideTheDatabaseAreDropped) {
  Common(1, TLcfCommonEventItem::kTriggerParallel);
  TLcfgCommonEvent& list = world_.CommonEvents();
  // Entries -5, 0 and 1, each an empty runner record.
  TMemoryStream saved(std::vector<uint8_t>{3, 0x8F, 0xFF, 0xFF, 0xFF, 0x7B, 0, 0, 0, 1, 0});
  // Only entry 1 matches a database record, so the list keeps that one and drops the others.
  list.LoadFromStream(saved);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.ItemAt(0)->Index, 1);
  TMemoryStream tooMany(std::vector<uint8_t>{0x83, 0x86, 0x51});  // 50001 entries
  // The oversized count is refused with ELcfReadError while reading.
  EXPECT_THROW(list.LoadFromStream(tooMany), ELcfReadError);
}

}  // namespace
