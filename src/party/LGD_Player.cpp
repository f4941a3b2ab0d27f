/*
 * Keeps each hero's changeable game state on top of the database hero record. Name, title, sprite,
 * face and class are stored as overrides, and each falls back to the record when it is empty,
 * equals the record, or is -1. Levels and experience follow the growth curves of the class, or of
 * the hero when there is no class. Skills are kept in a sorted block of two-byte ids. Equipment
 * moves items to and from the party inventory and puts on or takes off armour conditions, and
 * battle parameters are summed from curves, bonuses and worn items. TLcfgPlayer keeps one item per
 * database hero and attaches the world to each before calling Reset or NormaliseLoaded, since both
 * read World().
 */
#include "party/LGD_Player.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "files/LD_DataBase.h"
#include "party/LGD_PartyInfo.h"
#include "platform/Error.h"
#include "files/LD_TableRecordMembers.h"

namespace {

using R = TLcfgPlayerItem;
using F = TFieldRows<R>;

// The only nonzero SpriteFlags value that is kept: NormaliseLoaded turns any other nonzero value
// into it, and GetSprite reports transparency only on equality with it.
constexpr int32_t kTransparentSprite = 3;
// MaxHp is clamped to 1 up to this value, and MaxSp to 0 up to the next one.
constexpr int32_t kMaxHpLimit = 9999;
constexpr int32_t kMaxSpLimit = 999;
// Upper bound of base attack, defence, spirit and agility, each of which is also held at 1 or
// more.
constexpr int32_t kMaxBaseParameter = 999;
// MaxHpBonus stays within plus or minus this value, and each of the other five bonuses within plus
// or minus kMaxOtherBonus.
constexpr int32_t kMaxHpBonus = 9999;
constexpr int32_t kMaxOtherBonus = 999;
// Far beyond any parameter, far below what an int32 sum of five items could overflow.
constexpr int32_t kMaxEffectiveSum = 1 << 24;
// The removal in EditCommand shifts by reading position j + 1, which reaches the seventh stored
// position.
constexpr int32_t kCommandPositions = 6;  // positions 0 to 5 of the seven stored
// FaceIndex is clamped to 0 to 15 and SpriteIndex to 0 to 7 whenever an override is stored or
// loaded.
constexpr int32_t kFaceCells = 16;
constexpr int32_t kSpriteCells = 8;

// Armour whose condition set is put on its wearer instead of warded off.
constexpr int32_t kArmourInflicts = 1;

// Default-constructed record returned when Index has no database hero, so Record() can always hand
// back a reference.
const TLcfPlayerItem& EmptyHero() {
  static const TLcfPlayerItem kEmpty;
  return kEmpty;
}

// An absent entry counts the same as a zero entry: not in the set.
bool InSet(const std::optional<uint8_t>& entry) { return entry.value_or(0) != 0; }

}  // namespace

// Built once through a function-local static. Each row ties a member to a numeric field id and a
// name, and rows without the Always suffix also carry a default. Each Block row takes its element
// count from the count member listed just before it: SkillCount for Skills, ConditionCount for
// Conditions.
const TFieldTable<TLcfgPlayerItem>& TLcfgPlayerItem::Fields() {
  static const TFieldTable<R> table({
      F::TextAlways<&R::NameOverride>(1, "Name"),
      F::TextAlways<&R::TitleOverride>(2, "Title"),
      F::Text<&R::SpriteFile>(11, "SpriteFile"),
      F::Integer<&R::SpriteIndex>(12, "SpriteIndex", 0),
      F::Integer<&R::SpriteFlags>(13, "SpriteFlags", 0),
      F::Text<&R::FaceFile>(21, "FaceFile"),
      F::Integer<&R::FaceIndex>(22, "FaceIndex", 0),
      F::IntegerAlways<&R::Level>(31, "Level"),
      F::IntegerAlways<&R::Experience>(32, "Experience"),
      F::IntegerAlways<&R::MaxHpBonus>(33, "MaxHpBonus"),
      F::IntegerAlways<&R::MaxSpBonus>(34, "MaxSpBonus"),
      F::Integer<&R::AttackBonus>(41, "AttackBonus", 0),
      F::Integer<&R::DefenceBonus>(42, "DefenceBonus", 0),
      F::Integer<&R::SpiritBonus>(43, "SpiritBonus", 0),
      F::Integer<&R::AgilityBonus>(44, "AgilityBonus", 0),
      F::IntegerAlways<&R::SkillCount>(51, "SkillCount"),
      F::Block<&R::Skills, &R::SkillCount, uint16_t>(52, "Skills"),
      F::Fixed<&R::Equipment>(61, "Equipment"),
      F::IntegerAlways<&R::Hp>(71, "Hp"),
      F::IntegerAlways<&R::Sp>(72, "Sp"),
      F::Fixed<&R::BattleCommands>(80, "BattleCommands"),
      F::Integer<&R::ConditionCount>(81, "ConditionCount", 0),
      F::Block<&R::Conditions, &R::ConditionCount, uint16_t>(82, "Conditions"),
      F::Flag<&R::CustomCommands>(83, "CustomCommands", 0),
      F::Integer<&R::ClassOverride>(90, "ClassOverride", -1),
      F::Integer<&R::Row>(91, "Row", 0),
      F::Flag<&R::TwoWeapons>(92, "TwoWeapons", 0),
      F::Flag<&R::LockEquipment>(93, "LockEquipment", 0),
      F::Flag<&R::AutoBattle>(94, "AutoBattle", 0),
      F::Flag<&R::MightyGuard>(95, "MightyGuard", 0),
      F::Integer<&R::BattlerAnimation>(96, "BattlerAnimation", 0),
  });
  return table;
}
// Explicit instantiation of the record template over this type and its unit base, so that its
// member definitions are emitted in this unit.
template class TTableRecord<TLcfgPlayerItem, TLcfgUnitItem>;

// Returns the hero to a blank state. A ClassOverride of -1 makes ClassId fall back to the database
// class, and a Level of 1 has an experience threshold of 0.
void TLcfgPlayerItem::Clear() {
  TTableRecord::Clear();
  ResetUnit();
  ClassOverride = -1;
  Level = 1;
  Experience = MaxHpBonus = MaxSpBonus = SkillCount = 0;
  // -1 fills every stored command position; BattleCommand also returns -1 out of range, and
  // NormaliseLoaded lifts anything lower back up to -1.
  BattleCommands.fill(-1);
  LastCommand = ComboCommand = 0;
  ComboCount = 1;
  ResetPresentation();
  // This flag is true only while ChangeClass runs its LevelUp, so that GainExp learns the whole
  // learning list.
  classJustChanged_ = false;
}

