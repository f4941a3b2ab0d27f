#include "battle/LGD_BattleAnimation.h"

#include <algorithm>
#include <exception>

#include "files/LD_Animation.h"

void TBattleAnimationPlayer::Start(const TLcfAnimationItem* animation, int32_t animationId, int32_t target,
                                   bool mirrored) {
  Stop();
  if (!animation || animationId <= 0) return;
  try {
    graphic_.SetAnimation(animation, mirrored, target == -2);
  } catch (const std::exception&) {
    // A missing cell picture shows nothing; the timing and the sounds still play.
    graphic_.SetAnimation(animation, mirrored, true);
  }
  animationId_ = animationId;
  target_ = target;
  counter_ = 0;
}

void TBattleAnimationPlayer::Stop() {
  animationId_ = 0;
  counter_ = 0;
  target_ = -2;
}

int32_t TBattleAnimationPlayer::Scope() const { return graphic_.Animation() ? graphic_.Animation()->Scope : 0; }
int32_t TBattleAnimationPlayer::Position() const { return graphic_.Animation() ? graphic_.Animation()->Position : 0; }

void TBattleAnimationPlayer::Step(const TEffects& effects) {
  if (!Playing()) return;
  const int32_t frames = std::max(graphic_.FrameCount(), target_ == -2 ? graphic_.SoundOnlyLength() : 0);
  if (counter_ % 2 == 0) {
    const int32_t frame = counter_ / 2;
    if (effects.playSound) graphic_.PlayTimingSounds(frame, effects.playSound);
    const TLcfAnimationGraphic::TFlash target = graphic_.TargetFlash(frame);
    if (target.strength > 0 && effects.targetFlash) effects.targetFlash(target);
    const TLcfAnimationGraphic::TFlash screen = graphic_.ScreenFlash(frame);
    if (screen.strength > 0 && effects.screenFlash) effects.screenFlash(screen);
    if (graphic_.ShakeKind(frame) != 0 && effects.shake) effects.shake(graphic_.ShakeKind(frame));
  }
  if (++counter_ >= 2 * frames) Stop();
}
