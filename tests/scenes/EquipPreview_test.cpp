/*
 * Checks the equipment preview. PreviewEquip reports a hero's attack, defence, spirit and agility
 * as they are now and as they would be with one item in one slot. PreviewColour picks a colour
 * from such a pair, and ShopMarkRow picks a shop mark row from the hero's current gear. The
 * fixture puts hero 1 in the party with the weapon and shield slots empty.
 */
#include "scenes/EquipPreview.h"

#include <gtest/gtest.h>

#include "party/HeroFixture.h"

namespace {

using namespace herotest;

struct EquipPreviewTest : HeroFixture {
  EquipPreviewTest() {
    party.AddMember(1);
    Hero(1).Equip(esWeapon, 0);
    Hero(1).Equip(esShield, 0);
  }
};

TEST_F(EquipPreviewTest, PreviewGivesTheFourParametersNowAndWithTheCandidate) {
  const int32_t attack = Hero(1).Attack(), defence = Hero(1).Defence(), spirit = Hero(1).Spirit(),
                agility = Hero(1).Agility();
  struct Case {
    int32_t slot, item;
    std::array<int32_t, 4> change;
  };
  // Item 0 empties the slot; the weapon slot is already empty, so nothing changes.
  for (const Case c : {Case{esWeapon, kSword, {10, 0, 0, 0}}, Case{esShield, kShield, {0, 5, 0, 0}},
                       Case{esHelmet, kHelmet, {0, 2, 3, 0}}, Case{esAccessory, kRing, {0, 0, 0, 4}},
                       Case{esWeapon, 0, {0, 0, 0, 0}}}) {
    const TEquipPreview preview = PreviewEquip(Hero(1), c.slot, c.item);
    EXPECT_EQ(preview.now, (std::array<int32_t, 4>{attack, defence, spirit, agility}));
    EXPECT_EQ(preview.then, (std::array<int32_t, 4>{attack + c.change[0], defence + c.change[1], spirit + c.change[2],
                                                    agility + c.change[3]}))
        << "slot " << c.slot << " item " << c.item;
  }
}

// A two-handed weapon previewed over a shield counts the shield as gone; nothing of the
// hero, the inventory or the hero's conditions changes while looking.
TEST_F(EquipPreviewTest, PreviewChangesNothingAndCountsATwoHandedWeaponsLostShield) {
  party.AddItem(kShield, 1);
  Hero(1).Equip(esShield, kShield);
  party.AddItem(kGreatAxe, 1);
  const int32_t defence = Hero(1).Defence();
  const TEquipPreview axe = PreviewEquip(Hero(1), esWeapon, kGreatAxe);
  // Defence drops by the five that the worn shield gave, because the two-handed axe would take the
  // shield off.
  EXPECT_EQ(axe.then[1], defence - 5);
  EXPECT_EQ(axe.then[0], axe.now[0] + 30);
  const TEquipPreview cursed = PreviewEquip(Hero(1), esArmour, kCursedMail);
  EXPECT_EQ(cursed.then[1], defence + 20);
  // Previewing the cursed mail must leave no poison on the hero.
  EXPECT_FALSE(Hero(1).HasCondition(kPoison));
  EXPECT_EQ(Hero(1).EquippedAt(esShield), kShield);
  EXPECT_EQ(Hero(1).EquippedAt(esWeapon), 0);
  EXPECT_EQ(party.ItemCount(kGreatAxe), 1);
  // Equipping the shield took it out of the inventory, so a count of zero shows that the preview
  // did not put it back.
  EXPECT_EQ(party.ItemCount(kShield), 0);
}

TEST_F(EquipPreviewTest, ColoursAndShopMarksFollowTheChange) {
  struct ColourCase {
    int32_t now, then, colour;
  };
  // Colour 2 for a rise, 3 for a fall, and 0 for no change.
  for (const ColourCase c : {ColourCase{5, 7, 2}, ColourCase{5, 3, 3}, ColourCase{5, 5, 0}}) {
    EXPECT_EQ(PreviewColour(c.now, c.then), c.colour) << c.now << "->" << c.then;
  }
  Hero(1).Equip(esWeapon, kSword);
  struct MarkCase {
    int32_t item, row;
  };
  // Better, worse (a sword for an axe is worse only when the axe is worn), worn and the
  // same, and an item that is no equipment.
  for (const MarkCase c : {MarkCase{kGreatAxe, 0}, MarkCase{kShield, 0}, MarkCase{kSword, 3}, MarkCase{kPotion, 1}}) {
    EXPECT_EQ(ShopMarkRow(Hero(1), c.item), c.row) << "item " << c.item;
  }
  Hero(1).Equip(esWeapon, kGreatAxe);
  // The rows as these cases give them: 0 better, 1 no equipment, 2 worse, 3 already worn.
  EXPECT_EQ(ShopMarkRow(Hero(1), kSword), 2);
}

}  // namespace