// Zeroes the battle pose, strike and projectile state. PoseAnimMotion alone starts at -1.
void TLcfgPlayerItem::ResetPresentation() {
  PoseFrame = StrikeIndex = StrikesApplied = ProjectileFrames = 0;
  ProjectileX.fill(0);
  ProjectileY.fill(0);
  TrailX.fill(0);
  TrailY.fill(0);
  Movement = AfterImage = Attacks = 0;
  Ranged = 0;
  RangedTrajectory = RangedTarget = RangedSpeed = Hand = 0;
  PoseAnimationId = PoseAnimCounter = 0;
  PoseAnimMotion = -1;
  PoseAnimMirrored = 0;
  StrikeTotal = 0;
}

// Looks the hero up by Index on every call, so database edits show at once. A missing hero yields
// the empty record.
const TLcfPlayerItem& TLcfgPlayerItem::Record() const {
  const TLcfPlayerItem* hero = World().dataBase.Heroes.Find(Index);
  return hero ? *hero : EmptyHero();
}

// Only -1 defers to the database class. ChangeClass stores 0 for no class, which Growth then
// treats as the hero's own curves.
int32_t TLcfgPlayerItem::ClassId() const { return ClassOverride != -1 ? ClassOverride : Record().ClassId; }

// Uses the class record's curves when the class id is positive and that class exists, otherwise
// the hero record's. For example, ClassOverride 0 uses the hero's curves even if the database
// gives the hero a class.
const TLcfGrowth& TLcfgPlayerItem::Growth() const {
  const int32_t classId = ClassId();
  if (classId > 0) {
    if (const TLcfJobItem* job = World().dataBase.Classes.Find(classId)) return *job;
  }
  return Record();
}

// --- Reset and load -----------------------------------------------------------------------

void TLcfgPlayerItem::Reset() {
  // Rebuilds the hero from its database record. Level is clamped to what the curves can reach,
  // experience is set to exactly that level's threshold, and HP and SP equal the level's curve
  // values because Clear zeroed the bonuses.
  Clear();
  // The sentinel makes GetName and GetTitle read the record text until a different name is set.
  NameOverride = TitleOverride = kDataBaseText;
  TLcfPlayerItem* record = World().dataBase.Heroes.Find(Index);
  const TLcfPlayerItem& hero = record ? *record : EmptyHero();
  Level = std::clamp(hero.InitialLevel, 1, MaxLevel());
  Experience = ExpForLevel(Level);
  Hp = Growth().CurveValue(0, Level);
  Sp = Growth().CurveValue(1, Level);
  TwoWeapons = hero.TwoWeapons;
  LockEquipment = hero.LockEquipment;
  AutoBattle = hero.AutoBattle;
  MightyGuard = hero.MightyGuard;
  // LearnSkill skips unknown and already known ids, so every entry at or below the start level is
  // tried without further checks.
  for (int32_t i = 0; i < Growth().Learning.Count(); ++i) {
    const TLcfLearningItem* entry = Growth().Learning.ItemAt(i);
    if (entry->Level <= Level) LearnSkill(entry->SkillId);
  }
  // Without a database record the hero starts unequipped.
  if (!record) return;
  std::array<uint16_t, kEquipmentSlots>& initial = record->InitialEquipment;
  const TLcfItemItem* weapon = World().dataBase.Items.Find(initial[esWeapon]);
  const TLcfItemItem* shield = World().dataBase.Items.Find(initial[esShield]);
  const auto twoHanded = [](const TLcfItemItem* item) { return item && item->Kind == TItemKind::Weapon && item->TwoHanded; };
  // When both hands are set and either holds a two-handed weapon, the shield entry is zeroed in
  // the database record's own InitialEquipment, so later resets see it empty too.
  if (initial[esWeapon] != 0 && initial[esShield] != 0 && (twoHanded(weapon) || twoHanded(shield))) {
    initial[esShield] = 0;
  }
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const int32_t itemId = initial[static_cast<size_t>(slot)];
    // This path sets slots directly, without PutIntoSlot, so the party inventory is untouched.
    // Only armour conditions are applied.
    if (itemId == 0 || !CanEquip(slot, itemId)) continue;
    Equipment[static_cast<size_t>(slot)] = static_cast<uint16_t>(itemId);
    InflictArmourConditions(ItemIn(slot));
  }
}

// A damaged save may hold any number anywhere: each value is brought back within what
// the game itself could have written.
void TLcfgPlayerItem::NormaliseLoaded() {
  // An empty name is read as "use the database name".
  if (NameOverride.empty()) NameOverride = kDataBaseText;
  SpriteIndex = std::clamp(SpriteIndex, 0, kSpriteCells - 1);
  if (SpriteFlags != 0) SpriteFlags = kTransparentSprite;
  FaceIndex = std::clamp(FaceIndex, 0, kFaceCells - 1);
  // -1 and 0 are kept, and a positive class only if it exists. For example, a saved 7 with no
  // class 7 becomes -1. This runs before the Level clamp because MaxLevel depends on the class.
  if (ClassOverride < -1 || (ClassOverride > 0 && !World().dataBase.Classes.Find(ClassOverride))) ClassOverride = -1;
  Level = std::clamp(Level, 1, MaxLevel());
  // Experience is only bounded; it is not matched against Level.
  Experience = std::clamp(Experience, 0, kMaxExperience);
  MaxHpBonus = std::clamp(MaxHpBonus, -kMaxHpBonus, kMaxHpBonus);
  // Indices 1 to 5 are SP and the four battle bonuses. HP, at index 0, has the wider limit applied
  // just above.
  for (int32_t which = 1; which < kCurveParameters; ++which) Bonus(which) = std::clamp(Bonus(which), -kMaxOtherBonus, kMaxOtherBonus);
  std::vector<uint16_t> known;
  // Unknown ids are dropped, then the list is sorted and deduplicated and rewritten at two bytes
  // per id, the same ascending form LearnSkill keeps.
  for (int64_t i = 0; i < Skills.ClampCount<uint16_t>(SkillCount); ++i) {
    const uint16_t id = Skills.Get<uint16_t>(i);
    if (World().dataBase.Skills.Find(id)) known.push_back(id);
  }
  std::sort(known.begin(), known.end());
  known.erase(std::unique(known.begin(), known.end()), known.end());
  Skills.Resize(static_cast<int64_t>(known.size()) * 2);
  for (size_t i = 0; i < known.size(); ++i) Skills.Set<uint16_t>(static_cast<int64_t>(i), known[i]);
  SkillCount = static_cast<int32_t>(known.size());
  for (uint16_t& itemId : Equipment) {
    if (itemId != 0 && !World().dataBase.Items.Find(itemId)) itemId = 0;
  }
  // The count is bounded both by what the block holds and by the table maximum, and the block is
  // resized to two bytes per counted entry.
  ConditionCount = static_cast<int32_t>(std::min<int64_t>(Conditions.ClampCount<uint16_t>(ConditionCount), TLctDataBase::kMaxTableElements));
  Conditions.Resize(int64_t{ConditionCount} * 2);
  Row = Row != 0 ? 1 : 0;
  // This comes after Level and the bonuses are fixed, since MaxHp and MaxSp depend on them. Unlike
  // ChangeClass, HP may end at 0 here.
  Hp = std::clamp(Hp, 0, MaxHp());
  Sp = std::clamp(Sp, 0, MaxSp());
  for (int32_t& command : BattleCommands) command = std::max(command, -1);
}

