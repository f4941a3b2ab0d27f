/*
 * Advances one hero's battle motion by a frame and answers the pose, weapon and animation queries
 * that the drawing code shares. StartHeroMotion runs first for an action and sets the movement
 * kind, facing and target point. Each StepHeroMotion then raises the counter by 2 and either
 * forces victory or runs row shift, resting transitions and the movement machine: approach, then
 * first-hand, second-hand or skill strikes, then return or rest. After that it derives the strip
 * frame and pose animation. SelectHand fills the per-hand ranged and attack fields that the
 * strikes read. Effects outside the hero go through THeroMotionHost, and the hero's own fields
 * hold every bit of state between frames.
 */
#include "battle/LGD_HeroMotion.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "battle/LGD_BattleActions.h"
#include "battle/LGD_BattlePlacement.h"
#include "files/LD_DataBase.h"
#include "graphics/VesperSheet.h"
#include "party/LGD_Player.h"

namespace {

// Movement kinds: 3 goes to the target monster's edge, 1 steps and 2 jumps 24 pixels forward, and
// 0 stays home.
constexpr int32_t kMoveToTarget = 3;
constexpr int32_t kStep = 1, kJump = 2;
constexpr int32_t kStepDistance = 24;
constexpr int32_t kJumpHeight = 16;
// The return interpolates until the counter reaches 50, where the hero is back home. Past 50 it
// ends.
constexpr int32_t kReturnEnd = 50;
// The counter rises 2 per frame, so 20 units of a pose frame last 10 frames and a 40-unit flight
// lasts 20 frames.
constexpr int32_t kCounterPerFrame = 2;
// Each step lowers the pop-up counter by 4, never below 0.
constexpr int32_t kPopupFall = 4;
constexpr int32_t kEscapeSpeed = 6;
constexpr int32_t kPoseFrameLength = 20;
// After a reset to 0 the next step raises the counter to 2 before the strike code runs. That one
// step is the only one that sees a value below 3.
constexpr int32_t kStrikeStart = 3;  // counter units in which a strike's start is judged
// RangedTarget values: 1 aims at the troop's centre, 2 flies one projectile to each monster, and 3
// hits the targets in turn. Trajectory 1 flies out and back.
constexpr int32_t kInTurn = 3;
constexpr int32_t kTroopCentre = 1, kEachMember = 2;
constexpr int32_t kThereAndBack = 1;
// Flight length in counter units, chosen by RangedSpeed 0 to 2.
constexpr std::array<int32_t, 3> kFlightFrames = {40, 80, 120};
// Strip frames by (counter / 20) mod 4: a walk holds its last frame, the rest swing back.
constexpr std::array<int32_t, 4> kWalkFrames = {0, 1, 2, 2};
// The swing runs through frames 0, 1, 2, 1, one step every 20 units, so the cycle repeats every
// 80.
constexpr std::array<int32_t, 4> kSwingFrames = {0, 1, 2, 1};
// Battle command types that a combo repeats: attack, skill, skills of one group.
constexpr int32_t kLastComboType = 2;

// A shared default record, returned whenever a weapon, skill or battler set has no data of its
// own. The reference stays valid for the whole run.
const TLcfCBADataItem& DefaultData() {
  static const TLcfCBADataItem kDefault;
  return kDefault;
}

const TLctDataBase& DataBaseOf(const TLcfgPlayerItem& hero) { return hero.World().dataBase; }

bool IsStrikeMotion(int32_t motion) { return motion == hmFirstHand || motion == hmSecondHand; }

// Null unless the action is a skill whose id exists in the database.
const TLcfSkillItem* ActionSkill(const TLcfgPlayerItem& hero) {
  if (hero.Action.Kind != TLcfgUnitActItem::akSkill) return nullptr;
  return DataBaseOf(hero).Skills.Find(hero.Action.SkillId);
}

const TLcfCBADataItem& SkillData(const TLcfgPlayerItem& hero, const TLcfSkillItem* skill) {
  if (!skill) return DefaultData();
  const TLcfCBADataItem* data = skill->AnimationData.Find(BattlerSetOf(hero));
  return data ? *data : DefaultData();
}

// Null when the hero has no battler set or the pose is negative.
const TLcfBattleMyCharacterItem* PoseRecord(const TLcfgPlayerItem& hero, int32_t pose) {
  const TLcfAnimation2Item* set = BattlerSetRecord(hero);
  return set && pose >= 0 ? set->Poses.ItemAt(pose) : nullptr;
}

// Where the action aims: the side and the target the animation player takes.
struct TAim {
  // A target of −1 means the whole side, and −2 is used for target kinds outside the four handled.
  bool monsterSide;
  int32_t target;
};

TAim AimOf(const TLcfgPlayerItem& hero) {
  switch (hero.Action.TargetKind) {
    case TLcfgUnitActItem::atOneHero: return {false, hero.Action.TargetIndex};
    case TLcfgUnitActItem::atAllHeroes: return {false, -1};
    case TLcfgUnitActItem::atOneMonster: return {true, hero.Action.TargetIndex};
    case TLcfgUnitActItem::atAllMonsters: return {true, -1};
    default: return {false, -2};
  }
}

void PlayOnTarget(TLcfgPlayerItem& hero, THeroMotionHost& host, int32_t animationId) {
  const TAim aim = AimOf(hero);
  // A hero facing 1 plays the animation mirrored.
  host.PlayAnimation(animationId, aim.monsterSide, aim.target, hero.Facing == 1);
}

bool AnyAlive(const THeroMotionHost& host, bool monsters) {
  const int32_t count = monsters ? host.TroopSize() : host.PartySize();
  for (int32_t i = 0; i < count; ++i) {
    if (monsters ? host.Monster(i).alive : host.HeroAlive(i)) return true;
  }
  return false;
}

void GoTo(TLcfgPlayerItem& hero, int32_t x, int32_t y) {
  hero.X = x;
  hero.Y = y;
}

// --- Per-frame pieces ---------------------------------------------------------------------

bool PoseFinished(const TLcfgPlayerItem& hero) {
  // A pose is finished once the counter reaches kPoseFinishedCount. If it shows as a battle
  // animation it must also reach its last frame: 2 × frames − 2, or 8 for a five-frame animation.
  if (hero.AnimCounter < kPoseFinishedCount) return false;
  if (!PoseShownAsAnimation(hero)) return true;
  return hero.PoseAnimCounter >= 2 * AnimationFrames(hero, hero.PoseAnimationId) - 2;
}

// A condition takes priority over defending, and defending over idle.
uint8_t RestingMotion(const TLcfgPlayerItem& hero) {
  if (hero.StrongestCondition() > 0) return hmCondition;
  const bool defending = hero.Action.Kind == TLcfgUnitActItem::akBasic && hero.Action.BasicKind == bkDefend;
  return defending ? hmDefend : hmIdle;
}

void StepTransitions(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  switch (hero.Motion) {
    case hmItem:
    case hmDamage:
      // Item and damage poses wait until the pose has finished.
      if (!PoseFinished(hero)) break;
      hero.AnimCounter = 0;
      // Damage that interrupted a strike, a skill or a return resumes it. Any other damage goes to
      // rest.
      if (hero.Motion == hmDamage && (hero.SavedMotion == hmFirstHand || hero.SavedMotion == hmSecondHand ||
                                      hero.SavedMotion == hmSkill || hero.SavedMotion == hmReturn)) {
        hero.Motion = hero.SavedMotion;
      } else {
        hero.Motion = hmRest;
      }
      break;
    // A row change lasts a single step.
    case hmRowChange: hero.Motion = hmRest; break;
    case hmCondition:
    case hmDefend:
      if (hero.ActingState == 2) hero.ActingState = 0;
      break;
    // Rest and nothing are worked out again on each step, becoming condition, defend or idle.
    case hmRest:
    case hmNothing:
      hero.ActingState = 0;
      hero.Motion = RestingMotion(hero);
      break;
    case hmEscape:
      // Facing 1 moves left and facing 0 moves right, 6 pixels a step, and only while the host
      // allows escape.
      if (host.CanEscape()) hero.X += hero.Facing == 1 ? -kEscapeSpeed : kEscapeSpeed;
      break;
    default: break;
  }
}

int32_t StripFrame(const TLcfgPlayerItem& hero) {
  const int32_t c = std::max(0, hero.AnimCounter);
  switch (hero.Motion) {
    case hmFirstHand:
    case hmSecondHand: {
      const TLcfAnimation2Item* set = BattlerSetRecord(hero);
      // A set whose speed is 0 or less would divide by zero: one counter unit per frame.
      const int32_t speed = set && set->Speed > 0 ? set->Speed : 1;
      // With a set speed of 8, counters 0–7 show frame 0, 8–15 frame 1, and 16 and up hold frame
      // 2.
      return std::min(2, c / speed);
    }
    // Damage shows frame 0 for counters 0–19, frame 1 for 20–39 and frame 2 for 40–79, then starts
    // again at 80.
    case hmDamage: return kWalkFrames[static_cast<size_t>((c / kPoseFrameLength) % 4)];
    // Defend holds frame 2 from counter 40 on.
    case hmDefend: return std::min(2, c / kPoseFrameLength);
    default: return kSwingFrames[static_cast<size_t>((c / kPoseFrameLength) % 4)];
  }
}

// These motions freeze on the pose animation's last frame; all others loop it.
bool HoldsLastPoseFrame(int32_t motion) {
  return motion == hmFirstHand || motion == hmSecondHand || motion == hmSkill || motion == hmDead || motion == hmDefend;
}

// The battle animation the pose shows now, 0 none.
int32_t WantedPoseAnimation(const TLcfgPlayerItem& hero) {
  if (IsStrikeMotion(hero.Motion)) {
    const TLcfItemItem* weapon = MotionWeapon(hero);
    const TLcfCBADataItem& data = AnimationDataOf(hero, weapon);
    // A strike with Type 1 weapon data shows the weapon's battle animation in place of the pose.
    if (weapon && data.Type == 1) return data.BattleAnimationId;
  }
  const TLcfBattleMyCharacterItem* pose = PoseRecord(hero, HeroPose(hero));
  return pose && pose->Kind == 1 ? pose->AnimationId : 0;
}

void StepPoseAnimation(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  if (hero.PoseAnimationId > 0) {
    // The animation lasts 2 × frames counter units. At the end it loops to 0, or holds at length −
    // 1: for five frames that is counter 9, showing frame 4.
    const int32_t length = 2 * AnimationFrames(hero, hero.PoseAnimationId);
    if (++hero.PoseAnimCounter >= length) hero.PoseAnimCounter = HoldsLastPoseFrame(hero.Motion) ? std::max(0, length - 1) : 0;
  }
  const int32_t wanted = WantedPoseAnimation(hero);
  // A database without the animation shows the pose from its strip instead.
  const int32_t id = AnimationFrames(hero, wanted) > 0 ? wanted : 0;
  // A new motion restarts the counter even when the animation id stays the same.
  if (id != hero.PoseAnimationId || hero.Motion != hero.PoseAnimMotion) {
    hero.PoseAnimationId = id;
    hero.PoseAnimCounter = 0;
    hero.PoseAnimMotion = hero.Motion;
  }
  hero.PoseAnimMirrored = hero.Facing == 1 ? 1 : 0;
  // The counter is odd once per animation frame, so each frame's sounds are requested once.
  if (PoseShownAsAnimation(hero) && hero.PoseAnimCounter % 2 == 1) {
    host.PlayAnimationSounds(hero.PoseAnimationId, hero.PoseAnimCounter / 2);
  }
}

// --- Moving ---------------------------------------------------------------------------------

void Arrive(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  // Lands exactly on the target and resets the counters before choosing the strike motion.
  GoTo(hero, hero.TargetX, hero.TargetY);
  hero.AnimCounter = 0;
  hero.PoseAnimCounter = 0;
  hero.StrikeIndex = hero.StrikesApplied = 0;
  if (hero.Action.Kind == TLcfgUnitActItem::akSkill) {
    hero.Motion = hmSkill;
    return;
  }
  // SelectHand(0) is false only when hand 0 is empty while hand 1 holds a weapon. The strike then
  // starts with the second hand.
  if (SelectHand(hero, 0)) {
    hero.Motion = hmFirstHand;
  } else {
    SelectHand(hero, 1);
    hero.Motion = hmSecondHand;
  }
  // Ranged strikes play the hit animation when the projectile lands, from StepStrikes, rather than
  // here.
  if (!hero.Ranged) PlayOnTarget(hero, host, HandAnimation(hero, 0));
}

void StepApproach(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  const int32_t c = hero.AnimCounter;
  // Movement 0, or a counter past kMoveCount, arrives at once.
  if (hero.Movement == 0 || c > kMoveCount) {
    Arrive(hero, host);
    return;
  }
  // At exactly kMoveCount the hero keeps its last position for a step and arrives on the next one.
  if (c == kMoveCount) return;
  const int32_t lift = hero.Movement == kJump ? JumpLift(c) : 0;
  // Linear from home to target: with home X 200 and target X 100, the X at c = kMoveCount/2 is
  // 150. A jump subtracts JumpLift from Y.
  GoTo(hero, hero.HomeX + (hero.TargetX - hero.HomeX) * c / kMoveCount,
       hero.HomeY + (hero.TargetY - hero.HomeY) * c / kMoveCount - lift);
}

void StepReturn(TLcfgPlayerItem& hero) {
  const int32_t c = hero.AnimCounter;
  if (c > kReturnEnd) {
    GoTo(hero, hero.HomeX, hero.HomeY);
    hero.AnimCounter = 0;
    hero.PoseAnimCounter = 0;
    hero.Motion = hmRest;
    return;
  }
  // FinishStrikes sets the counter to kMoveCount, so the walk back starts on the following step.
  if (c <= kMoveCount) return;
  const int32_t left = kReturnEnd - c;
  int32_t y = hero.HomeY + (hero.TargetY - hero.HomeY) * left / kMoveCount;
  if (hero.Movement == kJump) y += static_cast<int32_t>(std::trunc(kJumpHeight * Sin256((c * 128 / kMoveCount) % 256)));
  GoTo(hero, hero.HomeX + (hero.TargetX - hero.HomeX) * left / kMoveCount, y);
}

// --- Strikes --------------------------------------------------------------------------------

int32_t ComboFactor(const TLcfgPlayerItem& hero) {
  // Combos count only when the last command is the combo command and that command's type is 0 to
  // 2. The count is at least 1.
  if (hero.ComboCommand <= 0 || hero.LastCommand != hero.ComboCommand) return 1;
  const TLcfBattleCMDItem* command = DataBaseOf(hero).BattleSystem.Commands.Find(hero.ComboCommand);
  if (!command || command->Type < 0 || command->Type > kLastComboType) return 1;
  return std::max(1, hero.ComboCount);
}

bool InTurn(const TLcfgPlayerItem& hero) { return hero.Ranged && hero.RangedTarget == kInTurn; }

// Who a weapon striking in turn hits: party slots for a hero attacking allies, else the troop.
int32_t InTurnCount(const TLcfgPlayerItem& hero, const THeroMotionHost& host) {
  return hero.AttacksAlliesAtRandom() ? host.PartySize() : host.TroopSize();
}

bool InTurnAlive(const TLcfgPlayerItem& hero, const THeroMotionHost& host, int32_t target) {
  return hero.AttacksAlliesAtRandom() ? host.HeroAlive(target) : host.Monster(target).alive;
}

// StrikeIndex mod count cycles through the targets: with three monsters, strikes 0 to 3 hit 0, 1,
// 2 and 0. The result is −1 when not striking in turn.
int32_t TurnTarget(const TLcfgPlayerItem& hero, const THeroMotionHost& host) {
  const int32_t count = InTurnCount(hero, host);
  return InTurn(hero) && count > 0 ? hero.StrikeIndex % count : -1;
}

int32_t ComputeStrikeTotal(const TLcfgPlayerItem& hero, const THeroMotionHost& host) {
  const int64_t factor = ComboFactor(hero);
  // A skill is applied once per combo strike; the weapon's attack count is not its own.
  if (hero.Motion == hmSkill) return static_cast<int32_t>(factor);
  // Example: combo 2, Attacks 1, attacks twice, and in turn against three monsters give 2 × 2 × 2
  // × 3 = 24. The sum is worked in 64 bits and capped at INT32_MAX.
  int64_t total = factor * (int64_t{std::max(0, hero.Attacks)} + 1);
  if (hero.AttacksTwice()) total *= 2;
  if (InTurn(hero)) total *= InTurnCount(hero, host);
  return static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX));
}

