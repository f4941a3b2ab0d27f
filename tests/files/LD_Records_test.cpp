// The database's record classes: defaults, Clear, the arrays held as a count and a
// buffer, and the records with rules of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/ChunkBytes.h"
#include "files/LD_DataBase.h"
#include "files/LD_Map.h"
#include "files/LD_MapTree.h"
#include "files/RecordChanges.h"

namespace {

using TMakeRecord = std::function<std::unique_ptr<TCatalogBaseItem>()>;

// Pairs a class name, used in failure messages, with a factory that makes a default-constructed
// record of that type behind the common base.
template <class TRecord>
std::pair<const char*, TMakeRecord> Maker(const char* name) {
  return {name, [] { return std::make_unique<TRecord>(); }};
}

// These are the record classes whose Clear, load and save behaviour the loops below check. Each
// name matches its type, so a failure names the class.
const std::vector<std::pair<const char*, TMakeRecord>> kRecordClasses = {
    Maker<TLcfLearningItem>("TLcfLearningItem"),
    Maker<TLcfPlayerItem>("TLcfPlayerItem"),
    Maker<TLcfJobItem>("TLcfJobItem"),
    Maker<TLcfCBADataItem>("TLcfCBADataItem"),
    Maker<TLcfSkillItem>("TLcfSkillItem"),
    Maker<TLcfItemItem>("TLcfItemItem"),
    Maker<TLcfMonsterActItem>("TLcfMonsterActItem"),
    Maker<TLcfMonsterItem>("TLcfMonsterItem"),
    Maker<TLcfMonGroupMonsterItem>("TLcfMonGroupMonsterItem"),
    Maker<TLcfBattleEventTrigger>("TLcfBattleEventTrigger"),
    Maker<TLcfBattleEventPageItem>("TLcfBattleEventPageItem"),
    Maker<TLcfMonGroupItem>("TLcfMonGroupItem"),
    Maker<TLcfGroundItem>("TLcfGroundItem"),
    Maker<TLcfAttribItem>("TLcfAttribItem"),
    Maker<TLcfStatusItem>("TLcfStatusItem"),
    Maker<TLcfAnimationTimingItem>("TLcfAnimationTimingItem"),
    Maker<TLcfAnimationCellItem>("TLcfAnimationCellItem"),
    Maker<TLcfAnimationPatternItem>("TLcfAnimationPatternItem"),
    Maker<TLcfAnimationItem>("TLcfAnimationItem"),
    Maker<TLcfChipSetItem>("TLcfChipSetItem"),
    Maker<TLcfBattleCMDItem>("TLcfBattleCMDItem"),
    Maker<TLcfBattle>("TLcfBattle"),
    Maker<TLcfBattleMyCharacterItem>("TLcfBattleMyCharacterItem"),
    Maker<TLcfCBAWeaponItem>("TLcfCBAWeaponItem"),
    Maker<TLcfAnimation2Item>("TLcfAnimation2Item"),
    Maker<TLcfTestPlayerItem>("TLcfTestPlayerItem"),
    Maker<TLcfSystem>("TLcfSystem"),
    Maker<TLcfVocabulary>("TLcfVocabulary"),
    Maker<TLcfNameItem>("TLcfNameItem"),
    Maker<TLcfCommonEventItem>("TLcfCommonEventItem"),
};

// The chunk ids of a record body, in file order.
std::vector<int32_t> ChunkIds(const TByteVector& body) {
  // Each body is stepped over by its stated length without being read, and the zero id closes the
  // list. For example, {11, 1, 5, 0} gives {11}.
  std::vector<int32_t> ids;
  TMemoryStream stream(body);
  for (int32_t id = ReadNumber(stream); id != 0; id = ReadNumber(stream)) {
    ids.push_back(id);
    const int64_t length = ReadLength(stream);
    stream.SetPosition(stream.Position() + length);
  }
  return ids;
}

// Whether the writer leaves the field out when it holds its default.
bool LeftOutAtDefault(const TCatalogVarData& var) {
  // Any other kind counts as always written, even at its default.
  return var.Kind == vdInteger || var.Kind == vdByte || var.Kind == vdReal || (var.Kind == vdString && var.SkipEmpty);
}

TEST(DataBaseRecordTest, ClearedRecordsWriteOnlyTheChunksThatAreAlwaysWritten) {
  for (const auto& [name, make] : kRecordClasses) {
    auto record = make();
    // A cleared record saved again may hold only chunks whose kind is always written. A default
    // value that still gets a chunk therefore fails here.
    for (const int32_t id : ChunkIds(SaveBytes(*record))) {
      TCatalogVarData var;
      record->DescribeField(id, var, false);
      // The byte count of a script is that of its encoding, never the 0 left out.
      if (std::string(record->FieldName(id)) == "ScriptSize") continue;
      EXPECT_FALSE(LeftOutAtDefault(var)) << name << " writes chunk " << id << " while it holds its default";
    }
  }
}

TEST(DataBaseRecordTest, ClearAndReadingAnEmptyBodyRestoreEveryDefault) {
  for (const auto& [name, make] : kRecordClasses) {
    auto fresh = make();
    const TByteVector freshBytes = SaveBytes(*fresh);
    auto record = make();
    ChangeEveryField(*record);
    // Clear keeps BattleCommands[6] of a class, while a fresh one holds 0 there. The entry is set
    // to 0 by hand so the bytes can match the fresh record.
    if (auto* job = dynamic_cast<TLcfJobItem*>(record.get())) {
      job->BattleCommands[6] = 0;  // Clear keeps the seventh command of a class on purpose
    }
    record->Clear();
    EXPECT_EQ(SaveBytes(*record), freshBytes) << name << ": Clear";
    ChangeEveryField(*record);
    if (auto* job = dynamic_cast<TLcfJobItem*>(record.get())) job->BattleCommands[6] = 0;
    // A body holding only the closing 0 loads no chunks. Every field must still come out at its
    // default, so loading has to start from the cleared state.
    LoadBytes(*record, {0x00});
    EXPECT_EQ(SaveBytes(*record), freshBytes) << name << ": empty body";
    ChangeEveryField(*record);
    record->Clear();
    ExpectNestedRecordsCleared(*record, name);
  }
}

// Every kind of element a project file's lists hold.
TEST(DataBaseRecordTest, ListElementsAreMadeInTheStateClearLeaves) {
  // This covers the element types that lists create, including the map, event and tree records
  // that kRecordClasses leaves out.
  ExpectMadeCleared<TLcfLearningItem>("TLcfLearningItem");
  ExpectMadeCleared<TLcfPlayerItem>("TLcfPlayerItem");
  ExpectMadeCleared<TLcfJobItem>("TLcfJobItem", false);  // Clear keeps the seventh command
  ExpectMadeCleared<TLcfCBADataItem>("TLcfCBADataItem");
  ExpectMadeCleared<TLcfSkillItem>("TLcfSkillItem");
  ExpectMadeCleared<TLcfItemItem>("TLcfItemItem");
  ExpectMadeCleared<TLcfMonsterActItem>("TLcfMonsterActItem");
  ExpectMadeCleared<TLcfMonsterItem>("TLcfMonsterItem");
  ExpectMadeCleared<TLcfMonGroupMonsterItem>("TLcfMonGroupMonsterItem");
  ExpectMadeCleared<TLcfBattleEventPageItem>("TLcfBattleEventPageItem");
  ExpectMadeCleared<TLcfMonGroupItem>("TLcfMonGroupItem");
  ExpectMadeCleared<TLcfGroundItem>("TLcfGroundItem");
  ExpectMadeCleared<TLcfAttribItem>("TLcfAttribItem");
  ExpectMadeCleared<TLcfStatusItem>("TLcfStatusItem");
  ExpectMadeCleared<TLcfAnimationTimingItem>("TLcfAnimationTimingItem");
  ExpectMadeCleared<TLcfAnimationCellItem>("TLcfAnimationCellItem");
  ExpectMadeCleared<TLcfAnimationPatternItem>("TLcfAnimationPatternItem");
  ExpectMadeCleared<TLcfAnimationItem>("TLcfAnimationItem");
  ExpectMadeCleared<TLcfChipSetItem>("TLcfChipSetItem");
  ExpectMadeCleared<TLcfBattleCMDItem>("TLcfBattleCMDItem");
  ExpectMadeCleared<TLcfBattleMyCharacterItem>("TLcfBattleMyCharacterItem");
  ExpectMadeCleared<TLcfCBAWeaponItem>("TLcfCBAWeaponItem");
  ExpectMadeCleared<TLcfAnimation2Item>("TLcfAnimation2Item");
  ExpectMadeCleared<TLcfTestPlayerItem>("TLcfTestPlayerItem");
  ExpectMadeCleared<TLcfNameItem>("TLcfNameItem");
  ExpectMadeCleared<TLcfCommonEventItem>("TLcfCommonEventItem");
  ExpectMadeCleared<TLcfEventPageItem>("TLcfEventPageItem");
  ExpectMadeCleared<TLcfEventItem>("TLcfEventItem");
  ExpectMadeCleared<TLcfEncountItem>("TLcfEncountItem");
  ExpectMadeCleared<TLcfMapTreeItem>("TLcfMapTreeItem");
}

TEST(DataBaseRecordTest, EveryDescribedFieldHasAName) {
  for (const auto& [name, make] : kRecordClasses) {
    auto record = make();
    // Ids run from 1 to LastFieldId. An id described as vdNone is skipped, and every other id must
    // have a name.
    for (int32_t id = 1; id <= record->LastFieldId(); ++id) {
      TCatalogVarData var;
      record->DescribeField(id, var, true);
      if (var.Kind == vdNone) continue;
      EXPECT_NE(record->FieldName(id), nullptr) << name << " chunk " << id;
    }
  }
}

// The defaults a record takes from an empty body, where a file leaves chunks out.
TEST(DataBaseRecordTest, MissingChunksTakeTheirDefaults) {
  // Default construction gives the same bytes as loading an empty body, so constructing a record
  // is enough to read its defaults.
  TLcfPlayerItem hero;
  EXPECT_EQ(hero.MaxLevel, 99);
  EXPECT_EQ(hero.CriticalChance, 30);
  EXPECT_EQ(hero.BattleCommands, (TBattleCommandIds{-1, -1, -1, -1, -1, -1, -1}));
  TLcfItemItem item;
  EXPECT_EQ(item.Uses, 1);
  EXPECT_EQ(item.HitRate, 90);
  EXPECT_EQ(item.WeaponAnimation, -1);
  TLcfSkillItem skill;
  EXPECT_EQ(skill.Variance, 4);
  EXPECT_EQ(skill.HitRate, 100);
  TLcfMonsterItem monster;
  for (const int32_t parameter : {monster.MaxHp, monster.MaxSp, monster.Attack, monster.Defence, monster.Spirit,
                                  monster.Agility}) {
    EXPECT_EQ(parameter, 10);
  }
  EXPECT_EQ(monster.DropChance, 100);
  TLcfMonsterActItem action;
  EXPECT_EQ(action.Rating, 50);
  EXPECT_EQ(action.SkillId, 1);
  EXPECT_EQ(action.TransformInto, 1);
  TLcfGroundItem ground;
  EXPECT_EQ((std::vector<int32_t>{ground.InitiativeChance, ground.BackAttackChance, ground.SurroundChance,
                                  ground.PincerChance, ground.GridPlacement, ground.GridTop, ground.GridWidth,
                                  ground.GridSlant}),
            (std::vector<int32_t>{15, 10, 10, 5, 0, 120, 392, 16000}));
  TLcfAttribItem attribute;
  EXPECT_EQ((std::vector<int32_t>{attribute.RateA, attribute.RateB, attribute.RateC, attribute.RateD, attribute.RateE}),
            (std::vector<int32_t>{300, 200, 100, 50, 0}));
  TLcfStatusItem condition;
  EXPECT_EQ((std::vector<int32_t>{condition.RateA, condition.RateB, condition.RateC, condition.RateD, condition.RateE}),
            (std::vector<int32_t>{100, 80, 60, 30, 0}));
  TLcfAnimationCellItem cell;
  EXPECT_EQ((std::vector<int32_t>{cell.Zoom, cell.Red, cell.Green, cell.Blue, cell.Saturation}),
            (std::vector<int32_t>(5, 100)));
}

TEST(DataBaseRecordTest, CurvesOfTheWrongLengthKeepTheirDefaults) {
  TLcfPlayerItem hero;
  hero.ParameterCurves.fill(500);
  // Chunk 31 carries only four bytes. The curves stay as loading reset them, and the 500s set
  // before do not survive.
  LoadBytes(hero, Join(TByteVector{31, 4, 1, 2, 3, 4}, TByteVector{0}));
  EXPECT_EQ(hero.CurveValue(0, 1), 1);
  EXPECT_EQ(hero.CurveValue(1, 50), 0);  // maximum SP
  EXPECT_EQ(hero.CurveValue(5, 99), 1);
  // Parameter 6 and levels 100 and 0 give 0.
  EXPECT_EQ(hero.CurveValue(6, 1), 0);
  EXPECT_EQ(hero.CurveValue(0, 100), 0);
  EXPECT_EQ(hero.CurveValue(0, 0), 0);
}

TEST(DataBaseRecordTest, SetsHoldWhatTheBlockHoldsWhateverTheCountSays) {
  TLcfItemItem item;
  // Count 3, five entries.
  LoadBytes(item, TByteVector{61, 1, 3, 62, 5, 1, 0, 1, 1, 1, 0});
  // Chunk 61 holds the count 3, and chunk 62 holds the five bytes 1, 0, 1, 1, 1. Entries are
  // numbered from 1, so entry 5 is the last byte and entry 2 the second, while entries 0 and 6
  // give no value.
  EXPECT_EQ(item.HeroSetCount, 3);
  EXPECT_EQ(item.HeroSet.ByteSize(), 5);
  EXPECT_EQ(item.HeroSetEntry(5), 1);
  EXPECT_EQ(item.HeroSetEntry(2), 0);
  EXPECT_EQ(item.HeroSetEntry(6), std::nullopt);
  EXPECT_EQ(item.HeroSetEntry(0), std::nullopt);
  // Entry 0 of the class set stands for "no class".
  LoadBytes(item, TByteVector{72, 1, 2, 73, 2, 7, 0, 0});
  // Chunk 72 gives the count 2, and chunk 73 gives the bytes 7 and 0, read from index 0. Entry 0
  // is 7, and entry 2 lies past the block.
  EXPECT_EQ(item.ClassSetEntry(0), 7);
  EXPECT_EQ(item.ClassSetEntry(1), 0);
  EXPECT_EQ(item.ClassSetEntry(2), std::nullopt);
}

// A count above the entries stored must neither read nor write past them.
TEST(DataBaseRecordTest, CountsAboveTheStoredEntriesNeverReachPastThem) {
  TLcfSystem system;
  // Chunk 21 says 5 members, but chunk 22 holds only four bytes: two 16-bit little-endian entries,
  // 7 and 9. Index 1 gives 9, and index 3 lies past the block and gives 0.
  LoadBytes(system, TByteVector{21, 1, 5, 22, 4, 7, 0, 9, 0, 0});
  EXPECT_EQ(system.InitialPartyCount, 5);
  EXPECT_EQ(system.InitialPartyAt(1), 9);
  EXPECT_EQ(system.InitialPartyAt(3), 0);
  const TByteVector written = SaveBytes(system);
  TLcfSystem again;
  LoadBytes(again, written);
  // Saving writes back the four stored bytes, not a block sized from the count of 5.
  EXPECT_EQ(again.InitialParty.ByteSize(), 4);
  // A count above what 32 bits can multiply by the element size.
  LoadBytes(system, TByteVector{26, 5, 0x87, 0xFF, 0xFF, 0xFF, 0x7F, 27, 2, 3, 0, 0});
  // Chunk 26 carries 2147483647 in five bytes, while chunk 27 holds a single entry, 3. Index 1
  // lies past that entry and reads as 0, and saving still succeeds.
  EXPECT_EQ(system.MenuCommandAt(0), 3);
  EXPECT_EQ(system.MenuCommandAt(1), 0);
  EXPECT_NO_THROW(SaveBytes(system));
}

TEST(DataBaseRecordTest, InitialPartyFollowsItsCountAndBlock) {
  TLcfSystem system;
  LoadBytes(system, TByteVector{22, 2, 4, 0, 0});  // no count chunk: the default count 1
  EXPECT_EQ(system.InitialPartyCount, 1);
  EXPECT_EQ(system.InitialPartyAt(0), 4);
  LoadBytes(system, TByteVector{0});
  // An empty body restores the default party of one member with id 1.
  EXPECT_EQ(system.InitialPartyAt(0), 1);
  LoadBytes(system, TByteVector{21, 1, 2, 22, 4, 4, 0, 5, 0, 0});
  // With count 2 and entries 4 and 5, both index 2 and index -1 read as 0. No chunk sets
  // MenuCommandCount here, so it stays at its default of 1.
  EXPECT_EQ(system.InitialPartyAt(2), 0);
  EXPECT_EQ(system.InitialPartyAt(-1), 0);
  EXPECT_EQ(system.MenuCommandCount, 1);
}

TEST(DataBaseRecordTest, TestPartyEquipmentKeepsTheLow16Bits) {
  TLcfTestPlayerItem member;
  // Chunk 11 holding 5 + 5 * 65536.
  LoadBytes(member, TByteVector{11, 3, 0x94, 0x80, 0x05, 0});
  // The bytes 0x94 0x80 0x05 decode as 20·16384 + 5 = 327685, which is 5 + 5·65536. Only the low
  // 16 bits, 5, are kept, and saving writes the one-byte number 5.
  EXPECT_EQ(member.Weapon, 5);
  EXPECT_EQ(member.EquipmentSlot(0), 5);
  EXPECT_EQ(member.EquipmentSlot(5), 0);
  EXPECT_EQ(member.EquipmentSlot(-1), 0);
  EXPECT_EQ(SaveBytes(member), (TByteVector{11, 1, 5, 0}));
}

TEST(DataBaseRecordTest, ItemsAndSkillsStartWithOneAnimationDataElement) {
  TLcfItemItem item;
  // The body has no animation data chunk, yet loading leaves one element with id 1 that holds
  // these defaults.
  LoadBytes(item, TByteVector{0});
  ASSERT_EQ(item.AnimationData.Count(), 1);
  const TLcfCBADataItem& data = item.AnimationData.ById(1);
  EXPECT_EQ(data.Movement, 0);
  EXPECT_EQ(data.Attacks, 0);
  EXPECT_EQ(data.BattleAnimationId, 1);
  EXPECT_EQ(data.Pose, 3);
  TLcfSkillItem skill;
  EXPECT_EQ(skill.AnimationData.Count(), 1);
  EXPECT_EQ(skill.BattlerPose, -1);
}

TEST(DataBaseRecordTest, TriggerFlagsAreTwoLittleEndianBytes) {
  TLcfBattleEventTrigger trigger;
  EXPECT_EQ(trigger.Flags, 0);
  // Chunk 1 with the bytes 0x01 0x02 gives the value 0x0201, low byte first. A three-byte body is
  // not taken and leaves Flags at 0, while the other fields keep their defaults, such as
  // FatigueMax at 100.
  LoadBytes(trigger, TByteVector{1, 2, 0x01, 0x02, 0});
  EXPECT_EQ(trigger.Flags, TLcfBattleEventTrigger::kSwitchA | TLcfBattleEventTrigger::kCommand);
  LoadBytes(trigger, TByteVector{1, 3, 0x01, 0x02, 0x03, 0});
  EXPECT_EQ(trigger.Flags, 0);
  EXPECT_EQ(trigger.FatigueMax, 100);
}

TEST(DataBaseRecordTest, TileSetArraysAreWrittenOnlyWhenOffTheirDefaults) {
  TLcfChipSetItem tiles;
  EXPECT_EQ(tiles.TerrainIds[161], 1);
  EXPECT_EQ(tiles.LowerFlags[0], 15);
  EXPECT_EQ(tiles.UpperFlags[0], 31);
  EXPECT_EQ(tiles.UpperFlags[143], 15);
  tiles.UpperFlags[0] = 0;  // entry 0 is not compared
  // With every compared entry at its default, the saved body is only the closing 0.
  EXPECT_EQ(SaveBytes(tiles), TByteVector{0});
  tiles.UpperFlags[143] = 0;
  tiles.TerrainIds[3] = 2;
  // Changing one entry in each of two arrays brings in just their two chunks, 3 and 5, in
  // ascending id order.
  EXPECT_EQ(ChunkIds(SaveBytes(tiles)), (std::vector<int32_t>{3, 5}));
  TLcfChipSetItem loaded;
  LoadBytes(loaded, SaveBytes(tiles));
  EXPECT_EQ(loaded.TerrainIds, tiles.TerrainIds);
  EXPECT_EQ(loaded.UpperFlags, tiles.UpperFlags);
}

TEST(DataBaseRecordTest, DefeatActionIsOneFieldUnderTwoChunks) {
  TLcfBattle battle;
  // Both chunks set DefeatAction, and the later one in the body wins. Chunk 4 holding 1 and then
  // chunk 15 holding 0 gives 0; the reverse order gives 1.
  LoadBytes(battle, TByteVector{4, 1, 1, 15, 1, 0, 0});
  EXPECT_EQ(battle.DefeatAction, 0);
  LoadBytes(battle, TByteVector{15, 1, 0, 4, 1, 1, 0});
  EXPECT_EQ(battle.DefeatAction, 1);
  const std::vector<int32_t> ids = ChunkIds(SaveBytes(battle));
  // Saving writes the value under each of the two ids exactly once.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 4), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 15), 1);
  EXPECT_EQ(battle.Commands.Count(), 1);
}

TEST(DataBaseRecordTest, BattlerSetsHoldThirtyTwoPosesUntilAFileSaysOtherwise) {
  TLcfAnimation2Item set;
  EXPECT_EQ(set.Poses.Count(), 32);
  EXPECT_EQ(set.Weapons.Count(), 32);
  EXPECT_EQ(set.PoseAt(0).Name, "Idle Stance");
  EXPECT_EQ(set.PoseAt(11).Name, "Item");
  EXPECT_EQ(set.PoseAt(12).Name, "");
  TCatalogOf<TLcfBattleMyCharacterItem> tenPoses;
  tenPoses.Resize(10);
  // The length goes out as a single byte, which is right only while the ten-pose body is under 128
  // bytes; a longer length needs two bytes.
  LoadBytes(set, Join(TByteVector{10, static_cast<uint8_t>(SaveBytes(tenPoses).size())}, SaveBytes(tenPoses),
                      TByteVector{0}));
  EXPECT_EQ(set.Poses.Count(), 10);
  // Loaded poses carry indexes from 1, so position 9 holds index 10, and position 10 throws.
  EXPECT_EQ(set.PoseAt(9).Index, 10);
  EXPECT_THROW(set.PoseAt(10), EGameError);
  EXPECT_EQ(set.Weapons.Count(), 32);  // absent from the file: as Clear left it
}

TEST(DataBaseRecordTest, ClassClearKeepsTheSeventhBattleCommand) {
  TLcfJobItem job;
  // A fresh class holds -1 in its first six commands and 0 in the seventh.
  EXPECT_EQ(job.BattleCommands, (TBattleCommandIds{-1, -1, -1, -1, -1, -1, 0}));
  job.BattleCommands.fill(9);
  job.Clear();
  EXPECT_EQ(job.BattleCommands, (TBattleCommandIds{-1, -1, -1, -1, -1, -1, 9}));
}

TEST(DataBaseRecordTest, TermsAreWrittenEvenWhenEmptyAndComeOnlyFromTheFile) {
  TLcfVocabulary terms;
  // Terms are written even when their text is empty. That makes 82 + 3·11 + 2·5 = 125 chunks, from
  // id 2 to id 153, with none of the ids listed below.
  const std::vector<int32_t> ids = ChunkIds(SaveBytes(terms));
  EXPECT_EQ(ids.front(), 2);
  EXPECT_EQ(ids.back(), 153);
  EXPECT_EQ(ids.size(), 82u + 3 * 11 + 2 * 5);
  for (const int32_t missing : {1, 3, 40, 52, 53, 65, 66, 78, 79, 90, 91, 94, 96, 109, 116, 141, 150}) {
    EXPECT_EQ(std::count(ids.begin(), ids.end(), missing), 0) << missing;
  }
  // Chunk 3 is no text and is skipped; chunk 54 is the greeting of shop set 2.
  LoadBytes(terms, Join(TByteVector{3, 1}, "x", TByteVector{54, 2}, "Hi", TByteVector{95, 1}, "G", TByteVector{0}));
  // Shop and Inn count from 0, so Shop(1) is shop set 2, whose greeting came from chunk 54.
  // Term(tmCurrency) came from chunk 95.
  EXPECT_EQ(terms.Shop(1).Text(stGreeting), "Hi");
  EXPECT_EQ(terms.Term(tmCurrency), "G");
  EXPECT_STREQ(terms.FieldName(54), "Shop2Greeting");
  EXPECT_STREQ(terms.FieldName(89), "Inn2Leave");
  EXPECT_EQ(terms.FieldName(3), nullptr);
  const TLcfVocabulary& shown = terms;
  // Through a const reference, a shop or inn index with nothing stored, such as 3 or -1, gives
  // empty text instead of throwing.
  EXPECT_EQ(shown.Shop(3).Text(stGreeting), "");
  EXPECT_EQ(shown.Inn(-1).Text(itStay), "");
  // Loading an empty body clears the text an earlier load set.
  LoadBytes(terms, TByteVector{0});
  EXPECT_EQ(terms.Term(tmCurrency), "");
}

TEST(DataBaseRecordTest, CommonEventsStartAsCalledEventsWithAnEmptyScript) {
  TLcfCommonEventItem event;
  EXPECT_EQ(event.Trigger, TLcfCommonEventItem::kTriggerCalled);
  EXPECT_EQ(event.SwitchId, 1);
  ASSERT_EQ(event.Script.LineCount(), 1);
  EXPECT_EQ(event.Script.LineAt(0).Code, 0);
  // The trigger is always written; the script goes under chunks 21 and 22.
  EXPECT_EQ(SaveBytes(event), (TByteVector{11, 1, 5, 21, 1, 4, 22, 4, 0, 0, 0, 0, 0}));
}

}  // namespace
