/*
 * Runs event scripts as a stack of frames; each frame holds a copy of its script, the next line
 * index, its event id and one branch byte per indent level. Step first clears the pending waits
 * (escape, inn answer, routes, key input, key press), then checks the message window, advances the
 * line index and hands the line to the command found by its code. RunParallel, RunMain and the
 * battle's RunBattle each call BeginRun once a frame, then RunLine up to kMaxStepsPerFrame times;
 * the context's shared TScriptWork counts lines and work units per frame and cuts a script that
 * spends its allowance. Saving and loading go through DescribeField and FieldName, which map
 * numbered chunk ids to fields. Scripts removed from the stack are parked in retiredScripts_ until
 * the next Step, so the line Step holds stays valid while its command runs.
 */
#include "interpreter/LGD_Scripter.h"

#include <algorithm>
#include <string>

#include "files/LD_DataBase.h"
#include "input/MultiInput.h"
#include "party/LGD_PartyInfo.h"
#include "platform/Error.h"
#include "world/LGD_Event.h"
#include "world/LGD_World.h"

namespace {

// In FieldName, ids 1 and 2 are the frame script's size and bytes, so the script's own chunks
// start at this id.
constexpr int32_t kFrameScriptSizeChunk = 1;

// Messages: a line of these codes waits until the window can take a new message.
constexpr int32_t kMessageCodes[] = {10110, 10120, 10130, 10140, 10150};
// Scene changes, teleports and screen commands wait until the window is gone.
constexpr int32_t kWaitForWindowCodes[] = {10710, 10720, 10740, 10810, 10830, 11010, 11020,
                                           11110, 11120, 11130, 11560, 11910, 11950, 12420, 12510};

struct TNamedChunk {
  int32_t id;
  const char* name;
};

// This is a linear search that gives null for an id not in the table.
template <size_t N>
const char* NameOf(const TNamedChunk (&names)[N], int32_t id) {
  for (const TNamedChunk& n : names) {
    if (n.id == id) return n.name;
  }
  return nullptr;
}

// This is a linear search of a small constant list.
template <size_t N>
bool Holds(const int32_t (&codes)[N], int32_t code) {
  return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

}  // namespace

// --- TLcfgScriptData -----------------------------------------------------------------------

TLcfgScriptData::TLcfgScriptData(int32_t index) : TLcfBaseEventPageItem(index) { TLcfgScriptData::Clear(); }

void TLcfgScriptData::Clear() {
  TLcfBaseEventPageItem::Clear();
  LineIndex = EventId = 0;
  StartedByAction = 0;
  BranchCount = 0;
  // Branches is left empty; BranchEntry grows it when an indent is first used.
  Branches.Resize(0);
}

void TLcfgScriptData::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  // Ids that belong to the script are handled there first. Only ids 11 to 22 reach the switch, and
  // any other id is left undescribed.
  if (DescribeScript(id, kFrameScriptSizeChunk, var)) return;
  switch (id) {
    case 11: var.SetInteger(&LineIndex, 0); break;
    case 12: var.SetInteger(&EventId, 0); break;
    case 13: var.SetByte(&StartedByAction, 0); break;
    case 21: var.SetInteger(&BranchCount, 0); break;
    // Branches is described with BranchCount as its size, so BranchCount must match the bytes
    // held; BranchEntry and LoadFromStream keep them equal.
    case 22: var.SetData(vdBlock, &Branches, BranchCount); break;
    default: break;
  }
}

void TLcfgScriptData::LoadFromStream(TStream& stream) {
  TLcfBaseEventPageItem::LoadFromStream(stream);
  // The bytes held decide, whatever the count claimed.
  BranchCount = static_cast<int32_t>(Branches.ByteSize());
  // A line index past the script ends it at its next step.
  LineIndex = std::clamp(LineIndex, 0, Script.LineCount());
}

