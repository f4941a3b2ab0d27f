#pragma once
// The devices and runtime state of a game run without a screen, a sound card or real
// time: the simulated clock, the null display, the database, map tree, system graphic
// and save data, and the context scenes are made with. Tests, benchmarks and fuzzers
// build their scenes on it instead of each assembling its own.

#include <memory>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Glyphs.h"
#include "platform/InputState.h"
#include "state/GameContext.h"
#include "state/Random.h"
#include "state/SaveData.h"

// Headless runs save with this time (1 January 2024, 12:00, as days since 30 December
// 1899), so that their files are the same on every run.
inline constexpr double kHeadlessSaveTime = 45292.5;

class THeadlessRuntime {
 public:
  // Assets are found in `gameFolder` (with a trailing separator), the slots go to
  // `saveFolder` (empty: the game folder); without `loadPictures` the system graphic
  // and faces are never loaded, for runs that need no pictures.
  explicit THeadlessRuntime(const std::string& gameFolder, const std::string& saveFolder = {},
                            bool loadPictures = true);
  THeadlessRuntime(const THeadlessRuntime&) = delete;
  THeadlessRuntime& operator=(const THeadlessRuntime&) = delete;

  platform::SimulatedClock clock;
  platform::InputState devices;
  std::unique_ptr<platform::Display> display = platform::MakeNullDisplay(devices);
  TVesperDraw draw{clock, *display, devices};
  TMultiInput input{devices, clock};
  TRandom random{1234};
  TLctDataBase dataBase;
  TLcfMapTree mapTree;
  TAssetFinder assets;
  platform::BoxGlyphRenderer glyphs;
  TLcfSystemGraphic graphic{assets, glyphs};
  TLcfgSaveData saveData;
  TLcfgSystem& system = saveData.System();
  TGameContext context{draw, input, random, system, dataBase, mapTree, saveData};
};
