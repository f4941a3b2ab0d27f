#pragma once
// The runtime state and the save data on a default database, an empty map tree and a
// game folder of the test's own under the test folder.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_System.h"
#include "platform/Glyphs.h"
#include "scenes/HeadlessRuntime.h"
#include "state/SaveData.h"

inline constexpr double kFixedSaveTime = kHeadlessSaveTime;

// A folder no other test process uses: CTest runs the tests of one program in parallel.
inline std::string UniqueTestFolder(const std::string& stem) {
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  std::string folder = testing::TempDir() + "yarrow-" + stem + "-" + std::to_string(ticks) + "/";
  std::filesystem::create_directories(folder);
  return folder;
}

struct SaveFixture {
  std::string gameFolder = UniqueTestFolder("save");
  TLctDataBase dataBase;
  TLcfMapTree mapTree;
  TAssetFinder assets{gameFolder};
  platform::BoxGlyphRenderer glyphs;
  TLcfSystemGraphic graphic{assets, glyphs};
  std::unique_ptr<TLcfgSaveData> saveData;

  explicit SaveFixture(bool loadPictures = true, TSaveFolder folder = {}) {
    if (folder.gameFolder.empty()) folder.gameFolder = gameFolder;
    saveData = std::make_unique<TLcfgSaveData>(
        TLcfgSaveDataServices{TLcfgSystemServices{dataBase, assets, graphic, {}, loadPictures}, mapTree, folder,
                              [] { return kFixedSaveTime; }});
  }
  ~SaveFixture() {
    std::error_code ec;
    std::filesystem::remove_all(gameFolder, ec);
  }

  TLcfgSystem& System() { return saveData->System(); }
  std::string Json() { return SaveDataToJson(*saveData); }
};
