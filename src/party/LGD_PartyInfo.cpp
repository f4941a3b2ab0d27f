/*
 * Holds the party record's saved data in byte blocks that the field table reads and writes, and
 * keeps those blocks consistent as members, items, gold and timers change. Members are one block
 * of 16-bit hero ids. Items are three parallel blocks (id, count, uses) that are inserted into and
 * erased from at the same position, with ids kept ascending. A load runs the table's reader and
 * then NormaliseLoaded, which rebuilds every block from what the file really held. Hero state
 * comes from a TLcfgPlayer attached after construction, while faces and equipment counts come from
 * optional services; a slot's face sheet has to be reloaded whenever its member changes.
 */
#include "party/LGD_PartyInfo.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "files/LD_DataBase.h"
#include "gamegfx/GR_Face.h"
#include "party/LGD_Player.h"
#include "files/LD_TableRecordMembers.h"

namespace {

using R = TLcfgPartyInfo;
using F = TFieldRows<R>;

// Inserts one element at `index` (0 to count), moving the later ones up.
template <class T>
void InsertAt(TBlockData& block, int64_t index, T value) {
  // The caller must pass an index from 0 to count. The block is grown first so that the memmove
  // has room to shift the tail one element up; for count 3 and index 1, two elements move.
  const int64_t count = block.Count<T>();
  block.Resize((count + 1) * static_cast<int64_t>(sizeof(T)));
  uint8_t* at = block.Bytes() + index * static_cast<int64_t>(sizeof(T));
  std::memmove(at + sizeof(T), at, static_cast<size_t>(count - index) * sizeof(T));
  block.Set<T>(index, value);
}

// Removes the element at `index`, moving the later ones down.
template <class T>
void EraseAt(TBlockData& block, int64_t index) {
  // The tail is shifted down before the block shrinks, because shrinking first could drop the last
  // element before it is moved. The index must be below the count.
  const int64_t count = block.Count<T>();
  uint8_t* at = block.Bytes() + index * static_cast<int64_t>(sizeof(T));
  std::memmove(at, at + sizeof(T), static_cast<size_t>(count - index - 1) * sizeof(T));
  block.Resize((count - 1) * static_cast<int64_t>(sizeof(T)));
}

// Replaces the block's whole contents: it is resized to exactly values.size() elements, and each
// value is then written in order.
template <class T>
void Fill(TBlockData& block, const std::vector<T>& values) {
  block.Resize(static_cast<int64_t>(values.size() * sizeof(T)));
  for (size_t i = 0; i < values.size(); ++i) block.Set<T>(static_cast<int64_t>(i), values[i]);
}

// Takes a 64-bit value so that callers can add two int32 values without wrapping before the clamp,
// for example Gold 999999 plus 2147483647.
int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, low, high));
}

}  // namespace

const TFieldTable<TLcfgPartyInfo>& TLcfgPartyInfo::Fields() {
  // Built once, on the first call. Each entry pairs a member with its chunk id and name. The Block
  // entries name their count field and element type, which keeps the three item lists tied to
  // ItemKindCount.
  static const TFieldTable<R> table({
      F::IntegerAlways<&R::MemberCount>(1, "MemberCount"),
      F::Block<&R::Members, &R::MemberCount, uint16_t>(2, "Members"),
      F::IntegerAlways<&R::ItemKindCount>(11, "ItemKindCount"),
      F::Block<&R::ItemIds, &R::ItemKindCount, uint16_t>(12, "ItemIds"),
      F::Block<&R::ItemCounts, &R::ItemKindCount, uint8_t>(13, "ItemCounts"),
      F::Block<&R::ItemUses, &R::ItemKindCount, uint8_t>(14, "ItemUses"),
      F::Integer<&R::Gold>(21, "Gold", 0),
      F::Integer<&R::Timer1Frames>(23, "Timer1Frames", 0),
      F::Flag<&R::Timer1Running>(24, "Timer1Running", 0),
      F::Flag<&R::Timer1Visible>(25, "Timer1Visible", 0),
      F::Flag<&R::Timer1InBattle>(26, "Timer1InBattle", 0),
      F::Integer<&R::Timer2Frames>(27, "Timer2Frames", 0),
      F::Flag<&R::Timer2Running>(28, "Timer2Running", 0),
      F::Flag<&R::Timer2Visible>(29, "Timer2Visible", 0),
      F::Flag<&R::Timer2InBattle>(30, "Timer2InBattle", 0),
      F::Integer<&R::BattleCount>(32, "BattleCount", 0),
      F::Integer<&R::DefeatCount>(33, "DefeatCount", 0),
      F::Integer<&R::EscapeCount>(34, "EscapeCount", 0),
      F::Integer<&R::VictoryCount>(35, "VictoryCount", 0),
      F::Integer<&R::TurnCount>(41, "TurnCount", 0),
      F::Integer<&R::StepCount>(42, "StepCount", 0),
  });
  return table;
}
// Explicit instantiation of the record base for this type, so its template code is compiled in
// this file.
template class TTableRecord<TLcfgPartyInfo, TCatalogBaseItem>;

