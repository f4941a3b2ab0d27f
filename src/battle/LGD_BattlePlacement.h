#pragma once
// Where heroes and monsters stand in a battle and which way they face: the automatic
// layout (depth tables over the terrain's grid), the heroes' own places, the monsters'
// facing, and the 24-pixel step of a hero that changes rows.
//
// The layout operations belong with the battle system record but read nothing of it, so
// they are free functions here. The scene calls, at battle start and in this order:
//   TLcfgMonster::SetUpTroop (with TMonsterServices::autoPlace = MonsterAutoPlace(...)),
//   PlaceParty, SetHeroFacings, SetFacings;
// ReplaceParty when a member joins mid-battle; StepRowShift for every hero each frame
// (the hero motion step does it when the scene uses it).

#include <cstdint>
#include <functional>

#include "party/LGD_Monster.h"
#include "party/LGD_UnitItem.h"

class TLcfgPartyInfo;
class TLcfgPlayerItem;
class TLcfGroundItem;

inline constexpr int32_t kPlacementMaxCount = 8;
inline constexpr int32_t kHeroCellSize = 48;
inline constexpr int32_t kFrontRowOffset = 24;
inline constexpr int32_t kRowStep = 24;

// What the layout depends on; `terrain` null means a battle without a terrain (the grid
// defaults of the formation then apply).
struct TPlacementSituation {
  TBattleCondition condition = bcNone;
  int32_t formation = 0;
  const TLcfGroundItem* terrain = nullptr;
};

// The four automatic layout values; battlers are centred there. Counts outside 1..8 are
// taken as the nearest of them, indexes outside 0..count-1 likewise.
int32_t HeroX(const TPlacementSituation& at, int32_t rowOffset, int32_t index, int32_t count);
int32_t HeroY(const TPlacementSituation& at, int32_t index, int32_t count);
int32_t MonsterX(const TPlacementSituation& at, int32_t halfWidth, int32_t index, int32_t count);
int32_t MonsterY(const TPlacementSituation& at, int32_t index, int32_t count);

// The automatic-layout hook of the troop. `situation` is read when the troop is placed,
// so the condition SetUpTroop adjusted (surround or pincer falling back) counts: pass the
// object whose condition SetUpTroop is given, and keep it alive while the troop is set up.
std::function<TMonsterPlace(int32_t width, int32_t height, int32_t index, int32_t count)> MonsterAutoPlace(
    const TPlacementSituation& situation);

struct TPartyPlacement {
  TPlacementSituation situation;
  bool automatic = false;   // the battle system's Placement is 1
  bool firstStrike = false;
  bool partyAuto = false;   // the party command's auto battle
  // The hero's own battle set-up beyond its place (battle graphics, the auto flag); may
  // be left empty. Called once per hero by PlaceParty, for the newest by ReplaceParty.
  std::function<void(TLcfgPlayerItem& hero, bool autoBattle)> setUpHero;
};

// 24 in the front row, 0 in the back row.
int32_t RowOffset(const TLcfgUnitItem& hero);
// Battle start: rows, places, facing and gauges of every member.
void PlaceParty(TLcfgPartyInfo& party, const TPartyPlacement& placement);
// A member joined during the battle: every member's place again; the newest member gets
// its battle set-up; facings as SetHeroFacings gives them.
void ReplaceParty(TLcfgPartyInfo& party, const TLcfgMonster& troop, const TPartyPlacement& placement);
void SetHeroFacings(TLcfgPartyInfo& party, const TLcfgMonster& troop, TBattleCondition condition);
// The monsters' facing.
void SetFacings(TLcfgMonster& troop, const TLcfgPartyInfo& party, TBattleCondition condition);
// A hero whose requested row differs moves by 24 pixels; its home follows.
void StepRowShift(TLcfgUnitItem& hero, TBattleCondition condition);