const char* TLcfgScriptData::FieldName(int32_t id) const {
  static constexpr TNamedChunk kNames[] = {{1, "ScriptSize"}, {2, "ScriptBytes"},      {11, "LineIndex"},   {12, "EventId"},
                                           {13, "StartedByAction"}, {21, "BranchCount"}, {22, "Branches"}};
  return NameOf(kNames, id);
}

// A negative indent uses entry 0. An indent of 3 with 2 bytes held grows Branches to 4 bytes and
// copies the 2 old ones. The returned reference is lost when a later call grows the block again.
uint8_t& TLcfgScriptData::BranchEntry(int32_t indent) {
  // Scripts hold no deeper indent; any deeper one shares the last entry.
  const int64_t level = std::clamp<int64_t>(indent, 0, kMaxScriptIndent);
  const int64_t wanted = level + 1;
  if (Branches.ByteSize() < wanted) {
    TBlockData grown;
    grown.Resize(wanted);
    std::copy(Branches.Bytes(), Branches.Bytes() + Branches.ByteSize(), grown.Bytes());
    Branches = std::move(grown);
    BranchCount = static_cast<int32_t>(wanted);
  }
  return Branches.Bytes()[level];
}

// --- TLcfgBaseScripter ---------------------------------------------------------------------

TLcfgBaseScripter::TLcfgBaseScripter(TScripterContext& context) : context_(context) { TLcfgBaseScripter::Clear(); }

TWorld& TLcfgBaseScripter::World() const { return context_.world; }

void TLcfgBaseScripter::Clear() {
  // Each script is retired rather than destroyed, because Clear can run from inside a command
  // while Step still refers to that command's line.
  for (int32_t i = 0; i < Frames.Count(); ++i) RetireScript(*Frames.ItemAt(i));
  Frames.Clear();
  WaitingForMessage = EndOnEscape = 0;
  KeyVariable = 0;
  KeyDirections = KeyDecision = KeyCancel = 0;
  KeyTimeVariable = 0;
  KeyNumbers = KeyArithmetic = KeyShift = KeyDown = KeyLeft = KeyRight = KeyUp = 0;
  keyVariableByte_ = 0;
  ClearWaits();
}

void TLcfgBaseScripter::ClearWaits() {
  // EndOnEscape and the Key* selection flags are not reset here; only Clear resets them.
  WaitingForMessage = WaitingForRoutes = WaitingForKeyInput = WaitingForKeyPress = MeasureKeyTime = 0;
  KeyTimeCount = WaitFrames = 0;
}

void TLcfgBaseScripter::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  struct TFlag {
    int32_t id;
    uint8_t TLcfgBaseScripter::*field;
  };
  // Id 22 is bound to keyVariableByte_ and not to KeyVariable, so only the key variable's low byte
  // is stored.
  static constexpr TFlag kFlags[] = {
      {4, &TLcfgBaseScripter::WaitingForMessage}, {11, &TLcfgBaseScripter::EndOnEscape},
      {13, &TLcfgBaseScripter::WaitingForRoutes}, {21, &TLcfgBaseScripter::WaitingForKeyInput},
      {22, &TLcfgBaseScripter::keyVariableByte_}, {23, &TLcfgBaseScripter::KeyDirections},
      {24, &TLcfgBaseScripter::KeyDecision},      {25, &TLcfgBaseScripter::KeyCancel},
      {26, &TLcfgBaseScripter::KeyNumbers},       {27, &TLcfgBaseScripter::KeyArithmetic},
      {28, &TLcfgBaseScripter::KeyShift},         {35, &TLcfgBaseScripter::KeyDown},
      {36, &TLcfgBaseScripter::KeyLeft},          {37, &TLcfgBaseScripter::KeyRight},
      {38, &TLcfgBaseScripter::KeyUp},            {41, &TLcfgBaseScripter::MeasureKeyTime},
      {42, &TLcfgBaseScripter::WaitingForKeyPress},
  };
  switch (id) {
    case 1: var.SetData(vdList, &Frames); return;
    case 31: var.SetInteger(&WaitFrames, 0); return;
    case 32: var.SetInteger(&KeyTimeVariable, 0); return;
    default: break;
  }
  for (const TFlag& flag : kFlags) {
    // Flag ids not in this table and not in the switch stay undescribed.
    if (flag.id == id) var.SetByte(&(this->*flag.field), 0);
  }
}

