/*
 * Runs the main menu as a scene built from a fixed set of windows that each screen opens as it
 * needs. Update sends each frame to the handler of the current Screen; moving to a full screen
 * goes through ChangeScreen, which fades out, saves the item and skill list positions, closes
 * every window, opens the new screen's windows and fades back in. Choosing a member, a target or a
 * destination sets shared state (member_, command_, UsedItem, UsedSkill) that later handlers read,
 * and the target and destination screens stack on the list they came from. Leaving always resets
 * the menu and hands SceneIndex back to the field, or to the save screen, with the links_
 * callbacks reaching the party, database, teleports and field.
 */
#include "scenes/LS_Menu.h"

#include <algorithm>
#include <optional>

#include "audio/AudioTunewell.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_System.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "party/LGD_FieldUse.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "state/LcfgSystem.h"
#include "world/LGD_Teleport.h"

namespace {

// The fade step for leaving toward the field after a teleport or escape, and for quitting.
constexpr double kFieldFade = 4;
constexpr int32_t kQuitMusicFadeMs = 400;
constexpr int32_t kFrontRow = 0, kBackRow = 1;


// Pairs a menu command with the term shown for it; DrawCommands looks commands up here by value.
struct TCommandRow {
  int32_t command;
  TTerm term;
};
// The wait-mode command shows one of two terms; the table names the first.
constexpr TCommandRow kCommandTerms[] = {{mcItem, tmCommandItem},     {mcSkill, tmCommandSkill},
                                         {mcEquipment, tmCommandEquipment}, {mcSave, tmCommandSave},
                                         {mcStatus, tmCommandStatus}, {mcRow, tmCommandRow},
                                         {mcOrder, tmCommandOrder},   {mcWaitMode, tmWaitOn},
                                         {mcQuit, tmCommandQuit}};

constexpr TTerm kParameterTerms[4] = {tmAttack, tmDefence, tmSpirit, tmAgility};
constexpr TTerm kSlotTerms[5] = {tmWeapon, tmShield, tmArmour, tmHelmet, tmAccessory};

// Six pixels per byte of the string, capped at 200 bytes: a 20-byte question gives 120.
int32_t Width6(const std::string& text) { return 6 * static_cast<int32_t>(std::min<size_t>(text.size(), 200)); }

}  // namespace

// ---- scene --------------------------------------------------------------------------

TLcfMenuScene::TLcfMenuScene(TGameContext& context, const TMenuLinks& links)
    : TLcfScene(context),
      links_(links),
      windowServices_(context.system, links.dataBase),
      windowData_{links.dataBase, links.party, links.heroes},
#define YARROW_WINDOW_CONTEXT {context.draw.Screen(), context.input, context.system.Graphic(), windowServices_}
      commandWindow_(YARROW_WINDOW_CONTEXT),
      goldWindow_(YARROW_WINDOW_CONTEXT, [&party = links.party] { return party.Gold; },
                  [&db = links.dataBase] { return db.Terms.Term(tmCurrency); }),
      partyWindow_(YARROW_WINDOW_CONTEXT, links.party, links.dataBase),
      targetWindow_(YARROW_WINDOW_CONTEXT, links.party, links.dataBase),
      targetName_(YARROW_WINDOW_CONTEXT),
      targetAmount_(YARROW_WINDOW_CONTEXT),
      itemWindow_(YARROW_WINDOW_CONTEXT, windowData_),
      skillWindow_(YARROW_WINDOW_CONTEXT, windowData_),
      destinations_(YARROW_WINDOW_CONTEXT),
      equipHelp_(YARROW_WINDOW_CONTEXT),
      equipParameters_(YARROW_WINDOW_CONTEXT),
      equipSlots_(YARROW_WINDOW_CONTEXT),
      equipCandidates_(YARROW_WINDOW_CONTEXT),
      quitQuestion_(YARROW_WINDOW_CONTEXT),
      quitChoice_(YARROW_WINDOW_CONTEXT),
      statusView_(YARROW_WINDOW_CONTEXT),
      orderLeft_(YARROW_WINDOW_CONTEXT),
      orderRight_(YARROW_WINDOW_CONTEXT),
      orderConfirm_(YARROW_WINDOW_CONTEXT) {
#undef YARROW_WINDOW_CONTEXT
}

TMultiInput& TLcfMenuScene::Input() { return context_.input; }

bool TLcfMenuScene::Triggered(TGameButton button) { return Input().IsTriggered(button); }

TLcfgPlayerItem* TLcfMenuScene::MemberHero(int32_t slot) const { return links_.party.MemberAt(slot); }

TFieldUse TLcfMenuScene::FieldUse() const { return TFieldUse(links_.dataBase, links_.party); }

// Closes every window the scene owns, the same set Draw walks, so a screen change starts from
// nothing open.
void TLcfMenuScene::CloseAll() {
  for (TLcfWindow* window : std::initializer_list<TLcfWindow*>{
           &commandWindow_, &goldWindow_, &partyWindow_, &targetWindow_, &targetName_, &targetAmount_, &itemWindow_,
           &skillWindow_, &destinations_, &equipHelp_, &equipParameters_, &equipSlots_, &equipCandidates_,
           &quitQuestion_, &quitChoice_, &statusView_, &orderLeft_, &orderRight_, &orderConfirm_}) {
    window->Close();
  }
}

// member_ and command_ are not cleared here, so the party cursor comes back to the last chosen
// member on later openings.
void TLcfMenuScene::Reset() {
  Entered = false;
  Screen = msMain;
  choosingMember_ = choosingCandidate_ = false;
  UsedItem = UsedSkill = 0;
  itemCursor_ = itemTop_ = skillCursor_ = skillTop_ = 0;
  newOrder_.clear();
  CloseAll();
}

