/*
 * Runs a shop visit where the party buys and sells items. Enter keeps only the script's Goods ids
 * that exist in the database, lays out the windows and starts in the state that ShopKind picks.
 * Update then dispatches on State: the command menu leads to a list, the list to the number
 * window, and a finished deal to a short pause that returns to the list. Buy and Sell move gold
 * and items through the party and refresh the windows that show them. Draw shows the party's
 * sprites, greyed for heroes who cannot take the item in view.
 */
#include "scenes/LS_Shop.h"

#include <algorithm>

#include "files/LD_DataBase.h"
#include "gamegfx/GR_CharSet.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "scenes/EquipPreview.h"
#include "state/LcfgSystem.h"

namespace {

constexpr int32_t kMaxHeld = TLcfgPartyInfo::kMaxPieces;
// Values given to WriteOutcome. Enter writes kNoDeal first, and each completed Buy or Sell
// overwrites it with kDealMade, so the byte tells whether any deal happened during the visit.
constexpr uint8_t kDealMade = 0, kNoDeal = 1;
// Byte limits for one message line, passed to Cut through LineBytes: fewer bytes when a face takes
// part of the message window.
constexpr int32_t kFaceShownBytes = 38, kNoFaceBytes = 50;
constexpr int32_t kTransparentLevel = 3;
// Heroes who cannot take the item are drawn with these arguments: direction 2 and the still
// pattern instead of the walking cycle.
constexpr int32_t kFacingDown = 2, kStandingPattern = 1;

// A negative byte count gives an empty string. A count past the end returns the whole text.
std::string Cut(const std::string& text, int32_t bytes) { return text.substr(0, static_cast<size_t>(std::max(bytes, 0))); }

int32_t ClampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, TLcfgPartyInfo::kMaxGold));
}

}  // namespace

// Item id 0 or an unknown id costs 0, and a negative price counts as 0. Both lists treat price 0
// as "cannot be sold".
int32_t ShopPrice(const TLctDataBase& dataBase, int32_t itemId) {
  const TLcfItemItem* item = itemId == 0 ? nullptr : dataBase.Items.Find(itemId);
  return item ? std::max(item->Price, 0) : 0;
}

// A price of 0 leaves gold out of the limit. For example, gold 250 at price 30 affords 8, which is
// then capped by the room left below kMaxHeld. The result is never below 0.
int32_t MaxPurchase(int32_t gold, int32_t price, int32_t held) {
  const int32_t affordable = price >= 1 ? gold / price : kMaxHeld;
  return std::max(std::min(affordable, kMaxHeld - held), 0);
}

// ---- windows ------------------------------------------------------------------------

void TLcfShopBuyItemWindow::Refresh() {
  SetCursorActive(true);
  // At least one row, so an empty shop still has a cursor. SelectedItem gives 0 for that row, and
  // UpdateBuyList buzzes on it.
  itemCount = std::max(1, static_cast<int32_t>(goods_.size()));
  TLcfWindow::Refresh();
}

void TLcfShopBuyItemWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(goods_.size())) return;
  const int32_t itemId = goods_[static_cast<size_t>(index)];
  const TLcfItemItem* item = dataBase_.Items.Find(itemId);
  if (!item) return;
  const int32_t price = ShopPrice(dataBase_, itemId);
  // An item is greyed when gold is short or the party already holds kMaxHeld of it. UpdateBuyList
  // refuses exactly the same cases.
  const bool refused = party_.Gold < price || party_.ItemCount(itemId) > kMaxHeld - 1;
  const int32_t colour = refused ? kDisabledColour : kNormalColour;
  DrawText(x, y, false, colour, item->Name);
  DrawText(x + 132, y, false, colour, FormatNumber("%6d", price));
}

int32_t TLcfShopBuyItemWindow::SelectedItem() const {
  return cursor_ >= 0 && cursor_ < static_cast<int32_t>(goods_.size()) ? goods_[static_cast<size_t>(cursor_)] : 0;
}

