#include "scenes/LS_SaveFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

#include "support/HeadlessFixture.h"
#include "platform/Keys.h"

namespace {

struct SaveFileTest : ::testing::Test, HeadlessFixture {
  FlatScene field{context, 0, 128, 0};
  TLcfSaveFileScene scene{context, TSaveFileLinks{dataBase, assets, saveData, field}};

  SaveFileTest() { system.SceneIndex = kSceneSaveFile; }

  void Frame(std::initializer_list<uint8_t> held = {}) {
    RunFrameHolding(scene, held);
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
  EXPECT_EQ(scene.Top(), 5);
  EXPECT_TRUE(scene.SlotWindow(7).CursorActive());
}

// The prompts are help texts: their spaces are the narrow ones of every help window.
TEST_F(SaveFileTest, ThePromptSpeaksWithTheHelpWindowsNarrowSpaces) {
  dataBase.Terms.Term(tmSavePrompt) = "Save where?";
  dataBase.Terms.Term(tmLoadPrompt) = "Load which?";
  scene.OpenForSaving(false);
  Frame();
  EXPECT_EQ(scene.HelpWindow().HelpText(), "Save\x01where?");
  Frame({vk::Escape});
  scene.OpenForLoading();
  Frame();
  EXPECT_EQ(scene.HelpWindow().HelpText(), "Load\x01which?");
}

TEST_F(SaveFileTest, LoadingOpensOnTheNewestSave) {
  ASSERT_TRUE(saveData.SaveSlot(4));
  scene.OpenForLoading();
  Frame();
  EXPECT_EQ(scene.Selected(), 4);
  EXPECT_GT(scene.SlotWindow(4).SavedAt, 0);
  EXPECT_EQ(scene.SlotWindow(1).SavedAt, 0);
}

TEST_F(SaveFileTest, SavingFromTheMenuReturnsToIt) {
  scene.OpenForSaving(true);
  Frame();
  Frame({vk::Down});
  for (int i = 0; i < 8; ++i) Frame();  // the column may scroll; keys wait for it
  Frame({vk::Return});
  EXPECT_EQ(system.SceneIndex, kSceneMenu);
  EXPECT_EQ(system.LastSaveSlot, 2);
  EXPECT_EQ(system.SaveCount, 1);
  EXPECT_TRUE(std::filesystem::exists(saveData.SlotPath(2)));
}

// A save that cannot be written (a folder holds the slot's name) changes nothing, says
// why on standard error and, for a moment, in the help window.
TEST_F(SaveFileTest, AFailedSaveSaysWhyAndKeepsTheScreenOpen) {
  std::filesystem::create_directories(saveData.SlotPath(1) + "/kept");
  scene.OpenForSaving(true);
  Frame();
  const std::string prompt = scene.HelpText();
  testing::internal::CaptureStderr();
  Frame({vk::Return});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("yarrow: save slot 1 not saved: Cannot create file \"" + saveData.SlotPath(1) + "\": ", 0), 0u)
      << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_EQ(scene.HelpText(), "Not saved: Is a directory");
  EXPECT_EQ(system.SceneIndex, kSceneSaveFile);
  EXPECT_EQ(system.SaveCount, 0);
  for (int i = 0; i < TLcfSaveFileScene::kFailureNoteFrames; ++i) Frame();
  EXPECT_EQ(scene.HelpText(), prompt);
}

// What a save killed part way left is gone when the screen opens, past a minute.
TEST_F(SaveFileTest, OpeningTheScreenRemovesWhatKilledSavesLeft) {
  const std::string left = saveData.SlotPath(3) + ".k1LLed.tmp";
  std::ofstream(left) << "half a save";
  std::filesystem::last_write_time(left, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
  scene.OpenForLoading();
  Frame();
  EXPECT_FALSE(std::filesystem::exists(left));
}

// A save whose header reads but whose body does not: the slot shows as damaged and
// refuses, the game is not half loaded, and the other slots still load.
TEST_F(SaveFileTest, ADamagedSaveShowsAsDamagedAndTheOthersStillLoad) {
  system.SetVariable(1, 5);
  ASSERT_TRUE(saveData.SaveSlot(2));
  ASSERT_TRUE(saveData.SaveSlot(3));
  // The header chunk whole, then a system chunk longer than the file.
  std::vector<uint8_t> bytes = ReadFileBytes(saveData.SlotPath(2));
  ASSERT_EQ(bytes[12], 100);
  ASSERT_LT(bytes[13], 0x80);
  bytes.resize(14 + bytes[13]);
  bytes.insert(bytes.end(), {101, 0x7F, 1, 2});
  std::ofstream(saveData.SlotPath(2), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                               static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(saveData.ReadHeader(2));
  scene.OpenForLoading();
  Frame();
  ASSERT_EQ(scene.Selected(), 2);  // the first of two saves of the same time
  Frame({vk::Return});
  EXPECT_EQ(system.SceneIndex, kSceneSaveFile);
  EXPECT_EQ(system.GetVariable(1), 0);  // reset, not half loaded
  Frame();
  EXPECT_TRUE(scene.Entered());
  EXPECT_EQ(scene.SlotWindow(2).SavedAt, 0);
  EXPECT_EQ(scene.Selected(), 3);
  Frame({vk::Return});
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(system.GetVariable(1), 5);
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
  EXPECT_EQ(scene.ScrollOffset(), -64);
  Frame();
  Frame({vk::Down});  // still scrolling: ignored
  EXPECT_EQ(scene.Selected(), 4);
}

}  // namespace
