// The message window: the codes expanded when a line is added and those read while
// typing, the typing speed in frames, the endings (key wait, choices, number input),
// the placement, the gold window and the message pool.

#include "windows/MessageWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "files/TextToInteger.h"
#include "gamegfx/SystemGraphicFixture.h"
#include "input/MultiInput.h"
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/InputState.h"
#include "platform/Keys.h"
#include "support/WindowFixture.h"

namespace {

using namespace fixture;

using windowtest::RecordingServices;

struct TDrawn {
  int32_t x, y, color;
  std::string text;
};

// Keeps every text the window draws.
template <class TWindow>
class Recording : public TWindow {
 public:
  using TWindow::TWindow;
  void DrawText(int32_t x, int32_t y, bool immediate, int32_t color, std::string_view text) override {
    drawn.push_back({x, y, color, std::string(text)});
    TWindow::DrawText(x, y, immediate, color, text);
  }
  std::vector<TDrawn> drawn;
};

class MessageWindowTest : public testing::Test {
 protected:
  MessageWindowTest() {
    hooks.inField = [this] { return inField; };
    hooks.options = [this] { return options; };
    hooks.heroScreenY = [this] { return heroY; };
    hooks.getVariable = [this](int32_t id) { return variables[id]; };
    hooks.setVariable = [this](int32_t id, int32_t value) { variables[id] = value; };
    hooks.heroName = [](int32_t n) { return "Hero" + std::to_string(n); };
    hooks.gold = [this] { return gold; };
    hooks.currency = [] { return std::string("G"); };
    hooks.testPlay = [this] { return testPlay; };
    hooks.face = [this] { return withFace ? &face : nullptr; };
    hooks.faceRight = [this] { return faceRight; };
    face.SetSize(48, 48);
  }

  // One frame: the keys held, the input's snapshot, the window's update.
  void Frame(std::initializer_list<uint8_t> held = {}) {
    devices.ReleaseAllKeys();
    for (uint8_t key : held) devices.SetKey(key, true);
    clock.Sleep(10);
    input.Poll();
    window.Update();
  }
  // A key pressed for one frame and let go the next.
  void Press(uint8_t key) {
    Frame({key});
    Frame();
  }
  // A message whose window is already open: the second Open reuses it without the
  // opening animation.
  void Show(std::initializer_list<std::string_view> lines) {
    window.Open();
    window.Open();
    for (std::string_view line : lines) window.AddLine(line);
  }
  // The frames until every line is typed.
  int TypingFrames() {
    int frames = 0;
    while (!window.AllTyped() && frames < 1000) {
      Frame();
      ++frames;
    }
    return frames;
  }
  // Types the message and lets the frame after it pass (its ending starts then).
  void TypeAll() {
    TypingFrames();
    Frame();
  }

