#pragma once
// A display component and input on the simulated clock and the null display, for tests
// of the scene helpers and the frame schedule.

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "platform/Glyphs.h"
#include "input/MultiInput.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/InputState.h"
#include "shell/GameContext.h"
#include "shell/LcfScene.h"
#include "shell/LcfgSystem.h"
#include "shell/SaveData.h"
#include "shell/Random.h"

struct ShellFixture {
  platform::SimulatedClock clock;
  platform::InputState devices;
  std::unique_ptr<platform::Display> display = platform::MakeNullDisplay(devices);
  TVesperDraw draw{clock, *display, devices};
  TMultiInput input{devices, clock};
  TRandom random{1234};
  TLctDataBase dataBase;
  TAssetFinder assets{"/nonexistent-yarrow-game/"};
  platform::BoxGlyphRenderer glyphs;
  TLcfSystemGraphic graphic{assets, glyphs};
  TLcfMapTree mapTree;
  // Saves go to a folder of this process's own under the test folder.
  TLcfgSaveData saveData{TLcfgSaveDataServices{
      TLcfgSystemServices{dataBase, assets, graphic, {}}, mapTree,
      TSaveFolder{testing::TempDir() + "yarrow-shell-" +
                      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + "/",
                  false, {}},
      [] { return 45292.5; }}};
  TLcfgSystem& system = saveData.System();
  TGameContext context{draw, input, random, system, dataBase, mapTree, saveData};
  uint64_t frames = 0;

  ShellFixture() {
    draw.SetFrameRate(60);
    draw.SetMaxLag(20);
    draw.SetScreenMode(smWindow);
    draw.Initialize();
    draw.hooks.frameEnded = [this](uint64_t) { ++frames; };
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
