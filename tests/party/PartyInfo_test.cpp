// The party's record: its limits on members, items, gold and timers, the new-game
// reset, and its save chunks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/LD_DataBase.h"
#include "files/LcfStream.h"
#include "party/LGD_PartyInfo.h"
#include "support/RecordBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ChunkIds;
using testsupport::Read;
using testsupport::Write;

// The block holds one uint16_t per hero, so it is sized at two bytes per id, while Set takes the
// element index i.
void SetInitialParty(TLctDataBase& dataBase, const std::vector<uint16_t>& ids) {
  dataBase.System.InitialPartyCount = static_cast<int32_t>(ids.size());
  dataBase.System.InitialParty.Resize(static_cast<int64_t>(ids.size() * 2));
  for (size_t i = 0; i < ids.size(); ++i) dataBase.System.InitialParty.Set<uint16_t>(static_cast<int64_t>(i), ids[i]);
}

// Six heroes and ten items exist; party gets no callbacks.
class PartyInfoTest : public testing::Test {
 protected:
  PartyInfoTest() {
    dataBase.Heroes.Resize(6);
    dataBase.Items.Resize(10);
  }

  std::vector<int32_t> MemberIds() const {
    std::vector<int32_t> ids;
    for (int32_t slot = 0; slot < party.MemberCount; ++slot) ids.push_back(party.MemberIdAt(slot));
    return ids;
  }
  std::vector<int32_t> ItemIds() const {
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < party.ItemKindCount; ++i) ids.push_back(party.ItemIdAt(i));
    return ids;
  }

  TLctDataBase dataBase;
  TLcfgPartyInfo party{TPartyInfoServices{dataBase, {}, {}, {}}};
};

// The repeated 3 is kept once, and 4 is refused because the party already has four. RemoveMember
// closes the gap and ignores hero 6, which is not a member. The Members block holds two bytes per
// member, so it is 6 for three members. Slots outside the members read as 0.
TEST_F(PartyInfoTest, MembersAreAtMostFourAndEachOnce) {
  for (int32_t id : {3, 1, 3, 5, 2, 4}) party.AddMember(id);
  EXPECT_EQ(MemberIds(), (std::vector<int32_t>{3, 1, 5, 2}));
  EXPECT_EQ(party.LeaderId(), 3);
  party.RemoveMember(1);
  party.RemoveMember(6);  // not a member
  EXPECT_EQ(MemberIds(), (std::vector<int32_t>{3, 5, 2}));
  EXPECT_EQ(party.Members.ByteSize(), 6);
  EXPECT_TRUE(party.IsMember(2));
  EXPECT_FALSE(party.IsMember(1));
  EXPECT_EQ(party.MemberIdAt(3), 0);
  EXPECT_EQ(party.MemberIdAt(-1), 0);
}

// The loader runs for each member added and again when a member moves slot. Hero 2 loads with file
// "Two" and index 0, then hero 4 loads with an empty file and index 4. Hero 4 loads again when it
// moves to slot 0.
TEST_F(PartyInfoTest, FacesFollowTheSlots) {
  dataBase.Heroes.Find(2)->FaceFile = "Two";
  dataBase.Heroes.Find(4)->FaceIndex = 4;
  std::vector<std::string> loads;
  TLcfgPartyInfo faces{TPartyInfoServices{dataBase,
                                          [&loads](TVesperSheet& sheet, const TFaceRef& face) {
                                            EXPECT_EQ(sheet.Width(), 48);
                                            EXPECT_TRUE(sheet.transparent);
                                            loads.push_back(face.file + "/" + std::to_string(face.index));
                                          },
                                          {},
                                          {}}};
  faces.AddMember(2);
  faces.AddMember(4);
  faces.RemoveMember(2);  // hero 4 moves up to slot 0 and its face with it
  EXPECT_EQ(loads, (std::vector<std::string>{"Two/0", "/4", "/4"}));
  EXPECT_EQ(faces.FaceSheet(4), nullptr);
}

