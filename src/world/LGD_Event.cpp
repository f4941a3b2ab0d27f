/*
 * Runs map events and common events while the game plays. A map event is reset from its map-file
 * template, then scans the template's pages from last to first and takes the first whose
 * conditions hold, copying looks and movement settings from that page. On each update a parallel
 * page steps its own runner before the character update, and DecideMove runs the forced route, the
 * autostart and touch checks and then the page's move type. Common events keep one item per
 * database common event, each holding a runner that is built by the world's hooks. The list is
 * trimmed and refilled whenever a save is read.
 */
#include "world/LGD_Event.h"

#include <algorithm>

#include "files/LD_DataBase.h"
#include "platform/Error.h"
#include "world/LGD_World.h"

namespace {

// Animation type whose pattern is taken from the page and whose facing neither UpdateFacing nor
// Start ever changes.
constexpr uint8_t kSpinning = 5;

}  // namespace

bool CompareValues(int32_t value, int32_t operand, int32_t op) {
  switch (op) {
    case 0: return value == operand;
    case 1: return value >= operand;
    case 2: return value <= operand;
    case 3: return value > operand;
    case 4: return value < operand;
    case 5: return value != operand;
    default: return false;  // no editor writes another comparison
  }
}

std::unique_ptr<TLcfgEventRunner> MakeEventRunner(TWorld& world) {
  // The hook may make no runner; falling back to an idle one keeps Parallel non-null, which every
  // later Parallel-> call here relies on.
  std::unique_ptr<TLcfgEventRunner> runner = world.hooks.makeRunner();
  if (!runner) runner = std::make_unique<TLcfgIdleRunner>();
  return runner;
}

// --- TLcfgEventItem ----------------------------------------------------------------------

TLcfgEventItem::TLcfgEventItem(TWorld& world, int32_t id) : TLcfgCharacter(world, id), Parallel(MakeEventRunner(world)) {
  world_.Map().NoteEventMade();
  // Reset runs after Parallel has been built in the initializer list, since Clear resets that
  // runner.
  Reset();
}

void TLcfgEventItem::Reset() {
  Clear();
  // With no current page, TakePage treats the chosen page as new, so the facing and the route
  // position come from the page.
  CurrentPage = nullptr;
  FindTemplate();
  MapId = world_.Party().MapId;
  if (Template) {
    // Template coordinates are clamped so that a damaged map file cannot put a tile where times
    // 256 overflows.
    X = std::clamp(Template->X, -kCoordinateLimit, kCoordinateLimit);
    Y = std::clamp(Template->Y, -kCoordinateLimit, kCoordinateLimit);
  }
  SelectPage();
}

void TLcfgEventItem::Clear() {
  TLcfgCharacter::Clear();
  StartRequested = 0;
  PageRouteIndex = 0;
  StartedByAction = 0;
  if (Parallel) Parallel->Reset();
}

void TLcfgEventItem::FindTemplate() { Template = world_.Map().File().Events.Find(Index); }

void TLcfgEventItem::DescribeField(int32_t id, TCatalogVarData& var, bool reading) {
  TLcfgCharacter::DescribeField(id, var, reading);
  // The base class has already described this id, so only the ids it left undescribed are handled
  // here. Chunk 108 hands the runner over as a record, so its state is saved inside this event.
  if (var.Kind != vdNone) return;
  switch (id) {
    case kStartRequestedChunk: var.SetByte(&StartRequested, 0); break;
    case kPageRouteIndexChunk: var.SetInteger(&PageRouteIndex, 0); break;
    case kStartedByActionChunk: var.SetByte(&StartedByAction, 0); break;
    case kParallelChunk: var.SetData(vdRecord, Parallel.get()); break;
    default: break;
  }
}

const char* TLcfgEventItem::FieldName(int32_t id) const {
  switch (id) {
    case kStartRequestedChunk: return "StartRequested";
    case kPageRouteIndexChunk: return "PageRouteIndex";
    case kStartedByActionChunk: return "StartedByAction";
    case kParallelChunk: return "Parallel";
    default: return TLcfgCharacter::FieldName(id);
  }
}