const char* TLcfgBaseScripter::FieldName(int32_t id) const {
  static constexpr TNamedChunk kNames[] = {
      {1, "Frames"},          {4, "WaitingForMessage"},   {11, "EndOnEscape"},     {13, "WaitingForRoutes"},
      {21, "WaitingForKeyInput"}, {22, "KeyVariable"},    {23, "KeyDirections"},   {24, "KeyDecision"},
      {25, "KeyCancel"},      {26, "KeyNumbers"},         {27, "KeyArithmetic"},   {28, "KeyShift"},
      {31, "WaitFrames"},     {32, "KeyTimeVariable"},    {35, "KeyDown"},         {36, "KeyLeft"},
      {37, "KeyRight"},       {38, "KeyUp"},              {41, "MeasureKeyTime"},  {42, "WaitingForKeyPress"},
  };
  return NameOf(kNames, id);
}

void TLcfgBaseScripter::SaveToStream(TStream& stream) {
  // Only the low byte is kept: a KeyVariable of 300 is saved as 44 and loads back as 44.
  keyVariableByte_ = static_cast<uint8_t>(KeyVariable & 0xFF);
  TLcfgEventRunner::SaveToStream(stream);
}

void TLcfgBaseScripter::LoadFromStream(TStream& stream) {
  TLcfgEventRunner::LoadFromStream(stream);
  KeyVariable = keyVariableByte_;
  TWorld& world = World();
  // Lines and event ids saved for another version of the map would point anywhere.
  if (world.Party().MapSaveCount != world.Map().File().SaveCount) Clear();
}

void TLcfgBaseScripter::Start(const TLcfEventScriptList& script, int32_t eventId) {
  Clear();
  PushFrame(script, eventId);
}

TLcfgScriptData& TLcfgBaseScripter::PushFrame(const TLcfEventScriptList& script, int32_t eventId) {
  // This throws when the stack already holds more than kMaxFrames frames. An error here propagates
  // out of the command that pushed.
  if (Frames.Count() > kMaxFrames) throw EGameError(kCallStackOverflowMessage);
  TLcfgScriptData& frame = Frames.Append();
  // The cost CopyScript reports for the copy counts against this frame's work allowance.
  ChargeWork(frame.Script.CopyScript(script));
  frame.EventId = eventId;
  return frame;
}

TLcfgScriptData& TLcfgBaseScripter::TopFrame() const {
  TLcfgScriptData* frame = Frames.ItemAt(Frames.Count() - 1);
  // Callers that might run with an empty stack check IsRunning first.
  if (!frame) throw EGameError("The interpreter has no frame to run.");
  return *frame;
}

void TLcfgBaseScripter::EndFrame() {
  // Only the outermost frame belongs to a map event; ending a called frame leaves the event as it
  // is.
  if (Frames.Count() == 1) {
    if (TLcfgEventItem* event = TLcfgEvent(World().Map()).Find(TopFrame().EventId)) {
      // An event turned toward the hero when started turns back.
      event->UpdateFacing();
      event->Paused = false;
      context_.hooks.clearMessageFace();
    }
  }
  if (IsRunning()) {
    // The top frame's script is parked, not freed, because the caller may still hold one of its
    // lines.
    RetireScript(TopFrame());
    Frames.Delete(TopFrame().Index);
  }
  ClearWaits();
}

void TLcfgBaseScripter::RetireScript(TLcfgScriptData& frame) { retiredScripts_.push_back(std::move(frame.Script)); }

void TLcfgRegularScripter::EndFrame() {
  if (Frames.Count() >= 2) {
    TLcfgBaseScripter::EndFrame();
    return;
  }
  // The parallel script starts over.
  if (IsRunning()) TopFrame().LineIndex = 0;
  ClearWaits();
}

