// The party commands: timers, gold, items and members, and what a variable operation
// reads of the party.

#include <gtest/gtest.h>

#include "interpreter/ScripterFixture.h"
#include "party/LGD_PartyInfo.h"

namespace {

class ScripterPartyTest : public ScripterFixture {
 protected:
  // The fixture gives the database five heroes, builds map 1 at 4×4 with the walker at 0,0, and
  // makes the world's leader the party's leader, so member changes reach the walker's graphic.
  ScripterPartyTest() : ScripterFixture("scripter-party-game") {
    dataBase_.Heroes.Resize(5);
    WriteMap(1, TLcfEvent(), 4, 4);
    world_.Party().SetPosition(1, 0, 0);
    world_.hooks.leaderHeroId = [this] { return party_.LeaderId(); };
    context_.hooks.party = &party_;
  }

  // The party reads heroes from dataBase_, with its other services left empty; as a member it is
  // built before the constructor body hands its address to the hooks.
  TLcfgPartyInfo party_{TPartyInfoServices{dataBase_, {}, {}, {}}};
};

TEST_F(ScripterPartyTest, GoldAndItemsFromConstantsOrVariables) {
  variables_[3] = 40;
  variables_[4] = 6;
  // Gold: 100 added, then variable 3 (40) taken away, and the last line's kind 7 adds 0, leaving
  // 60. Item 6 comes from variable 4 and gains 5; item 2 gains variable 4's 6 and then loses 1,
  // leaving 5.
  Run({{10310, 0, 0, 100}, {10310, 1, 1, 3}, {10320, 0, 1, 4, 0, 5}, {10320, 0, 0, 2, 1, 4},
       {10320, 1, 0, 2, 0, 1}, {10310, 0, 7, 50}});
  EXPECT_EQ(party_.Gold, 60);  // an amount of another kind is 0
  EXPECT_EQ(party_.ItemCount(6), 5);
  EXPECT_EQ(party_.ItemCount(2), 5);
}

TEST_F(ScripterPartyTest, MembersJoinAndLeaveAndTheWalkerTakesTheLeader) {
  world_.Party().GraphicName = "Before";
  dataBase_.Heroes.Find(3)->SpriteIndex = 5;
  variables_[1] = 3;
  // Hero 2 joins, then the hero in variable 1 (3) joins, giving two members.
  Run({{10330, 0, 0, 2}, {10330, 0, 1, 1}});
  EXPECT_EQ(party_.MemberCount, 2);
  // With hero 2 gone, hero 3 leads, and the walker takes hero 3's sprite index 5 and its empty
  // graphic name in place of "Before".
  Run({{10330, 1, 0, 2}});
  EXPECT_EQ(party_.LeaderId(), 3);
  EXPECT_EQ(world_.Party().GraphicName, "");
  EXPECT_EQ(world_.Party().GraphicIndex, 5);
}

TEST_F(ScripterPartyTest, TimerIsSetStartedAndStopped) {
  variables_[2] = 30;
  // Timer 0 gets a constant 5 and timer 1 variable 2's 30; the third line starts timer 1 with its
  // last two flags set, and timer 0 is left stopped.
  Run({{10230, 0, 0, 5, 0, 0, 0}, {10230, 0, 1, 2, 0, 0, 1}, {10230, 1, 0, 0, 1, 1, 1}});
  EXPECT_EQ(party_.TimerSeconds(0), 5);
  EXPECT_EQ(party_.TimerSeconds(1), 30);
  EXPECT_EQ(party_.Timer2Running + party_.Timer2Visible + party_.Timer2InBattle, 3);
  EXPECT_EQ(party_.Timer1Running, 0);
  // Stopping the second timer clears its running flag but keeps its 30 seconds.
  Run({{10230, 2, 0, 0, 0, 0, 1}});
  EXPECT_EQ(party_.Timer2Running, 0);
  EXPECT_EQ(party_.TimerSeconds(1), 30);
}

TEST_F(ScripterPartyTest, VariablesReadThePartysCounters) {
  party_.GainGold(75);
  party_.AddItem(4, 9);
  party_.AddMember(1);
  party_.SetTimer(1, 12);
  party_.CountBattle();
  party_.CountEscape();
  struct TCase {
    int32_t kind, a, b, value;
  };
  // Kind 4 reads item 4 three ways, and only the first sees the 9 held; kind 7 reads the party's
  // counters, with gold at 0 and timer 1's 12 seconds at 9.
  for (const TCase& c : {TCase{4, 4, 0, 9}, TCase{4, 4, 1, 0}, TCase{4, 4, 2, 0}, TCase{7, 0, 0, 75},
                         TCase{7, 2, 0, 1}, TCase{7, 4, 0, 1}, TCase{7, 7, 0, 1}, TCase{7, 5, 0, 0},
                         TCase{7, 9, 0, 12}, TCase{7, 1, 0, 0}}) {
    Run({{scVariable, 0, 1, 0, 0, c.kind, c.a, c.b}});
    EXPECT_EQ(variables_[1], c.value) << c.kind << " " << c.a << " " << c.b;
  }
}

}  // namespace
