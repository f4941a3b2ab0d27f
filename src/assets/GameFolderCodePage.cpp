#include "assets/GameFolderCodePage.h"

#include <exception>

#include "assets/AssetFinder.h"
#include "assets/RuntimePackage.h"
#include "files/GameTexts.h"
#include "files/IniFile.h"
#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"

namespace {

// Maps read for their events at most: a guess needs text, not all of it.
constexpr int32_t kMostMapsRead = 200;

// A file that cannot be read gives no text here; the player says what is wrong with it
// when it loads the file for the game.
template <class TRead>
void TryRead(TRead&& read) {
  try {
    read();
  } catch (const std::exception&) {
  }
}

std::vector<std::string> ProjectTexts(TAssetFinder& assets) {
  std::vector<std::string> texts;
  TryRead([&] {
    TLctDataBase dataBase;
    dataBase.LoadFromFile(assets.FindGameFile(kDataBaseFileName));
    CollectTexts(dataBase, texts);
  });
  TryRead([&] {
    TLcfMapTree tree;
    tree.LoadFromFile(assets.FindGameFile(kMapTreeFileName));
    CollectTexts(tree, texts);
  });
  return texts;
}

std::vector<std::string> MapTexts(TAssetFinder& assets) {
  std::vector<std::string> texts;
  TryRead([&] {
    TLcfMapTree tree;
    tree.LoadFromFile(assets.FindGameFile(kMapTreeFileName));
    for (int32_t i = 0; i < tree.Count() && i < kMostMapsRead; ++i) {
      const int32_t mapId = tree.ItemAt(i)->Index;
      TryRead([&] {
        TLcfMap map;
        map.LoadFromFile(assets.FindGameFile(MapFileName(mapId)));
        CollectTexts(map, texts);
      });
    }
  });
  return texts;
}

}  // namespace

TCodePageChoice ChooseGameCodePage(TAssetFinder& assets, const std::optional<std::string>& option) {
  const TIniFile ini(assets.FindGameFile(std::string(kFullPackageIniFile)));
  return ChooseCodePage(option, ini.ReadString("Yarrow", "Encoding", ""), [&] { return ProjectTexts(assets); },
                        [&] { return MapTexts(assets); });
}