// The database's command list clamped to 0 to 64 entries, with Quit always appended last: a count
// of 3 gives 4 rows.
std::vector<int32_t> TLcfMenuScene::Commands() const {
  std::vector<int32_t> commands;
  const TLcfSystem& system = links_.dataBase.System;
  const int32_t count = std::clamp(system.MenuCommandCount, 0, 64);
  for (int32_t k = 0; k < count; ++k) commands.push_back(system.MenuCommandAt(k));
  commands.push_back(mcQuit);
  return commands;
}

// Member commands need at least one member and Order needs two; Save follows the system's save
// permission; any value not listed is disabled.
bool TLcfMenuScene::CommandEnabled(int32_t command) const {
  const int32_t members = links_.party.MemberCount;
  switch (command) {
    case mcItem: case mcSkill: case mcEquipment: case mcStatus: case mcRow: return members > 0;
    case mcSave: return context_.system.SavingAllowed != 0;
    case mcOrder: return members >= 2;
    case mcWaitMode: case mcQuit: return true;
    default: return false;
  }
}

// Rebuilds the command rows from Commands(), one row per command, so the cursor index always
// matches an index into Commands().
void TLcfMenuScene::DrawCommands() {
  std::vector<TLcfTextListWindow::TEntry> entries;
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  for (const int32_t command : Commands()) {
    const auto row = std::find_if(std::begin(kCommandTerms), std::end(kCommandTerms),
                                  [command](const TCommandRow& r) { return r.command == command; });
    if (row == std::end(kCommandTerms)) {
      // An unknown value keeps its row empty so the following rows keep their indexes.
      entries.push_back({});  // an unknown value keeps its place, empty
      continue;
    }
    TTerm term = row->term;
    // The wait-mode row shows which battle time mode is in force, and switching it redraws the
    // rows.
    if (command == mcWaitMode) term = context_.system.BattleTimeMode != 0 ? tmWaitOn : tmWaitOff;
    entries.push_back({terms.Term(term), CommandEnabled(command) ? kNormalColour : kDisabledColour, {}});
  }
  commandWindow_.SetEntries(std::move(entries));
  commandWindow_.itemCount = static_cast<int32_t>(commandWindow_.Entries().size());
  commandWindow_.Refresh();
}

// Runs on the first Update after the field switches scenes: resets state, tells the game the menu
// opened, then opens the main screen with the cursor on the first command.
void TLcfMenuScene::Enter() {
  Reset();
  links_.menuOpened();
  context_.draw.Screen().Clear();
  Entered = true;
  Screen = msMain;
  OpenScreen(msMain);
  commandWindow_.SetCursor(0);
  commandWindow_.SetCursorActive(true);
  FadeIn(kScreenFadeStep);
}

// Fades out, clears the screen and resets before handing the scene back to the field, so the next
// opening starts from Enter again.
void TLcfMenuScene::Leave(double fadeStep) {
  FadeOut(fadeStep);
  context_.draw.Screen().Clear();
  Reset();
  context_.system.SceneIndex = kSceneField;
}

// Sets up the windows of a screen (nothing of the others is touched).
void TLcfMenuScene::OpenScreen(TMenuScreen screen) {
  Screen = screen;
  switch (screen) {
    case msMain: {
      const int32_t count = static_cast<int32_t>(Commands().size());
      // The command window's height follows the rows: 4 commands give 16 * 5 + 16 = 96.
      commandWindow_.Setup(0, 0, 88, 16 * (count + 1) + 16, false);
      DrawCommands();
      goldWindow_.SetupAndRefresh(0, 208, 88, 32, false);
      partyWindow_.Open(88, 0, 232, 240);
      break;
    }
    case msItems:
      itemWindow_.OpenItems(0);
      itemWindow_.SetTopRow(itemTop_);
      itemWindow_.SetCursor(itemCursor_);
      break;
    case msSkills: {
      const TLcfgPlayerItem* hero = MemberHero(member_);
      skillWindow_.OpenSkills(hero ? hero->Index : 0, 0);
      skillWindow_.SetTopRow(skillTop_);
      skillWindow_.SetCursor(skillCursor_);
      break;
    }
    case msEquipment: ShowEquipment(); break;
    case msStatus: ShowStatus(); break;
    case msOrder: ShowOrder(); break;
    case msQuit: {
      const TLcfVocabulary& terms = links_.dataBase.Terms;
      const std::string& question = terms.Term(tmQuitQuestion);
      const int32_t questionWidth = Width6(question) + 16;
      // Centred horizontally: a 136-pixel window starts at (320 - 136) / 2 = 92.
      quitQuestion_.Setup((320 - questionWidth) / 2, 72, questionWidth, 32, false);
      quitQuestion_.DrawText(8, 8, true, 0, question);
      const int32_t choiceWidth = std::max(Width6(terms.Term(tmYes)), Width6(terms.Term(tmNo))) + 16;
      quitChoice_.Setup((320 - choiceWidth) / 2, 120, choiceWidth, 48, false);
      quitChoice_.SetEntries({{terms.Term(tmYes), 0, {}}, {terms.Term(tmNo), 0, {}}});
      quitChoice_.itemCount = 2;
      quitChoice_.Refresh();
      // The cursor starts on the second choice, so a stray confirm does not quit.
      quitChoice_.SetCursor(1);
      quitChoice_.SetCursorActive(true);
      break;
    }
    // These screens stack on a list screen; OpenTarget and UseFieldSkill build their windows after
    // choosing them.
    case msItemTarget: case msSkillTarget: case msDestination: break;  // set up by their callers
  }
}

