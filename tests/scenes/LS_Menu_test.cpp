/*
 * Drives the menu scene headlessly through key presses and checks the game state it changes. The
 * fixture builds three heroes, a potion and a sword that every hero may use, and eight menu
 * commands. It then makes the scenes and points the system at the menu, and each test adds members
 * and items to the party before its first frame. Frame advances the clock and holds a set of keys
 * for one menu frame, and Press follows that with an empty frame so each press is a fresh
 * key-down. Tests reach commands by counting Down or Up presses from the first entry.
 */
#include "scenes/LS_Menu.h"

#include <gtest/gtest.h>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Keys.h"
#include "scenes/LS_Field.h"
#include "scenes/LS_SaveFile.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr int32_t kPotion = 1, kSword = 2;

struct MenuTest : ::testing::Test, HeadlessFixture {
  MenuTest() {
    dataBase.Heroes.Resize(3);
    for (int32_t id = 1; id <= 3; ++id) {
      TLcfPlayerItem& hero = *dataBase.Heroes.Find(id);
      hero.Name = "Hero" + std::to_string(id);
      hero.InitialLevel = 1;
      hero.MaxLevel = 99;
      // Entries below kCurveLevels are set to 100 and the rest to 20, so all three heroes share
      // one set of parameter curves.
      for (size_t k = 0; k < hero.ParameterCurves.size(); ++k) hero.ParameterCurves[k] = k < kCurveLevels ? 100 : 20;
    }
    dataBase.Items.Resize(2);
    TLcfItemItem& potion = *dataBase.Items.Find(kPotion);
    potion.Name = "Potion";
    potion.Kind = TItemKind::Medicine;
    potion.HpPoints = 30;
    potion.Uses = 1;
    TLcfItemItem& sword = *dataBase.Items.Find(kSword);
    sword.Name = "Sword";
    sword.Kind = TItemKind::Weapon;
    sword.Attack = 10;
    for (TLcfItemItem* item : {&potion, &sword}) {
      item->HeroSetCount = 3;
      item->HeroSet.Resize(3);
      // One byte per hero, each set to 1, so each of the three heroes may use both items.
      for (int64_t k = 0; k < 3; ++k) item->HeroSet.Set<uint8_t>(k, 1);
    }
    std::vector<uint16_t> commands{1, 2, 3, 4, 5, 6, 7, 8};
    dataBase.System.MenuCommandCount = 8;
    // Sixteen 16-bit slots are allocated, but only the first eight are filled, with 1 to 8, and
    // counted.
    dataBase.System.MenuCommands.Resize(16);
    for (size_t k = 0; k < commands.size(); ++k) dataBase.System.MenuCommands.Set<uint16_t>(static_cast<int64_t>(k), commands[k]);
    game.MakeScenes({});
    game.Play().Heroes().Reset();
    system.SceneIndex = kSceneMenu;
  }

  TLcfMenuScene& Menu() { return static_cast<TLcfMenuScene&>(game.Scene(kSceneMenu)); }
  TLcfgPartyInfo& Party() { return game.Play().PartyInfo(); }
  TLcfgPlayerItem& Hero(int32_t id) { return game.Play().Heroes().Hero(id); }

  void Frame(std::initializer_list<uint8_t> held = {}) {
    // Releasing everything first means keys held in the previous frame are let go unless they are
    // listed again.
    devices.ReleaseAllKeys();
    for (uint8_t key : held) devices.SetKey(key, true);
    clock.Sleep(10);
    Menu().RunFrame();
  }
  void Press(uint8_t key) {
    // The empty second frame releases the key, so two Presses in a row register as two separate
    // presses rather than one held key.
    Frame({key});
    Frame();
  }
};

