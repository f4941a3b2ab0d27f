// The command that starts a battle, and the commands that act inside one: on the
// monsters, the background, battle animations, the battle's branch, its end, flight and
// the heroes' combos.

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "files/LD_DataBase.h"
#include "interpreter/LGD_BattleScripter.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "world/LGD_Event.h"
#include "world/LGD_Party.h"
#include "world/LGD_World.h"

namespace {

// The system's sound slots as SetSystemSound numbers them.
constexpr int32_t kMonsterDefeatSoundSlot = 10;
constexpr int32_t kLastCondition = bcPincer;
constexpr int32_t kOneByDefault = 1;  // formation and terrain of a line without them

TScripterBattle* BattleOf(const TLcfgBaseScripter& s) { return s.Context().hooks.battle; }

int32_t ToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The monster at troop position p0 of a battle command; raises the missing monster's
// message for a position outside the troop.
TLcfgMonsterItem& CommandMonster(TScripterBattle& battle, const TLcfEventScriptLine& line) {
  return battle.Troop().MonsterAt(line.Param(0));
}

// --- Starting a battle --------------------------------------------------------------------

// A terrain the database lacks gives no background and no terrain.
void TakeTerrainBackground(TLcfgBaseScripter& s, TBattleSetup& setup, int32_t terrainId) {
  const TLcfGroundItem* terrain = s.World().DataBase().Terrain.Find(terrainId);
  setup.BackdropName = terrain ? terrain->BackdropFile : std::string();
  setup.Terrain = terrain ? terrainId : 0;
}

void ChooseBackground(TLcfgBaseScripter& s, const TLcfEventScriptLine& line, TScripterSystem& system,
                      TBattleSetup& setup) {
  const bool extended = line.ParamCount() >= 8;
  switch (line.Param(2)) {
    case 0: {
      const TScripterSystem::TBattleBackground own = system.BattleBackground();
      if (own.name.empty()) {
        TakeTerrainBackground(s, setup, s.World().Party().TerrainId());
      } else {
        setup.BackdropName = own.name;
        setup.Terrain = own.terrain;
      }
      break;
    }
    case 1:
      setup.BackdropName = line.Text;
      setup.Formation = extended ? line.Param(7) : kOneByDefault;
      setup.Terrain = 0;
      break;
    case 2: TakeTerrainBackground(s, setup, extended ? line.Param(8) : kOneByDefault); break;
    default: break;
  }
}

int32_t TroopOf(const TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  switch (line.Param(0)) {
    case 0: return line.Param(1);
    case 1: return s.GetVariable(line.Param(1));
    default: return 0;
  }
}

// --- Monster commands ---------------------------------------------------------------------

// A hit that takes the last HP starts the collapse, as a fatal blow in battle does.
void CollapseIfFelled(TLcfgBaseScripter& s, TLcfgMonsterItem& monster, bool hadHp) {
  if (!hadHp || monster.Hp > 0) return;
  if (TScripterSystem* system = s.Context().hooks.system) system->PlaySystemSound(kMonsterDefeatSoundSlot);
  monster.CollapseFrames = TLcfgMonsterItem::kCollapseFrames;
}

// The party slot of a hero, or nothing.
std::optional<int32_t> PartySlotOf(const TLcfgBaseScripter& s, int32_t heroId) {
  const TLcfgPartyInfo* party = s.Context().hooks.party;
  for (int32_t slot = 0; party && slot < party->MemberCount; ++slot) {
    if (party->MemberIdAt(slot) == heroId) return slot;
  }
  return std::nullopt;
}

// --- The battle's branch ------------------------------------------------------------------

// Only the conditions about a battle need one: switches, variables and heroes are asked
// anywhere, so the branch and its else line keep their meaning on the field.
bool BattleConditionHolds(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterBattle* battle = BattleOf(s);
  const TLcfgUnitItem* acting = battle ? battle->ActingBattler() : nullptr;
  switch (line.Param(0)) {
    case 0: return s.GetSwitch(line.Param(1)) == (line.Param(2) == 0);
    case 1: {
      const int32_t right = line.Param(2) == 0 ? line.Param(3) : s.GetVariable(line.Param(3));
      return CompareValues(s.GetVariable(line.Param(1)), right, line.Param(4));
    }
    case 2: {
      const TLcfgPlayer* heroes = s.Context().hooks.heroes;
      return heroes && heroes->Hero(line.Param(1)).CanAct();
    }
    case 3: return battle && battle->Troop().MonsterAt(line.Param(1)).CanAct();
    case 4: {
      const TLcfgMonsterItem* monster = battle && line.Param(1) >= 0 && line.Param(1) < INT32_MAX
                                            ? battle->Troop().Find(line.Param(1) + 1)
                                            : nullptr;
      return monster && acting == monster;
    }
    case 5: {
      const TLcfgPlayer* heroes = s.Context().hooks.heroes;
      const TLcfgPlayerItem* hero = heroes ? heroes->Find(line.Param(1)) : nullptr;
      return hero && acting == hero && hero->LastCommand == line.Param(2);
    }
    default: return false;
  }
}

}  // namespace

