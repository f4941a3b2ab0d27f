/*
 * Works out where battlers stand and which way they face. HeroX, HeroY, MonsterX and MonsterY map
 * an index among count battlers onto a slanted grid, taken from the terrain or else from the
 * formation. They read depth and column tables by [count - 1][index] and switch on the battle
 * condition: a back attack mirrors the sides, while surround and pincer split one side in two.
 * PlaceParty sets up each member and gives it a home place, a facing and a starting gauge.
 * ReplaceParty re-places the members after a change, SetHeroFacings and SetFacings turn each side
 * towards the other, and StepRowShift moves a hero whose row changed.
 */
#include "battle/LGD_BattlePlacement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "battle/LGD_HeroMotion.h"
#include "files/LD_Monster.h"
#include "graphics/VesperDraw.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"

namespace {

using TDepthRow = std::array<double, kPlacementMaxCount>;
using TDepthTable = std::array<TDepthRow, kPlacementMaxCount>;

// Depth across the grid, by [count - 1][index]: hero x and y, monster x.
constexpr TDepthTable kDepth = {{
    {0.5},
    {0, 1},
    {0, 0.5, 1},
    {0, 0.33, 0.66, 1},
    {0, 0.25, 0.5, 0.75, 1},
    {0, 0, 0.5, 0.5, 1, 1},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
}};

// Monsters' depth down the grid (their y).
constexpr TDepthTable kMonsterDepth = {{
    {0.5},
    {0, 1},
    {0, 1, 0.5},
    {0, 0.75, 0.25, 1},
    {0, 0.5, 1, 0.25, 0.75},
    {0, 0.4, 0.8, 0.2, 0.6, 1},
    {0, 0.33, 0.66, 1, 0.25, 0.5, 1},
    {0, 0.28, 0.56, 0.84, 0.14, 0.42, 0.7, 0.98},
}};

// Two sides of one battlefield: heroes' y in a surround, monsters' y in a pincer.
constexpr TDepthTable kSplitDepth = {{
    {0.5},
    {0.5, 0.5},
    {0, 0.5, 1},
    {0, 0, 1, 1},
    {0, 0.33, 0.5, 0.66, 1},
    {0, 0, 0.5, 0.5, 1, 1},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
}};

// Monsters' columns, pixels from the front.
constexpr std::array<std::array<int32_t, kPlacementMaxCount>, kPlacementMaxCount> kColumns = {{
    {0},
    {24, 0},
    {48, 48, 0},
    {48, 48, 0, 0},
    {56, 56, 56, 8, 8},
    {56, 56, 56, 8, 8, 0},
    {64, 64, 64, 64, 16, 16, 16},
    {64, 64, 64, 64, 16, 16, 16, 16},
}};

// The side a battler takes when both sides are split: M for monsters, P for heroes.
constexpr std::array<int32_t, kPlacementMaxCount> kMonsterSide = {-1, 1, -1, 1, -1, 1, -1, 1};
constexpr std::array<int32_t, kPlacementMaxCount> kHeroSide = {1, -1, 1, -1, 1, -1, 1, -1};

constexpr int32_t kHeroRight = 296;
constexpr int32_t kPincerHeroX = 172;
constexpr int32_t kSurroundMonsterX = 160;
constexpr int32_t kSurroundMonsterSpread = 16;
constexpr int32_t kSplitHeroInset = 24;
constexpr int32_t kSplitMonsterInset = 16;
constexpr int32_t kBackAttackHeroInset = 48;
constexpr int32_t kMinHeroX = 24;
constexpr int32_t kHalfGauge = 150000;
constexpr double kGridScale = 1000.0;
constexpr double kGridHeight = 120.0;

// A position in the tables: count clamped to 1..8, index to 0..count-1.
struct TSlot {
  size_t row;
  size_t column;
};

// Clamping keeps every table read in bounds: index 5 with count 3 gives row 2, column 2, and count
// 0 is read as count 1.
TSlot SlotOf(int32_t index, int32_t count) {
  const int32_t c = std::clamp(count, 1, kPlacementMaxCount);
  const int32_t i = std::clamp(index, 0, c - 1);
  return {static_cast<size_t>(c - 1), static_cast<size_t>(i)};
}

struct TGrid {
  double slant;
  int32_t top;
  double angle;
};

// A terrain's slant and width are scaled down by kGridScale; without one, formation 2 picks the
// first set of fixed values and any other formation the second.
TGrid GridOf(const TPlacementSituation& at) {
  if (at.terrain) {
    return {at.terrain->GridSlant / kGridScale, at.terrain->GridTop, at.terrain->GridWidth / kGridScale};
  }
  const bool narrow = at.formation == 2;
  return {narrow ? 24.0 : 16.0, narrow ? 132 : 112, narrow ? 0.196 : 0.392};
}

// Across: the slant of the grid's edge at depth x. Down: the height at depth x.
int32_t Across(const TGrid& grid, double depth) { return static_cast<int32_t>(std::trunc(grid.slant * (1 - depth))); }
// Depth 0 gives 0, so the first depth sits at the grid's top; larger depths go further down by the
// sine of the grid's angle times kGridHeight.
int32_t Down(const TGrid& grid, double depth) {
  return static_cast<int32_t>(std::trunc(std::sin(grid.angle) * kGridHeight * depth));
}

double Depth(const TDepthTable& table, TSlot slot) { return table[slot.row][slot.column]; }

bool SidesSplit(TBattleCondition condition) { return condition == bcSurround || condition == bcPincer; }

}  // namespace

