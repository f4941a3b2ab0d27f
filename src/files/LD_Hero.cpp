/*
 * Builds the field tables of the player, job, learning, CBA data, skill and item records, and
 * resets what those tables cannot. Each Fields() builds its table once, in a function-local
 * static, and the explicit instantiation after it compiles that record's TTableRecord members in
 * this unit. A record with more to reset overrides Clear and calls TTableRecord::Clear first, so
 * the rows' defaults are in place (fixed arrays zeroed) before it writes the values no row gives.
 * The curve helpers read the parameter curves as one flat array, parameter by parameter, level 1
 * first.
 */
#include "files/LD_Hero.h"
#include "files/LD_TableRecordMembers.h"

namespace {

// The position of maximum SP among the curve parameters, so its levels occupy the second run of
// kCurveLevels entries.
constexpr int32_t kMaxSpParameter = 1;

// Every parameter 1 at every level, except maximum SP, which is 0.
void ResetCurves(TParameterCurves& curves) {
  // fill sets every entry first, and fill_n then overwrites only the run starting at
  // kMaxSpParameter * kCurveLevels. Entry kCurveLevels becomes 0, while entry 0 and every entry
  // past the SP run stay 1.
  curves.fill(1);
  std::fill_n(curves.begin() + kMaxSpParameter * kCurveLevels, kCurveLevels, uint16_t{0});
}

}  // namespace

// Answers the byte at position in a byte set. A position below 0, or at or past the set's count,
// gives no value. For example, position 5 in a three-byte set gives std::nullopt, so a caller can
// tell an absent entry from a stored 0.
std::optional<uint8_t> SetEntry(const TBlockData& set, int64_t position) {
  if (position < 0 || position >= set.Count<uint8_t>()) return std::nullopt;
  return set.Get<uint8_t>(position);
}

// Answers the value for a parameter counted from 0 and a level counted from 1, and 0 outside those
// ranges. The entry is parameter * kCurveLevels + level - 1, so parameter 0 at level 1 is entry 0,
// and parameter 2 at level 3 is entry 2 * kCurveLevels + 2.
int32_t CurveValue(const TParameterCurves& curves, int32_t parameter, int32_t level) {
  if (parameter < 0 || parameter >= kCurveParameters || level < 1 || level > kCurveLevels) return 0;
  return curves[static_cast<size_t>(parameter * kCurveLevels + level - 1)];
}

// Level and SkillId both default to 1, so an entry teaching skill 1 at level 1 writes neither
// chunk.
const TFieldTable<TLcfLearningItem>& TLcfLearningItem::Fields() {
  using R = TLcfLearningItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table({
      F::Integer<&R::Level>(1, "Level", 1),
      F::Integer<&R::SkillId>(2, "SkillId", 1),
  });
  return table;
}
// Compiles TTableRecord's members for this record here, where LD_TableRecordMembers.h defines
// them; every other unit only declares them.
template class TTableRecord<TLcfLearningItem>;

const TFieldTable<TLcfPlayerItem>& TLcfPlayerItem::Fields() {
  using R = TLcfPlayerItem;
  using F = TFieldRows<R>;
  // The growth rows shared with TLcfJobItem are appended after this record's own rows. TFieldTable
  // indexes rows by id, so their order in the vector does not matter for lookup.
  static const TFieldTable<R> table(JoinRows<R>(
      {
          F::Text<&R::Name>(1, "Name"),
          F::Text<&R::Title>(2, "Title"),
          F::Text<&R::SpriteFile>(3, "SpriteFile"),
          F::Integer<&R::SpriteIndex>(4, "SpriteIndex", 0),
          F::Flag<&R::SpriteTransparent>(5, "SpriteTransparent", 0),
          F::Integer<&R::InitialLevel>(7, "InitialLevel", 1),
          F::Integer<&R::MaxLevel>(8, "MaxLevel", 99),
          F::Flag<&R::CriticalEnabled>(9, "CriticalEnabled", 1),
          F::Integer<&R::CriticalChance>(10, "CriticalChance", 30),
          F::Text<&R::FaceFile>(15, "FaceFile"),
          F::Integer<&R::FaceIndex>(16, "FaceIndex", 0),
          F::Fixed<&R::InitialEquipment>(51, "InitialEquipment"),
          F::Integer<&R::UnarmedAnimation>(56, "UnarmedAnimation", 1),
          F::Integer<&R::ClassId>(57, "ClassId", 0),
          F::Integer<&R::Reserved58>(58, "Reserved58", 0),
          F::Integer<&R::BattleX>(59, "BattleX", 220),
          F::Integer<&R::BattleY>(60, "BattleY", 120),
          F::Integer<&R::Reserved64>(64, "Reserved64", 0),
          F::Flag<&R::OwnSkillCommandName>(66, "OwnSkillCommandName", 0),
          F::Text<&R::SkillCommandName>(67, "SkillCommandName"),
          F::Fixed<&R::BattleCommands>(80, "BattleCommands"),
      },
      GrowthRows<R>()));
  return table;
}
template class TTableRecord<TLcfPlayerItem>;