// The point a projectile flies to, for target n of RangedTarget 2.
TBattlerSpot AimPoint(const TLcfgPlayerItem& hero, const THeroMotionHost& host) {
  // Sums the positions of present monsters and divides by TroopSize. An empty troop returns the
  // default spot.
  if (hero.RangedTarget == kTroopCentre) {
    TBattlerSpot centre;
    const int32_t size = host.TroopSize();
    for (int32_t i = 0; i < size; ++i) {
      const TBattlerSpot spot = host.Monster(i);
      if (!spot.present) continue;
      centre.x += spot.x;
      centre.y += spot.y;
    }
    if (size > 0) {
      centre.x /= size;
      centre.y /= size;
    }
    return centre;
  }
  const int32_t turn = TurnTarget(hero, host);
  // The in-turn target comes first, then the action's own target. An out-of-range position returns
  // the default spot.
  const int32_t position = turn >= 0 ? turn : hero.Action.TargetIndex;
  return position >= 0 && position < host.TroopSize() ? host.Monster(position) : TBattlerSpot{};
}

void ProjectileAt(TLcfgPlayerItem& hero, size_t slot, int32_t tx, int32_t ty) {
  const int32_t x0 = hero.X, y0 = hero.Y, c = hero.AnimCounter, f = hero.ProjectileFrames;
  // A straight flight moves linearly: at c = 20 of a 40-unit flight the projectile is halfway.
  if (hero.RangedTrajectory != kThereAndBack) {
    hero.ProjectileX[slot] = x0 + (tx - x0) * c / f;
    hero.ProjectileY[slot] = y0 + (ty - y0) * c / f;
    return;
  }
  const double radius = std::hypot(double(tx - x0), double(ty - y0)) / 2;
  // k maps the flight to 0–255. X swings about the midpoint by Cos256(k) × radius, flipped by
  // which side the target lies on, and Y rises by half of radius × Sin256(k).
  const int32_t k = static_cast<uint8_t>(c * 255 / f);
  const int32_t midX = (tx + x0) / 2, midY = (ty + y0) / 2;
  const int32_t swing = static_cast<int32_t>(std::trunc(Cos256(k) * radius));
  hero.ProjectileX[slot] = tx < x0 ? midX + swing : midX - swing;
  hero.ProjectileY[slot] = midY - static_cast<int32_t>(std::trunc(radius * Sin256(k) * 0.5));
}

