#pragma once
// What the three files of the battle scene share: the basic actions by their number, and
// two small rules about battlers.

#include <cstdint>

#include "party/LGD_UnitItem.h"

namespace battle_scene {

enum TBasic : uint8_t {
  bkAttack = 0,
  bkDoubleAttack = 1,
  bkDefend = 2,
  bkObserve = 3,
  bkCharge = 4,
  bkSelfDestruct = 5,
  bkEscape = 6,
  bkNothing = 7,
  bkChangeRow = 8,
};

// A hero's pose starts afresh; monsters have no motions.
inline void ShowHeroMotion(TLcfgUnitItem& battler, uint8_t motion) {
  if (!battler.IsHero()) return;
  battler.Motion = motion;
  battler.AnimCounter = 0;
}

// Out of the fight for good: no HP, or a restriction-1 condition that never wears off.
inline bool PermanentlyDown(const TLcfgUnitItem& battler) { return battler.Hp <= 0 || battler.Incapacitated(); }

}  // namespace battle_scene