TLcfgPartyInfo::TLcfgPartyInfo(TPartyInfoServices services) : services_(std::move(services)) {
  // The four face sheets are sized and made transparent once; ReloadFace later only copies
  // pictures into them.
  for (TVesperSheet& sheet : faceSheets_) {
    sheet.SetSize(kFaceSize, kFaceSize);
    sheet.transparent = true;
  }
  Clear();
}

void TLcfgPartyInfo::Clear() {
  TTableRecord::Clear();
  MemberCount = 0;
  ItemKindCount = 0;
}

// Clear runs first, so the initial party is added to an empty record.
void TLcfgPartyInfo::Reset() {
  Clear();
  const TLcfSystem& system = services_.dataBase.System;
  // The count field may claim two billion entries: walk only the ids the list holds,
  // and no further than a full party.
  const int64_t entries = system.InitialParty.ClampCount<uint16_t>(system.InitialPartyCount);
  for (int64_t i = 0; i < entries && MemberCount < kMaxMembers; ++i) {
    const int32_t heroId = system.InitialPartyAt(i);
    // Ids that the hero database lacks are skipped. AddMember also drops duplicates, so repeated
    // ids in the list give one member.
    if (services_.dataBase.Heroes.Find(heroId)) AddMember(heroId);
  }
}

void TLcfgPartyInfo::SetUpTestParty() {
  while (MemberCount > 0) RemoveMember(MemberIdAt(0));
  // Without hero state the party stays empty and no items are added.
  if (!heroes_) return;
  const TLcfTestPlayer& testParty = services_.dataBase.System.TestParty;
  for (int32_t i = 0; i < testParty.Count(); ++i) {
    const TLcfTestPlayerItem& entry = *testParty.ItemAt(i);
    TLcfgPlayerItem* hero = heroes_->Find(entry.HeroId);
    if (!hero) continue;
    AddMember(entry.HeroId);
    // Lowering by more than the maximum level and then raising by level − 1 sets the hero to
    // exactly the test level; level 5 means four level-ups from 1.
    hero->LevelDown(kMaxHeroLevel + 1);
    hero->LevelUp(std::max(entry.Level, 1) - 1, false);  // a level below 1 is level 1
    // Equipment is emptied first, so only the test entry's slots that pass CanEquip end up filled.
    hero->Equipment.fill(0);
    for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
      const int32_t itemId = entry.EquipmentSlot(slot);
      if (itemId != 0 && hero->CanEquip(slot, itemId)) hero->Equip(slot, itemId);
    }
    hero->RecoverAll();
  }
  // The items the database holds, not every id up to its count.
  const TLcfItem& items = services_.dataBase.Items;
  for (int32_t i = 0; i < items.Count(); ++i) {
    const int32_t itemId = items.ItemAt(i)->Index;
    // CanUseItem judges by the scene the world is in at this moment.
    if (CanUseItem(itemId)) AddItem(itemId, kMaxPieces);
  }
}