// Counts are capped at 99, so 60 + 50 and 150 both give 99. Id 0 and amounts of zero or less add
// nothing. Removing 0 changes nothing, and removing more than is held drops the kind, shrinking
// ItemCounts and ItemUses to one byte per remaining kind.
TEST_F(PartyInfoTest, ItemsStayAscendingWithOneToNinetyNinePieces) {
  party.AddItem(5, 60);
  party.AddItem(5, 50);
  party.AddItem(2, 150);
  party.AddItem(9, 1);
  party.AddItem(0, 3);   // no such id
  party.AddItem(7, 0);   // nothing to add
  party.AddItem(7, -4);
  EXPECT_EQ(ItemIds(), (std::vector<int32_t>{2, 5, 9}));
  EXPECT_EQ(party.ItemCount(5), 99);
  EXPECT_EQ(party.ItemCount(2), 99);
  EXPECT_EQ(party.ItemCount(7), 0);
  EXPECT_EQ(party.ItemCountAt(3), 0);
  EXPECT_EQ(party.ItemIdAt(-1), 0);

  party.RemoveItem(5, 0);
  EXPECT_EQ(party.ItemCount(5), 99);
  party.RemoveItem(5, 200);
  EXPECT_EQ(ItemIds(), (std::vector<int32_t>{2, 9}));
  EXPECT_EQ(party.ItemCounts.ByteSize(), 2);
  EXPECT_EQ(party.ItemUses.ByteSize(), 2);
  EXPECT_TRUE(party.HasItem(9));
  EXPECT_FALSE(party.HasItem(5));
}

TEST_F(PartyInfoTest, EquippedItemsCountAsHeld) {
  // The fourth service reports two pieces of item 4 equipped, so HasItem is true for it even
  // though the bag is empty.
  TLcfgPartyInfo equipped{TPartyInfoServices{dataBase, {}, {}, [](int32_t id) { return id == 4 ? 2 : 0; }}};
  EXPECT_TRUE(equipped.HasItem(4));
  EXPECT_EQ(equipped.EquippedCount(4), 2);
  EXPECT_FALSE(equipped.HasItem(3));
}

// With 3 uses, each ConsumeItemUse raises the counter, and the third use takes one piece and
// resets it to 0. In the second round the count goes 1 + 2 = 3. Removing 1 leaves 2 and zeroes the
// counter, so the two later uses take no piece. With Uses 0, nothing is ever taken.
TEST_F(PartyInfoTest, UsesAreCountedAcrossCallsUntilARemovalResetsThem) {
  dataBase.Items.Find(3)->Uses = 3;
  party.AddItem(3, 2);
  party.ConsumeItemUse(3);
  party.ConsumeItemUse(3);
  EXPECT_EQ(party.ItemUsesAt(0), 2);
  party.ConsumeItemUse(3);
  EXPECT_EQ(party.ItemCount(3), 1);
  EXPECT_EQ(party.ItemUsesAt(0), 0);

  party.AddItem(3, 2);
  party.ConsumeItemUse(3);
  party.ConsumeItemUse(3);
  party.RemoveItem(3, 1);  // a removal starts the piece afresh
  party.ConsumeItemUse(3);
  party.ConsumeItemUse(3);
  EXPECT_EQ(party.ItemCount(3), 2);

  dataBase.Items.Find(4)->Uses = 0;  // unlimited
  party.AddItem(4, 1);
  for (int i = 0; i < 5; ++i) party.ConsumeItemUse(4);
  EXPECT_EQ(party.ItemCount(4), 1);
}

// Gold is clamped to 0 to 999999, and a negative gain leaves it unchanged.
TEST_F(PartyInfoTest, GoldStaysWithinItsRange) {
  party.GainGold(999990);
  party.GainGold(20);
  EXPECT_EQ(party.Gold, 999999);
  party.LoseGold(1000000);
  EXPECT_EQ(party.Gold, 0);
  party.GainGold(-5);
  EXPECT_EQ(party.Gold, 0);
}

