#pragma once
// The runtime system state: the current scene and the frame counter so far; switches,
// variables, the system overrides and the music requests join it with the save data.

#include <cstdint>

enum TSceneIndex : uint8_t {
  kSceneField = 0,
  kSceneMenu = 1,
  kSceneBattle = 2,
  kSceneShop = 3,
  kSceneName = 4,
  kSceneSaveFile = 5,
  kSceneTitle = 6,
  kSceneGameOver = 7,
  kSceneDebug = 8,
  kSceneCount = 9,
};

class TLcfgSystem {
 public:
  void Clear() {
    SceneIndex = kSceneTitle;
    FrameCounter = 0;
  }

  uint8_t SceneIndex = kSceneTitle;
  uint32_t FrameCounter = 0;
};
