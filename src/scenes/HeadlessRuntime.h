#pragma once
// A game run without a screen, a sound card or real time: the simulated clock, the null
// display and the game's assembly over them. Tests, benchmarks, fuzzers and the save
// dump build on it instead of each assembling their own.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "assets/AssetFinder.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Glyphs.h"
#include "platform/InputState.h"
#include "scenes/GameAssembly.h"

// Headless runs save with this time (1 January 2024, 12:00, as days since 30 December
// 1899), so that their files are the same on every run.
inline constexpr double kHeadlessSaveTime = 45292.5;

class THeadlessRuntime {
 public:
  // Assets are found in `gameFolder` (with a trailing separator), the slots go to
  // `saveFolder` (empty: the game folder); without `loadPictures` the system graphic
  // and faces are never loaded, for runs that need no pictures. The project files are
  // not read and no scene is made: `game.LoadProject()` and `game.MakeScenes()` do that.
  explicit THeadlessRuntime(const std::string& gameFolder, const std::string& saveFolder = {},
                            bool loadPictures = true);
  THeadlessRuntime(const THeadlessRuntime&) = delete;
  THeadlessRuntime& operator=(const THeadlessRuntime&) = delete;

  // One frame of the main loop's update for the current scene, as the player runs it.
  void UpdateFrame();

  platform::SimulatedClock clock;
  platform::InputState devices;
  std::unique_ptr<platform::Display> display = platform::MakeNullDisplay(devices);
  TVesperDraw draw{clock, *display, devices};
  TMultiInput input{devices, clock};
  TAssetFinder assets;
  platform::BoxGlyphRenderer glyphs;
  TGameAssembly game;
  TRandom& random = game.random;
  TLctDataBase& dataBase = game.dataBase;
  TLcfMapTree& mapTree = game.mapTree;
  TLcfSystemGraphic& graphic = game.graphic;
  TLcfgSaveData& saveData = game.saveData;
  TLcfgSystem& system = game.system;
  TGameContext& context = game.context;
};

// A save file as JSON, read with every record a game plugs. The project files of
// `gameFolder` (with a trailing separator), when it holds them, give the records their
// database; otherwise the database is empty.
std::string SaveFileToJson(std::span<const uint8_t> bytes, const std::string& gameFolder = {});