TEST_F(MenuTest, CommandsNeedMembersAndOrderNeedsTwo) {
  struct Case {
    int32_t members;
    std::vector<bool> enabled;  // item, skill, equip, save, status, row, order, wait, quit
  };
  // Each case gives nine flags although eight commands are configured, so Commands() is expected
  // to list nine. With no members only save, wait and quit are enabled, one member enables all but
  // order, and two members enable everything.
  for (const Case& c : {Case{0, {false, false, false, true, false, false, false, true, true}},
                        Case{1, {true, true, true, true, true, true, false, true, true}},
                        Case{2, {true, true, true, true, true, true, true, true, true}}}) {
    while (Party().MemberCount > 0) Party().RemoveMember(Party().MemberIdAt(0));
    for (int32_t id = 1; id <= c.members; ++id) Party().AddMember(id);
    const std::vector<int32_t> commands = Menu().Commands();
    ASSERT_EQ(commands.size(), c.enabled.size());
    for (size_t k = 0; k < commands.size(); ++k) {
      EXPECT_EQ(Menu().CommandEnabled(commands[k]), c.enabled[k]) << c.members << " members, command " << commands[k];
    }
  }
  // The party still holds the two members of the last case here, so save is disabled by the flag
  // alone.
  system.SavingAllowed = 0;
  EXPECT_FALSE(Menu().CommandEnabled(mcSave));
}

TEST_F(MenuTest, RowFlipsOnlyWithTwoInFront) {
  struct Case {
    int32_t front, row, expected;
  };
  // With two or more in front the row flips, 0 to 1 or 1 to 0, and with fewer it comes out 0
  // whatever it was.
  for (const Case c : {Case{2, 0, 1}, Case{2, 1, 0}, Case{3, 0, 1}, Case{1, 0, 0}, Case{1, 1, 0}, Case{0, 1, 0}}) {
    EXPECT_EQ(TLcfMenuScene::NewRow(c.front, c.row), c.expected) << c.front << " in front, row " << c.row;
  }
}

TEST_F(MenuTest, APotionOnAHurtMemberHealsAndIsUsedUpButRefusedAtFullHealth) {
  Party().AddMember(1);
  Party().AddItem(kPotion, 2);
  TLcfgPlayerItem& hero = Hero(1);
  ASSERT_EQ(hero.Hp, hero.MaxHp());
  Frame();
  Press(vk::Return);  // items
  ASSERT_EQ(Menu().Screen, msItems);
  // With only the potion held, it is the first entry of the item list.
  Press(vk::Return);  // the potion
  ASSERT_EQ(Menu().Screen, msItemTarget);
  Press(vk::Return);  // on the hero at full health
  EXPECT_EQ(Party().ItemCount(kPotion), 2);
  // Hp 10 plus the potion's 30 gives 40, and one of the two potions is used up.
  hero.Hp = 10;
  Press(vk::Return);
  EXPECT_EQ(hero.Hp, 40);
  EXPECT_EQ(Party().ItemCount(kPotion), 1);
  // Each Escape backs out one level: target to items, items to main, and main closes the menu for
  // the field.
  Press(vk::Escape);
  EXPECT_EQ(Menu().Screen, msItems);
  Press(vk::Escape);
  EXPECT_EQ(Menu().Screen, msMain);
  Press(vk::Escape);
  EXPECT_EQ(system.SceneIndex, kSceneField);
}

TEST_F(MenuTest, EquippingThroughTheMenuAndCancellingAPreviewChangesNothing) {
  Party().AddMember(1);
  Party().AddItem(kSword, 1);
  Frame();
  // Two Downs from item reach equipment, the third command.
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Return);  // equipment
  Press(vk::Return);  // the first member
  ASSERT_EQ(Menu().Screen, msEquipment);
  ASSERT_EQ(Menu().EquipCandidates().Entries().size(), 2u);  // the sword and nothing
  const int32_t attack = Hero(1).Attack();
  Press(vk::Return);  // the weapon slot
  // Escape on the preview returns to the slot list without equipping, so neither the slot nor the
  // attack changes.
  Press(vk::Escape);  // the preview of the sword, cancelled
  EXPECT_EQ(Hero(1).EquippedAt(esWeapon), 0);
  EXPECT_EQ(Hero(1).Attack(), attack);
  // Return on the weapon slot again, then on the sword; equipping takes it out of the inventory,
  // leaving zero.
  Press(vk::Return);
  Press(vk::Return);  // the sword for real
  EXPECT_EQ(Hero(1).EquippedAt(esWeapon), kSword);
  EXPECT_EQ(Hero(1).Attack(), attack + 10);
  EXPECT_EQ(Party().ItemCount(kSword), 0);
}

