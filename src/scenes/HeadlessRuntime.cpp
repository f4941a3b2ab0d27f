#include "scenes/HeadlessRuntime.h"

THeadlessRuntime::THeadlessRuntime(const std::string& gameFolder, const std::string& saveFolder, bool loadPictures)
    : assets(gameFolder),
      saveData(TLcfgSaveDataServices{TLcfgSystemServices{dataBase, assets, graphic, {}, loadPictures}, mapTree,
                                     TSaveFolder{saveFolder.empty() ? gameFolder : saveFolder, false, {}},
          [] { return kHeadlessSaveTime; }}) {
  draw.SetFrameRate(60);
  draw.SetMaxLag(20);
  draw.SetScreenMode(smWindow);
  draw.Initialize();
}
