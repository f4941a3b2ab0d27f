/*
 * Tests the shared game windows: the help line, the menu and battle item lists, the battle item
 * list builder, skill costs and the skill list. Each test edits the fixture's database records,
 * party or heroes, then opens a window over them and checks its layout, its list or its help text.
 */
#include "windows/CommonWindows.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/WindowFixture.h"

namespace {

using namespace herotest;

class CommonWindowsTest : public windowtest::WindowFixture {
 protected:
  // Built from the fixture's own dataBase, party and heroes, so edits a test makes before opening
  // a window are what that window reads.
  TCommonWindowData data{dataBase, party, heroes};
};

TEST_F(CommonWindowsTest, HelpTextNarrowsSpacesButNotTwoByteCharactersAndSkipsAnUnchangedText) {
  TLcfHelpWindow help(context);
  help.Setup(0, 0, 320, 32, false);
  help.SetHelpText("A b");
  // The single-byte space becomes byte 0x01, while the letters around it are kept.
  EXPECT_EQ(help.HelpText(), "A\x01" "b");
  // A lead byte takes the next byte with it, whatever it is.
  help.SetHelpText("\x81 x y");
  EXPECT_EQ(help.HelpText(), "\x81 x\x01y");
  // The same text again does not redraw: a mark left in the picture stays.
  help.ImageSheet().Row(20)[300] = 77;
  help.SetHelpText("\x81 x y");
  EXPECT_EQ(help.ImageSheet().Row(20)[300], 77);
  help.Close();
  EXPECT_EQ(help.HelpText(), "");
}

TEST_F(CommonWindowsTest, MenuItemWindowShowsTwelveRowsOfTwoAndScrollsToAThirteenth) {
  dataBase.Items.Resize(30);
  // For ids 1 to 25, id % 99 is just the id, so each item's count equals its id.
  for (int32_t id = 1; id <= 25; ++id) party.AddItem(id, id % 99);
  TLcfItemWindow window(context, data);
  window.OpenItems(0);
  EXPECT_EQ(window.visibleRows, 12);
  EXPECT_EQ(window.columns, 2);
  EXPECT_EQ(window.itemCount, 25);
  // The list starts at y 32 and reaches the screen's bottom edge: 32 + 208 = 240.
  EXPECT_EQ((TRect{window.X(), window.Y(), window.Width(), window.Height()}), (TRect{0, 32, 320, 208}));
  EXPECT_TRUE(window.Help().Exists());
  // Index 24 is the 25th item, on row 24 / 2 = 12. Twelve rows show, so the top row must move from
  // 0 to 1 to show rows 1 to 12.
  window.SetCursor(24);
  EXPECT_EQ(window.TopRow(), 1);
  EXPECT_EQ(window.CurrentItem(), 25);
}

TEST_F(CommonWindowsTest, ItemWindowDescribesTheItemUnderTheCursorAndNothingPastTheEnd) {
  dataBase.Items.Find(kSword)->Description = "Sharp edge";
  party.AddItem(kSword, 1);
  TLcfItemWindow window(context, data);
  window.OpenItems(0);
  EXPECT_EQ(window.Help().HelpText(), "Sharp\x01" "edge");
  party.RemoveItem(kSword, 1);
  window.OpenItems(0);
  // With the only item removed the list is empty, so the current item reads 0 and the help line is
  // cleared.
  EXPECT_EQ(window.CurrentItem(), 0);
  EXPECT_EQ(window.Help().HelpText(), "");
}

TEST_F(CommonWindowsTest, BattleListsSitByBattleTypeAndWindowSize) {
  scene = kUnitSceneBattle;
  struct Case {
    int32_t battleType, windowSize, y, height;
  };
  // Per battle type the bottom edge stays fixed (160 + 80 = 172 + 68 = 240, and 64 + 80 = 76 + 68
  // = 144). Window size 1 only takes 12 pixels off the top.
  for (const Case c : {Case{0, 0, 160, 80}, Case{2, 0, 64, 80}, Case{0, 1, 172, 68}, Case{2, 1, 76, 68}}) {
    dataBase.BattleSystem.BattleType = c.battleType;
    dataBase.BattleSystem.WindowSize = c.windowSize;
    TLcfItemWindow items(context, data);
    items.OpenItems(1);
    EXPECT_EQ(items.Y(), c.y) << c.battleType << "/" << c.windowSize;
    EXPECT_EQ(items.Height(), c.height) << c.battleType << "/" << c.windowSize;
  }
}

TEST_F(CommonWindowsTest, BattleItemListMergesInventoryAndSkillItemsInAscendingIdsUpTo99) {
  dataBase.Items.Find(kRing)->InvokesSkill = 1;
  dataBase.Items.Find(kSword)->InvokesSkill = 1;
  party.AddItem(kPotion, 5);
  party.AddItem(kSword, 99);
  Hero(1).Equip(esAccessory, kRing);
  Hero(1).Equipment[esWeapon] = kSword;
  const auto list = BattleItemList(data, Hero(1));
  // The sword is both in the inventory with 99 and equipped as a skill item, yet it is listed once
  // with 99. The ring is only worn, so its count is 1, and the potion keeps its 5. The order
  // follows item ids.
  const std::vector<std::pair<int32_t, int32_t>> expected{{kSword, 99}, {kRing, 1}, {kPotion, 5}};
  EXPECT_EQ(list, expected);
}

TEST_F(CommonWindowsTest, SkillCostsShownWithTheHalvingOfTheHero) {
  dataBase.Skills.Find(1)->SpCost = 5;
  TLcfSkillItem& percent = *dataBase.Skills.Find(2);
  percent.SpCostIsPercent = 1;
  percent.SpPercent = 25;
  const int32_t maxSp = Hero(1).MaxSp();
  EXPECT_EQ(TLcfSkillWindow::ShownCost(Hero(1), 1), 5);
  EXPECT_EQ(TLcfSkillWindow::ShownCost(Hero(1), 2), maxSp * 25 / 100);
  TLcfItemItem& halving = *dataBase.Items.Find(kRing);
  halving.HalfSpCost = 1;
  Hero(1).Equip(esAccessory, kRing);
  ASSERT_TRUE(Hero(1).HalvesSpCost());
  // A cost of 5 halves to 3, so halving rounds up.
  EXPECT_EQ(TLcfSkillWindow::ShownCost(Hero(1), 1), 3);
  // The percentage cost is taken first with integer division, then halved.
  EXPECT_EQ(TLcfSkillWindow::ShownCost(Hero(1), 2), maxSp * 25 / 100 / 2);
}

TEST_F(CommonWindowsTest, MenuSkillWindowListsTheHerosSkillsAndSelectsOneByItsId) {
  party.AddMember(1);
  Hero(1).LearnSkill(4);
  TLcfSkillWindow window(context, data);
  // Hero 1 already knows skill 1 and has just learned 4. Command 0 lists every skill, and the
  // window sits at y 64 under its status line.
  window.OpenSkills(1, 0);
  EXPECT_EQ(window.Skills(), (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(window.Y(), 64);
  EXPECT_TRUE(window.StatusLine().Exists());
  window.SelectSkill(4);
  EXPECT_EQ(window.CurrentSkill(), 4);
  // Skill 6 is not in the list, so the cursor stays on 4.
  window.SelectSkill(6);
  EXPECT_EQ(window.CurrentSkill(), 4);
}

TEST_F(CommonWindowsTest, GroupCommandListsOnlyItsGroupsSkillsInBattle) {
  scene = kUnitSceneBattle;
  // Commands 1 and 3 get type 2, a group command; command 2 keeps its default type.
  dataBase.BattleSystem.Commands.Resize(3);
  dataBase.BattleSystem.Commands.Find(1)->Type = 2;
  dataBase.BattleSystem.Commands.Find(3)->Type = 2;
  dataBase.Skills.Find(1)->Type = TSkillType::FirstGroup;
  dataBase.Skills.Find(4)->Type = static_cast<TSkillType>(static_cast<int32_t>(TSkillType::FirstGroup) + 1);
  Hero(1).LearnSkill(4);
  TLcfSkillWindow window(context, data);
  // Command 3 is the second command of groups: skills of type 5.
  window.OpenSkills(1, 3);
  EXPECT_EQ(window.Skills(), (std::vector<int32_t>{4}));
  window.OpenSkills(1, 1);
  EXPECT_EQ(window.Skills(), (std::vector<int32_t>{1}));
  // Command 2 is not a group command, so every skill the hero knows is listed.
  window.OpenSkills(1, 2);
  EXPECT_EQ(window.Skills(), (std::vector<int32_t>{1, 4}));
}

}  // namespace