// True when the projectile has arrived.
bool StepProjectile(TLcfgPlayerItem& hero, const THeroMotionHost& host) {
  if (hero.AnimCounter >= hero.ProjectileFrames) return true;
  // One projectile per troop position, up to kMaxProjectiles, each aimed at that position's spot
  // whether the monster is alive or not.
  if (hero.RangedTarget == kEachMember) {
    const int32_t count = std::min(host.TroopSize(), TLcfgPlayerItem::kMaxProjectiles);
    for (int32_t i = 0; i < count; ++i) {
      const TBattlerSpot spot = host.Monster(i);
      ProjectileAt(hero, static_cast<size_t>(i), spot.x, spot.y);
    }
    return false;
  }
  const TBattlerSpot aim = AimPoint(hero, host);
  ProjectileAt(hero, 0, aim.x, aim.y);
  return false;
}

// Passes over in-turn targets that are down; false when none is left.
bool SkipFallenTurnTargets(TLcfgPlayerItem& hero, const THeroMotionHost& host) {
  // Only an in-turn strike in its first step skips fallen targets; every other case continues.
  if (!InTurn(hero) || hero.AnimCounter >= kStrikeStart || InTurnCount(hero, host) <= 0) return true;
  while (hero.StrikeIndex < hero.StrikeTotal && !InTurnAlive(hero, host, TurnTarget(hero, host))) ++hero.StrikeIndex;
  // The landed count follows, so a passed-over strike is not paid again on the next target.
  hero.StrikesApplied = std::max(hero.StrikesApplied, hero.StrikeIndex);
  return hero.StrikeIndex < hero.StrikeTotal;
}