// --- Names and graphics -------------------------------------------------------------------

std::string TLcfgPlayerItem::GetName() const { return NameOverride == kDataBaseText ? Record().Name : NameOverride; }

// Setting the database's own name stores the sentinel, so the hero follows later database name
// changes again. The title setter below works the same way.
void TLcfgPlayerItem::SetName(const std::string& name) { NameOverride = name == Record().Name ? kDataBaseText : name; }

std::string TLcfgPlayerItem::GetTitle() const { return TitleOverride == kDataBaseText ? Record().Title : TitleOverride; }

void TLcfgPlayerItem::SetTitle(const std::string& title) {
  TitleOverride = title == Record().Title ? kDataBaseText : title;
}

THeroSprite TLcfgPlayerItem::GetSprite() const {
  // An empty SpriteFile means there is no override, so all three values come from the record.
  if (SpriteFile.empty()) return {Record().SpriteFile, Record().SpriteIndex, Record().SpriteTransparent != 0};
  return {SpriteFile, SpriteIndex, SpriteFlags == kTransparentSprite};
}

void TLcfgPlayerItem::SetSprite(const std::string& file, int32_t index, bool transparent) {
  const TLcfPlayerItem& hero = Record();
  // A sprite identical to the record's clears the override instead of storing a copy. The index is
  // clamped only on the override path.
  if (file == hero.SpriteFile && index == hero.SpriteIndex && transparent == (hero.SpriteTransparent != 0)) {
    SpriteFile.clear();
    SpriteIndex = SpriteFlags = 0;
    return;
  }
  SpriteFile = file;
  SpriteIndex = std::clamp(index, 0, kSpriteCells - 1);
  SpriteFlags = transparent ? kTransparentSprite : 0;
}

THeroFace TLcfgPlayerItem::GetFace() const {
  if (FaceFile.empty()) return {Record().FaceFile, Record().FaceIndex};
  return {FaceFile, FaceIndex};
}

void TLcfgPlayerItem::SetFace(const std::string& file, int32_t index) {
  // Same rule as SetSprite: matching the record clears the override.
  if (file == Record().FaceFile && index == Record().FaceIndex) {
    FaceFile.clear();
    FaceIndex = 0;
    return;
  }
  FaceFile = file;
  FaceIndex = std::clamp(index, 0, kFaceCells - 1);
}

// --- Levels and experience ----------------------------------------------------------------

int32_t TLcfgPlayerItem::ExpForLevel(int32_t level) const {
  // Cumulative experience threshold in closed form: (level-1)*(base+correction) plus
  // extra*(level-1)*level/2, computed in double so large database values cannot overflow. For
  // example, base 10, correction 2, extra 3 at level 4 gives 36 + 18 = 54.
  if (level < 2) return 0;
  // Levels end at 99; one past it is all a level-up ever asks.
  level = std::min(level, kMaxHeroLevel + 1);
  const TLcfGrowth& growth = Growth();
  const double steps = level - 1;
  const double fixed = steps * growth.ExpBase + steps * growth.ExpCorrection;
  // The running sum of the curve's extra part grows with each level when the extra is
  // positive and shrinks when it is negative, so the largest of the partial results
  // (the first that would pass the limit) is the last or the first.
  const double extra = growth.ExpExtra;
  const double last = std::trunc(fixed + extra * steps * level / 2);
  const double largest = extra >= 0 ? last : std::trunc(fixed + extra);
  // An unreachable threshold returns one past the experience limit, which Experience never
  // reaches, so neither GainExp nor MaxLevel will pass that level.
  if (largest > kMaxExperience) return kMaxExperience + 1;
  // A hostile database's negative base could take it below any 32-bit number.
  return static_cast<int32_t>(std::max(last, static_cast<double>(INT32_MIN)));
}

// Walks down from the record's MaxLevel, clamped to 1 to kMaxHeroLevel, to the first level whose
// threshold fits the experience limit. That can take up to 98 threshold computations.
int32_t TLcfgPlayerItem::MaxLevel() const {
  for (int32_t level = std::clamp(Record().MaxLevel, 1, kMaxHeroLevel); level > 1; --level) {
    if (ExpForLevel(level) <= kMaxExperience) return level;
  }
  return 1;
}

// Adds experience in 64-bit and clamps it, then raises Level one threshold at a time up to
// MaxLevel. Skill learning and the optional messages run only when the level rose or a class
// change is in progress. CutToMaxima runs in every case.
void TLcfgPlayerItem::GainExp(int32_t amount, bool show) {
  const int32_t oldLevel = Level;
  Experience = ClampTo(int64_t{Experience} + amount, 0, kMaxExperience);
  const int32_t top = MaxLevel();
  while (Level < top && Experience >= ExpForLevel(Level + 1)) ++Level;
  if (Level > oldLevel || classJustChanged_) {
    const TLcfVocabulary& terms = World().dataBase.Terms;
    // The line "%s  %s\001%d\001%s" of name, level term, level and level-up text, built
    // without a fixed buffer: a database's name may be of any length.
    if (show) {
      World().Post(GetName() + "  " + terms.Term(tmLevel) + "\001" + std::to_string(Level) + "\001" + terms.Term(tmLevelUp));
    }
    // After a class change the whole learning list up to the new level is tried; otherwise only
    // entries above the old level.
    LearnUpTo(classJustChanged_ ? 0 : oldLevel, Level, show);
    if (show) World().Post("");
  }
  CutToMaxima();
}

