#pragma once
// The heroes as the game changes them: one TLcfgPlayerItem per database hero, in the
// party or not, holding what the game changed over the hero's database record (names,
// graphics, level and experience, bonuses, skills, equipment, class, battle commands,
// HP, SP and conditions). The list is one record of the save file.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "files/LD_Fields.h"
#include "files/LD_Hero.h"
#include "party/LGD_UnitItem.h"

// The name or title that means "the database's".
inline constexpr char kDataBaseText[] = "\001";
inline constexpr int32_t kMaxExperience = 9999999;
inline constexpr int32_t kMaxHeroLevel = 99;

// A sprite: the character sheet, the cell on it and whether it is drawn half transparent.
struct THeroSprite {
  std::string file;
  int32_t index = 0;
  bool transparent = false;
};

struct THeroFace {
  std::string file;
  int32_t index = 0;
};

// Equipment slots.
enum TEquipSlot : int32_t { esWeapon = 0, esShield = 1, esArmour = 2, esHelmet = 3, esAccessory = 4 };

class TLcfgPlayerItem : public TTableRecord<TLcfgPlayerItem, TLcfgUnitItem> {
 public:
  explicit TLcfgPlayerItem(int32_t index = 0) : TTableRecord(index) { Clear(); }
  static const TFieldTable<TLcfgPlayerItem>& Fields();
  // The writer's defaults (what a chunk left out of a save means).
  void Clear() override;
  // A new game's hero, from the database record.
  void Reset();
  // The saved values brought within their limits.
  void NormaliseLoaded();

  // The database record, or an empty one for a hero the database lacks.
  const TLcfPlayerItem& Record() const;
  // The class record when the hero has a class the database holds, else the hero record.
  const TLcfGrowth& Growth() const;
  int32_t ClassId() const;

  // --- Names and graphics.
  std::string GetName() const override;
  void SetName(const std::string& name);
  std::string GetTitle() const;
  void SetTitle(const std::string& title);
  THeroSprite GetSprite() const;
  void SetSprite(const std::string& file, int32_t index, bool transparent);
  THeroFace GetFace() const;
  void SetFace(const std::string& file, int32_t index);

  // --- Levels and experience.
  int32_t ExpForLevel(int32_t level) const;
  int32_t MaxLevel() const;
  void GainExp(int32_t amount, bool show);
  void LoseExp(int32_t amount);
  void LevelUp(int32_t n, bool show);
  void LevelDown(int32_t n);
  // Parameter 0 max HP, 1 max SP, 2 attack, 3 defence, 4 spirit, 5 agility.
  void RaiseParameter(int32_t which, int32_t amount);
  int32_t CurveValue(int32_t parameter) const { return Growth().CurveValue(parameter, Level); }

  // --- Skills, ascending ids of skills the database holds.
  bool LearnSkill(int32_t skillId);
  void ForgetSkill(int32_t skillId);
  bool KnowsSkill(int32_t skillId) const;
  int32_t SkillAt(int32_t position) const;
  int32_t KnownSkillCount() const { return static_cast<int32_t>(Skills.ClampCount<uint16_t>(SkillCount)); }

  // --- Equipment.
  bool CanEquip(int32_t slot, int32_t itemId) const;
  void Equip(int32_t slot, int32_t itemId);
  void Unequip(int32_t slot) { Equip(slot, 0); }
  int32_t EquippedAt(int32_t slot) const;
  bool IsEquipped(int32_t itemId) const;
  int32_t EquipCandidateCount(int32_t slot) const;
  int32_t EquipCandidate(int32_t slot, int32_t n) const;

  // --- Class and battle commands.
  void ChangeClass(int32_t classId, bool resetLevel, bool show, int32_t statMode, int32_t skillMode);
  int32_t BattleCommand(int32_t position) const;
  void EditCommand(int32_t command, bool add);

