// The battle scene's command input: the party command, each hero's battle commands and
// their targets, and the queue of battlers whose actions are chosen.
#include "scenes/LS_Battle.h"

#include <algorithm>
#include <cstdio>

#include "assets/AssetFinder.h"
#include "files/LD_DataBase.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "interpreter/LGD_Scripter.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "scenes/PlayState.h"
#include "state/LcfgSystem.h"
#include "state/Random.h"
#include "world/LGD_Event.h"
#include "world/LGD_Screen.h"
#include "battle/LGD_HeroMotion.h"
#include "gamegfx/GR_System.h"

// --- Windows and the party command -----------------------------------------------------------

// The windows take their input in the battle's order; the status window runs the gauges
// and says which hero takes a command.
void TLcfBattleScene::UpdateWindows() {
  TBattleWindows& w = *windows_;
  w.monsters.Update();
  w.heroCommand.Update();
  w.status.Update();
  RunGauges();
  // choosing_ is set while a nested list or target loop runs Frame(). This keeps the status window
  // from handing out another hero's command, and keeps command input from being handled again
  // inside that loop.
  if (!choosing_) {
    QueueAutomaticHeroes();
    if (w.status.IsOpen() && phase_ == phFighting && !partyDown_ && !EventsRunning()) {
      CarryOut(w.status.SelectHero(w.heroCommand.CursorActive()));
    }
  }
  w.partyCommand.Update();
  w.skills.Update();
  w.items.Update();
  w.heroTarget.Update();
  if (!choosing_ && phase_ == phFighting) HandleHeroCommand();
}

// Heroes that fight on their own take no command: auto battle, or a condition that makes
// them strike at random.
void TLcfBattleScene::QueueAutomaticHeroes() {
  // i moves on only when the hero stays in the list. QueueBattler erases the hero from
  // waitingHeroes_, so the same i then points at the next one.
  for (size_t i = 0; i < waitingHeroes_.size();) {
    TLcfgPlayerItem* hero = Hero(waitingHeroes_[i]);
    // A null hero counts as not automatic and is skipped.
    const bool automatic = hero && (hero->AutoBattle || autoBattle_ || hero->AttacksAtRandom() || hero->AttacksAlliesAtRandom());
    // A hero whose command window is already open, with its cursor active, is left to finish its
    // command by hand.
    if (!automatic || (commandHeroSlot_ == waitingHeroes_[i] && windows_->heroCommand.CursorActive())) {
      ++i;
      continue;
    }
    hero->Action.Reset();
    hero->Action.Kind = TLcfgUnitActItem::akAuto;
    QueueBattler(*hero);  // leaves the waiting list
  }
}

void TLcfBattleScene::CarryOut(const THeroSelection& selection) {
  if (selection.returnToPartyCommand) {
    returnRequested_ = true;
    return;
  }
  // A negative takenSlot means no hero takes a command this frame.
  if (selection.takenSlot >= 0) GiveCommand(selection.takenSlot);
  if (selection.previewCommand) windows_->PreviewCommand();
  if (selection.commandInput && inputState_ != isEscaping) inputState_ = isHeroCommand;
}

void TLcfBattleScene::GiveCommand(int32_t slot) {
  commandHeroSlot_ = slot;
  windows_->GiveCommand(slot);
  if (inputState_ != isEscaping) inputState_ = isHeroCommand;
}

void TLcfBattleScene::SlideWindows(bool out) {
  // The traditional layout doesn't slide its windows.
  if (links_.dataBase.BattleSystem.BattleType == blTraditional) return;
  for (const TSlideStep& step : out ? SlideOutSteps() : SlideInSteps()) {
    windows_->ApplySlide(step);
    // Each slide step takes one whole battle frame.
    RunWholeFrame();
  }
  // Flushing drops any keys pressed during the slide, so they don't act on the window that comes
  // next.
  context_.input.Flush();
}

