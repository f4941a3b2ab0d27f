/*
 * Characters on the tile map: the per-frame update, move routes, steps with passability and
 * collision tests, jumps, animation, flash, screen position and drawing, plus the table that reads
 * and writes their save fields. Update runs once a frame per character and calls DecideMove when
 * no step is pending; RunRoute then turns route commands into calls to Move, JumpTo, the turn
 * helpers or RunOtherCommand. A step sets MoveRemaining, which Advance counts down by the speed's
 * step each frame; when it reaches zero, a finished forced route is closed. CanMove checks the
 * map's tile passage and BlockedByCharacterAt, which may update the characters it meets first.
 * UpdatedThisFrame and the shared chain depth keep that nested updating bounded.
 */
#include "world/LGD_Character.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "files/LD_DataBase.h"
#include "files/LD_Fields.h"
#include "world/LGD_World.h"

namespace {

// Indexed by speed level 1 to 6 through ByLevel: the amount MoveRemaining loses each frame while
// walking, so speed 3 takes 16 off a frame.
constexpr std::array<int32_t, 6> kWalkStep = {4, 8, 16, 32, 64, 128};
// The same per-frame amount for jumps, which use JumpStep in place of WalkStep.
constexpr std::array<int32_t, 6> kJumpStep = {8, 12, 16, 24, 32, 64};
// Frames AnimationCount must reach before the pattern advances while WaitCount is 0, that is while
// moving.
constexpr std::array<int32_t, 6> kSteppingFrames = {12, 10, 8, 6, 5, 4};
// The threshold used instead once WaitCount is above 0, so standing characters animate more
// slowly.
constexpr std::array<int32_t, 6> kStandingFrames = {16, 12, 10, 8, 7, 6};
// Frames between quarter turns for animation type 5.
constexpr std::array<int32_t, 6> kSpinFrames = {24, 16, 12, 8, 6, 4};
// By frequency 1 to 8: the WaitLimit after a step; frequency 8 waits 0 frames and frequency 1
// waits 256.
constexpr std::array<int32_t, 8> kFrequencyWait = {256, 128, 64, 32, 16, 8, 4, 0};

// Direction index to tile delta: 0 up, 1 right, 2 down, 3 left, then the diagonals up-right,
// down-right, down-left and up-left.
constexpr std::array<int32_t, 8> kDeltaX = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr std::array<int32_t, 8> kDeltaY = {-1, 0, 1, 0, -1, 1, 1, -1};

template <size_t N>
int32_t ByLevel(const std::array<int32_t, N>& table, int32_t level) {
  // The level is clamped to 1..N first, so level 0 gives the first entry and FrequencyWait(9)
  // gives 0 instead of reading past the table.
  return table[std::clamp<int32_t>(level, 1, static_cast<int32_t>(N)) - 1];
}

// Move route command codes.
enum : int32_t {
  // Codes 0 to 7 step in that direction, 8 steps randomly, 9 toward the hero, 10 away, and 11
  // forward; 12 to 15 face direction code minus 12, and 16 to 22 are relative turns.
  kFirstStepCommand = 0, kStepAwayFromHero = 10, kStepForward = 11,
  kFirstTurnCommand = 12, kLastTurnCommand = 22, kWait = 23, kBeginJump = 24, kEndJump = 25,
  kLockFacing = 26, kUnlockFacing = 27, kSpeedUp = 28, kSpeedDown = 29, kFrequencyUp = 30,
  kFrequencyDown = 31, kSwitchOn = 32, kSwitchOff = 33, kChangeGraphic = 34, kPlaySound = 35,
  kThroughOn = 36, kThroughOff = 37, kStopAnimation = 38, kResumeAnimation = 39,
  kMoreTransparent = 40, kLessTransparent = 41,
};

// Facing after a diagonal step: the facing that points against the movement turns.
struct TDiagonalTurn {
  uint8_t from, to;
};
// Indexed by Direction minus dirUpRight, with the first matching pair winning: stepping up-right
// while facing down turns to face up, facing left turns to right, and facing up or right stays.
constexpr std::array<std::array<TDiagonalTurn, 2>, 4> kDiagonalTurns = {{
    {{{dirDown, dirUp}, {dirLeft, dirRight}}},    // up-right
    {{{dirUp, dirDown}, {dirLeft, dirRight}}},    // down-right
    {{{dirUp, dirDown}, {dirRight, dirLeft}}},    // down-left
    {{{dirRight, dirLeft}, {dirDown, dirUp}}},    // up-left
}};

// On a looping axis, the signed distance going the shorter way round: delta 18 on width 20 gives
// -2, and delta -15 gives 5.
int32_t NearerDelta(int32_t delta, int32_t size, bool loops) {
  if (!loops || size <= 0) return delta;
  if (std::abs(delta - size) < std::abs(delta)) return delta - size;
  if (std::abs(delta + size) < std::abs(delta)) return delta + size;
  return delta;
}

}  // namespace

