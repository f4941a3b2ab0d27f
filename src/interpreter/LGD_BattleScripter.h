#pragma once
// The battle interpreter and the battle as scripts see it.
//
// The battle scene owns one TLcfgBattleScripter with a TScripterContext of its own (the
// field's world, the battle's message window and pool, the party, the heroes, the
// system commands) and sets that context's `hooks.battle` to itself while a battle runs.
// Each frame while events execute it calls RunBattle; to look for a page it calls
// TryStartBattlePage with the kind of check and the acting battler; it calls
// ClearPageDone at the start of a battle and whenever a battler's turn is queued.
//
// Every battle command (13110 to 13410, 1006) does nothing where `hooks.battle` is null:
// on the field, and in a battle scene that has not connected itself.

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/LGD_Scripter.h"

class TLcfgMonster;
class TLcfgUnitItem;
class TLcfMonGroupItem;
class TLcfBattleEventTrigger;

// What the battle scene answers and does for battle scripts. Positions of monsters are
// troop positions from 0, as the troop's MonsterAt takes them.
class TScripterBattle {
 public:
  virtual ~TScripterBattle() = default;

  // The troop of the running battle.
  virtual TLcfgMonster& Troop() = 0;
  // The battle condition now: 0 none, 1 initiative, 2 back attack, 3 surround, 4 pincer.
  virtual int32_t Condition() const = 0;
  // Escaping is allowed in this battle (the starter's setting).
  virtual bool CanEscape() const = 0;
  // The battler whose action is being executed (a monster of the troop, or a hero of the
  // party whose LastCommand is the command it chose); null between actions.
  virtual const TLcfgUnitItem* ActingBattler() const = 0;

  // The battle ends at once. May raise the scene's end-of-battle exception, which
  // unwinds the interpreter's run; the line is already past.
  virtual void EndBattleNow() = 0;
  // The party flees: the battle's end countdown becomes 100, the main interpreter's
  // continue mark (`battleContinues`) is cleared, and every member that is not dead
  // starts fleeing.
  virtual void PartyFlees() = 0;
  // The monster at `position` flees (the scene checks nothing more).
  virtual void MonsterFlees(int32_t position) = 0;
  // The background becomes the backdrop picture `name`, with terrain 0, loaded again.
  virtual void ChangeBackground(const std::string& name) = 0;
  // Battle animation `animationId` (one the database holds) on a target: on the party's
  // side a party slot, or a negative target passed on unchanged (the scene's animation
  // players decide which battlers it covers); on the troop's side a troop position, or
  // a negative value, unchanged. The interpreter does the waiting itself.
  virtual void ShowAnimation(int32_t animationId, bool partySide, int32_t target) = 0;
  // A step of RunBattle answered false (the script waits): the scene's mark that events
  // are executing may be cleared.
  virtual void ScriptWaits() {}
};

// What TryStartBattlePage considers.
enum TBattlePageCheck : int32_t {
  bpAll = 0,
  // Only pages with a turn-like test (turn count, monster turn, hero turn, hero command).
  bpTurns = 1,
  // Only pages with a state test (switches, variable, exhaustion, monster HP, hero HP).
  bpStates = 2,
};

class TLcfgBattleScripter : public TLcfgBaseScripter {
 public:
  // The message pool goes into the battle's window one line at a time.
  static constexpr int32_t kPoolLinesPerMessage = 1;

  explicit TLcfgBattleScripter(TScripterContext& context) : TLcfgBaseScripter(context) {}

  // The reset of a battle's start: no frames and no page done.
  void Clear() override;
  // Also drops the keys pressed while the frame ran, so a page's last message closing
  // does not also choose the next command.
  void EndFrame() override;

  // Once per frame while events execute: waits, the message pool, and up to
  // kMaxStepsPerFrame lines. Steps nothing while no monster is alive.
  void RunBattle();
  // Pushes the first battle page of the troop not yet done whose trigger holds (with
  // `check` choosing which pages are looked at) and marks it done; answers whether one
  // started. `acting` is the battler about to act or that acted, or null.
  bool TryStartBattlePage(int32_t check, const TLcfgUnitItem* acting);
  // Every page of the troop may start again.
  void ClearPageDone() { PageDone.assign(PageDone.size(), 0); }

  // One flag per page of the troop (page number − 1), sized to the troop's pages.
  std::vector<uint8_t> PageDone;

 private:
  const TLcfMonGroupItem* TroopRecord() const;
  bool TriggerHolds(const TLcfBattleEventTrigger& trigger, const TLcfgUnitItem* acting) const;
  bool MonstersCanFight() const;
};

// The battle commands.
void StartBattle(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeMonsterHp(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeMonsterSp(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeMonsterCondition(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ShowHiddenMonster(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ChangeBattleBackground(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ShowBattleAnimation(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void BattleBranch(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void EndBattle(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void ForceFlight(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
void EnableCombo(TLcfgBaseScripter& scripter, const TLcfEventScriptLine& line);
// What a variable operation reads of the monster at a troop position, by `which`: HP,
// SP, their maxima, attack, defence, spirit, agility; 0 outside a battle, for a position
// outside the troop or any other `which`.
int32_t MonsterOperand(const TLcfgBaseScripter& scripter, int32_t position, int32_t which);