void TLcfgPartyInfo::LoadFromStream(TStream& stream) {
  TTableRecord::LoadFromStream(stream);
  // Normalising runs after the base reader, so no other code sees counts that disagree with their
  // lists.
  NormaliseLoaded();
}

// A file may give counts that disagree with its lists, members twice or items out of
// order: keep what the lists really hold, within the record's limits.
void TLcfgPartyInfo::NormaliseLoaded() {
  std::vector<uint16_t> members;
  for (int64_t i = 0; i < Members.ClampCount<uint16_t>(MemberCount); ++i) {
    const uint16_t id = Members.Get<uint16_t>(i);
    // Zero ids, ids already taken and anything past four members are dropped. For example, [3, 0,
    // 3, 5, 7, 8, 9] becomes [3, 5, 7, 8].
    if (id != 0 && members.size() < kMaxMembers && std::find(members.begin(), members.end(), id) == members.end()) {
      members.push_back(id);
    }
  }
  Fill(Members, members);
  MemberCount = static_cast<int32_t>(members.size());

  int64_t kinds = std::max<int64_t>(ItemKindCount, 0);
  // The usable kind count is the smallest of the count field and the three list lengths, so a
  // short list never gets read past its end.
  kinds = std::min({kinds, ItemIds.Count<uint16_t>(), ItemCounts.Count<uint8_t>(), ItemUses.Count<uint8_t>()});
  std::map<uint16_t, std::pair<uint8_t, uint8_t>> items;  // ascending, the first of each id
  for (int64_t i = 0; i < kinds; ++i) {
    const uint16_t id = ItemIds.Get<uint16_t>(i);
    const uint8_t count = std::min<uint8_t>(ItemCounts.Get<uint8_t>(i), kMaxPieces);
    // emplace ignores a later duplicate id, so the first entry wins; a zero id or a zero count is
    // dropped. For ids [5, 2, 5] with counts [3, 0, 200], only id 5 with 3 pieces stays.
    if (id != 0 && count != 0) items.emplace(id, std::pair{count, ItemUses.Get<uint8_t>(i)});
  }
  std::vector<uint16_t> ids;
  std::vector<uint8_t> counts, uses;
  for (const auto& item : items) {
    ids.push_back(item.first);
    counts.push_back(item.second.first);
    uses.push_back(item.second.second);
  }
  Fill(ItemIds, ids);
  Fill(ItemCounts, counts);
  Fill(ItemUses, uses);
  ItemKindCount = static_cast<int32_t>(ids.size());
  Gold = std::clamp(Gold, 0, kMaxGold);
  Timer1Frames = std::clamp(Timer1Frames, 0, kMaxTimerFrames);
  // Face sheets are not reloaded here; ReloadFaces does that after a load.
  Timer2Frames = std::clamp(Timer2Frames, 0, kMaxTimerFrames);
}

// --- Members ------------------------------------------------------------------------------

int32_t TLcfgPartyInfo::MemberIdAt(int32_t slot) const {
  // An empty or out-of-range slot reads as id 0, which no hero uses.
  if (slot < 0 || slot >= MemberCount) return 0;
  return Members.Get<uint16_t>(slot);
}

bool TLcfgPartyInfo::IsMember(int32_t heroId) const {
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    if (MemberIdAt(slot) == heroId) return true;
  }
  return false;
}

void TLcfgPartyInfo::AddMember(int32_t heroId) {
  // The id must fit the 16-bit block. The new member is appended as the last slot, and only that
  // slot's face is loaded.
  if (MemberCount >= kMaxMembers || heroId < 1 || heroId > 0xFFFF || IsMember(heroId)) return;
  InsertAt<uint16_t>(Members, MemberCount, static_cast<uint16_t>(heroId));
  ++MemberCount;
  ReloadFace(MemberCount - 1);
}

void TLcfgPartyInfo::RemoveMember(int32_t heroId) {
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    if (MemberIdAt(slot) != heroId) continue;
    // Member ids are unique, so the first match is the only one. The later members shift down a
    // slot, and their faces are reloaded from that slot onward.
    EraseAt<uint16_t>(Members, slot);
    --MemberCount;
    for (int32_t moved = slot; moved < MemberCount; ++moved) ReloadFace(moved);
    return;
  }
}

