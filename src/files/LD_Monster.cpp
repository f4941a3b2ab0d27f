/*
 * Builds the field tables for the monster, monster group, terrain, attribute and condition
 * records. Each Fields function lists the record's members as rows, tying a member to a numeric id
 * and a name, and keeps the table in a function-local static built on the first call. Nested rows
 * hold sub-records: monster actions, group members, battle event pages with their triggers, and
 * the step sound. The battle event page adds two custom rows for its script. Each table is
 * followed by an explicit instantiation of TTableRecord for that record.
 */
#include "files/LD_Monster.h"
#include "files/LD_TableRecordMembers.h"

// The defaults differ by row. The id-valued rows (skill, transformation and the three switches)
// default to 1, Rating to 50, and Kind, BasicAction and ConditionKind give none. Kind is read as a
// raw byte into the TMonsterActKind enum.
const TFieldTable<TLcfMonsterActItem>& TLcfMonsterActItem::Fields() {
  using R = TLcfMonsterActItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::RawByte<&R::Kind>(1, "Kind"),
      F::RawByte<&R::BasicAction>(2, "BasicAction"),
      F::Integer<&R::SkillId>(3, "SkillId", 1),
      F::Integer<&R::TransformInto>(4, "TransformInto", 1),
      F::RawByte<&R::ConditionKind>(5, "ConditionKind"),
      F::Integer<&R::ConditionA>(6, "ConditionA", 0),
      F::Integer<&R::ConditionB>(7, "ConditionB", 0),
      F::Integer<&R::ConditionSwitchId>(8, "ConditionSwitchId", 1),
      F::Flag<&R::SwitchOn>(9, "SwitchOn", 0),
      F::Integer<&R::SwitchOnId>(10, "SwitchOnId", 1),
      F::Flag<&R::SwitchOff>(11, "SwitchOff", 0),
      F::Integer<&R::SwitchOffId>(12, "SwitchOffId", 1),
      F::Integer<&R::Rating>(13, "Rating", 50),
  });
  return table;
}
// Explicit instantiation: the TTableRecord members for this record are compiled here, in the file
// that includes LD_TableRecordMembers.h.
template class TTableRecord<TLcfMonsterActItem>;

const TFieldTable<TLcfMonsterItem>& TLcfMonsterItem::Fields() {
  using R = TLcfMonsterItem;
  using F = TFieldRows<R>;
  // JoinRows merges the listed rows with those from RankRows, which serves the TLcfRanks base that
  // TLcfMonsterItem also derives from; 31 is handed to RankRows. The listed ids are 1 to 14, 21,
  // 22, 26, 28 and 42.
  static const TFieldTable<R> table(JoinRows<R>(
      {
          F::Text<&R::Name>(1, "Name"),
          F::Text<&R::GraphicFile>(2, "GraphicFile"),
          F::Integer<&R::Hue>(3, "Hue", 0),
          F::Integer<&R::MaxHp>(4, "MaxHp", 10),
          F::Integer<&R::MaxSp>(5, "MaxSp", 10),
          F::Integer<&R::Attack>(6, "Attack", 10),
          F::Integer<&R::Defence>(7, "Defence", 10),
          F::Integer<&R::Spirit>(8, "Spirit", 10),
          F::Integer<&R::Agility>(9, "Agility", 10),
          F::Flag<&R::Transparent>(10, "Transparent", 0),
          F::Integer<&R::Experience>(11, "Experience", 0),
          F::Integer<&R::Gold>(12, "Gold", 0),
          F::Integer<&R::DropItemId>(13, "DropItemId", 0),
          F::Integer<&R::DropChance>(14, "DropChance", 100),
          F::Flag<&R::CriticalEnabled>(21, "CriticalEnabled", 0),
          F::Integer<&R::CriticalChance>(22, "CriticalChance", 30),
          F::Flag<&R::MissesOften>(26, "MissesOften", 0),
          F::Flag<&R::Flying>(28, "Flying", 0),
          F::Nested<&R::Actions>(42, "Actions"),
      },
      RankRows<R>(31)));
  return table;
}
template class TTableRecord<TLcfMonsterItem>;