int32_t WalkStep(int32_t speed) { return ByLevel(kWalkStep, speed); }
int32_t JumpStep(int32_t speed) { return ByLevel(kJumpStep, speed); }
int32_t SteppingFrames(int32_t speed) { return ByLevel(kSteppingFrames, speed); }
int32_t StandingFrames(int32_t speed) { return ByLevel(kStandingFrames, speed); }
int32_t SpinFrames(int32_t speed) { return ByLevel(kSpinFrames, speed); }
int32_t FrequencyWait(int32_t frequency) { return ByLevel(kFrequencyWait, frequency); }
// A direction outside 0..7 gives delta 0, so it moves nowhere.
int32_t DeltaX(int32_t direction) { return direction >= 0 && direction < 8 ? kDeltaX[direction] : 0; }
int32_t DeltaY(int32_t direction) { return direction >= 0 && direction < 8 ? kDeltaY[direction] : 0; }

// --- Save chunks -------------------------------------------------------------------

namespace {

using R = TLcfgCharacter;
using F = TFieldRows<R>;

// FlashLevel is a double, so it is described as a real with default 0 rather than through the
// integer rows.
void DescribeFlashLevel(R& r, TCatalogVarData& var, bool) { var.SetReal(&r.FlashLevel, 0.0); }

// Counters that grow by one a frame stop this far from overflowing.
constexpr int32_t kCounterLimit = 1 << 30;
// Patterns cycle 0 to 3; 1 is the one forced while jumping or stopped.
constexpr int32_t kLastPattern = 3;
constexpr int32_t kMostTransparent = 7;

// Built once on the first call and shared by all characters; each row gives the chunk id, name and
// writer default.
const TFieldTable<TLcfgCharacter>& CharacterFields() {
  static const TFieldTable<R> table({
      F::Flag<&R::Active>(1, "Active", 1),
      F::IntegerAlways<&R::MapId>(11, "MapId"),
      F::IntegerAlways<&R::X>(12, "X"),
      F::IntegerAlways<&R::Y>(13, "Y"),
      F::RawByte<&R::Direction>(21, "Direction", dirDown),
      F::RawByte<&R::Facing>(22, "Facing", dirDown),
      F::Integer<&R::Pattern>(23, "Pattern", 1),
      F::Integer<&R::Transparency>(24, "Transparency", 0),
      F::Integer<&R::MoveRemaining>(31, "MoveRemaining", 0),
      F::Integer<&R::MoveFrequency>(32, "MoveFrequency", 2),
      F::RawByte<&R::Layer>(33, "Layer", 1),
      F::Flag<&R::ForbidOverlap>(34, "ForbidOverlap", 0),
      F::RawByte<&R::AnimationType>(35, "AnimationType", 0),
      F::Flag<&R::FacingLocked>(36, "FacingLocked", 0),
      F::IntegerAlways<&R::MoveSpeed>(37, "MoveSpeed"),
      F::Nested<&R::ForcedRoute>(41, "ForcedRoute"),
      F::Flag<&R::ForcedRouteActive>(42, "ForcedRouteActive", 0),
      F::Integer<&R::ForcedRouteIndex>(43, "ForcedRouteIndex", 0),
      F::Flag<&R::ForcedRouteDone>(44, "ForcedRouteDone", 0),
      F::Flag<&R::Hidden>(46, "Hidden", 0),
      F::Flag<&R::RouteThrough>(47, "RouteThrough", 0),
      F::Flag<&R::AnimationStopped>(48, "AnimationStopped", 0),
      F::Flag<&R::Through>(51, "Through", 0),
      F::Integer<&R::WaitCount>(52, "WaitCount", 0),
      F::Integer<&R::AnimationCount>(53, "AnimationCount", 0),
      F::Integer<&R::WaitLimit>(54, "WaitLimit", 0),
      F::Flag<&R::Jumping>(61, "Jumping", 0),
      F::Integer<&R::JumpFromX>(62, "JumpFromX", 0),
      F::Integer<&R::JumpFromY>(63, "JumpFromY", 0),
      F::Flag<&R::Paused>(71, "Paused", 0),
      F::Flag<&R::Boarded>(72, "Boarded", 0),
      F::Text<&R::GraphicName>(73, "GraphicName"),
      F::Integer<&R::GraphicIndex>(74, "GraphicIndex", 0),
      F::Flag<&R::UpdatedThisFrame>(75, "UpdatedThisFrame", 0),
      F::Integer<&R::FlashRed>(81, "FlashRed", 100),
      F::Integer<&R::FlashGreen>(82, "FlashGreen", 100),
      F::Integer<&R::FlashBlue>(83, "FlashBlue", 100),
      F::Custom(84, "FlashLevel", &DescribeFlashLevel),
      F::Integer<&R::FlashFrames>(85, "FlashFrames", 0),
  });
  return table;
}

}  // namespace

// The constructor resets every field to its default through Clear.
TLcfgCharacter::TLcfgCharacter(TWorld& world, int32_t index) : TCatalogItem(index), world_(world) {
  TLcfgCharacter::Clear();
}

void TLcfgCharacter::DescribeField(int32_t id, TCatalogVarData& var, bool reading) {
  // Ids with no row are ignored, so unknown chunks leave the character unchanged.
  if (const auto* row = CharacterFields().Find(id)) row->Describe(*this, var, reading);
}

