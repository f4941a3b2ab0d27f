// The commands that steer a script: conditional branches and their else lines, labels,
// loops, the end of event processing, erasing an event, calls of events and common
// events, comments, and the two waits (a timed wait and key input).

#include <algorithm>
#include <functional>
#include <limits>

#include "files/LD_DataBase.h"
#include "input/MultiInput.h"
#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "platform/Error.h"
#include "world/LGD_Event.h"
#include "world/LGD_World.h"

namespace {

// Stored in a branch's entry when its condition fails. ElseBranch tests for it to decide whether
// its block runs.
constexpr uint8_t kConditionFailed = 1;

// --- Conditions ---------------------------------------------------------------------------

// p0 = 0 asks for "at least", anything else for "at most".
bool AtLeastOrAtMost(int64_t value, int32_t bound, int32_t how) { return how == 0 ? value >= bound : value <= bound; }

// The party hook may be null, and then every condition that reads it is false.
const TLcfgPartyInfo* PartyOf(const TLcfgBaseScripter& s) { return s.Context().hooks.party; }

// p2 = 0 asks for the switch to be on, and any other value asks for it to be off.
bool SwitchCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  return s.GetSwitch(line.Param(1)) == (line.Param(2) == 0);
}

// p2 = 0 compares with the constant p3, and otherwise with variable p3. p4 picks the comparison
// CompareValues makes.
bool VariableCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t right = line.Param(2) == 0 ? line.Param(3) : s.GetVariable(line.Param(3));
  return CompareValues(s.GetVariable(line.Param(1)), right, line.Param(4));
}

// Timer 0 or 1. For example, p1 = 30 with p2 = 0 holds while that timer reads at least 30 seconds.
bool TimerCondition(const TLcfgBaseScripter& s, const TLcfEventScriptLine& line, int32_t timer) {
  const TLcfgPartyInfo* party = PartyOf(s);
  return party && AtLeastOrAtMost(party->TimerSeconds(timer), line.Param(1), line.Param(2));
}

bool Timer1Condition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { return TimerCondition(s, line, 0); }
bool Timer2Condition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { return TimerCondition(s, line, 1); }

bool GoldCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const TLcfgPartyInfo* party = PartyOf(s);
  return party && AtLeastOrAtMost(party->Gold, line.Param(1), line.Param(2));
}

// p2 = 0 asks for the item to be held, and any other value asks for it to be absent.
bool ItemCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const TLcfgPartyInfo* party = PartyOf(s);
  return party && party->HasItem(line.Param(1)) == (line.Param(2) == 0);
}

// p2 = 0 asks for party membership, and 1 asks for the hero's name to equal the line's text. Every
// other value goes to HeroStateCondition together with p3.
bool HeroCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t heroId = line.Param(1);
  switch (line.Param(2)) {
    case 0: {
      const TLcfgPartyInfo* party = PartyOf(s);
      return party && party->IsMember(heroId);
    }
    // The && short-circuits, so HeroName is only asked about ids the database holds.
    case 1: return s.World().DataBase().Heroes.Find(heroId) && HeroName(s, heroId) == line.Text;
    default: return HeroStateCondition(s, heroId, line.Param(2), line.Param(3));
  }
}

// A facing outside 0..3 is false without comparing.
bool FacingCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t facing = line.Param(2);
  const TLcfgCharacter& character = s.Character(line.Param(1), s.TopFrame());
  return facing >= 0 && facing <= 3 && character.Facing == facing;
}

// p1 counts from vkBoat and is widened to 64 bits, so p1 near INT32_MAX cannot overflow the sum.
// For example, p1 = 0 matches a party aboard vkBoat.
bool VehicleCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const TLcfgParty& party = s.World().Party();
  return party.InVehicle && int64_t{party.Vehicle} == int64_t{line.Param(1)} + vkBoat;
}

bool StartedByActionCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  return s.TopFrame().StartedByAction != 0;
}