void TLcfgEventItem::LoadFromStream(TStream& stream) {
  TLcfgCharacter::LoadFromStream(stream);
  // The template is looked up again by Index in the loaded map file before the page is chosen.
  FindTemplate();
  // A save looked into without its game keeps its events as written: with no map there
  // is no page to choose, and choosing none would change what the save says.
  if (!world_.Map().EventsAsSaved) SelectPage();
}

bool TLcfgEventItem::PageHolds(const TLcfEventPageItem& page) const {
  const TLcfEventCondition& c = page.Condition;
  const TWorldHooks& hooks = world_.hooks;
  using C = TLcfEventCondition;
  // Each condition flag that is set must hold, and unset flags are skipped, so a page with no
  // flags always holds. The timer limits hold while the timer is at or below them: a limit of 30
  // holds at 30 seconds and fails at 31.
  if ((c.Flags & C::kSwitchA) && !hooks.getSwitch(c.SwitchA)) return false;
  if ((c.Flags & C::kSwitchB) && !hooks.getSwitch(c.SwitchB)) return false;
  if ((c.Flags & C::kVariable) && !CompareValues(hooks.getVariable(c.Variable), c.VariableValue, c.CompareOp)) {
    return false;
  }
  if ((c.Flags & C::kItem) && !hooks.partyHasItem(c.Item)) return false;
  if ((c.Flags & C::kHero) && !hooks.partyHasMember(c.Hero)) return false;
  if ((c.Flags & C::kTimer1) && hooks.timerSeconds(1) > c.Timer1Seconds) return false;
  if ((c.Flags & C::kTimer2) && hooks.timerSeconds(2) > c.Timer2Seconds) return false;
  return true;
}

void TLcfgEventItem::SelectPage() {
  ChoosePage();
  // Because the page was chosen outside the watch, the watch must read every condition again at
  // its next refresh.
  world_.Map().PageWatch.Invalidate();
}

void TLcfgEventItem::ChoosePage() {
  TLcfEventPageItem* found = nullptr;
  if (Template) {
    // Scanning runs from the last page down, so the highest-numbered page that holds wins. With
    // three pages where page 3 fails and page 2 holds, page 2 is taken.
    for (int32_t i = Template->Pages.Count() - 1; i >= 0 && !found; --i) {
      TLcfEventPageItem* page = Template->Pages.ItemAt(i);
      if (PageHolds(*page)) found = page;
    }
  }
  // When no page holds, the event stops blocking and drops any pending start; Draw and Update both
  // skip a pageless event.
  if (!found) {
    StartRequested = 0;
    Paused = false;
    CurrentPage = nullptr;
    Through = true;
    return;
  }
  // The same page again is not retaken, so its route position, waits and runner carry on.
  if (found != CurrentPage) TakePage(*found);
}

void TLcfgEventItem::TakePage(TLcfEventPageItem& page) {
  const TLcfEventPageItem* old = CurrentPage;
  CurrentPage = &page;
  StartRequested = 0;
  Paused = false;
  GraphicName = page.GraphicName;
  GraphicIndex = page.GraphicIndex;
  // Only 0 to 3 are facings a sheet can show.
  const uint8_t facing = page.GraphicDirection & 3;
  // The facing is reset only between steps, and only when the page's direction or pattern differs
  // from the old page's or there was no old page.
  if (MoveRemaining == 0 &&
      (!old || old->GraphicDirection != page.GraphicDirection || old->GraphicPattern != page.GraphicPattern)) {
    Direction = Facing = facing;
  }
  if (page.AnimationType == 4 || page.AnimationType == kSpinning) Pattern = page.GraphicPattern;
  Transparency = page.Transparent ? 3 : 0;
  MoveFrequency = page.MoveFrequency;
  Layer = page.Layer;
  ForbidOverlap = page.ForbidOverlap != 0;
  AnimationType = page.AnimationType;
  MoveSpeed = page.MoveSpeed;
  // Animation types 2 to 4 lock the facing, and it is then set to the page's direction.
  FacingLocked = AnimationType >= 2 && AnimationType <= 4;
  if (FacingLocked) Facing = facing;
  const int32_t wait = FrequencyWait(page.MoveFrequency);
  // A random mover waits (Random(4)+3)*wait/5: with a wait of 64 and Random(4) giving 2, that is
  // 5*64/5 = 64. A route mover waits half as long.
  if (page.MoveType == pmRandom) WaitLimit = (world_.Random(4) + 3) * wait / 5;
  else if (page.MoveType == pmRoute) WaitLimit = wait / 2;
  else WaitLimit = wait;
  // A new page whose route has the same commands keeps the route position.
  if (!old || !old->MoveRoute.SameCommands(page.MoveRoute)) PageRouteIndex = 0;
  Through = RouteThrough;
  // The runner is reset so that a parallel page's script starts from its first line at the next
  // Update.
  Parallel->Reset();
}