const char* TLcfgCharacter::FieldName(int32_t id) const {
  const auto* row = CharacterFields().Find(id);
  return row ? row->Info.Name.c_str() : nullptr;
}

// Every saved field to its writer default; those written always take their reset
// values. SavedFrequency is not saved and keeps its value.
void TLcfgCharacter::Clear() {
  TCatalogItem::Clear();
  CharacterFields().ClearAll(*this);
  // These rows carry no writer default, so ClearAll leaves them to be set here.
  MapId = X = Y = 0;
  MoveSpeed = 3;
  FlashLevel = 0;
}

// Clamps values read from a save so that later table lookups, counters and coordinate arithmetic
// stay in range. Facing only ever holds the four main directions, so anything above dirLeft
// becomes down, and a pattern outside 0..3 becomes 1.
void TLcfgCharacter::KeepSavedValuesInRange() {
  X = std::clamp(X, -kCoordinateLimit, kCoordinateLimit);
  Y = std::clamp(Y, -kCoordinateLimit, kCoordinateLimit);
  JumpFromX = std::clamp(JumpFromX, -kCoordinateLimit, kCoordinateLimit);
  JumpFromY = std::clamp(JumpFromY, -kCoordinateLimit, kCoordinateLimit);
  if (Facing > dirLeft) Facing = dirDown;
  if (Pattern < 0 || Pattern > kLastPattern) Pattern = 1;
  Transparency = std::clamp(Transparency, 0, kMostTransparent);
  MoveRemaining = std::clamp(MoveRemaining, 0, kStepUnits);
  MoveFrequency = std::clamp(MoveFrequency, 1, static_cast<int32_t>(kFrequencyWait.size()));
  MoveSpeed = std::clamp(MoveSpeed, 1, static_cast<int32_t>(kWalkStep.size()));
  WaitCount = std::clamp(WaitCount, 0, kCounterLimit);
  AnimationCount = std::clamp(AnimationCount, 0, kCounterLimit);
  GraphicIndex = std::clamp(GraphicIndex, 0, kLastSheetIndex);
  FlashFrames = std::clamp(FlashFrames, 0, kCounterLimit);
  if (!std::isfinite(FlashLevel)) FlashLevel = 0;
}

bool TLcfgCharacter::IsOnScreen() const {
  int32_t x = ScreenX(), y = ScreenY();
  // Keeps a 32-pixel margin around the 320 by 240 area, so characters half off the edge still
  // count.
  return x >= -32 && x <= 352 && y >= -32 && y <= 272;
}

bool TLcfgCharacter::CollidesWith(const TLcfgCharacter& other, bool tileBlocks) const {
  // Inactive, boarded or through characters never collide with anything.
  if (!Active || !other.Active || Boarded || other.Boarded || Through || other.Through) return false;
  // Two events collide whatever their layers once either forbids overlap.
  if (IsEvent() && other.IsEvent() && (ForbidOverlap || other.ForbidOverlap)) return true;
  // Otherwise the layers must match; a tile-graphic character whose own tile blocks that side also
  // meets characters on layer 1.
  return Layer == other.Layer || (tileBlocks && other.Layer == 1);
}

namespace {

// Links of the chain of characters being updated by the step tests of the characters
// behind them; one chain at a time, as everything runs on the main thread.
int32_t collisionChainDepth = 0;

class TCollisionChainLink {
 public:
  TCollisionChainLink() { ++collisionChainDepth; }
  ~TCollisionChainLink() { --collisionChainDepth; }
  TCollisionChainLink(const TCollisionChainLink&) = delete;
  TCollisionChainLink& operator=(const TCollisionChainLink&) = delete;
};

}  // namespace

// Each character found on the target tile is updated first, so that its position for this frame is
// current; one that steps away no longer blocks. Its UpdatedThisFrame flag stops a character
// already updating from running again when it is met in turn.
bool TLcfgCharacter::BlockedByCharacterAt(int32_t x, int32_t y, bool tileBlocks) {
  bool blocked = false;
  // A long line of events walking the same way would otherwise recurse once per event;
  // past the bound the one met is taken as it stands and moves in its own turn.
  const bool mayUpdate = collisionChainDepth < kMaxCollisionChain;
  // Made after mayUpdate is read, so the depth counts this call for the characters it updates.
  TCollisionChainLink link;
  world_.Map().ForEachCharacterAt(x, y, [&](TLcfgCharacter& other) {
    if (blocked || &other == this) return;
    if (mayUpdate) other.Update();
    if (other.X == x && other.Y == y && CollidesWith(other, tileBlocks)) blocked = true;
  });
  return blocked;
}

