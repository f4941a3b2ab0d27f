/*
 * Drives the shop scene headlessly through buy and sell exchanges and checks the gold, the items,
 * the scene state and the outcome byte. The fixture builds a three-item database and points the
 * system at the shop. Open fills in the shop's kind, message set, goods and outcome pointer, then
 * runs a first frame, which must come before any key is pressed. Press holds a key for one frame
 * and releases it on the next, so each press reaches the scene as a new one.
 */
#include "scenes/LS_Shop.h"

#include <gtest/gtest.h>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "platform/Keys.h"
#include "scenes/LS_Field.h"
#include "support/HeadlessFixture.h"

namespace {

constexpr int32_t kHerb = 1, kRope = 2, kKey = 3;

struct ShopTest : ::testing::Test, HeadlessFixture {
  ShopTest() {
    dataBase.Items.Resize(3);
    dataBase.Items.Find(kHerb)->Price = 100;
    dataBase.Items.Find(kRope)->Price = 15;
    dataBase.Items.Find(kKey)->Price = 0;
    dataBase.Terms.Shop(0).Texts[stGreeting] = "Welcome";
    dataBase.Terms.Shop(0).Texts[stGreetingAfterDeal] = "Anything else?";
    game.MakeScenes({});
    system.SceneIndex = kSceneShop;
  }

  TLcfShopScene& Shop() { return static_cast<TLcfShopScene&>(game.Scene(kSceneShop)); }
  TLcfgPartyInfo& Party() { return game.Play().PartyInfo(); }

  void Open(int32_t kind, std::vector<int32_t> goods) {
    Shop().ShopKind = kind;
    Shop().MessageSet = 0;
    Shop().Goods = std::move(goods);
    Shop().Outcome = &outcome;
    Frame();
  }
  void Frame(std::initializer_list<uint8_t> held = {}) {
    devices.ReleaseAllKeys();
    for (uint8_t key : held) devices.SetKey(key, true);
    clock.Sleep(10);
    Shop().RunFrame();
  }
  void Press(uint8_t key) {
    Frame({key});
    Frame();
  }

