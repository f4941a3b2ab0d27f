#pragma once
// Everything that stands and walks on a map: position in tiles, the step under way in
// 256 units per tile, facing, speed and frequency, animation, forced move routes, jumps,
// flashing, the collision and passability test of a step, and drawing. What a
// character does when idle belongs to the derived classes (DecideMove).
//
// Directions: 0 up, 1 right, 2 down, 3 left, 4 up-right, 5 down-right, 6 down-left,
// 7 up-left; only 0 to 3 are shown.

#include <cstdint>
#include <limits>
#include <string>

#include "files/Catalog.h"
#include "files/LD_Event.h"

class TWorld;
class TVesperBoard;

enum TDirection : uint8_t {
  dirUp = 0, dirRight = 1, dirDown = 2, dirLeft = 3,
  dirUpRight = 4, dirDownRight = 5, dirDownLeft = 6, dirUpLeft = 7,
};

// The tables by speed (1 to 6) and frequency (1 to 8); values outside are clamped, so a
// saved speed out of range cannot index past them.
int32_t WalkStep(int32_t speed);
int32_t JumpStep(int32_t speed);
int32_t SteppingFrames(int32_t speed);
int32_t StandingFrames(int32_t speed);
int32_t SpinFrames(int32_t speed);
int32_t FrequencyWait(int32_t frequency);
// One tile in a direction: dx and dy of -1, 0 or 1 (0, 0 for a value above 7).
int32_t DeltaX(int32_t direction);
int32_t DeltaY(int32_t direction);

class TLcfgCharacter : public TCatalogItem {
 public:
  // "From" absent: JumpTo tests only the landing tile.
  static constexpr int32_t kAbsent = std::numeric_limits<int32_t>::max();
  static constexpr int32_t kStepUnits = 256;
  // The character's save chunks end here; derived classes number theirs above.
  static constexpr int32_t kLastCharacterChunk = 100;
  // Sprite and tile indexes from a save are kept within this.
  static constexpr int32_t kLastSheetIndex = 0xFFFF;
  // Positions (from saves, map files and commands) are held within this many tiles of
  // the origin, far beyond any map, so that a tile times 256 cannot overflow.
  static constexpr int32_t kCoordinateLimit = 1 << 20;
  // A character met on the target tile of a step is updated first, which may test its
  // own step in turn; beyond this many links of such a chain it is taken as it stands.
  static constexpr int32_t kMaxCollisionChain = 64;

  TLcfgCharacter(TWorld& world, int32_t index);

  // The save chunks 1 to 85; a derived class describes its own from 101 on and asks
  // this for the others.
  void DescribeField(int32_t id, TCatalogVarData& var, bool reading) override;
  const char* FieldName(int32_t id) const override;
  void Clear() override;
  // Brings values read from a save into the ranges the character works with, so that
  // a damaged or hand-made file cannot make it index past a table or overflow.
  void KeepSavedValuesInRange();

  virtual bool IsOnScreen() const;
  virtual bool CollidesWith(const TLcfgCharacter& other, bool tileBlocks) const;
  virtual bool CanMove(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY);
  virtual void Move(int32_t direction);
  virtual void Advance(int32_t n);
  virtual void UpdateAnimation();
  virtual void DecideMove() {}
  virtual void UpdateFacing();
  virtual void SetGraphic(const std::string& name, int32_t index);
  // The position is held within kCoordinateLimit.
  virtual void SetPosition(int32_t mapId, int32_t x, int32_t y);
  virtual void Update();
  virtual void Draw(TVesperBoard& board);

  // What the map events add; a plain character has no page.
  virtual bool HasPage() const { return false; }
  virtual int32_t Trigger() const { return -1; }
  virtual void Start(bool byAction) { (void)byAction; }
  bool IsEvent() const { return Index > 0; }

