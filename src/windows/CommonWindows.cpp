/*
 * Builds the help, item and skill lists shared by menu and battle. Each Open call closes and
 * resets the help window, picks the menu or battle place from the heroes' world scene (InMenu),
 * fills the entries, sets itemCount, activates the cursor, refreshes, and writes the help text for
 * the cursor's entry. In battle, item entries come from BattleItemList and skill entries can be
 * narrowed to one skill group. Each list's Update and Draw carry its help window (and, for skills,
 * the status line and SP window) along, and Close shuts all of them.
 */
#include "windows/CommonWindows.h"

#include <algorithm>
#include <cstdio>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "party/LGD_Player.h"
#include "platform/Glyphs.h"

namespace {

// Byte that SetHelpText writes in place of each single-byte space.
constexpr char kNarrowSpace = '\x01';
constexpr int32_t kMaxBattleItemCount = 99;
// Battle command Type whose skill list is narrowed to one skill group.
constexpr int32_t kGroupCommandType = 2;
// Values of the database's BattleType and WindowSize as this file reads them.
constexpr int32_t kGaugeBattle = 2;
constexpr int32_t kTraditionalBattle = 0;
constexpr int32_t kSmallWindows = 1;

// Where the lists sit in battle: over the battle's own windows.
struct TBattlePlace {
  int32_t y, height;
};

// Lists sit at y 64 in the gauge layout and at 160 otherwise; small windows move them 12 lower and
// make them 68 high instead of 80, so gauge with small windows gives y 76, height 68.
TBattlePlace BattleListPlace(const TLctDataBase& dataBase) {
  const int32_t y = dataBase.BattleSystem.BattleType == kGaugeBattle ? 64 : 160;
  return dataBase.BattleSystem.WindowSize == kSmallWindows ? TBattlePlace{y + 12, 68} : TBattlePlace{y, 80};
}

// Keeps the list sorted by id with each id once; id 0 and counts not above 0 are ignored, and
// merging adds the counts up to 99, so 95 plus 1 gives 96 and 99 plus 1 stays 99.
void AddBattleItem(std::vector<std::pair<int32_t, int32_t>>& list, int32_t itemId, int32_t n) {
  if (itemId == 0 || n <= 0) return;
  // First entry whose id is not below itemId: the place of an existing entry, or where a new one
  // keeps the order.
  auto at = std::lower_bound(list.begin(), list.end(), itemId, [](const auto& entry, int32_t id) { return entry.first < id; });
  if (at != list.end() && at->first == itemId) {
    at->second = std::min(kMaxBattleItemCount, at->second + n);
    return;
  }
  list.insert(at, {itemId, std::min(kMaxBattleItemCount, n)});
}

}  // namespace

// Text past 31 characters is cut off by snprintf.
std::string FormatNumber(const char* format, long long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool TCommonWindowData::InMenu() const { return heroes.World().Scene() == kUnitSceneMenu; }

// ---- help ---------------------------------------------------------------------------

void TLcfHelpWindow::SetHelpText(std::string_view text) {
  // Works on a copy so the comparison below is made against the converted text.
  std::string narrow(text);
  for (size_t i = 0; i < narrow.size(); ++i) {
    // The trail byte of a two-byte character may be 32 too: it is skipped, not changed.
    if (platform::IsLeadByte(static_cast<uint8_t>(narrow[i]))) ++i;
    else if (narrow[i] == ' ') narrow[i] = kNarrowSpace;
  }
  // Returns before Refresh, so setting the same text again redraws nothing; Close clears text_ so
  // the next set always draws.
  if (narrow == text_) return;
  text_ = std::move(narrow);
  Refresh();
}

void TLcfHelpWindow::Refresh() {
  TLcfWindow::Refresh();
  // Draws straight onto the image, so the text shows without waiting for a cursor or scroll
  // redraw.
  if (Exists()) DrawText(8, 8, true, 0, text_);
}

void TLcfHelpWindow::Close() {
  text_.clear();
  TLcfWindow::Close();
}

// ---- items --------------------------------------------------------------------------

std::vector<std::pair<int32_t, int32_t>> BattleItemList(const TCommonWindowData& data, const TLcfgPlayerItem& hero) {
  std::vector<std::pair<int32_t, int32_t>> list;
  // Inventory goes in first; an item both carried and worn gets its counts merged.
  for (int32_t k = 0; k < data.party.ItemKindCount; ++k) AddBattleItem(list, data.party.ItemIdAt(k), data.party.ItemCountAt(k));
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const int32_t itemId = hero.EquippedAt(slot);
    const TLcfItemItem* item = itemId == 0 ? nullptr : data.dataBase.Items.Find(itemId);
    // Only equipment that invokes a skill adds an entry, one per worn piece.
    if (item && item->InvokesSkill != 0) AddBattleItem(list, itemId, 1);
  }
  return list;
}