// One frame of the strike sequence; false when it has ended.
bool StepStrikes(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  const uint8_t kind = hero.Action.TargetKind;
  // A single-target action whose whole side is down ends at once.
  if ((kind == TLcfgUnitActItem::atOneHero && !AnyAlive(host, false)) ||
      (kind == TLcfgUnitActItem::atOneMonster && !AnyAlive(host, true))) {
    return false;
  }
  const bool skill = hero.Motion == hmSkill;
  // Worked out again each step, so a change in combo or weapon takes effect mid-sequence.
  hero.StrikeTotal = ComputeStrikeTotal(hero, host);
  if (!SkipFallenTurnTargets(hero, host)) return false;
  bool arrived = true;
  if (hero.Ranged && !skill) {
    // A ranged weapon whose strikes are all used up ends on the first step of the next strike.
    if (hero.StrikeIndex >= hero.StrikeTotal && hero.AnimCounter < kStrikeStart) return false;
    if (!hero.AttacksAlliesAtRandom()) arrived = StepProjectile(hero, host);
    // A there-and-back flight plays the hit at its halfway point: 40 of 80 units.
    const int32_t flight = hero.RangedTrajectory == kThereAndBack ? hero.ProjectileFrames / 2 : hero.ProjectileFrames;
    if (hero.AnimCounter == flight) PlayOnTarget(hero, host, HandAnimation(hero, hero.Hand));
  }
  const bool animating = host.AnimationPlaying(true) || host.AnimationPlaying(false);
  // A strike lands once the pose is done, the projectile has arrived and no animation plays on
  // either side. The index check allows one landing per strike index.
  if (arrived && hero.AnimCounter >= kPoseFinishedCount && !animating && hero.StrikeIndex >= hero.StrikesApplied) {
    ++hero.StrikesApplied;
    if (skill) {
      host.ApplySkill(hero);
      hero.SavedMotion = hmSkill;
    } else {
      host.LandStrike(hero, hero.Hand, TurnTarget(hero, host));
    }
    // A hero left incapacitated by the landing ends the sequence.
    if (hero.Incapacitated()) return false;
  }
  const bool monsterSideBusy = host.AnimationPlaying(true);
  // The next strike starts only after this index has landed, once the pose is done and either the
  // projectile has arrived or the monster side's animation has ended.
  if (PoseFinished(hero) && (arrived || !monsterSideBusy) && hero.StrikeIndex < hero.StrikesApplied) {
    ++hero.StrikeIndex;
    hero.AnimCounter = 0;
    if (skill) {
      if (hero.StrikeIndex >= hero.StrikeTotal) {
        // Setting the saved motion to rest keeps a later damage pose from resuming the finished
        // skill.
        hero.SavedMotion = hmRest;
        return false;
      }
      return true;
    }
    hero.PoseAnimCounter = 0;
    if (hero.StrikeIndex >= hero.StrikeTotal) return false;
    // Melee plays each new strike's animation as it begins.
    if (!hero.Ranged) PlayOnTarget(hero, host, HandAnimation(hero, hero.Hand));
  }
  return true;
}