// Every change of screen passes through black.
void TLcfMenuScene::ChangeScreen(TMenuScreen screen) {
  // The item and skill lists keep their cursor and scroll across screens, and the command cursor
  // comes back only when returning to the main screen.
  FadeOut(kScreenFadeStep);
  if (Screen == msItems) {
    itemCursor_ = itemWindow_.CursorIndex();
    itemTop_ = itemWindow_.TopRow();
  } else if (Screen == msSkills) {
    skillCursor_ = skillWindow_.CursorIndex();
    skillTop_ = skillWindow_.TopRow();
  }
  const int32_t commandCursor = commandWindow_.CursorIndex();
  CloseAll();
  context_.draw.Screen().Clear();
  OpenScreen(screen);
  if (screen == msMain) {
    commandWindow_.SetCursor(commandCursor);
    commandWindow_.SetCursorActive(true);
  }
  FadeIn(kScreenFadeStep);
}

void TLcfMenuScene::Update() {
  // The entering frame handles no input; handling starts on the next Update.
  if (!Entered) {
    Enter();
    return;
  }
  switch (Screen) {
    case msMain: UpdateMain(); break;
    case msItems: UpdateItems(); break;
    case msItemTarget: UpdateItemTarget(); break;
    case msSkills: UpdateSkills(); break;
    case msSkillTarget: UpdateSkillTarget(); break;
    case msDestination: UpdateDestination(); break;
    case msEquipment: UpdateEquipment(); break;
    case msQuit: UpdateQuit(); break;
    case msStatus: UpdateStatus(); break;
    case msOrder: UpdateOrder(); break;
  }
}

// ---- screen 0 -----------------------------------------------------------------------

int32_t TLcfMenuScene::NewRow(int32_t frontCount, int32_t row) {
  // With at most one front-row member every choice lands in the front row, so the front row is
  // never emptied: with one in front, a back-row hero moves forward and the front one stays.
  // Otherwise the hero's row flips.
  if (frontCount <= 1) return kFrontRow;
  return row == kFrontRow ? kBackRow : kFrontRow;
}

void TLcfMenuScene::UpdateMain() {
  commandWindow_.Update();
  goldWindow_.Update();
  partyWindow_.Update();
  if (choosingMember_) {
    UpdatePartyChoice();
    return;
  }
  if (Triggered(TGameButton::Decision)) {
    const std::vector<int32_t> commands = Commands();
    // The cursor is clamped into the command list before indexing it.
    const auto index = static_cast<size_t>(std::clamp<int32_t>(commandWindow_.CursorIndex(), 0, static_cast<int32_t>(commands.size()) - 1));
    DecideCommand(commands[index]);
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    Leave(kScreenFadeStep);
  }
}

void TLcfMenuScene::DecideCommand(int32_t command) {
  // A disabled command buzzes and leaves the cursor where it is.
  if (!CommandEnabled(command)) {
    Sound(TSystemSound::Buzzer);
    return;
  }
  switch (command) {
    case mcQuit: Sound(TSystemSound::Decision); ChangeScreen(msQuit); return;
    case mcItem: Sound(TSystemSound::Decision); ChangeScreen(msItems); return;
    // Saving leaves through the save screen instead of Leave, asking the game to prepare it first.
    case mcSave:
      Sound(TSystemSound::Decision);
      FadeOut(kScreenFadeStep);
      context_.draw.Screen().Clear();
      Reset();
      links_.prepareSaveScreen();
      context_.system.SceneIndex = kSceneSaveFile;
      return;
    case mcOrder: Sound(TSystemSound::Decision); ChangeScreen(msOrder); return;
    case mcWaitMode:
      Sound(TSystemSound::Decision);
      context_.system.BattleTimeMode = context_.system.BattleTimeMode != 0 ? 0 : 1;
      DrawCommands();
      commandWindow_.SetCursorActive(true);
      return;
    // Member commands move the choice to the party window; the command cursor stays visible but
    // inactive, and the party cursor starts on the last chosen member, clamped to the party size.
    case mcSkill: case mcEquipment: case mcStatus: case mcRow:
      Sound(TSystemSound::Decision);
      command_ = command;
      choosingMember_ = true;
      commandWindow_.SetCursorActive(false);
      commandWindow_.SetCursorVisible(true);
      partyWindow_.SetCursor(std::min(member_, links_.party.MemberCount - 1));
      partyWindow_.SetCursorActive(true);
      return;
    default: Sound(TSystemSound::Buzzer); return;
  }
}

void TLcfMenuScene::UpdatePartyChoice() {
  if (Triggered(TGameButton::Decision)) {
    DecideMember();
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    choosingMember_ = false;
    partyWindow_.SetCursorVisible(false);
    commandWindow_.SetCursorActive(true);
  }
}

void TLcfMenuScene::DecideMember() {
  member_ = partyWindow_.CursorIndex();
  TLcfgPlayerItem* hero = MemberHero(member_);
  // A skill needs a member who can act; the other member commands accept any member.
  if (!hero || (command_ == mcSkill && !hero->CanAct())) {
    Sound(TSystemSound::Buzzer);
    return;
  }
  Sound(TSystemSound::Decision);
  choosingMember_ = false;
  switch (command_) {
    case mcSkill: skillCursor_ = skillTop_ = 0; ChangeScreen(msSkills); return;
    case mcEquipment: ChangeScreen(msEquipment); return;
    case mcStatus: ChangeScreen(msStatus); return;
    // A row change happens in place on the main screen, counting front-row members first so NewRow
    // can keep one in front.
    case mcRow: {
      int32_t front = 0;
      for (int32_t slot = 0; slot < links_.party.MemberCount; ++slot) {
        const TLcfgPlayerItem* member = MemberHero(slot);
        if (member && member->Row == kFrontRow) ++front;
      }
      hero->Row = NewRow(front, hero->Row);
      partyWindow_.SetCursorVisible(false);
      partyWindow_.Refresh();
      commandWindow_.SetCursorActive(true);
      return;
    }
    default: return;
  }
}

// ---- items --------------------------------------------------------------------------

