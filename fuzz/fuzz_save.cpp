// A save file from hostile bytes, loaded into a reset game: loading must end in an
// error or in a state that writes back the same way twice, and the JSON of the state
// must cope with whatever loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/Error.h"
#include "scenes/HeadlessRuntime.h"
#include "state/SaveData.h"

namespace {

// Made once: building the game is far slower than loading a small file. Every record a
// game plugs is read, as the save dump reads them, without loading maps.
struct TFuzzGame {
  TFuzzGame() {
    TSceneFlags flags;
    flags.recordsOnly = true;
    runtime.game.MakeScenes(flags);
  }
  THeadlessRuntime runtime{"", {}, false};
};

std::vector<uint8_t> Save(TLcfgSaveData& saveData) {
  TMemoryStream out;
  saveData.SaveToStream(out);
  const auto bytes = out.Bytes();
  return {bytes.begin(), bytes.end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzGame game;
  TLcfgSaveData& saveData = game.runtime.saveData;
  saveData.HeaderOnly = false;
  try {
    saveData.LoadFromBytes(std::span<const uint8_t>(data, size));
  } catch (const EGameError&) {
    return 0;
  }
  (void)SaveDataToJson(saveData);
  const std::vector<uint8_t> first = Save(saveData);
  saveData.LoadFromBytes(first);
  if (Save(saveData) != first) std::abort();
  return 0;
}