void FinishStrikes(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  // After the first hand, a second hand with a nonzero animation restarts the sequence with that
  // hand.
  if (hero.Motion == hmFirstHand && HandAnimation(hero, 1) > 0) {
    hero.AnimCounter = 0;
    hero.StrikeIndex = hero.StrikesApplied = 0;
    SelectHand(hero, 1);
    hero.Motion = hmSecondHand;
    if (!hero.Ranged) PlayOnTarget(hero, host, HandAnimation(hero, 1));
    return;
  }
  if (hero.Movement == 0) {
    hero.Motion = hmRest;
  } else {
    // Starts the counter at kMoveCount, where StepReturn begins the walk back.
    hero.AnimCounter = kMoveCount;
    hero.Motion = hero.Movement != kMoveToTarget && hero.Motion == hmSkill ? hmSkillReturn : hmReturn;
  }
  host.RunActionEvents(hero);
}

void StepMovement(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  switch (hero.Motion) {
    case hmApproach: StepApproach(hero, host); break;
    case hmFirstHand:
    case hmSecondHand:
    case hmSkill:
      if (!StepStrikes(hero, host)) FinishStrikes(hero, host);
      break;
    case hmSkillReturn:
    case hmReturn: StepReturn(hero); break;
    default: break;
  }
}

}  // namespace