  platform::SimulatedClock clock;
  platform::InputState devices;
  TMultiInput input{devices, clock};
  platform::BoxGlyphRenderer boxes;
  TestSystemGraphic system{boxes};
  TVesperBoard screen{320, 240};
  RecordingServices services;
  TMessageHooks hooks;
  bool inField = true;
  TMessageOptions options;
  int32_t heroY = 0;
  std::map<int32_t, int32_t> variables;
  int32_t gold = 0;
  bool testPlay = false;
  bool withFace = false;
  bool faceRight = false;
  TVesperSheet face;
  Recording<TLcfMessageWindow> window{{screen, input, system.graphic, services}, hooks};
};

// ---- codes expanded when a line is added ----

TEST_F(MessageWindowTest, VariablesNamesAndHalfSpacesAreExpandedWhenALineIsAdded) {
  variables[3] = 42;
  variables[1] = 5;
  struct TCase {
    std::string text, expanded;
  };
  const TCase cases[] = {
      {"x\\V[3]y", "x42y"},
      {"\\v[3]", "42"},
      {"\\V[x]", "0"},      // no number: variable -1, which reads 0
      {"\\V[3abc]", "42"},  // the longest prefix that converts
      {"\\N[2]!", "Hero2!"},
      {"\\n[0]", "Hero0"},
      {"\\N[\\V[1]]", "Hero5"},  // variables are expanded first
      {"a\\_b", "a\x01" "b"},
      {"\\\\V[3]", "\\\\V[3]"},  // an escaped backslash is no code
      {"\\C[2]\\S[3]\\!\\.", "\\C[2]\\S[3]\\!\\."},  // read while typing
      {"ab\\", "ab\\"},
      {"\x83\\V[3]", "\x83\\V[3]"},  // a trail byte 0x5C is no backslash
  };
  for (const TCase& c : cases) {
    Show({c.text});
    ASSERT_EQ(window.LineCount(), 1);
    EXPECT_EQ(window.Lines()[0], c.expanded) << c.text;
  }
}

// The plain reading of a bracket number: every prefix tried, longest first.
int32_t BracketNumberByEveryPrefix(std::string_view inside) {
  for (size_t length = inside.size(); length > 0; --length) {
    if (const auto value = TextToInteger(inside.substr(0, length))) return *value;
  }
  return -1;
}

TEST(BracketNumberTest, TheLongestPrefixThatConvertsIsTakenInLinearTime) {
  const std::string cases[] = {
      "", "12", "3abc", "  -7x", "+", "-", " ", "$1F", "x10", "X1g", "0x", "0xg", "0X1F", "0x1g", "-0x10",
      "0x123456789", "0xFFFFFFFF", "$FFFFFFFF1", "2147483647", "2147483648", "-2147483648", "-2147483649",
      "99999999999999", "0000000000000000012", "00000000000000000ab", "1 2", "\t5", "0x0000000000000000000001",
      "+-1", "--1", "$", "x", "0", "00", "0x0", "007x", "12$", "1e5", "ff",
  };
  for (const std::string& inside : cases) {
    const std::string text = "[" + inside + "]";
    size_t pos = 0;
    EXPECT_EQ(ReadBracketNumber(text, pos), BracketNumberByEveryPrefix(inside)) << inside;
    EXPECT_EQ(pos, text.size()) << inside;
  }
  // Long brackets of what could almost be a number, unclosed: each read once.
  for (const char fill : {'0', '9', 'f', ' ', '-', 'x'}) {
    const std::string text = "[" + std::string(1 << 20, fill);
    const auto start = std::chrono::steady_clock::now();
    size_t pos = 0;
    const int32_t value = ReadBracketNumber(text, pos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << fill;
    EXPECT_EQ(pos, text.size());
    if (fill == '0') {
      EXPECT_EQ(value, 0);
    }
  }
}

TEST_F(MessageWindowTest, AFifthLineIsIgnored) {
  Show({"1", "2", "3", "4", "5"});
  EXPECT_EQ(window.LineCount(), 4);
  EXPECT_EQ(window.Lines()[3], "4");
}

// ---- typing ----

TEST_F(MessageWindowTest, TypingTakesFramesBySpeedAndPauses) {
  struct TCase {
    std::string text;
    int frames;
  };
  const TCase cases[] = {
      {"abcd", 2},                    // speed 1: two half-width characters a frame
      {"\\S[4]ab", 3 + 1},            // 1 + 4 div 2 frames for "a"
      {"\\S[20]ab", 11 + 1},          // 1 + 20 div 2
      {"\\S[20]\x82\xa0" "b", 21 + 1},  // a full-width character: 1 + 20
      {"\\S[99]ab", 11 + 1},          // clamped to 20
      {"\\Sabcd", 2},                 // no number: speed 1
      {"a\\.b", 1 + 1 + 15 + 1},      // a quarter second
      {"a\\|b", 1 + 1 + 60 + 1},      // a second
      {"a\\>bcdef\\<gh", 1 + 1 + 1},  // instant up to the stop code
      {"a\\>bc", 1 + 1},              // instant to the end of the line
      {"\\Qab", 1 + 1},               // an unknown code still takes its frame
  };
  for (const TCase& c : cases) {
    Show({c.text});
    EXPECT_EQ(TypingFrames(), c.frames) << c.text;
  }
}

// Two-byte characters are the lead and trail bytes of the game's code page; in a
// one-byte code page every byte is a half-width character and a 0x5C after a high byte
// is a backslash like any other.
TEST_F(MessageWindowTest, TheGamesCodePageDecidesWhichBytesMakeOneCharacter) {
  variables[3] = 42;
  struct TCase {
    int codePage;
    std::string text;
    std::string expanded;
    int frames;  // at speed 20: 21 for a full-width character, 11 for a half-width one, 1 for the last
  };
  const TCase cases[] = {
      {932, "\\S[20]\\V[3]\\\\\x8c\x95", "\\S[20]42\\\\\x8c\x95", 11 + 11 + 11 + 1},
      {1252, "\\S[20]\\V[3]\\\\\x8c\x95", "\\S[20]42\\\\\x8c\x95", 11 + 11 + 11 + 11 + 1},
      {936, "\\S[20]\xbd\xa3" "a", "\\S[20]\xbd\xa3" "a", 21 + 1},
      {949, "\\S[20]\xb0\xcb" "a", "\\S[20]\xb0\xcb" "a", 21 + 1},
      {950, "\\S[20]\xbc\x43" "a", "\\S[20]\xbc\x43" "a", 21 + 1},
      {1251, "\\S[20]\xbd\xa3" "a", "\\S[20]\xbd\xa3" "a", 11 + 11 + 1},
      {932, "\x83\\V[3]", "\x83\\V[3]", 3},   // a trail byte 0x5C is no backslash
      {936, "\xbd\\V[3]", "\xbd\\V[3]", 3},
      {1252, "\x83\\V[3]", "\x83" "42", 2},  // but a backslash after a letter is one
      {1253, "\xe1\\N[2]", "\xe1" "Hero2", 3},
  };
  for (const TCase& c : cases) {
    const platform::TGameCodePageScope codePage(c.codePage);
    Show({c.text});
    ASSERT_EQ(window.LineCount(), 1);
    EXPECT_EQ(window.Lines()[0], c.expanded) << c.codePage << " " << c.text;
    EXPECT_EQ(TypingFrames(), c.frames) << c.codePage << " " << c.text;
  }
}

TEST_F(MessageWindowTest, SpeedTwoOrMoreWaitsBetweenCodes) {
  Show({"\\S[5]\\$a"});
  Frame();  // the speed code runs on into "\$", which stops the frame and waits speed - 1
  EXPECT_EQ(window.Speed(), 5);
  EXPECT_EQ(window.Wait(), 4);
}

TEST_F(MessageWindowTest, HoldingShiftInTestPlayTypesAtOnce) {
  Show({"a\\.b\\|cdefgh", "ijkl"});
  Frame({vk::Shift});
  EXPECT_FALSE(window.AllTyped());  // not in test play
  testPlay = true;
  Show({"a\\.b\\|cdefgh", "ijkl"});
  Frame({vk::Shift});
  EXPECT_TRUE(window.AllTyped());
}

TEST_F(MessageWindowTest, TextIsDrawnInItsColourAtItsPlace) {
  Show({"\\C[2]ab", "\\c[3]\\C[25]\\C[-1]\\Cxy", "a\\_b$$c", "\\\\d"});
  TypingFrames();
  const std::vector<TDrawn> expected = {
      {8, 8, 2, "ab"},
      {8, 24, 3, "xy"},                                   // colours outside 0..19 are ignored
      {8, 40, 3, "a\x01"}, {17, 40, 3, "b"}, {23, 40, 3, "$$"}, {29, 40, 3, "c"},  // 3-pixel space, "$$" one cell
      {8, 56, 3, "\\d"},  // the escaped backslash pairs with the next character at speed 1
  };
  ASSERT_EQ(window.drawn.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(window.drawn[i].x, expected[i].x) << i;
    EXPECT_EQ(window.drawn[i].y, expected[i].y) << i;
    EXPECT_EQ(window.drawn[i].color, expected[i].color) << i;
    EXPECT_EQ(window.drawn[i].text, expected[i].text) << i;
  }
}

TEST_F(MessageWindowTest, ATrailingBackslashIsPrintedAsItself) {
  Show({"ab\\", "c"});
  EXPECT_EQ(TypingFrames(), 3);
  ASSERT_EQ(window.drawn.size(), 3u);
  EXPECT_EQ(window.drawn[1].text, "\\");
  EXPECT_EQ(window.drawn[1].x, 12 + 8);
  EXPECT_EQ(window.drawn[2].text, "c");
  EXPECT_EQ(window.drawn[2].y, 24);
}

TEST_F(MessageWindowTest, TextPastTheRightEdgeIsNotDrawnButTakesTime) {
  const std::string longLine(60, 'a');
  Show({longLine});
  EXPECT_EQ(TypingFrames(), 30);
  ASSERT_EQ(window.drawn.size(), 25u);  // units at x 0..288
  EXPECT_EQ(window.drawn.back().x, 288 + 8);

  withFace = true;  // a face on the left: text from x 80, up to x 226
  window.drawn.clear();
  Show({longLine});
  TypingFrames();
  ASSERT_EQ(window.drawn.size(), 19u);
  EXPECT_EQ(window.drawn.front().x, 80);
  EXPECT_EQ(window.drawn.back().x, 216 + 80);
}

// ---- the endings ----

TEST_F(MessageWindowTest, KeyWaitCodeHoldsTypingUntilAKey) {
  Show({"a\\!b"});
  Frame();
  Frame();
  EXPECT_TRUE(window.KeyWait());
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_FALSE(window.AllTyped());
  Frame({vk::Return});
  EXPECT_FALSE(window.KeyWait());
  EXPECT_TRUE(window.AllTyped());
}

TEST_F(MessageWindowTest, TheEndWaitsForDecisionOrCancelUnlessTheNoWaitCode) {
  for (uint8_t key : {vk::Return, vk::Escape}) {
    Show({"ab"});
    TypeAll();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(window.ClosingState(), 0);
    Frame({key});
    EXPECT_EQ(window.ClosingState(), 1);
  }
  Show({"ab\\^"});
  TypeAll();
  Frame();
  EXPECT_EQ(window.ClosingState(), 1);
}

TEST_F(MessageWindowTest, ClosingEndsWithTheWindowGoneAndReopeningAnimates) {
  window.Open();
  EXPECT_EQ(window.OpeningState(), 1);  // first opening animates
  EXPECT_TRUE(window.ShownBefore());
  window.Open();
  EXPECT_EQ(window.OpeningState(), TLcfWindow::kOpenState);
  window.AddLine("a\\^");
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(window.Exists());
  EXPECT_FALSE(window.ShownBefore());
  window.Open();
  EXPECT_EQ(window.OpeningState(), 1);
}

TEST_F(MessageWindowTest, TheKeyArrowBlinksOnlyWhileAKeyIsAwaited) {
  const auto arrowShown = [this] {
    for (int y = 0; y < 240; ++y) std::fill(screen.Row(y), screen.Row(y) + 320, uint16_t{0});
    window.Draw();
    return screen.Row(160 + 80 - 8 + 1)[160 - 8 + 7] == Color565(kDownArrowIndex);
  };
  Show({"abcdef"});
  Frame();
  EXPECT_FALSE(arrowShown());  // still typing
  TypingFrames();
  EXPECT_TRUE(arrowShown());
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(arrowShown());  // the dark half of the blink
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_TRUE(arrowShown());
  Show({"a\\!bc"});
  Frame();
  Frame();
  EXPECT_TRUE(arrowShown());  // waiting for a key in the middle
  Show({"ab\\^"});
  TypingFrames();
  EXPECT_FALSE(arrowShown());
  Show({"Which?"});
  window.AddChoice("Yes");
  TypeAll();
  EXPECT_FALSE(arrowShown());
}

class ChoiceTest : public MessageWindowTest {
 protected:
  void Ask(uint8_t cancel) {
    Show({"Which?"});
    window.AddChoice("Yes");
    window.AddChoice("No");
    window.AddChoice("Maybe");
    window.SetChoiceCancel(cancel);
    window.SetChoiceTarget([this](int32_t chosen) { answers.push_back(chosen); });
    TypeAll();
  }
  std::vector<int32_t> answers;
};

TEST_F(ChoiceTest, ChoicesSitBelowTheTextIndentedAndAnswerTheCursor) {
  Ask(0);
  EXPECT_EQ(window.Lines()[1], "  Yes");
  EXPECT_EQ(window.itemTop, 24);
  EXPECT_EQ(window.itemCount, 3);
  EXPECT_TRUE(window.CursorActive());
  Press(vk::Down);
  Frame({vk::Return});
  EXPECT_EQ(answers, std::vector<int32_t>{1});
  EXPECT_EQ(window.ClosingState(), 1);
  EXPECT_EQ(services.sounds.back(), TSystemSound::Decision);
}

TEST_F(ChoiceTest, CancelAnswersCancelValueLessOneAndZeroRefusesIt) {
  Ask(3);
  Frame({vk::Escape});
  EXPECT_EQ(answers, std::vector<int32_t>{2});
  EXPECT_EQ(services.sounds.back(), TSystemSound::Cancel);
  answers.clear();
  Ask(0);
  Frame({vk::Escape});
  Frame();
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(window.ClosingState(), 0);
}

TEST_F(ChoiceTest, InnCheckRefusesTheFirstOptionWithoutTheGold) {
  Ask(0);
  window.SetInnCheck(50);
  gold = 49;
  Frame({vk::Return});
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(services.sounds.back(), TSystemSound::Buzzer);
  gold = 50;
  Frame();
  Frame({vk::Return});
  EXPECT_EQ(answers, std::vector<int32_t>{0});
}

TEST_F(MessageWindowTest, ConfirmingAChoiceWithoutATargetIsAnAssertionFailure) {
  Show({"Which?"});
  window.AddChoice("Yes");
  TypeAll();
  try {
    Frame({vk::Return});
    FAIL() << "no error";
  } catch (const EGameError& error) {
    EXPECT_STREQ(error.what(), "Assertion failure (GameWindows)");
  }
}

TEST_F(MessageWindowTest, ChoicesBesideAFaceLeaveItsRoom) {
  withFace = true;
  Show({"Which?"});
  window.AddChoice("Yes");
  TypeAll();
  EXPECT_EQ(window.itemLeft, 86);
  EXPECT_EQ(window.itemWidth, 320 - 100);
}

TEST_F(MessageWindowTest, NumberInputChangesTheDigitUnderTheCursorAndStoresTheValue) {
  Show({"How many?"});
  window.SetNumberInput(3, 7);
  TypeAll();
  Frame();
  ASSERT_TRUE(window.NumberActive());
  EXPECT_EQ(window.itemLeft, 20);
  EXPECT_EQ(window.itemTop, 24);
  Press(vk::Right);
  Press(vk::Right);
  for (int i = 0; i < 5; ++i) Press(vk::Up);
  EXPECT_EQ(window.NumberValue(), 5);
  window.drawn.clear();
  window.Draw();
  std::string shown;
  for (const TDrawn& d : window.drawn) shown += d.text;
  EXPECT_EQ(shown, "005");
  EXPECT_EQ(window.drawn[2].x, 12 * 2 + 20);
  EXPECT_EQ(window.drawn[2].y, 24);
  Press(vk::Up);
  EXPECT_EQ(window.NumberValue(), 6);
  Press(vk::Left);
  Press(vk::Left);
  Press(vk::Down);
  EXPECT_EQ(window.NumberValue(), 906);
  EXPECT_EQ(variables.count(7), 0u);
  Frame({vk::Return});
  EXPECT_EQ(variables[7], 906);
  EXPECT_EQ(window.ClosingState(), 1);
}

// ---- placement ----

TEST_F(MessageWindowTest, PositionFollowsTheOptionAndMovesAwayFromTheHero) {
  struct TCase {
    int32_t position;
    bool avoids;
    int32_t heroY, placed;
  };
  const TCase cases[] = {
      {0, false, 200, 0}, {1, false, 100, 1}, {2, false, 0, 2},  {1, true, 120, 0}, {1, true, 119, 2},
      {2, true, 112, 2},  {0, true, 112, 2},  {2, true, 152, 0}, {0, true, 152, 0}, {2, true, 130, 2},
      {0, true, 151, 0},
  };
  for (const TCase& c : cases) {
    options.position = c.position;
    options.avoidsHero = c.avoids;
    heroY = c.heroY;
    window.Open();
    EXPECT_EQ(window.Position(), c.placed) << c.position << " " << c.avoids << " " << c.heroY;
    EXPECT_EQ(window.Y(), 80 * c.placed);
    EXPECT_EQ(window.Height(), 80);
  }
}

TEST_F(MessageWindowTest, OutsideTheFieldTheWindowIsAtTheTopAndStill) {
  inField = false;
  options.position = 2;
  window.Open();
  EXPECT_EQ(window.Y(), 0);
  EXPECT_EQ(window.OpeningState(), TLcfWindow::kOpenState);
  window.OpenBattleLine();
  EXPECT_EQ(window.Height(), 32);
  window.AddLine("\\$");
  EXPECT_FALSE(window.Gold().Exists());  // only in the field
}

TEST_F(MessageWindowTest, TransparentOptionLeavesOnlyTheText) {
  options.transparent = true;
  window.Open();
  EXPECT_TRUE(window.messageTransparency);
  EXPECT_TRUE(window.ImageSheet().transparent);
}

// ---- the gold window ----

TEST_F(MessageWindowTest, GoldCodeOnTheFirstLineShowsTheGoldWindowAtOnce) {
  options.position = 2;
  Show({"\\$You have"});
  EXPECT_TRUE(window.Gold().Exists());
  EXPECT_EQ(window.Gold().Y(), 0);
  EXPECT_EQ(window.Gold().X(), 232);
  options.position = 0;
  window.Close();
  Show({"\\$"});
  EXPECT_EQ(window.Gold().Y(), 208);
  window.Close();
  Show({"a", "\\$"});  // not on the first line: only when typed
  EXPECT_FALSE(window.Gold().Exists());
  TypingFrames();
  EXPECT_TRUE(window.Gold().Exists());
}

TEST(GoldWindowTest, GoldIsRightAlignedBeforeTheCurrencyWord) {
  platform::SimulatedClock clock;
  platform::InputState devices;
  TMultiInput input{devices, clock};
  platform::BoxGlyphRenderer boxes;
  TestSystemGraphic system{boxes};
  TVesperBoard screen{320, 240};
  RecordingServices services;
  Recording<TLcfGoldWindow> gold{{screen, input, system.graphic, services}, [] { return 1234; },
                                 [] { return std::string("G"); }};
  gold.SetupAndRefresh(232, 0, 88, 32, false);
  ASSERT_EQ(gold.drawn.size(), 2u);
  EXPECT_EQ(gold.drawn[0].text, "  1234");
  EXPECT_EQ(gold.drawn[0].x + 6 * 6, 88 - 14);
  EXPECT_EQ(gold.drawn[0].color, 0);
  EXPECT_EQ(gold.drawn[1].text, "G");
  EXPECT_EQ(gold.drawn[1].x + 6, 88 - 8);
  EXPECT_EQ(gold.drawn[1].color, 1);
}

// ---- the pool ----

TEST_F(MessageWindowTest, PoolFillsPagesOfUpToFourLinesSplitByEmptyLines) {
  TLcfMessagePool pool;
  for (const char* line : {"", "a", "b", "", "c", "d", "e", "f", "g"}) pool.Add(line);
  window.Open();
  EXPECT_TRUE(pool.FillWindow(window));
  EXPECT_EQ(window.Lines(), (std::vector<std::string>{"a", "b"}));  // a leading break is skipped
  window.Open();
  EXPECT_TRUE(pool.FillWindow(window));
  EXPECT_EQ(window.Lines(), (std::vector<std::string>{"c", "d", "e", "f"}));
  EXPECT_EQ(pool.Take(), "g");
  EXPECT_EQ(pool.Count(), 0);
  EXPECT_EQ(pool.Take(), "");
  window.Open();
  EXPECT_FALSE(pool.FillWindow(window));
}

}  // namespace