void TLcfMenuScene::UpdateItems() {
  itemWindow_.Update();
  if (Triggered(TGameButton::Decision)) {
    const int32_t itemId = itemWindow_.CurrentItem();
    const TLcfItemItem* item = itemId == 0 ? nullptr : links_.dataBase.Items.Find(itemId);
    // An item buzzes if unknown, none is held, or the party cannot use it.
    if (!item || links_.party.ItemCount(itemId) <= 0 || !links_.party.CanUseItem(itemId)) {
      Sound(TSystemSound::Buzzer);
      return;
    }
    Sound(TSystemSound::Decision);
    UsedItem = itemId;
    UsedSkill = 0;
    // Medicine, skill books and seeds go to the target screen with the count held; only medicine
    // marked for the entire party covers all.
    if (item->Kind == TItemKind::Medicine || item->Kind == TItemKind::SkillBook || item->Kind == TItemKind::Seed) {
      const bool all = item->Kind == TItemKind::Medicine && item->EntireParty != 0;
      OpenTarget(item->Name, FormatNumber("%2d", links_.party.ItemCount(itemId)), all ? TSkillScope::AllAllies : TSkillScope::OneAlly);
    } else if (item->Kind == TItemKind::Switch) {
      links_.party.ConsumeItemUse(itemId);
      context_.system.SetSwitch(item->SwitchId, true);
      links_.refreshPages();
      Leave(kScreenFadeStep);
    } else {
      // Any other item invokes its skill: a normal skill goes to the target screen, a field skill
      // runs at once; an unknown skill ends after the decision sound.
      UsedSkill = item->SkillId;
      const TLcfSkillItem* skill = links_.dataBase.Skills.Find(UsedSkill);
      if (!skill) return;
      if (skill->IsNormal()) OpenTarget(item->Name, FormatNumber("%2d", links_.party.ItemCount(itemId)), skill->Scope);
      else UseFieldSkill(*skill);
    }
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    ChangeScreen(msMain);
  }
}

// Changes to the target screen first, which fades, then builds the name, amount and target windows
// over the list left from the item or skill screen.
void TLcfMenuScene::OpenTarget(const std::string& name, const std::string& amount, TSkillScope scope) {
  const TMenuScreen from = Screen;
  ChangeScreen(from == msItems ? msItemTarget : msSkillTarget);
  targetName_.Setup(0, 0, 136, 32, false);
  targetName_.DrawText(8, 8, true, 0, name);
  targetAmount_.Setup(0, 32, 136, 32, false);
  // Items show their count with no label at x 116; skills show the SP cost label with the cost at
  // x 98.
  targetAmount_.DrawText(8, 8, true, kLabelColour, from == msItems ? std::string() : links_.dataBase.Terms.Term(tmSpCost));
  targetAmount_.DrawText(from == msItems ? 116 : 98, 8, true, 0, amount);
  targetWindow_.Open(136, 0, 184, 240);
  if (scope == TSkillScope::AllAllies) targetWindow_.CoverAll(true);
  // A self-only skill pins the cursor on member_; others start at the first member.
  targetFixed_ = scope == TSkillScope::Self;
  targetWindow_.SetCursor(targetFixed_ ? member_ : 0);
  targetWindow_.SetCursorActive(true);
  // The fade drew the screen before these windows existed: show them at once.
  Draw();
  context_.draw.Present();
}

// A skill on the user alone keeps the cursor on the user.
void TLcfMenuScene::UpdateTargetCursor() {
  targetWindow_.Update();
  if (targetFixed_ && targetWindow_.CursorIndex() != member_) targetWindow_.SetCursor(member_);
}

// After each use the target window redraws, and for an item the count is redrawn.
void TLcfMenuScene::RefreshTarget() {
  targetWindow_.Refresh();
  if (UsedItem != 0) {
    targetAmount_.Refresh();
    targetAmount_.DrawText(116, 8, true, 0, FormatNumber("%2d", links_.party.ItemCount(UsedItem)));
  }
}

void TLcfMenuScene::UpdateItemTarget() {
  UpdateTargetCursor();
  if (Triggered(TGameButton::Decision)) {
    const TLcfItemItem* item = links_.dataBase.Items.Find(UsedItem);
    // The count is checked again because each use on this screen consumes one and the screen stays
    // open for more.
    if (!item || links_.party.ItemCount(UsedItem) <= 0) {
      Sound(TSystemSound::Buzzer);
      return;
    }
    // Special items and items that invoke a skill are used through UseSkill, with the item as the
    // source.
    if (item->Kind == TItemKind::Special || item->InvokesSkill != 0) {
      UseSkill(true);
      return;
    }
    // A failed use buzzes and consumes nothing; a success plays the item sound, takes one and
    // refreshes.
    if (!FieldUse().UseItem(*item, targetWindow_.CursorIndex())) {
      Sound(TSystemSound::Buzzer);
      return;
    }
    context_.system.PlaySystemSound(TSystemSoundKind::Item);
    links_.party.ConsumeItemUse(UsedItem);
    RefreshTarget();
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    ChangeScreen(msItems);
  }
}

// ---- skills -------------------------------------------------------------------------

void TLcfMenuScene::UpdateSkills() {
  skillWindow_.Update();
  if (Triggered(TGameButton::Decision)) {
    TLcfgPlayerItem* hero = MemberHero(member_);
    const int32_t skillId = skillWindow_.CurrentSkill();
    const TLcfSkillItem* skill = skillId == 0 ? nullptr : links_.dataBase.Skills.Find(skillId);
    // The hero must still be able to use the skill, which checks fail against when SP has run
    // short.
    if (!hero || !skill || !hero->CanUseSkill(skillId)) {
      Sound(TSystemSound::Buzzer);
      return;
    }
    Sound(TSystemSound::Decision);
    UsedItem = 0;
    UsedSkill = skillId;
    if (skill->IsNormal()) {
      OpenTarget(skill->Name, FormatNumber("%3d", hero->SpCostOf(*skill)), skill->Scope);
    } else {
      UseFieldSkill(*skill);
    }
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    ChangeScreen(msMain);
  }
}