// Apart from the map bounds, three tests are made in order: leaving the source tile toward the
// target, any blocking character on the target, then entering the target from the opposite side.
// Through skips all three.
bool TLcfgCharacter::CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) {
  TLcfgMap& map = world_.Map();
  if (!map.IsInside(toX, toY)) return false;
  if (Through) return true;
  bool tileBlocks = false;
  // JumpTo passes kAbsent, so a jump skips the source tile's test.
  bool absent = fromX == kAbsent;
  if (absent) {
    fromY = 0;  // the side is then "any", or right for row 0: as the games have it
  } else {
    fromX = map.WrapX(fromX);
    fromY = map.WrapY(fromY);
    // A layer-0 character drawn as an upper tile uses that tile's passage flags: a side index
    // below 4 tests its own bit, anything else needs one of the four low bits. For example, flags
    // 0x05 for side 1 find bit 1 clear, so the tile blocks.
    if (Layer == 0 && GraphicName.empty()) {
      uint8_t flags = map.Tiles().UpperFlagsOf(GraphicIndex + kFirstUpperTileId);
      int32_t side = DirectionIndex(fromX, fromY, toX, toY);
      tileBlocks = side < 4 ? (flags & (1 << side)) == 0 : (flags & 0x0F) == 0;
    }
    if (!map.CanPassTile(fromX, fromY, Index, DirectionIndex(fromX, fromY, toX, toY))) return false;
  }
  toX = map.WrapX(toX);
  toY = map.WrapY(toY);
  if (BlockedByCharacterAt(toX, toY, tileBlocks)) return false;
  return map.CanPassTile(toX, toY, Index, DirectionIndex(toX, toY, fromX, fromY));
}