// --- Queries --------------------------------------------------------------------------------

int32_t BattlerSetOf(const TLcfgPlayerItem& hero) {
  // A positive set on the hero itself takes priority over Growth()'s set.
  return hero.BattlerAnimation > 0 ? hero.BattlerAnimation : hero.Growth().BattlerAnimation;
}

const TLcfAnimation2Item* BattlerSetRecord(const TLcfgPlayerItem& hero) {
  return DataBaseOf(hero).BattlerAnimationSets.Find(BattlerSetOf(hero));
}

const TLcfItemItem* HandWeapon(const TLcfgPlayerItem& hero, int32_t slot) {
  const TLcfItemItem* item = DataBaseOf(hero).Items.Find(hero.EquippedAt(slot));
  // Only weapons count: any other equipped item gives null.
  return item && item->Kind == TItemKind::Weapon ? item : nullptr;
}

const TLcfCBADataItem& AnimationDataOf(const TLcfgPlayerItem& hero, const TLcfItemItem* weapon) {
  if (!weapon) return DefaultData();
  const TLcfCBADataItem* data = weapon->AnimationData.Find(BattlerSetOf(hero));
  return data ? *data : DefaultData();
}

// Hand 0 uses the first weapon, or the second when two weapons are allowed, and otherwise the
// unarmed animation. Hand 1 gives 0 unless both hands are armed with two weapons allowed, and
// FinishStrikes relies on that 0 to skip the second hand.
int32_t HandAnimation(const TLcfgPlayerItem& hero, int32_t hand) {
  const TLcfItemItem* first = HandWeapon(hero, 0);
  const TLcfItemItem* second = HandWeapon(hero, 1);
  const bool twoWeapons = hero.TwoWeapons != 0;
  if (hand == 0) {
    if (first) return first->Animation;
    if (twoWeapons && second) return second->Animation;
    return hero.Record().UnarmedAnimation;
  }
  return twoWeapons && first && second ? second->Animation : 0;
}

