/*
 * Declares the field tables of the test party member, the system record and the name record. It
 * also holds the system record's counted 16-bit lists and the vocabulary of terms. The vocabulary
 * maps each chunk id to one of three stores: named terms indexed by id, three shop sets and two
 * inn sets, each set's texts laid out in role order from a first id. TermNamesById builds the name
 * of every text id once. TextOf, DescribeField and FieldName all resolve ids through these same
 * tables.
 */
#include "files/LD_System.h"
#include "files/LD_TableRecordMembers.h"

#include <string_view>
#include <vector>

namespace {

// A cleared system record holds this hero as its single initial party member.
constexpr int32_t kFirstHero = 1;
// The one menu command a cleared record holds (a database file always carries its own
// list): the item menu.
constexpr int32_t kDefaultMenuCommand = 1;

// Entry `position` of a 16-bit list whose length is its count field.
int32_t CountedEntry(const TBlockData& entries, int32_t count, int64_t position) {
  // Positions are limited by the count field, not by the block's size. With a count of 1, position
  // 1 gives 0 even if more entries are stored.
  if (position < 0 || position >= count) return 0;
  return entries.Get<uint16_t>(position);  // 0 beyond the entries stored
}

void SetSingleEntry(TBlockData& entries, int32_t& count, uint16_t value) {
  count = 1;
  // The block is shrunk or grown to exactly one 16-bit entry, matching the count of 1.
  entries.Resize(sizeof value);
  entries.Set<uint16_t>(0, value);
}

// --- Terms: ids and names ---------------------------------------------------------------

struct TTermName {
  TTerm Id;
  const char* Name;
};

// Chunk ids of the named terms paired with their dump names; TermNamesById places each name at its
// id.
constexpr TTermName kTermNames[] = {
    {tmSurpriseAttack, "SurpriseAttack"},
    {tmEscapeFailure, "EscapeFailure"},
    {tmVictory, "Victory"},
    {tmDefeat, "Defeat"},
    {tmExpReceived, "ExpReceived"},
    {tmGoldReceivedBefore, "GoldReceivedBefore"},
    {tmGoldReceivedAfter, "GoldReceivedAfter"},
    {tmItemReceived, "ItemReceived"},
    {tmAttacking, "Attacking"},
    {tmCriticalHitA, "CriticalHitA"},
    {tmCriticalHitB, "CriticalHitB"},
    {tmDefending, "Defending"},
    {tmObserving, "Observing"},
    {tmChargingUp, "ChargingUp"},
    {tmSelfDestruct, "SelfDestruct"},
    {tmMonsterEscape, "MonsterEscape"},
    {tmMonsterTransform, "MonsterTransform"},
    {tmMonsterDamaged, "MonsterDamaged"},
    {tmMonsterUndamaged, "MonsterUndamaged"},
    {tmHeroDamaged, "HeroDamaged"},
    {tmHeroUndamaged, "HeroUndamaged"},
    {tmSkillFailureA, "SkillFailureA"},
    {tmSkillFailureB, "SkillFailureB"},
    {tmSkillFailureC, "SkillFailureC"},
    {tmEvaded, "Evaded"},
    {tmItemUsed, "ItemUsed"},
    {tmHpRestored, "HpRestored"},
    {tmParameterRaised, "ParameterRaised"},
    {tmParameterLowered, "ParameterLowered"},
    {tmAbsorbA, "AbsorbA"},
    {tmAbsorbB, "AbsorbB"},
    {tmResistanceRaised, "ResistanceRaised"},
    {tmResistanceLowered, "ResistanceLowered"},
    {tmLevelUp, "LevelUp"},
    {tmSkillLearnt, "SkillLearnt"},
    {tmBattleStart, "BattleStart"},
    {tmMiss, "Miss"},
    {tmNumberHeld, "NumberHeld"},
    {tmNumberEquipped, "NumberEquipped"},
    {tmCurrency, "Currency"},
    {tmCommandFight, "CommandFight"},
    {tmCommandAutoBattle, "CommandAutoBattle"},
    {tmCommandEscape, "CommandEscape"},
    {tmCommandAttack, "CommandAttack"},
    {tmCommandDefend, "CommandDefend"},
    {tmCommandItem, "CommandItem"},
    {tmCommandSkill, "CommandSkill"},
    {tmCommandEquipment, "CommandEquipment"},
    {tmCommandSave, "CommandSave"},
    {tmCommandQuit, "CommandQuit"},
    {tmNewGame, "NewGame"},
    {tmContinue, "Continue"},
    {tmShutDown, "ShutDown"},
    {tmCommandStatus, "CommandStatus"},
    {tmCommandRow, "CommandRow"},
    {tmCommandOrder, "CommandOrder"},
    {tmWaitOn, "WaitOn"},
    {tmWaitOff, "WaitOff"},
    {tmLevel, "Level"},
    {tmHp, "Hp"},
    {tmSp, "Sp"},
    {tmNormalCondition, "NormalCondition"},
    {tmExpShort, "ExpShort"},
    {tmLevelShort, "LevelShort"},
    {tmHpShort, "HpShort"},
    {tmSpShort, "SpShort"},
    {tmSpCost, "SpCost"},
    {tmAttack, "Attack"},
    {tmDefence, "Defence"},
    {tmSpirit, "Spirit"},
    {tmAgility, "Agility"},
    {tmWeapon, "Weapon"},
    {tmShield, "Shield"},
    {tmArmour, "Armour"},
    {tmHelmet, "Helmet"},
    {tmAccessory, "Accessory"},
    {tmSavePrompt, "SavePrompt"},
    {tmLoadPrompt, "LoadPrompt"},
    {tmFile, "File"},
    {tmQuitQuestion, "QuitQuestion"},
    {tmYes, "Yes"},
    {tmNo, "No"},
};

// Role names of a shop set, indexed by role; a set's text for role r sits at its first id plus r.
constexpr const char* kShopTextNames[stCount] = {"Greeting", "GreetingAfterDeal", "Buy",      "Sell",
                                                 "Leave",    "WhatToBuy",         "HowManyToBuy", "Bought",
                                                 "WhatToSell", "HowManyToSell",   "Sold"};
constexpr const char* kInnTextNames[itCount] = {"GreetingBeforePrice", "GreetingAfterPrice", "Question", "Stay",
                                                "Leave"};

// The first chunk id of each shop and inn set; the sets' texts follow in role order.
constexpr int32_t kShopFirstIds[TLcfVocabulary::kShopSets] = {41, 54, 67};
constexpr int32_t kInnFirstIds[TLcfVocabulary::kInnSets] = {80, 85};

// Set and role of a chunk id inside sets of `roles` texts starting at `firstIds`.
template <size_t Sets>
bool FindSetText(const int32_t (&firstIds)[Sets], int32_t roles, int32_t id, size_t& set, size_t& role) {
  // Sets are tried in order. For an id outside every range, false is returned and set and role are
  // left untouched. For example, id 55 falls in the second shop set and gives set 1, role 1.
  for (size_t s = 0; s < Sets; ++s) {
    if (id >= firstIds[s] && id < firstIds[s] + roles) {
      set = s;
      role = static_cast<size_t>(id - firstIds[s]);
      return true;
    }
  }
  return false;
}

// Names by chunk id, empty for ids that are no text.
const std::vector<std::string>& TermNamesById() {
  // Built once on first call. The vector has kLastTermId + 1 entries, so every id placed here must
  // not exceed kLastTermId. Shop and inn names take their set number from 1. For example, id 41
  // becomes "Shop1Greeting", and id 85 becomes "Inn2GreetingBeforePrice".
  static const std::vector<std::string> names = [] {
    std::vector<std::string> byId(TLcfVocabulary::kLastTermId + 1);
    for (const auto& term : kTermNames) byId[static_cast<size_t>(term.Id)] = term.Name;
    for (size_t s = 0; s < std::size(kShopFirstIds); ++s) {
      for (int32_t r = 0; r < stCount; ++r) {
        byId[static_cast<size_t>(kShopFirstIds[s] + r)] = "Shop" + std::to_string(s + 1) + kShopTextNames[r];
      }
    }
    for (size_t s = 0; s < std::size(kInnFirstIds); ++s) {
      for (int32_t r = 0; r < itCount; ++r) {
        byId[static_cast<size_t>(kInnFirstIds[s] + r)] = "Inn" + std::to_string(s + 1) + kInnTextNames[r];
      }
    }
    return byId;
  }();
  return names;
}

}  // namespace