void TLcfShopSellItemWindow::Refresh() {
  SetCursorActive(true);
  itemCount = party_.ItemKindCount;
  // Selling the last piece of a kind shrinks ItemKindCount. The cursor is pulled back to the new
  // last row, or to 0 when nothing is left.
  if (cursor_ > 0 && cursor_ >= itemCount) cursor_ = std::max(itemCount - 1, 0);
  TLcfWindow::Refresh();
}

void TLcfShopSellItemWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  if (index < 0 || index >= party_.ItemKindCount) return;
  const int32_t itemId = party_.ItemIdAt(index);
  const TLcfItemItem* item = dataBase_.Items.Find(itemId);
  // Items without a price are greyed; UpdateSellList refuses them.
  const int32_t colour = ShopPrice(dataBase_, itemId) <= 0 ? kDisabledColour : kNormalColour;
  DrawText(x, y, false, colour, item ? item->Name : std::string());
  DrawText(x + 120, y, false, colour, FormatNumber(": %2d", party_.ItemCountAt(index)));
}

int32_t TLcfShopSellItemWindow::SelectedItem() const {
  return cursor_ >= 0 && cursor_ < party_.ItemKindCount ? party_.ItemIdAt(cursor_) : 0;
}

int64_t TLcfShopItemNumberWindow::Total() const {
  const int32_t price = ShopPrice(dataBase_, ItemId);
  // Selling pays half the price, rounded down: 3 items at price 15 give 3 × 7 = 21.
  return int64_t{Count} * (Selling ? price / 2 : price);
}

void TLcfShopItemNumberWindow::Refresh() {
  TLcfWindow::Refresh();
  // Buy and Sell set ItemId to 0, so during the pause the window is redrawn empty.
  const TLcfItemItem* item = ItemId <= 0 ? nullptr : dataBase_.Items.Find(ItemId);
  if (!item || !Exists()) return;
  const std::string& currency = dataBase_.Terms.Term(tmCurrency);
  // The currency term's width, capped at 20 bytes at 6 pixels each. It shifts both the total and
  // the term left, so the term ends near x 176.
  const int32_t length = static_cast<int32_t>(std::min<size_t>(currency.size(), 20));
  DrawText(8, 40, true, 0, item->Name);
  DrawText(140, 40, true, 0, "x ");
  DrawText(158, 40, true, 0, FormatNumber("%2d", Count));
  DrawText(128 - 6 * length, 72, true, 0, FormatNumber("%8lld", Total()));
  DrawText(176 - 6 * length, 72, true, kLabelColour, currency);
}

void TLcfShopItemNumberWindow::Update() {
  TLcfWindow::Update();
  const TMultiInput& input = Input();
  // Presses made in the same frame add up. The result is clamped to 1..Maximum: Count 5 with
  // Maximum 12 and Up pressed gives 15, clamped to 12.
  int64_t n = Count;
  if (input.IsRepeated(TGameButton::Right)) n += 1;
  if (input.IsRepeated(TGameButton::Left)) n -= 1;
  if (input.IsRepeated(TGameButton::Up)) n += 10;
  if (input.IsRepeated(TGameButton::Down)) n -= 10;
  n = std::max<int64_t>(std::min<int64_t>(n, Maximum), 1);
  // At a limit nothing changes, so no sound plays and nothing is redrawn.
  if (n == Count) return;
  PlaySound(TSystemSound::Cursor);
  Count = static_cast<int32_t>(n);
  Refresh();
}

// ---- scene --------------------------------------------------------------------------

TLcfShopScene::TLcfShopScene(TGameContext& context, const TShopLinks& links)
    : TLcfScene(context),
      links_(links),
      windowServices_(context.system, links.dataBase),