void TLcfPlayerItem::Clear() {
  // The table's Clear zeroes the Fixed arrays, InitialEquipment and BattleCommands among them. The
  // -1 fill below must come after it, or the zeroing would undo it.
  TTableRecord::Clear();
  ResetCurves(ParameterCurves);
  // Every slot becomes -1, the last one included, unlike TLcfJobItem::Clear.
  BattleCommands.fill(-1);
}

const TFieldTable<TLcfJobItem>& TLcfJobItem::Fields() {
  using R = TLcfJobItem;
  using F = TFieldRows<R>;
  static const TFieldTable<R> table(JoinRows<R>(
      {
          F::Text<&R::Name>(1, "Name"),
          F::Text<&R::Text2>(2, "Text2"),
          // Described here, not as a plain fixed row, so that Clear keeps the seventh entry.
          F::Custom<int32_t>(80, "BattleCommands",
                             [](R& job, TCatalogVarData& var, bool) {
                               // The whole array, sizeof BattleCommands bytes, is one raw chunk,
                               // and the int32_t element type lets a dump show it as numbers. A
                               // custom row has no clear of its own, so the table's Clear never
                               // touches this array.
                               var.SetData(vdFixed, static_cast<void*>(job.BattleCommands.data()),
                                           static_cast<int64_t>(sizeof job.BattleCommands));
                             }),
      },
      GrowthRows<R>()));
  return table;
}
template class TTableRecord<TLcfJobItem>;

void TLcfJobItem::Clear() {
  TTableRecord::Clear();
  ResetCurves(ParameterCurves);
  // Only the first kBattleCommandSlots - 1 slots become -1. The last slot keeps whatever it held
  // before Clear, including a value read from a file.
  std::fill_n(BattleCommands.begin(), kBattleCommandSlots - 1, -1);
}

const TFieldTable<TLcfCBADataItem>& TLcfCBADataItem::Fields() {
  using R = TLcfCBADataItem;
  using F = TFieldRows<R>;
  // Only BattleAnimationId (1) and Pose (3) have non-zero defaults; every other chunk here is left
  // out when it holds 0.
  static const TFieldTable<R> table({
      F::Integer<&R::Value2>(2, "Value2", 0),
      F::Integer<&R::Type>(3, "Type", 0),
      F::Integer<&R::WeaponAnimationId>(4, "WeaponAnimationId", 0),
      F::Integer<&R::Movement>(5, "Movement", 0),
      F::Integer<&R::AfterImage>(6, "AfterImage", 0),
      F::Integer<&R::Attacks>(7, "Attacks", 0),
      F::Flag<&R::Ranged>(8, "Ranged", 0),
      F::Integer<&R::RangedAnimationId>(9, "RangedAnimationId", 0),
      F::Integer<&R::RangedSpeed>(12, "RangedSpeed", 0),
      F::Integer<&R::BattleAnimationId>(13, "BattleAnimationId", 1),
      F::Integer<&R::Pose>(14, "Pose", 3),
  });
  return table;
}
template class TTableRecord<TLcfCBADataItem>;