// The hero pays only when the skill came from the skill list; with an item in use the item is
// consumed instead.
void TLcfMenuScene::UseFieldSkill(const TLcfSkillItem& skill) {
  TLcfgPlayerItem* hero = UsedItem == 0 ? MemberHero(member_) : nullptr;
  switch (skill.Type) {
    case TSkillType::Teleport: {
      // Teleport opens a destination list over the current screen without ChangeScreen, so there
      // is no fade; destinationFrom_ remembers the screen to return to on cancel.
      destinationFrom_ = Screen;
      destinationMaps_.clear();
      std::vector<TLcfTextListWindow::TEntry> entries;
      for (int32_t k = 0; k < links_.teleports.Count(); ++k) {
        const TLcfgTeleportItem* place = links_.teleports.ItemAt(k);
        // The escape point is never offered, and destinationMaps_ keeps each shown place's index
        // parallel to its row.
        if (!place || place->Index == TLcfgTeleport::kEscapePoint) continue;
        destinationMaps_.push_back(place->Index);
        entries.push_back({links_.mapName(place->DestMapId), 0, {}});
      }
      destinations_.Setup(0, 160, 320, 80, false);
      destinations_.SetEntries(std::move(entries));
      destinations_.itemCount = static_cast<int32_t>(destinationMaps_.size());
      destinations_.Refresh();
      destinations_.SetCursorActive(true);
      Screen = msDestination;
      return;
    }
    // Escape pays, leaves the menu, then sends the party to the teleport list's escape point.
    case TSkillType::Escape: {
      context_.system.PlaySound(skill.SoundEffect);
      if (hero) PaySkill(*hero, skill);
      else links_.party.ConsumeItemUse(UsedItem);
      Leave(kFieldFade);
      links_.goTo(links_.teleports.EscapePoint());
      return;
    }
    case TSkillType::Switch:
      context_.system.PlaySound(skill.SoundEffect);
      if (hero) PaySkill(*hero, skill);
      else links_.party.ConsumeItemUse(UsedItem);
      context_.system.SetSwitch(skill.SwitchId, true);
      links_.refreshPages();
      Leave(kScreenFadeStep);
      return;
    default: Sound(TSystemSound::Buzzer); return;
  }
}

// A teleport costs nothing until a place is chosen here; cancelling returns to the list screen for
// free.
void TLcfMenuScene::UpdateDestination() {
  destinations_.Update();
  if (Triggered(TGameButton::Decision)) {
    const int32_t k = destinations_.CursorIndex();
    const TLcfSkillItem* skill = links_.dataBase.Skills.Find(UsedSkill);
    // A cursor outside the list yields no place and a buzzer.
    const TLcfgTeleportItem* place = k >= 0 && k < static_cast<int32_t>(destinationMaps_.size())
                                         ? links_.teleports.Find(destinationMaps_[static_cast<size_t>(k)])
                                         : nullptr;
    if (!skill || !place) {
      Sound(TSystemSound::Buzzer);
      return;
    }
    context_.system.PlaySound(skill->SoundEffect);
    // The item is consumed when one was used, otherwise the chosen member pays the skill.
    if (UsedItem != 0) links_.party.ConsumeItemUse(UsedItem);
    else if (TLcfgPlayerItem* hero = MemberHero(member_)) PaySkill(*hero, *skill);
    const TLcfgTeleportItem destination = *place;
    Leave(kFieldFade);
    links_.goTo(destination);
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    destinations_.Close();
    Screen = destinationFrom_;
  }
}

// The first sound of the skill's battle animation that is not the silence.
void TLcfMenuScene::PlaySkillSound(const TLcfSkillItem& skill) {
  // Plays the first timing sound of the skill's battle animation that is neither "(OFF)" nor
  // empty; an unknown animation plays nothing.
  const TLcfAnimationItem* animation = links_.dataBase.BattleAnimations.Find(skill.Animation);
  if (!animation) return;
  for (int64_t k = 0; k < animation->Timings.Count(); ++k) {
    const TLcfAnimationTimingItem* timing = animation->Timings.ItemAt(k);
    if (timing && timing->Sound.Name != "(OFF)" && !timing->Sound.Name.empty()) {
      context_.system.PlaySound(timing->Sound);
      return;
    }
  }
}

void TLcfMenuScene::PaySkill(TLcfgPlayerItem& user, const TLcfSkillItem& skill) { user.LoseSp(user.SpCostOf(skill)); }

// Uses UsedSkill on the target under the cursor: from an item, the user comes from
// FieldUse().ItemSkillUser and the item is consumed; from a hero, member_ uses it and pays its SP
// cost. Returns false, with a buzzer, when anything is missing or the use fails.
bool TLcfMenuScene::UseSkill(bool fromItem) {
  const TLcfSkillItem* skill = links_.dataBase.Skills.Find(UsedSkill);
  const TLcfItemItem* item = fromItem ? links_.dataBase.Items.Find(UsedItem) : nullptr;
  TLcfgPlayerItem* user = fromItem ? (item ? FieldUse().ItemSkillUser(*item) : nullptr) : MemberHero(member_);
  if (!skill || !user || (!fromItem && !user->CanUseSkill(UsedSkill))) {
    Sound(TSystemSound::Buzzer);
    return false;
  }
  if (!FieldUse().UseSkill(*skill, *user, targetWindow_.CursorIndex())) {
    Sound(TSystemSound::Buzzer);
    return false;
  }
  PlaySkillSound(*skill);
  if (fromItem) links_.party.ConsumeItemUse(UsedItem);
  else PaySkill(*user, *skill);
  RefreshTarget();
  return true;
}

void TLcfMenuScene::UpdateSkillTarget() {
  UpdateTargetCursor();
  if (Triggered(TGameButton::Decision)) {
    UseSkill(false);
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    ChangeScreen(msSkills);
  }
}