void TLcfBattleScene::HandlePartyCommand() {
  if (links_.dataBase.BattleSystem.BattleType == blTraditional) {
    inputState_ = isGauges;  // the traditional layout has no party command
    return;
  }
  TLcfWindow& window = windows_->partyCommand;
  if (!window.CursorActive() || !context_.input.IsTriggered(TGameButton::Decision)) return;
  switch (window.CursorIndex()) {
    case 0:
    case 1: {
      // Cursor 0 or 1 starts the gauges; 1 also turns on autoBattle_, which QueueAutomaticHeroes
      // then applies to every hero. Any other index tries to escape.
      autoBattle_ = window.CursorIndex() == 1;
      windowServices_.PlaySound(TSystemSound::Decision);
      window.SetCursorActive(false);
      SlideWindows(true);
      windows_->status.SetCursorActive(true);
      inputState_ = isGauges;
      break;
    }
    default:
      if (!CanEscapeFromPartyCommand()) {
        windowServices_.PlaySound(TSystemSound::Buzzer);
        break;
      }
      window.SetCursorActive(false);
      EscapeFromPartyCommand();
  }
}

// --- Hero commands -------------------------------------------------------------------------------

bool TLcfBattleScene::CanEscapeAsAction() const { return Setup.CanEscape && condition_ <= bcSurround; }

// A hero may not leave the row that faces the enemy when fewer than two stand in it.
bool TLcfBattleScene::RowChangeRefused(const TLcfgPlayerItem& hero) const {
  // Under a back attack the enemy faces row 1, otherwise row 0. A hero in another row may always
  // move.
  const int32_t facingRow = condition_ == bcBackAttack ? 1 : 0;
  if (hero.Row != facingRow) return false;
  int32_t inRow = 0;
  for (int32_t slot = 0; slot < TLcfgPartyInfo::kMaxMembers; ++slot) {
    const TLcfgPlayerItem* member = links_.play.PartyInfo().MemberAt(slot);
    if (member && member->Row == facingRow) ++inRow;
  }
  // The hero counts itself. So with only one member in the facing row the change is refused, and
  // with two it is allowed.
  return inRow < 2;
}

void TLcfBattleScene::HandleHeroCommand() {
  TLcfCommandWindow2& window = windows_->heroCommand;
  if (!window.CursorActive() || !window.IsOpen()) return;
  TLcfgPlayerItem* hero = Hero(commandHeroSlot_);
  // The window must still belong to the hero in commandHeroSlot_; otherwise the input waits.
  if (!hero || hero->Index != window.HeroId()) return;
  if (context_.input.IsTriggered(TGameButton::Cancel)) {
    // In the traditional layout Cancel does nothing here.
    if (links_.dataBase.BattleSystem.BattleType != blTraditional) {
      windows_->CancelCommand();
      inputState_ = isGauges;
    }
    return;
  }
  if (!context_.input.IsTriggered(TGameButton::Decision)) return;
  const int32_t index = window.CursorIndex();
  TLcfgUnitActItem& action = hero->Action;
  // The action is reset before any choice is made. If a list or target choice is later cancelled,
  // the hero is simply not queued.
  action.Reset();
  if (window.IsRowEntry(index)) {
    if (RowChangeRefused(*hero)) {
      windowServices_.PlaySound(TSystemSound::Buzzer);
      return;
    }
    windowServices_.PlaySound(TSystemSound::Decision);
    action.Kind = TLcfgUnitActItem::akBasic;
    action.BasicKind = bkChangeRow;
    CompleteCommand(*hero, 0);
    return;
  }
  const int32_t commandId = window.CommandAt(index);
  const TLcfBattleCMDItem* command = links_.dataBase.BattleSystem.Commands.Find(commandId);
  // A command missing from the database acts as type 0, attack.
  const int32_t type = command ? command->Type : 0;
  switch (type) {
    case 0:  // attack
      windowServices_.PlaySound(TSystemSound::Decision);
      action.Kind = TLcfgUnitActItem::akBasic;
      action.BasicKind = bkAttack;
      if (ChooseMonsterTarget(*hero)) CompleteCommand(*hero, commandId);
      return;
    case 3:  // defend
      windowServices_.PlaySound(TSystemSound::Decision);
      action.Kind = TLcfgUnitActItem::akBasic;
      action.BasicKind = bkDefend;
      CompleteCommand(*hero, commandId);
      return;
    case 4: {  // item
      windowServices_.PlaySound(TSystemSound::Decision);
      TLcfItemWindow& items = windows_->items;
      items.OpenItems(hero->Index);
      const int32_t itemId = ChooseFromList(items, [&items, hero] {
        const int32_t id = items.CurrentItem();
        return id > 0 && hero->CanUseItem(id) ? id : 0;
      });
      // 0 means the list was cancelled; the hero's command window stays open.
      if (itemId <= 0) return;
      action.Kind = TLcfgUnitActItem::akItem;
      action.ItemId = itemId;
      const TLcfItemItem& item = links_.dataBase.Items.ById(itemId);
      // Medicine never takes a skill's scope. For other items the scope defaults to all allies or
      // one ally by EntireParty, a found skill's scope replaces it, and switch items always aim at
      // the user.
      const TLcfSkillItem* skill = item.Kind == TItemKind::Medicine ? nullptr : links_.dataBase.Skills.Find(item.SkillId);
      TSkillScope scope = item.EntireParty ? TSkillScope::AllAllies : TSkillScope::OneAlly;
      if (skill) scope = skill->Scope;
      if (item.Kind == TItemKind::Switch) scope = TSkillScope::Self;
      if (ChooseCommandTarget(*hero, scope)) CompleteCommand(*hero, commandId);
      return;
    }
    case 5:  // escape
      if (!CanEscapeAsAction()) {
        windowServices_.PlaySound(TSystemSound::Buzzer);
        return;
      }
      windowServices_.PlaySound(TSystemSound::Decision);
      ShowHeroMotion(*hero, hmEscape);
      action.Kind = TLcfgUnitActItem::akBasic;
      action.BasicKind = bkEscape;
      CompleteCommand(*hero, commandId);
      return;
    default: {  // skills, of every kind or of the command's own group
      windowServices_.PlaySound(TSystemSound::Decision);
      TLcfSkillWindow& skills = windows_->skills;
      skills.OpenSkills(hero->Index, commandId);
      const int32_t skillId = ChooseFromList(skills, [&skills, hero] {
        const int32_t id = skills.CurrentSkill();
        return id > 0 && hero->CanUseSkill(id) ? id : 0;
      });
      if (skillId <= 0) return;
      action.Kind = TLcfgUnitActItem::akSkill;
      action.SkillId = skillId;
      if (ChooseCommandTarget(*hero, links_.dataBase.Skills.ById(skillId).Scope)) CompleteCommand(*hero, commandId);
    }
  }
}