void TLcfItemWindow::OpenItems(int32_t heroId) {
  heroId_ = heroId;
  columns = 2;
  help_.Close();  // a new picture must show the text again, even the same one
  help_.Setup(0, 0, 320, 32, false);
  entries_.clear();
  // In the menu the inventory is listed as it stands, unmerged and in inventory order; in battle,
  // hero 0 or a hero not found leaves the list empty.
  if (data_.InMenu()) {
    Setup(0, 32, 320, 208, false);
    for (int32_t k = 0; k < data_.party.ItemKindCount; ++k) entries_.emplace_back(data_.party.ItemIdAt(k), data_.party.ItemCountAt(k));
  } else {
    const TBattlePlace place = BattleListPlace(data_.dataBase);
    Setup(0, place.y, 320, place.height, false);
    if (const TLcfgPlayerItem* hero = heroId == 0 ? nullptr : data_.heroes.Find(heroId)) entries_ = BattleItemList(data_, *hero);
  }
  // Replaces the visibleRows default that Setup gave itemCount.
  itemCount = EntryCount();
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

int32_t TLcfItemWindow::CurrentItem() const {
  // An empty list or a cursor past the entries gives item 0, which UpdateHelp turns into empty
  // help.
  if (cursor_ < 0 || cursor_ >= EntryCount()) return 0;
  return entries_[static_cast<size_t>(cursor_)].first;
}

void TLcfItemWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  if (index < 0 || index >= EntryCount()) return;
  const auto [itemId, count] = entries_[static_cast<size_t>(index)];
  const TLcfItemItem* item = data_.dataBase.Items.Find(itemId);
  const TLcfgPlayerItem* hero = heroId_ == 0 ? nullptr : data_.heroes.Find(heroId_);
  // With no hero, usability is asked of the party instead.
  const bool usable = hero ? hero->CanUseItem(itemId) : data_.party.CanUseItem(itemId);
  const int32_t colour = usable ? kNormalColour : kDisabledColour;
  DrawText(x, y, false, colour, item ? item->Name : std::string());
  DrawText(x + 120, y, false, colour, FormatNumber(": %2d", count));
}

void TLcfItemWindow::UpdateHelp() {
  const int32_t itemId = CurrentItem();
  const TLcfItemItem* item = itemId > 0 ? data_.dataBase.Items.Find(itemId) : nullptr;
  help_.SetHelpText(item ? item->Description : std::string());
}

void TLcfItemWindow::Close() {
  help_.Close();
  TLcfWindow::Close();
}

void TLcfItemWindow::Update() {
  TLcfWindow::Update();
  // The help follows the cursor every frame while the window is open; unchanged text costs no
  // redraw.
  if (IsOpen()) UpdateHelp();
}

void TLcfItemWindow::Draw() {
  TLcfWindow::Draw();
  help_.Draw();
}

// ---- skills -------------------------------------------------------------------------

TLcfgPlayerItem* TLcfSkillWindow::Hero() const { return heroId_ == 0 ? nullptr : data_.heroes.Find(heroId_); }

// Looks the skill up through the hero's own world database; an unknown skill shows cost 0.
int32_t TLcfSkillWindow::ShownCost(const TLcfgPlayerItem& hero, int32_t skillId) {
  const TLcfSkillItem* skill = hero.World().dataBase.Skills.Find(skillId);
  return skill ? hero.SpCostOf(*skill) : 0;
}

void TLcfSkillWindow::OpenSkills(int32_t heroId, int32_t battleCommandId) {
  heroId_ = heroId;
  skills_.clear();
  grouped_ = false;
  columns = 2;
  help_.Close();
  help_.Setup(0, 0, 320, 32, false);
  TLcfgPlayerItem* hero = Hero();
  if (hero) {
    // Known skills in the hero's order; with no hero the list stays empty.
    for (int32_t k = 0; k < hero->KnownSkillCount(); ++k) skills_.push_back(hero->SkillAt(k));
  }
  const TLcfBattle& battle = data_.dataBase.BattleSystem;
  if (data_.InMenu()) {
    status_.Setup(0, 32, 320, 32, false);
    Setup(0, 64, 320, 176, false);
    DrawStatusLine();
  } else {
    // The traditional layout adds an SP window at x 260: 32 high at y 136 with text at y 8, or 20
    // high at y 154 with text at y 2 for small windows.
    if (battle.BattleType == kTraditionalBattle && hero) {
      const bool small = battle.WindowSize == kSmallWindows;
      spWindow_.Setup(260, small ? 154 : 136, 60, small ? 20 : 32, false);
      spWindow_.DrawText(8, small ? 2 : 8, true, 0, FormatNumber("%3d", hero->Sp) + FormatNumber("/%3d", hero->MaxSp()));
    }
    const TBattlePlace place = BattleListPlace(data_.dataBase);
    Setup(0, place.y, 320, place.height, false);
    const TLcfBattleCMDItem* command = battle.Commands.Find(battleCommandId);
    // The ordinal counts the group-type commands that come before this one in command order; if
    // one group command precedes it, ordinal is 1 and only skills in group 1 stay.
    if (command && command->Type == kGroupCommandType && hero) {
      int32_t ordinal = 0;
      for (int32_t k = 0; k < battle.Commands.Count(); ++k) {
        const TLcfBattleCMDItem* other = battle.Commands.ItemAt(k);
        if (other == command) break;
        if (other && other->Type == kGroupCommandType) ++ordinal;
      }
      std::vector<int32_t> group;
      for (const int32_t skillId : skills_) {
        const TLcfSkillItem* skill = data_.dataBase.Skills.Find(skillId);
        if (skill && skill->IsInGroup(ordinal)) group.push_back(skillId);
      }
      skills_ = std::move(group);
      grouped_ = true;
    }
  }
  // Counts the list after any group narrowing.
  itemCount = static_cast<int32_t>(skills_.size());
  SetCursorActive(true);
  Refresh();
  UpdateHelp();
}

