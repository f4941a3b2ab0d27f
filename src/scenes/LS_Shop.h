#pragma once
// Scene 3, the shop: buying from the goods a script line names and selling from the
// party's inventory, with one of the database's three sets of shop texts, a number
// window for the quantity, the counts held and worn, and the party walking beneath,
// each member marked by what the item under the cursor would do for them.

#include <cstdint>
#include <functional>
#include <vector>

#include "input/MultiInput.h"
#include "scenes/SceneWindows.h"
#include "state/LcfScene.h"
#include "windows/CommonWindows.h"
#include "windows/GameWindows.h"
#include "windows/GoldWindow.h"

class TLctDataBase;
class TLcfgPartyInfo;
class TLcfgPlayer;
class TLcfCharSetGraphic;

enum TShopState : uint8_t {
  ssCommands = 0,
  ssBuyList = 1,
  ssBuyNumber = 2,
  ssBought = 3,
  ssSellList = 4,
  ssSellNumber = 5,
  ssSold = 6,
};

enum TShopKind : int32_t { skBuyAndSell = 0, skBuyOnly = 1, skSellOnly = 2 };

class TLcfShopBuyItemWindow : public TLcfWindow {
 public:
  TLcfShopBuyItemWindow(const TWindowContext& context, const TLctDataBase& dataBase, const TLcfgPartyInfo& party,
                        const std::vector<int32_t>& goods)
      : TLcfWindow(context), dataBase_(dataBase), party_(party), goods_(goods) {}
  void Refresh() override;
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  int32_t SelectedItem() const;

 private:
  const TLctDataBase& dataBase_;
  const TLcfgPartyInfo& party_;
  const std::vector<int32_t>& goods_;
};

class TLcfShopSellItemWindow : public TLcfWindow {
 public:
  TLcfShopSellItemWindow(const TWindowContext& context, const TLctDataBase& dataBase, const TLcfgPartyInfo& party)
      : TLcfWindow(context), dataBase_(dataBase), party_(party) {}
  void Refresh() override;
  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  int32_t SelectedItem() const;

 private:
  const TLctDataBase& dataBase_;
  const TLcfgPartyInfo& party_;
};

class TLcfShopItemNumberWindow : public TLcfWindow {
 public:
  TLcfShopItemNumberWindow(const TWindowContext& context, const TLctDataBase& dataBase)
      : TLcfWindow(context), dataBase_(dataBase) {}
  void Refresh() override;
  void Update() override;
  // The gold the count comes to: the price each, or half of it when selling.
  int64_t Total() const;

  int32_t ItemId = 0;
  int32_t Count = 0;
  int32_t Maximum = 0;
  bool Selling = false;

 private:
  const TLctDataBase& dataBase_;
};

// The shop's price of an item: a negative price in the database counts as nothing.
int32_t ShopPrice(const TLctDataBase& dataBase, int32_t itemId);
// How many can be bought: what the gold pays for, within what the party may still carry.
int32_t MaxPurchase(int32_t gold, int32_t price, int32_t held);

// What the shop reaches beyond the scene context; all must outlive the scene.
struct TShopLinks {
  TLctDataBase& dataBase;
  TLcfgPartyInfo& party;
  TLcfgPlayer& heroes;
  // The current map's sheet cache, for the walking party.
  std::function<TLcfCharSetGraphic&()> sheetCache;
};

class TLcfShopScene : public TLcfScene {
 public:
  static constexpr int32_t kPauseFrames = 30;

  TLcfShopScene(TGameContext& context, const TShopLinks& links);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // Set by the script line before the scene is entered. Goods naming items the
  // database lacks are left out when the shop opens.
  int32_t ShopKind = skBuyAndSell;
  int32_t MessageSet = 0;
  uint8_t* Outcome = nullptr;
  std::vector<int32_t> Goods;

  TShopState State = ssCommands;
  bool Entered = false;
  int32_t WaitCounter = 0;
  int32_t SoldItem = 0;
  int32_t TextLeft = 8;
  int32_t LineBytes = 50;

  TLcfShopBuyItemWindow& BuyList() { return buyList_; }
  TLcfShopSellItemWindow& SellList() { return sellList_; }
  TLcfShopItemNumberWindow& NumberWindow() { return number_; }
  TLcfWindow& MessageWindow() { return message_; }
  TLcfHelpWindow& HelpWindow() { return help_; }
  const std::vector<int32_t>& ShownGoods() const { return goods_; }
  // The message set the shop speaks with: a set the terms lack is set 0.
  int32_t SpokenSet() const;

 private:
  void Enter();
  void Leave();
  bool Triggered(TGameButton button) const;
  void ShowMessage(int32_t role, int32_t y);
  void ShowCommands(bool afterDeal);
  void ShowBuyList();
  void ShowSellList();
  void ShowCounts(int32_t itemId);
  void OpenBuyNumber(int32_t itemId);
  void OpenSellNumber(int32_t itemId);
  void Buy();
  void Sell();
  void BackFromList();
  void UpdateCommands();
  void UpdateBuyList();
  void UpdateSellList();
  void UpdateNumber();
  void UpdatePause();
  void DrawParty(int32_t itemId);
  void WriteOutcome(uint8_t value) {
    if (Outcome) *Outcome = value;
  }

  TShopLinks links_;
  TSystemWindowServices windowServices_;
  std::vector<int32_t> goods_;
  TLcfWindow mainPanel_;
  TLcfWindow message_;
  TLcfHelpWindow help_;
  TLcfShopBuyItemWindow buyList_;
  TLcfShopSellItemWindow sellList_;
  TLcfShopItemNumberWindow number_;
  TLcfWindow partyPanel_;
  TLcfWindow counts_;
  TLcfGoldWindow gold_;
};