void StartBattle(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterSystem* system = s.Context().hooks.system;
  // A battle started from a battle page would pull the running battle from under it.
  if (!system || BattleOf(s)) return;
  TBattleSetup setup;
  setup.TroopId = TroopOf(s, line);
  s.World().DataBase().MonsterGroups.ById(setup.TroopId);
  ChooseBackground(s, line, *system, setup);
  setup.CanEscape = line.Param(3) > 0;
  setup.DefeatAllowed = line.Param(4) > 0;
  setup.FirstStrike = line.Param(5) != 0;
  // The event decides the condition, whatever the terrain would have drawn; one the
  // battle does not know is a normal battle.
  const int32_t condition = line.ParamCount() >= 7 ? line.Param(6) : bcNone;
  setup.Condition = condition >= bcNone && condition <= kLastCondition ? condition : bcNone;
  setup.EventBattle = true;
  uint8_t& outcome = s.TopFrame().BranchEntry(line.Indent);
  // Until the battle writes its outcome, no outcome block runs.
  outcome = kBranchTaken;
  setup.ResultCell = &outcome;
  system->StartBattle(setup);
  s.EndOnEscape = line.Param(3) == 1 ? 1 : 0;
}

void ChangeMonsterHp(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterBattle* battle = BattleOf(s);
  if (!battle) return;
  TLcfgMonsterItem& monster = CommandMonster(*battle, line);
  int64_t amount = 0;
  switch (line.Param(2)) {
    case 0: amount = line.Param(3); break;
    case 1: amount = s.GetVariable(line.Param(3)); break;
    case 2: amount = std::max<int64_t>(1, int64_t{line.Param(3)} * monster.Hp / 100); break;
    default: break;
  }
  const bool hadHp = monster.Hp > 0;
  if (line.Param(1) == 0) monster.HealHp(ToInt32(amount));
  else if (line.Param(1) == 1) monster.LoseHp(ToInt32(amount), line.Param(4) != 0);
  CollapseIfFelled(s, monster, hadHp);
}

void ChangeMonsterSp(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterBattle* battle = BattleOf(s);
  if (!battle) return;
  TLcfgMonsterItem& monster = CommandMonster(*battle, line);
  const int32_t amount = s.ConstantOrVariable(line.Param(2), line.Param(3));
  if (line.Param(1) == 0) monster.GainSp(amount);
  else if (line.Param(1) == 1) monster.LoseSp(amount);
}

void ChangeMonsterCondition(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterBattle* battle = BattleOf(s);
  if (!battle) return;
  TLcfgMonsterItem& monster = CommandMonster(*battle, line);
  if (line.Param(1) == 0) monster.AddCondition(line.Param(2));
  else if (line.Param(1) == 1) monster.RemoveCondition(line.Param(2));
}