#define YARROW_WINDOW_CONTEXT {context.draw.Screen(), context.input, context.system.Graphic(), windowServices_}
      mainPanel_(YARROW_WINDOW_CONTEXT),
      message_(YARROW_WINDOW_CONTEXT),
      help_(YARROW_WINDOW_CONTEXT),
      buyList_(YARROW_WINDOW_CONTEXT, links.dataBase, links.party, goods_),
      sellList_(YARROW_WINDOW_CONTEXT, links.dataBase, links.party),
      number_(YARROW_WINDOW_CONTEXT, links.dataBase),
      partyPanel_(YARROW_WINDOW_CONTEXT),
      counts_(YARROW_WINDOW_CONTEXT),
      gold_(YARROW_WINDOW_CONTEXT, [&party = links.party] { return party.Gold; },
            [&db = links.dataBase] { return db.Terms.Term(tmCurrency); }) {
#undef YARROW_WINDOW_CONTEXT
}

// A MessageSet outside the shop sets falls back to set 0.
int32_t TLcfShopScene::SpokenSet() const {
  return MessageSet >= 0 && MessageSet < TLcfVocabulary::kShopSets ? MessageSet : 0;
}

bool TLcfShopScene::Triggered(TGameButton button) const { return context_.input.IsTriggered(button); }

void TLcfShopScene::Reset() {
  // With Entered false, the next Update calls Enter.
  Entered = false;
  // The byte belongs to the calling script's frame, which may be gone after a reset.
  Outcome = nullptr;
  for (TLcfWindow* window : std::initializer_list<TLcfWindow*>{&mainPanel_, &message_, &help_, &buyList_, &sellList_,
                                                               &number_, &partyPanel_, &counts_, &gold_}) {
    window->Close();
  }
}

void TLcfShopScene::Enter() {
  context_.draw.Screen().Clear();
  goods_.clear();
  for (const int32_t itemId : Goods) {
    // Ids of 0 or below and ids missing from the database are dropped, so buyList_ shows only real
    // items.
    if (itemId > 0 && links_.dataBase.Items.Find(itemId)) goods_.push_back(itemId);
  }
  mainPanel_.Setup(0, 32, 320, 128, false);
  message_.Setup(0, 160, 320, 80, false);
  help_.Setup(0, 0, 320, 32, false);
  buyList_.Setup(0, 32, 184, 128, false);
  // Each visit starts the buy list at its first row.
  buyList_.SetCursor(0);
  // The sell list's two columns are set before Setup lays it out.
  sellList_.columns = 2;
  sellList_.Setup(0, 32, 320, 128, false);
  number_.Setup(0, 32, 184, 128, false);
  number_.SetCursorActive(true);
  // The single item rect sits over the count digits at (158, 40), the position Refresh draws them
  // at, so the cursor frames the count.
  number_.itemLeft = 158;
  number_.itemTop = 40;
  number_.itemWidth = 12;
  number_.itemCount = 1;
  number_.ItemId = 0;
  partyPanel_.Setup(184, 32, 136, 48, false);
  counts_.Setup(184, 80, 136, 48, false);
  gold_.SetupAndRefresh(184, 128, 136, 32, false);
  const TLcfgSystem& system = context_.system;
  // A face on the left (FaceRight 0) pushes the text right to x 80.
  TextLeft = system.FaceShown() && system.FaceRight == 0 ? 80 : 8;
  LineBytes = system.FaceShown() ? kFaceShownBytes : kNoFaceBytes;
  SoldItem = 0;
  Entered = true;
  // A buy-only or sell-only shop skips the command menu. BackFromList then leaves the shop instead
  // of returning to it.
  switch (ShopKind) {
    case skBuyOnly: ShowBuyList(); break;
    case skSellOnly: ShowSellList(); break;
    default: ShowCommands(false); break;
  }
  WriteOutcome(kNoDeal);
  // sheetCache is optional. The party's sprite sheets are requested here so DrawParty can find
  // them with IndexOf. Without a cache, no party is drawn.
  if (links_.sheetCache) {
    TLcfCharSetGraphic& sheets = links_.sheetCache();
    for (int32_t slot = 0; slot < links_.party.MemberCount; ++slot) {
      const TLcfgPlayerItem* hero = links_.party.MemberAt(slot);
      if (hero && !hero->GetSprite().file.empty()) sheets.Request(hero->GetSprite().file);
    }
  }
  FadeIn(kScreenFadeStep);
}

