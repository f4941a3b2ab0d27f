// The battle interpreter: the troop's battle pages, found by their triggers and run a
// frame at a time by the battle scene.

#include "interpreter/LGD_BattleScripter.h"

#include <algorithm>

#include "files/LD_DataBase.h"
#include "input/MultiInput.h"
#include "party/LGD_Monster.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "world/LGD_World.h"

namespace {

using TTrigger = TLcfBattleEventTrigger;

// A page passes a bpTurns check only if it has at least one of these four test bits.
constexpr uint16_t kTurnTests = TTrigger::kTurn | TTrigger::kMonsterTurn | TTrigger::kHeroTurn | TTrigger::kCommand;
// A page passes a bpStates check only if it has at least one of these bits. A page that holds
// tests of both kinds passes either check.
constexpr uint16_t kStateTests = TTrigger::kSwitchA | TTrigger::kSwitchB | TTrigger::kVariable | TTrigger::kFatigue |
                                 TTrigger::kMonsterHp | TTrigger::kHeroHp;
// A game over inside a battle page: the scene leaves, so the script stops with it.
constexpr int32_t kGameOverSceneIndex = 7;

// Both ends are inclusive, so 50 passes for a range of 50 to 100.
bool Within(int64_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// The percent is widened to 64 bits so that Hp × 100 cannot overflow, and it is rounded down; for
// example Hp 33 of MaxHp 200 gives 3300 / 200 = 16. A MaxHp below 1 is taken as 1, so there is no
// division by zero.
int64_t HpPercent(const TLcfgUnitItem& unit) { return int64_t{unit.Hp} * 100 / std::max(1, unit.MaxHp()); }

// A page's monster tests name troop positions from 0, as the commands do; a position
// outside the troop names no monster, and its test fails.
const TLcfgMonsterItem* MonsterAtOrNull(TScripterBattle* battle, int32_t position) {
  // The upper bound keeps position + 1 from overflowing. The troop's Find counts from 1, so
  // position 0 looks up 1.
  if (!battle || position < 0 || position >= INT32_MAX) return nullptr;
  return battle->Troop().Find(position + 1);
}

// This is null when the context gives no hero list or no hero with that id.
const TLcfgPlayerItem* HeroOrNull(const TLcfgBaseScripter& s, int32_t heroId) {
  const TLcfgPlayer* heroes = s.Context().hooks.heroes;
  return heroes ? heroes->Find(heroId) : nullptr;
}

// bpAll, and any other check value, lets every page through.
bool PagePassesCheck(uint16_t flags, int32_t check) {
  if (check == bpTurns) return (flags & kTurnTests) != 0;
  if (check == bpStates) return (flags & kStateTests) != 0;
  return true;
}

}  // namespace

// PageDone is emptied here and refilled with zeros by the next TryStartBattlePage.
void TLcfgBattleScripter::Clear() {
  TLcfgBaseScripter::Clear();
  PageDone.clear();
}

void TLcfgBattleScripter::EndFrame() {
  TLcfgBaseScripter::EndFrame();
  // This runs after the base EndFrame has popped the frame. There is no flush when the world has
  // no input.
  if (TMultiInput* input = World().Input()) input->Flush();
}

bool TLcfgBattleScripter::MonstersCanFight() const {
  TScripterBattle* battle = Context().hooks.battle;
  // Outside a battle (no battle hook) this answers true, so the script is not held.
  return !battle || battle->Troop().AliveCount() > 0;
}

void TLcfgBattleScripter::RunBattle() {
  const TScripterHooks& hooks = Context().hooks;
  // repeatedRun is true when this interpreter already ran in this frame; RunLine then charges each
  // line extra work.
  const bool repeatedRun = BeginRun();
  for (int32_t steps = 0; steps < kMaxStepsPerFrame; ++steps) {
    if (!IsRunning()) return;
    if (WaitFrames >= 1) {
      --WaitFrames;
      return;
    }
    // While the pool is still putting lines into the window, no line is stepped this frame.
    if (hooks.showMessagePool(*this, kPoolLinesPerMessage)) return;
    if (WaitingForMessage && hooks.messageShown()) return;
    WaitingForMessage = 0;
    if (MeasureKeyTime) ++KeyTimeCount;
    // With every monster down nothing is stepped; spinning out the rest of the count
    // would change nothing but the key-time measure.
    if (!MonstersCanFight()) return;
    // Cut means the frame's work allowance ran out. Wait means the step could not go on, for
    // example a message or a key wait.
    const TLineOutcome outcome = RunLine(repeatedRun);
    if (outcome == TLineOutcome::Cut) return;
    if (outcome == TLineOutcome::Wait) {
      if (hooks.battle) hooks.battle->ScriptWaits();
      return;
    }
    // Further lines are not stepped once the scene has switched to game over.
    if (hooks.sceneIndex() == kGameOverSceneIndex) return;
  }
}

const TLcfMonGroupItem* TLcfgBattleScripter::TroopRecord() const {
  TScripterBattle* battle = Context().hooks.battle;
  // This is null outside a battle, or when the database has no monster group with the troop's id.
  return battle ? World().DataBase().MonsterGroups.Find(battle->Troop().TroopId) : nullptr;
}

bool TLcfgBattleScripter::TryStartBattlePage(int32_t check, const TLcfgUnitItem* acting) {
  const TLcfMonGroupItem* troop = TroopRecord();
  if (!troop) return false;
  const int32_t pageCount = troop->Pages.Count();
  // Resizing keeps the flags already set and gives any new pages 0. A smaller page count drops the
  // flags past it.
  PageDone.resize(static_cast<size_t>(pageCount), 0);
  // Pages are tried in number order, and at most one page starts per call.
  for (int32_t number = 1; number <= pageCount; ++number) {
    uint8_t& done = PageDone[static_cast<size_t>(number - 1)];
    const TLcfBattleEventPageItem* page = troop->Pages.Find(number);
    // A page number the list skips is passed over.
    if (done || !page || !PagePassesCheck(page->Trigger.Flags, check)) continue;
    if (!TriggerHolds(page->Trigger, acting)) continue;
    PushFrame(page->Script, 0);
    done = 1;
    return true;
  }
  return false;
}

bool TLcfgBattleScripter::TriggerHolds(const TLcfBattleEventTrigger& t, const TLcfgUnitItem* acting) const {
  // A page with no test never starts.
  if (t.Flags == 0) return false;
  TScripterBattle* battle = Context().hooks.battle;
  const TLcfgPartyInfo* party = Context().hooks.party;
  auto has = [&](uint16_t bit) { return (t.Flags & bit) != 0; };
  // Every test that is set must hold; the first one that fails rejects the page.
  if (has(TTrigger::kSwitchA) && !GetSwitch(t.SwitchAId)) return false;
  if (has(TTrigger::kSwitchB) && !GetSwitch(t.SwitchBId)) return false;
  // The variable must be at least VariableValue, not equal to it.
  if (has(TTrigger::kVariable) && GetVariable(t.VariableId) < t.VariableValue) return false;
  if (has(TTrigger::kTurn) && !(party && party->TurnMatches(t.TurnA, t.TurnB))) return false;
  if (has(TTrigger::kFatigue) && !(party && Within(party->PartyExhaustion(), t.FatigueMin, t.FatigueMax))) return false;
  if (has(TTrigger::kMonsterHp)) {
    const TLcfgMonsterItem* monster = MonsterAtOrNull(battle, t.MonsterIndex);
    // The monster HP test also needs an acting battler, although it does not compare it with the
    // monster.
    if (!acting || !monster || !Within(HpPercent(*monster), t.MonsterHpMin, t.MonsterHpMax)) return false;
  }
  if (has(TTrigger::kHeroHp)) {
    const TLcfgPlayerItem* hero = HeroOrNull(*this, t.HeroId);
    // The hero must be in the party as well as within the HP range.
    if (!acting || !hero || !party || !party->IsMember(t.HeroId) || !Within(HpPercent(*hero), t.HeroHpMin, t.HeroHpMax)) {
      return false;
    }
  }
  auto hadTurns = [&](const TLcfgUnitItem* unit, int32_t a, int32_t b) {
    // With no acting battler, any unit whose turns match passes. With one, the unit must be the
    // one acting.
    return unit && unit->TurnMatches(a, b) && (!acting || acting == unit);
  };
  if (has(TTrigger::kMonsterTurn) &&
      !hadTurns(MonsterAtOrNull(battle, t.TurnMonsterIndex), t.TurnMonsterA, t.TurnMonsterB)) {
    return false;
  }
  if (has(TTrigger::kHeroTurn) && !hadTurns(HeroOrNull(*this, t.TurnHeroId), t.TurnHeroA, t.TurnHeroB)) return false;
  if (has(TTrigger::kCommand)) {
    const TLcfgPlayerItem* hero = HeroOrNull(*this, t.CommandHeroId);
    // The acting battler must be this hero, and the command it last chose must match.
    if (!acting || !hero || acting != hero || hero->LastCommand != t.CommandId) return false;
  }
  return true;
}
