/*
 * Builds a game with no screen over a simulated clock and a null display. Saves are stamped with a
 * fixed time and go to the save folder, or to the game folder when none is given. UpdateFrame runs
 * one frame of whichever scene the system's scene index names.
 */
#include "scenes/HeadlessRuntime.h"

#include <filesystem>

#include "platform/Error.h"

namespace fs = std::filesystem;

THeadlessRuntime::THeadlessRuntime(const std::string& gameFolder, const std::string& saveFolder, bool loadPictures)
    : assets(gameFolder),
      game(TGameAssemblyLinks{draw, input, assets, glyphs, gameFolder,
                              TSaveFolder{saveFolder.empty() ? gameFolder : saveFolder, false, {}, {}},
                              [] { return kHeadlessSaveTime; }, {}, loadPictures}) {
  random.Seed(1234);
  draw.SetFrameRate(60);
  draw.SetMaxLag(20);
  draw.SetScreenMode(smWindow);
  draw.Initialize();
}

void THeadlessRuntime::UpdateFrame() {
  game.Scene(system.SceneIndex).RunFrame();
}

std::string SaveFileToJson(std::span<const uint8_t> bytes, const std::string& gameFolder) {
  THeadlessRuntime runtime(gameFolder, {}, false);
  std::error_code error;
  // Only the database is tested here; LoadProject also requires the map tree and throws when it is
  // missing.
  if (!gameFolder.empty() && fs::is_regular_file(fs::path(gameFolder) / "Yarrow.ldb", error)) {
    runtime.game.LoadProject();
  }
  TSceneFlags flags;
  flags.recordsOnly = true;
  // The scenes are made before the bytes load so the field's records are plugged into the save
  // data. recordsOnly keeps maps from being loaded.
  runtime.game.MakeScenes(flags);
  runtime.saveData.LoadFromBytes(bytes);
  return SaveDataToJson(runtime.saveData);
}
