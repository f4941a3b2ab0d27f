#pragma once
// A battle animation as the battle plays it on one side: which animation, on which
// battler, how far it has run, and the sounds, flashes and shakes each new frame brings.

#include <cstdint>
#include <functional>
#include <string>

#include "gamegfx/GR_Animation.h"

class TAssetFinder;
class TLcfAnimationItem;

// One battle animation playing on one side: the animation, its target and its counter.
class TBattleAnimationPlayer {
 public:
  explicit TBattleAnimationPlayer(TAssetFinder& assets) : graphic_(assets) {}
  // Target: a slot or troop position, -1 every battler of the side, -2 none (sound only).
  void Start(const TLcfAnimationItem* animation, int32_t animationId, int32_t target, bool mirrored);
  void Stop();
  bool Playing() const { return animationId_ > 0; }
  int32_t AnimationId() const { return animationId_; }
  int32_t Target() const { return target_; }
  int32_t Counter() const { return counter_; }
  // One frame: the counter moves on; the sounds, flashes and shakes of a new frame are
  // handed to `effects`.
  struct TEffects {
    std::function<void(const std::string& path, const TLcfSound& sound)> playSound;
    std::function<void(const TLcfAnimationGraphic::TFlash& flash)> targetFlash;
    std::function<void(const TLcfAnimationGraphic::TFlash& flash)> screenFlash;
    std::function<void(int32_t kind)> shake;
  };
  void Step(const TEffects& effects);
  TLcfAnimationGraphic& Graphic() { return graphic_; }
  int32_t Scope() const;
  int32_t Position() const;

 private:
  TLcfAnimationGraphic graphic_;
  int32_t animationId_ = 0;
  int32_t target_ = -2;
  int32_t counter_ = 0;
};