bool TLcfgBaseScripter::IsFieldScene() const {
  // Without a scene-index hook, the interpreter counts itself as on the field.
  return !context_.hooks.sceneIndex || context_.hooks.sceneIndex() == 0;
}

bool TLcfgBaseScripter::KeyInputArrived() {
  if (context_.hooks.messageShown()) return false;
  // The variable is written on every check, 0 included. Pages are refreshed right after, because
  // page conditions may read this variable.
  SetVariable(KeyVariable, KeyCode(true));
  RefreshPages();
  if (GetVariable(KeyVariable) == 0) return false;
  WaitingForKeyInput = 0;
  // KeyTimeCount grows by one per pass of the run loop; dividing by 6 turns a count of 30 into 5.
  if (MeasureKeyTime) SetVariable(KeyTimeVariable, KeyTimeCount / 6);
  return true;
}

bool TLcfgBaseScripter::WaitsAreOver() {
  // EndOnEscape is consumed on its first check whether or not the battle was escaped.
  if (EndOnEscape) {
    EndOnEscape = 0;
    if (BattleLineEscaped()) {
      EndFrame();
      return false;
    }
  }
  if (PendingInn) {
    if (context_.hooks.messageShown()) return false;
    // The inn's answer is only taken once the message window has closed.
    TakeInnAnswer();
  }
  if (WaitingForRoutes) {
    bool moving = false;
    // This waits while any character on the map has a forced route that is active and not yet
    // done.
    World().Map().ForEachCharacter([&](TLcfgCharacter& c) { moving = moving || (c.ForcedRouteActive && !c.ForcedRouteDone); });
    if (moving) return false;
    WaitingForRoutes = 0;
  }
  if (WaitingForKeyInput && !KeyInputArrived()) return false;
  if (WaitingForKeyPress) {
    if (context_.hooks.messageShown()) return false;
    TMultiInput* input = World().Input();
    bool decision = input && input->IsTriggered(TGameButton::Decision);
    // Either Decision or any key enabled by the Key* flags ends the wait.
    if (!decision && KeyCode(true) == 0) return false;
    WaitingForKeyPress = 0;
  }
  return true;
}

// The battle scene wrote its outcome into the battle line's branch entry; nothing else
// of this interpreter ran between that line and this step.
bool TLcfgBaseScripter::BattleLineEscaped() {
  constexpr uint8_t kEscaped = 1;
  if (!IsRunning()) return false;
  TLcfgScriptData& frame = TopFrame();
  // Step advances LineIndex before running a command, so the battle line is the one before it.
  const int32_t battleLine = frame.LineIndex - 1;
  if (battleLine < 0 || battleLine >= frame.Script.LineCount()) return false;
  const TLcfEventScriptLine& line = frame.Script.LineAt(battleLine);
  return line.Code == scStartBattle && frame.BranchEntry(line.Indent) == kEscaped;
}

// Staying costs the price and rests the party; leaving costs nothing.
void TLcfgBaseScripter::TakeInnAnswer() {
  const TInnOffer offer = *PendingInn;
  PendingInn.reset();
  // Depth counts frames from 1. If the frame that offered the inn is gone, the answer is dropped.
  if (Frames.Count() < offer.depth || offer.depth < 1) return;
  // Branch entry 0 at the offer's indent means the player chose to stay.
  if (Frames.ItemAt(offer.depth - 1)->BranchEntry(offer.indent) != 0) return;
  if (context_.hooks.party) context_.hooks.party->LoseGold(offer.price);
  if (context_.hooks.system) context_.hooks.system->Rest();
}

bool TLcfgBaseScripter::MessageLetsLineRun(int32_t code) const {
  // While no window is shown, every line may run. Message codes then wait for the window to take a
  // new message, the listed codes wait for it to close, and all other codes run at once.
  if (!context_.hooks.messageShown()) return true;
  if (Holds(kMessageCodes, code)) return context_.hooks.messageTakesNew();
  return !Holds(kWaitForWindowCodes, code);
}

