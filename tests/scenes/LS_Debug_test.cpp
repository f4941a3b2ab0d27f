/*
 * Drives the switch and variable debug scene frame by frame with held keys, through the headless
 * fixture. The scene is built with two callbacks: one tells it whether it was opened from a
 * battle, and the other counts page refreshes when it closes. Names() sets how many switches and
 * variables exist, and that decides which entries do anything. Press() alternates a held frame
 * with an empty one so that each press counts again. EditFirstVariable() walks to the variable
 * list and opens the value editor, whose digits, sign and stored value the later tests check.
 */
#include "scenes/LS_Debug.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "files/LD_DataBase.h"
#include "platform/Keys.h"
#include "support/HeadlessFixture.h"

namespace {

struct DebugSceneTest : ::testing::Test, HeadlessFixture {
  // Read by the scene's first callback when it leaves, to choose between going back to the battle
  // and going back to the field.
  bool inBattle = false;
  // Bumped by the scene's second callback, so one close from the field makes it 1.
  int pageRefreshes = 0;
  TLcfDebugScene scene{context, TDebugLinks{dataBase, [this] { return inBattle; }, [this] { ++pageRefreshes; }}};

  // Leaving overwrites this index with the scene the editor returns to, which is how the tests see
  // it close.
  DebugSceneTest() { system.SceneIndex = kSceneDebug; }

  void Names(int switches, int variables) {
    dataBase.Switches.Clear();
    dataBase.Variables.Clear();
    for (int i = 0; i < switches; ++i) dataBase.Switches.Append();
    for (int i = 0; i < variables; ++i) dataBase.Variables.Append();
  }
  // One frame with these keys held, then one with none, so that each press is a new one.
  void Press(uint8_t key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Frame({key});
      Frame();
    }
  }
  void Frame(std::initializer_list<uint8_t> held = {}) {
    RunFrameHolding(scene, held);
  }
  // Opens the value editor on the first variable of the current page, holding `value`.
  void EditFirstVariable(int32_t value) {
    // Ten variables and no switches, so one Right lands on the first variable range; the first
    // Return enters its entries and the second opens the editor on variable 1.
    Names(0, 10);
    system.SetVariable(1, value);
    Frame();
    Press(vk::Right);  // no switches: straight to the variables
    ASSERT_EQ(scene.Positions().mode, dmVariables);
    Press(vk::Return);
    Press(vk::Return);
    ASSERT_TRUE(scene.ValueEditor().Exists());
  }
  int32_t EditorValue() { return scene.ValueEditor().Value; }
};

TEST_F(DebugSceneTest, RightRunsThroughEverySwitchPageThenEveryVariablePageAndRound) {
  Names(250, 30);
  Frame();
  Press(vk::Down, 3);
  struct Step {
    TDebugMode mode;
    int32_t position;
  };
  // From row 3, Right steps the switch position by ten to 13 and then 23, moves to the variables
  // at row 3 past the last switch page, and after their only page comes back to switch position 3.
  for (const Step& expected : {Step{dmSwitches, 13}, Step{dmSwitches, 23}, Step{dmVariables, 3}, Step{dmSwitches, 3}}) {
    Press(vk::Right);
    EXPECT_EQ(scene.Positions().mode, expected.mode);
    EXPECT_EQ(scene.Positions().Current(), expected.position);
  }
}

TEST_F(DebugSceneTest, LeftFromTheFirstSwitchPageGoesToTheLastVariablePageKeepingTheRow) {
  Names(30, 250);
  Frame();
  Press(vk::Up);  // the rows wrap: the last one
  // Row 9 on the last variable page gives position 29 there, while the switch position keeps its 9
  // and the range cursor stays on row 9.
  Press(vk::Left);
  EXPECT_EQ(scene.Positions().mode, dmVariables);
  EXPECT_EQ(scene.Positions().variablePosition, 29);
  EXPECT_EQ(scene.Positions().switchPosition, 9);
  EXPECT_EQ(scene.RangeList().CursorIndex(), 9);
}

