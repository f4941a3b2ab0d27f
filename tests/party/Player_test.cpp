// Hero state: the experience curve and levels with the skills learnt on the way,
// parameters with equipment and bonuses, equipment rules, class changes, names and
// graphics with the database fallbacks, battle commands, and the save record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "HeroFixture.h"
#include "platform/Error.h"
#include "support/RecordBytes.h"

namespace {

using namespace herotest;
using testsupport::Bytes;
using testsupport::Read;
using testsupport::Write;

// Each test gets its own fixture, with its own database, heroes and party. The helpers below read
// and change that state, so a database edit made in a test shows in hero calls made after it.
class PlayerTest : public HeroFixture {
 protected:
  // Collects the known skill ids in order through KnownSkillCount and SkillAt, so one expectation
  // can compare the whole list, order included.
  std::vector<int32_t> SkillsOf(const TLcfgPlayerItem& hero) {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < hero.KnownSkillCount(); ++i) ids.push_back(hero.SkillAt(i));
    return ids;
  }
  // Writes the curve into hero 1's database record, and Hero(1).ExpForLevel and MaxLevel follow
  // each change at once. Find(1) is dereferenced without a check, so hero 1 must exist in the
  // database.
  void SetExpCurve(int32_t base, int32_t extra, int32_t correction) {
    TLcfPlayerItem& record = *dataBase.Heroes.Find(1);
    record.ExpBase = base;
    record.ExpExtra = extra;
    record.ExpCorrection = correction;
  }
};

// (L − 1) × (base + correction) + extra × (L − 1) × L / 2, worked out by hand; above
// 9999999 the curve answers 10000000.
TEST_F(PlayerTest, ExperienceCurveMatchesTheFormula) {
  struct Case {
    int32_t base, extra, correction, level, expected;
  };
  // Worked case: with 300/300/0 at level 3, 2 × 300 + 300 × 2 × 3 / 2 = 600 + 900 = 1500. With
  // 5000/5000/50 at level 63 the sum is 10,078,100, so the answer is 10000000. Levels 0 and −5
  // give 0, as level 1 does.
  const Case cases[] = {
      {300, 300, 0, 1, 0},           {300, 300, 0, 2, 600},        {300, 300, 0, 3, 1500},
      {300, 300, 0, 10, 16200},      {300, 300, 0, 50, 382200},    {300, 300, 0, 99, 1484700},
      {999, 999, 999, 2, 2997},      {999, 999, 999, 99, 5041953}, {10, 0, 5, 7, 90},
      {10, 0, 5, 99, 1470},          {5000, 5000, 50, 63, 10000000}, {300, 300, 0, 0, 0},
      {300, 300, 0, -5, 0},
  };
  for (const Case& c : cases) {
    SetExpCurve(c.base, c.extra, c.correction);
    EXPECT_EQ(Hero(1).ExpForLevel(c.level), c.expected) << c.base << "/" << c.extra << "/" << c.correction << " L" << c.level;
  }
  // Every level of the three settings follows the closed form.
  for (const Case& c : {Case{300, 300, 0, 0, 0}, Case{999, 999, 999, 0, 0}, Case{25, 40, -5, 0, 0}}) {
    // Only the curve is taken from these three cases; their level and expected fields are unused.
    // The third case has a negative correction.
    SetExpCurve(c.base, c.extra, c.correction);
    for (int32_t level = 2; level <= 99; ++level) {
      // Both products are carried in 64 bits, and the result is compared with ExpForLevel at every
      // level from 2 to 99.
      const int64_t expected = int64_t{level - 1} * (c.base + c.correction) + int64_t{c.extra} * (level - 1) * level / 2;
      EXPECT_EQ(Hero(1).ExpForLevel(level), expected) << "level " << level;
    }
  }
}