const TFieldTable<TLcfMonGroupMonsterItem>& TLcfMonGroupMonsterItem::Fields() {
  using R = TLcfMonGroupMonsterItem;
  using F = TFieldRows<R>;
  // The member's place in the group is its record index, which has no row of its own here.
  static const TFieldTable<R> table({
      F::Integer<&R::MonsterId>(1, "MonsterId", 1),
      F::Integer<&R::X>(2, "X", 0),
      F::Integer<&R::Y>(3, "Y", 0),
      F::Flag<&R::Hidden>(4, "Hidden", 0),
  });
  return table;
}
template class TTableRecord<TLcfMonGroupMonsterItem>;

const TFieldTable<TLcfBattleEventTrigger>& TLcfBattleEventTrigger::Fields() {
  using R = TLcfBattleEventTrigger;
  using F = TFieldRows<R>;
  // Flags uses a Fixed row, like the map tree's AreaRect, rather than an Integer row. The min/max
  // pairs for fatigue, monster HP and hero HP default to 0 and 100. Every hero, switch, variable
  // and command id defaults to 1.
  static const TFieldTable<R> table({
      F::Fixed<&R::Flags>(1, "Flags"),
      F::Integer<&R::SwitchAId>(2, "SwitchAId", 1),
      F::Integer<&R::SwitchBId>(3, "SwitchBId", 1),
      F::Integer<&R::VariableId>(4, "VariableId", 1),
      F::Integer<&R::VariableValue>(5, "VariableValue", 0),
      F::Integer<&R::TurnA>(6, "TurnA", 0),
      F::Integer<&R::TurnB>(7, "TurnB", 0),
      F::Integer<&R::FatigueMin>(8, "FatigueMin", 0),
      F::Integer<&R::FatigueMax>(9, "FatigueMax", 100),
      F::Integer<&R::MonsterIndex>(10, "MonsterIndex", 0),
      F::Integer<&R::MonsterHpMin>(11, "MonsterHpMin", 0),
      F::Integer<&R::MonsterHpMax>(12, "MonsterHpMax", 100),
      F::Integer<&R::HeroId>(13, "HeroId", 1),
      F::Integer<&R::HeroHpMin>(14, "HeroHpMin", 0),
      F::Integer<&R::HeroHpMax>(15, "HeroHpMax", 100),
      F::Integer<&R::TurnMonsterIndex>(16, "TurnMonsterIndex", 0),
      F::Integer<&R::TurnMonsterA>(17, "TurnMonsterA", 0),
      F::Integer<&R::TurnMonsterB>(18, "TurnMonsterB", 0),
      F::Integer<&R::TurnHeroId>(19, "TurnHeroId", 1),
      F::Integer<&R::TurnHeroA>(20, "TurnHeroA", 0),
      F::Integer<&R::TurnHeroB>(21, "TurnHeroB", 0),
      F::Integer<&R::CommandHeroId>(22, "CommandHeroId", 1),
      F::Integer<&R::CommandId>(23, "CommandId", 1),
  });
  return table;
}
// The trigger instantiates with TCatalogBaseItem as base, like the map start position. It is a
// single nested record and is constructed without an index.
template class TTableRecord<TLcfBattleEventTrigger, TCatalogBaseItem>;

const TFieldTable<TLcfBattleEventPageItem>& TLcfBattleEventPageItem::Fields() {
  using R = TLcfBattleEventPageItem;
  using F = TFieldRows<R>;
  // Both custom rows pass kScriptSizeId as the second argument to DescribeScript, which ties the
  // bytes row to the size row's id. Changing kScriptSizeId moves both rows together, with the
  // bytes row staying one above. The lambdas capture nothing and ignore their bool parameter.
  constexpr int32_t kScriptSizeId = 11;
  static const TFieldTable<R> table({
      F::Nested<&R::Trigger>(2, "Trigger"),
      F::Custom(kScriptSizeId, "ScriptSize",
                [](R& page, TCatalogVarData& var, bool) { page.DescribeScript(kScriptSizeId, kScriptSizeId, var); }),
      F::Custom(kScriptSizeId + 1, "ScriptBytes",
                [](R& page, TCatalogVarData& var, bool) { page.DescribeScript(kScriptSizeId + 1, kScriptSizeId, var); }),
  });
  return table;
}
template class TTableRecord<TLcfBattleEventPageItem, TLcfBaseEventPageItem>;

