// yarrow-tool generate MAPFILE OUT.lmu [SEED]: writes the map with the layers the player
// would generate on entering it, so a game maker can look at a layout in the editor.
// The map's generator settings are used whether or not GenerateOnLoad is set. When the
// map lies in a game folder, the map tree's vehicle and party starts on this map anchor
// the layout as in the game, and the tile set's blending autotiles are honoured.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "gamegfx/GR_ChipSet.h"
#include "state/Random.h"
#include "tools/Commands.h"

namespace {

constexpr char kName[] = "generate";
constexpr char kGenerateUsage[] = "MAPFILE OUT.lmu [SEED]";

// The id in a name "Map0012.lmu", or 0.
int32_t MapIdOfFileName(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  if (stem.size() < 4 || (stem.compare(0, 3, "Map") != 0 && stem.compare(0, 3, "map") != 0)) return 0;
  try {
    return std::stoi(stem.substr(3));
  } catch (const std::exception&) {
    return 0;
  }
}

std::optional<uint32_t> ParseSeed(const std::string& text) {
  try {
    size_t used = 0;
    const unsigned long value = std::stoul(text, &used);
    if (used != text.size() || value > 0xFFFFFFFFul) return std::nullopt;
    return static_cast<uint32_t>(value);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The tile set's blending table, when the folder holds the database and the sheet;
// otherwise no autotile blends.
TEquivalentKinds BlendingKinds(const std::filesystem::path& folder, int32_t chipSetId) {
  if (!std::filesystem::exists(folder / kDataBaseFileName)) return kNoBlendingKinds;
  try {
    TLctDataBase dataBase;
    dataBase.Load(folder);
    TAssetFinder assets(folder.string());
    TLcfChipSetGraphic graphic(assets);
    graphic.SetChipSet(MakeChipSetSettings(dataBase.TileSets.ById(chipSetId)));
    return graphic.EquivalentKinds();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate: tile set not used (%s)\n", e.what());
    return kNoBlendingKinds;
  }
}

}  // namespace

int RunGenerate(const ToolArgs& args) {
  if (args.size() < 2 || args.size() > 3) return ToolUsageError(kName, kGenerateUsage);
  const std::optional<uint32_t> seed = args.size() == 3 ? ParseSeed(args[2]) : std::optional<uint32_t>(1);
  if (!seed) return ToolUsageError(kName, kGenerateUsage);

  const std::filesystem::path input(args[0]);
  const std::filesystem::path folder = input.has_parent_path() ? input.parent_path() : std::filesystem::path(".");
  TLcfMap map;
  map.LoadFromFile(input);
  map.Index = MapIdOfFileName(input);

  TLcfMapTree tree;
  if (std::filesystem::exists(folder / kMapTreeFileName)) tree.Load(folder);
  const TLcfMapStartPosition& start = tree.StartPosition;
  const bool partyHere = map.Index > 0 && start.PartyMapId == map.Index;

  TRandom random(*seed);
  const uint8_t generateOnLoad = map.GenerateOnLoad;
  map.GenerateOnLoad = 1;
  map.GenerateLayout(start, partyHere ? start.PartyX : -1, partyHere ? start.PartyY : -1,
                     BlendingKinds(folder, map.ChipSetId), [&random](int32_t n) { return random.Random(n); });
  map.GenerateOnLoad = generateOnLoad;

  TMemoryStream written;
  map.WriteFile(written);
  written.SaveToFile(args[1]);
  return 0;
}