void TLcfShopScene::Leave() {
  FadeOut(kScreenFadeStep);
  context_.draw.Screen().Clear();
  context_.draw.Present();
  // Reset also closes every window and clears Outcome before control goes back to the field scene.
  Reset();
  context_.system.SceneIndex = kSceneField;
}

void TLcfShopScene::ShowMessage(int32_t role, int32_t y) {
  const TLcfVocabularyShop& texts = links_.dataBase.Terms.Shop(SpokenSet());
  // Refresh clears the previous text. ShowCommands then draws its three choices below this line.
  message_.Refresh();
  message_.DrawText(TextLeft, y, true, 0, Cut(texts.Text(static_cast<TShopText>(role)), LineBytes));
}

void TLcfShopScene::ShowCommands(bool afterDeal) {
  State = ssCommands;
  help_.SetHelpText("");
  ShowMessage(afterDeal ? stGreetingAfterDeal : stGreeting, 8);
  const TLcfVocabularyShop& texts = links_.dataBase.Terms.Shop(SpokenSet());
  int32_t y = 24;
  for (const TShopText role : {stBuy, stSell, stLeave}) {
    // The two leading spaces leave room for the cursor frame, which starts at TextLeft + 6.
    message_.DrawText(TextLeft, y, true, 0, Cut("  " + texts.Text(role), LineBytes));
    y += 16;
  }
  message_.itemLeft = TextLeft + 6;
  // The cursor row is narrower when a face shares the message window.
  message_.itemWidth = context_.system.FaceShown() ? 220 : 292;
  message_.itemTop = 24;
  message_.itemCount = 3;
  message_.SetCursorActive(true);
}

void TLcfShopScene::ShowCounts(int32_t itemId) {
  const TLcfItemItem* item = itemId == 0 ? nullptr : links_.dataBase.Items.Find(itemId);
  help_.SetHelpText(item ? item->Description : std::string());
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  counts_.Refresh();
  counts_.DrawText(8, 8, true, kLabelColour, terms.Term(tmNumberHeld));
  counts_.DrawText(8, 24, true, kLabelColour, terms.Term(tmNumberEquipped));
  counts_.DrawText(116, 8, true, 0, FormatNumber("%2d", item ? links_.party.ItemCount(itemId) : 0));
  counts_.DrawText(116, 24, true, 0, FormatNumber("%2d", item ? links_.party.EquippedCount(itemId) : 0));
}

void TLcfShopScene::ShowBuyList() {
  State = ssBuyList;
  message_.SetCursorVisible(false);
  ShowMessage(stWhatToBuy, 8);
  buyList_.Refresh();
  ShowCounts(buyList_.SelectedItem());
}

void TLcfShopScene::ShowSellList() {
  State = ssSellList;
  message_.SetCursorVisible(false);
  ShowMessage(stWhatToSell, 8);
  sellList_.Refresh();
  ShowCounts(sellList_.SelectedItem());
}

void TLcfShopScene::OpenBuyNumber(int32_t itemId) {
  State = ssBuyNumber;
  ShowMessage(stHowManyToBuy, 8);
  number_.ItemId = itemId;
  number_.Count = 1;
  number_.Selling = false;
  number_.Maximum = MaxPurchase(links_.party.Gold, ShopPrice(links_.dataBase, itemId), links_.party.ItemCount(itemId));
  number_.Refresh();
}

void TLcfShopScene::OpenSellNumber(int32_t itemId) {
  State = ssSellNumber;
  ShowMessage(stHowManyToSell, 8);
  number_.Selling = true;
  number_.ItemId = itemId;
  number_.Count = 1;
  number_.Maximum = links_.party.ItemCount(itemId);
  number_.Refresh();
  // SoldItem keeps the sold item after ItemId is cleared, for Draw's party preview in the number
  // and sold states.
  SoldItem = itemId;
}