// Learns the skills of the learning list from above `fromLevel` up to `toLevel`.
void TLcfgPlayerItem::LearnUpTo(int32_t fromLevel, int32_t toLevel, bool show) {
  // Only newly added skills are posted, because LearnSkill returns false for known or unknown ids.
  // The Find on the next line therefore always succeeds.
  const TLcfGrowth& growth = Growth();
  for (int32_t i = 0; i < growth.Learning.Count(); ++i) {
    const TLcfLearningItem* entry = growth.Learning.ItemAt(i);
    if (entry->Level <= fromLevel || entry->Level > toLevel || !LearnSkill(entry->SkillId) || !show) continue;
    World().Post(World().dataBase.Skills.Find(entry->SkillId)->Name + World().dataBase.Terms.Term(tmSkillLearnt));
  }
}

// Lowers Level while experience is below the current level's threshold. Level 1's threshold is 0,
// so the loop always stops there. No skills are forgotten.
void TLcfgPlayerItem::LoseExp(int32_t amount) {
  Experience = ClampTo(int64_t{Experience} - amount, 0, kMaxExperience);
  while (Level > 1 && Experience < ExpForLevel(Level)) --Level;
  CutToMaxima();
}

// The target is capped one past the top level, matching ExpForLevel's own cap. GainExp then limits
// the result to MaxLevel. For example, Level 5 with 120 experience and a level-7 threshold of 300
// gains 180.
void TLcfgPlayerItem::LevelUp(int32_t n, bool show) {
  const int32_t target = ClampTo(int64_t{Level} + n, 1, kMaxHeroLevel + 1);
  GainExp(ClampTo(int64_t{ExpForLevel(target)} - Experience, 0, kMaxExperience), show);
}

// Any target below 2 has a threshold of 0, so an n of at least Level-1 removes all experience.
void TLcfgPlayerItem::LevelDown(int32_t n) {
  const int32_t target = ClampTo(int64_t{Level} - n, 0, kMaxHeroLevel);
  LoseExp(ClampTo(int64_t{Experience} - ExpForLevel(target), 0, kMaxExperience));
}

// The order matches Parameter. An out-of-range index is clamped, so values below 0 reach
// MaxHpBonus and values above 5 reach AgilityBonus.
int32_t& TLcfgPlayerItem::Bonus(int32_t which) {
  int32_t* const bonuses[] = {&MaxHpBonus, &MaxSpBonus, &AttackBonus, &DefenceBonus, &SpiritBonus, &AgilityBonus};
  return *bonuses[std::clamp(which, 0, kCurveParameters - 1)];
}

void TLcfgPlayerItem::RaiseParameter(int32_t which, int32_t amount) {
  if (which < 0 || which >= kCurveParameters) return;
  const int32_t limit = which == 0 ? kMaxHpBonus : kMaxOtherBonus;
  Bonus(which) = ClampTo(int64_t{Bonus(which)} + amount, -limit, limit);
  CutToMaxima();
}

// --- Skills -------------------------------------------------------------------------------

bool TLcfgPlayerItem::KnowsSkill(int32_t skillId) const {
  for (int32_t i = 0; i < KnownSkillCount(); ++i) {
    if (SkillAt(i) == skillId) return true;
  }
  return false;
}

// Out-of-range positions read as skill 0, which LearnSkill never stores.
int32_t TLcfgPlayerItem::SkillAt(int32_t position) const {
  return position < 0 || position >= KnownSkillCount() ? 0 : Skills.Get<uint16_t>(position);
}

// Keeps the block sorted and free of duplicates by inserting at the lower bound and rewriting the
// whole block. Ids outside 1 to 65535 are refused so they fit the two-byte entries. The result is
// true only when a skill was added.
bool TLcfgPlayerItem::LearnSkill(int32_t skillId) {
  if (skillId < 1 || skillId > 0xFFFF || !World().dataBase.Skills.Find(skillId) || KnowsSkill(skillId)) return false;
  std::vector<uint16_t> known;
  for (int32_t i = 0; i < KnownSkillCount(); ++i) known.push_back(static_cast<uint16_t>(SkillAt(i)));
  known.insert(std::lower_bound(known.begin(), known.end(), skillId), static_cast<uint16_t>(skillId));
  Skills.Resize(static_cast<int64_t>(known.size()) * 2);
  for (size_t i = 0; i < known.size(); ++i) Skills.Set<uint16_t>(static_cast<int64_t>(i), known[i]);
  SkillCount = static_cast<int32_t>(known.size());
  return true;
}

// Drops every copy of the id. An unknown id leaves the list as it was but still rewrites the
// block.
void TLcfgPlayerItem::ForgetSkill(int32_t skillId) {
  std::vector<uint16_t> known;
  for (int32_t i = 0; i < KnownSkillCount(); ++i) {
    if (SkillAt(i) != skillId) known.push_back(static_cast<uint16_t>(SkillAt(i)));
  }
  Skills.Resize(static_cast<int64_t>(known.size()) * 2);
  for (size_t i = 0; i < known.size(); ++i) Skills.Set<uint16_t>(static_cast<int64_t>(i), known[i]);
  SkillCount = static_cast<int32_t>(known.size());
}

// --- Equipment ----------------------------------------------------------------------------

const TLcfItemItem* TLcfgPlayerItem::ItemIn(int32_t slot) const {
  // Null for a bad slot, an empty slot, or an id that is no longer in the database.
  if (slot < 0 || slot >= kEquipmentSlots) return nullptr;
  const uint16_t id = Equipment[static_cast<size_t>(slot)];
  return id == 0 ? nullptr : World().dataBase.Items.Find(id);
}

const TLcfItemItem* TLcfgPlayerItem::WeaponIn(int32_t slot) const {
  const TLcfItemItem* item = ItemIn(slot);
  return item && item->Kind == TItemKind::Weapon ? item : nullptr;
}

bool TLcfgPlayerItem::IsArmour(const TLcfItemItem* item) const {
  return item && item->IsEquipment() && item->Kind != TItemKind::Weapon;
}