bool TLcfBattleScene::ChooseCommandTarget(TLcfgPlayerItem& hero, TSkillScope scope) {
  TLcfgUnitActItem& action = hero.Action;
  switch (scope) {
    case TSkillScope::OneEnemy: return ChooseMonsterTarget(hero);
    case TSkillScope::AllEnemies: action.TargetKind = TLcfgUnitActItem::atAllMonsters; return true;
    case TSkillScope::Self:
      action.TargetKind = TLcfgUnitActItem::atOneHero;
      // Self stores the hero's own party slot as a single hero target.
      action.TargetIndex = SlotOfHero(hero.Index);
      return true;
    case TSkillScope::OneAlly: return ChooseHeroTarget(hero);
    // Every other scope aims at the whole party.
    default: action.TargetKind = TLcfgUnitActItem::atAllHeroes; return true;
  }
}

// Runs frames of the battle until Decision picks what `chosen` gives (0 refuses it with
// the buzzer) or Cancel leaves; the window closes either way.
int32_t TLcfBattleScene::ChooseFromList(TLcfWindow& window, const std::function<int32_t()>& chosen) {
  choosing_ = true;
  // Flushing first keeps the Decision that opened the list from choosing its first entry at once.
  context_.input.Flush();
  int32_t result = 0;
  RunNestedFramesUntil([this] { Frame(); },
                       [&] {
                         if (context_.input.IsTriggered(TGameButton::Decision)) {
                           result = chosen();
                           // A result of 0 gives the buzzer and keeps the list open. So Cancel
                           // always ends the loop with result 0, and a positive result only comes
                           // from a real choice.
                           if (result > 0) return true;
                           windowServices_.PlaySound(TSystemSound::Buzzer);
                         } else if (context_.input.IsTriggered(TGameButton::Cancel)) {
                           windowServices_.PlaySound(TSystemSound::Cancel);
                           return true;
                         }
                         return false;
                       });
  window.Close();
  choosing_ = false;
  context_.input.Flush();
  return result;
}

