/*
 * Works out what equipping an item would do to a hero by equipping it on a copy that is attached
 * to a copy of the hero's world with no party, then reading attack, defence, spirit and agility
 * before and after. PreviewColour and ShopMarkRow turn those values into a text colour and a shop
 * mark.
 */
#include "scenes/EquipPreview.h"

#include "files/LD_DataBase.h"
#include "party/LGD_Player.h"

namespace {

constexpr int32_t kHigherColour = 2, kLowerColour = 3, kSameColour = 0;
constexpr int32_t kMarkBetter = 0, kMarkSame = 1, kMarkWorse = 2, kMarkWorn = 3;

// A hero to try things on: the same state in a world without the party, so equipping
// takes nothing from the inventory and gives nothing back.
class TTrialHero {
 public:
  // The world is copied first, since the member order builds world_ before copy_, and the copied
  // hero is then attached to that copy, so Equip works on a world whose party is null and whose
  // postMessage is empty.
  explicit TTrialHero(const TLcfgPlayerItem& hero) : world_(hero.World()), copy_(hero) {
    world_.party = nullptr;
    world_.postMessage = {};
    copy_.Attach(&world_);
  }
  TLcfgPlayerItem& operator*() { return copy_; }
  TLcfgPlayerItem* operator->() { return &copy_; }

 private:
  TUnitWorld world_;
  TLcfgPlayerItem copy_;
};

std::array<int32_t, 4> Parameters(const TLcfgPlayerItem& hero) {
  return {hero.Attack(), hero.Defence(), hero.Spirit(), hero.Agility()};
}

int32_t Sum(const std::array<int32_t, 4>& values) { return values[0] + values[1] + values[2] + values[3]; }

}  // namespace

TEquipPreview PreviewEquip(const TLcfgPlayerItem& hero, int32_t slot, int32_t itemId) {
  TEquipPreview preview;
  preview.now = Parameters(hero);
  TTrialHero trial(hero);
  trial->Equip(slot, itemId);
  preview.then = Parameters(*trial);
  return preview;
}

int32_t PreviewColour(int32_t now, int32_t then) {
  if (then > now) return kHigherColour;
  return then < now ? kLowerColour : kSameColour;
}

int32_t ShopMarkRow(const TLcfgPlayerItem& hero, int32_t itemId) {
  const TLcfItemItem* item = hero.World().dataBase.Items.Find(itemId);
  const int32_t slot = item ? item->EquipmentSlot() : -1;
  // An unknown item, or one with no equipment slot, gets the neutral mark 1.
  if (slot < 0) return kMarkSame;
  int32_t row = hero.IsEquipped(itemId) ? kMarkWorn : kMarkSame;
  const int32_t before = Sum(Parameters(hero));
  const int32_t after = Sum(PreviewEquip(hero, slot, itemId).then);
  // The sums override the worn mark. Example: a sum of 40 before and 43 after gives 0; 40 and 38
  // gives 2; equal sums keep 3 for a worn item, or 1 otherwise.
  if (after > before) row = kMarkBetter;
  else if (after < before) row = kMarkWorse;
  // A weapon is also tried in the shield slot of a two-weapon hero, and it is marked better if
  // that raises the sum, even when the first hand lowered it.
  if (slot == esWeapon && hero.TwoWeapons != 0 && Sum(PreviewEquip(hero, esShield, itemId).then) > before) row = kMarkBetter;
  return row;
}