int32_t TLcfgPlayerItem::EquippedAt(int32_t slot) const {
  return slot < 0 || slot >= kEquipmentSlots ? 0 : Equipment[static_cast<size_t>(slot)];
}

bool TLcfgPlayerItem::IsEquipped(int32_t itemId) const {
  return itemId != 0 && std::find(Equipment.begin(), Equipment.end(), itemId) != Equipment.end();
}

// An item fits its own slot, or the shield slot when it is a weapon and the hero has TwoWeapons.
bool TLcfgPlayerItem::SlotFits(int32_t slot, const TLcfItemItem& item) const {
  if (item.EquipmentSlot() == slot) return true;
  return slot == esShield && item.Kind == TItemKind::Weapon && TwoWeapons != 0;
}

// Slots outside 0 to 4 are refused rather than trusted.
bool TLcfgPlayerItem::CanEquip(int32_t slot, int32_t itemId) const {
  if (slot < 0 || slot >= kEquipmentSlots) return false;
  // 0 is the empty slot and always passes, so Equip(slot, 0) unequips.
  if (itemId == 0) return true;
  const TLcfItemItem* item = World().dataBase.Items.Find(itemId);
  // Ids above 65535 are refused because Equipment stores two-byte ids.
  if (!item || itemId > 0xFFFF) return false;
  return ItemPermittedForHero(World().dataBase, *item, Index, ClassId()) && SlotFits(slot, *item);
}

// Only armour marked kArmourInflicts adds its set, scanning ids from 1 up to the smaller of the
// set size and the table maximum. Persistent conditions are added anywhere; the others only in
// battle.
void TLcfgPlayerItem::InflictArmourConditions(const TLcfItemItem* item) {
  if (!IsArmour(item) || item->InflictRemoves != kArmourInflicts) return;
  for (int32_t id = 1; id <= std::min<int64_t>(item->ConditionSet.ByteSize(), TLctDataBase::kMaxTableElements); ++id) {
    const TLcfStatusItem* condition = ConditionRecord(id);
    if (condition && InSet(item->ConditionSetEntry(id)) && (condition->Persistence != 0 || World().InBattle())) {
      AddCondition(id);
    }
  }
}

// Every condition in the set is removed, with no persistence or battle test.
void TLcfgPlayerItem::RemoveArmourConditions(const TLcfItemItem* item) {
  if (!IsArmour(item) || item->InflictRemoves != kArmourInflicts) return;
  for (int32_t id = 1; id <= std::min<int64_t>(item->ConditionSet.ByteSize(), TLctDataBase::kMaxTableElements); ++id) {
    if (InSet(item->ConditionSetEntry(id))) RemoveCondition(id);
  }
}

// The item in the slot goes back to the inventory and the new one comes out of it.
void TLcfgPlayerItem::PutIntoSlot(int32_t slot, int32_t itemId) {
  const TLcfItemItem* old = ItemIn(slot);
  const int32_t oldId = Equipment[static_cast<size_t>(slot)];
  TLcfgPartyInfo* party = World().party;
  if (party) {
    party->AddItem(oldId, 1);
    party->RemoveItem(itemId, 1);
  }
  Equipment[static_cast<size_t>(slot)] = static_cast<uint16_t>(itemId);
  RemoveArmourConditions(old);
  InflictArmourConditions(ItemIn(slot));
}

void TLcfgPlayerItem::Equip(int32_t slot, int32_t itemId) {
  if (!CanEquip(slot, itemId) || EquippedAt(slot) == itemId) return;
  const bool hand = slot == esWeapon || slot == esShield;
  const int32_t otherHand = slot == esWeapon ? esShield : esWeapon;
  const TLcfItemItem* other = hand ? WeaponIn(otherHand) : nullptr;
  // A cursed two-handed weapon in the other hand keeps this slot from being changed.
  if (!(other && other->TwoHanded && other->Cursed)) PutIntoSlot(slot, itemId);
  // Once both hands hold something and either holds a two-handed weapon, the other hand is emptied
  // back into the inventory. For example, a two-handed sword put in the weapon slot returns the
  // held shield.
  if (!hand || EquippedAt(esWeapon) == 0 || EquippedAt(esShield) == 0) return;
  const TLcfItemItem* mine = WeaponIn(slot);
  other = WeaponIn(otherHand);
  if ((mine && mine->TwoHanded) || (other && other->TwoHanded)) PutIntoSlot(otherHand, 0);
}

// Counts inventory kinds equippable in the slot, plus one for the empty choice.
int32_t TLcfgPlayerItem::EquipCandidateCount(int32_t slot) const {
  const TLcfgPartyInfo* party = World().party;
  int32_t count = 1;  // the empty choice
  for (int32_t i = 0; party && i < party->ItemKindCount; ++i) {
    if (party->ItemIdAt(i) != 0 && CanEquip(slot, party->ItemIdAt(i))) ++count;
  }
  return count;
}

// Scans in the same order and with the same test as EquipCandidateCount. A position at count minus
// one or beyond returns 0, the empty choice.
int32_t TLcfgPlayerItem::EquipCandidate(int32_t slot, int32_t n) const {
  const TLcfgPartyInfo* party = World().party;
  int32_t seen = 0;
  for (int32_t i = 0; party && i < party->ItemKindCount; ++i) {
    const int32_t id = party->ItemIdAt(i);
    if (id != 0 && CanEquip(slot, id) && seen++ == n) return id;
  }
  return 0;
}

// True when the condition would be applied now, being persistent or in battle, and armour from the
// shield slot onward puts it on. This is the same test InflictArmourConditions uses.
bool TLcfgPlayerItem::ArmourKeepsCondition(int32_t conditionId) const {
  const TLcfStatusItem* condition = ConditionRecord(conditionId);
  if (!condition || (condition->Persistence == 0 && !World().InBattle())) return false;
  for (int32_t slot = esShield; slot < kEquipmentSlots; ++slot) {
    const TLcfItemItem* item = ItemIn(slot);
    if (IsArmour(item) && item->InflictRemoves == kArmourInflicts && InSet(item->ConditionSetEntry(conditionId))) return true;
  }
  return false;
}

void TLcfgPlayerItem::ApplyArmourConditions() {
  for (int32_t slot = esShield; slot < kEquipmentSlots; ++slot) InflictArmourConditions(ItemIn(slot));
}

// --- Class and battle commands ------------------------------------------------------------

