// A map file from hostile bytes, entered by the party of the demo game as the player
// assembles it: the map is read (its layout generated when it asks for it), its events
// set up, and the characters updated and the map drawn for a bounded number of frames.
// Entering ends in the game's own error or in a map that plays.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>

#include "files/LD_Map.h"
#include "platform/Error.h"
#include "platform/Keys.h"
#include "fuzz/FuzzDemoGame.h"
#include "scenes/HeadlessRuntime.h"
#include "scenes/LS_Field.h"
#include "tools/demo_game.h"

namespace {

constexpr int kFrames = 60;
// The map the input replaces: the demo's town, which the map tree knows.
constexpr int32_t kMapId = demo::game::kTown;

void WriteInputAsTheMap(const std::filesystem::path& folder, const uint8_t* data, size_t size) {
  std::ofstream out(folder / MapFileName(kMapId), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzDemoGame game("yarrow-fuzz-map-");
  THeadlessRuntime& runtime = game.runtime;
  WriteInputAsTheMap(game.folder, data, size);
  runtime.saveData.ResetAll();
  TLcfFieldScene& field = runtime.game.Field();
  field.Reset();
  try {
    field.MoveParty(kMapId, 1, 1);
    runtime.system.SceneIndex = kSceneField;
    for (int frame = 0; frame < kFrames && runtime.system.SceneIndex == kSceneField; ++frame) {
      runtime.devices.ReleaseAllKeys();
      runtime.devices.SetKey(frame % 20 < 10 ? vk::Right : vk::Down, true);
      runtime.UpdateFrame();
      if (frame % 4 == 3 && runtime.system.SceneIndex == kSceneField) field.Draw();
      runtime.draw.WaitFrame();
    }
  } catch (const EGameError&) {
  }
  return 0;
}