// --- Test party ------------------------------------------------------------------------

const TFieldTable<TLcfTestPlayerItem>& TLcfTestPlayerItem::Fields() {
  using R = TLcfTestPlayerItem;
  using F = TFieldRows<R>;
  // Each row binds a member to its chunk id and the name it goes by in the dump. Ids 11 to 15 hold
  // the equipment slots in the order EquipmentSlot reads them.
  static const TFieldTable<R> table({
      F::Integer<&R::HeroId>(1, "HeroId", 1),
      F::Integer<&R::Level>(2, "Level", 1),
      F::Word<&R::Weapon>(11, "Weapon", 0),
      F::Word<&R::Shield>(12, "Shield", 0),
      F::Word<&R::Armour>(13, "Armour", 0),
      F::Word<&R::Helmet>(14, "Helmet", 0),
      F::Word<&R::Accessory>(15, "Accessory", 0),
  });
  return table;
}
template class TTableRecord<TLcfTestPlayerItem>;

// Slot 0 is the weapon and slot 4 the accessory, so slot 3 gives Helmet. Any slot outside 0 to 4
// gives 0.
int32_t TLcfTestPlayerItem::EquipmentSlot(int32_t slot) const {
  const uint16_t slots[] = {Weapon, Shield, Armour, Helmet, Accessory};
  if (slot < 0 || slot >= static_cast<int32_t>(std::size(slots))) return 0;
  return slots[slot];
}