const TFieldTable<TLcfMonGroupItem>& TLcfMonGroupItem::Fields() {
  using R = TLcfMonGroupItem;
  using F = TFieldRows<R>;
  // The Block row names TerrainSetCount as the length member of TerrainSet, one uint8_t per entry.
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Nested<&R::Members>(2, "Members"),
      F::Integer<&R::AutoAlign>(3, "AutoAlign", 0),
      F::Integer<&R::TerrainSetCount>(4, "TerrainSetCount", 0),
      F::Block<&R::TerrainSet, &R::TerrainSetCount, uint8_t>(5, "TerrainSet"),
      F::Flag<&R::AppearRandomly>(6, "AppearRandomly", 0),
      F::Nested<&R::Pages>(11, "Pages"),
  });
  return table;
}
template class TTableRecord<TLcfMonGroupItem>;

const TFieldTable<TLcfGroundItem>& TLcfGroundItem::Fields() {
  using R = TLcfGroundItem;
  using F = TFieldRows<R>;
  // The passage flags differ: boat and ship default to 0, while the airship's pass and land flags
  // default to 1. The battle chances default to 15, 10, 10 and 5. Ids 8, 10, 12 to 14, 18 to 20,
  // 26 to 29 and 36 to 39 have no row.
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Integer<&R::Damage>(2, "Damage", 0),
      F::Integer<&R::EncounterRate>(3, "EncounterRate", 100),
      F::Text<&R::BackdropFile>(4, "BackdropFile"),
      F::Flag<&R::BoatPass>(5, "BoatPass", 0),
      F::Flag<&R::ShipPass>(6, "ShipPass", 0),
      F::Flag<&R::AirshipPass>(7, "AirshipPass", 1),
      F::Flag<&R::AirshipLand>(9, "AirshipLand", 1),
      F::RawByte<&R::BushDepth>(11, "BushDepth"),
      F::Nested<&R::StepSound>(15, "StepSound"),
      F::Flag<&R::SoundOnDamageOnly>(16, "SoundOnDamageOnly", 0),
      F::Integer<&R::BackgroundKind>(17, "BackgroundKind", 0),
      F::Text<&R::FrameAFile>(21, "FrameAFile"),
      F::Flag<&R::FrameAScrollX>(22, "FrameAScrollX", 0),
      F::Flag<&R::FrameAScrollY>(23, "FrameAScrollY", 0),
      F::Integer<&R::FrameASpeedX>(24, "FrameASpeedX", 0),
      F::Integer<&R::FrameASpeedY>(25, "FrameASpeedY", 0),
      F::Flag<&R::FrameBEnabled>(30, "FrameBEnabled", 0),
      F::Text<&R::FrameBFile>(31, "FrameBFile"),
      F::Flag<&R::FrameBScrollX>(32, "FrameBScrollX", 0),
      F::Flag<&R::FrameBScrollY>(33, "FrameBScrollY", 0),
      F::Integer<&R::FrameBSpeedX>(34, "FrameBSpeedX", 0),
      F::Integer<&R::FrameBSpeedY>(35, "FrameBSpeedY", 0),
      F::Integer<&R::SpecialFlags>(40, "SpecialFlags", 0),
      F::Integer<&R::InitiativeChance>(41, "InitiativeChance", 15),
      F::Integer<&R::BackAttackChance>(42, "BackAttackChance", 10),
      F::Integer<&R::SurroundChance>(43, "SurroundChance", 10),
      F::Integer<&R::PincerChance>(44, "PincerChance", 5),
      F::Integer<&R::GridPlacement>(45, "GridPlacement", 0),
      F::Integer<&R::GridTop>(46, "GridTop", 120),
      F::Integer<&R::GridWidth>(47, "GridWidth", 392),
      F::Integer<&R::GridSlant>(48, "GridSlant", 16000),
  });
  return table;
}
template class TTableRecord<TLcfGroundItem>;