int32_t HeroX(const TPlacementSituation& at, int32_t rowOffset, int32_t index, int32_t count) {
  const TSlot slot = SlotOf(index, count);
  // With the fallback slant of 16 and depth 0.25, Across gives trunc(16 * 0.75) = 12.
  const int32_t d = Across(GridOf(at), Depth(kDepth, slot));
  switch (at.condition) {
    case bcBackAttack: return d + kBackAttackHeroInset - rowOffset;
    case bcSurround:
      // Slots whose kHeroSide entry is negative (odd slots) stand on the left, measured from the
      // grid edge; the others stand on the right, as normal.
      return kHeroSide[slot.column] < 0 ? d + kSplitHeroInset + rowOffset : kHeroRight - rowOffset - d;
    // A pincer ignores depth; only the row offset moves the hero.
    case bcPincer: return kPincerHeroX - rowOffset;
    // Normally heroes stand left of kHeroRight by their row offset and the slant: slant 16 at
    // depth 0 with no row offset gives 296 - 16 = 280.
    default: return kHeroRight - rowOffset - d;
  }
}

int32_t HeroY(const TPlacementSituation& at, int32_t index, int32_t count) {
  const TGrid grid = GridOf(at);
  // Only a surround reads the split table for heroes' heights.
  const TDepthTable& table = at.condition == bcSurround ? kSplitDepth : kDepth;
  return grid.top + Down(grid, Depth(table, SlotOf(index, count)));
}

int32_t MonsterX(const TPlacementSituation& at, int32_t halfWidth, int32_t index, int32_t count) {
  const TSlot slot = SlotOf(index, count);
  const int32_t d = Across(GridOf(at), Depth(kDepth, slot));
  // With slant 16 at depth 0, column 48 and half-width 20, the front is 16 + 48 + 20 = 84 pixels
  // from the left.
  const int32_t front = d + kColumns[slot.row][slot.column] + halfWidth;
  switch (at.condition) {
    // A back attack mirrors the normal place across the screen width.
    case bcBackAttack: return TVesperDraw::kScreenWidth - front;
    // A surround sets monsters at kSurroundMonsterX, shifted kSurroundMonsterSpread left or right
    // by kMonsterSide, with no depth.
    case bcSurround: return kSurroundMonsterX + kSurroundMonsterSpread * kMonsterSide[slot.column];
    case bcPincer: {
      // Odd slots stand inset from the left edge, even slots the same inset from the right edge.
      const int32_t inset = d + kSplitMonsterInset + halfWidth;
      return kHeroSide[slot.column] < 0 ? inset : TVesperDraw::kScreenWidth - inset;
    }
    default: return front;
  }
}

int32_t MonsterY(const TPlacementSituation& at, int32_t index, int32_t count) {
  const TGrid grid = GridOf(at);
  // Monsters read the split table only in a pincer with a terrain.
  const TDepthTable& table = at.condition == bcPincer && at.terrain ? kSplitDepth : kMonsterDepth;
  return grid.top + Down(grid, Depth(table, SlotOf(index, count)));
}