  // 255 is not a value any test expects, so an outcome the scene never wrote still shows.
  uint8_t outcome = 255;
};

TEST_F(ShopTest, PurchasesStopAtWhatTheGoldPaysAndWhatThePartyMayCarry) {
  struct Case {
    int32_t gold, price, held, most;
  };
  // The expected counts fit a carry limit of 99: 97 held leaves room for 2, and a zero price lifts
  // the gold limit, so 10 held still buys 89.
  for (const Case c : {Case{250, 100, 97, 2}, Case{250, 100, 0, 2}, Case{0, 0, 10, 89}, Case{5000, 1, 99, 0},
                       Case{99, 100, 0, 0}}) {
    EXPECT_EQ(MaxPurchase(c.gold, c.price, c.held), c.most) << c.gold << " gold, price " << c.price << ", " << c.held;
  }
}

TEST_F(ShopTest, BuyingTwoTakesTheGoldAndTheOutcomeTellsOfTheDeal) {
  Party().GainGold(250);
  Open(skBuyOnly, {kHerb, kRope});
  EXPECT_EQ(Shop().State, ssBuyList);
  EXPECT_EQ(outcome, 1);
  Press(vk::Return);
  ASSERT_EQ(Shop().State, ssBuyNumber);
  // 250 gold at 100 each pays for two.
  EXPECT_EQ(Shop().NumberWindow().Maximum, 2);
  Press(vk::Up);  // ten more stops at the most
  EXPECT_EQ(Shop().NumberWindow().Count, 2);
  Press(vk::Return);
  EXPECT_EQ(Shop().State, ssBought);
  EXPECT_EQ(Party().Gold, 50);
  EXPECT_EQ(Party().ItemCount(kHerb), 2);
  EXPECT_EQ(outcome, 0);
  // One frame past kPauseFrames lets the pause after the deal run out.
  for (int i = 0; i <= TLcfShopScene::kPauseFrames; ++i) Frame();
  EXPECT_EQ(Shop().State, ssBuyList);
  Press(vk::Return);  // 50 gold is too little
  EXPECT_EQ(Shop().State, ssBuyList);
  // A buy-only shop is left at once.
  Press(vk::Escape);
  EXPECT_EQ(system.SceneIndex, kSceneField);
}

TEST_F(ShopTest, SellingThreeAtFifteenGivesTwentyOneAndAPricelessItemIsRefused) {
  Party().AddItem(kRope, 5);
  Party().AddItem(kKey, 1);
  Open(skBuyAndSell, {kHerb});
  EXPECT_EQ(Shop().State, ssCommands);
  Press(vk::Down);
  Press(vk::Return);
  ASSERT_EQ(Shop().State, ssSellList);
  Press(vk::Right);  // the key
  Press(vk::Return);
  // The key's price of zero gets its sale refused, so the list stays open.
  EXPECT_EQ(Shop().State, ssSellList);
  Press(vk::Left);
  Press(vk::Return);
  ASSERT_EQ(Shop().State, ssSellNumber);
  // The count starts at 1, and two Rights make 3.
  Press(vk::Right);
  Press(vk::Right);
  Press(vk::Return);
  // Each rope sells for half of 15 rounded down, which is 7, and 3 × 7 = 21.
  EXPECT_EQ(Party().Gold, 21);
  EXPECT_EQ(Party().ItemCount(kRope), 2);
  EXPECT_EQ(outcome, 0);
  for (int i = 0; i <= TLcfShopScene::kPauseFrames; ++i) Frame();
  Press(vk::Escape);  // back to the commands with the second greeting
  EXPECT_EQ(Shop().State, ssCommands);
  Press(vk::Escape);
  EXPECT_EQ(system.SceneIndex, kSceneField);
}

TEST_F(ShopTest, NumberWindowStepsByOneAndTenWithinOneAndTheMost) {
  Party().GainGold(5000);
  Open(skBuyOnly, {kRope});
  Press(vk::Return);
  TLcfShopItemNumberWindow& number = Shop().NumberWindow();
  number.Maximum = 12;
  struct Case {
    int32_t from;
    uint8_t key;
    int32_t to;
  };
  // Up and Down step by ten, clamped to 1 and the maximum: 5 + 10 = 15 becomes 12, and 5 − 10
  // becomes 1.
  for (const Case c : {Case{5, vk::Up, 12}, Case{5, vk::Down, 1}, Case{5, vk::Right, 6}, Case{1, vk::Left, 1}}) {
    number.Count = c.from;
    Press(c.key);
    EXPECT_EQ(number.Count, c.to) << c.from;
  }
}

TEST_F(ShopTest, AnEmptyShopBuzzesAndLeavingWithoutADealLeavesTheOutcomeOne) {
  Open(skBuyOnly, {});
  // With no goods the list still has one row, and Return on it only buzzes.
  EXPECT_EQ(Shop().BuyList().itemCount, 1);
  Press(vk::Return);
  EXPECT_EQ(Shop().State, ssBuyList);
  Press(vk::Escape);
  EXPECT_EQ(outcome, 1);
  EXPECT_EQ(Shop().Outcome, nullptr);
}

TEST_F(ShopTest, GoodsTheDatabaseLacksAreLeftOutAndAnUnknownMessageSetIsTheFirst) {
  // This is checked before Open, because Open resets MessageSet to 0.
  Shop().MessageSet = 7;
  EXPECT_EQ(Shop().SpokenSet(), 0);
  // Ids 40 and −2 lie outside the three-item database and are dropped, and the others keep their
  // order.
  Open(skBuyAndSell, {kRope, 40, kHerb, -2});
  Shop().MessageSet = 7;
  EXPECT_EQ(Shop().ShownGoods(), (std::vector<int32_t>{kRope, kHerb}));
}

}  // namespace