bool TLcfgEventItem::InterpreterRunning() const { return world_.hooks.interpreterRunning(); }

void TLcfgEventItem::Start() {
  // A start is ignored when the event is inactive, already requested, pageless, or its script has
  // at most one line. Setting Paused stops DecideMoveOnPage from moving the event while the start
  // is pending.
  if (!Active || StartRequested || !CurrentPage || CurrentPage->Script.LineCount() <= 1) return;
  StartRequested = 1;
  Paused = true;
  // Pages started by action, touched or touching turn their facing toward the hero.
  if (Trigger() <= ptTouching && !FacingLocked && AnimationType != kSpinning) {
    // Only the facing turns: the direction stays, so the event turns back when done.
    const uint8_t direction = Direction;
    FaceHero();
    Facing = Direction;
    Direction = direction;
  }
}

void TLcfgEventItem::Start(bool byAction) {
  Start();
  StartedByAction = byAction ? 1 : 0;
}

bool TLcfgEventItem::TouchStarts() {
  // Touch checks report true whenever they reach this point; any start refusal happens inside
  // Start.
  WaitCount = 0;
  Start();
  StartedByAction = 0;
  return true;
}

bool TLcfgEventItem::CheckTouchHere() {
  if (InterpreterRunning()) return false;
  const TLcfgParty& party = world_.Party();
  // The party stands on the event's own tile; this covers events whose layer is not 1 and skips a
  // party that is on a forced route.
  if (party.X != X || party.Y != Y || Layer == 1 || Trigger() != ptTouching || party.ForcedRouteActive) return false;
  return TouchStarts();
}

bool TLcfgEventItem::CheckTouchAhead() {
  if (InterpreterRunning()) return false;
  const TLcfgMap& map = world_.Map();
  const TLcfgParty& party = world_.Party();
  // The tile ahead wraps on looping maps; this covers a layer 1 event facing the party.
  const int32_t x = map.WrapX(X + DeltaX(Direction)), y = map.WrapY(Y + DeltaY(Direction));
  if (party.X != x || party.Y != y || Layer != 1 || Trigger() != ptTouching) return false;
  return TouchStarts();
}

void TLcfgEventItem::Move(int32_t direction) {
  TLcfgCharacter::Move(direction);
  // A MoveRemaining of 0 means the step did not start, for example because the party stood ahead,
  // so the touch is checked.
  if (MoveRemaining == 0) CheckTouchAhead();
}

void TLcfgEventItem::DecideMove() {
  if (!CurrentPage) return;
  DecideMoveOnPage();
  // A route's switch command can take the page away and a later command of the same
  // route make the event block; the next refresh must see to it as it sees to all.
  if (!CurrentPage && !Through) world_.Map().PageWatch.Invalidate();
}

void TLcfgEventItem::DecideMoveOnPage() {
  // The forced route runs before anything else, and an autostart page asks to start on every call.
  RunRoute(ForcedRoute, ForcedRouteIndex, true);
  if (Trigger() == ptAutoStart) {
    Start();
    StartedByAction = 0;
  }
  // While a step is under way, nothing more is decided.
  if (MoveRemaining > 0) return;
  CheckTouchHere();
  // The route's switch commands may have taken the page away.
  if (!CurrentPage || Paused || ForcedRouteActive || CurrentPage->MoveType == pmStay || WaitCount < WaitLimit) return;
  // The hook decides whether events keep moving while a script runs.
  if (InterpreterRunning() && !world_.hooks.eventsMoveDuringScripts()) return;
  MoveByType(CurrentPage->MoveType, FrequencyWait(MoveFrequency));
}