  // --- Battler parameters.
  int32_t MaxHp() const override;
  int32_t MaxSp() const override;
  int32_t BaseAttack() const override;
  int32_t BaseDefence() const override;
  int32_t BaseSpirit() const override;
  int32_t BaseAgility() const override;
  // Attack and agility when striking with one hand (slot 0 or 1): the other hand's value
  // counts only when it holds a shield.
  int32_t HandAttack(int32_t hand) const;
  int32_t HandAgility(int32_t hand) const;
  int32_t AttributeRank(int32_t attributeId) const override;
  int32_t ConditionRank(int32_t conditionId) const override;
  bool WeaponHasAttribute(int32_t attributeId) const override;
  int32_t WeaponConditionChance(int32_t conditionId) const override;
  bool WeaponRemovesConditions() const override;
  int32_t ArmourProtection(int32_t conditionId) const override;
  int32_t CriticalChance() const override;
  int32_t HitRate() const override;
  bool HasMightyGuard() const override { return MightyGuard != 0; }
  bool HasFirstStrike() const override;
  bool AttacksTwice() const override;
  bool AttacksAll() const override;
  bool IgnoresEvasion() const override;
  bool PreventsCritical() const override;
  bool RaisesEvasion() const override;
  bool HalvesSpCost() const override;
  bool NoTerrainDamage() const override;
  int32_t WeaponSpCost() const override;
  bool IsHero() const override { return true; }
  bool CanUseItem(int32_t itemId) const override;

  // --- Saved fields (chunk ids in the comments; HP, SP, conditions, class and row are
  // the battler's).
  std::string NameOverride;      // 1
  std::string TitleOverride;     // 2
  std::string SpriteFile;        // 11
  int32_t SpriteIndex = 0;       // 12
  int32_t SpriteFlags = 0;       // 13: 3 half transparent
  std::string FaceFile;          // 21
  int32_t FaceIndex = 0;         // 22
  int32_t Level = 1;             // 31
  int32_t Experience = 0;        // 32
  int32_t MaxHpBonus = 0;        // 33
  int32_t MaxSpBonus = 0;        // 34
  int32_t AttackBonus = 0;       // 41
  int32_t DefenceBonus = 0;      // 42
  int32_t SpiritBonus = 0;       // 43
  int32_t AgilityBonus = 0;      // 44
  int32_t SkillCount = 0;        // 51
  TBlockData Skills;             // 52: 16-bit ids
  std::array<uint16_t, kEquipmentSlots> Equipment{};  // 61
  TBattleCommandIds BattleCommands{};                 // 80
  uint8_t CustomCommands = 0;    // 83
  uint8_t TwoWeapons = 0;        // 92
  uint8_t LockEquipment = 0;     // 93
  uint8_t AutoBattle = 0;        // 94
  uint8_t MightyGuard = 0;       // 95
  int32_t BattlerAnimation = 0;  // 96

  // --- Battle only, never saved.
  // The hand a strike is made with (0 first, 1 second): its weapon alone counts for the
  // attack, agility, hit rate, critical chance, attributes and conditions. -1 both.
  int32_t StrikingHand = -1;
  int32_t LastCommand = 0;   // the battle command last chosen in the command window
  int32_t ComboCommand = 0;  // the command the combo event command named, 0 none
  int32_t ComboCount = 1;    // strikes a combo multiplies by