TLcfgPlayerItem* TLcfgPartyInfo::MemberAt(int32_t slot) const {
  const int32_t heroId = MemberIdAt(slot);
  return heroId != 0 && heroes_ ? heroes_->Find(heroId) : nullptr;
}

// An empty party averages 1 rather than dividing by zero.
int32_t TLcfgPartyInfo::AverageAgility() const {
  int64_t sum = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    if (const TLcfgPlayerItem* hero = MemberAt(slot)) sum += hero->Agility();
  }
  // Members without hero state add nothing but still count in the divisor; agilities 30 and 41
  // give 35.
  const int64_t average = MemberCount > 0 ? sum / MemberCount : 0;
  return average == 0 ? 1 : static_cast<int32_t>(average);
}

int32_t TLcfgPartyInfo::AverageLevel() const {
  int64_t sum = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    if (const TLcfgPlayerItem* hero = MemberAt(slot)) sum += hero->Level;
  }
  const int64_t average = MemberCount > 0 ? sum / MemberCount : 0;
  return average == 0 ? 1 : static_cast<int32_t>(average);
}

// A party without members (or without hero state) counts as rested: 0.
int32_t TLcfgPartyInfo::PartyExhaustion() const {
  double hp = 0, maxHp = 0, sp = 0, maxSp = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    const TLcfgPlayerItem* hero = MemberAt(slot);
    if (!hero) continue;
    hp += hero->Hp;
    maxHp += hero->MaxHp();
    sp += hero->Sp;
    maxSp += hero->MaxSp();
  }
  // Full HP and SP score 0. At half HP and half SP, (0.5 × 2 + 0.5) × 100 / 3 = 50. With no
  // maximum SP at all, the SP term is 0, so a party at full HP scores 34.
  if (maxHp <= 0) return 0;
  if (maxSp <= 0) maxSp = 1;
  return 100 - static_cast<int32_t>(((hp / maxHp) * 2 + sp / maxSp) * 100 / 3);
}

bool TLcfgPartyInfo::AllDead() const {
  if (MemberCount == 0 || !heroes_) return false;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    const TLcfgPlayerItem* hero = MemberAt(slot);
    // A member without hero state counts as not dead.
    if (!hero || hero->Alive()) return false;
  }
  return true;
}

TFaceRef TLcfgPartyInfo::FaceOf(int32_t heroId) const {
  // The sources are tried in order: the service, then the hero's current state, then the database
  // record, and finally an empty reference.
  if (services_.faceOf) return services_.faceOf(heroId);
  if (heroes_) {
    if (const TLcfgPlayerItem* hero = heroes_->Find(heroId)) {
      const THeroFace face = hero->GetFace();
      return {face.file, face.index};
    }
  }
  const TLcfPlayerItem* hero = services_.dataBase.Heroes.Find(heroId);
  return hero ? TFaceRef{hero->FaceFile, hero->FaceIndex} : TFaceRef{};
}

void TLcfgPartyInfo::ReloadFace(int32_t slot) {
  // Only occupied slots are loaded, and only when a loader was given; other sheets keep their
  // current pixels.
  if (slot < 0 || slot >= MemberCount || !services_.loadFace) return;
  services_.loadFace(faceSheets_[static_cast<size_t>(slot)], FaceOf(MemberIdAt(slot)));
}

void TLcfgPartyInfo::ReloadFaces() {
  // All four slots are passed, but ReloadFace ignores those past MemberCount.
  for (int32_t slot = 0; slot < kMaxMembers; ++slot) ReloadFace(slot);
}

TVesperSheet* TLcfgPartyInfo::FaceSheet(int32_t slot) {
  if (slot < 0 || slot >= kMaxMembers) return nullptr;
  return &faceSheets_[static_cast<size_t>(slot)];
}

void TLcfgPartyInfo::DrawFace(int32_t slot, TVesperBoard& board, int32_t x, int32_t y) {
  // Copies the sheet's full face square from its top-left corner; an invalid slot draws nothing.
  if (TVesperSheet* sheet = FaceSheet(slot)) board.Blit(x, y, TRect::FromSize(0, 0, kFaceSize, kFaceSize), *sheet);
}