TEST_F(PlayerTest, MaxLevelStopsBelowTheFirstLevelBeyondTheCurve) {
  SetExpCurve(5000, 5000, 50);
  // Level 62 needs 9,763,050; level 63 would need 10,078,100.
  EXPECT_EQ(Hero(1).MaxLevel(), 62);
  // Gaining 9999999 from level 1 lands on level 62 with experience at 9999999. A second gain
  // leaves it there instead of going past the cap.
  Hero(1).GainExp(9999999, false);
  EXPECT_EQ(Hero(1).Level, 62);
  EXPECT_EQ(Hero(1).Experience, 9999999);
  Hero(1).GainExp(9999999, false);
  EXPECT_EQ(Hero(1).Experience, 9999999);
  // A record MaxLevel inside the range wins over the curve. The value 5000 is out of range, so the
  // curve's 62 is used.
  dataBase.Heroes.Find(1)->MaxLevel = 30;
  EXPECT_EQ(Hero(1).MaxLevel(), 30);
  dataBase.Heroes.Find(1)->MaxLevel = 5000;  // a damaged record
  EXPECT_EQ(Hero(1).MaxLevel(), 62);
}

TEST_F(PlayerTest, LevelsLearnSkillsOnTheWayUpAndKeepThemOnTheWayDown) {
  TLcfgPlayerItem& hero = Hero(1);
  EXPECT_EQ(hero.Level, 1);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{1}));
  // With true, each call that gains levels posts one line for the new level, then any skill
  // learnt, then an empty entry. Levels 2 and 4 get no line of their own. The 1500 gained is
  // exactly the need of level 3, as the later LevelDown check confirms.
  hero.GainExp(1500, true);  // level 3
  EXPECT_EQ(hero.Level, 3);
  // LevelUp sets experience to the need of the new level.
  hero.LevelUp(2, true);  // level 5: skill 2
  EXPECT_EQ(hero.Level, 5);
  EXPECT_EQ(hero.Experience, hero.ExpForLevel(5));
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(posted, (std::vector<std::string>{"Hero1  Lv\0013\001 up!", "", "Hero1  Lv\0015\001 up!", "Skill2 learnt", ""}));
  // Twenty levels with no messages; skill 3 is learnt somewhere on the way to 25.
  hero.LevelUp(20, false);
  EXPECT_EQ(hero.Level, 25);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{1, 2, 3}));
  // Going down resets experience to the need of level 3 (1500) and keeps every skill learnt.
  hero.LevelDown(22);
  EXPECT_EQ(hero.Level, 3);
  EXPECT_EQ(hero.Experience, 1500);
  EXPECT_EQ(SkillsOf(hero), (std::vector<int32_t>{1, 2, 3}));
  // Losing more than the hero holds stops at level 1 with 0 experience.
  hero.LoseExp(2000000000);
  EXPECT_EQ(hero.Level, 1);
  EXPECT_EQ(hero.Experience, 0);
  hero.LevelUp(2000000000, false);  // bounded by the level range, not looping for ever
  EXPECT_EQ(hero.Level, 99);
}

