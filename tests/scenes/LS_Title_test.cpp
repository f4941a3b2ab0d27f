/*
 * Runs the title and game-over scenes a frame at a time against fake links that count new games,
 * load-screen openings and the slots asked about a save. Links binds each callback to the
 * fixture's counters and flags. The showLogo flag is shared, so a test can see the scene clear it.
 * The tests check the command window's place, size and cursor, the save search, the scene index
 * each command leaves behind, and how long the logo runs.
 */
#include "scenes/LS_Title.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/HeadlessFixture.h"
#include "graphics/BuiltinResources.h"
#include "platform/Keys.h"

namespace {

struct TitleTest : ::testing::Test, HeadlessFixture {
  TitleTest() {
    RegisterBuiltinResources();
    system.SceneIndex = kSceneTitle;
  }

  // A green flat scene stands in for the field, so its draw count shows whether the field was
  // reached.
  FlatScene field{context, 0, 128, 0};
  bool showLogo = false;
  bool saveExists = false;
  std::vector<int32_t> slotsAsked;
  int newGames = 0, loadsOpened = 0;

  TTitleLinks Links(bool showTitle) {
    return TTitleLinks{dataBase,
                       assets,
                       field,
                       [this](int32_t slot) {
                         slotsAsked.push_back(slot);
                         // saveExists answers for every slot, so a true value ends the search at
                         // slot 1.
                         return saveExists;
                       },
                       [this] { ++newGames; },
                       [this] { ++loadsOpened; },
                       showLogo,
                       showTitle};
  }

  // One pass of the main loop with the keys held.
  void Frame(TLcfScene& scene, std::initializer_list<uint8_t> held = {}) {
    RunFrameHolding(scene, held);
  }
  // A key pressed for one frame; the next frame releases it.
  void Press(TLcfScene& scene, uint8_t key) { Frame(scene, {key}); }
};

TEST_F(TitleTest, WithoutTitleTheWindowSitsAt88AndOpensAtOnce) {
  TLcfTitleScene title(context, Links(false));
  Frame(title);
  TLcfWindow& window = title.CommandWindow();
  EXPECT_EQ(window.Y(), 88);
  EXPECT_TRUE(window.IsOpen());
  EXPECT_EQ(window.CursorIndex(), TLcfTitleScene::kCommandNewGame);
}

// A term of a million characters would size the window to gigabytes.
TEST_F(TitleTest, ALongTermSizesTheWindowNoWiderThanTheScreen) {
  dataBase.Terms.Term(tmNewGame) = std::string(1000000, 'N');
  TLcfTitleScene title(context, Links(false));
  Frame(title);
  // The width stops at the 320-pixel screen, and the window sits at its left edge.
  EXPECT_EQ(title.CommandWindow().Width(), 320);
  EXPECT_EQ(title.CommandWindow().X(), 0);
}

TEST_F(TitleTest, SaveSearchStopsAtTheFirstSlotWithAGame) {
  saveExists = true;
  TLcfTitleScene title(context, Links(false));
  Frame(title);
  EXPECT_TRUE(title.SaveExists());
  EXPECT_EQ(slotsAsked, (std::vector<int32_t>{1}));
}

TEST_F(TitleTest, ContinueWithoutASaveStaysOnTheTitle) {
  TLcfTitleScene title(context, Links(false));
  Frame(title);
  ASSERT_FALSE(title.SaveExists());
  // With no save found, all 15 slots are asked.
  EXPECT_EQ(slotsAsked.size(), 15u);
  Press(title, vk::Down);
  Press(title, vk::Return);
  EXPECT_EQ(loadsOpened, 0);
  EXPECT_EQ(system.SceneIndex, kSceneTitle);
  EXPECT_TRUE(title.Entered());
}

TEST_F(TitleTest, ContinueOpensTheLoadScreenAndTheNextVisitStartsOnContinue) {
  saveExists = true;
  TLcfTitleScene title(context, Links(false));
  Frame(title);
  Press(title, vk::Down);
  Press(title, vk::Return);
  EXPECT_EQ(loadsOpened, 1);
  EXPECT_EQ(system.SceneIndex, kSceneSaveFile);
  EXPECT_FALSE(title.Entered());
  EXPECT_FALSE(title.FirstVisit());

  system.SceneIndex = kSceneTitle;  // cancelled on the load screen
  Frame(title);
  // After a Continue, the cursor comes back on Continue rather than on New Game.
  EXPECT_EQ(title.CommandWindow().CursorIndex(), TLcfTitleScene::kCommandContinue);
}

TEST_F(TitleTest, AGameResetMakesTheNextVisitAFirstOne) {
  saveExists = true;
  TLcfTitleScene title(context, Links(false));
  Frame(title);
  Press(title, vk::Down);
  Press(title, vk::Return);
  // Reset brings back the first-visit state, so the cursor starts on New Game again.
  title.Reset();
  Frame(title);
  EXPECT_EQ(title.CommandWindow().CursorIndex(), TLcfTitleScene::kCommandNewGame);
}

TEST_F(TitleTest, NewGameStartsTheGameOnTheField) {
  TLcfTitleScene title(context, Links(false));
  Frame(title);
  Press(title, vk::Return);
  EXPECT_EQ(newGames, 1);
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_EQ(draw.Screen().brightness, 100);  // the field faded in
  // The flat scene was drawn, so the field itself was shown.
  EXPECT_GT(field.draws, 0);
}

TEST_F(TitleTest, TheLogoShowsOncePerRun) {
  showLogo = true;
  TLcfTitleScene title(context, Links(true));
  uint64_t before = frames;
  Frame(title);
  // The scene clears the shared flag, so a second visit would skip the logo.
  EXPECT_FALSE(showLogo);
  // Lead-in, fade in and out at step 10, and the 20 to 80 frames it stays.
  EXPECT_GE(frames - before, 10u + 10u + 20u + 10u);
}

TEST_F(TitleTest, HoldingDecisionCutsTheLogoShort) {
  showLogo = true;
  TLcfTitleScene held(context, Links(false));
  uint64_t start = frames;
  // Return is held before the first frame, so the scene sees Decision held while the logo shows.
  devices.SetKey(vk::Return, true);
  clock.Sleep(10);
  held.RunFrame();
  uint64_t shortRun = frames - start;

  showLogo = true;
  devices.ReleaseAllKeys();
  TLcfTitleScene waited(context, Links(false));
  start = frames;
  Frame(waited);
  // The held run must be more than 50 frames shorter than the one that waits.
  EXPECT_LT(shortRun + 50, frames - start);
}

TEST_F(TitleTest, GameOverRestartsTheGameOnAKey) {
  TLcfGameOverScene gameOver(context, TGameOverLinks{dataBase, assets});
  Frame(gameOver);
  EXPECT_TRUE(gameOver.Entered());
  // A key ends the game-over screen by throwing EVesperDrawReset, and afterwards the scene is no
  // longer entered.
  EXPECT_THROW(Press(gameOver, vk::Escape), EVesperDrawReset);
  EXPECT_FALSE(gameOver.Entered());
}

}  // namespace