TEST_F(MenuTest, OrderPlacesMembersOneByOneAndConfirms) {
  for (int32_t id = 1; id <= 3; ++id) Party().AddMember(id);
  Frame();
  // Six Downs reach order, the seventh command.
  for (int i = 0; i < 6; ++i) Press(vk::Down);
  Press(vk::Return);  // order
  ASSERT_EQ(Menu().Screen, msOrder);
  Press(vk::Down);
  Press(vk::Down);
  Press(vk::Return);  // the third first
  Press(vk::Return);  // the third again: refused
  // NewOrder holds member positions, not ids: the third member is position 2, and picking it a
  // second time adds nothing.
  EXPECT_EQ(Menu().NewOrder(), (std::vector<int32_t>{2}));
  Press(vk::Up);
  Press(vk::Return);
  // Escape takes back the last position placed, 1, leaving only position 2.
  Press(vk::Escape);  // the second taken back
  EXPECT_EQ(Menu().NewOrder(), (std::vector<int32_t>{2}));
  Press(vk::Up);
  Press(vk::Return);
  Press(vk::Down);
  Press(vk::Return);
  // Once positions 2, 0 and 1 are all placed, Return confirms, and the members with ids 3, 1 and 2
  // now stand in that order.
  Press(vk::Return);  // confirm
  EXPECT_EQ(Menu().Screen, msMain);
  EXPECT_EQ(Party().MemberIdAt(0), 3);
  EXPECT_EQ(Party().MemberIdAt(1), 1);
  EXPECT_EQ(Party().MemberIdAt(2), 2);
}

TEST_F(MenuTest, WaitModeTogglesAndSaveOpensTheSaveScreenFromTheMenu) {
  Party().AddMember(1);
  Frame();
  // Seven Downs reach wait, and its Return toggles BattleTimeMode from 0 to 1.
  for (int i = 0; i < 7; ++i) Press(vk::Down);
  Press(vk::Return);
  EXPECT_EQ(system.BattleTimeMode, 1);
  // Four Ups from wait land on save, and a single held frame is enough to switch scenes.
  for (int i = 0; i < 4; ++i) Press(vk::Up);
  Frame({vk::Return});
  EXPECT_EQ(system.SceneIndex, kSceneSaveFile);
  EXPECT_TRUE(game.SaveFile().FromMenu);
  // Back from the save screen, the menu opens afresh and the mark is cleared.
  system.SceneIndex = kSceneMenu;
  Frame();
  EXPECT_FALSE(game.SaveFile().FromMenu);
  EXPECT_EQ(Menu().Screen, msMain);
}

TEST_F(MenuTest, ASkillOnTheUserKeepsTheCursorOnTheUser) {
  dataBase.Skills.Resize(1);
  TLcfSkillItem& focus = *dataBase.Skills.Find(1);
  focus.Name = "Focus";
  // Self scope with zero influences and zero variance makes the effect exactly the power, 5 SP.
  focus.Scope = TSkillScope::Self;
  focus.AffectsSp = 1;
  focus.Power = 5;
  focus.AttackInfluence = focus.SpiritInfluence = focus.Variance = 0;
  Party().AddMember(1);
  Party().AddMember(2);
  Hero(2).LearnSkill(1);
  Hero(2).Sp = 0;
  Frame();
  Press(vk::Down);
  Press(vk::Return);  // skills
  Press(vk::Down);
  Press(vk::Return);  // the second member's
  ASSERT_EQ(Menu().Screen, msSkills);
  Press(vk::Return);
  ASSERT_EQ(Menu().Screen, msSkillTarget);
  // The target cursor starts on position 1, the user, and a self skill keeps it there even after
  // Up.
  EXPECT_EQ(Menu().TargetWindow().CursorIndex(), 1);
  Press(vk::Up);
  EXPECT_EQ(Menu().TargetWindow().CursorIndex(), 1);
  Press(vk::Return);
  EXPECT_EQ(Hero(2).Sp, 5);
  // Hero 1 is untouched, so its SP stays at its maximum.
  EXPECT_EQ(Hero(1).Sp, Hero(1).MaxSp());
}

}  // namespace

