#pragma once
// The windows the menu, the shop and the battle share: the one-line help window that
// describes the entry under a list's cursor, the item list (the party's inventory or a
// hero's battle items) and the skill list (with the hero's status line in the menu).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "windows/GameWindows.h"

class TLctDataBase;
class TLcfgPartyInfo;
class TLcfgPlayer;
class TLcfgPlayerItem;

class TLcfHelpWindow : public TLcfWindow {
 public:
  using TLcfWindow::TLcfWindow;
  // Spaces become the narrow space byte; the same text again draws nothing.
  void SetHelpText(std::string_view text);
  const std::string& HelpText() const { return text_; }
  void Refresh() override;
  void Close() override;

 private:
  std::string text_;
};

// What the item and skill lists read: the database, the party and its heroes. The
// scene the game is in comes from the heroes' world (kUnitSceneMenu lays the lists
// out for the menu, anything else for the battle).
struct TCommonWindowData {
  const TLctDataBase& dataBase;
  TLcfgPartyInfo& party;
  TLcfgPlayer& heroes;
  bool InMenu() const;
};

// A hero's battle items: the party's inventory, then one of each worn item that
// invokes a skill; ascending ids, at most 99 each.
std::vector<std::pair<int32_t, int32_t>> BattleItemList(const TCommonWindowData& data, const TLcfgPlayerItem& hero);

class TLcfItemWindow : public TLcfWindow {
 public:
  TLcfItemWindow(const TWindowContext& context, const TCommonWindowData& data)
      : TLcfWindow(context), data_(data), help_(context) {}

  // Hero 0 lists the party's inventory.
  void OpenItems(int32_t heroId);
  // The item under the cursor; 0 past the entries.
  int32_t CurrentItem() const;
  int32_t HeroId() const { return heroId_; }
  int32_t EntryCount() const { return static_cast<int32_t>(entries_.size()); }
  TLcfHelpWindow& Help() { return help_; }

  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  void Close() override;
  void Update() override;
  void Draw() override;

 private:
  void UpdateHelp();

  TCommonWindowData data_;
  TLcfHelpWindow help_;
  int32_t heroId_ = 0;
  std::vector<std::pair<int32_t, int32_t>> entries_;  // (item id, count)
};

class TLcfSkillWindow : public TLcfWindow {
 public:
  TLcfSkillWindow(const TWindowContext& context, const TCommonWindowData& data)
      : TLcfWindow(context), data_(data), help_(context), status_(context), spWindow_(context) {}

  void OpenSkills(int32_t heroId, int32_t battleCommandId);
  int32_t CurrentSkill() const;
  // Puts the cursor on the skill when the list shows it.
  void SelectSkill(int32_t skillId);
  // The cost the list shows for the skill, the hero's halving included.
  static int32_t ShownCost(const TLcfgPlayerItem& hero, int32_t skillId);
  int32_t HeroId() const { return heroId_; }
  const std::vector<int32_t>& Skills() const { return skills_; }
  TLcfHelpWindow& Help() { return help_; }
  TLcfWindow& StatusLine() { return status_; }

  void DrawItem(int32_t x, int32_t y, int32_t index) override;
  void Close() override;
  void Update() override;
  void Draw() override;
  // Redraws the menu's status line (after the hero's SP changed).
  void DrawStatusLine();

 private:
  void UpdateHelp();
  TLcfgPlayerItem* Hero() const;

  TCommonWindowData data_;
  TLcfHelpWindow help_;
  TLcfWindow status_;
  TLcfWindow spWindow_;
  int32_t heroId_ = 0;
  std::vector<int32_t> skills_;
  bool grouped_ = false;
};

// "%d"-style formatting into a string, for the windows' numbers.
std::string FormatNumber(const char* format, long long value);