void TLcfShopScene::Buy() {
  const int32_t itemId = number_.ItemId;
  // Count never exceeds Maximum from MaxPurchase, so the total stays within the party's gold.
  links_.party.LoseGold(ClampToInt(number_.Total()));
  links_.party.AddItem(itemId, number_.Count);
  State = ssBought;
  ShowMessage(stBought, 8);
  gold_.Refresh();
  ShowCounts(itemId);
  buyList_.Refresh();
  WriteOutcome(kDealMade);
  number_.ItemId = 0;
  number_.Refresh();
  // The result message stays for WaitCounter frames before UpdatePause returns to the list.
  WaitCounter = kPauseFrames;
}

void TLcfShopScene::Sell() {
  const int32_t itemId = number_.ItemId;
  links_.party.GainGold(ClampToInt(number_.Total()));
  links_.party.RemoveItem(itemId, number_.Count);
  State = ssSold;
  ShowMessage(stSold, 8);
  gold_.Refresh();
  WriteOutcome(kDealMade);
  ShowCounts(itemId);
  sellList_.Refresh();
  number_.ItemId = 0;
  number_.Refresh();
  WaitCounter = kPauseFrames;
}

void TLcfShopScene::BackFromList() {
  if (ShopKind == skBuyAndSell) ShowCommands(true);
  else Leave();
}

void TLcfShopScene::Update() {
  // The frame that enters reads no input.
  if (!Entered) {
    Enter();
    return;
  }
  switch (State) {
    case ssCommands: UpdateCommands(); break;
    case ssBuyList: UpdateBuyList(); break;
    case ssBuyNumber: case ssSellNumber: UpdateNumber(); break;
    case ssBought: case ssSold: UpdatePause(); break;
    case ssSellList: UpdateSellList(); break;
  }
}

void TLcfShopScene::UpdateCommands() {
  message_.Update();
  if (Triggered(TGameButton::Decision)) {
    windowServices_.PlaySound(TSystemSound::Decision);
    // Row 2, and any other row, leaves the shop.
    switch (message_.CursorIndex()) {
      case 0: ShowBuyList(); break;
      case 1: ShowSellList(); break;
      default: Leave(); break;
    }
  } else if (Triggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    Leave();
  }
}

void TLcfShopScene::UpdateBuyList() {
  const int32_t before = buyList_.SelectedItem();
  buyList_.Update();
  // Help and counts are redrawn only when the selection changes.
  if (buyList_.SelectedItem() != before) ShowCounts(buyList_.SelectedItem());
  if (Triggered(TGameButton::Decision)) {
    const int32_t itemId = buyList_.SelectedItem();
    const int32_t price = ShopPrice(links_.dataBase, itemId);
    // These are the same conditions that grey an entry in DrawItem, so refused items buzz.
    if (itemId != 0 && links_.party.Gold >= price && links_.party.ItemCount(itemId) < kMaxHeld) {
      windowServices_.PlaySound(TSystemSound::Decision);
      OpenBuyNumber(itemId);
    } else {
      windowServices_.PlaySound(TSystemSound::Buzzer);
    }
  } else if (Triggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    BackFromList();
  }
}

void TLcfShopScene::UpdateSellList() {
  const int32_t before = sellList_.SelectedItem();
  sellList_.Update();
  if (sellList_.SelectedItem() != before) ShowCounts(sellList_.SelectedItem());
  if (Triggered(TGameButton::Decision)) {
    const int32_t itemId = sellList_.SelectedItem();
    // ShopPrice is never negative, so this accepts only priced items.
    if (itemId != 0 && ShopPrice(links_.dataBase, itemId) != 0) {
      windowServices_.PlaySound(TSystemSound::Decision);
      OpenSellNumber(itemId);
    } else {
      windowServices_.PlaySound(TSystemSound::Buzzer);
    }
  } else if (Triggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    BackFromList();
  }
}