// --- Inventory ----------------------------------------------------------------------------

int32_t TLcfgPartyInfo::PositionOf(int32_t itemId) const {
  // A linear scan over the kinds carried; it relies on each id appearing at most once.
  for (int32_t i = 0; i < ItemKindCount; ++i) {
    if (ItemIds.Get<uint16_t>(i) == itemId) return i;
  }
  return -1;
}

int32_t TLcfgPartyInfo::ItemCount(int32_t itemId) const {
  const int32_t position = PositionOf(itemId);
  return position < 0 ? 0 : ItemCounts.Get<uint8_t>(position);
}

int32_t TLcfgPartyInfo::ItemIdAt(int32_t position) const {
  return position < 0 || position >= ItemKindCount ? 0 : ItemIds.Get<uint16_t>(position);
}

int32_t TLcfgPartyInfo::ItemCountAt(int32_t position) const {
  return position < 0 || position >= ItemKindCount ? 0 : ItemCounts.Get<uint8_t>(position);
}

int32_t TLcfgPartyInfo::ItemUsesAt(int32_t position) const {
  return position < 0 || position >= ItemKindCount ? 0 : ItemUses.Get<uint8_t>(position);
}

int32_t TLcfgPartyInfo::EquippedCount(int32_t itemId) const {
  if (services_.equippedCount) return services_.equippedCount(itemId);
  int32_t count = 0;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    const TLcfgPlayerItem* hero = MemberAt(slot);
    // Item id 0 is never counted. Each slot holding the id adds 1, because the comparison converts
    // to 0 or 1.
    for (int32_t equip = 0; hero && itemId != 0 && equip < kEquipmentSlots; ++equip) count += hero->EquippedAt(equip) == itemId;
  }
  return count;
}

void TLcfgPartyInfo::InsertItem(int32_t position, int32_t itemId, int32_t count) {
  // All three lists change at the same position so that index i keeps describing one item. A new
  // entry starts with no uses spent.
  InsertAt<uint16_t>(ItemIds, position, static_cast<uint16_t>(itemId));
  InsertAt<uint8_t>(ItemCounts, position, static_cast<uint8_t>(count));
  InsertAt<uint8_t>(ItemUses, position, 0);
  ++ItemKindCount;
}

void TLcfgPartyInfo::EraseItem(int32_t position) {
  EraseAt<uint16_t>(ItemIds, position);
  EraseAt<uint8_t>(ItemCounts, position);
  EraseAt<uint8_t>(ItemUses, position);
  --ItemKindCount;
}

void TLcfgPartyInfo::AddItem(int32_t itemId, int32_t n) {
  // Ids are kept in 16 bits in the save: a larger one could never be found again.
  if (itemId <= 0 || itemId > 0xFFFF || n <= 0) return;
  const int32_t position = PositionOf(itemId);
  if (position >= 0) {
    // An item already carried only gains pieces, capped at 99; its uses are untouched.
    ItemCounts.Set<uint8_t>(position, static_cast<uint8_t>(Clamp(int64_t{ItemCountAt(position)} + n, 0, kMaxPieces)));
    return;
  }
  int32_t at = 0;
  while (at < ItemKindCount && ItemIdAt(at) < itemId) ++at;
  InsertItem(at, itemId, std::min(n, kMaxPieces));
}

void TLcfgPartyInfo::RemoveItem(int32_t itemId, int32_t n) {
  const int32_t position = PositionOf(itemId);
  if (n <= 0 || position < 0) return;
  // Removing more pieces than are held leaves 0. Any removal resets the spent uses, so the
  // remaining pieces start fresh.
  const int32_t left = std::max(0, ItemCountAt(position) - n);
  ItemUses.Set<uint8_t>(position, 0);
  if (left == 0) EraseItem(position);
  else ItemCounts.Set<uint8_t>(position, static_cast<uint8_t>(left));
}