// --- System record ---------------------------------------------------------------------

const TFieldTable<TLcfSystem>& TLcfSystem::Fields() {
  using R = TLcfSystem;
  using F = TFieldRows<R>;
  // Each Block row ties a 16-bit list to its count member, as InitialParty is tied to
  // InitialPartyCount.
  static const TFieldTable<R> table({
      F::Integer<&R::Format>(10, "Format", 2000),
      F::Text<&R::BoatSpriteFile>(11, "BoatSpriteFile"),
      F::Text<&R::ShipSpriteFile>(12, "ShipSpriteFile"),
      F::Text<&R::AirshipSpriteFile>(13, "AirshipSpriteFile"),
      F::Integer<&R::BoatSpriteIndex>(14, "BoatSpriteIndex", 0),
      F::Integer<&R::ShipSpriteIndex>(15, "ShipSpriteIndex", 0),
      F::Integer<&R::AirshipSpriteIndex>(16, "AirshipSpriteIndex", 0),
      F::Text<&R::TitleFile>(17, "TitleFile"),
      F::Text<&R::GameOverFile>(18, "GameOverFile"),
      F::Text<&R::SystemFile>(19, "SystemFile"),
      F::Text<&R::System2File>(20, "System2File"),
      F::Integer<&R::InitialPartyCount>(21, "InitialPartyCount", 1),
      F::Block<&R::InitialParty, &R::InitialPartyCount, uint16_t>(22, "InitialParty"),
      F::Integer<&R::MenuCommandCount>(26, "MenuCommandCount", 1),
      F::Block<&R::MenuCommands, &R::MenuCommandCount, uint16_t>(27, "MenuCommands"),
      F::Nested<&R::TitleMusic>(31, "TitleMusic"),
      F::Nested<&R::BattleMusic>(32, "BattleMusic"),
      F::Nested<&R::VictoryMusic>(33, "VictoryMusic"),
      F::Nested<&R::InnMusic>(34, "InnMusic"),
      F::Nested<&R::BoatMusic>(35, "BoatMusic"),
      F::Nested<&R::ShipMusic>(36, "ShipMusic"),
      F::Nested<&R::AirshipMusic>(37, "AirshipMusic"),
      F::Nested<&R::GameOverMusic>(38, "GameOverMusic"),
      F::Nested<&R::CursorSound>(41, "CursorSound"),
      F::Nested<&R::DecisionSound>(42, "DecisionSound"),
      F::Nested<&R::CancelSound>(43, "CancelSound"),
      F::Nested<&R::BuzzerSound>(44, "BuzzerSound"),
      F::Nested<&R::BattleStartSound>(45, "BattleStartSound"),
      F::Nested<&R::EscapeSound>(46, "EscapeSound"),
      F::Nested<&R::MonsterAttackSound>(47, "MonsterAttackSound"),
      F::Nested<&R::MonsterDamageSound>(48, "MonsterDamageSound"),
      F::Nested<&R::HeroDamageSound>(49, "HeroDamageSound"),
      F::Nested<&R::EvadeSound>(50, "EvadeSound"),
      F::Nested<&R::MonsterDefeatSound>(51, "MonsterDefeatSound"),
      F::Nested<&R::ItemSound>(52, "ItemSound"),
      F::RawByte<&R::TeleportErase>(61, "TeleportErase"),
      F::RawByte<&R::TeleportShow>(62, "TeleportShow"),
      F::RawByte<&R::BattleStartErase>(63, "BattleStartErase"),
      F::RawByte<&R::BattleStartShow>(64, "BattleStartShow"),
      F::RawByte<&R::BattleEndErase>(65, "BattleEndErase"),
      F::RawByte<&R::BattleEndShow>(66, "BattleEndShow"),
      F::Integer<&R::WindowBackground>(71, "WindowBackground", 0),
      F::Integer<&R::Font>(72, "Font", 0),
      F::Integer<&R::TestCondition>(81, "TestCondition", 1),
      F::RawByte<&R::TestHero>(82, "TestHero", 1),
      F::Text<&R::TestBackdrop>(84, "TestBackdrop"),
      F::Nested<&R::TestParty>(85, "TestParty"),
      F::Integer<&R::SaveCount>(91, "SaveCount", 0),
      F::Integer<&R::Setting94>(94, "Setting94", 1),
      F::Integer<&R::Setting95>(95, "Setting95", 0),
      F::Integer<&R::Setting96>(96, "Setting96", 0),
      F::Integer<&R::EquipByClass>(97, "EquipByClass", 0),
      F::Integer<&R::Setting98>(98, "Setting98", 0),
      F::Integer<&R::ShowFrame>(99, "ShowFrame", 0),
      F::Text<&R::FrameFile>(100, "FrameFile"),
      F::Flag<&R::InvertAnimations>(101, "InvertAnimations", 0),
  });
  return table;
}
template class TTableRecord<TLcfSystem, TCatalogBaseItem>;