const TFieldTable<TLcfSkillItem>& TLcfSkillItem::Fields() {
  using R = TLcfSkillItem;
  using F = TFieldRows<R>;
  // Type and Scope are RawByte rows, written even at their default. The written size of each Block
  // row is its count field times one byte, so ConditionCount and AttributeCount, not the buffers'
  // own sizes, decide how many bytes of Conditions and Attributes go out.
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Text<&R::Description>(2, "Description"),
      F::Text<&R::UseMessage1>(3, "UseMessage1"),
      F::Text<&R::UseMessage2>(4, "UseMessage2"),
      F::Integer<&R::FailureMessage>(7, "FailureMessage", 0),
      F::RawByte<&R::Type>(8, "Type"),
      F::Integer<&R::SpCostIsPercent>(9, "SpCostIsPercent", 0),
      F::Integer<&R::SpPercent>(10, "SpPercent", 0),
      F::Integer<&R::SpCost>(11, "SpCost", 0),
      F::RawByte<&R::Scope>(12, "Scope"),
      F::Integer<&R::SwitchId>(13, "SwitchId", 1),
      F::Integer<&R::Animation>(14, "Animation", 1),
      F::Nested<&R::SoundEffect>(16, "SoundEffect"),
      F::Flag<&R::UsableOnField>(18, "UsableOnField", 1),
      F::Flag<&R::UsableInBattle>(19, "UsableInBattle", 0),
      F::Integer<&R::InflictRemoves>(20, "InflictRemoves", 0),
      F::Integer<&R::AttackInfluence>(21, "AttackInfluence", 0),
      F::Integer<&R::SpiritInfluence>(22, "SpiritInfluence", 3),
      F::Integer<&R::Variance>(23, "Variance", 4),
      F::Integer<&R::Power>(24, "Power", 0),
      F::Integer<&R::HitRate>(25, "HitRate", 100),
      F::Flag<&R::AffectsHp>(31, "AffectsHp", 0),
      F::Flag<&R::AffectsSp>(32, "AffectsSp", 0),
      F::Flag<&R::AffectsAttack>(33, "AffectsAttack", 0),
      F::Flag<&R::AffectsDefence>(34, "AffectsDefence", 0),
      F::Flag<&R::AffectsSpirit>(35, "AffectsSpirit", 0),
      F::Flag<&R::AffectsAgility>(36, "AffectsAgility", 0),
      F::Flag<&R::AbsorbDamage>(37, "AbsorbDamage", 0),
      F::Flag<&R::IgnoreDefence>(38, "IgnoreDefence", 0),
      F::Flag<&R::Flag39>(39, "Flag39", 0),
      F::Integer<&R::ConditionCount>(41, "ConditionCount", 0),
      F::Block<&R::Conditions, &R::ConditionCount, uint8_t>(42, "Conditions"),
      F::Integer<&R::AttributeCount>(43, "AttributeCount", 0),
      F::Block<&R::Attributes, &R::AttributeCount, uint8_t>(44, "Attributes"),
      F::Flag<&R::LowersResistance>(45, "LowersResistance", 0),
      F::Integer<&R::BattlerPose>(49, "BattlerPose", -1),
      F::Nested<&R::AnimationData>(50, "AnimationData"),
  });
  return table;
}
template class TTableRecord<TLcfSkillItem>;

void TLcfSkillItem::Clear() {
  TTableRecord::Clear();
  // After the table's rows are reset, AnimationData is resized to hold exactly one entry.
  AnimationData.Resize(1);
}