  // --- Battle presentation, never saved: the pose and motion state the battle's hero
  // motion and drawing keep (src/battle/LGD_HeroMotion.h). The renderer of the pose
  // animation belongs to the battle's drawing, which keeps one per hero.
  static constexpr int32_t kMaxProjectiles = 8;
  static constexpr int32_t kTrailLength = 3;
  int32_t PoseFrame = 0;         // 0, 1 or 2: the frame of the three-frame strip
  int32_t StrikeIndex = 0;       // strikes of the current sequence finished
  int32_t StrikesApplied = 0;    // strikes of the current sequence landed
  int32_t ProjectileFrames = 0;  // motion-counter units a projectile flies
  std::array<int32_t, kMaxProjectiles> ProjectileX{};
  std::array<int32_t, kMaxProjectiles> ProjectileY{};
  std::array<int32_t, kTrailLength> TrailX{};  // earlier positions, newest first
  std::array<int32_t, kTrailLength> TrailY{};
  int32_t Movement = 0;     // 0 none, 1 step, 2 jump, 3 to the target
  int32_t AfterImage = 0;   // 1 after-images while moving
  int32_t Attacks = 0;
  uint8_t Ranged = 0;
  int32_t RangedTrajectory = 0;  // 0 straight, 1 there and back
  int32_t RangedTarget = 0;      // 0 the target, 1 the troop's centre, 2 each member, 3 in turn
  int32_t RangedSpeed = 0;
  int32_t Hand = 0;              // 0 first, 1 second
  int32_t PoseAnimationId = 0;   // the pose's battle animation, 0 none
  int32_t PoseAnimCounter = 0;
  int32_t PoseAnimMotion = -1;   // the Motion the pose animation was set up for
  uint8_t PoseAnimMirrored = 0;
  int32_t StrikeTotal = 0;
  // Every presentation field above to its rest (the combo stays).
  void ResetPresentation();
  // The conditions its armour puts on it (the battle-only ones too while a battle is on):
  // after a full recovery, and when a battle starts.
  void ApplyArmourConditions() override;

 protected:
  bool ArmourKeepsCondition(int32_t conditionId) const override;

 private:
  const TLcfItemItem* ItemIn(int32_t slot) const;
  const TLcfItemItem* WeaponIn(int32_t slot) const;
  // The weapon of the hand in use: the striking hand, else the hand the hero's motion
  // last chose (`Hand`). Its flags and SP cost are the hero's.
  const TLcfItemItem* HandWeapon() const;
  // The weapon slots that count now: both hands, or the striking one.
  std::span<const int32_t> StrikingSlots() const;
  bool IsArmour(const TLcfItemItem* item) const;
  int32_t EquipmentSum(int32_t TLcfItemItem::*value) const;
  int64_t HandSum(int32_t hand, int32_t TLcfItemItem::*value) const;
  bool AnyArmour(uint8_t TLcfItemItem::*flag) const;
  bool AnyWeapon(uint8_t TLcfItemItem::*flag) const;
  bool SlotFits(int32_t slot, const TLcfItemItem& item) const;
  // Puts the armour's own conditions on the hero (armour whose conditions are inflicted).
  void InflictArmourConditions(const TLcfItemItem* item);
  void RemoveArmourConditions(const TLcfItemItem* item);
  void PutIntoSlot(int32_t slot, int32_t itemId);
  void LearnUpTo(int32_t fromLevel, int32_t toLevel, bool show);
  void AdjustBonuses(int32_t statMode, const std::array<int32_t, 6>& remembered);
  int32_t Parameter(int32_t which) const;
  int32_t& Bonus(int32_t which);

  bool classJustChanged_ = false;
};

class TLcfgPlayer : public TCatalogOf<TLcfgPlayerItem> {
 public:
  // The world must outlive the list.
  explicit TLcfgPlayer(const TUnitWorld& world);

  // One reset hero per database hero.
  void Reset();
  // The saved heroes; heroes the database lacks are dropped, missing ones made reset.
  void LoadFromStream(TStream& stream) override;

  // Raise "Event script referenced a hero that does not exist." when there is none.
  TLcfgPlayerItem& Hero(int32_t heroId) const;
  TLcfgPlayerItem& HeroAt(int32_t position) const;
  const TUnitWorld& World() const { return world_; }

  // Heroes are read exactly as the file has them, for looking into a save without its
  // game's database (which would drop or clamp what it does not know).
  bool AsSaved = false;

 private:
  const TUnitWorld& world_;
};
