// A save file from hostile bytes, loaded into a reset game: loading must end in an
// error or in a state that writes back the same way twice, and the JSON of the state
// must cope with whatever loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_System.h"
#include "platform/Error.h"
#include "platform/Glyphs.h"
#include "state/SaveData.h"

namespace {

// Made once: building the state is far slower than loading a small file.
struct TFuzzGame {
  TLctDataBase dataBase;
  TLcfMapTree mapTree;
  TAssetFinder assets{""};
  platform::BoxGlyphRenderer glyphs;
  TLcfSystemGraphic graphic{assets, glyphs};
  TLcfgSaveData saveData{TLcfgSaveDataServices{TLcfgSystemServices{dataBase, assets, graphic, {}, false}, mapTree,
                                               TSaveFolder{}, [] { return 0.0; }}};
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
  TLcfgSaveData& saveData = game.saveData;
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
