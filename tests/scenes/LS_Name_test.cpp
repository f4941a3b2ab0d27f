/*
 * Drives the name entry scene headlessly, with the hero's name kept in a map. The scene reads the
 * hero's current name through one link and writes the finished name through another, both backed
 * by names, so tests can check what was committed. Type moves the grid cursor to a cell and
 * presses Return there. Press holds a key for one frame and releases it in the next, so repeated
 * presses each count. Cursor and Name read back the grid position and the text being built.
 */
#include "scenes/LS_Name.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "platform/CodePage.h"
#include "platform/Keys.h"
#include "support/HeadlessFixture.h"

namespace {

struct NameSceneTest : ::testing::Test, HeadlessFixture {
  std::map<int32_t, std::string> names{{1, "Alex"}};
  // The getter uses map operator[], which inserts an empty name for an unknown id, and the setter
  // overwrites the entry.
  TLcfNameScene scene{context, TNameLinks{dataBase, assets, [this](int32_t id) { return TNameHero{names[id], "", 0}; },
                                          [this](int32_t id, const std::string& name) { names[id] = name; }, false}};

  NameSceneTest() {
    system.SceneIndex = kSceneName;
    scene.HeroId = 1;
  }

  void Frame(std::initializer_list<uint8_t> held = {}) {
    RunFrameHolding(scene, held);
  }
  void Press(uint8_t key, int times = 1) {
    for (int i = 0; i < times; ++i) {
      Frame({key});
      Frame();
    }
  }
  // Decision on the cell at (row, column) of the page shown.
  void Type(int32_t row, int32_t column, int times = 1) {
    for (int i = 0; i < times; ++i) {
      scene.Grid().MoveTo(row, column);
      Press(vk::Return);
    }
  }
  std::string& Name() { return scene.NameView().Name; }
  std::pair<int32_t, int32_t> Cursor() { return {scene.Grid().Row(), scene.Grid().Column()}; }
};

TEST_F(NameSceneTest, StartsTopLeftWithAnEmptyNameOrTheCurrentOne) {
  Frame();
  EXPECT_EQ(Cursor(), std::make_pair(0, 0));
  EXPECT_EQ(Name(), "");
  scene.Reset();
  scene.ShowCurrentName = true;
  // After Reset the scene opens on page 1 and, with ShowCurrentName set, starts from the hero's
  // current name.
  scene.Page = 1;
  Frame();
  EXPECT_EQ(Name(), "Alex");
  EXPECT_EQ(scene.Grid().Page(), 1);
  EXPECT_STREQ(scene.Grid().CurrentCell(), "!");
}

TEST_F(NameSceneTest, TheCursorWrapsAndSkipsThePlacesWithNoCell) {
  Frame();
  struct Move {
    uint8_t key;
    std::pair<int32_t, int32_t> from, to;
  };
  // Rows wrap top to bottom and columns side to side. The bottom row has no cell at columns 7 and
  // 9, so a vertical move onto either lands one column to the left. Horizontal moves skip both:
  // right from 6 reaches 8, and right from 8 wraps to 0.
  for (const Move& m : {Move{vk::Down, {8, 3}, {0, 3}}, Move{vk::Up, {0, 3}, {8, 3}}, Move{vk::Right, {2, 9}, {2, 0}},
                        Move{vk::Left, {2, 0}, {2, 9}}, Move{vk::Down, {7, 7}, {8, 6}}, Move{vk::Up, {0, 9}, {8, 8}},
                        Move{vk::Right, {8, 6}, {8, 8}}, Move{vk::Right, {8, 8}, {8, 0}}, Move{vk::Left, {8, 8}, {8, 6}},
                        Move{vk::Left, {8, 0}, {8, 8}}}) {
    scene.Grid().MoveTo(m.from.first, m.from.second);
    Press(m.key);
    EXPECT_EQ(Cursor(), m.to) << "from " << m.from.first << "," << m.from.second;
  }
}

TEST_F(NameSceneTest, TheNameHoldsTwelveBytesAtMost) {
  Frame();
  Type(0, 0, 11);
  EXPECT_EQ(Name(), "AAAAAAAAAAA");
  // With eleven bytes held, the cell at (0,1) is refused and the name is left as it was.
  Type(0, 1);  // the buzzer
  EXPECT_EQ(Name().size(), 11u);

  Name().clear();
  // The cell at (8,6) switches pages, and on page 1 the cursor goes back to (0,0).
  Type(8, 6);  // the symbols
  ASSERT_EQ(scene.Grid().Page(), 1);
  EXPECT_EQ(Cursor(), std::make_pair(0, 0));
  Type(0, 5, 5);
  EXPECT_EQ(Cursor(), std::make_pair(0, 5));
  // Five two-byte cells make ten bytes, and a sixth brings the name to exactly twelve, which moves
  // the cursor on.
  Type(0, 6);
  EXPECT_EQ(Name(), "$F$F$F$F$F$G");
  EXPECT_EQ(Cursor(), std::make_pair(8, 8));  // straight to done
}

TEST_F(NameSceneTest, CancelTakesBackTwoBytesButNeverHalfACharacter) {
  Frame();
  const struct {
    const char* before;
    const char* after;
  } cases[] = {{"A", "A"}, {"AB", ""}, {"ABC", "A"}, {"A$F", "A"}, {"$FA", "$F"}, {"A\x83\x41", "A"}, {"\x83\x41" "B", "\x83\x41"}};
  for (const auto& c : cases) {
    scene.NameView().Name = c.before;
    Press(vk::Escape);
    EXPECT_EQ(Name(), c.after) << c.before;
  }
}

// One-byte code pages with letters beyond ASCII get a third page of them; the page
// switch goes round all three. Double-byte and plain code pages keep two.
TEST_F(NameSceneTest, AOneByteCodePageAddsAPageOfItsOwnLetters) {
  struct TCase {
    int codePage;
    int32_t pages;
    const char* first;  // the letter page's first cell
  };
  for (const TCase& c : {TCase{1252, 3, "\xc0"}, TCase{1251, 3, "\xc0"}, TCase{1253, 3, "\xc0"}, TCase{932, 2, nullptr},
                         TCase{936, 2, nullptr}}) {
    const platform::TGameCodePageScope codePage(c.codePage);
    EXPECT_EQ(TNameGrid::PageCount(), c.pages) << c.codePage;
    if (!c.first) continue;
    EXPECT_STREQ(TNameGrid::Cell(2, 0, 0), c.first) << c.codePage;
    EXPECT_STREQ(TNameGrid::Cell(2, 8, 8), "<Done>") << c.codePage;
  }
  const platform::TGameCodePageScope russian(1251);
  scene.Reset();
  Frame();
  // Two presses on the page switch go from page 0 through page 1 to page 2.
  Type(8, 6);
  Type(8, 6);
  ASSERT_EQ(scene.Grid().Page(), 2);
  Name().clear();
  Type(0, 0);  // "А"
  Type(0, 1);  // "Б"
  EXPECT_EQ(Name(), "\xc0\xc1");
  Press(vk::Escape);
  EXPECT_EQ(Name(), "");  // two one-byte letters go together, as any two one-byte characters
  // A third press wraps back to page 0.
  Type(8, 6);
  EXPECT_EQ(scene.Grid().Page(), 0);
}

TEST_F(NameSceneTest, DoneKeepsTheNameOrBringsBackTheCurrentOne) {
  Frame();
  // Done on an empty name brings back the current name, Alex, without leaving the scene.
  Type(8, 8);
  EXPECT_EQ(Name(), "Alex");
  EXPECT_EQ(system.SceneIndex, kSceneName);
  Name().clear();
  Type(1, 5);
  Type(0, 0);
  scene.Grid().MoveTo(8, 8);
  // A single held frame on done commits fA through the setter and leaves for the field.
  Frame({vk::Return});
  EXPECT_EQ(names[1], "fA");
  EXPECT_EQ(system.SceneIndex, kSceneField);
  EXPECT_FALSE(scene.Entered);
}

}  // namespace
