/*
 * Answers the world's questions about items, members, timers, steps and the leader from the party
 * record, and loads face cells through the asset finder.
 */
#include "scenes/FieldParty.h"

#include "assets/AssetFinder.h"
#include "gamegfx/GR_Face.h"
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
    // An empty file name gives a cleared sheet, kFaceSize on each side.
    if (face.file.empty()) {
      sheet.SetSize(kFaceSize, kFaceSize);
      sheet.Clear();
      return;
    }
    LoadFaceCell(sheet, assets, face.file, face.index, false);
  };
}