TEST_F(DebugSceneTest, DecisionOnAnEntryTogglesItsSwitchAndNothingPastTheLastSwitch) {
  Names(12, 0);
  Frame();
  Press(vk::Return);
  Press(vk::Return);
  EXPECT_TRUE(system.GetSwitch(1));
  Press(vk::Return);
  EXPECT_FALSE(system.GetSwitch(1));

  Press(vk::Escape);
  Press(vk::Down);  // ids 11 to 20: only 11 and 12 exist
  Press(vk::Return);
  // Row 2 of ids 11 to 20 is id 13, past the twelve names, so Decision leaves it off and the entry
  // cursor stays active.
  Press(vk::Down, 2);
  Press(vk::Return);
  EXPECT_FALSE(system.GetSwitch(13));
  EXPECT_TRUE(scene.EntryList().CursorActive());
}

TEST_F(DebugSceneTest, WithNoNamesBothListsHaveOnePageAndEntriesDoNothing) {
  Names(0, 0);
  Frame();
  Press(vk::Right);
  EXPECT_EQ(scene.Positions().mode, dmVariables);
  EXPECT_EQ(scene.Positions().Current(), 0);
  Press(vk::Right);
  EXPECT_EQ(scene.Positions().mode, dmSwitches);
  Press(vk::Return);
  Press(vk::Return);
  EXPECT_FALSE(system.GetSwitch(1));
  EXPECT_FALSE(scene.ValueEditor().Exists());
}

// Digits step round 0 to 9 with no carry or borrow; the sign negates.
TEST_F(DebugSceneTest, TheValueEditorStepsDigitsWithoutCarryAndNegatesAtTheSign) {
  EditFirstVariable(5);
  Press(vk::Down);
  EXPECT_EQ(EditorValue(), 4);
  Press(vk::Down);
  EXPECT_EQ(EditorValue(), 3);
  Press(vk::Down, 3);
  EXPECT_EQ(EditorValue(), 0);
  Press(vk::Down);
  EXPECT_EQ(EditorValue(), 9);
  Press(vk::Up);
  EXPECT_EQ(EditorValue(), 0);

  Press(vk::Left);  // the tens
  Press(vk::Down);
  EXPECT_EQ(EditorValue(), 90);
  EXPECT_EQ(scene.ValueEditor().Text(), "+0000090");
  Press(vk::Left, 6);  // the sign
  Press(vk::Up);
  EXPECT_EQ(EditorValue(), -90);

  Press(vk::Escape);  // cancelled: the variable keeps its value
  EXPECT_EQ(system.GetVariable(1), 5);
  EXPECT_FALSE(scene.ValueEditor().Exists());
  EXPECT_TRUE(scene.EntryList().CursorActive());
}

TEST_F(DebugSceneTest, NegatingZeroLeavesZeroAndDecisionStoresTheValue) {
  EditFirstVariable(0);
  // Seven steps left from the ones digit reach the sign, ahead of the seven digits the text shows.
  Press(vk::Left, 7);
  Press(vk::Up);
  EXPECT_EQ(EditorValue(), 0);
  EXPECT_EQ(scene.ValueEditor().Text(), "+0000000");
  Press(vk::Escape);

  system.SetVariable(1, 123);
  // Decision on the entry that is still selected reopens the editor, which now holds the 123 set
  // from outside.
  Press(vk::Return);
  Press(vk::Left, 7);
  Press(vk::Down);
  EXPECT_EQ(EditorValue(), -123);
  Press(vk::Return);
  EXPECT_EQ(system.GetVariable(1), -123);
}

TEST_F(DebugSceneTest, LeavingReturnsWhereItWasOpenedAndTheSceneReopensWhereItWasLeft) {
  Names(250, 0);
  Frame();
  Press(vk::Right);
  // Right gives switch position 10 and two Downs give 12; then one row into its entries, and two
  // Escapes back out of the entries and out of the scene.
  Press(vk::Down, 2);
  Press(vk::Return);
  Press(vk::Down);
  Press(vk::Escape);
  Frame({vk::Escape});
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(pageRefreshes, 1);
  EXPECT_FALSE(scene.Entered);

  scene.Reset();  // a return to the title keeps the places
  inBattle = true;
  system.SceneIndex = kSceneDebug;
  Frame();
  EXPECT_EQ(scene.Positions().switchPosition, 12);
  EXPECT_EQ(scene.RangeList().CursorIndex(), 2);
  EXPECT_EQ(scene.EntryList().CursorIndex(), 1);
  Frame({vk::Escape});
  EXPECT_EQ(system.SceneIndex, kSceneBattle);
}

}  // namespace