// ---- equipment ----------------------------------------------------------------------

void TLcfMenuScene::ShowEquipment() {
  TLcfgPlayerItem* hero = MemberHero(member_);
  choosingCandidate_ = false;
  equipHelp_.Close();
  equipHelp_.Setup(0, 0, 320, 32, false);
  equipParameters_.Setup(0, 32, 124, 96, false);
  equipSlots_.Setup(124, 32, 196, 96, false);
  equipSlots_.rowHeight = 16;
  equipSlots_.visibleRows = 5;
  equipSlots_.rightOffset = 60;
  std::vector<TLcfTextListWindow::TEntry> slots;
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const int32_t itemId = hero ? hero->EquippedAt(slot) : 0;
    const TLcfItemItem* item = itemId ? links_.dataBase.Items.Find(itemId) : nullptr;
    slots.push_back({terms.Term(kSlotTerms[slot]), 0, item ? item->Name : std::string()});
  }
  equipSlots_.SetEntries(std::move(slots));
  equipSlots_.itemCount = kEquipmentSlots;
  equipSlots_.Refresh();
  equipSlots_.SetCursorActive(true);
  equipCandidates_.columns = 2;
  equipCandidates_.Setup(0, 128, 320, 112, false);
  equipCandidates_.rightOffset = 116;
  ShowCandidates();
  ShowParameters(nullptr);
}

// Lists the items that fit the slot under the cursor with the count held, then appends the empty
// entry that takes the piece off; the help line shows the worn item's description.
void TLcfMenuScene::ShowCandidates() {
  TLcfgPlayerItem* hero = MemberHero(member_);
  const int32_t slot = equipSlots_.CursorIndex();
  candidates_.clear();
  std::vector<TLcfTextListWindow::TEntry> entries;
  if (hero) {
    for (int32_t n = 0; n + 1 < hero->EquipCandidateCount(slot); ++n) {
      const int32_t itemId = hero->EquipCandidate(slot, n);
      const TLcfItemItem* item = links_.dataBase.Items.Find(itemId);
      candidates_.push_back(itemId);
      entries.push_back({item ? item->Name : std::string(), 0, FormatNumber(": %2d", links_.party.ItemCount(itemId))});
    }
  }
  candidates_.push_back(0);  // taking the piece off
  entries.push_back({});
  equipCandidates_.SetEntries(std::move(entries));
  equipCandidates_.itemCount = static_cast<int32_t>(candidates_.size());
  equipCandidates_.SetTopRow(0);
  equipCandidates_.SetCursor(0);
  const int32_t worn = hero ? hero->EquippedAt(slot) : 0;
  const TLcfItemItem* item = worn ? links_.dataBase.Items.Find(worn) : nullptr;
  equipHelp_.SetHelpText(item ? item->Description : std::string());
}

// Shows the hero's four parameters; with a preview each row also gets an arrow and the previewed
// value, coloured by how it compares with the preview's current one.
void TLcfMenuScene::ShowParameters(const TEquipPreview* preview) {
  const TLcfgPlayerItem* hero = MemberHero(member_);
  equipParameters_.Refresh();
  if (!hero) return;
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  equipParameters_.DrawText(8, 8, true, 0, hero->GetName());
  const std::array<int32_t, 4> now{hero->Attack(), hero->Defence(), hero->Spirit(), hero->Agility()};
  for (int32_t p = 0; p < 4; ++p) {
    const int32_t y = 24 + 16 * p;
    // The labels share the narrow window with two numbers: seven characters at most.
    equipParameters_.DrawText(8, y, true, kLabelColour, terms.Term(kParameterTerms[p]).substr(0, 7));
    equipParameters_.DrawText(54, y, true, 0, FormatNumber("%3d", now[static_cast<size_t>(p)]));
    if (!preview) continue;
    const int32_t then = preview->then[static_cast<size_t>(p)];
    equipParameters_.DrawText(72, y, true, kLabelColour, "->");
    equipParameters_.DrawText(84, y, true, PreviewColour(preview->now[static_cast<size_t>(p)], then), FormatNumber("%4d", then));
  }
}

// Previews the candidate under the cursor in the selected slot and shows its description; the
// removal entry previews wearing nothing.
void TLcfMenuScene::PreviewCandidate() {
  const TLcfgPlayerItem* hero = MemberHero(member_);
  const int32_t k = equipCandidates_.CursorIndex();
  if (!hero || k < 0 || k >= static_cast<int32_t>(candidates_.size())) return;
  const int32_t itemId = candidates_[static_cast<size_t>(k)];
  const TEquipPreview preview = PreviewEquip(*hero, equipSlots_.CursorIndex(), itemId);
  ShowParameters(&preview);
  const TLcfItemItem* item = itemId ? links_.dataBase.Items.Find(itemId) : nullptr;
  equipHelp_.SetHelpText(item ? item->Description : std::string());
}

// Wraps around the party: member 0 with step -1 in a party of 4 becomes (0 - 1 + 4) % 4 = 3; the
// same screen is then rebuilt for that member.
void TLcfMenuScene::SwitchMember(int32_t step) {
  const int32_t count = links_.party.MemberCount;
  if (count < 2) return;
  Sound(TSystemSound::Cursor);
  member_ = (member_ + step + count) % count;
  ChangeScreen(Screen);
}