bool TLcfgBaseScripter::Step() {
  // Scripts retired during the last step are freed only now, once no line of theirs is still in
  // use.
  retiredScripts_.clear();
  if (!WaitsAreOver()) return false;
  TLcfgScriptData& frame = TopFrame();
  // Past the last line (no end line, a skip or break that found no partner, a damaged
  // saved index) the script ends as at its end line.
  if (frame.LineIndex < 0 || frame.LineIndex >= frame.Script.LineCount()) {
    EndFrame();
    return true;
  }
  // Not a copy, which would cost the line's whole text on every step: a command that
  // ends this frame or resets the interpreter retires the script, which lives on with
  // its lines where they are until the next step.
  const TLcfEventScriptLine& line = frame.Script.LineAt(frame.LineIndex);
  if (!MessageLetsLineRun(line.Code)) return false;
  // The index moves on before the command runs, so a command that jumps by setting LineIndex keeps
  // its target, and BattleLineEscaped finds the battle line at LineIndex − 1.
  ++frame.LineIndex;
  if (line.Code == scEnd) {
    EndFrame();
  } else if (TCommandHandler handler = FindCommand(line.Code)) {
    handler(*this, line);
  }
  return true;
}

TLcfgCharacter& TLcfgBaseScripter::Character(int32_t target, const TLcfgScriptData& frame) const {
  TWorld& world = World();
  if (target == kTargetPartyWalker) return world.Party();
  // Vehicle targets are the ids from kTargetBoat to kTargetAirship, mapped in order onto the
  // vehicle kinds from vkBoat.
  if (target >= kTargetBoat && target <= kTargetAirship) return *world.Vehicle(target - kTargetBoat + vkBoat);
  const int32_t id = target == kTargetThisEvent ? frame.EventId : target;
  return TLcfgEvent(world.Map()).ById(id);
}

void TLcfgBaseScripter::RunParallel() {
  if (!IsRunning()) return;
  const bool repeatedRun = BeginRun();
  for (int32_t steps = 0; steps < kMaxStepsPerFrame; ++steps) {
    // A wait uses up the rest of the frame, one frame per count.
    if (WaitFrames > 0) {
      --WaitFrames;
      return;
    }
    if (WaitingForMessage && context_.hooks.messageShown()) return;
    WaitingForMessage = 0;
    if (MeasureKeyTime) ++KeyTimeCount;
    if (RunLine(repeatedRun) != TLineOutcome::GoOn || !IsRunning()) return;
    const TLcfgScriptData& frame = TopFrame();
    const TLcfgEventItem* event = frame.EventId != 0 ? TLcfgEvent(World().Map()).Find(frame.EventId) : nullptr;
    // An event that has become inactive stops its parallel script for the rest of the frame.
    if (event && !event->Active) return;
    if (!IsFieldScene()) return;
    // Come round to its start: the rest waits for the next frame.
    if (Frames.Count() == 1 && frame.LineIndex == 0) return;
  }
}

uint32_t TLcfgBaseScripter::FrameNumber() const {
  return context_.hooks.frameCounter ? context_.hooks.frameCounter() : context_.world.FrameCounter;
}

bool TLcfgBaseScripter::BeginRun() {
  const uint32_t frame = FrameNumber();
  TScriptWork& work = context_.work;
  // The first runner in a new frame resets the shared line and work counts.
  if (work.frame != frame) work = {frame, 0, 0};
  // This is true when this same interpreter already ran in this frame.
  const bool repeated = lastRunFrame_ == frame;
  lastRunFrame_ = frame;
  return repeated;
}