const TFieldTable<TLcfAttribItem>& TLcfAttribItem::Fields() {
  using R = TLcfAttribItem;
  using F = TFieldRows<R>;
  // RateA to RateE default to 300, 200, 100, 50 and 0, in that order. Kind is a raw byte read into
  // TAttributeKind.
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::RawByte<&R::Kind>(2, "Kind"),
      F::Integer<&R::RateA>(11, "RateA", 300),
      F::Integer<&R::RateB>(12, "RateB", 200),
      F::Integer<&R::RateC>(13, "RateC", 100),
      F::Integer<&R::RateD>(14, "RateD", 50),
      F::Integer<&R::RateE>(15, "RateE", 0),
  });
  return table;
}
template class TTableRecord<TLcfAttribItem>;

const TFieldTable<TLcfStatusItem>& TLcfStatusItem::Fields() {
  using R = TLcfStatusItem;
  using F = TFieldRows<R>;
  // The rates follow the attribute pattern with smaller values: 100, 80, 60, 30, 0. The five
  // message texts (51 to 55) and the HP/SP change rows (61 to 68) come after the flags in id
  // order.
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::RawByte<&R::Persistence>(2, "Persistence"),
      F::Integer<&R::Colour>(3, "Colour", 6),
      F::Integer<&R::Priority>(4, "Priority", 50),
      F::RawByte<&R::Restriction>(5, "Restriction"),
      F::Integer<&R::RateA>(11, "RateA", 100),
      F::Integer<&R::RateB>(12, "RateB", 80),
      F::Integer<&R::RateC>(13, "RateC", 60),
      F::Integer<&R::RateD>(14, "RateD", 30),
      F::Integer<&R::RateE>(15, "RateE", 0),
      F::Integer<&R::HoldTurns>(21, "HoldTurns", 0),
      F::Integer<&R::RecoveryChance>(22, "RecoveryChance", 0),
      F::Integer<&R::RecoveryOnDamage>(23, "RecoveryOnDamage", 0),
      F::Integer<&R::ParameterEffect>(30, "ParameterEffect", 0),
      F::Flag<&R::AffectsAttack>(31, "AffectsAttack", 0),
      F::Flag<&R::AffectsDefence>(32, "AffectsDefence", 0),
      F::Flag<&R::AffectsSpirit>(33, "AffectsSpirit", 0),
      F::Flag<&R::AffectsAgility>(34, "AffectsAgility", 0),
      F::Integer<&R::HitRate>(35, "HitRate", 100),
      F::Flag<&R::AvoidsAttacks>(36, "AvoidsAttacks", 0),
      F::Flag<&R::ReflectsMagic>(37, "ReflectsMagic", 0),
      F::Flag<&R::Cursed>(38, "Cursed", 0),
      F::Integer<&R::BattlerPose>(39, "BattlerPose", 6),
      F::Flag<&R::RestrictsSkills>(41, "RestrictsSkills", 0),
      F::Integer<&R::SkillLimit>(42, "SkillLimit", 0),
      F::Flag<&R::RestrictsMagic>(43, "RestrictsMagic", 0),
      F::Integer<&R::MagicLimit>(44, "MagicLimit", 0),
      F::Integer<&R::HpChangeKind>(45, "HpChangeKind", 0),
      F::Integer<&R::SpChangeKind>(46, "SpChangeKind", 0),
      F::Text<&R::MessageHero>(51, "MessageHero"),
      F::Text<&R::MessageMonster>(52, "MessageMonster"),
      F::Text<&R::MessageAlready>(53, "MessageAlready"),
      F::Text<&R::MessageContinues>(54, "MessageContinues"),
      F::Text<&R::MessageRecovered>(55, "MessageRecovered"),
      F::Integer<&R::HpChangePercent>(61, "HpChangePercent", 0),
      F::Integer<&R::HpChangePoints>(62, "HpChangePoints", 0),
      F::Integer<&R::HpFieldSteps>(63, "HpFieldSteps", 0),
      F::Integer<&R::HpFieldPoints>(64, "HpFieldPoints", 0),
      F::Integer<&R::SpChangePercent>(65, "SpChangePercent", 0),
      F::Integer<&R::SpChangePoints>(66, "SpChangePoints", 0),
      F::Integer<&R::SpFieldSteps>(67, "SpFieldSteps", 0),
      F::Integer<&R::SpFieldPoints>(68, "SpFieldPoints", 0),
  });
  return table;
}
template class TTableRecord<TLcfStatusItem>;