int32_t TLcfgPlayerItem::Parameter(int32_t which) const {
  switch (which) {
    case 0: return MaxHp();
    case 1: return MaxSp();
    case 2: return Attack();
    case 3: return Defence();
    case 4: return Spirit();
    default: return Agility();
  }
}

// Snapshots skills, HP, SP, level and the six parameters, then takes the class's flags, animation
// and commands, with CustomCommands set so the copy is used. A real class change empties every
// slot into the inventory and forgets all skills. The hero then drops to level 1 and climbs back
// unless resetLevel is set. skillMode 0 keeps only the old skills, and skillMode 2 adds them back
// to whatever the class taught.
void TLcfgPlayerItem::ChangeClass(int32_t classId, bool resetLevel, bool show, int32_t statMode, int32_t skillMode) {
  if (classId > 0) World().dataBase.Classes.ById(classId);  // a missing class raises its message
  // Negative ids become 0, no class, so Growth uses the hero's own curves.
  if (classId < 0) classId = 0;
  std::vector<int32_t> oldSkills;
  for (int32_t i = 0; i < KnownSkillCount(); ++i) oldSkills.push_back(SkillAt(i));
  const int32_t oldHp = Hp, oldSp = Sp, oldLevel = Level;
  std::array<int32_t, kCurveParameters> remembered{};
  for (int32_t which = 0; which < kCurveParameters; ++which) remembered[static_cast<size_t>(which)] = Parameter(which);
  // This compares effective classes. For example, override -1 with database class 3 and classId 3
  // is not a change, though ClassOverride becomes 3.
  const bool changed = ClassId() != classId;
  ClassOverride = classId;
  const TLcfGrowth& growth = Growth();
  TwoWeapons = growth.TwoWeapons;
  LockEquipment = growth.LockEquipment;
  AutoBattle = growth.AutoBattle;
  MightyGuard = growth.MightyGuard;
  BattlerAnimation = growth.BattlerAnimation;
  BattleCommands = growth.BattleCommands;
  CustomCommands = 1;
  if (changed) {
    for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) PutIntoSlot(slot, 0);
    Skills.Resize(0);
    SkillCount = 0;
  }
  // Level can be at most 99, so the target is at most 1 and its threshold is 0. All experience
  // goes and Level returns to 1.
  LevelDown(kMaxHeroLevel - 1);
  const bool learns = skillMode > 0 && changed;
  if (!resetLevel) {
    classJustChanged_ = changed;
    // Messages show only when skills are being learnt. The level-up line is posted with them.
    LevelUp(oldLevel - 1, show && learns);
    classJustChanged_ = false;
  } else if (learns) {
    LearnUpTo(0, 1, show);
  }
  if (skillMode == 0) {
    Skills.Resize(0);
    SkillCount = 0;
  }
  if (skillMode == 0 || skillMode == 2) {
    for (int32_t id : oldSkills) LearnSkill(id);
  }
  AdjustBonuses(statMode, remembered);
  // HP is kept at 1 or more after a class change.
  Hp = std::clamp(oldHp, 1, MaxHp());
  Sp = std::clamp(oldSp, 0, MaxSp());
}

// Mode 0 shifts each bonus by the gap between the remembered and current parameter. For example,
// attack remembered at 50 and now 40 with bonus 5 gives 15. Mode 1 aims at half the remembered
// value. Mode 2 sets curve plus bonus to the level-1 curve value, mode 3 zeroes the bonuses, and
// any other mode leaves them alone.
void TLcfgPlayerItem::AdjustBonuses(int32_t statMode, const std::array<int32_t, 6>& remembered) {
  for (int32_t which = 0; which < kCurveParameters; ++which) {
    const int32_t limit = which == 0 ? kMaxHpBonus : kMaxOtherBonus;
    int32_t& bonus = Bonus(which);
    const int32_t wanted = remembered[static_cast<size_t>(which)];
    switch (statMode) {
      case 0: bonus = ClampTo(int64_t{bonus} + wanted - Parameter(which), -limit, limit); break;
      case 1: bonus = ClampTo(int64_t{bonus} + wanted / 2 - Parameter(which), -limit, limit); break;
      case 2:
        bonus = ClampTo(int64_t{Growth().CurveValue(which, 1)} - Growth().CurveValue(which, Level), -limit, limit);
        break;
      case 3: bonus = 0; break;
      default: break;
    }
  }
}

// Outside battle-command positions 0 to 5 the result is -1. The hero's own list is used only when
// CustomCommands is set.
int32_t TLcfgPlayerItem::BattleCommand(int32_t position) const {
  if (position < 0 || position >= kCommandPositions) return -1;
  return CustomCommands ? BattleCommands[static_cast<size_t>(position)] : Record().BattleCommands[static_cast<size_t>(position)];
}

void TLcfgPlayerItem::EditCommand(int32_t command, bool add) {
  // Command ids above the database's command count are ignored.
  if (command > World().dataBase.BattleSystem.Commands.Count()) return;
  // The record's commands are copied before the first edit, so editing starts from what the hero
  // showed.
  if (!CustomCommands) {
    BattleCommands = Record().BattleCommands;
    CustomCommands = 1;
  }
  auto at = [this](int32_t i) -> int32_t& { return BattleCommands[static_cast<size_t>(i)]; };
  if (add) {
    // Stops at the first position already holding the command, or at the first one below 1,
    // writing it there and putting 0 after it. For example, [1,2,0,-1,...] adding 5 gives
    // [1,2,5,0,-1,...]. A full list is left unchanged.
    for (int32_t i = 0; i < kCommandPositions; ++i) {
      if (at(i) == command) return;
      if (at(i) >= 1) continue;
      at(i) = command;
      if (i + 1 < kCommandPositions) at(i + 1) = 0;
      return;
    }
    return;
  }
  // Removing 0 sets every position to -1 and then the first to 0.
  if (command == 0) {
    for (int32_t i = 0; i < kCommandPositions; ++i) at(i) = -1;
    at(0) = 0;
    return;
  }
  // Only the first match is taken out, and the later positions move left by one.
  for (int32_t i = 0; i < kCommandPositions; ++i) {
    if (at(i) != command) continue;
    for (int32_t j = i; j < kCommandPositions; ++j) at(j) = BattleCommands[static_cast<size_t>(j + 1)];
    return;
  }
}

// --- Battler parameters -------------------------------------------------------------------