// HP = 50 + 10 L, SP = 10 + 2 L, attack = 10 + L, defence = 8 + L, spirit = 6 + L,
// agility = 12 + L, plus bonuses and equipment.
TEST_F(PlayerTest, ParametersFromCurvesBonusesAndEquipment) {
  // Worked case: at level 40 with a bonus of 5, HP is 50 + 400 + 5 = 455, and attack is 10 + 40 +
  // 5 + 10 from the equipment = 65. At level 99 with −2000, every sum falls below its floor: HP
  // and the four other parameters stop at 1, SP at 0.
  struct Case {
    int32_t level;
    bool equipped;
    int32_t bonus;
    std::array<int32_t, 6> expected;  // max HP, max SP, attack, defence, spirit, agility
  };
  const Case cases[] = {
      {1, false, 0, {60, 12, 11, 9, 7, 13}},
      {10, false, 0, {150, 30, 20, 18, 16, 22}},
      {10, true, 0, {150, 30, 30, 33, 19, 26}},
      {40, true, 5, {455, 95, 65, 68, 54, 61}},
      {99, false, -2000, {1, 0, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Reset before each case, so no level, bonus or equipment from the case before carries over.
    heroes.Reset();
    TLcfgPlayerItem& hero = Hero(2);
    hero.LevelUp(c.level - 1, false);
    if (c.equipped) {
      // Equip takes items from the party's inventory, so each item is added first.
      for (int32_t item : {kSword, kShield, kMail, kHelmet, kRing}) party.AddItem(item, 1);
      for (int32_t slot = 0; slot < 5; ++slot) hero.Equip(slot, std::array{kSword, kShield, kMail, kHelmet, kRing}[slot]);
    }
    // The same bonus goes to all six parameters, so the index order does not matter here.
    for (int32_t which = 0; which < 6; ++which) hero.RaiseParameter(which, c.bonus);
    const std::array<int32_t, 6> got{hero.MaxHp(), hero.MaxSp(), hero.Attack(), hero.Defence(), hero.Spirit(), hero.Agility()};
    EXPECT_EQ(got, c.expected) << "level " << c.level;
  }
}

TEST_F(PlayerTest, RaiseParameterClampsBonusesAndCutsHpAndSp) {
  TLcfgPlayerItem& hero = Hero(1);
  // Bonuses clamp at ±9999 for max HP and at ±999 for attack. With a base of 60 and a bonus of
  // −9999, max HP sinks to its floor of 1, and the full HP held is cut down to it.
  hero.RaiseParameter(0, 20000);
  EXPECT_EQ(hero.MaxHpBonus, 9999);
  EXPECT_EQ(hero.MaxHp(), 9999);
  hero.RecoverAll();
  hero.RaiseParameter(0, -20000);
  EXPECT_EQ(hero.MaxHpBonus, -9999);
  EXPECT_EQ(hero.Hp, 1);
  hero.RaiseParameter(2, 5000);
  EXPECT_EQ(hero.AttackBonus, 999);
  EXPECT_EQ(hero.BaseAttack(), 999);
  // No expectation follows; the call only has to return.
  hero.RaiseParameter(7, 5);  // no such parameter
}

// Slot 0 takes weapons, 1 shields, 2 mail, 3 helmets and 4 the ring. Item 0, which empties a slot,
// fits any valid slot. Item 99 and slots 5 and −1 do not fit.
TEST_F(PlayerTest, EquipmentFitsItsSlotAndMovesThroughTheInventory) {
  TLcfgPlayerItem& hero = Hero(1);
  struct Case {
    int32_t slot, item;
    bool fits;
  };
  const Case cases[] = {{0, kSword, true},   {0, kShield, false}, {1, kShield, true}, {1, kSword, false},
                        {2, kMail, true},    {3, kHelmet, true},  {4, kRing, true},   {4, kMail, false},
                        {0, 0, true},        {0, 99, false},      {5, kSword, false}, {-1, 0, false}};
  for (const Case& c : cases) EXPECT_EQ(hero.CanEquip(c.slot, c.item), c.fits) << c.slot << " " << c.item;
  // Each equip moves one item out of ItemCount. EquippedCount counts only items worn by party
  // members.
  party.AddItem(kSword, 2);
  party.AddItem(kShield, 1);
  party.AddItem(kGreatAxe, 1);
  hero.Equip(0, kSword);
  hero.Equip(1, kShield);
  EXPECT_EQ(party.ItemCount(kSword), 1);
  EXPECT_EQ(party.ItemCount(kShield), 0);
  EXPECT_EQ(party.EquippedCount(kSword), 0);  // hero 1 is not in the party
  party.AddMember(1);
  EXPECT_EQ(party.EquippedCount(kSword), 1);
  EXPECT_TRUE(party.HasItem(kShield));
  // A two-handed weapon empties the other hand, whose item goes back.
  hero.Equip(0, kGreatAxe);
  EXPECT_EQ(hero.EquippedAt(1), 0);
  EXPECT_EQ(party.ItemCount(kShield), 1);
  EXPECT_EQ(party.ItemCount(kSword), 2);
  hero.Unequip(0);
  EXPECT_EQ(party.ItemCount(kGreatAxe), 1);
  // Two weapons: the second hand takes a weapon.
  hero.TwoWeapons = 1;
  EXPECT_TRUE(hero.CanEquip(1, kSword));
  EXPECT_EQ(hero.EquipCandidateCount(1), 4);  // empty, sword, great axe, shield
  EXPECT_EQ(hero.EquipCandidate(1, 1), kGreatAxe);
}

// The cursed two-handed axe stays in hand 0, so the shield can't be equipped. Hand 1 stays empty
// and the shield remains in the inventory.
TEST_F(PlayerTest, CursedTwoHandedWeaponHoldsTheOtherHand) {
  TLcfgPlayerItem& hero = Hero(1);
  party.AddItem(kCursedAxe, 1);
  party.AddItem(kShield, 1);
  hero.Equip(0, kCursedAxe);
  hero.Equip(1, kShield);
  EXPECT_EQ(hero.EquippedAt(1), 0);
  EXPECT_EQ(party.ItemCount(kShield), 1);
}

// The poison from the worn mail survives RemoveCondition and RecoverAll, and ends only when the
// mail comes off.
TEST_F(PlayerTest, ArmourThatInflictsKeepsItsConditionOnTheWearer) {
  TLcfgPlayerItem& hero = Hero(1);
  party.AddItem(kCursedMail, 1);
  hero.Equip(2, kCursedMail);
  EXPECT_TRUE(hero.HasCondition(kPoison));
  hero.RemoveCondition(kPoison);
  EXPECT_TRUE(hero.HasCondition(kPoison));
  hero.RecoverAll();
  EXPECT_TRUE(hero.HasCondition(kPoison));
  hero.Unequip(2);
  EXPECT_FALSE(hero.HasCondition(kPoison));
}

// The great axe is equipped without being taken from the inventory, whose count stays 0. Level 10
// on the 300/300/0 curve needs 9 × 300 + 300 × 9 × 10 / 2 = 16200. HP and SP start full at 150 and
// 30.
TEST_F(PlayerTest, ResetEquipsTheInitialItemsThatFit) {
  TLcfPlayerItem& record = *dataBase.Heroes.Find(3);
  record.InitialEquipment = {kGreatAxe, kShield, kRing, kHelmet, 77};
  record.InitialLevel = 10;
  heroes.Reset();
  const TLcfgPlayerItem& hero = Hero(3);
  // The shield goes with a two-handed weapon (also in the database); the ring and the
  // missing item do not fit their slots.
  EXPECT_EQ(hero.Equipment, (std::array<uint16_t, 5>{kGreatAxe, 0, 0, kHelmet, 0}));
  // Reset clears the shield from the database record itself too, not only from the hero.
  EXPECT_EQ(record.InitialEquipment[1], 0);
  EXPECT_EQ(party.ItemCount(kGreatAxe), 0);
  EXPECT_EQ(hero.Level, 10);
  EXPECT_EQ(hero.Experience, 16200);
  EXPECT_EQ(hero.Hp, 150);
  EXPECT_EQ(hero.Sp, 30);
}

// Skill mode 1 replaces the list with the class skills up to the level (4 and 5 at level 5, only 4
// at level 1). Mode 2 adds them and mode 0 keeps the old list. Stat mode 3 gives the class curve
// (205 at level 5), mode 0 keeps 100 and mode 1 gives 50.
TEST_F(PlayerTest, ChangeClassKeepsOrResetsAsAsked) {
  struct Case {
    bool resetLevel;
    int32_t statMode, skillMode;
    int32_t level;
    std::vector<int32_t> skills;
    int32_t maxHp;
  };
  // Hero 1 at level 5 knows skills 1 and 2 and has 100 maximum HP; the class curve
  // gives 200 + L HP and its list teaches skill 4 at level 1 and 5 at level 3.
  const Case cases[] = {
      {false, 0, 0, 5, {1, 2}, 100},
      {false, 3, 1, 5, {4, 5}, 205},
      {false, 1, 2, 5, {1, 2, 4, 5}, 50},
      {true, 2, 1, 1, {4}, 201},
      {true, 3, 0, 1, {1, 2}, 201},
  };
  for (const Case& c : cases) {
    heroes.Reset();
    party.Reset();
    TLcfgPlayerItem& hero = Hero(1);
    hero.LevelUp(4, false);
    party.AddItem(kSword, 1);
    hero.Equip(0, kSword);
    // In every case the sword returns to the inventory, TwoWeapons and CustomCommands end at 1,
    // and HP stays between 1 and the new maximum.
    hero.ChangeClass(1, c.resetLevel, false, c.statMode, c.skillMode);
    EXPECT_EQ(hero.ClassId(), 1);
    EXPECT_EQ(hero.Level, c.level);
    EXPECT_EQ(SkillsOf(hero), c.skills) << c.statMode << c.skillMode;
    EXPECT_EQ(hero.MaxHp(), c.maxHp) << c.statMode << c.skillMode;
    EXPECT_EQ(hero.EquippedAt(0), 0);
    EXPECT_EQ(party.ItemCount(kSword), 1);
    EXPECT_EQ(hero.TwoWeapons, 1);
    EXPECT_EQ(hero.CustomCommands, 1);
    EXPECT_GE(hero.Hp, 1);
    EXPECT_LE(hero.Hp, hero.MaxHp());
  }
  // An unknown class id throws EGameError.
  EXPECT_THROW(Hero(1).ChangeClass(9, false, false, 0, 0), EGameError);
}

// The NameOverride value checked first marks that there is no override. GetName then reads the
// database name, so renaming the record shows through. Setting a name equal to the record's name
// restores that marker.
TEST_F(PlayerTest, NamesAndGraphicsFallBackToTheDataBase) {
  TLcfgPlayerItem& hero = Hero(2);
  EXPECT_EQ(hero.NameOverride, "\001");
  EXPECT_EQ(hero.GetName(), "Hero2");
  hero.SetName("Bram");
  EXPECT_EQ(hero.GetName(), "Bram");
  hero.SetName("Hero2");
  EXPECT_EQ(hero.NameOverride, "\001");
  dataBase.Heroes.Find(2)->Name = "Renamed";
  EXPECT_EQ(hero.GetName(), "Renamed");
  hero.SetTitle("Knight");
  EXPECT_EQ(hero.GetTitle(), "Knight");
  TLcfPlayerItem& record = *dataBase.Heroes.Find(2);
  record.SpriteFile = "Walker";
  record.SpriteIndex = 2;
  record.FaceFile = "Faces";
  record.FaceIndex = 5;
  hero.SetSprite("Other", 1, true);
  EXPECT_EQ(hero.GetSprite().file, "Other");
  EXPECT_TRUE(hero.GetSprite().transparent);
  // Setting the record's own file and index clears SpriteFile, yet GetSprite still gives index 2
  // from the record. SetFace clears FaceFile the same way.
  hero.SetSprite("Walker", 2, false);
  EXPECT_TRUE(hero.SpriteFile.empty());
  EXPECT_EQ(hero.GetSprite().index, 2);
  hero.SetFace("Faces", 5);
  EXPECT_TRUE(hero.FaceFile.empty());
  // A different index keeps the hero's own face, so GetFace gives 6.
  hero.SetFace("Faces", 6);
  EXPECT_EQ(hero.GetFace().index, 6);
}

// The seven ids are padded with −1. Adding inserts before the 0 entry and skips duplicates and ids
// the database lacks. Removing shifts the later ids left, and removing 0 leaves only the 0 entry.
TEST_F(PlayerTest, BattleCommandEdits) {
  dataBase.BattleSystem.Commands.Resize(5);
  TLcfPlayerItem& record = *dataBase.Heroes.Find(1);
  record.BattleCommands = {1, 2, 0, -1, -1, -1, -1};
  TLcfgPlayerItem& hero = Hero(1);
  EXPECT_EQ(hero.BattleCommand(1), 2);
  hero.EditCommand(4, true);
  EXPECT_EQ(hero.BattleCommands, (TBattleCommandIds{1, 2, 4, 0, -1, -1, -1}));
  hero.EditCommand(2, true);  // already there
  hero.EditCommand(9, true);  // beyond the database
  EXPECT_EQ(hero.BattleCommands, (TBattleCommandIds{1, 2, 4, 0, -1, -1, -1}));
  hero.EditCommand(1, false);
  EXPECT_EQ(hero.BattleCommands, (TBattleCommandIds{2, 4, 0, -1, -1, -1, -1}));
  hero.EditCommand(0, false);
  EXPECT_EQ(hero.BattleCommands, (TBattleCommandIds{0, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(hero.BattleCommand(6), -1);
}

// Writing, reading and writing again must give the same bytes. The copy shares the world, so the
// name, level, HP, condition and class come back. Hero 4 was not saved, and asking for it throws.
TEST_F(PlayerTest, HeroesSurviveASaveByteForByte) {
  TLcfgPlayerItem& hero = Hero(1);
  hero.LevelUp(9, false);
  hero.SetName("Bram");
  hero.SetFace("Faces", 3);
  hero.RaiseParameter(2, 7);
  party.AddItem(kSword, 1);
  hero.Equip(0, kSword);
  hero.AddCondition(kPoison);
  hero.LoseHp(20, false);
  hero.Row = 1;
  Hero(2).ChangeClass(1, false, false, 0, 1);
  const Bytes bytes = Write(heroes);

  TLcfgPlayer copy{world};
  Read(copy, bytes);
  EXPECT_EQ(Write(copy), bytes);
  EXPECT_EQ(copy.Hero(1).GetName(), "Bram");
  EXPECT_EQ(copy.Hero(1).Level, 10);
  EXPECT_EQ(copy.Hero(1).Hp, hero.Hp);
  EXPECT_TRUE(copy.Hero(1).HasCondition(kPoison));
  EXPECT_EQ(copy.Hero(2).ClassId(), 1);
  EXPECT_THROW(copy.Hero(4), EGameError);
}

// On loading, each bad field is clamped: level to 99, experience to 0, bonuses to 9999 and −999,
// HP to 0 and SP to its maximum. The skill count is cut to the one entry the block holds, item 50
// is emptied, the class override becomes −1, conditions are held to six and the row becomes 1.
TEST_F(PlayerTest, DamagedHeroRecordLoadsClamped) {
  TLcfgPlayerItem& hero = Hero(1);
  hero.Level = 500;
  hero.Experience = -4;
  hero.MaxHpBonus = 1 << 30;
  hero.AttackBonus = -1 << 30;
  hero.Hp = -9;
  hero.Sp = 1 << 30;
  hero.SkillCount = 1000;  // the block holds one
  hero.Equipment = {50, kShield, 0, 0, 0};
  hero.ClassOverride = 12;
  hero.ConditionCount = 1 << 30;
  hero.Row = 7;
  const Bytes bytes = Write(heroes);
  // A hero the database lacks, and one missing from the save.
  dataBase.Heroes.Remove(3);
  // Hero 3, dropped from the database, is not loaded. Hero 7, added after the save, is created
  // fresh at level 1.
  dataBase.Heroes.GetOrCreate(7);

  TLcfgPlayer copy{world};
  Read(copy, bytes);
  const TLcfgPlayerItem& loaded = copy.Hero(1);
  EXPECT_EQ(loaded.Level, 99);
  EXPECT_EQ(loaded.Experience, 0);
  EXPECT_EQ(loaded.MaxHpBonus, 9999);
  EXPECT_EQ(loaded.AttackBonus, -999);
  EXPECT_EQ(loaded.Hp, 0);
  EXPECT_EQ(loaded.Sp, loaded.MaxSp());
  EXPECT_EQ(loaded.KnownSkillCount(), 1);
  EXPECT_EQ(loaded.Equipment, (std::array<uint16_t, 5>{0, kShield, 0, 0, 0}));
  EXPECT_EQ(loaded.ClassOverride, -1);
  EXPECT_LE(loaded.ConditionCount, 6);
  EXPECT_EQ(loaded.Row, 1);
  EXPECT_EQ(copy.Find(3), nullptr);
  EXPECT_EQ(copy.Hero(7).Level, 1);

  // Looking into the save without its game keeps every value as written.
  TLcfgPlayer asSaved{world};
  // AsSaved skips the clamps and the database checks, so level 500 and hero 3 stay and the bytes
  // write back unchanged.
  asSaved.AsSaved = true;
  Read(asSaved, bytes);
  EXPECT_EQ(asSaved.Hero(1).Level, 500);
  EXPECT_NE(asSaved.Find(3), nullptr);
  EXPECT_EQ(Write(asSaved), bytes);
}

// The 12 bytes hold six uint16 ids, so only those are read despite the huge count. Id 9 is skipped
// because the database has six heroes. Then 2, 1, 3 and 4 fill the four places, and 5 is left out.
TEST_F(PlayerTest, InitialPartyStopsAtTheBytesHeldAndAtFourMembers) {
  dataBase.Heroes.Resize(6);
  dataBase.System.InitialPartyCount = 2000000000;
  dataBase.System.InitialParty.Resize(12);
  const uint16_t ids[] = {2, 9, 1, 3, 4, 5};
  for (int i = 0; i < 6; ++i) dataBase.System.InitialParty.Set<uint16_t>(i, ids[i]);
  party.Reset();
  EXPECT_EQ(party.MemberCount, 4);
  EXPECT_EQ(party.MemberIdAt(0), 2);
  EXPECT_EQ(party.MemberIdAt(3), 4);
}

// SetUpTestParty replaces the party: hero 3 leaves and hero 40, absent from the database, is
// skipped, leaving one member. The displaced axe lands in the inventory. The potion, with
// FieldOnly cleared, is stocked to 99.
TEST_F(PlayerTest, BattleTestPartyJoinsAtItsLevelsWithItsEquipment) {
  party.AddMember(3);
  party.AddItem(kSword, 1);
  TLcfTestPlayer& testParty = dataBase.System.TestParty;
  TLcfTestPlayerItem& first = testParty.Append();
  first.HeroId = 2;
  first.Level = 10;
  first.Weapon = kGreatAxe;
  first.Shield = kShield;  // pushes the two-handed axe out of the other hand
  first.Helmet = kHelmet;
  TLcfTestPlayerItem& missing = testParty.Append();
  missing.HeroId = 40;
  dataBase.Items.Find(kPotion)->FieldOnly = 0;
  scene = kUnitSceneBattle;
  party.SetUpTestParty();
  EXPECT_EQ(party.MemberCount, 1);
  const TLcfgPlayerItem& hero = Hero(2);
  EXPECT_EQ(hero.Level, 10);
  EXPECT_EQ(hero.Equipment, (std::array<uint16_t, 5>{0, kShield, 0, kHelmet, 0}));
  EXPECT_EQ(party.ItemCount(kGreatAxe), 1);
  EXPECT_EQ(hero.Hp, hero.MaxHp());
  EXPECT_EQ(party.ItemCount(kPotion), 99);
  EXPECT_EQ(party.ItemCount(kSword), 1);  // weapons are not used in battle
}

// INT32_MIN and 0 rise to 1, and INT32_MAX falls to 99. The test party is cleared and rebuilt each
// round.
TEST_F(PlayerTest, BattleTestLevelsOutsideTheRangeAreHeldToIt) {
  for (const auto& [given, expected] : {std::pair{INT32_MIN, 1}, std::pair{0, 1}, std::pair{INT32_MAX, 99}}) {
    TLcfTestPlayer& testParty = dataBase.System.TestParty;
    testParty.Clear();
    TLcfTestPlayerItem& entry = testParty.Append();
    entry.HeroId = 2;
    entry.Level = given;
    party.SetUpTestParty();
    EXPECT_EQ(Hero(2).Level, expected) << given;
  }
}

// Attack 11 and agility 13 at level 1; sword 10, axe 30 (one-handed here), shield 2.
TEST_F(PlayerTest, OneHandCountsItsOwnWeaponAndAShieldButNotTheOtherWeapon) {
  dataBase.Items.Find(kGreatAxe)->TwoHanded = 0;
  dataBase.Items.Find(kShield)->Attack = 2;
  TLcfgPlayerItem& hero = Hero(1);
  hero.TwoWeapons = 1;
  for (int32_t item : {kSword, kGreatAxe, kShield, kRing}) party.AddItem(item, 1);
  hero.Equip(0, kSword);
  hero.Equip(1, kShield);
  hero.Equip(4, kRing);
  EXPECT_EQ(hero.HandAttack(0), 23);
  EXPECT_EQ(hero.HandAgility(0), 17);
  hero.Equip(1, kGreatAxe);
  EXPECT_EQ(hero.HandAttack(0), 21);
  EXPECT_EQ(hero.HandAttack(1), 41);
  EXPECT_EQ(hero.BaseAttack(), 51);  // both weapons
  hero.AddCondition(kWeak);
  EXPECT_EQ(hero.HandAttack(1), 20);
}

// A strike with one hand: the attack and agility of that hand, and its weapon's hit rate
// and critical bonus alone.
TEST_F(PlayerTest, AStrikingHandCountsOnlyItsWeapon) {
  dataBase.Items.Find(kGreatAxe)->TwoHanded = 0;
  dataBase.Items.Find(kSword)->HitRate = 95;
  dataBase.Items.Find(kGreatAxe)->HitRate = 60;
  dataBase.Items.Find(kGreatAxe)->CriticalBonus = 30;
  TLcfgPlayerItem& hero = Hero(1);
  hero.TwoWeapons = 1;
  for (int32_t item : {kSword, kGreatAxe}) party.AddItem(item, 1);
  hero.Equip(0, kSword);
  hero.Equip(1, kGreatAxe);
  struct Case {
    int32_t hand, attack, hitRate;
    bool axeCritical;
  };
  for (const Case c : {Case{-1, 51, 95, true}, Case{0, 21, 95, false}, Case{1, 41, 60, true}}) {
    hero.StrikingHand = c.hand;
    EXPECT_EQ(hero.BaseAttack(), c.attack) << c.hand;
    EXPECT_EQ(hero.HandAttack(c.hand < 0 ? 0 : c.hand), c.hand == 1 ? 41 : 21) << c.hand;
    EXPECT_EQ(hero.HitRate(), c.hitRate) << c.hand;
    EXPECT_EQ(hero.CriticalChance() >= 30, c.axeCritical) << c.hand;
  }
  // Restores the both-hands state for later calls.
  hero.StrikingHand = -1;
}

// A two-weapon hero's ignore-evasion, attack-twice and SP cost are the striking hand's,
// or, between strikes, the hand its motion chose last.
TEST_F(PlayerTest, TwoWeaponFlagsComeFromTheHandInUse) {
  dataBase.Items.Find(kGreatAxe)->TwoHanded = 0;
  TLcfItemItem& sword = *dataBase.Items.Find(kSword);
  TLcfItemItem& axe = *dataBase.Items.Find(kGreatAxe);
  sword.IgnoreEvasion = 1;
  sword.SpCost = 3;
  axe.AttackTwice = 1;
  axe.SpCost = 5;
  TLcfgPlayerItem& hero = Hero(1);
  hero.TwoWeapons = 1;
  for (int32_t item : {kSword, kGreatAxe}) party.AddItem(item, 1);
  hero.Equip(0, kSword);
  hero.Equip(1, kGreatAxe);
  struct Case {
    int32_t strikingHand, motionHand;
    bool ignoresEvasion, attacksTwice;
    int32_t spCost;
  };
  for (const Case c : {Case{0, 1, true, false, 3}, Case{1, 0, false, true, 5}, Case{-1, 0, true, false, 3},
                       Case{-1, 1, false, true, 5}}) {
    hero.StrikingHand = c.strikingHand;
    hero.Hand = c.motionHand;
    EXPECT_EQ(hero.IgnoresEvasion(), c.ignoresEvasion) << c.strikingHand << " " << c.motionHand;
    EXPECT_EQ(hero.AttacksTwice(), c.attacksTwice) << c.strikingHand << " " << c.motionHand;
    EXPECT_EQ(hero.WeaponSpCost(), c.spCost) << c.strikingHand << " " << c.motionHand;
  }
  // A shield in the second hand lends no weapon flags.
  hero.Equip(1, 0);
  // With the second hand emptied, striking with it gives no attack-twice and an SP cost of 0.
  hero.StrikingHand = 1;
  EXPECT_FALSE(hero.AttacksTwice());
  EXPECT_EQ(hero.WeaponSpCost(), 0);
  hero.StrikingHand = -1;
  hero.Hand = 0;
}

// The scene decides first: in scene 0 nothing is usable, and in battle the potion, as medicine,
// ignores its hero set. In the menu, hero 2, whom the set allows, may use the potion. The sword
// and the unknown id 99 are refused.
TEST_F(PlayerTest, HeroItemUseFollowsPermissionAndScene) {
  TLcfItemItem& potion = *dataBase.Items.Find(kPotion);
  SetBlock(potion.HeroSet, potion.HeroSetCount, {0, 1});  // only hero 2 by the set
  scene = kUnitSceneBattle;
  EXPECT_TRUE(Hero(1).CanUseItem(kPotion));  // medicine ignores the set
  EXPECT_FALSE(Hero(1).CanUseItem(kSword));
  scene = 0;
  EXPECT_FALSE(Hero(2).CanUseItem(kPotion));  // nothing is used on the field
  scene = kUnitSceneMenu;
  EXPECT_TRUE(Hero(2).CanUseItem(kPotion));
  EXPECT_FALSE(Hero(2).CanUseItem(99));
}

}  // namespace