void TLcfShopScene::UpdateNumber() {
  number_.Update();
  const bool selling = State == ssSellNumber;
  if (Triggered(TGameButton::Decision)) {
    windowServices_.PlaySound(TSystemSound::Decision);
    if (selling) Sell();
    else Buy();
  } else if (Triggered(TGameButton::Cancel)) {
    windowServices_.PlaySound(TSystemSound::Cancel);
    number_.ItemId = 0;
    // Cancelling returns to the list with no deal and with gold and items unchanged.
    if (selling) ShowSellList();
    else ShowBuyList();
  }
}

void TLcfShopScene::UpdatePause() {
  if (WaitCounter > 0) {
    --WaitCounter;
    return;
  }
  if (State == ssBought) ShowBuyList();
  else ShowSellList();
}

// ---- drawing ------------------------------------------------------------------------

void TLcfShopScene::DrawParty(int32_t itemId) {
  if (!links_.sheetCache) return;
  TLcfCharSetGraphic& sheets = links_.sheetCache();
  TVesperBoard& screen = context_.draw.Screen();
  const int32_t frame = context_.system.FrameCounter;
  const TLcfItemItem* item = itemId == 0 ? nullptr : links_.dataBase.Items.Find(itemId);
  for (int32_t k = 0; k < links_.party.MemberCount; ++k) {
    const TLcfgPlayerItem* hero = links_.party.MemberAt(k);
    if (!hero) continue;
    const THeroSprite sprite = hero->GetSprite();
    const int32_t sheet = sheets.IndexOf(sprite.file);
    bool takes = true;
    // A hero cannot take the item if the party forbids it for the hero's index and class. A shield
    // is also refused to a hero with TwoWeapons set.
    if (item) {
      takes = links_.party.ItemPermittedFor(*item, hero->Index, hero->ClassId()) &&
              !(item->Kind == TItemKind::Shield && hero->TwoWeapons != 0);
    }
    sheets.TransparencyLevel = sprite.transparent ? kTransparentLevel : 0;
    sheets.Grey = !takes;
    // The walking pattern cycles through four patterns, changing every 12 frames: frame 30 gives
    // pattern 2.
    const int32_t pattern = takes ? frame / 12 % 4 : kStandingPattern;
    sheets.DrawCharacter(screen, 200 + 32 * k, 68, sheet, sprite.index, kFacingDown, pattern, 0);
    // The mark is drawn only for equipment a hero can take.
    if (takes && item && item->IsEquipment()) {
      context_.system.Graphic().DrawShopMark(screen, 208 + 32 * k, 60, frame / 8 % 4, ShopMarkRow(*hero, itemId));
    }
  }
  // sheets is the shared cache, so its transparency and grey settings are put back after the loop.
  sheets.TransparencyLevel = 0;
  sheets.Grey = false;
}

void TLcfShopScene::Draw() {
  if (!Entered) return;
  context_.draw.Screen().Clear();
  help_.Draw();
  if (State == ssCommands) {
    mainPanel_.Draw();
    message_.Draw();
  } else {
    message_.Draw();
    if (State == ssBuyList) buyList_.Draw();
    else if (State == ssSellList) sellList_.Draw();
    else number_.Draw();
    // The sell list spans the full 320 width, so the side panels and party are drawn only in the
    // other states.
    if (State != ssSellList) {
      partyPanel_.Draw();
      counts_.Draw();
      gold_.Draw();
      DrawParty(State == ssSellNumber || State == ssSold ? SoldItem : buyList_.SelectedItem());
    }
  }
  TLcfgSystem& system = context_.system;
  if (system.FaceShown()) {
    TVesperSheet& face = system.FaceSheet();
    // The face goes at x 256 when FaceRight is set, otherwise at x 16.
    context_.draw.Screen().Blit(system.FaceRight != 0 ? 256 : 16, 176, face.Bounds(), face);
  }
}
