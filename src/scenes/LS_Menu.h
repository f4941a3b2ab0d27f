#pragma once
// Scene 1, the main menu: the database's menu commands, the party's gold and the
// members, and the screens behind the commands: items and their targets, skills and
// theirs, the teleport destinations, equipment with a preview of its parameters, a
// member's status, the battle row, the party order, the battle wait mode, saving (on
// the save screen, which comes back here) and ending the game.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/LD_Hero.h"
#include "scenes/EquipPreview.h"
#include "scenes/SceneWindows.h"
#include "state/LcfScene.h"
#include "windows/CommonWindows.h"
#include "windows/GameWindows.h"
#include "windows/GoldWindow.h"
#include "windows/MenuWindows.h"
#include "input/MultiInput.h"

class TLctDataBase;
class TLcfgPartyInfo;
class TLcfgPlayer;
class TLcfgPlayerItem;
class TLcfgTeleport;
class TLcfgTeleportItem;
class TLcfItemItem;
class TLcfSkillItem;
class TFieldUse;

// Menu command values of the database's list.
enum TMenuCommand : int32_t {
  mcItem = 1,
  mcSkill = 2,
  mcEquipment = 3,
  mcSave = 4,
  mcStatus = 5,
  mcRow = 6,
  mcOrder = 7,
  mcWaitMode = 8,
  mcQuit = -1,  // the last entry, always there
};

enum TMenuScreen : int32_t {
  msMain = 0,
  msItems = 1,
  msItemTarget = 2,
  msSkills = 3,
  msSkillTarget = 4,
  msDestination = 5,
  msEquipment = 6,
  msQuit = 7,
  msStatus = 8,
  msOrder = 9,
};

// What the menu reaches beyond the scene context; all must outlive the scene. A function
// left unset does nothing.
struct TMenuLinks {
  TLctDataBase& dataBase;
  TLcfgPartyInfo& party;
  TLcfgPlayer& heroes;
  TLcfgTeleport& teleports;
  // Readies the save screen for saving, coming back to the menu when it closes.
  std::function<void()> prepareSaveScreen = [] {};
  // The menu opened afresh: a save screen opened later does not come back to it.
  std::function<void()> menuOpened = [] {};
  // The map's events choose their pages again (a switch changed).
  std::function<void()> refreshPages = [] {};
  // The party walker takes the new leader's look.
  std::function<void()> refreshPartyWalker = [] {};
  // The field takes the party there when it comes back (teleport and escape skills).
  std::function<void(const TLcfgTeleportItem& place)> goTo = [](const TLcfgTeleportItem&) {};
  // The map name the destination list shows.
  std::function<std::string(int32_t mapId)> mapName = [](int32_t) { return std::string(); };
};

class TLcfMenuScene : public TLcfScene {
 public:
  TLcfMenuScene(TGameContext& context, const TMenuLinks& links);

  void Reset() override;
  void Update() override;
  void Draw() override;

  // The commands as the window lists them (quit last) and whether each is enabled.
  std::vector<int32_t> Commands() const;
  bool CommandEnabled(int32_t command) const;
  // The row rule: with more than one member in front the chosen member moves to the
  // other row; otherwise it stands (or goes back) in front.
  static int32_t NewRow(int32_t frontCount, int32_t row);

  bool Entered = false;
  TMenuScreen Screen = msMain;
  int32_t UsedItem = 0;
  int32_t UsedSkill = 0;

  TLcfWindow& CommandWindow() { return commandWindow_; }
  TLcfMenuStatusWindow2& TargetWindow() { return targetWindow_; }
  TLcfItemWindow& ItemWindow() { return itemWindow_; }
  TLcfSkillWindow& SkillWindow() { return skillWindow_; }
  TLcfTextListWindow& EquipSlots() { return equipSlots_; }
  TLcfTextListWindow& EquipCandidates() { return equipCandidates_; }
  TLcfTextListWindow& OrderLeft() { return orderLeft_; }
  TLcfTextListWindow& OrderRight() { return orderRight_; }
  TLcfTextListWindow& QuitChoice() { return quitChoice_; }
  const std::vector<int32_t>& NewOrder() const { return newOrder_; }
  int32_t ChosenMember() const { return member_; }

 private:
  TMultiInput& Input();
  bool Triggered(TGameButton button);
  void Sound(TSystemSound sound) { windowServices_.PlaySound(sound); }
  void Enter();
  void Leave(double fadeStep);
  void ChangeScreen(TMenuScreen screen);
  void OpenScreen(TMenuScreen screen);
  void CloseAll();
  void DrawCommands();
  TLcfgPlayerItem* MemberHero(int32_t slot) const;
  TFieldUse FieldUse() const;

  void UpdateMain();
  void UpdatePartyChoice();
  void DecideCommand(int32_t command);
  void DecideMember();
  void UpdateItems();
  void UpdateItemTarget();
  void UpdateSkills();
  void UpdateSkillTarget();
  void UpdateDestination();
  void UpdateEquipment();
  void UpdateQuit();
  void UpdateStatus();
  void UpdateOrder();

  void OpenTarget(const std::string& name, const std::string& amount, TSkillScope scope);
  void RefreshTarget();
  void UpdateTargetCursor();
  bool UseSkill(bool fromItem);
  void PaySkill(TLcfgPlayerItem& user, const TLcfSkillItem& skill);
  void UseFieldSkill(const TLcfSkillItem& skill);
  void PlaySkillSound(const TLcfSkillItem& skill);

  void ShowEquipment();
  void ShowCandidates();
  void PreviewCandidate();
  void ShowParameters(const TEquipPreview* preview);
  void ShowStatus();
  void SwitchMember(int32_t step);
  void ShowOrder();

  TMenuLinks links_;
  TSystemWindowServices windowServices_;
  TCommonWindowData windowData_;
  TLcfTextListWindow commandWindow_;
  TLcfGoldWindow goldWindow_;
  TLcfMenuStatusWindow1 partyWindow_;
  TLcfMenuStatusWindow2 targetWindow_;
  TLcfWindow targetName_;
  TLcfWindow targetAmount_;
  TLcfItemWindow itemWindow_;
  TLcfSkillWindow skillWindow_;
  TLcfTextListWindow destinations_;
  TLcfHelpWindow equipHelp_;
  TLcfWindow equipParameters_;
  TLcfTextListWindow equipSlots_;
  TLcfTextListWindow equipCandidates_;
  TLcfWindow quitQuestion_;
  TLcfTextListWindow quitChoice_;
  TLcfWindow statusView_;
  TLcfTextListWindow orderLeft_;
  TLcfTextListWindow orderRight_;
  TLcfTextListWindow orderConfirm_;

  int32_t command_ = 0;       // the command whose member is being chosen
  int32_t member_ = 0;        // the chosen member's slot
  bool choosingMember_ = false;
  bool targetFixed_ = false;
  int32_t itemCursor_ = 0, itemTop_ = 0;
  int32_t skillCursor_ = 0, skillTop_ = 0;
  TMenuScreen destinationFrom_ = msSkills;
  std::vector<int32_t> destinationMaps_;
  bool choosingCandidate_ = false;
  std::array<int32_t, 5> keptEquipment_{};
  std::vector<int32_t> candidates_;
  std::vector<int32_t> newOrder_;
};