// An empty hook makes the condition false.
bool MusicPlayedOnceCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  const auto& hook = s.Context().hooks.musicLooped;
  return hook && hook();
}

using TCondition = bool (*)(TLcfgBaseScripter&, const TLcfEventScriptLine&);

// By the kind in p0; any other kind is false.
constexpr TCondition kConditions[] = {
    &SwitchCondition,  &VariableCondition, &Timer1Condition,          &GoldCondition,
    &ItemCondition,    &HeroCondition,     &FacingCondition,          &VehicleCondition,
    &StartedByActionCondition, &MusicPlayedOnceCondition, &Timer2Condition,
};

// kind indexes the table: 10 asks timer 2, while 11 or any negative kind is false.
bool ConditionHolds(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const int32_t kind = line.Param(0);
  if (kind < 0 || kind >= static_cast<int32_t>(std::size(kConditions))) return false;
  return kConditions[kind](s, line);
}

// --- Calls --------------------------------------------------------------------------------

const TLcfEventScriptList& CommonEventScript(TLcfgBaseScripter& s, int32_t id) {
  return s.World().DataBase().CommonEvents.ById(id).Script;
}

const TLcfEventScriptList& PageScript(TLcfgBaseScripter& s, int32_t eventId, int32_t page) {
  return s.World().Map().File().Events.ById(eventId).Pages.ById(page).Script;
}

// Throws EGameError before anything is pushed, once the frame count is already above kMaxFrames.
void CheckRoomForACall(const TLcfgBaseScripter& s) {
  if (s.Frames.Count() > TLcfgBaseScripter::kMaxFrames) throw EGameError(kCallStackOverflowMessage);
}


// kTargetThisEvent is replaced by the calling frame's event id, so the pushed frame carries the id
// of a real event.
void CallEventPage(TLcfgBaseScripter& s, int32_t eventId, int32_t page) {
  CheckRoomForACall(s);
  if (eventId == kTargetThisEvent) eventId = s.TopFrame().EventId;
  s.PushFrame(PageScript(s, eventId, page), eventId);
}

// --- Input --------------------------------------------------------------------------------

void PollInput(TLcfgBaseScripter& s) {
  // Without an input device, nothing is polled.
  if (TMultiInput* input = s.World().Input()) input->Poll();
}

// The single keys: shift, then down, left, right and up.
constexpr uint8_t TLcfgBaseScripter::*kSingleKeys[] = {
    &TLcfgBaseScripter::KeyShift, &TLcfgBaseScripter::KeyDown, &TLcfgBaseScripter::KeyLeft,
    &TLcfgBaseScripter::KeyRight, &TLcfgBaseScripter::KeyUp};

// Reads five consecutive parameters into the flags of kSingleKeys, in table order. For example,
// first = 9 reads p9 to p13.
void SetSingleKeys(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, int32_t first) {
  for (size_t i = 0; i < std::size(kSingleKeys); ++i) {
    s.*kSingleKeys[i] = line.Param(first + static_cast<int32_t>(i)) != 0;
  }
}

void SetNumberKeysAndTiming(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  s.KeyNumbers = line.Param(5) != 0;
  s.KeyArithmetic = line.Param(6) != 0;
  s.KeyTimeVariable = line.Param(7);
  s.MeasureKeyTime = line.Param(8) != 0;
}