// Runs frames of the battle while a target list is open: true on Decision over an entry
// (`valid`), false on Cancel (after `cancel`).
bool TLcfBattleScene::ChooseTarget(const std::function<bool()>& valid, const std::function<void()>& cancel) {
  choosing_ = true;
  context_.input.Flush();
  bool chosen = false;
  RunNestedFramesUntil([this] { Frame(); },
                       [&] {
                         // Decision over an entry that `valid` refuses does nothing, without a
                         // buzzer.
                         if (context_.input.IsTriggered(TGameButton::Decision) && valid()) {
                           chosen = true;
                           return true;
                         }
                         if (context_.input.IsTriggered(TGameButton::Cancel)) {
                           windowServices_.PlaySound(TSystemSound::Cancel);
                           cancel();
                           return true;
                         }
                         return false;
                       });
  choosing_ = false;
  context_.input.Flush();
  if (chosen) windowServices_.PlaySound(TSystemSound::Decision);
  return chosen;
}

bool TLcfBattleScene::ChooseMonsterTarget(TLcfgPlayerItem& hero) {
  windows_->BeginMonsterTarget();
  // targetSelecting_ stays set only for the length of the nested loop.
  targetSelecting_ = true;
  const bool chosen = ChooseTarget([this] { return windows_->monsters.SelectedMonster() >= 0; },
                                   [this] { windows_->CancelMonsterTarget(); });
  targetSelecting_ = false;
  if (!chosen) return false;
  hero.Action.TargetKind = TLcfgUnitActItem::atOneMonster;
  hero.Action.TargetIndex = windows_->FinishMonsterTarget();
  return true;
}

bool TLcfBattleScene::ChooseHeroTarget(TLcfgPlayerItem& hero) {
  windows_->BeginHeroTarget();
  if (!ChooseTarget([this] { return windows_->heroTarget.CursorSlot() >= 0; }, [this] { windows_->CancelHeroTarget(); })) {
    return false;
  }
  hero.Action.TargetKind = TLcfgUnitActItem::atOneHero;
  hero.Action.TargetIndex = windows_->FinishHeroTarget();
  return true;
}

void TLcfBattleScene::CompleteCommand(TLcfgPlayerItem& hero, int32_t commandId) {
  // A row change passes 0, which leaves LastCommand unchanged.
  if (commandId > 0) hero.LastCommand = commandId;
  windows_->AfterCommand();
  windows_->heroCommand.SetCursorActive(false);
  // The hero is queued before the command window closes. The slot is then cleared so that the
  // status window can hand out the next command.
  QueueBattler(hero);
  windows_->CloseCommand();
  commandHeroSlot_ = -1;
  if (inputState_ != isEscaping) inputState_ = isGauges;
}

void TLcfBattleScene::QueueBattler(TLcfgUnitItem& battler) {
  // Each battler queued advances the party's turn count and its own OwnTurns.
  Party().NextTurn();
  ++battler.OwnTurns;
  if (battler.IsMonster()) {
    battler.ChooseAction();
    // A monster that isn't Present still has its action chosen but is never queued.
    if (battler.Present) actionQueue_.push_back(&battler);
  } else {
    auto& hero = static_cast<TLcfgPlayerItem&>(battler);
    if (hero.Action.Kind == TLcfgUnitActItem::akAuto || hero.Action.Kind == TLcfgUnitActItem::akNone) {
      ChooseOwnAction(hero);
    }
    actionQueue_.push_back(&hero);
    const int32_t slot = SlotOfHero(hero.Index);
    std::erase(waitingHeroes_, slot);
    // A queued hero leaves the waiting list, restarts its gauge from 0 and gets ActingState 1.
    // That state changes to 2 once ExecuteAction carries its action out.
    hero.Gauge = 0;
    hero.ActingState = 1;
  }
  scripter_->ClearPageDone();
}

// A hero on auto battle or out of its own control chooses by the auto battle rules; a
// monster by its action table.
void TLcfBattleScene::ChooseOwnAction(TLcfgUnitItem& battler) {
  if (!battler.IsHero()) {
    battler.ChooseAction();
    return;
  }
  auto& hero = static_cast<TLcfgPlayerItem&>(battler);
  std::vector<int32_t> skills;
  // The known skills are passed in the order the hero holds them.
  for (int32_t i = 0; i < hero.KnownSkillCount(); ++i) skills.push_back(hero.SkillAt(i));
  rules_->ChooseAutoAction(hero, skills, PartyBattlers(), TroopBattlers());
}
