/*
 * Plays one battle animation on one side of the battle as a step counter. Start loads the
 * animation into the graphic, or sets up the id-0 pause, or leaves the player stopped. Step
 * advances the counter once per battle frame: it ends the run at LastCount, and otherwise applies
 * the frame's screen flash, target flashes, shakes and sounds through the TEffects callbacks. Draw
 * puts the frame Step last reached on the whole screen or on each target, reading the same
 * counter.
 */
#include "battle/LGD_BattleAnimation.h"

#include <algorithm>
#include <exception>

#include "files/LD_Animation.h"
#include "party/LGD_Monster.h"

namespace {

constexpr int32_t kScreenAnchorX = 160, kScreenAnchorY = 80;
constexpr int32_t kHeroHalfHeight = 24;
constexpr int32_t kShakeTarget = 1, kShakeScreen = 2;  // shake kinds, as the timings name them
constexpr int32_t kWholeScreen = 1;

// Monsters that are gone and no longer fading out carry no animation of the whole side.
bool Shown(const TLcfgUnitItem& battler) {
  // Heroes always count; a monster counts only while alive or while its collapse or vanish counter
  // is above zero.
  if (battler.IsHero()) return true;
  const auto& monster = static_cast<const TLcfgMonsterItem&>(battler);
  return monster.Alive() || monster.CollapseFrames > 0 || monster.VanishFrames > 0;
}

}  // namespace

void TBattleAnimationPlayer::Start(const TLcfAnimationItem* animation, int32_t animationId, int32_t target,
                                   bool mirrored) {
  Stop();
  // Stop has already run, so a negative id, or an id above 0 with no database item, leaves
  // Playing() false.
  if (animationId < 0 || (animationId > 0 && !animation)) return;
  animationId_ = animationId;
  target_ = target;
  counter_ = 0;
  playing_ = true;
  if (animationId == 0) {
    graphic_.Reset();
    graphic_.SetAnimation(nullptr, false, true);
    return;
  }
  try {
    // The last argument is true only for target -2, the sound-only run.
    graphic_.SetAnimation(animation, mirrored, target == -2);
  } catch (const std::exception&) {
    // A missing cell picture shows and flashes nothing, as on the map; the timing and
    // the sounds still play.
    graphic_.Reset();
    // After a failed load the graphic keeps only its timing tables, so the counter, sounds and
    // LastCount still work from them.
    graphic_.BuildTimingTables(true);
  }
}

void TBattleAnimationPlayer::Stop() {
  playing_ = false;
  animationId_ = 0;
  counter_ = 0;
  // Target -2 keeps Shown() false and makes Step skip the target flashes.
  target_ = -2;
}

int32_t TBattleAnimationPlayer::Scope() const { return graphic_.Animation() ? graphic_.Animation()->Scope : 0; }
int32_t TBattleAnimationPlayer::Position() const { return graphic_.Animation() ? graphic_.Animation()->Position : 0; }

int32_t TBattleAnimationPlayer::LastCount() const {
  // Two counts per frame: a 10-frame animation shows counts 1 to 19 and stops when the counter
  // reaches 20.
  return 2 * (target_ == -2 ? graphic_.SoundOnlyLength() : graphic_.FrameCount());
}

template <class F>
void TBattleAnimationPlayer::ForEachTarget(const std::vector<TLcfgUnitItem*>& side, F&& f) const {
  for (size_t i = 0; i < side.size(); ++i) {
    // Any negative target visits every non-null battler, so callers keep -2 out (Step tests
    // target_ >= -1, Draw tests Shown()).
    if (target_ >= 0 && static_cast<size_t>(target_) != i) continue;
    if (side[i]) f(*side[i]);
  }
}

void TBattleAnimationPlayer::Step(const std::vector<TLcfgUnitItem*>& side, const TEffects& effects) {
  if (!playing_) return;
  // The monster side's id-0 pause plays the monster-attack sound at count 1 and stops at
  // kPauseSteps, with no flashes or shakes.
  if (side_ == TSide::Monsters && animationId_ == 0) {
    if (++counter_ == 1 && effects.monsterAttackSound) effects.monsterAttackSound();
    if (counter_ >= kPauseSteps) Stop();
    return;
  }
  // The run stops as the counter reaches LastCount, so the final count applies no effects.
  if (++counter_ >= LastCount()) {
    Stop();
    return;
  }
  const int32_t frame = counter_ / 2;
  if (effects.screenFlash) effects.screenFlash(graphic_.ScreenFlash(frame));
  const int32_t shake = graphic_.ShakeKind(frame);
  if (target_ >= -1) {
    const TLcfAnimationGraphic::TFlash flash = graphic_.TargetFlash(frame);
    ForEachTarget(side, [&](TLcfgUnitItem& battler) {
      battler.StartColourFlash(flash.red, flash.green, flash.blue, flash.strength, 0);
      if (shake == kShakeTarget) battler.StartShake(kShakePower, kShakeSpeed, kShakeFrames);
    });
  }
  if (shake == kShakeScreen && effects.screenShake) effects.screenShake();
  // Only odd counts play sounds, so frame f's sounds play once, at 2f + 1.
  if (counter_ % 2 == 1 && effects.playSound) graphic_.PlayTimingSounds(frame, effects.playSound);
}

void TBattleAnimationPlayer::Draw(TVesperBoard& board, const std::vector<TLcfgUnitItem*>& side) {
  if (!Shown()) return;
  const int32_t frame = counter_ / 2;
  // A whole-screen animation draws once at the fixed anchor, whatever the target.
  if (Scope() == kWholeScreen) {
    graphic_.DrawFrame(board, kScreenAnchorX, kScreenAnchorY, frame);
    return;
  }
  ForEachTarget(side, [&](TLcfgUnitItem& battler) {
    // Only an animation over the whole side skips gone monsters; a named target is drawn as it is.
    if (target_ < 0 && !::Shown(battler)) return;
    const int32_t half =
        battler.IsHero() ? kHeroHalfHeight : static_cast<const TLcfgMonsterItem&>(battler).Picture.Height() / 2;
    // Position clamped to 0..2 becomes -1, 0 or +1 half-heights: a monster 64 pixels tall with
    // position 0 draws at Y - 32.
    graphic_.DrawFrame(board, battler.X, battler.Y + (std::clamp(Position(), 0, 2) - 1) * half, frame);
  });
}