void ShowHiddenMonster(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TScripterBattle* battle = BattleOf(s)) CommandMonster(*battle, line).Present = 1;
}

void ChangeBattleBackground(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  if (TScripterBattle* battle = BattleOf(s)) battle->ChangeBackground(line.Text);
}

// An animation the database lacks plays nothing and keeps nobody waiting.
void ShowBattleAnimation(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterBattle* battle = BattleOf(s);
  if (!battle) return;
  const TLcfAnimationItem* animation = s.World().DataBase().BattleAnimations.Find(line.Param(0));
  if (!animation) return;
  const bool partySide = line.ParamCount() > 4 && line.Param(3) != 0;
  int32_t target = line.Param(1);
  if (partySide && target >= 0) {
    const std::optional<int32_t> slot = PartySlotOf(s, target);
    if (!slot) return;
    target = *slot;
  }
  battle->ShowAnimation(line.Param(0), partySide, target);
  if (line.Param(2) != 0) s.WaitFrames = ToInt32(int64_t{animation->Frames.Count()} * 2);
}

void BattleBranch(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  RunBranch(s, line, BattleConditionHolds(s, line));
}

void EndBattle(TLcfgBaseScripter& s, const TLcfEventScriptLine&) {
  if (TScripterBattle* battle = BattleOf(s)) battle->EndBattleNow();
}

void ForceFlight(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  TScripterBattle* battle = BattleOf(s);
  if (!battle || !battle->CanEscape()) return;
  const bool guarded = line.ParamCount() >= 3 && line.Param(2) != 0;
  const int32_t condition = battle->Condition();
  switch (line.Param(0)) {
    case 0:
      if (!(guarded && condition == bcPincer)) battle->PartyFlees();
      break;
    case 1: {
      if (guarded && condition == bcSurround) break;
      const TLcfgMonster& troop = battle->Troop();
      for (int32_t i = 0; i < troop.Count(); ++i) {
        const TLcfgMonsterItem& monster = *troop.ItemAt(i);
        if (monster.Alive() && monster.CanAct()) battle->MonsterFlees(monster.Index - 1);
      }
      break;
    }
    case 2:
      if (condition == bcSurround) break;
      battle->Troop().MonsterAt(line.Param(1));
      battle->MonsterFlees(line.Param(1));
      break;
    default: break;
  }
}

// Heroes carry their combo between battles, so a script may set it up on the field.
void EnableCombo(TLcfgBaseScripter& s, const TLcfEventScriptLine& line) {
  const TLcfgPlayer* heroes = s.Context().hooks.heroes;
  TLcfgPlayerItem* hero = heroes ? heroes->Find(line.Param(0)) : nullptr;
  if (!hero) return;
  hero->ComboCommand = line.Param(1);
  hero->ComboCount = line.Param(2);
}

int32_t MonsterOperand(const TLcfgBaseScripter& s, int32_t position, int32_t which) {
  TScripterBattle* battle = BattleOf(s);
  const TLcfgMonsterItem* monster =
      battle && position >= 0 && position < INT32_MAX ? battle->Troop().Find(position + 1) : nullptr;
  if (!monster) return 0;
  using TRead = int32_t (*)(const TLcfgMonsterItem&);
  static constexpr TRead kReads[] = {
      [](const TLcfgMonsterItem& m) { return m.Hp; },       [](const TLcfgMonsterItem& m) { return m.Sp; },
      [](const TLcfgMonsterItem& m) { return m.MaxHp(); },  [](const TLcfgMonsterItem& m) { return m.MaxSp(); },
      [](const TLcfgMonsterItem& m) { return m.Attack(); }, [](const TLcfgMonsterItem& m) { return m.Defence(); },
      [](const TLcfgMonsterItem& m) { return m.Spirit(); }, [](const TLcfgMonsterItem& m) { return m.Agility(); },
  };
  if (which < 0 || which >= static_cast<int32_t>(std::size(kReads))) return 0;
  return kReads[which](*monster);
}