namespace {

TEST_F(MenuTest, ASwitchItemTurnsItsSwitchOnAndClosesTheMenu) {
  // Resizing to four leaves item 3 blank, and the bell takes id 4.
  dataBase.Items.Resize(4);
  TLcfItemItem& bell = *dataBase.Items.Find(4);
  bell.Name = "Bell";
  bell.Kind = TItemKind::Switch;
  bell.SwitchId = 3;
  bell.Uses = 1;
  bell.UsableOnField = 1;
  dataBase.Switches.Resize(3);
  Party().AddMember(1);
  Party().AddItem(4, 2);
  Frame();
  Press(vk::Return);
  // The second Return uses the bell at once: a switch item needs no target, turns switch 3 on,
  // spends one of the two bells and closes the menu to the field.
  Press(vk::Return);
  EXPECT_TRUE(system.GetSwitch(3));
  EXPECT_EQ(Party().ItemCount(4), 1);
  EXPECT_EQ(system.SceneIndex, kSceneField);
}

TEST_F(MenuTest, ATeleportCancelledInTheDestinationsReturnsToTheSameSkill) {
  dataBase.Skills.Resize(2);
  dataBase.Skills.Find(1)->Name = "Spark";
  TLcfSkillItem& gate = *dataBase.Skills.Find(2);
  gate.Name = "Gate";
  gate.Type = TSkillType::Teleport;
  gate.SpCost = 0;
  Party().AddMember(1);
  Hero(1).LearnSkill(1);
  Hero(1).LearnSkill(2);
  system.TeleportAllowed = 1;
  game.Play().Teleports().SetDestination(5, 3, 4, false, 0);
  Frame();
  Press(vk::Down);
  Press(vk::Return);
  Press(vk::Return);  // the member's skills
  // Right moves the cursor from Spark to Gate, the second entry of the skill list.
  Press(vk::Right);   // Gate
  Press(vk::Return);
  ASSERT_EQ(Menu().Screen, msDestination);
  Press(vk::Escape);
  EXPECT_EQ(Menu().Screen, msSkills);
  // Cancelling the destinations returns to the skill list with the cursor still on Gate, id 2.
  EXPECT_EQ(Menu().SkillWindow().CurrentSkill(), 2);
}

}  // namespace

namespace {

// End: No and Cancel go back to the commands; Yes unwinds to the game's reset.
TEST_F(MenuTest, EndingTheGameAsksFirst) {
  Party().AddMember(1);
  Frame();
  // Up from the first entry wraps to the last one.
  Press(vk::Up);  // the last entry, End
  Press(vk::Return);
  ASSERT_EQ(Menu().Screen, msQuit);
  EXPECT_EQ(Menu().QuitChoice().CursorIndex(), 1);  // No first
  Press(vk::Escape);
  EXPECT_EQ(Menu().Screen, msMain);
  Press(vk::Return);
  Press(vk::Return);  // No
  EXPECT_EQ(Menu().Screen, msMain);
  Press(vk::Return);
  // Return reopens the quit prompt and Up moves its cursor from No to Yes. Choosing Yes then
  // throws EVesperDrawReset out of the frame.
  Press(vk::Up);
  EXPECT_THROW(Frame({vk::Return}), EVesperDrawReset);
}

}  // namespace