const TFieldTable<TLcfItemItem>& TLcfItemItem::Fields() {
  using R = TLcfItemItem;
  using F = TFieldRows<R>;
  // The RawByte rows (Kind, TwoHanded, EntireParty, UseSkillMessage) are always written. Each of
  // the four sets is written as many bytes as its count field says. WeaponAnimation defaults to
  // -1, so -1 is the value left out, not 0.
  static const TFieldTable<R> table({
      F::Text<&R::Name>(1, "Name"),
      F::Text<&R::Description>(2, "Description"),
      F::RawByte<&R::Kind>(3, "Kind"),
      F::Integer<&R::Price>(5, "Price", 0),
      F::Integer<&R::Uses>(6, "Uses", 1),
      F::Integer<&R::Attack>(11, "Attack", 0),
      F::Integer<&R::Defence>(12, "Defence", 0),
      F::Integer<&R::Spirit>(13, "Spirit", 0),
      F::Integer<&R::Agility>(14, "Agility", 0),
      F::RawByte<&R::TwoHanded>(15, "TwoHanded"),
      F::Integer<&R::SpCost>(16, "SpCost", 0),
      F::Integer<&R::HitRate>(17, "HitRate", 90),
      F::Integer<&R::CriticalBonus>(18, "CriticalBonus", 0),
      F::Integer<&R::Animation>(20, "Animation", 1),
      F::Flag<&R::FirstStrike>(21, "FirstStrike", 0),
      F::Flag<&R::AttackTwice>(22, "AttackTwice", 0),
      F::Flag<&R::AttackAll>(23, "AttackAll", 0),
      F::Flag<&R::IgnoreEvasion>(24, "IgnoreEvasion", 0),
      F::Flag<&R::PreventCritical>(25, "PreventCritical", 0),
      F::Flag<&R::RaiseEvasion>(26, "RaiseEvasion", 0),
      F::Flag<&R::HalfSpCost>(27, "HalfSpCost", 0),
      F::Flag<&R::NoTerrainDamage>(28, "NoTerrainDamage", 0),
      F::Flag<&R::Cursed>(29, "Cursed", 0),
      F::RawByte<&R::EntireParty>(31, "EntireParty"),
      F::Integer<&R::HpPercent>(32, "HpPercent", 0),
      F::Integer<&R::HpPoints>(33, "HpPoints", 0),
      F::Integer<&R::SpPercent>(34, "SpPercent", 0),
      F::Integer<&R::SpPoints>(35, "SpPoints", 0),
      F::Flag<&R::FieldOnly>(37, "FieldOnly", 0),
      F::Flag<&R::DeadOnly>(38, "DeadOnly", 0),
      F::Integer<&R::MaxHpGain>(41, "MaxHpGain", 0),
      F::Integer<&R::MaxSpGain>(42, "MaxSpGain", 0),
      F::Integer<&R::AttackGain>(43, "AttackGain", 0),
      F::Integer<&R::DefenceGain>(44, "DefenceGain", 0),
      F::Integer<&R::SpiritGain>(45, "SpiritGain", 0),
      F::Integer<&R::AgilityGain>(46, "AgilityGain", 0),
      F::RawByte<&R::UseSkillMessage>(51, "UseSkillMessage"),
      F::Integer<&R::SkillId>(53, "SkillId", 1),
      F::Integer<&R::SwitchId>(55, "SwitchId", 1),
      F::Flag<&R::UsableOnField>(57, "UsableOnField", 1),
      F::Flag<&R::UsableInBattle>(58, "UsableInBattle", 0),
      F::Integer<&R::HeroSetCount>(61, "HeroSetCount", 0),
      F::Block<&R::HeroSet, &R::HeroSetCount, uint8_t>(62, "HeroSet"),
      F::Integer<&R::ConditionSetCount>(63, "ConditionSetCount", 0),
      F::Block<&R::ConditionSet, &R::ConditionSetCount, uint8_t>(64, "ConditionSet"),
      F::Integer<&R::AttributeSetCount>(65, "AttributeSetCount", 0),
      F::Block<&R::AttributeSet, &R::AttributeSetCount, uint8_t>(66, "AttributeSet"),
      F::Integer<&R::ConditionChance>(67, "ConditionChance", 0),
      F::Integer<&R::InflictRemoves>(68, "InflictRemoves", 0),
      F::Integer<&R::WeaponAnimation>(69, "WeaponAnimation", -1),
      F::Nested<&R::AnimationData>(70, "AnimationData"),
      F::Flag<&R::InvokesSkill>(71, "InvokesSkill", 0),
      F::Integer<&R::ClassSetCount>(72, "ClassSetCount", 0),
      F::Block<&R::ClassSet, &R::ClassSetCount, uint8_t>(73, "ClassSet"),
      F::Integer<&R::RangedTrajectory>(75, "RangedTrajectory", 0),
      F::Integer<&R::RangedTarget>(76, "RangedTarget", 0),
  });
  return table;
}
template class TTableRecord<TLcfItemItem>;

void TLcfItemItem::Clear() {
  TTableRecord::Clear();
  // As for skills, AnimationData ends Clear with exactly one entry, after the table has reset the
  // nested row.
  AnimationData.Resize(1);
}