void TLcfgPartyInfo::ConsumeItemUse(int32_t itemId) {
  const TLcfItemItem* item = services_.dataBase.Items.Find(itemId);
  // Only items with a use limit that do not invoke a skill wear down per use.
  if (!item || item->Uses == 0 || item->InvokesSkill != 0) return;
  const int32_t position = PositionOf(itemId);
  if (position < 0) return;
  const int32_t used = ItemUsesAt(position) + 1;
  ItemUses.Set<uint8_t>(position, static_cast<uint8_t>(std::min(used, 255)));
  // Once the spent uses reach the limit, one piece goes; RemoveItem resets the uses for the next
  // piece. With Uses 3, the third use removes a piece.
  if (item->Uses <= used) RemoveItem(itemId, 1);
}

bool ItemPermittedForHero(const TLctDataBase& dataBase, const TLcfItemItem& item, int32_t heroId, int32_t classId) {
  // When the database restricts equipment by class, the class set decides; otherwise the hero set
  // does. An id without an entry is permitted, and an entry of 0 forbids it.
  const std::optional<uint8_t> entry = dataBase.System.EquipByClass != 0 ? item.ClassSetEntry(classId) : item.HeroSetEntry(heroId);
  return !entry || *entry != 0;
}

bool TLcfgPartyInfo::ItemPermittedFor(const TLcfItemItem& item, int32_t heroId, int32_t classId) const {
  return ItemPermittedForHero(services_.dataBase, item, heroId, classId);
}

namespace {

// True when the skill changes HP or SP, or sets any condition byte.
bool TouchesHeroes(const TLcfSkillItem& skill) {
  if (skill.AffectsHp != 0 || skill.AffectsSp != 0) return true;
  for (int64_t i = 0; i < skill.Conditions.ByteSize(); ++i) {
    if (skill.Conditions.Get<uint8_t>(i) != 0) return true;
  }
  return false;
}

}  // namespace

bool TLcfgPartyInfo::CanUseItem(int32_t itemId) const {
  const TLcfItemItem* item = itemId == 0 ? nullptr : services_.dataBase.Items.Find(itemId);
  if (!item || !heroes_) return false;
  // Only the menu and battle scenes allow items, and the scene is read through the attached
  // heroes, so without them nothing is usable.
  switch (heroes_->World().Scene()) {
    case kUnitSceneMenu: return CanUseInMenu(*item);
    case kUnitSceneBattle: return CanUseInBattle(*item);
    default: return false;
  }
}

bool TLcfgPartyInfo::CanUseInMenu(const TLcfItemItem& item) const {
  const TLcfSkillItem* skill = services_.dataBase.Skills.Find(item.SkillId);
  // Relies on the scope enum listing Self through AllAllies consecutively, so any ally-side scope
  // is accepted.
  if (item.InvokesSkill != 0 && skill && skill->Scope >= TSkillScope::Self && skill->Scope <= TSkillScope::AllAllies) return true;
  if (item.Kind == TItemKind::Medicine || item.Kind == TItemKind::SkillBook || item.Kind == TItemKind::Seed) return true;
  if (item.Kind == TItemKind::Switch) return item.UsableOnField != 0;
  if (item.Kind != TItemKind::Special || !skill) return false;
  if (!skill->IsNormal()) {
    if (skill->Type == TSkillType::Switch) return skill->UsableOnField != 0;
    const TUnitWorld& world = heroes_->World();
    // Non-normal skills other than switches are left to the world's callback; when none is set,
    // they are refused.
    return world.menuSkillUsable && world.menuSkillUsable(*skill);
  }
  if (!skill->TargetsAllies()) return false;
  bool someoneCanUse = false;
  for (int32_t slot = 0; slot < MemberCount; ++slot) {
    const TLcfgPlayerItem* hero = MemberAt(slot);
    // The item qualifies only if at least one member is both permitted to use it and able to act,
    // and the skill actually changes something on heroes.
    someoneCanUse = someoneCanUse || (hero && ItemPermittedFor(item, hero->Index, hero->ClassId()) && hero->CanAct());
  }
  return someoneCanUse && TouchesHeroes(*skill);
}