void TLcfMenuScene::UpdateEquipment() {
  TLcfgPlayerItem* hero = MemberHero(member_);
  if (!choosingCandidate_) {
    const int32_t slot = equipSlots_.CursorIndex();
    equipSlots_.Update();
    // A new slot rebuilds the candidate list for it.
    if (equipSlots_.CursorIndex() != slot) ShowCandidates();
    if (Triggered(TGameButton::Decision)) {
      const int32_t worn = hero ? hero->EquippedAt(equipSlots_.CursorIndex()) : 0;
      const TLcfItemItem* item = worn ? links_.dataBase.Items.Find(worn) : nullptr;
      // The slot is locked when the hero's equipment is fixed, the worn piece is cursed, or a
      // cursed condition holds.
      if (!hero || hero->LockEquipment != 0 || (item && item->Cursed != 0) || hero->HasCursedCondition()) {
        Sound(TSystemSound::Buzzer);
        return;
      }
      Sound(TSystemSound::Decision);
      // The hero's equipment is recorded before a candidate is chosen.
      for (int32_t s = 0; s < kEquipmentSlots; ++s) keptEquipment_[static_cast<size_t>(s)] = hero->EquippedAt(s);
      choosingCandidate_ = true;
      equipSlots_.SetCursorActive(false);
      equipSlots_.SetCursorVisible(true);
      equipCandidates_.SetCursorActive(true);
      PreviewCandidate();
    } else if (Triggered(TGameButton::Cancel)) {
      Sound(TSystemSound::Cancel);
      ChangeScreen(msMain);
    } else if (Input().IsTriggered(TGameButton::Left)) {
      SwitchMember(-1);
    } else if (Input().IsTriggered(TGameButton::Right)) {
      SwitchMember(1);
    }
    return;
  }
  // In candidate mode every cursor move updates the preview.
  const int32_t before = equipCandidates_.CursorIndex();
  equipCandidates_.Update();
  if (equipCandidates_.CursorIndex() != before) PreviewCandidate();
  if (Triggered(TGameButton::Decision) && hero) {
    Sound(TSystemSound::Decision);
    const int32_t k = equipCandidates_.CursorIndex();
    const int32_t itemId = k >= 0 && k < static_cast<int32_t>(candidates_.size()) ? candidates_[static_cast<size_t>(k)] : 0;
    hero->Equip(equipSlots_.CursorIndex(), itemId);
    const int32_t slot = equipSlots_.CursorIndex();
    // Rebuilding the screen shows the new names but builds candidates for the slot cursor as it
    // stood, so the slot is restored and the candidates rebuilt for it.
    ShowEquipment();
    equipSlots_.SetCursor(slot);
    ShowCandidates();
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    choosingCandidate_ = false;
    equipCandidates_.SetCursorVisible(false);
    equipSlots_.SetCursorActive(true);
    ShowParameters(nullptr);
  }
}

// ---- status -------------------------------------------------------------------------

void TLcfMenuScene::ShowStatus() {
  const TLcfgPlayerItem* hero = MemberHero(member_);
  statusView_.Setup(0, 0, 320, 208, false);
  // The gold window is narrower here than on the main screen.
  goldWindow_.SetupAndRefresh(0, 208, 124, 32, false);
  if (!hero) return;
  const TLcfVocabulary& terms = links_.dataBase.Terms;
  TLcfWindow& v = statusView_;
  v.DrawText(8, 8, true, 0, hero->GetName());
  v.DrawText(8, 24, true, 0, hero->GetTitle());
  const TLcfJobItem* job = links_.dataBase.Classes.Find(hero->ClassId());
  v.DrawText(8, 40, true, 0, job ? job->Name : std::string());
  v.DrawText(8, 56, true, kLabelColour, terms.Term(tmLevel));
  v.DrawText(80, 56, true, 0, FormatNumber("%2d", hero->Level));
  v.DrawText(8, 72, true, kLabelColour, terms.Term(tmExpShort));
  v.DrawText(80, 72, true, 0, FormatNumber("%7d", hero->Experience));
  v.DrawText(8, 88, true, kLabelColour, terms.Term(tmHp));
  v.DrawText(80, 88, true, hero->HpColour(), FormatNumber("%4d", hero->Hp) + FormatNumber("/%4d", hero->MaxHp()));
  v.DrawText(8, 104, true, kLabelColour, terms.Term(tmSp));
  v.DrawText(80, 104, true, hero->SpColour(), FormatNumber("%4d", hero->Sp) + FormatNumber("/%4d", hero->MaxSp()));
  const std::array<int32_t, 4> values{hero->Attack(), hero->Defence(), hero->Spirit(), hero->Agility()};
  for (int32_t p = 0; p < 4; ++p) {
    v.DrawText(8, 128 + 16 * p, true, kLabelColour, terms.Term(kParameterTerms[p]));
    v.DrawText(80, 128 + 16 * p, true, 0, FormatNumber("%4d", values[static_cast<size_t>(p)]));
  }
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const int32_t itemId = hero->EquippedAt(slot);
    const TLcfItemItem* item = itemId ? links_.dataBase.Items.Find(itemId) : nullptr;
    v.DrawText(160, 24 + 16 * slot, true, kLabelColour, terms.Term(kSlotTerms[slot]));
    if (item) v.DrawText(220, 24 + 16 * slot, true, 0, item->Name);
  }
}

void TLcfMenuScene::UpdateStatus() {
  statusView_.Update();
  if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    ChangeScreen(msMain);
  } else if (Input().IsTriggered(TGameButton::Left)) {
    SwitchMember(-1);
  } else if (Input().IsTriggered(TGameButton::Right)) {
    SwitchMember(1);
  }
}

// ---- order --------------------------------------------------------------------------

void TLcfMenuScene::ShowOrder() {
  newOrder_.clear();
  orderLeft_.Setup(40, 48, 120, 96, false);
  orderRight_.Setup(160, 48, 120, 96, false);
  std::vector<TLcfTextListWindow::TEntry> names;
  for (int32_t k = 0; k < links_.party.MemberCount; ++k) {
    const TLcfgPlayerItem* hero = MemberHero(k);
    names.push_back({hero ? hero->GetName() : std::string(), 0, {}});
  }
  orderLeft_.SetEntries(names);
  orderLeft_.itemCount = links_.party.MemberCount;
  orderLeft_.Refresh();
  orderLeft_.SetCursorActive(true);
  orderRight_.SetEntries({});
  orderRight_.itemCount = 0;
  orderRight_.Refresh();
}