  void StartForcedRoute(const TLcfMoveRoute& route, int32_t frequency, bool repeat, bool skipBlocked);
  void EndForcedRoute();
  void RunRoute(TLcfMoveRoute& route, int32_t& index, bool forced);
  void JumpTo(int32_t x, int32_t y);
  void FaceToward(int32_t x, int32_t y);
  void FaceHero();
  void FaceAwayFromHero();
  void TurnRight90();
  void TurnLeft90();
  void Turn180();
  void TurnRandom90();
  void FaceRandom();

  int32_t ScreenX() const;
  int32_t ScreenY() const;
  int32_t TerrainId() const;
  int32_t BushDepth() const;
  int32_t JumpHeight() const;
  bool SameTileAs(const TLcfgCharacter& other) const;
  bool IsMoving() const { return MoveRemaining > 0; }
  void StartFlash(int32_t red, int32_t green, int32_t blue, double level, int32_t frames);
  void SetHidden(bool hidden);
  int32_t DirectionIndex(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY) const;

  uint8_t Active = 1;
  int32_t MapId = 0;
  int32_t X = 0, Y = 0;
  uint8_t Direction = dirDown;
  uint8_t Facing = dirDown;
  int32_t Pattern = 1;
  int32_t Transparency = 0;
  int32_t MoveRemaining = 0;
  int32_t MoveFrequency = 2;
  int32_t SavedFrequency = 2;
  uint8_t Layer = 1;
  uint8_t ForbidOverlap = 0;
  uint8_t AnimationType = 0;
  uint8_t FacingLocked = 0;
  int32_t MoveSpeed = 3;
  TLcfMoveRoute ForcedRoute;
  uint8_t ForcedRouteActive = 0;
  int32_t ForcedRouteIndex = 0;
  uint8_t ForcedRouteDone = 0;
  uint8_t Hidden = 0;
  uint8_t RouteThrough = 0;
  uint8_t AnimationStopped = 0;
  uint8_t Through = 0;
  int32_t WaitCount = 0;
  int32_t AnimationCount = 0;
  int32_t WaitLimit = 0;
  uint8_t Jumping = 0;
  int32_t JumpFromX = 0, JumpFromY = 0;
  uint8_t Paused = 0;
  uint8_t Boarded = 0;
  std::string GraphicName;
  int32_t GraphicIndex = 0;
  uint8_t UpdatedThisFrame = 0;
  int32_t FlashRed = 100, FlashGreen = 100, FlashBlue = 100;
  double FlashLevel = 0;
  int32_t FlashFrames = 0;

 protected:
  // Whether a character standing on (x, y) keeps this one out; updates it first so a
  // character about to leave moves now.
  bool BlockedByCharacterAt(int32_t x, int32_t y, bool tileBlocks);
  // Draws the sprite (or tile) with its bottom centre at (x, y), and again where a small
  // looping map shows it twice.
  void DrawAt(TVesperBoard& board, int32_t x, int32_t y);
  bool IsDiagonal() const { return Direction >= dirUpRight && Direction <= dirUpLeft; }

  TWorld& world_;

 private:
  void DrawOnce(TVesperBoard& board, int32_t x, int32_t y);
  int32_t StepDirectionCommand(TLcfMoveRoute& route, int32_t& index, const TLcfMoveRouteItem& command);
  void RunTurnCommand(int32_t code);
  bool RunJumpCommand(TLcfMoveRoute& route, int32_t& index);
  void RunOtherCommand(const TLcfMoveRouteItem& command);
  bool TryDiagonal(int32_t direction);
  int32_t LoopedScreen(int32_t value, int32_t low, int32_t size, bool loops) const;
  int32_t ScreenAxis(int32_t tile, int32_t jumpFrom, int32_t scroll, int32_t base, int32_t delta, int32_t low,
                     int32_t size, bool loops) const;
};

// A map event until the events of the running game take its place: it stands where the
// map puts it with its first page's looks and follows forced routes.
class TLcfgStandInEvent : public TLcfgCharacter {
 public:
  using TLcfgCharacter::TLcfgCharacter;
  void DecideMove() override { RunRoute(ForcedRoute, ForcedRouteIndex, true); }
};