TLcfgBaseScripter::TLineOutcome TLcfgBaseScripter::RunLine(bool repeatedRun) {
  TScriptWork& work = context_.work;
  const int64_t before = work.units;
  ++work.lines;
  // A repeated run costs one extra unit per line, so an interpreter called twice in a frame spends
  // its allowance sooner.
  if (repeatedRun) ChargeWork(1);
  const bool goOn = Step();
  // A line is only cut when it charged work itself and the allowance is spent. Its index has
  // already moved on, so the next frame resumes past it.
  if (work.units == before || !WorkSpent()) return goOn ? TLineOutcome::GoOn : TLineOutcome::Wait;
  // The script goes on from its next line in the next frame.
  const int32_t eventId = IsRunning() ? TopFrame().EventId : 0;
  context_.hooks.workLimitReached("map " + std::to_string(World().Party().MapId) +
                                  (eventId != 0 ? ", event " + std::to_string(eventId) : ", a common or battle event"));
  return TLineOutcome::Cut;
}

void TLcfgBaseScripter::RefreshPages() const { ChargeWork(TLcfgEvent(World().Map()).RefreshPages()); }

bool TLcfgBaseScripter::GetSwitch(int32_t id) const {
  const auto& hook = World().hooks.getSwitch;
  // Without the hook every switch reads as off, and every variable reads as 0.
  return hook && hook(id);
}

void TLcfgBaseScripter::SetSwitch(int32_t id, bool on) const {
  World().hooks.setSwitch(id, on);
}

int32_t TLcfgBaseScripter::GetVariable(int32_t id) const {
  const auto& hook = World().hooks.getVariable;
  return hook ? hook(id) : 0;
}

int32_t TLcfgBaseScripter::ConstantOrVariable(int32_t how, int32_t value) const {
  // how 0 gives the value as a constant, how 1 reads the variable numbered by the value, and any
  // other how gives 0.
  if (how == 0) return value;
  return how == 1 ? GetVariable(value) : 0;
}

void TLcfgBaseScripter::SetVariable(int32_t id, int32_t value) const {
  context_.hooks.setVariable(id, value);
}

int32_t TLcfgBaseScripter::Random(int32_t n) const { return World().Random(n); }

// --- The key code ------------------------------------------------------------------------

int32_t TLcfgBaseScripter::KeyCode(bool newlyPressed) const {
  const TMultiInput* input = World().Input();
  if (!input) return 0;
  auto pressed = [&](TGameButton button) { return newlyPressed ? input->IsTriggered(button) : input->IsHeld(button); };
  // Later checks overwrite the code. With both Decision and Cancel enabled and pressed, the result
  // is 6; an enabled single key pressed at the same time overrides both.
  int32_t code = 0;
  if (KeyDirections) {
    if (newlyPressed) {
      // Checked in this order; a later one wins.
      struct TDirectionKey {
        TGameButton button;
        int32_t code;
      };
      static constexpr TDirectionKey kOrder[] = {
          {TGameButton::Up, 4}, {TGameButton::Right, 3}, {TGameButton::Left, 2}, {TGameButton::Down, 1}};
      for (const TDirectionKey& key : kOrder) {
        if (pressed(key.button)) code = key.code;
      }
    } else {
      // A held direction comes from Direction(): 2, 4, 6 and 8 become codes 1 to 4.
      switch (input->Direction()) {
        case 2: code = 1; break;
        case 4: code = 2; break;
        case 6: code = 3; break;
        case 8: code = 4; break;
        default: break;
      }
    }
  }
  if (KeyDecision && pressed(TGameButton::Decision)) code = 5;
  if (KeyCancel && pressed(TGameButton::Cancel)) code = 6;
  if (KeyNumbers) {
    for (int n = 0; n <= 9; ++n) {
      // A higher digit pressed at the same time as a lower one wins: 3 and 7 together give 17.
      if (pressed(DigitButton(n))) code = 10 + n;
    }
  }
  if (KeyArithmetic) {
    static constexpr TGameButton kArithmetic[] = {TGameButton::Plus, TGameButton::Minus, TGameButton::Multiply,
                                                  TGameButton::Divide, TGameButton::Period};
    for (int i = 0; i < 5; ++i) {
      // Plus to Period give codes 20 to 24.
      if (pressed(kArithmetic[i])) code = 20 + i;
    }
  }
  struct TSingleKey {
    uint8_t TLcfgBaseScripter::*flag;
    TGameButton button;
    int32_t code;
  };
  static constexpr TSingleKey kSingleKeys[] = {
      {&TLcfgBaseScripter::KeyShift, TGameButton::Shift, 7}, {&TLcfgBaseScripter::KeyDown, TGameButton::Down, 1},
      {&TLcfgBaseScripter::KeyLeft, TGameButton::Left, 2},   {&TLcfgBaseScripter::KeyRight, TGameButton::Right, 3},
      {&TLcfgBaseScripter::KeyUp, TGameButton::Up, 4},
  };
  for (const TSingleKey& key : kSingleKeys) {
    // These flags can report a direction or Shift even when KeyDirections is off.
    if (this->*key.flag && pressed(key.button)) code = key.code;
  }
  return code;
}