// Two seconds are stored as 179 frames, and the shown seconds are frames / 60. Running counts down
// one frame per tick and stops after 120 ticks, at 59 frames, when the display reads 0. TickTimers
// returns true only when the shown second changes. Timer 2 set to 0 seconds starts at 59 frames,
// so a single tick leaves 58 and stops it.
TEST_F(PartyInfoTest, TimerShowsItsSecondsAndStopsOnTime) {
  party.SetTimer(0, 2);
  EXPECT_EQ(party.Timer1Frames, 179);
  EXPECT_EQ(party.TimerSeconds(0), 2);
  EXPECT_FALSE(party.TickTimers());  // not running yet
  party.StartTimer(0, true, false);
  int32_t refreshes = 0, frames = 0;
  while (party.Timer1Running != 0) {
    refreshes += party.TickTimers() ? 1 : 0;
    ++frames;
  }
  EXPECT_EQ(frames, 120);
  EXPECT_EQ(refreshes, 2);  // 2 -> 1 and 1 -> 0
  EXPECT_EQ(party.TimerSeconds(0), 0);
  EXPECT_EQ(party.Timer1Visible, 0);

  party.SetTimer(1, 0);
  party.StartTimer(1, false, true);
  party.TickTimers();
  EXPECT_EQ(party.Timer2Running, 0);
  EXPECT_EQ(party.Timer2Frames, 58);
}

TEST_F(PartyInfoTest, TimerSettingIsClamped) {
  // Index 5 sets the second timer. 6000 seconds is clamped to 5999, or 5999 * 60 + 59 = 359999
  // frames.
  party.SetTimer(5, 6000);
  EXPECT_EQ(party.Timer2Frames, 359999);
  EXPECT_EQ(party.TimerSeconds(1), 5999);
  // A negative time gives 0 frames, not the 59 that a setting of 0 gives.
  party.SetTimer(0, -3);
  EXPECT_EQ(party.Timer1Frames, 0);
  party.StartTimer(0, true, true);
  party.StopTimer(0);
  EXPECT_EQ(party.Timer1Running + party.Timer1Visible + party.Timer1InBattle, 0);
}

