#include "scenes/FieldParty.h"

#include "assets/AssetFinder.h"
#include "world/LGD_World.h"

void ConnectPartyToWorld(TWorldHooks& hooks, TLcfgPartyInfo& party) {
  hooks.partyHasItem = [&party](int32_t itemId) { return party.HasItem(itemId); };
  hooks.partyHasMember = [&party](int32_t heroId) { return party.IsMember(heroId); };
  // The world numbers the timers 1 and 2.
  hooks.timerSeconds = [&party](int32_t timer) { return party.TimerSeconds(timer == 1 ? 0 : 1); };
  hooks.countStep = [&party] { party.CountStep(); };
  hooks.leaderHeroId = [&party] { return party.LeaderId(); };
}

std::function<void(TVesperSheet&, const TFaceRef&)> FaceLoader(TAssetFinder& assets) {
  return [&assets](TVesperSheet& sheet, const TFaceRef& face) {
    constexpr int32_t kSize = TLcfgPartyInfo::kFaceSize;
    constexpr int32_t kCells = 16;
    sheet.SetSize(kSize, kSize);
    if (face.file.empty()) {
      sheet.Clear();
      return;
    }
    const int32_t index = face.index < 0 || face.index >= kCells ? 0 : face.index;
    sheet.LoadFromFile(assets.FindAsset(kFaceSetFolder, face.file), index % 4 * kSize, index / 4 * kSize, false);
  };
}