int32_t HeroPose(const TLcfgPlayerItem& hero) {
  const bool mirrored = hero.Facing == 1;
  switch (hero.Motion) {
    // Facing 1 swaps the right- and left-hand poses.
    case hmFirstHand: return mirrored ? hpLeftHand : hpRightHand;
    case hmSecondHand: return mirrored ? hpRightHand : hpLeftHand;
    case hmSkillReturn: return hpWalkLeft;
    case hmSkill: return SkillData(hero, ActionSkill(hero)).Pose;
    case hmItem: return hpItem;
    case hmDead: return hpDead;
    case hmDamage: return hpDamage;
    case hmCondition: {
      const TLcfStatusItem* condition = DataBaseOf(hero).Conditions.Find(hero.StrongestCondition());
      return condition ? condition->BattlerPose : hpIdle;
    }
    case hmDefend: return hpDefend;
    case hmApproach: return hpWalkLeft;
    case hmReturn: return hpWalkRight;
    case hmVictory: return hpVictory;
    case hmEscape: return hpWalkRight;
    default: return hpIdle;
  }
}

const TLcfItemItem* MotionWeapon(const TLcfgPlayerItem& hero) {
  return HandWeapon(hero, hero.Motion == hmFirstHand ? 0 : 1);
}

int32_t AnimationFrames(const TLcfgPlayerItem& hero, int32_t animationId) {
  // Ids of 0 or below, or missing from the database, count as 0 frames.
  const TLcfAnimationItem* animation = animationId > 0 ? DataBaseOf(hero).BattleAnimations.Find(animationId) : nullptr;
  return animation ? animation->Frames.Count() : 0;
}

// Needs a positive pose animation id, plus either Type 1 weapon data during a strike or a Kind 1
// pose record.
bool PoseShownAsAnimation(const TLcfgPlayerItem& hero) {
  if (hero.PoseAnimationId <= 0) return false;
  if (IsStrikeMotion(hero.Motion)) {
    const TLcfItemItem* weapon = MotionWeapon(hero);
    if (weapon && AnimationDataOf(hero, weapon).Type == 1) return true;
  }
  const TLcfBattleMyCharacterItem* pose = PoseRecord(hero, HeroPose(hero));
  return pose && pose->Kind == 1;
}

int32_t JumpLift(int32_t counter) { return static_cast<int32_t>(std::trunc(kJumpHeight * Sin256(counter * 128 / kMoveCount))); }

// --- Operations -----------------------------------------------------------------------------

bool SelectHand(TLcfgPlayerItem& hero, int32_t hand) {
  // Per-hand fields are cleared first, so an empty hand leaves them at zero.
  hero.Hand = hand;
  hero.Attacks = 0;
  hero.Ranged = 0;
  hero.RangedTrajectory = hero.RangedTarget = hero.RangedSpeed = 0;
  const TLcfItemItem* weapon = HandWeapon(hero, hand);
  if (weapon) {
    TLcfgUnitActItem& action = hero.Action;
    // The weapon's AttackAll flag switches the action between one monster and all monsters.
    if (action.TargetKind == TLcfgUnitActItem::atOneMonster && weapon->AttackAll) {
      action.TargetKind = TLcfgUnitActItem::atAllMonsters;
    } else if (action.TargetKind == TLcfgUnitActItem::atAllMonsters && !weapon->AttackAll) {
      action.TargetKind = TLcfgUnitActItem::atOneMonster;
    }
    const TLcfCBADataItem& data = AnimationDataOf(hero, weapon);
    hero.Ranged = data.Ranged;
    // Clamped to 0–2 so it can index kFlightFrames.
    hero.RangedSpeed = std::clamp(data.RangedSpeed, 0, static_cast<int32_t>(kFlightFrames.size()) - 1);
    hero.Attacks = data.Attacks;
    hero.RangedTrajectory = weapon->RangedTrajectory;
    hero.RangedTarget = weapon->RangedTarget;
    // Troop-centre and each-monster targeting are kept only for weapons that attack all.
    if (hero.Ranged && (hero.RangedTarget == kTroopCentre || hero.RangedTarget == kEachMember) && !weapon->AttackAll) {
      hero.RangedTarget = 0;
    }
  }
  // An empty hand keeps speed 0 and gets the 40-unit flight.
  hero.ProjectileFrames = kFlightFrames[static_cast<size_t>(hero.RangedSpeed)];
  if (hand != 0) return true;
  return weapon != nullptr || HandWeapon(hero, 1) == nullptr;
}