// The lists are set after the base Clear, so a cleared record ends with one hero and one menu
// command.
void TLcfSystem::Clear() {
  TTableRecord::Clear();
  SetSingleEntry(InitialParty, InitialPartyCount, kFirstHero);
  SetSingleEntry(MenuCommands, MenuCommandCount, kDefaultMenuCommand);
}

// Any position at or beyond InitialPartyCount, or below zero, gives 0.
int32_t TLcfSystem::InitialPartyAt(int64_t position) const {
  return CountedEntry(InitialParty, InitialPartyCount, position);
}

int32_t TLcfSystem::MenuCommandAt(int64_t position) const {
  return CountedEntry(MenuCommands, MenuCommandCount, position);
}

// --- Terms -----------------------------------------------------------------------------

std::string* TLcfVocabulary::TextOf(int32_t id) {
  // Shop and inn ranges are checked before the named terms. A named term is stored in terms_ at
  // its own id, and an id with no name gives null.
  size_t set = 0;
  size_t role = 0;
  if (FindSetText(kShopFirstIds, stCount, id, set, role)) return &shops_[set].Texts[role];
  if (FindSetText(kInnFirstIds, itCount, id, set, role)) return &inns_[set].Texts[role];
  if (!FieldName(id)) return nullptr;
  return &terms_[static_cast<size_t>(id)];
}

void TLcfVocabulary::DescribeField(int32_t id, TCatalogVarData& var, bool) {
  // Ids with no text leave the description untouched; the third parameter is not used.
  if (std::string* text = TextOf(id)) var.SetString(text, false);
}

const char* TLcfVocabulary::FieldName(int32_t id) const {
  const auto& names = TermNamesById();
  // Ids outside the table, or ids in gaps between names, have no name.
  if (id < 0 || id >= static_cast<int32_t>(names.size()) || names[static_cast<size_t>(id)].empty()) return nullptr;
  return names[static_cast<size_t>(id)].c_str();
}

void TLcfVocabulary::Clear() {
  // Every term, shop text and inn text is emptied; the number of sets stays the same.
  for (auto& text : terms_) text.clear();
  for (auto& shop : shops_) {
    for (auto& text : shop.Texts) text.clear();
  }
  for (auto& inn : inns_) {
    for (auto& text : inn.Texts) text.clear();
  }
}

// --- Switch and variable names -----------------------------------------------------------

const TFieldTable<TLcfNameItem>& TLcfNameItem::Fields() {
  using R = TLcfNameItem;
  using F = TFieldRows<R>;
  // A name entry holds a single text field under chunk id 1.
  static const TFieldTable<R> table({F::Text<&R::Name>(1, "Name")});
  return table;
}
template class TTableRecord<TLcfNameItem>;