std::function<TMonsterPlace(int32_t, int32_t, int32_t, int32_t)> MonsterAutoPlace(const TPlacementSituation& situation) {
  // The returned placer holds `situation` by reference, so the situation must outlive it; it gives
  // the monster's centre X and its grid Y less half its height.
  return [&situation](int32_t width, int32_t height, int32_t index, int32_t count) {
    return TMonsterPlace{MonsterX(situation, width / 2, index, count), MonsterY(situation, index, count) - height / 2};
  };
}

// --- The party ------------------------------------------------------------------------------

namespace {

// Empty slots are skipped, so a member's index here need not equal its party slot.
std::vector<TLcfgPlayerItem*> Members(const TLcfgPartyInfo& party) {
  std::vector<TLcfgPlayerItem*> members;
  for (int32_t slot = 0; slot < party.MemberCount; ++slot) {
    if (TLcfgPlayerItem* hero = party.MemberAt(slot)) members.push_back(hero);
  }
  return members;
}

void BattleSetUp(TLcfgPlayerItem& hero, const TPartyPlacement& placement) {
  hero.ActingState = 0;
  hero.PopupCounter = 0;
  hero.SavedMotion = 0;
  hero.ResetPresentation();
  hero.AnimCounter = 0;
  RefreshHeroPose(hero);
  // Making the requested row equal the current row keeps StepRowShift idle until a new row is
  // asked for.
  hero.RequestedRow = hero.Row;
  hero.StartColourFlash(0, 0, 0, 0, 0);
  hero.StartShake(0, 0, 0);
  hero.ShakeX = 0;
  // The callback is told whether the hero fights automatically, either as part of an automatic
  // party or on its own.
  if (placement.setUpHero) placement.setUpHero(hero, placement.partyAuto || hero.AutoBattle != 0);
}

// Where the hero stands at home; `battleStart` keeps the row offset on own places and
// keeps heroes off the left edge.
void PlaceHome(TLcfgPlayerItem& hero, int32_t slot, int32_t count, const TPartyPlacement& placement, bool battleStart) {
  const TPlacementSituation& at = placement.situation;
  const int32_t r = RowOffset(hero);
  if (placement.automatic) {
    hero.HomeX = HeroX(at, r, slot, count);
    // Subtracting half a cell makes the grid point the hero's centre.
    hero.HomeY = HeroY(at, slot, count) - kHeroCellSize / 2;
  } else {
    const int32_t ownX = hero.Record().BattleX;
    const int32_t offset = battleStart ? r : 0;
    // The row offset applies to the record's own place only at battle start; a back attack mirrors
    // that place across the screen.
    hero.HomeX = at.condition == bcBackAttack ? TVesperDraw::kScreenWidth - offset - ownX : ownX - offset;
    hero.HomeY = hero.Record().BattleY;
  }
  if (battleStart) hero.HomeX = std::max(hero.HomeX, kMinHeroX);
  hero.X = hero.HomeX;
  hero.Y = hero.HomeY;
}

int32_t StartingGauge(const TPlacementSituation& at, bool firstStrike) {
  // Initiative and surround start full and back attack and pincer start empty; otherwise the gauge
  // is full on a first strike, else kHalfGauge.
  switch (at.condition) {
    case bcInitiative:
    case bcSurround: return TLcfgUnitItem::kMaxGauge;
    case bcBackAttack:
    case bcPincer: return 0;
    default: return firstStrike ? TLcfgUnitItem::kMaxGauge : kHalfGauge;
  }
}

}  // namespace

int32_t RowOffset(const TLcfgUnitItem& hero) { return hero.Row == 0 ? kFrontRowOffset : 0; }