void StartHeroMotion(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  hero.Motion = hmApproach;
  hero.AnimCounter = 0;
  // Filling the trail with the home point keeps after-images from showing older positions.
  hero.TrailX.fill(hero.HomeX);
  hero.TrailY.fill(hero.HomeY);
  hero.TargetX = hero.HomeX;
  hero.TargetY = hero.HomeY;
  const bool oneMonster = hero.Action.TargetKind == TLcfgUnitActItem::atOneMonster;
  if (const TLcfSkillItem* skill = ActionSkill(hero)) {
    const TLcfCBADataItem& data = SkillData(hero, skill);
    // A skill goes to the target only when its scope is one enemy.
    hero.Movement = data.Movement == kMoveToTarget && skill->Scope != TSkillScope::OneEnemy ? 0 : data.Movement;
    hero.AfterImage = data.AfterImage;
    // A skill flies no projectile, whatever the last weapon strike left.
    hero.Ranged = 0;
    hero.RangedTarget = 0;
  } else {
    // The first-hand weapon is used, else the second. Without either there is no movement and no
    // after-image.
    const TLcfItemItem* weapon = HandWeapon(hero, 0);
    if (!weapon) weapon = HandWeapon(hero, 1);
    const TLcfCBADataItem& data = AnimationDataOf(hero, weapon);
    hero.Movement = weapon ? data.Movement : 0;
    hero.AfterImage = weapon ? data.AfterImage : 0;
  }
  if (hero.Movement == kMoveToTarget && !oneMonster) hero.Movement = 0;
  // A target behind the hero turns it around, and the edge nearer the hero becomes the target.
  // Facing 0 from home X 200 with a monster at 100, 40 wide, is not behind, so the edge is 120.
  if (oneMonster && hero.Action.TargetIndex >= 0 && hero.Action.TargetIndex < host.TroopSize()) {
    const TBattlerSpot monster = host.Monster(hero.Action.TargetIndex);
    const int32_t left = monster.x - monster.width / 2, right = monster.x + monster.width / 2;
    int32_t edge = 0;
    if (hero.Facing == 1) {
      const bool behind = monster.x < hero.HomeX;
      if (behind) hero.Facing = 0;
      edge = behind ? right : left;
    } else {
      const bool behind = hero.HomeX < monster.x;
      if (behind) hero.Facing = 1;
      edge = behind ? left : right;
    }
    if (hero.Movement == kMoveToTarget) {
      hero.TargetX = edge;
      hero.TargetY = monster.y;
    }
  }
  if (hero.Movement == kStep || hero.Movement == kJump) {
    // Facing 0 steps toward lower X: home 200 gives a target of 176.
    hero.TargetX = hero.Facing == 0 ? hero.HomeX - kStepDistance : hero.HomeX + kStepDistance;
    hero.TargetY = hero.HomeY;
  }
}

void RefreshHeroPose(TLcfgPlayerItem& hero) {
  const uint8_t saved = hero.SavedMotion;
  // Death comes first, then any condition, then a resumed strike or return, and otherwise rest.
  if (hero.HasCondition(kDeathCondition)) {
    hero.Motion = hmDead;
  } else if (hero.StrongestCondition() > 0) {
    hero.Motion = hmCondition;
  } else if (saved == hmFirstHand || saved == hmSecondHand || saved == hmReturn) {
    hero.Motion = saved;
  } else {
    hero.Motion = hmRest;
  }
}

void StepHeroMotion(TLcfgPlayerItem& hero, THeroMotionHost& host) {
  hero.StepFlashAndShake();
  // While the interpreter is busy only flash and shake advance, and every other counter stays
  // where it is.
  if (host.InterpreterBusy()) return;
  if (hero.PopupCounter > 0) hero.PopupCounter = std::max(0, hero.PopupCounter - kPopupFall);
  hero.AnimCounter += kCounterPerFrame;
  // The victory phase overrides every motion except for a hero whose strongest condition is death.
  if (host.Phase() == kBattlePhaseVictory && hero.StrongestCondition() != kDeathCondition) {
    hero.Motion = hmVictory;
  } else {
    StepRowShift(hero, host.Condition());
    StepTransitions(hero, host);
    StepMovement(hero, host);
  }
  // The frame and pose animation are worked out after the motion has changed, so they match the
  // new motion.
  hero.PoseFrame = StripFrame(hero);
  StepPoseAnimation(hero, host);
}
