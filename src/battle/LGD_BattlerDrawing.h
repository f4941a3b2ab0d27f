#pragma once
// Drawing the battlers of a battle frame: the order they are drawn in (front ones last),
// heroes in their poses with weapons, after-images, projectiles and pose animations,
// monsters with their blink, collapse and vanish effects and colour flash, and the
// numbers that pop up over them.
//
// How the scene uses it (steps 3 and 6 of its frame):
//   for (const TOrder& o : BattlerOrder(troop, party)) drawing.DrawBattler(board, o, view);
//   ... the battle animations on both sides ...
//   for (const TOrder& o : BattlerOrder(troop, party)) drawing.DrawPopup(board, o, view);
// ForgetBattle at the end of each battle; the sheets are loaded on first use in a battle.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/VesperImage.h"
#include "graphics/VesperSheet.h"

class TAssetFinder;
class TLcfAnimationGraphic;
class TLcfSystemGraphic;
class TLcfgMonster;
class TLcfgMonsterItem;
class TLcfgPartyInfo;
class TLcfgPlayerItem;
class TLcfgUnitItem;

// One battler in the drawing order.
struct TOrder {
  enum TSide : int32_t { sMonster = 0, sHero = 1 };
  int32_t Index = 0;  // troop position of a monster, hero id of a hero
  int32_t Key = 0;
  int32_t Side = sMonster;
  bool operator==(const TOrder&) const = default;
};

// Monsters that are alive, collapsing or vanishing and every party member, back to front;
// equal keys: the larger index first.
std::vector<TOrder> BattlerOrder(const TLcfgMonster& troop, const TLcfgPartyInfo& party);

// What the screen adds to every battler: its shake, tone and flash.
struct TBattleView {
  int32_t shakeX = 0, shakeY = 0;
  int32_t toneRed = 100, toneGreen = 100, toneBlue = 100, toneSaturation = 100;
  int32_t flashRed = 0, flashGreen = 0, flashBlue = 0, flashStrength = 0;
};

// The colour of a pop-up that shows the miss term rather than a number.
inline constexpr int32_t kPopupMissColour = -1;
inline constexpr int32_t kPopupMissCounter = 223;
// Puts the miss term over the battler.
void ShowMissPopup(TLcfgUnitItem& battler);

class TBattlerDrawing {
 public:
  // Every reference must outlive the drawing.
  TBattlerDrawing(TAssetFinder& assets, const TLcfgMonster& troop, const TLcfgPartyInfo& party);
  ~TBattlerDrawing();
  TBattlerDrawing(const TBattlerDrawing&) = delete;
  TBattlerDrawing& operator=(const TBattlerDrawing&) = delete;

  // The system graphic draws the pop-ups' numbers (none: no pop-ups); the miss term is
  // what a miss pop-up says.
  void SetSystemGraphic(TLcfSystemGraphic* system, std::string missTerm);
  // Drops every loaded sheet; the next battle loads them again.
  void ForgetBattle();
  // The hero's pose, weapon and projectile strips (done by the first DrawHero too).
  void LoadHero(const TLcfgPlayerItem& hero);

  void DrawBattler(TVesperBoard& board, const TOrder& order, const TBattleView& view);
  void DrawHero(TVesperBoard& board, TLcfgPlayerItem& hero, const TBattleView& view);
  void DrawMonster(TVesperBoard& board, TLcfgMonsterItem& monster, const TBattleView& view);
  void DrawPopup(TVesperBoard& board, const TOrder& order, const TBattleView& view);

 private:
  struct THeroSheets;
  struct TPopup;

  THeroSheets& SheetsOf(const TLcfgPlayerItem& hero);
  const TVesperImage* Picture(const std::string& folder, const std::string& name);
  void LoadStrip(TVesperSheet& strip, TVesperSheet& mirrored, const std::string& folder, const std::string& name,
                 int32_t row, int32_t cell);
  void DrawPose(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets, int32_t x, int32_t y,
                const TBattleView& view);
  void DrawPoseAnimation(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets, int32_t x, int32_t y);
  void DrawWeapon(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets, int32_t x, int32_t y,
                  const TBattleView& view);
  void DrawProjectiles(TVesperBoard& board, TLcfgPlayerItem& hero, THeroSheets& sheets, const TBattleView& view);
  void DrawPopupOf(TVesperBoard& board, TLcfgUnitItem& battler, int32_t key, const TBattleView& view);
  TLcfgUnitItem* BattlerOf(const TOrder& order) const;

  TAssetFinder& assets_;
  const TLcfgMonster& troop_;
  const TLcfgPartyInfo& party_;
  TLcfSystemGraphic* system_ = nullptr;
  std::string missTerm_;
  // Pictures by folder and name; a picture that cannot be loaded is remembered as empty.
  std::map<std::string, std::unique_ptr<TVesperImage>> pictures_;
  std::map<int32_t, std::unique_ptr<THeroSheets>> heroes_;
  // Pop-up sheets by order key (side and index).
  std::map<int32_t, std::unique_ptr<TPopup>> popups_;
};