void TLcfgEventItem::MoveByType(uint8_t moveType, int32_t wait) {
  const uint8_t before = Direction;
  switch (moveType) {
    case pmRandom: {
      // r of 0 to 1 turns left, 2 to 3 turns right, 4 turns around, 5 to 7 keep the direction, and
      // each of these then steps. 8 and above only waits a random time.
      const int32_t r = world_.Random(10);
      if (r <= 1) TurnLeft90();
      else if (r <= 3) TurnRight90();
      else if (r == 4) Turn180();
      else if (r >= 8) {
        WaitCount = world_.Random(WaitLimit);
        return;
      }
      Move(Direction);
      break;
    }
    case pmUpDown:
    case pmLeftRight: {
      const bool upDown = moveType == pmUpDown;
      const bool onAxis = upDown ? (Direction == dirUp || Direction == dirDown)
                                 : (Direction == dirLeft || Direction == dirRight);
      if (!onAxis) Direction = upDown ? dirDown : dirRight;
      Move(Direction);
      // Blocked, and having waited at least wait+20 frames, the event turns around and tries the
      // opposite step.
      if (MoveRemaining == 0 && WaitCount >= wait + 20) {
        Turn180();
        Move(Direction);
      }
      break;
    }
    case pmTowardHero:
    case pmAwayFromHero: {
      int32_t r = 0;
      // Off screen, or when r is 0, the event faces a random way. When r is 1 it keeps its
      // direction; otherwise it faces toward or away from the hero.
      if (!IsOnScreen() || (r = world_.Random(10)) == 0) FaceRandom();
      else if (r != 1 && moveType == pmTowardHero) FaceHero();
      else if (r != 1) FaceAwayFromHero();
      Move(Direction);
      break;
    }
    // A route runs its own timing and returns before the wait handling below.
    case pmRoute: RunRoute(CurrentPage->MoveRoute, PageRouteIndex, false); return;
    default: return;
  }
  // A blocked event clears its wait counter once a start is pending or it has waited wait+60
  // frames; until then it turns back to its earlier direction.
  if (MoveRemaining == 0) {
    if (StartRequested || WaitCount >= wait + 60) {
      WaitCount = 0;
    } else {
      // A blocked event keeps looking where it looked.
      Direction = before;
      if (!FacingLocked) Facing = before;
    }
    return;
  }
  // A step started, so the next wait limit is drawn the same way TakePage draws it.
  WaitLimit = moveType == pmRandom ? (world_.Random(4) + 3) * wait / 5 : wait;
}

void TLcfgEventItem::UpdateFacing() {
  if (!CurrentPage || CurrentPage->AnimationType == kSpinning) return;
  TLcfgCharacter::UpdateFacing();
}

void TLcfgEventItem::Update() {
  // An event updated already this frame (by another's step test) runs no second step.
  if (!Active || !CurrentPage || UpdatedThisFrame) return;
  if (Trigger() == ptParallel) {
    // The runner is started with the page's script and this event's index when idle, then given
    // one step before the character update.
    if (!Parallel->Running()) Parallel->Start(CurrentPage->Script, Index);
    Parallel->RunParallel();
  }
  TLcfgCharacter::Update();
}

void TLcfgEventItem::Draw(TVesperBoard& board) {
  // A pageless event is not drawn.
  if (CurrentPage) TLcfgCharacter::Draw(board);
}

// --- TLcfgEvent ---------------------------------------------------------------------------

int32_t TLcfgEvent::Count() const { return static_cast<int32_t>(map_.Events.size()); }

TLcfgEventItem& TLcfgEvent::ByIndex(int64_t position) const {
  // Out-of-range positions and entries that are not event items both raise the missing-event
  // error.
  if (position < 0 || position >= Count()) throw EGameError(kMissingEventMessage);
  auto* event = dynamic_cast<TLcfgEventItem*>(map_.Events[static_cast<size_t>(position)].get());
  if (!event) throw EGameError(kMissingEventMessage);
  return *event;
}

TLcfgEventItem* TLcfgEvent::Find(int32_t id) const { return dynamic_cast<TLcfgEventItem*>(map_.FindEvent(id)); }

TLcfgEventItem& TLcfgEvent::ById(int32_t id) const {
  TLcfgEventItem* event = Find(id);
  if (!event) throw EGameError(kMissingEventMessage);
  return *event;
}

// The page watch does the work with the world's hooks and reports how many events it visited.
int64_t TLcfgEvent::RefreshPages() const { return map_.PageWatch.Refresh(map_, map_.World().hooks); }