// --- TLcfgScripter -------------------------------------------------------------------------

bool TLcfgScripter::WorldHoldsScript() const {
  TWorld& world = World();
  const TLcfgParty& party = world.Party();
  if (Context().hooks.messageBusy() || party.Boarding || party.Leaving) return true;
  const TLcfgShip* airship = world.Vehicle(vkAirship);
  // While the airship is rising or landing, the main script is held.
  return airship->RiseCount > 0 || airship->LandCount > 0;
}

void TLcfgScripter::PickUpStarts() {
  TWorld& world = World();
  for (const auto& item : world.DataBase().CommonEvents.Items()) {
    const auto& record = static_cast<const TLcfCommonEventItem&>(*item);
    // A common event needs more than one line, so a script of only its end line does not start.
    if (record.Trigger == TLcfCommonEventItem::kTriggerAutomatic && CommonEventSwitchHolds(world, record) &&
        record.Script.LineCount() > 1) {
      PushFrame(record.Script, 0);
      Context().hooks.clearMessageFace();
      break;
    }
  }
  TLcfgEvent events(world.Map());
  for (int32_t i = 0; i < events.Count(); ++i) {
    TLcfgEventItem* event = dynamic_cast<TLcfgEventItem*>(world.Map().Events[static_cast<size_t>(i)].get());
    if (!event || !event->StartRequested) continue;
    // Every requested event met before the one that starts loses its request, even if it is
    // inactive or has no page. Events after that one keep theirs.
    event->StartRequested = 0;
    if (!event->Active || !event->CurrentPage) continue;
    // The event's frame is pushed after any common event's frame, so it is on top and runs first.
    PushFrame(event->CurrentPage->Script, event->Index).StartedByAction = event->StartedByAction;
    Context().hooks.clearMessageFace();
    break;
  }
}

void TLcfgScripter::RunMain() {
  const TScripterHooks& hooks = Context().hooks;
  // No line runs while battleContinues answers false.
  if (!hooks.battleContinues()) return;
  const bool repeatedRun = BeginRun();
  for (int32_t steps = 0; steps < kMaxStepsPerFrame; ++steps) {
    if (WaitFrames > 0) {
      --WaitFrames;
      return;
    }
    // The end-script key closes the message, ends the party's forced route and pops the top frame.
    if (hooks.endScriptHeld()) {
      if (IsRunning()) {
        hooks.closeMessage();
        World().Party().EndForcedRoute();
        EndFrame();
      }
      return;
    }
    // The pool's lines (a level gained, a skill learnt) come at the next pass, in the
    // middle of the script that caused them, before the lines the script shows next.
    if (hooks.showMessagePool(*this, kPoolLinesPerMessage)) return;
    if (!IsRunning()) {
      PickUpStarts();
      if (!IsRunning()) return;
    }
    // A busy message, boarding, leaving or the airship's rising or landing holds the script for
    // the frame.
    if (WorldHoldsScript()) return;
    if (MeasureKeyTime) ++KeyTimeCount;
    // Stepping stops for this frame once a line changes the scene away from the field.
    if (RunLine(repeatedRun) != TLineOutcome::GoOn || !IsFieldScene()) return;
  }
}