void PlaceParty(TLcfgPartyInfo& party, const TPartyPlacement& placement) {
  const std::vector<TLcfgPlayerItem*> members = Members(party);
  const bool frontCanFight = std::any_of(members.begin(), members.end(),
                                         [](const TLcfgPlayerItem* hero) { return hero->Row == 0 && !hero->Incapacitated(); });
  // When no front-row hero can act, every member moves to the front row; this happens before
  // placing, so their offsets use the new row.
  if (!frontCanFight) {
    for (TLcfgPlayerItem* hero : members) hero->Row = 0;
  }
  const int32_t count = static_cast<int32_t>(members.size());
  for (int32_t slot = 0; slot < count; ++slot) {
    TLcfgPlayerItem& hero = *members[static_cast<size_t>(slot)];
    BattleSetUp(hero, placement);
    PlaceHome(hero, slot, count, placement, true);
    hero.Facing = placement.situation.condition == bcSurround ? slot % 2 : 0;
    // Incapacitated heroes keep whatever gauge they had.
    if (!hero.Incapacitated()) {
      hero.Gauge = StartingGauge(placement.situation, placement.firstStrike || hero.HasFirstStrike());
    }
  }
}

void ReplaceParty(TLcfgPartyInfo& party, const TLcfgMonster& troop, const TPartyPlacement& placement) {
  const std::vector<TLcfgPlayerItem*> members = Members(party);
  const int32_t count = static_cast<int32_t>(members.size());
  if (count == 0) return;
  // Only the last member is set up afresh; every member is placed again without the row offset or
  // the left-edge clamp.
  BattleSetUp(*members.back(), placement);
  for (int32_t slot = 0; slot < count; ++slot) PlaceHome(*members[static_cast<size_t>(slot)], slot, count, placement, false);
  SetHeroFacings(party, troop, placement.situation.condition);
}

void SetHeroFacings(TLcfgPartyInfo& party, const TLcfgMonster& troop, TBattleCondition condition) {
  const std::vector<TLcfgPlayerItem*> members = Members(party);
  for (size_t slot = 0; slot < members.size(); ++slot) {
    TLcfgPlayerItem& hero = *members[slot];
    if (SidesSplit(condition)) {
      hero.Facing = static_cast<int32_t>(slot % 2);
      continue;
    }
    bool monsterRight = false, monsterLeft = false;
    for (int32_t i = 0; i < troop.Count(); ++i) {
      const TLcfgMonsterItem& monster = *troop.ItemAt(i);
      if (!monster.Present) continue;
      monsterRight = monsterRight || monster.X >= hero.X;
      monsterLeft = monsterLeft || monster.X <= hero.X;
    }
    // With no back attack, any present monster at or left of the hero gives facing 0, otherwise 1;
    // in a back attack, any at or right of the hero gives 1; equal X counts on both sides.
    hero.Facing = condition == bcBackAttack ? (monsterRight ? 1 : 0) : (monsterLeft ? 0 : 1);
  }
}

void SetFacings(TLcfgMonster& troop, const TLcfgPartyInfo& party, TBattleCondition condition) {
  const std::vector<TLcfgPlayerItem*> members = Members(party);
  int32_t presentBefore = 0;
  for (int32_t i = 0; i < troop.Count(); ++i) {
    TLcfgMonsterItem& monster = *troop.ItemAt(i);
    if (SidesSplit(condition)) {
      // Facing comes from the number of present monsters before this one, so present monsters
      // alternate 1, 0, 1, and an absent one shares the facing of the next present monster.
      monster.Facing = (presentBefore + 1) % 2;
    } else {
      bool heroLeft = false, heroRight = false;
      for (const TLcfgPlayerItem* hero : members) {
        if (!hero->Present) continue;
        heroLeft = heroLeft || hero->X <= monster.X;
        heroRight = heroRight || hero->X >= monster.X;
      }
      monster.Facing = condition == bcBackAttack ? (heroLeft ? 1 : 0) : (heroRight ? 0 : 1);
    }
    presentBefore += monster.Present ? 1 : 0;
  }
}

void StepRowShift(TLcfgUnitItem& hero, TBattleCondition condition) {
  if (hero.RequestedRow == hero.Row) return;
  const bool toFront = hero.RequestedRow == 0;
  // Towards the enemy: left when facing left (or in a pincer), else as the battle turned.
  const int32_t towardsEnemy =
      condition == bcPincer || hero.Facing == 0 ? -kRowStep : (condition == bcBackAttack ? -kRowStep : kRowStep);
  hero.X += toFront ? towardsEnemy : -towardsEnemy;
  hero.Row = hero.RequestedRow;
  // Home follows the new spot, so the hero returns here after acting.
  hero.HomeX = hero.X;
}
