/*
 * Opens the save-file scene for saving or loading and steps it frame by frame. The tests check
 * which slot is selected, how the column scrolls and where each choice leads. The scene's links
 * hold a flat field scene. Damage overwrites a slot file with a few bytes that the scene cannot
 * read as a save.
 */
#include "shell/LS_SaveFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellFixture.h"
#include "platform/Keys.h"

namespace {

struct SaveFileTest : ::testing::Test, ShellFixture {
  FlatScene field{context, 0, 128, 0};
  TLcfSaveFileScene scene{context, TSaveFileLinks{dataBase, assets, saveData, field}};

  SaveFileTest() { system.SceneIndex = kSceneSaveFile; }

  void Frame(std::initializer_list<uint8_t> held = {}) {
    devices.ReleaseAllKeys();
    for (uint8_t key : held) devices.SetKey(key, true);
    clock.Sleep(10);
    input.Poll();
    scene.Update();
  }
  void Damage(int32_t slot) {
    std::ofstream(saveData.SlotPath(slot), std::ios::binary) << '\x0b' << "LcfSaveData" << "\x64\x7f";
  }
};

TEST_F(SaveFileTest, SavingOpensOnTheLastSaveSlot) {
  system.LastSaveSlot = 7;
  scene.OpenForSaving(true);
  Frame();
  EXPECT_EQ(scene.Selected(), 7);
  // The top row is two above the selected slot: 7 − 2 = 5.
  EXPECT_EQ(scene.Top(), 5);
  EXPECT_TRUE(scene.SlotWindow(7).CursorActive());
}

TEST_F(SaveFileTest, LoadingOpensOnTheNewestSave) {
  ASSERT_TRUE(saveData.SaveSlot(4));
  scene.OpenForLoading();
  Frame();
  EXPECT_EQ(scene.Selected(), 4);
  // Only the saved slot carries a time, and an empty slot shows 0.
  EXPECT_GT(scene.SlotWindow(4).SavedAt, 0);
  EXPECT_EQ(scene.SlotWindow(1).SavedAt, 0);
}

TEST_F(SaveFileTest, SavingFromTheMenuReturnsToIt) {
  scene.OpenForSaving(true);
  Frame();
  Frame({vk::Down});
  // Keys are held back while the column scrolls, so these idle frames let it settle before Return.
  for (int i = 0; i < 8; ++i) Frame();  // the column may scroll; keys wait for it
  Frame({vk::Return});
  EXPECT_EQ(system.SceneIndex, kSceneMenu);
  EXPECT_EQ(system.LastSaveSlot, 2);
  EXPECT_EQ(system.SaveCount, 1);
  EXPECT_TRUE(std::filesystem::exists(saveData.SlotPath(2)));
}

TEST_F(SaveFileTest, ADamagedSaveReturnsToTheTitle) {
  ASSERT_TRUE(saveData.SaveSlot(2));
  scene.OpenForLoading();
  Frame();
  ASSERT_EQ(scene.Selected(), 2);
  // The header was read when the screen opened, so the damage is found only when the load is
  // tried.
  Damage(2);  // damaged after the screen read its header
  Frame({vk::Return});
  EXPECT_EQ(system.SceneIndex, kSceneTitle);
  EXPECT_FALSE(scene.Entered());
}

TEST_F(SaveFileTest, ADamagedSlotShowsAsEmpty) {
  Damage(5);
  scene.OpenForLoading();
  Frame();
  EXPECT_EQ(scene.SlotWindow(5).SavedAt, 0);
  Frame({vk::Return});  // slot 1, empty: the buzzer, and the screen stays
  EXPECT_EQ(system.SceneIndex, kSceneSaveFile);
}

TEST_F(SaveFileTest, CancelWhileLoadingReturnsToTheTitle) {
  scene.OpenForLoading();
  Frame();
  Frame({vk::Escape});
  EXPECT_EQ(system.SceneIndex, kSceneTitle);
}

TEST_F(SaveFileTest, DownScrollsTheColumnAndWaitsForIt) {
  system.LastSaveSlot = 3;
  scene.OpenForSaving(false);
  Frame();
  Frame({vk::Down});
  EXPECT_EQ(scene.Selected(), 4);
  EXPECT_EQ(scene.Top(), 2);
  // The column starts a 64-pixel scroll toward the new top.
  EXPECT_EQ(scene.ScrollOffset(), -64);
  Frame();
  Frame({vk::Down});  // still scrolling: ignored
  EXPECT_EQ(scene.Selected(), 4);
}

}  // namespace
