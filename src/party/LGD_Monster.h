#pragma once
// The troop of the current battle: one TLcfgMonsterItem per member of the monster group,
// made when a battle starts and dropped with it (monsters are never saved). A monster is
// a battler whose parameters are its database record's; this adds the troop's set-up and
// places, the monster's choice of action, transformation and rewards, and the counters
// of its blink, collapse and vanish effects (the battle scene draws them).

#include <cstdint>
#include <functional>
#include <string>

#include "files/LD_Monster.h"
#include "graphics/VesperSheet.h"
#include "party/LGD_UnitItem.h"


struct TMonsterPlace {
  int32_t x = 0;
  int32_t y = 0;
};

// What the troop needs beyond the battlers' world; each part may be left empty.
struct TMonsterServices {
  // Loads the monster's picture from the monster folder with the hue applied, mirrored
  // or not; empty: monsters have no pictures (tests, no graphics).
  std::function<void(TVesperSheet& sheet, const std::string& file, int32_t hue, bool mirrored)> loadPicture;
  // The automatic layout's place of a monster of the given picture size, its index among
  // the present monsters and their count; empty: the troop's own places.
  std::function<TMonsterPlace(int32_t width, int32_t height, int32_t index, int32_t count)> autoPlace;
};

class TLcfgMonsterItem : public TLcfgUnitItem {
 public:
  static constexpr int32_t kBlinkFrames = 20;
  static constexpr int32_t kCollapseFrames = 36;
  static constexpr int32_t kVanishFrames = 20;

  explicit TLcfgMonsterItem(int32_t index = 0) : TLcfgUnitItem(index) {}
  // Monsters are never saved: no chunks.
  void DescribeField(int32_t, TCatalogVarData&, bool) override {}

  // The database record, or an empty one for a monster the database lacks.
  const TLcfMonsterItem& Record() const;
  // Its state at the start of a battle: full HP and SP of the record.
  void Start(int32_t monsterId);
  void Transform(int32_t monsterId);
  // One frame of its effects' counters.
  void StepFrame();

  std::string GetName() const override { return Record().Name; }
  // At least 1: a record of 0 maximum HP would make every monster start dead.
  int32_t MaxHp() const override;
  int32_t MaxSp() const override { return Record().MaxSp; }
  int32_t BaseAttack() const override { return Record().Attack; }
  int32_t BaseDefence() const override { return Record().Defence; }
  int32_t BaseSpirit() const override { return Record().Spirit; }
  int32_t BaseAgility() const override { return Record().Agility; }
  int32_t AttributeRank(int32_t attributeId) const override { return Record().AttributeRank(attributeId).value_or(2); }
  int32_t ConditionRank(int32_t conditionId) const override { return Record().ConditionRank(conditionId).value_or(2); }
  int32_t CriticalChance() const override;
  int32_t HitRate() const override { return Record().MissesOften ? 70 : 90; }
  bool IsHero() const override { return false; }
  void ChooseAction() override;

  // Rewards.
  int32_t Exp() const { return Record().Experience; }
  int32_t Gold() const { return Record().Gold; }
  int32_t DropItem() const { return Record().DropItemId; }
  int32_t DropChance() const { return Record().DropChance; }

  int32_t MonsterId = 0;
  TVesperSheet Picture;
  TVesperSheet MirroredPicture;
  int32_t BlinkFrames = 0;
  int32_t CollapseFrames = 0;
  int32_t VanishFrames = 0;

 private:
  friend class TLcfgMonster;
  void LoadPictures();
  int32_t Weight(const TLcfMonsterActItem& act) const;
  bool HasSkillTarget(const TLcfMonsterActItem& act) const;
  void Apply(const TLcfMonsterActItem& act);
  void AimAtRandomHero();

  const TMonsterServices* services_ = nullptr;
  const class TLcfgMonster* troop_ = nullptr;
};

class TLcfgMonster : public TCatalogOf<TLcfgMonsterItem> {
 public:
  // Both must outlive the troop.
  TLcfgMonster(const TUnitWorld& world, const TMonsterServices& services) : world_(world), services_(services) {}

  // Makes the troop of the monster group; may turn `condition` into another (see the
  // rules in the source). Raises the missing group's message.
  void SetUpTroop(int32_t troopId, TBattleCondition& condition, bool firstStrike);
  // Raises "Event script referenced a monster that does not exist." when there is none.
  TLcfgMonsterItem& MonsterAt(int32_t position) const;
  int32_t AliveCount() const;
  int32_t AverageAgility() const;
  void ResetTurns();
  void StepFrame();

  const TUnitWorld& World() const { return world_; }
  int32_t TroopId = 0;

 private:
  void Place(TLcfgMonsterItem& monster, const TLcfMonGroupMonsterItem& member, int32_t index, int32_t count,
             bool automatic, TBattleCondition condition);

  const TUnitWorld& world_;
  const TMonsterServices& services_;
};