int32_t TLcfgCharacter::DirectionIndex(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const {
  const TLcfgMap& map = world_.Map();
  // Done in 64 bits so extreme coordinates cannot overflow. A gap larger than one tile is taken as
  // crossing the seam: on width 20, going from x 19 to x 0 gives -19 + 20 = 1, that is right.
  int64_t dx = int64_t{toX} - fromX, dy = int64_t{toY} - fromY;
  if (dx < -1) dx += map.Width();
  else if (dx > 1) dx -= map.Width();
  if (dy < -1) dy += map.Height();
  else if (dy > 1) dy -= map.Height();
  // A diagonal gap, or no gap at all, answers siAny.
  if (dx != 0 && dy != 0) return siAny;
  if (dy > 0) return siDown;
  if (dy < 0) return siUp;
  if (dx > 0) return siRight;
  if (dx < 0) return siLeft;
  return siAny;
}

bool TLcfgCharacter::TryDiagonal(int32_t direction) {
  int32_t dx = DeltaX(direction), dy = DeltaY(direction);
  // The diagonal passes when either L-shaped path is open. The vertical path is tried first, and
  // the horizontal one only when it fails, since each CanMove may update other characters.
  bool verticalFirst = CanMove(X, Y, X, Y + dy) && CanMove(X, Y + dy, X + dx, Y + dy);
  return verticalFirst || (CanMove(X, Y, X + dx, Y) && CanMove(X + dx, Y, X + dx, Y + dy));
}

void TLcfgCharacter::Move(int32_t direction) {
  // Nothing is done while a step is still pending.
  if (MoveRemaining > 0) return;
  if (direction > dirUpLeft) {
    // Codes above the diagonals, such as random or toward the hero once resolved elsewhere, cost
    // one step's time without moving.
    MoveRemaining = kStepUnits;
    return;
  }
  // Direction and facing change even when the step is then refused, so a blocked character still
  // turns; MoveRemaining stays 0, which callers read as failure.
  Direction = static_cast<uint8_t>(direction);
  UpdateFacing();
  TLcfgMap& map = world_.Map();
  int32_t toX = X + DeltaX(direction), toY = Y + DeltaY(direction);
  bool allowed = direction <= dirLeft ? CanMove(X, Y, toX, toY) : TryDiagonal(direction);
  if (!allowed) return;
  X = map.WrapX(toX);
  Y = map.WrapY(toY);
  MoveRemaining = kStepUnits;
}

void TLcfgCharacter::Advance(int32_t n) {
  MoveRemaining -= n;
  // At the step's end the jump flag clears. A forced route that has run past its last command is
  // marked done and rewound, and it ends unless it repeats.
  if (MoveRemaining <= 0) {
    MoveRemaining = 0;
    Jumping = false;
    if (ForcedRouteActive && ForcedRouteIndex >= ForcedRoute.CommandCount()) {
      ForcedRouteDone = true;
      ForcedRouteIndex = 0;
      if (!ForcedRoute.Repeat) EndForcedRoute();
    }
  }
  // Reset on each moving frame, so standing time is counted from the end of the step.
  WaitCount = 0;
}

void TLcfgCharacter::UpdateFacing() {
  if (FacingLocked) return;
  if (Direction <= dirLeft) {
    Facing = Direction;
    return;
  }
  if (Direction > dirUpLeft) return;
  for (const TDiagonalTurn& turn : kDiagonalTurns[Direction - dirUpRight]) {
    if (Facing == turn.from) {
      Facing = turn.to;
      return;
    }
  }
}

void TLcfgCharacter::UpdateAnimation() {
  int32_t stepping = SteppingFrames(MoveSpeed), standing = StandingFrames(MoveSpeed);
  switch (AnimationType) {
    case 0:
    case 2:
      // While standing with an odd pattern, the count stops at stepping minus 1, below the
      // standing threshold. At speed 3 it stops at 7, short of 10, so the character rests on that
      // pattern. An even pattern keeps counting, advances once and then rests.
      if (!Jumping && !(WaitCount > 0 && Pattern % 2 == 1 && AnimationCount >= stepping - 1)) ++AnimationCount;
      break;
    case 1:
    case 3:
      // Types 1 and 3 also step their pattern while standing, and pause only for jumps.
      if (!Jumping) ++AnimationCount;
      break;
    case 5:
      ++AnimationCount;
      break;
    default:
      break;
  }
  // Types 4 and those above 5 neither count nor change pattern.
  if (AnimationType <= 3) {
    if ((WaitCount == 0 && AnimationCount >= stepping) || (WaitCount > 0 && AnimationCount >= standing)) {
      Pattern = (Pattern + 1) % 4;
      AnimationCount = 0;
    }
    // Checked after the advance, so jumping or stopped characters show pattern 1 every frame.
    if (Jumping || AnimationStopped) {
      Pattern = 1;
      AnimationCount = 0;
    }
  } else if (AnimationType == 5 && AnimationCount >= SpinFrames(MoveSpeed)) {
    // Type 5 spins, rotating the facing a quarter turn each time SpinFrames elapse.
    Facing = (Facing + 1) % 4;
    AnimationCount = 0;
  }
}

void TLcfgCharacter::SetGraphic(const std::string& name, int32_t index) {
  // An empty name means the character is drawn as a tile, so no sheet is requested.
  if (!name.empty()) world_.Map().SheetCache().Request(name);
  GraphicName = name;
  GraphicIndex = index;
}

void TLcfgCharacter::SetPosition(int32_t mapId, int32_t x, int32_t y) {
  MapId = mapId;
  X = std::clamp(x, -kCoordinateLimit, kCoordinateLimit);
  Y = std::clamp(y, -kCoordinateLimit, kCoordinateLimit);
  // Any pending step is dropped, so the character stands on the new tile at once.
  MoveRemaining = 0;
}

void TLcfgCharacter::Update() {
  // Repeat calls in one frame, such as from another character's step test, do nothing after the
  // first.
  if (!Active || UpdatedThisFrame) return;
  UpdatedThisFrame = true;
  if (MoveRemaining == 0) DecideMove();
  if (FlashFrames > 0) --FlashFrames;
  // Fades linearly: level 30 with 3 frames goes 30, 20, 10, 0.
  FlashLevel -= FlashLevel / (FlashFrames + 1);
  if (MoveRemaining > 0) {
    Advance(Jumping ? JumpStep(MoveSpeed) : WalkStep(MoveSpeed));
  } else {
    bool mayWait = !Paused && (!world_.hooks.interpreterRunning());
    // The count grows while a forced route runs or while the character is unpaused and the
    // interpreter is idle. It always rises from 0 to 1, so even a paused character switches to the
    // standing animation threshold.
    if (ForcedRouteActive || mayWait || WaitCount == 0) ++WaitCount;
  }
  UpdateAnimation();
}

void TLcfgCharacter::StartForcedRoute(const TLcfMoveRoute& route, int32_t frequency, bool repeat, bool skipBlocked) {
  // The frequency is saved only when no forced route runs, so a route that replaces another still
  // restores the frequency from before the first.
  if (!ForcedRouteActive) SavedFrequency = MoveFrequency;
  Paused = false;
  ForcedRouteIndex = 0;
  ForcedRouteActive = true;
  ForcedRouteDone = false;
  // Larger than any WaitLimit (at most 256), so the first command runs at once.
  WaitCount = 65535;
  MoveFrequency = frequency;
  if (MoveFrequency != SavedFrequency) WaitLimit = FrequencyWait(MoveFrequency);
  ForcedRoute.Commands = route.Commands;
  ForcedRoute.Repeat = repeat;
  ForcedRoute.SkipBlocked = skipBlocked;
  // An empty route ends at once and restores the frequency.
  if (ForcedRoute.CommandCount() == 0) EndForcedRoute();
}

void TLcfgCharacter::EndForcedRoute() {
  if (ForcedRouteActive) {
    MoveFrequency = SavedFrequency;
    WaitLimit = FrequencyWait(MoveFrequency);
  }
  ForcedRouteActive = ForcedRouteDone = false;
}

void TLcfgCharacter::FaceToward(int32_t x, int32_t y) {
  const TLcfgMap& map = world_.Map();
  int32_t dx = NearerDelta(x - X, map.Width(), map.LoopsHorizontally());
  int32_t dy = NearerDelta(y - Y, map.Height(), map.LoopsVertically());
  // Ties go vertical, and the character's own tile gives dy 0, so it faces down; dx 3 with dy -3
  // faces up.
  if (std::abs(dy) < std::abs(dx)) Direction = dx < 0 ? dirLeft : dirRight;
  else Direction = dy < 0 ? dirUp : dirDown;
}

void TLcfgCharacter::FaceHero() { FaceToward(world_.Party().X, world_.Party().Y); }

void TLcfgCharacter::FaceAwayFromHero() {
  FaceHero();
  Turn180();
}

// A diagonal direction resets to down instead of turning.
void TLcfgCharacter::TurnRight90() { Direction = Direction <= dirLeft ? (Direction + 1) % 4 : dirDown; }
void TLcfgCharacter::TurnLeft90() { Direction = Direction <= dirLeft ? (Direction + 3) % 4 : dirDown; }
void TLcfgCharacter::Turn180() { Direction = Direction <= dirLeft ? (Direction + 2) % 4 : dirDown; }

void TLcfgCharacter::TurnRandom90() {
  // A 0 from world_.Random(2) turns left; any other answer turns right.
  if (world_.Random(2) == 0) TurnLeft90();
  else TurnRight90();
}

void TLcfgCharacter::FaceRandom() { Direction = static_cast<uint8_t>(world_.Random(4)); }

void TLcfgCharacter::JumpTo(int32_t x, int32_t y) {
  FaceToward(x, y);
  if (x != X || y != Y) {
    if (!FacingLocked) Facing = Direction;
    // A jump in place always proceeds. A jump elsewhere is refused when IsDiagonal() holds or the
    // target cannot be entered, and the new facing remains.
    if (IsDiagonal() || !CanMove(kAbsent, 0, x, y)) return;
  }
  const TLcfgMap& map = world_.Map();
  int32_t wrappedX = map.WrapX(x), wrappedY = map.WrapY(y);
  // The start is kept in the target's frame across a seam: on width 20, jumping from x 19 to x 21
  // lands on 1 with JumpFromX -1, so the drawn arc crosses the seam.
  JumpFromX = wrappedX + X - x;
  JumpFromY = wrappedY + Y - y;
  Jumping = true;
  MoveRemaining = kStepUnits;
  X = wrappedX;
  Y = wrappedY;
}

// Step forward keeps the current Direction. The index moves on only after a real step or with
// SkipBlocked; otherwise the same command is retried later. A skipped failure restores direction
// and facing, and step forward always restores facing.
int32_t TLcfgCharacter::StepDirectionCommand(TLcfMoveRoute& route, int32_t& index, const TLcfMoveRouteItem& command) {
  uint8_t savedDirection = Direction, savedFacing = Facing;
  int32_t code = command.Code;
  if (code <= dirUpLeft) Direction = static_cast<uint8_t>(code);
  else if (code == 8) FaceRandom();
  else if (code == 9) FaceHero();
  else if (code == kStepAwayFromHero) FaceAwayFromHero();
  Move(Direction);
  bool stepped = MoveRemaining > 0;
  if (stepped || route.SkipBlocked) ++index;
  if (!stepped && route.SkipBlocked) Direction = savedDirection;
  if (code == kStepForward || (!stepped && route.SkipBlocked)) Facing = savedFacing;
  return FrequencyWait(MoveFrequency);
}

void TLcfgCharacter::RunTurnCommand(int32_t code) {
  // Starting from Facing makes the relative turns count from where the character looks. The result
  // is written to Facing even when facing is locked.
  Direction = Facing;
  switch (code) {
    case 16: TurnRight90(); break;
    case 17: TurnLeft90(); break;
    case 18: Turn180(); break;
    case 19: TurnRandom90(); break;
    case 20: FaceRandom(); break;
    case 21: FaceHero(); break;
    case 22: FaceAwayFromHero(); break;
    default: Direction = static_cast<uint8_t>(code - kFirstTurnCommand); break;
  }
  Facing = Direction;
}

// Answers false when the route ends before the jump's end: nothing is done then.
bool TLcfgCharacter::RunJumpCommand(TLcfMoveRoute& route, int32_t& index) {
  uint8_t savedDirection = Direction, savedFacing = Facing;
  int32_t begin = index;
  ++index;
  int32_t x = X, y = Y;
  for (; index < route.CommandCount(); ++index) {
    int32_t code = route.CommandAt(index).Code;
    if (code == kEndJump) break;
    if (code > kLastTurnCommand) continue;
    if (code <= dirUpLeft) Direction = static_cast<uint8_t>(code);
    else if (code >= kFirstTurnCommand) RunTurnCommand(code);
    else if (code == 8) FaceRandom();
    else if (code == 9) FaceHero();
    else if (code == kStepAwayFromHero) FaceAwayFromHero();
    if (code <= kStepForward) {
      x += DeltaX(Direction);
      y += DeltaY(Direction);
    }
  }
  // With no end code, index is left at the route's end.
  if (index >= route.CommandCount()) return false;
  ++index;
  // Set before JumpTo, so the wait after the jump follows the current frequency.
  WaitLimit = FrequencyWait(MoveFrequency);
  JumpTo(x, y);
  if (MoveRemaining > 0) return true;
  // After a refused jump, SkipBlocked restores the looks and moves past the jump; otherwise index
  // returns to the begin code, so the whole jump is retried.
  if (route.SkipBlocked) {
    Direction = savedDirection;
    Facing = savedFacing;
  } else {
    index = begin;
  }
  return true;
}

void TLcfgCharacter::RunOtherCommand(const TLcfMoveRouteItem& command) {
  switch (command.Code) {
    case kLockFacing: FacingLocked = true; break;
    // Unlocking leaves facing locked for animation types 2 to 4.
    case kUnlockFacing: FacingLocked = AnimationType >= 2 && AnimationType <= 4; break;
    case kSpeedUp: MoveSpeed = MoveSpeed < 6 ? MoveSpeed + 1 : MoveSpeed; break;
    case kSpeedDown: MoveSpeed = MoveSpeed > 1 ? MoveSpeed - 1 : MoveSpeed; break;
    case kFrequencyUp: MoveFrequency = MoveFrequency < 8 ? MoveFrequency + 1 : MoveFrequency; break;
    case kFrequencyDown: MoveFrequency = MoveFrequency > 1 ? MoveFrequency - 1 : MoveFrequency; break;
    case kSwitchOn:
    case kSwitchOff:
      world_.hooks.setSwitch(command.SwitchId, command.Code == kSwitchOn);
      // Pages are refreshed right after the switch, so events see the new value.
      world_.hooks.refreshPages();
      break;
    case kChangeGraphic: SetGraphic(command.GraphicName, command.GraphicIndex); break;
    case kPlaySound:
      {
        TLcfSound sound;
        sound.Name = command.SoundName;
        sound.Volume = command.SoundVolume;
        sound.Tempo = command.SoundTempo;
        sound.Balance = command.SoundBalance;
        world_.hooks.playSound(sound);
      }
      break;
    // RouteThrough keeps the route's choice, which SetHidden copies back into Through.
    case kThroughOn: RouteThrough = Through = true; break;
    case kThroughOff: RouteThrough = Through = false; break;
    case kStopAnimation: AnimationStopped = true; break;
    case kResumeAnimation: AnimationStopped = false; break;
    case kMoreTransparent: Transparency = Transparency < 7 ? Transparency + 1 : Transparency; break;
    case kLessTransparent: Transparency = Transparency > 0 ? Transparency - 1 : Transparency; break;
    default: break;
  }
}

void TLcfgCharacter::RunRoute(TLcfMoveRoute& route, int32_t& index, bool forced) {
  // Commands run until one makes the character wait, that is a pending step or WaitCount below
  // WaitLimit. The pass bound limits this to at most one round of the route per call.
  if ((forced && !ForcedRouteActive) || route.CommandCount() == 0) return;
  int32_t entry = index;
  // A pass runs each command at most once, so a route from a damaged save cannot keep
  // a frame busy for ever.
  for (int32_t pass = 0; pass <= route.CommandCount(); ++pass) {
    if (MoveRemaining > 0 || WaitCount < WaitLimit) return;
    if (index < 0 || index >= route.CommandCount()) {
      // At the end of the route a forced route is marked done; without Repeat it stops there.
      if (forced) ForcedRouteDone = true;
      if (!route.Repeat) {
        if (forced) EndForcedRoute();
        return;
      }
      index = 0;
      // A route entered at 0 that wraps stops for this frame instead of running again from the
      // start.
      if (entry == 0) return;
    }
    int32_t before = index;
    const TLcfMoveRouteItem command = route.CommandAt(index);
    int32_t code = command.Code;
    if (code >= kFirstStepCommand && code <= kStepForward) {
      WaitLimit = StepDirectionCommand(route, index, command);
    } else if (code >= kFirstTurnCommand && code <= kLastTurnCommand) {
      RunTurnCommand(code);
      ++index;
      WaitLimit = FrequencyWait(MoveFrequency) / 2;
      WaitCount = 0;
    } else if (code == kWait) {
      ++index;
      WaitLimit = FrequencyWait(MoveFrequency) / 2 + 20;
      WaitCount = 0;
    } else if (code == kBeginJump) {
      if (!RunJumpCommand(route, index)) return;
    } else {
      RunOtherCommand(command);
      ++index;
    }
    // Stops on a command that did not advance, such as a blocked step to be retried, or once the
    // index is back where it started.
    if (index == before || index == entry) return;
  }
}

// One axis of the drawing position: the tile's pixel, the step still to go, the jump's
// start blended in, and the result brought round on a looping axis.
int32_t TLcfgCharacter::ScreenAxis(int32_t tile, int32_t jumpFrom, int32_t scroll, int32_t base, int32_t delta,
                                   int32_t low, int32_t size, bool loops) const {
  int32_t r = MoveRemaining;
  int32_t v;
  if (Jumping) {
    // The jump blends the landing tile and JumpFromX by how much of the jump remains.
    v = ((kStepUnits - r) * tile + r * jumpFrom) / 16 - scroll / 16 + base;
  } else {
    // Scroll is divided by 16 here, so it is kept in sixteenths of a pixel.
    v = tile * 16 - scroll / 16 + base;
    // Moving right or down, the character already holds the new tile and is drawn back by the
    // rounded-up remainder. At tile 5, base 8 and remainder 100, that is 88 minus 7, giving 81.
    if (r > 0 && delta > 0) v -= (r + 15) / 16;
    if (r > 0 && delta < 0) v += r / 16;
  }
  return LoopedScreen(v, low, size, loops);
}

int32_t TLcfgCharacter::ScreenX() const {
  const TLcfgMap& map = world_.Map();
  // Base 8 puts x at the tile's centre, and low -8 keeps a character half past the left edge on
  // the near side.
  return ScreenAxis(X, JumpFromX, map.ScrollX, 8, DeltaX(Direction), -8, map.Width() * 16, map.LoopsHorizontally());
}

int32_t TLcfgCharacter::ScreenY() const {
  const TLcfgMap& map = world_.Map();
  // Base 16 puts y at the tile's bottom, where sprites are anchored.
  return ScreenAxis(Y, JumpFromY, map.ScrollY, 16, DeltaY(Direction), 0, map.Height() * 16, map.LoopsVertically());
}

int32_t TLcfgCharacter::LoopedScreen(int32_t value, int32_t low, int32_t size, bool loops) const {
  if (!loops || size <= 0) return value;
  // Brings a value into low..low+size on a looping map: with low -8 and size 320, the value 330
  // becomes 10, and -20 becomes 300.
  int32_t r = (value - low) % size;
  return (r < 0 ? r + size : r) + low;
}

int32_t TLcfgCharacter::TerrainId() const {
  // The terrain is taken from the lower tile under the character.
  return world_.Map().Tiles().TerrainOf(world_.Map().LowerTileAt(X, Y));
}

int32_t TLcfgCharacter::BushDepth() const {
  // Jumping, boarded, or non-layer-1 characters show no bush; unknown terrain gives 0 too.
  if (Jumping || Boarded || Layer != 1) return 0;
  const TLcfGroundItem* terrain = world_.DataBase().Terrain.Find(TerrainId());
  return terrain ? terrain->BushDepth : 0;
}

int32_t TLcfgCharacter::JumpHeight() const {
  if (!Jumping) return 0;
  int32_t a = std::abs(MoveRemaining - 128);
  // A parabola over MoveRemaining: 16 pixels at 128 and 0 at 0 or 256.
  return 16 - a * a / 1024;
}

bool TLcfgCharacter::SameTileAs(const TLcfgCharacter& other) const {
  // Only characters that are not mid-step count as sharing a tile.
  return X == other.X && Y == other.Y && !IsMoving() && !other.IsMoving();
}

void TLcfgCharacter::StartFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  // Update fades the level to 0 over the given frames.
  FlashLevel = level;
  FlashFrames = frames;
}

