#pragma once
// A battle animation as the battle plays it on one side: which animation, on which
// battler, how far it has run, and the sounds, flashes and shakes each step brings.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamegfx/GR_Animation.h"

class TAssetFinder;
class TLcfAnimationItem;
class TLcfgUnitItem;
class TVesperBoard;

// One battle animation playing on one side: the animation, its target and its counter.
// Every animation frame lasts two steps; the counter rises before it is used, so frame
// f is shown and stepped at counts 2f and 2f + 1, and its sounds play at 2f + 1.
class TBattleAnimationPlayer {
 public:
  enum class TSide { Party, Monsters };
  // Target shakes and screen shakes: strength, speed and frames.
  static constexpr int32_t kShakePower = 3, kShakeSpeed = 4, kShakeFrames = 30;
  // The monster side without an animation (id 0) pauses this many steps after the
  // monster-attack sound.
  static constexpr int32_t kPauseSteps = 20;

  TBattleAnimationPlayer(TAssetFinder& assets, TSide side) : graphic_(assets), side_(side) {}
  // Target: a slot or troop position, -1 every battler of the side, -2 none (sound only).
  // Id 0 plays no animation: on the party side it is over at the first step, on the
  // monster side it is the pause. An id above 0 the database lacks plays nothing.
  void Start(const TLcfAnimationItem* animation, int32_t animationId, int32_t target, bool mirrored);
  void Stop();
  bool Playing() const { return playing_; }
  int32_t AnimationId() const { return animationId_; }
  int32_t Target() const { return target_; }
  int32_t Counter() const { return counter_; }

  // What a step asks of the battle beyond the side's battlers.
  struct TEffects {
    std::function<void(const std::string& path, const TLcfSound& sound)> playSound;
    std::function<void()> monsterAttackSound;
    // Every step sets the screen flash, to nothing on frames without one.
    std::function<void(const TLcfAnimationGraphic::TFlash& flash)> screenFlash;
    std::function<void()> screenShake;
  };
  // One frame, after the side's battlers took their own step: the target (or every
  // battler of the side) takes the frame's flash for this frame and starts shaking on a
  // target shake.
  void Step(const std::vector<TLcfgUnitItem*>& side, const TEffects& effects);
  // The frame on its anchors: (160, 80) for a whole-screen animation, else the target
  // battler's top, middle or bottom; nothing for a sound-only run or a pause.
  void Draw(TVesperBoard& board, const std::vector<TLcfgUnitItem*>& side);

  TLcfAnimationGraphic& Graphic() { return graphic_; }
  int32_t Scope() const;
  int32_t Position() const;

 private:
  bool Shown() const { return playing_ && animationId_ > 0 && target_ >= -1; }
  int32_t LastCount() const;
  template <class F>
  void ForEachTarget(const std::vector<TLcfgUnitItem*>& side, F&& f) const;

  TLcfAnimationGraphic graphic_;
  TSide side_;
  bool playing_ = false;
  int32_t animationId_ = 0;
  int32_t target_ = -2;
  int32_t counter_ = 0;
};
