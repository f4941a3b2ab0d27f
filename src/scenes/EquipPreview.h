#pragma once
// What a piece of equipment would do to a hero, worked out on a copy of the hero so
// that looking never changes anything: not the hero's slots, not the conditions that
// armour brings, not the party's inventory.

#include <array>
#include <cstdint>

class TLcfgPlayerItem;

// Attack, defence, spirit and agility as the hero has them now and would have them.
struct TEquipPreview {
  std::array<int32_t, 4> now{};
  std::array<int32_t, 4> then{};
};

TEquipPreview PreviewEquip(const TLcfgPlayerItem& hero, int32_t slot, int32_t itemId);

// Text colour of a previewed value: 2 higher, 3 lower, 0 the same.
int32_t PreviewColour(int32_t now, int32_t then);

// The shop's mark for a hero who can take the item: 3 when the hero wears it already
// (unless it would raise the sum of the four parameters, 0, or lower it, 2); 1 when it
// changes nothing. A weapon is also tried in the second hand of a two-weapon hero.
int32_t ShopMarkRow(const TLcfgPlayerItem& hero, int32_t itemId);