void TLcfgCharacter::SetHidden(bool hidden) {
  Hidden = hidden;
  // Through is reset to the route's setting whenever visibility changes.
  Through = RouteThrough;
}

void TLcfgCharacter::Draw(TVesperBoard& board) {
  if (!Active) return;
  // Screen shake is added, and the sprite is lifted by the jump height.
  DrawAt(board, ScreenX() + world_.Screen().ShakeX, ScreenY() + world_.Screen().ShakeY - JumpHeight());
}

void TLcfgCharacter::DrawAt(TVesperBoard& board, int32_t x, int32_t y) {
  const TLcfgMap& map = world_.Map();
  int32_t width = map.Width() * 16, height = map.Height() * 16;
  // A looping map at most 21 tiles wide or 16 high gets copies one map size further, so the
  // character also appears across the seam. The diagonal copy is drawn only when both axes loop.
  bool twiceX = map.LoopsHorizontally() && map.Width() <= 21;
  bool twiceY = map.LoopsVertically() && map.Height() <= 16;
  DrawOnce(board, x, y);
  if (twiceX) DrawOnce(board, x + width, y);
  if (twiceX && twiceY) DrawOnce(board, x + width, y + height);
  if (twiceY) DrawOnce(board, x, y + height);
}

void TLcfgCharacter::DrawOnce(TVesperBoard& board, int32_t x, int32_t y) {
  TLcfgMap& map = world_.Map();
  // With no sheet name, the character is an upper tile drawn from its bottom-centre anchor to the
  // tile's top-left.
  if (GraphicName.empty()) {
    TLcfChipSetGraphic& tiles = map.TilesetGraphic();
    tiles.SetTransparencyLevel(Transparency);
    tiles.DrawTile(board, x - 8, y - 16, GraphicIndex + kFirstUpperTileId, 16, world_.FrameCounter);
    // The shared tileset and sheet graphics are set back to opaque after each draw, so that later
    // draws are not affected.
    tiles.SetTransparencyLevel(0);
    return;
  }
  TLcfCharSetGraphic& sheets = map.SheetCache();
  int32_t cacheIndex = sheets.IndexOf(GraphicName);
  // A sheet not yet cached is requested now and drawn through the index returned.
  if (cacheIndex < 0) cacheIndex = sheets.Request(GraphicName);
  sheets.TransparencyLevel = Transparency;
  sheets.DrawCharacter(board, x, y, cacheIndex, GraphicIndex, Facing, Pattern, BushDepth());
  sheets.TransparencyLevel = 0;
}