TEST_F(PartyInfoTest, TurnMatchesEveryAOnB) {
  struct TCase {
    int32_t a, b;
    std::vector<int32_t> turns;
  };
  // a = 0: the turn b alone; otherwise b and every a-th turn after it.
  const TCase cases[] = {{0, 3, {3}},       {2, 1, {1, 3, 5, 7, 9}}, {3, 5, {5, 8}},
                         {1, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {0, 0, {0}}, {3, 2, {2, 5, 8}}};
  for (const TCase& c : cases) {
    std::vector<int32_t> matched;
    party.ResetTurns();
    // NextTurn runs after each check, so loop turns 0 to 9 line up with the counter that
    // ResetTurns restarts at 0. That is why {0, 0} matches turn 0.
    for (int32_t turn = 0; turn < 10; ++turn, party.NextTurn()) {
      if (party.TurnMatches(c.a, c.b)) matched.push_back(turn);
    }
    EXPECT_EQ(matched, c.turns) << c.a << ", " << c.b;
  }
}

TEST_F(PartyInfoTest, ResetTakesTheInitialPartyOfHeroesThatExist) {
  // Hero 9 is beyond the six heroes, 0 is no hero, and the second 4 is a repeat, so only 4 and 2
  // join.
  SetInitialParty(dataBase, {4, 9, 0, 2, 4});
  party.AddItem(1, 1);
  party.GainGold(30);
  party.CountStep();
  party.Reset();
  EXPECT_EQ(MemberIds(), (std::vector<int32_t>{4, 2}));
  EXPECT_EQ(party.ItemKindCount, 0);
  EXPECT_EQ(party.Gold, 0);
  EXPECT_EQ(party.StepCount, 0);
}

TEST_F(PartyInfoTest, EmptyPartyStillWritesItsCounts) {
  // Chunks 1, 2 and 11 to 14 are written even when every list is empty.
  EXPECT_EQ(ChunkIds(Write(party)), (std::vector<int32_t>{1, 2, 11, 12, 13, 14}));
}

TEST_F(PartyInfoTest, SaveRoundTrip) {
  party.AddMember(2);
  party.AddMember(5);
  party.AddItem(7, 3);
  party.AddItem(1, 99);
  dataBase.Items.Find(7)->Uses = 5;
  party.ConsumeItemUse(7);
  party.GainGold(1234);
  party.SetTimer(1, 30);
  party.StartTimer(1, true, false);
  party.CountBattle();
  party.CountVictory();
  party.CountStep();
  const Bytes bytes = Write(party);

  TLcfgPartyInfo copy{TPartyInfoServices{dataBase, {}, {}, {}}};
  Read(copy, bytes);
  EXPECT_EQ(Write(copy), bytes);
  EXPECT_EQ(copy.LeaderId(), 2);
  EXPECT_EQ(copy.ItemCount(7), 3);
  // Items are kept ascending, so item 7 sits at index 1 after item 1, and that is where its one
  // consumed use is held.
  EXPECT_EQ(copy.ItemUsesAt(1), 1);
  EXPECT_EQ(copy.Gold, 1234);
  EXPECT_EQ(copy.TimerSeconds(1), 30);
  EXPECT_EQ(copy.Timer2Visible, 1);
  EXPECT_EQ(copy.VictoryCount, 1);
}

// A damaged file: counts that disagree with the lists, a hero twice, items out of
// order, too many pieces, gold out of range.
TEST_F(PartyInfoTest, DamagedSaveIsBroughtWithinLimits) {
  TLcfgPartyInfo damaged{TPartyInfoServices{dataBase, {}, {}, {}}};
  damaged.MemberCount = 9;
  damaged.Members.Resize(12);
  const uint16_t members[] = {3, 3, 0, 1, 2, 4};
  for (int i = 0; i < 6; ++i) damaged.Members.Set<uint16_t>(i, members[i]);
  damaged.ItemKindCount = 4;
  damaged.ItemIds.Resize(8);
  damaged.ItemCounts.Resize(4);
  // The item list is read only as long as its shortest part, so only the first three entries (9,
  // 2, 9) are read and item 5 is lost. They come back sorted and merged as 2 and 9, with 9 capped
  // at 99.
  damaged.ItemUses.Resize(3);  // the shortest list decides
  const uint16_t ids[] = {9, 2, 9, 5};
  const uint8_t counts[] = {200, 4, 1, 1};
  for (int i = 0; i < 4; ++i) {
    damaged.ItemIds.Set<uint16_t>(i, ids[i]);
    damaged.ItemCounts.Set<uint8_t>(i, counts[i]);
  }
  damaged.Gold = -7;
  damaged.Timer1Frames = 1 << 30;

  Read(party, Write(damaged));
  // The repeated 3 and the 0 are dropped, and the count of 9 is cut to the four valid ids.
  EXPECT_EQ(MemberIds(), (std::vector<int32_t>{3, 1, 2, 4}));
  EXPECT_EQ(ItemIds(), (std::vector<int32_t>{2, 9}));
  EXPECT_EQ(party.ItemCount(9), 99);
  EXPECT_EQ(party.ItemCounts.ByteSize(), 2);
  EXPECT_EQ(party.Gold, 0);
  // Gold is raised to 0 and the timer is cut to 359999 frames.
  EXPECT_EQ(party.Timer1Frames, 359999);
}

TEST_F(PartyInfoTest, ItemPermissionByHeroOrClass) {
  TLcfItemItem& item = *dataBase.Items.Find(1);
  item.HeroSetCount = 2;
  item.HeroSet.Resize(2);
  // Byte i of HeroSet stands for hero i + 1, so byte 1 permits hero 2 only. Hero 5 lies beyond the
  // two-byte set and is permitted.
  item.HeroSet.Set<uint8_t>(1, 1);  // only hero 2
  item.ClassSetCount = 2;
  item.ClassSet.Resize(2);
  item.ClassSet.Set<uint8_t>(0, 1);  // only without a class
  EXPECT_FALSE(party.ItemPermittedFor(item, 1, 0));
  EXPECT_TRUE(party.ItemPermittedFor(item, 2, 0));
  EXPECT_TRUE(party.ItemPermittedFor(item, 5, 0));  // beyond the set
  // With EquipByClass on, only ClassSet decides. Byte 0 stands for class 0, so hero 1 with no
  // class is permitted. Class 1 is not set and is refused, and class 4 lies beyond the set and is
  // permitted.
  dataBase.System.EquipByClass = 1;
  EXPECT_TRUE(party.ItemPermittedFor(item, 1, 0));
  EXPECT_FALSE(party.ItemPermittedFor(item, 1, 1));
  EXPECT_TRUE(party.ItemPermittedFor(item, 1, 4));
}

}  // namespace
