// The commands that talk to the player through the message window: messages, their
// options and face, choices and number input.

#include <algorithm>
#include <functional>
#include <string>

#include "interpreter/LGD_Scripter.h"
#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "world/LGD_World.h"

namespace {

constexpr int32_t kWindowLines = 4;
constexpr int32_t kCancelBranch = 5;  // cancel takes its own (hidden) option

const TLcfEventScriptLine* NextLine(const TLcfgScriptData& frame) {
  if (frame.LineIndex < 0 || frame.LineIndex >= frame.Script.LineCount()) return nullptr;
  return &frame.Script.LineAt(frame.LineIndex);
}

// The options of a choice line: the lines at its indent up to the first that is not an
// option (or whose option number is above 3).
template <class TVisit>
void ForEachOption(const TLcfgScriptData& frame, int32_t from, int32_t indent, TVisit&& visit) {
  for (int32_t i = from; i < frame.Script.LineCount(); ++i) {
    const TLcfEventScriptLine& option = frame.Script.LineAt(i);
    if (option.Indent != indent) continue;
    if (option.Code != scChoiceBranch || option.Param(0) > 3) return;
    visit(option);
  }
}

int32_t CountOptions(const TLcfgScriptData& frame, int32_t from, int32_t indent) {
  // Every option line counts here, the cancel branch's too.
  int32_t count = 0;
  for (int32_t i = from; i < frame.Script.LineCount(); ++i) {
    const TLcfEventScriptLine& option = frame.Script.LineAt(i);
    if (option.Indent != indent) continue;
    if (option.Code != scChoiceBranch) break;
    ++count;
  }
  return count;
}

// Where the window writes the option chosen: the branch entry of the line's indent in
// the running frame. The frame, or the whole interpreter, may be gone when the choice is
// made (the script was ended, the map changed): the answer then goes nowhere.
std::function<void(int32_t)> BranchEntryOf(TLcfgBaseScripter& s, int32_t indent) {
  const int32_t depth = s.Frames.Count();
  return [&s, alive = s.Lifetime(), depth, indent](int32_t chosen) {
    if (alive.expired() || s.Frames.Count() < depth) return;
    s.Frames.ItemAt(depth - 1)->BranchEntry(indent) = static_cast<uint8_t>(chosen);
  };
}

// The block after a branch line runs when the branch entry of its indent holds `value`,
// and the entry is then marked taken; otherwise the block is passed over.
void RunBlockOnEntry(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, int32_t value) {
  uint8_t& entry = s.TopFrame().BranchEntry(line.Indent);
  if (entry == value) {
    entry = kBranchTaken;
    return;
  }
  SkipBlock(s, line.Indent);
}

// Opens a new message unless the choices or number join the one still shown.
void OpenUnlessShown(TScripterMessages& messages) {
  if (!messages.Shown() || messages.Phase() > 0) messages.Open(true);
}

void Choices(TLcfgBaseScripter& s, TScripterMessages& messages, const TLcfEventScriptLine& line) {
  messages.SetChoiceCancel(static_cast<uint8_t>(std::clamp(line.Param(0), 0, 255)));
  const TLcfgScriptData& frame = s.TopFrame();
  ForEachOption(frame, frame.LineIndex, line.Indent, [&](const TLcfEventScriptLine& option) {
    messages.AddChoice(option.Text);
  });
  s.WaitingForMessage = 1;
  messages.SetChoiceTarget(BranchEntryOf(s, line.Indent));
}

void Number(TLcfgBaseScripter& s, TScripterMessages& messages, const TLcfEventScriptLine& line) {
  messages.SetNumberInput(line.Param(0), line.Param(1));
  s.WaitingForMessage = 1;
}

}  // namespace