void TLcfSkillWindow::DrawStatusLine() {
  const TLcfgPlayerItem* hero = Hero();
  status_.Refresh();
  // The line is cleared even when there is no hero to draw.
  if (!hero || !status_.Exists()) return;
  const TLcfVocabulary& terms = data_.dataBase.Terms;
  status_.DrawText(8, 8, true, 0, hero->GetName());
  status_.DrawText(88, 8, true, kLabelColour, terms.Term(tmLevelShort));
  status_.DrawText(100, 8, true, 0, FormatNumber("%2d", hero->Level));
  status_.DrawText(132, 8, true, hero->ConditionColour(), hero->ConditionName());
  status_.DrawText(186, 8, true, kLabelColour, terms.Term(tmHpShort));
  status_.DrawText(258, 8, true, kLabelColour, terms.Term(tmSpShort));
  status_.DrawText(198, 8, true, hero->HpColour(), FormatNumber("%4d", hero->Hp));
  status_.DrawText(270, 8, true, hero->SpColour(), FormatNumber("%3d", hero->Sp));
  status_.DrawText(222, 8, true, 0, FormatNumber("/%4d", hero->MaxHp()));
  status_.DrawText(288, 8, true, 0, FormatNumber("/%3d", hero->MaxSp()));
}

int32_t TLcfSkillWindow::CurrentSkill() const {
  if (cursor_ < 0 || cursor_ >= static_cast<int32_t>(skills_.size())) return 0;
  return skills_[static_cast<size_t>(cursor_)];
}

void TLcfSkillWindow::SelectSkill(int32_t skillId) {
  const auto at = std::find(skills_.begin(), skills_.end(), skillId);
  // A skill not in the list leaves the cursor where it was.
  if (at != skills_.end()) SetCursor(static_cast<int32_t>(at - skills_.begin()));
}

void TLcfSkillWindow::DrawItem(int32_t x, int32_t y, int32_t index) {
  const TLcfgPlayerItem* hero = Hero();
  if (!hero || index < 0 || index >= static_cast<int32_t>(skills_.size())) return;
  const int32_t skillId = skills_[static_cast<size_t>(index)];
  const TLcfSkillItem* skill = data_.dataBase.Skills.Find(skillId);
  const int32_t colour = hero->CanUseSkill(skillId) ? kNormalColour : kDisabledColour;
  DrawText(x, y, false, colour, skill ? skill->Name : std::string());
  // Cost sits 120 pixels right of the name, as a minus sign and three digits.
  DrawText(x + 120, y, false, colour, FormatNumber("-%3d", ShownCost(*hero, skillId)));
}

void TLcfSkillWindow::UpdateHelp() {
  const int32_t skillId = CurrentSkill();
  const TLcfSkillItem* skill = skillId > 0 ? data_.dataBase.Skills.Find(skillId) : nullptr;
  help_.SetHelpText(skill ? skill->Description : std::string());
}

void TLcfSkillWindow::Close() {
  help_.Close();
  status_.Close();
  spWindow_.Close();
  TLcfWindow::Close();
}

void TLcfSkillWindow::Update() {
  TLcfWindow::Update();
  if (IsOpen()) UpdateHelp();
}

void TLcfSkillWindow::Draw() {
  TLcfWindow::Draw();
  help_.Draw();
  status_.Draw();
  // The SP window is drawn only in a traditional-layout battle, the one case where OpenSkills sets
  // it up.
  if (!data_.InMenu() && data_.dataBase.BattleSystem.BattleType == kTraditionalBattle) spWindow_.Draw();
}
