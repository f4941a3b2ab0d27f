// The message commands: a message with its lines, choices and number input sharing the
// window when they fit, the main interpreter waiting for the window, the choice
// branches, and the options and face handed on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/FakeMessages.h"
#include "interpreter/ScripterFixture.h"

namespace {

class ScripterMessagesTest : public ScripterFixture {
 protected:
  ScripterMessagesTest() : ScripterFixture("scripter-messages-game") {
    WriteMap(1, TLcfEvent(), 4, 4);
    world_.Party().SetPosition(1, 0, 0);
    TScripterHooks& hooks = context_.hooks;
    hooks.messages = &messages_;
    hooks.messageShown = [this] { return messages_.shown; };
    hooks.messageBusy = [this] { return messages_.shown && messages_.phase == 0; };
    hooks.messageTakesNew = [] { return false; };
  }

  // Runs the main interpreter for a few frames, as the field does.
  void Frames(int count = 3) { ScripterFixture::Frames(count); }

  FakeMessages messages_;
};

TEST_F(ScripterMessagesTest, AMessageTakesItsLinesAndTheMainScriptWaitsWhileItIsRead) {
  main_.Start(Script({{scShowMessage, 0, "Hello"}, {scMessageLine, 0, "there"}, {scMessageLine, 0, "you"},
                      SetVar(1, 7), {scShowMessage, 0, "Next"}}),
              0);
  Frames();
  EXPECT_EQ(messages_.opened, 1);
  EXPECT_TRUE(messages_.eventMark);
  EXPECT_EQ(messages_.lines, (std::vector<std::string>{"Hello", "there", "you"}));
  EXPECT_EQ(main_.WaitingForMessage, 1);
  EXPECT_EQ(variables_.count(1), 0u);
  messages_.phase = 3;  // read and closing: the script goes on, but a new message waits for the window
  Frames();
  EXPECT_EQ(variables_[1], 7);
  EXPECT_EQ(messages_.opened, 1);
  messages_.shown = false;
  Frames(1);
  EXPECT_EQ(messages_.opened, 2);
  EXPECT_EQ(messages_.lines, std::vector<std::string>{"Next"});
}

// A message of `lines` lines followed by choices: `options` option lines at the choice
// line's indent (the last one the cancel branch when cancel is 5).
std::vector<TLine> MessageAndChoices(int lines, int32_t cancel, int options) {
  std::vector<TLine> script = {{scShowMessage, 0, "Line 1"}};
  for (int i = 2; i <= lines; ++i) script.push_back({scMessageLine, 0, "Line " + std::to_string(i)});
  script.push_back({scShowChoices, 0, "", {cancel}});
  for (int i = 0; i < options; ++i) {
    const bool cancelBranch = cancel == 5 && i == options - 1;
    script.push_back({scChoiceBranch, 0, cancelBranch ? "" : "Option " + std::to_string(i), {cancelBranch ? 4 : i}});
    script.push_back(SetVar(1, 10 * (cancelBranch ? 4 : i), 1));
  }
  script.push_back({20141, 0});
  script.push_back(SetVar(2, 1));
  return script;
}

TEST_F(ScripterMessagesTest, ChoicesShareTheMessageWindowOnlyWhenAllFit) {
  struct TCase {
    int lines;
    int32_t cancel;
    int options;
    bool shared;
  };
  const TCase cases[] = {
      {2, 5, 3, true},  // the cancel branch is not shown: 2 + 2 lines
      {3, 5, 3, false}, {3, 0, 1, true}, {2, 0, 3, false}, {4, 0, 1, false},
  };
  for (const TCase& c : cases) {
    messages_.Reset();
    main_.Start(Script(MessageAndChoices(c.lines, c.cancel, c.options)), 0);
    Frames();
    const size_t visible = static_cast<size_t>(c.options - (c.cancel == 5 ? 1 : 0));
    EXPECT_EQ(messages_.choices.size(), c.shared ? visible : 0u) << c.lines << " " << c.options;
    EXPECT_EQ(messages_.opened, 1);
    if (c.shared) continue;
    messages_.shown = false;  // the text is read: the choices come in a window of their own
    Frames();
    EXPECT_EQ(messages_.opened, 2);
    EXPECT_EQ(messages_.choices.size(), visible) << c.lines << " " << c.options;
    EXPECT_TRUE(messages_.lines.size() == visible);
  }
}

TEST_F(ScripterMessagesTest, TheChosenBranchRunsAndTheOthersAreSkipped) {
  struct TCase {
    int32_t cancel, chosen, result;
  };
  for (const TCase& c : {TCase{0, 0, 0}, TCase{0, 2, 20}, TCase{5, 4, 40}, TCase{2, 1, 10}}) {
    messages_.Reset();
    variables_.clear();
    variables_[1] = -1;
    main_.Start(Script(MessageAndChoices(1, c.cancel, 3)), 0);
    Frames();
    EXPECT_EQ(messages_.cancel, c.cancel);
    messages_.Answer(c.chosen);
    Frames();
    EXPECT_EQ(variables_[1], c.result) << c.cancel << " " << c.chosen;
    EXPECT_EQ(variables_[2], 1);
    EXPECT_FALSE(main_.IsRunning());
  }
  // The cancel branch's own text is not an option.
  messages_.Reset();
  main_.Start(Script(MessageAndChoices(1, 5, 3)), 0);
  Frames();
  EXPECT_EQ(messages_.choices, (std::vector<std::string>{"Option 0", "Option 1"}));
}

TEST_F(ScripterMessagesTest, ChoicesAloneOpenTheirOwnWindow) {
  main_.Start(Script({{scShowChoices, 0, "", {1}}, {scChoiceBranch, 0, "A", {0}}, {scChoiceBranch, 0, "B", {1}},
                      {20141, 0}}),
              0);
  Frames();
  EXPECT_EQ(messages_.opened, 1);
  EXPECT_TRUE(messages_.eventMark);
  EXPECT_EQ(messages_.choices, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(main_.WaitingForMessage, 1);
}

TEST_F(ScripterMessagesTest, NumberInputJoinsAMessageWithRoomAndNamesItsVariable) {
  main_.Start(Script({{scShowMessage, 0, "How many?"}, {scInputNumber, 0, "", {3, 7}}, SetVar(1, 1)}), 0);
  Frames();
  EXPECT_EQ(messages_.opened, 1);
  EXPECT_EQ(messages_.digits, 3);
  EXPECT_EQ(messages_.variable, 7);
  EXPECT_EQ(variables_.count(1), 0u);

  messages_.Reset();  // a full window: the number comes after
  main_.Start(Script({{scShowMessage, 0, "1"}, {scMessageLine, 0, "2"}, {scMessageLine, 0, "3"},
                      {scMessageLine, 0, "4"}, {scInputNumber, 0, "", {2, 9}}}),
              0);
  Frames();
  EXPECT_EQ(messages_.digits, 0);
  messages_.shown = false;
  Frames();
  EXPECT_EQ(messages_.opened, 2);
  EXPECT_EQ(messages_.digits, 2);
  EXPECT_EQ(messages_.variable, 9);
}

TEST_F(ScripterMessagesTest, OptionsAndFaceAreHandedOn) {
  std::vector<int32_t> options;
  TMessageFace face{"old", 1, false, false};
  context_.hooks.setMessageOptions = [&](bool transparent, int32_t position, bool avoids, bool eventsRun) {
    options = {transparent, position, avoids, eventsRun};
  };
  context_.hooks.setMessageFace = [&](const TMessageFace& value) { face = value; };
  main_.Start(Script({{10120, 0, "", {1, 2, 0, 1}}, {10130, 0, "Faces", {5, 1, 1}}}), 0);
  Frames();
  EXPECT_EQ(options, (std::vector<int32_t>{1, 2, 0, 1}));
  EXPECT_EQ(face.name, "Faces");
  EXPECT_EQ(face.index, 5);
  EXPECT_TRUE(face.right);
  EXPECT_TRUE(face.mirrored);
  main_.Start(Script({{10130, 0, "", {0, 0, 0}}}), 0);
  Frames();
  EXPECT_EQ(face.name, "");
}

}  // namespace

// A parallel script's choice may still be on screen when a map change replaces the
// events' interpreters: answering it then must not write into the freed interpreter.
TEST_F(ScripterMessagesTest, AChoiceAnsweredAfterItsInterpreterIsGoneGoesNowhere) {
  auto parallel = std::make_unique<TLcfgRegularScripter>(context_);
  parallel->Start(Script(MessageAndChoices(1, 0, 3)), 0);
  for (int i = 0; i < 3 && !messages_.target; ++i) parallel->RunParallel();
  ASSERT_TRUE(messages_.target);
  parallel.reset();
  messages_.Answer(1);
}