bool TLcfgEvent::AnyStartRequested() const {
  for (const auto& character : map_.Events) {
    // Entries of other character classes are passed over.
    auto* event = dynamic_cast<const TLcfgEventItem*>(character.get());
    if (event && event->StartRequested) return true;
  }
  return false;
}

// --- Common events ------------------------------------------------------------------------

bool CommonEventSwitchHolds(TWorld& world, const TLcfCommonEventItem& record) {
  // A record that uses no switch always holds.
  return !record.UseSwitch || world.hooks.getSwitch(record.SwitchId);
}

void TLcfgCommonEventItem::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  // Only chunk 1, the runner, is described; the reading flag does not matter here.
  if (id == kRunnerChunk) var.SetData(vdRecord, Parallel.get());
}

void TLcfgCommonEventItem::Clear() {
  TCatalogItem::Clear();
  // The runner is never null here, because the constructor gives it an idle one.
  Parallel->Reset();
}

const TLcfCommonEventItem* TLcfgCommonEventItem::Record(TWorld& world) const {
  return world.DataBase().CommonEvents.Find(Index);
}

bool TLcfgCommonEventItem::WantsAutoStart(TWorld& world) const {
  const TLcfCommonEventItem* record = Record(world);
  // The event must be automatic, its switch must hold, and its script must have more than one
  // line.
  return record && record->Trigger == TLcfCommonEventItem::kTriggerAutomatic && CommonEventSwitchHolds(world, *record) &&
         record->Script.LineCount() > 1;
}

void TLcfgCommonEventItem::RunParallelStep(TWorld& world) {
  const TLcfCommonEventItem* record = Record(world);
  if (!record || record->Trigger != TLcfCommonEventItem::kTriggerParallel || !CommonEventSwitchHolds(world, *record)) {
    return;
  }
  // A common event's runner starts with its record's script and 0 as the event id.
  if (!Parallel->Running()) Parallel->Start(record->Script, 0);
  Parallel->RunParallel();
}

// The cap limits how many saved entries, each owning an interpreter, are read.
TLcfgCommonEvent::TLcfgCommonEvent(TWorld& world) : world_(world) { SetMaxCount(TLctDataBase::kMaxTableElements); }

void TLcfgCommonEvent::Reset() {
  Clear();
  EnsureItems();
}

void TLcfgCommonEvent::EnsureItems() {
  const int32_t count = world_.DataBase().CommonEvents.Count();
  // No common event has a number below 1; a damaged save's entries there would run.
  while (Count() > 0 && ItemAt(0)->Index < 1) Remove(ItemAt(0)->Index);
  while (Count() > 0 && ItemAt(Count() - 1)->Index > count) Delete(ItemAt(Count() - 1)->Index);
  for (int32_t id = 1; id <= count; ++id) {
    if (Find(id)) continue;
    // Each missing id gets a fresh item whose runner is made by the hooks.
    GetOrCreate(id).Parallel = MakeEventRunner(world_);
  }
}

void TLcfgCommonEvent::LoadItem(int32_t position, TStream& stream) {
  // The hook-made runner is put in place before the read, so the saved state fills the runner the
  // game uses.
  ItemAt(position)->Parallel = MakeEventRunner(world_);
  TCatalogOf::LoadItem(position, stream);
}

void TLcfgCommonEvent::LoadFromStream(TStream& stream) {
  TCatalogOf::LoadFromStream(stream);
  // With AsSaved set, the entries stay exactly as read.
  if (AsSaved) return;
  // States saved with another database do not fit its scripts.
  if (world_.Party().DatabaseSaveCount != world_.DataBase().System.SaveCount) Clear();
  EnsureItems();
}

TLcfgCommonEventItem& TLcfgCommonEvent::ById(int32_t id) const {
  TLcfgCommonEventItem* item = Find(id);
  if (!item) throw EGameError(kMissingCommonEventMessage);
  return *item;
}

bool TLcfgCommonEvent::AnyWantsAutoStart() const {
  for (const auto& item : Items()) {
    if (static_cast<TLcfgCommonEventItem&>(*item).WantsAutoStart(world_)) return true;
  }
  return false;
}

void TLcfgCommonEvent::RunParallelSteps() {
  // The calls run in list order, and each item checks its own record's trigger and switch.
  for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->RunParallelStep(world_);
}
