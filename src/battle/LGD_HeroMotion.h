#pragma once
// How a hero acts out its battle actions: the motions (approach, strikes, skill, return,
// damage, rest, victory...), the pose each shows and its frame, the walk and jump to the
// target, the sequence of strikes with one or two weapons and combos, projectiles of
// ranged weapons and the pose animations. A strike lands when the motion reaches its
// strike moment: the scene learns it through THeroMotionHost and resolves the hit.
//
// How the scene uses it:
//   - when a hero's attack or skill begins: StartHeroMotion (hero, host);
//   - every frame, for every present member, after the troop's own step:
//     StepHeroMotion (hero, host) (it also moves a hero that changes rows);
//   - a damage, item, row, defend, escape or "do nothing" pose: set `Motion` (8, 6, 11,
//     10, 16, 17) with `AnimCounter` 0, keeping the current one in `SavedMotion` for 8;
//   - after a hero's conditions changed in battle: RefreshHeroPose (hero).

#include <cstdint>

#include "party/LGD_UnitItem.h"

class TLcfgPlayerItem;
class TLcfAnimation2Item;
class TLcfCBADataItem;
class TLcfItemItem;

// Hero motions (the battler's `Motion`).
enum THeroMotion : uint8_t {
  hmIdle = 0,
  hmFirstHand = 1,
  hmSecondHand = 2,
  hmSkillReturn = 4,
  hmSkill = 5,
  hmItem = 6,
  hmDead = 7,
  hmDamage = 8,
  hmCondition = 9,
  hmDefend = 10,
  hmRowChange = 11,
  hmApproach = 12,
  hmReturn = 13,
  hmVictory = 14,
  hmRest = 15,
  hmEscape = 16,
  hmNothing = 17,
};

// Pose numbers of a battler animation set.
enum THeroPose : int32_t {
  hpIdle = 0,
  hpRightHand = 1,
  hpLeftHand = 2,
  hpDead = 4,
  hpDamage = 5,
  hpDefend = 7,
  hpWalkLeft = 8,
  hpWalkRight = 9,
  hpVictory = 10,
  hpItem = 11,
};

// Battle phase as the scene counts it.
inline constexpr int32_t kBattlePhaseVictory = 2;
inline constexpr int32_t kPoseFinishedCount = 60;
inline constexpr int32_t kMoveCount = 25;

// One troop member as the hero's motion sees it.
struct TBattlerSpot {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool present = false;
  bool alive = false;
};

// What the motion asks of the battle scene.
class THeroMotionHost {
 public:
  virtual ~THeroMotionHost() = default;
  // A battle animation is playing on the monster side (true) or the party side (false).
  virtual bool AnimationPlaying(bool monsterSide) const = 0;
  // Start a battle animation: on the monster side or the party side; target a party
  // slot or troop position, -1 every battler of that side, -2 nobody (sound only).
  virtual void PlayAnimation(int32_t animationId, bool monsterSide, int32_t target, bool mirrored) = 0;
  // One strike of hand `hand` (0, 1): pay the hand weapon's SP cost and hit the action's
  // target (or each target) once with that hand; `turnTarget` >= 0 names the party slot
  // (allies at random) or troop position a weapon that strikes in turn hits instead.
  virtual void LandStrike(TLcfgPlayerItem& hero, int32_t hand, int32_t turnTarget) = 0;
  // The hero's pending skill takes effect (reflection included).
  virtual void ApplySkill(TLcfgPlayerItem& hero) = 0;
  // The battle events with trigger 2 (the hero's action is over).
  virtual void RunActionEvents(TLcfgPlayerItem& hero) = 0;
  // The sounds of frame `frame` of a battle animation (a pose shown as an animation).
  virtual void PlayAnimationSounds(int32_t animationId, int32_t frame) = 0;
  // The battle interpreter runs or waits: heroes stand still.
  virtual bool InterpreterBusy() const = 0;
  virtual int32_t Phase() const = 0;
  virtual bool CanEscape() const = 0;
  virtual TBattleCondition Condition() const = 0;
  virtual int32_t PartySize() const = 0;
  virtual bool HeroAlive(int32_t slot) const = 0;
  virtual int32_t TroopSize() const = 0;
  virtual TBattlerSpot Monster(int32_t position) const = 0;
};

// The battler animation set the hero uses (its own, else its record's or class's).
int32_t BattlerSetOf(const TLcfgPlayerItem& hero);
// That set's record; null when the database has none of that id.
const TLcfAnimation2Item* BattlerSetRecord(const TLcfgPlayerItem& hero);
// The weapon in equipment slot `slot` (0 or 1); null when that slot holds no weapon.
const TLcfItemItem* HandWeapon(const TLcfgPlayerItem& hero, int32_t slot);
// The weapon's or skill's data for the hero's set; defaults when the set has none.
const TLcfCBADataItem& AnimationDataOf(const TLcfgPlayerItem& hero, const TLcfItemItem* weapon);
// The battle animation of a hand: the first falls back on the second weapon (two
// weapons) and then on the unarmed animation; the second hand is 0 without one.
int32_t HandAnimation(const TLcfgPlayerItem& hero, int32_t hand);
// The pose the hero's motion shows.
int32_t HeroPose(const TLcfgPlayerItem& hero);
// The weapon of the hand the current motion strikes with (null when that is none).
const TLcfItemItem* MotionWeapon(const TLcfgPlayerItem& hero);
// The battle animation record frames, 0 when the database lacks it.
int32_t AnimationFrames(const TLcfgPlayerItem& hero, int32_t animationId);
// Whether the hero's pose is shown as a battle animation this frame.
bool PoseShownAsAnimation(const TLcfgPlayerItem& hero);

// Sets up the hand's strike values; true when that hand strikes.
bool SelectHand(TLcfgPlayerItem& hero, int32_t hand);
void StartHeroMotion(TLcfgPlayerItem& hero, THeroMotionHost& host);
// The pose after a change of conditions: dead, a condition's pose, or back to the strike
// or return it was saved from, else back to rest.
void RefreshHeroPose(TLcfgPlayerItem& hero);
void StepHeroMotion(TLcfgPlayerItem& hero, THeroMotionHost& host);
// The jump's lift at a motion count (0 to 25).
int32_t JumpLift(int32_t counter);