// Every key flag is cleared first, then the parameter count picks the layout. More than 10 reads
// number keys and timing from p5 to p8 and single keys from p9. Exactly 10 reads single keys from
// p5. Counts 6 to 9 read only number keys and timing.
void ReadKeySettings(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  s.KeyVariable = line.Param(0);
  s.KeyDirections = line.Param(2) != 0;
  s.KeyDecision = line.Param(3) != 0;
  s.KeyCancel = line.Param(4) != 0;
  s.KeyNumbers = s.KeyArithmetic = s.MeasureKeyTime = 0;
  s.KeyTimeVariable = 0;
  for (auto flag : kSingleKeys) s.*flag = 0;
  const int32_t count = line.ParamCount();
  if (count > 10) {
    SetNumberKeysAndTiming(s, line);
    s.KeyDirections = 0;
    SetSingleKeys(s, line, 9);
  } else if (count == 10) {
    s.KeyDirections = 0;
    SetSingleKeys(s, line, 5);
  } else if (count >= 6) {
    SetNumberKeysAndTiming(s, line);
  }
  // The four directions asked for one by one are the directions as a group.
  if (count > 5 && s.KeyDown && s.KeyLeft && s.KeyRight && s.KeyUp) {
    // For example, with down, left, right and up all set, the four flags are cleared and
    // KeyDirections is set instead.
    s.KeyDown = s.KeyLeft = s.KeyRight = s.KeyUp = 0;
    s.KeyDirections = 1;
  }
}

}  // namespace

// The frame gets event id 0, which EraseEvent treats as having no event to erase.
void CallCommonEventById(TLcfgBaseScripter& s, int32_t id) {
  CheckRoomForACall(s);
  s.PushFrame(CommonEventScript(s, id), 0);
}

// The index is clamped into 0..count first. Lines are then passed while passOver accepts them, and
// each passed line costs one unit of work. The first rejected line is left as the next to run.
void AdvanceWhile(TLcfgBaseScripter& s, const std::function<bool(const TLcfEventScriptLine&)>& passOver) {
  TLcfgScriptData& frame = s.TopFrame();
  const int32_t count = frame.Script.LineCount();
  int32_t& index = frame.LineIndex;
  index = std::clamp(index, 0, count);
  const int32_t from = index;
  while (index < count && passOver(frame.Script.LineAt(index))) ++index;
  s.ChargeWork(index - from);
}

// Stops on the next line at the same indent, such as the branch's else line or its end line.
void SkipBlock(TLcfgBaseScripter& s, int32_t indent) {
  AdvanceWhile(s, [indent](const TLcfEventScriptLine& line) { return line.Indent != indent; });
}