bool TLcfgPartyInfo::CanUseInBattle(const TLcfItemItem& item) const {
  // Skill-invoking items are always accepted in battle; the skill's own checks are not consulted
  // here.
  if (item.InvokesSkill != 0) return true;
  if (item.Kind == TItemKind::Medicine) return item.FieldOnly == 0;
  if (item.Kind == TItemKind::Switch) return item.UsableInBattle != 0;
  if (item.Kind != TItemKind::Special) return false;
  const TLcfSkillItem* skill = services_.dataBase.Skills.Find(item.SkillId);
  return skill && (skill->IsNormal() || (skill->Type == TSkillType::Switch && skill->UsableInBattle != 0));
}

// --- Gold ---------------------------------------------------------------------------------

// Both keep gold within 0 to 999999 whatever the sign of n.
void TLcfgPartyInfo::GainGold(int32_t n) { Gold = Clamp(int64_t{Gold} + n, 0, kMaxGold); }

// A negative n adds gold. The 64-bit difference cannot wrap even for the lowest int32.
void TLcfgPartyInfo::LoseGold(int32_t n) { Gold = Clamp(int64_t{Gold} - n, 0, kMaxGold); }

// --- Timers -------------------------------------------------------------------------------

TLcfgPartyInfo::TTimer TLcfgPartyInfo::Timer(int32_t selector) {
  // The returned references are bound to the record's own fields, so even a copied TTimer writes
  // the record.
  if (selector == 0) return {Timer1Frames, Timer1Running, Timer1Visible, Timer1InBattle};
  return {Timer2Frames, Timer2Running, Timer2Visible, Timer2InBattle};
}

void TLcfgPartyInfo::SetTimer(int32_t selector, int32_t seconds) {
  // The extra kFramesPerSecond − 1 frames make the display show the full count at first: 5 seconds
  // gives 359 frames, which reads as 5. Negative seconds clamp to 0, and anything above 5999
  // seconds clamps to the maximum.
  Timer(selector).frames = Clamp(int64_t{seconds} * kFramesPerSecond + kFramesPerSecond - 1, 0, kMaxTimerFrames);
}

void TLcfgPartyInfo::StartTimer(int32_t selector, bool visible, bool inBattle) {
  TTimer timer = Timer(selector);
  timer.running = 1;
  timer.visible = visible ? 1 : 0;
  timer.inBattle = inBattle ? 1 : 0;
}

void TLcfgPartyInfo::StopTimer(int32_t selector) {
  TTimer timer = Timer(selector);
  // Only the flags are cleared; the frames left are kept.
  timer.running = timer.visible = timer.inBattle = 0;
}

int32_t TLcfgPartyInfo::TimerSeconds(int32_t selector) const {
  // Whole seconds, truncated.
  return (selector == 0 ? Timer1Frames : Timer2Frames) / kFramesPerSecond;
}

bool TLcfgPartyInfo::TickTimer(int32_t selector) {
  TTimer timer = Timer(selector);
  if (timer.running == 0 || timer.frames <= 0) return false;
  --timer.frames;
  // The timer stops as soon as its shown seconds reach 0, which happens at 59 frames.
  if (timer.frames / kFramesPerSecond == 0) StopTimer(selector);
  // True when the decrement crossed a second boundary; going from 300 to 299 frames changes the
  // display from 5 to 4.
  return timer.frames % kFramesPerSecond == kFramesPerSecond - 1;
}

bool TLcfgPartyInfo::TickTimers() {
  // Both timers are ticked before the results are combined, so one timer never skips a frame
  // because of the other.
  const bool first = TickTimer(0);
  const bool second = TickTimer(1);
  return first || second;
}

// --- Counters -----------------------------------------------------------------------------

bool TLcfgPartyInfo::TurnMatches(int32_t a, int32_t b) const {
  // With a of 0, only turn b matches. Otherwise every a-th turn from b matches: a = 3 and b = 2
  // give turns 2, 5, 8 and so on.
  if (a == 0) return TurnCount == b;
  return TurnCount >= b && TurnCount % a == b % a;
}
