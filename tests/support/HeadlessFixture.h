#pragma once
// A display component and input on the simulated clock and the null display, for tests
// of the scene helpers and the frame schedule.

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "scenes/HeadlessRuntime.h"
#include "state/LcfScene.h"

struct HeadlessFixture : THeadlessRuntime {
  uint64_t frames = 0;

  // Assets from a folder that does not exist; saves in a folder of this process's own
  // under the test folder.
  HeadlessFixture()
      : THeadlessRuntime("/nonexistent-yarrow-game/",
                         testing::TempDir() + "yarrow-shell-" +
                             std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "/") {
    draw.hooks.frameEnded = [this](uint64_t) { ++frames; };
  }

  // One frame of `scene` as the main loop runs it, with these keys held from 10 ms before
  // the frame samples them and the rest released.
  void RunFrameHolding(TLcfScene& scene, std::initializer_list<uint8_t> keys) {
    devices.ReleaseAllKeys();
    for (uint8_t key : keys) devices.SetKey(key, true);
    clock.Sleep(10);
    scene.RunFrame();
  }
};

// A scene that paints one flat colour, so that a transition's progress is visible.
class FlatScene : public TLcfScene {
 public:
  FlatScene(TGameContext& context, uint8_t r, uint8_t g, uint8_t b) : TLcfScene(context), r_(r), g_(g), b_(b) {}
  void Update() override {}
  void Draw() override {
    ++draws;
    context_.draw.Screen().FillRect({0, 0, 320, 240}, r_, g_, b_);
  }
  int draws = 0;

 private:
  uint8_t r_, g_, b_;
};