void ConditionalBranch(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { RunBranch(s, line, ConditionHolds(s, line)); }

// Each indent of the frame keeps one entry. A condition that holds marks the entry taken and runs
// into the block. A failed one marks it failed and skips to the next line at its indent.
void RunBranch(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, bool holds) {
  TLcfgScriptData& frame = s.TopFrame();
  uint8_t& entry = frame.BranchEntry(line.Indent);
  if (holds) {
    entry = kBranchTaken;
    return;
  }
  // The entry is written before skipping, so the else line reached by the skip already sees
  // kConditionFailed.
  entry = kConditionFailed;
  SkipBlock(s, line.Indent);
}

// The block runs only when the branch at this indent failed. Marking the entry taken means a later
// else line at the same indent skips its block.
void ElseBranch(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TLcfgScriptData& frame = s.TopFrame();
  uint8_t& entry = frame.BranchEntry(line.Indent);
  if (entry == kConditionFailed) {
    entry = kBranchTaken;
    return;
  }
  SkipBlock(s, line.Indent);
}

// The first label from the top wins; without one the script goes on.
void JumpToLabel(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // The search always scans the whole script from its first line, whatever the current line is.
  TLcfgScriptData& frame = s.TopFrame();
  const auto& lines = frame.Script.Lines();
  const auto label = std::find_if(lines.begin(), lines.end(), [&](const TLcfEventScriptLine& l) {
    return l.Code == scLabel && l.Param(0) == line.Param(0);
  });
  // The charge is the number of lines before the label, or every line when no label matches.
  s.ChargeWork(label - lines.begin());
  // Resumes after the label, since the label line does nothing.
  if (label != lines.end()) frame.LineIndex = static_cast<int32_t>(label - lines.begin()) + 1;
}

// Back to the line after the loop line of this indent; without one the script goes on.
void EndOfLoop(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // Treats LineIndex - 1 as this end line and searches backwards for a loop line at the same
  // indent. For example, with the loop at 3 and LineIndex 8, the search stops at 3, costs 4 units
  // and resumes at 4.
  TLcfgScriptData& frame = s.TopFrame();
  const int32_t endLine = std::clamp(frame.LineIndex - 1, 0, frame.Script.LineCount());
  for (int32_t i = endLine - 1; i >= 0; --i) {
    const TLcfEventScriptLine& candidate = frame.Script.LineAt(i);
    if (candidate.Code == scLoop && candidate.Indent == line.Indent) {
      s.ChargeWork(endLine - i);
      frame.LineIndex = i + 1;
      return;
    }
  }
  // With no loop line found, every line scanned is charged and the index stays where it was.
  s.ChargeWork(endLine);
}

// Leaves at the first end of a loop that follows, whatever its indent: a nested loop
// after the break ends the break there. An end line of the script is not passed.
void BreakLoop(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  // Stops on an end line or an end of loop, whichever comes first.
  AdvanceWhile(s, [](const TLcfEventScriptLine& line) { return line.Code != scEnd && line.Code != scEndOfLoop; });
  TLcfgScriptData& frame = s.TopFrame();
  // Only an end of loop is stepped over, so an end line of the script is still run next and ends
  // the frame.
  if (frame.LineIndex < frame.Script.LineCount() && frame.Script.LineAt(frame.LineIndex).Code == scEndOfLoop) {
    ++frame.LineIndex;
  }
}

void EndEventProcessing(TLcfgBaseScripter& s, const TLcfEventScriptLine&) { s.EndFrame(); }

// The event vanishes until its map is loaded again.
void EraseEvent(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  // Common event frames carry id 0, and for them nothing is erased.
  const int32_t eventId = s.TopFrame().EventId;
  if (eventId == 0) return;
  // An id missing from the current map is ignored.
  if (TLcfgEventItem* event = TLcfgEvent(s.World().Map()).Find(eventId)) event->Active = false;
}

void CallEvent(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  switch (line.Param(0)) {
    case 0: CallCommonEventById(s, line.Param(1)); break;
    case 1: CallEventPage(s, line.Param(1), line.Param(2)); break;
    // Both the event id and the page are read from variables p1 and p2.
    case 2: CallEventPage(s, s.GetVariable(line.Param(1)), s.GetVariable(line.Param(2))); break;
    default: break;
  }
}

void CallCommonEvent(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) { CallCommonEventById(s, line.Param(0)); }

// Tenths of a second, one frame at least; a wait for a key with a second parameter.
void Wait(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  // A second parameter other than 0 waits for a key instead of a time, and input is polled right
  // away.
  if (line.ParamCount() >= 2 && line.Param(1) != 0) {
    s.WaitingForKeyPress = 1;
    PollInput(s);
    return;
  }
  // The product is taken in 64 bits and clamped to at least one frame, so p0 = 0 or a negative
  // count still waits a single frame.
  const int64_t frames = int64_t{line.Param(0)} * kFramesPerTenth;
  s.WaitFrames = static_cast<int32_t>(std::clamp<int64_t>(frames, 1, std::numeric_limits<int32_t>::max()));
}

void KeyInput(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  ReadKeySettings(s, line);
  // The time count is reset only when this line asks for the time to be measured.
  if (s.MeasureKeyTime) s.KeyTimeCount = 0;
  // A waiting line defers storing the key. Otherwise the current key code is stored into variable
  // p0 at once and pages are refreshed.
  if (line.Param(1) != 0) {
    s.WaitingForKeyInput = 1;
    PollInput(s);
    return;
  }
  s.SetVariable(line.Param(0), s.KeyCode(false));
  s.RefreshPages();
}

// Passes the comment's continuation lines, so they are never run as commands.
void Comment(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  AdvanceWhile(s, [](const TLcfEventScriptLine& line) { return line.Code == scCommentLine; });
}