void ShowMessage(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterMessages* messages = s.Context().hooks.messages;
  if (!messages) return;
  messages->Open(true);
  messages->AddLine(line.Text);
  TLcfgScriptData& frame = s.TopFrame();
  for (const TLcfEventScriptLine* next = NextLine(frame); next && next->Code == scMessageLine; next = NextLine(frame)) {
    messages->AddLine(next->Text);
    ++frame.LineIndex;
  }
  s.WaitingForMessage = 1;
  const TLcfEventScriptLine* next = NextLine(frame);
  if (!next) return;
  if (next->Code == scShowChoices) {
    const TLcfEventScriptLine choice = *next;
    int32_t visible = CountOptions(frame, frame.LineIndex + 1, choice.Indent);
    if (choice.Param(0) == kCancelBranch) --visible;
    if (visible + messages->LineCount() > kWindowLines) return;
    ++frame.LineIndex;
    Choices(s, *messages, choice);
  } else if (next->Code == scInputNumber && messages->LineCount() < kWindowLines) {
    const TLcfEventScriptLine number = *next;
    ++frame.LineIndex;
    Number(s, *messages, number);
  }
}

void MessageOptions(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const auto& hook = s.Context().hooks.setMessageOptions;
  if (hook) hook(line.Param(0) != 0, line.Param(1), line.Param(2) != 0, line.Param(3) != 0);
}

void MessageFace(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const auto& hook = s.Context().hooks.setMessageFace;
  if (hook) hook({line.Text, line.Param(0), line.Param(1) != 0, line.Param(2) != 0});
}

void ShowChoices(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterMessages* messages = s.Context().hooks.messages;
  if (!messages) return;
  OpenUnlessShown(*messages);
  Choices(s, *messages, line);
}

void ChoiceBranch(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { RunBlockOnEntry(s, line, line.Param(0)); }

void InputNumber(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterMessages* messages = s.Context().hooks.messages;
  if (!messages) return;
  OpenUnlessShown(*messages);
  Number(s, *messages, line);
}

// The inn's offer: its greeting with the price and the gold window, the question, and
// the choices to stay (greyed while gold is short) and to leave. Cancel leaves too.
void InnOffer(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgScriptData& frame = s.TopFrame();
  const int32_t price = std::max(line.Param(1), 0);
  frame.BranchEntry(line.Indent) = 0;
  s.PendingInn = TLcfgBaseScripter::TInnOffer{price, s.Frames.Count(), line.Indent};
  if (price == 0) return;  // rested at once, with no word said
  TScripterMessages* messages = s.Context().hooks.messages;
  if (!messages) return;
  const TLctDataBase& dataBase = s.World().DataBase();
  // A set other than the two there are is the first.
  const TLcfVocabularyInn& texts = dataBase.Terms.Inn(line.Param(0) == 1 ? 1 : 0);
  messages->Open(true);
  messages->AddLine("\\$" + texts.Text(itGreetingBeforePrice) + '\x01' + std::to_string(price) +
                    dataBase.Terms.Term(tmCurrency) + texts.Text(itGreetingAfterPrice));
  if (!texts.Text(itQuestion).empty()) messages->AddLine(texts.Text(itQuestion));
  const TLcfgPartyInfo* party = s.Context().hooks.party;
  const bool affordable = party && party->Gold >= price;
  messages->AddChoice((affordable ? "\\C[0]" : "\\C[3]") + texts.Text(itStay));
  messages->AddChoice("\\C[0]" + texts.Text(itLeave));
  messages->SetChoiceCancel(2);
  messages->SetInnCheck(price);
  messages->SetChoiceTarget(BranchEntryOf(s, line.Indent));
  s.WaitingForMessage = 1;
}

// 20730 runs on outcome 0, 20731 on 1, and so on from the first code of the set.
void OutcomeBranch(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  static constexpr int32_t kFirstOutcomeCodes[] = {20710, 20720, 20730};
  int32_t outcome = 0;
  for (int32_t first : kFirstOutcomeCodes) {
    if (line.Code >= first && line.Code < first + 10) outcome = line.Code - first;
  }
  RunBlockOnEntry(s, line, outcome);
}

void NameInput(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // A hero the database lacks is the script's error, as for every hero command.
  if (const TLcfgPlayer* heroes = s.Context().hooks.heroes) heroes->Hero(line.Param(0));
  s.Context().hooks.closeMessage();
  if (TScripterSystem* system = s.Context().hooks.system) system->OpenNameInput(line.Param(0), line.Param(1), line.Param(2) != 0);
}