int32_t TLcfgPlayerItem::EquipmentSum(int32_t TLcfItemItem::*value) const {
  int64_t sum = 0;
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    if (const TLcfItemItem* item = ItemIn(slot)) sum += item->*value;
  }
  return ClampTo(sum, -kMaxEffectiveSum, kMaxEffectiveSum);
}

int32_t TLcfgPlayerItem::MaxHp() const { return ClampTo(int64_t{CurveValue(0)} + MaxHpBonus, 1, kMaxHpLimit); }

int32_t TLcfgPlayerItem::MaxSp() const { return ClampTo(int64_t{CurveValue(1)} + MaxSpBonus, 0, kMaxSpLimit); }

// A strike with one hand counts that hand's weapon (and armour held in the other).
int32_t TLcfgPlayerItem::BaseAttack() const {
  // While a hand is striking, only that hand's sum counts; otherwise every slot counts. AttackMod
  // is left out here and added in HandAttack.
  const int64_t equipment = StrikingHand >= 0 ? HandSum(StrikingHand, &TLcfItemItem::Attack) : EquipmentSum(&TLcfItemItem::Attack);
  return ClampTo(int64_t{CurveValue(2)} + AttackBonus + equipment, 1, kMaxBaseParameter);
}

// A single-slot span for a striking hand, both hand slots otherwise. The array is static so the
// returned span stays valid.
std::span<const int32_t> TLcfgPlayerItem::StrikingSlots() const {
  static constexpr int32_t kHands[] = {esWeapon, esShield};
  if (StrikingHand == esWeapon) return std::span(kHands).first(1);
  if (StrikingHand == esShield) return std::span(kHands).last(1);
  return kHands;
}

int32_t TLcfgPlayerItem::BaseDefence() const {
  return ClampTo(int64_t{CurveValue(3)} + DefenceMod + DefenceBonus + EquipmentSum(&TLcfItemItem::Defence), 1,
                 kMaxBaseParameter);
}

int32_t TLcfgPlayerItem::BaseSpirit() const {
  return ClampTo(int64_t{CurveValue(4)} + SpiritMod + SpiritBonus + EquipmentSum(&TLcfItemItem::Spirit), 1,
                 kMaxBaseParameter);
}

int32_t TLcfgPlayerItem::BaseAgility() const {
  const int64_t equipment =
      StrikingHand >= 0 ? HandSum(StrikingHand, &TLcfItemItem::Agility) : EquipmentSum(&TLcfItemItem::Agility);
  return ClampTo(int64_t{CurveValue(5)} + AgilityBonus + equipment, 1, kMaxBaseParameter);
}

// The body's slots, the weapon in the hand, and the other hand only when it holds armour.
int64_t TLcfgPlayerItem::HandSum(int32_t hand, int32_t TLcfItemItem::*value) const {
  // Any hand other than esShield is taken as the weapon hand. The other hand is added only when it
  // holds armour, so a second weapon never counts.
  int64_t sum = 0;
  for (int32_t slot = esArmour; slot < kEquipmentSlots; ++slot) {
    if (const TLcfItemItem* item = ItemIn(slot)) sum += item->*value;
  }
  const int32_t inHand = hand == esShield ? esShield : esWeapon;
  const int32_t otherHand = inHand == esWeapon ? esShield : esWeapon;
  if (const TLcfItemItem* weapon = WeaponIn(inHand)) sum += weapon->*value;
  const TLcfItemItem* other = ItemIn(otherHand);
  if (IsArmour(other)) sum += other->*value;
  return std::clamp<int64_t>(sum, -kMaxEffectiveSum, kMaxEffectiveSum);
}

int32_t TLcfgPlayerItem::HandAttack(int32_t hand) const {
  const int64_t attack = int64_t{CurveValue(2)} + AttackBonus + AttackMod + HandSum(hand, &TLcfItemItem::Attack);
  // Clamped to 1 to 9999 both before and after HalveOrDouble, a wider range than
  // kMaxBaseParameter.
  return std::clamp(HalveOrDouble(ClampTo(attack, 1, 9999), &TLcfStatusItem::AffectsAttack), 1, 9999);
}

int32_t TLcfgPlayerItem::HandAgility(int32_t hand) const {
  return ClampTo(int64_t{CurveValue(5)} + AgilityBonus + AgilityMod + HandSum(hand, &TLcfItemItem::Agility), 1,
                 kMaxBaseParameter);
}

// Starts from the growth rank, or 2 if it has none, adds one at most once when any worn armour has
// the attribute, and clamps the result to 0 to 4.
int32_t TLcfgPlayerItem::AttributeRank(int32_t attributeId) const {
  int32_t rank = Growth().AttributeRank(attributeId).value_or(2);
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const TLcfItemItem* item = ItemIn(slot);
    if (IsArmour(item) && InSet(item->AttributeSetEntry(attributeId))) {
      ++rank;
      break;
    }
  }
  return std::clamp(rank, 0, 4);
}

int32_t TLcfgPlayerItem::ConditionRank(int32_t conditionId) const { return Growth().ConditionRank(conditionId).value_or(2); }

bool TLcfgPlayerItem::WeaponHasAttribute(int32_t attributeId) const {
  for (int32_t slot : StrikingSlots()) {
    const TLcfItemItem* weapon = WeaponIn(slot);
    if (weapon && InSet(weapon->AttributeSetEntry(attributeId))) return true;
  }
  return false;
}

// The best chance among striking weapons that carry the condition; 0 if none do.
int32_t TLcfgPlayerItem::WeaponConditionChance(int32_t conditionId) const {
  int32_t chance = 0;
  for (int32_t slot : StrikingSlots()) {
    const TLcfItemItem* weapon = WeaponIn(slot);
    if (weapon && InSet(weapon->ConditionSetEntry(conditionId))) chance = std::max(chance, weapon->ConditionChance);
  }
  return chance;
}

bool TLcfgPlayerItem::WeaponRemovesConditions() const {
  for (int32_t slot : StrikingSlots()) {
    const TLcfItemItem* weapon = WeaponIn(slot);
    if (weapon && weapon->InflictRemoves != 0) return true;
  }
  return false;
}

// Only armour with InflictRemoves of 0 counts here, the opposite of the armour that puts
// conditions on.
int32_t TLcfgPlayerItem::ArmourProtection(int32_t conditionId) const {
  int32_t chance = 0;
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const TLcfItemItem* item = ItemIn(slot);
    if (IsArmour(item) && item->InflictRemoves == 0 && InSet(item->ConditionSetEntry(conditionId))) {
      chance = std::max(chance, item->ConditionChance);
    }
  }
  return chance;
}