// newOrder_ holds slot indexes in the order picked; picked members turn grey on the left and
// appear on the right, and once every member is picked a confirm window appears.
void TLcfMenuScene::UpdateOrder() {
  const int32_t members = links_.party.MemberCount;
  auto redraw = [this, members] {
    std::vector<TLcfTextListWindow::TEntry> left, right;
    for (int32_t k = 0; k < members; ++k) {
      const TLcfgPlayerItem* hero = MemberHero(k);
      const bool placed = std::find(newOrder_.begin(), newOrder_.end(), k) != newOrder_.end();
      left.push_back({hero ? hero->GetName() : std::string(), placed ? kDisabledColour : 0, {}});
    }
    for (const int32_t k : newOrder_) {
      const TLcfgPlayerItem* hero = MemberHero(k);
      right.push_back({hero ? hero->GetName() : std::string(), 0, {}});
    }
    orderLeft_.SetEntries(std::move(left));
    orderLeft_.Refresh();
    orderRight_.SetEntries(std::move(right));
    orderRight_.itemCount = static_cast<int32_t>(newOrder_.size());
    orderRight_.Refresh();
  };
  if (orderConfirm_.Exists()) {
    orderConfirm_.Update();
    // Confirm takes the first choice; Redo or Cancel clears the whole pick and starts over.
    const bool confirm = Triggered(TGameButton::Decision) && orderConfirm_.CursorIndex() == 0;
    const bool redo = (Triggered(TGameButton::Decision) && orderConfirm_.CursorIndex() == 1) || Triggered(TGameButton::Cancel);
    if (confirm) {
      Sound(TSystemSound::Decision);
      std::vector<int32_t> ids;
      // The ids are read from the slots before any removal, so each index in newOrder_ still
      // refers to the order that was shown; removing and adding them again leaves the party in the
      // chosen order.
      for (const int32_t k : newOrder_) ids.push_back(links_.party.MemberIdAt(k));
      for (const int32_t id : ids) links_.party.RemoveMember(id);
      for (const int32_t id : ids) links_.party.AddMember(id);
      links_.refreshPartyWalker();
      ChangeScreen(msMain);
    } else if (redo) {
      Sound(Triggered(TGameButton::Cancel) ? TSystemSound::Cancel : TSystemSound::Decision);
      orderConfirm_.Close();
      newOrder_.clear();
      redraw();
      orderLeft_.SetCursor(0);
      orderLeft_.SetCursorActive(true);
    }
    return;
  }
  orderLeft_.Update();
  if (Triggered(TGameButton::Decision)) {
    const int32_t k = orderLeft_.CursorIndex();
    // A member already picked buzzes.
    if (std::find(newOrder_.begin(), newOrder_.end(), k) != newOrder_.end()) {
      Sound(TSystemSound::Buzzer);
      return;
    }
    Sound(TSystemSound::Decision);
    newOrder_.push_back(k);
    redraw();
    orderLeft_.SetCursorActive(true);
    if (static_cast<int32_t>(newOrder_.size()) == members) {
      orderLeft_.SetCursorActive(false);
      orderConfirm_.Setup(120, 144, 80, 48, false);
      orderConfirm_.SetEntries({{"Confirm", 0, {}}, {"Redo", 0, {}}});
      orderConfirm_.itemCount = 2;
      orderConfirm_.Refresh();
      orderConfirm_.SetCursorActive(true);
    }
  } else if (Triggered(TGameButton::Cancel)) {
    Sound(TSystemSound::Cancel);
    // Cancel takes back the last pick, or with nothing picked returns to the main screen.
    if (newOrder_.empty()) {
      ChangeScreen(msMain);
      return;
    }
    newOrder_.pop_back();
    redraw();
    orderLeft_.SetCursorActive(true);
  }
}

// ---- quit ---------------------------------------------------------------------------

void TLcfMenuScene::UpdateQuit() {
  quitChoice_.Update();
  // Only the first choice quits: the music fades, the screen goes dark and the menu resets, and a
  // reset of the draw side is requested instead of returning to the field.
  if (Triggered(TGameButton::Decision) && quitChoice_.CursorIndex() == 0) {
    Sound(TSystemSound::Decision);
    context_.system.FadeOutMusic(kQuitMusicFadeMs);
    FadeOut(kFieldFade);
    context_.draw.Screen().Clear();
    Reset();
    context_.draw.RequestReset();
  } else if (Triggered(TGameButton::Decision) || Triggered(TGameButton::Cancel)) {
    Sound(Triggered(TGameButton::Cancel) ? TSystemSound::Cancel : TSystemSound::Decision);
    ChangeScreen(msMain);
  }
}

// ---- drawing ------------------------------------------------------------------------

void TLcfMenuScene::Draw() {
  // Nothing is drawn before Enter has run.
  if (!Entered) return;
  const TVesperPaletteEntry colour = context_.system.Graphic().BackgroundColor();
  context_.draw.Screen().FillRect({0, 0, TVesperDraw::kScreenWidth, TVesperDraw::kScreenHeight}, colour.red,
                                  colour.green, colour.blue);
  // Windows are drawn in this order, so later ones cover earlier ones: targets over the item and
  // skill lists, the destinations over those, the confirm over the order lists, the quit choice
  // last.
  for (TLcfWindow* window : std::initializer_list<TLcfWindow*>{
           &commandWindow_, &goldWindow_, &partyWindow_, &itemWindow_, &skillWindow_, &targetName_, &targetAmount_,
           &targetWindow_, &destinations_, &equipHelp_, &equipParameters_, &equipSlots_, &equipCandidates_,
           &statusView_, &orderLeft_, &orderRight_, &orderConfirm_, &quitQuestion_, &quitChoice_}) {
    if (window->Exists()) window->Draw();
  }
}
