// The demo game's dragon, run through the battle interpreter against a stand-in battle:
// it speaks at the opening and on its second turn, and heals once when its HP falls
// below half.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "files/LD_MapTree.h"
#include "interpreter/LGD_BattleScripter.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "support/RunPlayer.h"
#include "tools/demo_game.h"
#include "world/LGD_World.h"

namespace {

using namespace demo::game;

class DragonBattle : public TScripterBattle {
 public:
  explicit DragonBattle(TLcfgMonster& troop) : troop_(troop) {}
  TLcfgMonster& Troop() override { return troop_; }
  int32_t Condition() const override { return 0; }
  bool CanEscape() const override { return false; }
  const TLcfgUnitItem* ActingBattler() const override { return nullptr; }
  void EndBattleNow() override {}
  void PartyFlees() override {}
  void MonsterFlees(int32_t) override {}
  void ChangeBackground(const std::string&) override {}
  void ShowAnimation(int32_t id, bool, int32_t target) override { animations.push_back({id, target}); }

  std::vector<std::pair<int32_t, int32_t>> animations;

 private:
  TLcfgMonster& troop_;
};

class DemoBattleTest : public testing::Test {
 protected:
  DemoBattleTest() {
    dataBase_.Load(DemoGame());
    mapTree_.Load(DemoGame());
    world_.hooks.getSwitch = [this](int32_t id) { return switches_[id]; };
    world_.hooks.setSwitch = [this](int32_t id, bool on) { switches_[id] = on; };
    units_.party = &party_;
    heroes_.Reset();
    party_.AttachHeroes(&heroes_);
    party_.Reset();
    TBattleCondition condition = bcNone;
    troop_.SetUpTroop(kDragonBoss, condition, false);
    context_.hooks.party = &party_;
    context_.hooks.heroes = &heroes_;
    context_.hooks.battle = &battle_;
  }

  // The page a check at this turn starts (run to its end), or 0. Pages that start set
  // no variable, so the page is told by what is left on the stack before it runs.
  int32_t RunPage(int32_t turn, int32_t check) {
    party_.TurnCount = turn;
    scripter_.ClearPageDone();
    if (!scripter_.TryStartBattlePage(check, &Dragon())) return 0;
    int32_t page = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(scripter_.PageDone.size()); ++i) {
      if (scripter_.PageDone[static_cast<size_t>(i)]) page = i + 1;
    }
    for (int i = 0; i < 1000 && scripter_.IsRunning(); ++i) scripter_.Step();
    return page;
  }
  TLcfgMonsterItem& Dragon() { return troop_.MonsterAt(0); }

  TLctDataBase dataBase_;
  TLcfMapTree mapTree_;
  TAssetFinder assets_{DemoGame().string()};
  TWorld world_{dataBase_, mapTree_, assets_, DemoGame(), nullptr};
  std::map<int32_t, bool> switches_;
  TLcfgPartyInfo party_{TPartyInfoServices{dataBase_, {}, {}, {}}};
  TUnitWorld units_{dataBase_};
  TLcfgPlayer heroes_{units_};
  TMonsterServices services_;
  TLcfgMonster troop_{units_, services_};
  DragonBattle battle_{troop_};
  TScripterContext context_{world_, {}};
  TLcfgBattleScripter scripter_{context_};
};

TEST_F(DemoBattleTest, TheDragonSpeaksOnItsTurnsAndHealsOnceBelowHalf) {
  ASSERT_EQ(Dragon().Hp, 400);
  switches_[kDragonHealed] = true;
  EXPECT_EQ(RunPage(0, bpTurns), 1);
  EXPECT_FALSE(switches_[kDragonHealed]);  // a new battle may heal again
  EXPECT_EQ(RunPage(1, bpTurns), 0);
  EXPECT_EQ(RunPage(2, bpTurns), 2);
  EXPECT_EQ(RunPage(3, bpTurns), 0);
  // At half HP nothing happens; below it the dragon heals 150, once.
  Dragon().Hp = 200;
  EXPECT_EQ(RunPage(3, bpStates), 0);
  Dragon().Hp = 190;
  EXPECT_EQ(RunPage(3, bpStates), 3);
  EXPECT_EQ(Dragon().Hp, 340);
  EXPECT_EQ(battle_.animations, (std::vector<std::pair<int32_t, int32_t>>{{kHeal, 0}}));
  EXPECT_TRUE(switches_[kDragonHealed]);
  Dragon().Hp = 100;
  EXPECT_EQ(RunPage(4, bpStates), 3);
  EXPECT_EQ(Dragon().Hp, 100);
}

}  // namespace