// Weapon bonuses plus 100 divided by the hero's chance when critical hits are enabled, using
// integer division. For example, a chance of 30 gives 3.
int32_t TLcfgPlayerItem::CriticalChance() const {
  int32_t bonus = 0;
  for (int32_t slot : StrikingSlots()) {
    if (const TLcfItemItem* weapon = WeaponIn(slot)) bonus += weapon->CriticalBonus;
  }
  const TLcfPlayerItem& hero = Record();
  return bonus + (hero.CriticalEnabled != 0 && hero.CriticalChance > 0 ? 100 / hero.CriticalChance : 0);
}

// The hand that strikes now, else the one the hero's motion last chose.
const TLcfItemItem* TLcfgPlayerItem::HandWeapon() const {
  if (StrikingHand == esWeapon || StrikingHand == esShield) return WeaponIn(StrikingHand);
  // Hand 1 selects the shield slot; any other value selects the weapon slot.
  return WeaponIn(Hand == 1 ? esShield : esWeapon);
}

int32_t TLcfgPlayerItem::HitRate() const {
  const TLcfItemItem* weapon = HandWeapon();
  // With no weapon in the hand the hit rate is 90.
  return weapon ? weapon->HitRate : 90;
}

bool TLcfgPlayerItem::AnyWeapon(uint8_t TLcfItemItem::*flag) const {
  for (int32_t slot : StrikingSlots()) {
    const TLcfItemItem* weapon = WeaponIn(slot);
    if (weapon && weapon->*flag != 0) return true;
  }
  return false;
}

bool TLcfgPlayerItem::AnyArmour(uint8_t TLcfItemItem::*flag) const {
  for (int32_t slot = 0; slot < kEquipmentSlots; ++slot) {
    const TLcfItemItem* item = ItemIn(slot);
    if (IsArmour(item) && item->*flag != 0) return true;
  }
  return false;
}

bool TLcfgPlayerItem::HasFirstStrike() const { return AnyWeapon(&TLcfItemItem::FirstStrike); }

// Attacking twice and ignoring evasion read only the current hand's weapon, while first strike and
// attack-all look at every striking slot.
bool TLcfgPlayerItem::AttacksTwice() const {
  const TLcfItemItem* weapon = HandWeapon();
  return weapon && weapon->AttackTwice != 0;
}

bool TLcfgPlayerItem::AttacksAll() const { return AnyWeapon(&TLcfItemItem::AttackAll); }

bool TLcfgPlayerItem::IgnoresEvasion() const {
  const TLcfItemItem* weapon = HandWeapon();
  return weapon && weapon->IgnoreEvasion != 0;
}

bool TLcfgPlayerItem::PreventsCritical() const { return AnyArmour(&TLcfItemItem::PreventCritical); }
bool TLcfgPlayerItem::RaisesEvasion() const { return AnyArmour(&TLcfItemItem::RaiseEvasion); }
bool TLcfgPlayerItem::HalvesSpCost() const { return AnyArmour(&TLcfItemItem::HalfSpCost); }
bool TLcfgPlayerItem::NoTerrainDamage() const { return AnyArmour(&TLcfItemItem::NoTerrainDamage); }

int32_t TLcfgPlayerItem::WeaponSpCost() const {
  const TLcfItemItem* weapon = HandWeapon();
  return weapon ? weapon->SpCost : 0;
}

// Medicine skips the hero and class permission check, and the party has the final say in every
// case.
bool TLcfgPlayerItem::CanUseItem(int32_t itemId) const {
  const TLcfItemItem* item = World().dataBase.Items.Find(itemId);
  if (!item || !World().party) return false;
  if (item->Kind != TItemKind::Medicine && !ItemPermittedForHero(World().dataBase, *item, Index, ClassId())) return false;
  return World().party->CanUseItem(itemId);
}

// --- The list -----------------------------------------------------------------------------

TLcfgPlayer::TLcfgPlayer(const TUnitWorld& world) : world_(world) {
  SetMaxCount(TLctDataBase::kMaxTableElements);
  Reset();
}

// Makes one item per database hero by its index. Attach comes first because Reset reads the
// world's database.
void TLcfgPlayer::Reset() {
  Clear();
  const TLcfPlayer& heroes = world_.dataBase.Heroes;
  for (int32_t i = 0; i < heroes.Count(); ++i) {
    TLcfgPlayerItem& hero = GetOrCreate(heroes.ItemAt(i)->Index);
    hero.Attach(&world_);
    hero.Reset();
  }
}

// A save read as saved is only attached, with no checks. Otherwise heroes missing from the
// database are collected and removed after the loop, so ItemAt positions stay valid while
// iterating. The others are normalised, and database heroes with no saved entry are created fresh.
void TLcfgPlayer::LoadFromStream(TStream& stream) {
  TCatalog::LoadFromStream(stream);
  if (AsSaved) {
    for (int32_t i = 0; i < Count(); ++i) ItemAt(i)->Attach(&world_);
    return;
  }
  std::vector<int32_t> strangers;
  for (int32_t i = 0; i < Count(); ++i) {
    TLcfgPlayerItem* hero = ItemAt(i);
    hero->Attach(&world_);
    if (!world_.dataBase.Heroes.Find(hero->Index)) strangers.push_back(hero->Index);
    else hero->NormaliseLoaded();
  }
  for (int32_t id : strangers) Remove(id);
  const TLcfPlayer& heroes = world_.dataBase.Heroes;
  for (int32_t i = 0; i < heroes.Count(); ++i) {
    const int32_t id = heroes.ItemAt(i)->Index;
    if (Find(id)) continue;
    TLcfgPlayerItem& hero = GetOrCreate(id);
    hero.Attach(&world_);
    hero.Reset();
  }
}

// Throws EGameError instead of returning null when the hero id is absent. HeroAt below does the
// same for a position.
TLcfgPlayerItem& TLcfgPlayer::Hero(int32_t heroId) const {
  TLcfgPlayerItem* hero = Find(heroId);
  if (!hero) throw EGameError(kMissingHeroMessage);
  return *hero;
}

TLcfgPlayerItem& TLcfgPlayer::HeroAt(int32_t position) const {
  TLcfgPlayerItem* hero = ItemAt(position);
  if (!hero) throw EGameError(kMissingHeroMessage);
  return *hero;
}
