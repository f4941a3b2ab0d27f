/*
 * Builds a whole database in memory with every table holding values off its defaults, so that
 * writing it, reading it back and comparing exercises text, number sets, nested lists and event
 * scripts. FillDataBase is the entry point. It sizes each large table to the requested count and
 * passes each element, with its own Index as the id, to a fill function for its kind. It then sets
 * a few small tables, the system record, the terms and the battle tables. The fill functions share
 * FillSet for count-and-block pairs and FillScript for event scripts, and they derive most values
 * from the id so that elements differ from one another.
 */
#pragma once
// A database made by code, with values off their defaults in every table: for the
// database tests, the seed files of the database fuzzer and the loading benchmark.

#include <cstdint>
#include <string>

#include "files/LD_DataBase.h"

namespace sample_db {

// "Slime" in code page 932 katakana, so text conversions are exercised.
inline const std::string kKatakanaName = "\x83\x58\x83\x89\x83\x43\x83\x80";

// Keeps a count field and its byte block in step: the count becomes the number of entries and the
// block is resized to match. Each byte cycles through 0 to 4, offset by the seed, so four entries
// with seed 3 give 3, 4, 0, 1.
inline void FillSet(TBlockData& set, int32_t& count, int32_t entries, int32_t seed) {
  count = entries;
  set.Resize(entries);
  for (int32_t i = 0; i < entries; ++i) set.Set<uint8_t>(i, static_cast<uint8_t>((i + seed) % 5));
}

inline void FillScript(TLcfEventScriptList& script, int32_t seed) {
  // Clearing first drops whatever the script held, so the result is the same three lines each
  // time.
  script.Clear();
  script.AddLine(10110, 0, "Message " + std::to_string(seed), {});
  // The trailing -1 puts a negative parameter into a script line.
  script.AddLine(10220, 0, "", {1, seed, 0, 1, 0, -1});
  script.AddLine(0, 0, "", {});
}

inline void FillHero(TLcfPlayerItem& hero, int32_t id) {
  hero.Name = "Hero " + std::to_string(id);
  hero.Title = kKatakanaName;
  hero.SpriteFile = "Actor1";
  hero.SpriteIndex = id % 8;
  hero.MaxLevel = 50;
  hero.CriticalEnabled = 0;
  // Covers every level from 1 to kCurveLevels at index level - 1; level 1 gets 110 and each
  // further level gets 10 more.
  for (int32_t level = 1; level <= kCurveLevels; ++level) {
    hero.ParameterCurves[static_cast<size_t>(level - 1)] = static_cast<uint16_t>(100 + 10 * level);
  }
  hero.InitialEquipment = {static_cast<uint16_t>(id), 2, 0, 0, 5};
  hero.ClassId = 1;
  hero.BattleX = 200 + id;
  // GetOrCreate makes learning entries 1 and 2 if they are missing, so each entry carries one
  // changed field.
  hero.Learning.GetOrCreate(1).SkillId = id;
  hero.Learning.GetOrCreate(2).Level = 10;
  // Two number sets of different lengths (4 and 3) give the hero two count-and-block pairs that
  // differ in size.
  FillSet(hero.ConditionRanks, hero.ConditionRankCount, 4, id);
  FillSet(hero.AttributeRanks, hero.AttributeRankCount, 3, id);
  hero.BattleCommands = {1, 2, 3, -1, -1, -1, -1};
}

inline void FillItem(TLcfItemItem& item, int32_t id) {
  item.Name = "Item " + std::to_string(id);
  item.Description = "Restores " + std::to_string(id) + " HP";
  // id % 11 cycles the kind through the values 0 to 10 as ids grow.
  item.Kind = static_cast<TItemKind>(id % 11);
  item.Price = 10 * id;
  item.Uses = 0;
  item.HitRate = 95;
  item.HpPoints = id;
  FillSet(item.HeroSet, item.HeroSetCount, 4, id);
  FillSet(item.ClassSet, item.ClassSetCount, 3, id);
  item.WeaponAnimation = 2;
  item.AnimationData.GetOrCreate(2).Pose = 5;
}

inline void FillSkill(TLcfSkillItem& skill, int32_t id) {
  skill.Name = "Skill " + std::to_string(id);
  skill.UseMessage1 = " casts a spell!";
  skill.Type = static_cast<TSkillType>(id % 4);
  skill.SpCost = id % 50;
  skill.Scope = TSkillScope::AllEnemies;
  skill.SoundEffect.Name = "Magic1";
  skill.Power = 20 + id;
  skill.AffectsHp = 1;
  FillSet(skill.Conditions, skill.ConditionCount, 5, id);
  skill.BattlerPose = 4;
  skill.AnimationData.GetOrCreate(1).Movement = 2;
}

inline void FillMonster(TLcfMonsterItem& monster, int32_t id) {
  monster.Name = kKatakanaName + std::to_string(id);
  monster.GraphicFile = "Slime";
  monster.Hue = id % 360;
  monster.MaxHp = 30 + id;
  monster.Gold = id;
  monster.DropItemId = 1;
  FillSet(monster.AttributeRanks, monster.AttributeRankCount, 3, id);
  TLcfMonsterActItem& action = monster.Actions.GetOrCreate(1);
  action.Kind = TMonsterActKind::Skill;
  action.SkillId = 2;
  action.Rating = 30;
  monster.Actions.GetOrCreate(2).BasicAction = 2;
}

inline void FillMonsterGroup(TLcfMonGroupItem& group, int32_t id) {
  group.Name = "Troop " + std::to_string(id);
  TLcfMonGroupMonsterItem& member = group.Members.GetOrCreate(1);
  member.MonsterId = id;
  member.X = 160;
  member.Y = 100;
  group.Members.GetOrCreate(2).Hidden = 1;
  FillSet(group.TerrainSet, group.TerrainSetCount, 2, id);
  TLcfBattleEventPageItem& page = group.Pages.GetOrCreate(1);
  // Two trigger flags are combined so that a page condition carries more than one bit.
  page.Trigger.Flags = TLcfBattleEventTrigger::kSwitchA | TLcfBattleEventTrigger::kTurn;
  page.Trigger.TurnB = 2;
  FillScript(page.Script, id);
}

inline void FillAnimation(TLcfAnimationItem& animation, int32_t id) {
  animation.Name = "Hit " + std::to_string(id);
  animation.SheetFile = "Attack1";
  animation.Position = 1;
  TLcfAnimationTimingItem& timing = animation.Timings.GetOrCreate(1);
  timing.Frame = 2;
  timing.Sound.Name = "Blow1";
  timing.FlashScope = 1;
  // Frames 1 to 3 each get one cell whose index is the frame number and whose X is -8, -16 and -24
  // in turn.
  for (int32_t frame = 1; frame <= 3; ++frame) {
    TLcfAnimationCellItem& cell = animation.Frames.GetOrCreate(frame).Cells.GetOrCreate(1);
    cell.CellIndex = frame;
    cell.X = -8 * frame;
    cell.Zoom = 80;
  }
}

inline void FillSystemAndTerms(TLctDataBase& db) {
  TLcfSystem& system = db.System;
  system.SystemFile = "System";
  system.TitleFile = "Title";
  system.InitialPartyCount = 2;
  // Resize counts bytes here: two 16-bit members need four bytes, which matches InitialPartyCount
  // 2. MenuCommands likewise gets six bytes for its three entries.
  system.InitialParty.Resize(4);
  system.InitialParty.Set<uint16_t>(0, 1);
  system.InitialParty.Set<uint16_t>(1, 2);
  system.MenuCommandCount = 3;
  system.MenuCommands.Resize(6);
  for (int32_t i = 0; i < 3; ++i) system.MenuCommands.Set<uint16_t>(i, static_cast<uint16_t>(i + 1));
  system.TitleMusic.Name = "Title1";
  system.BattleMusic.Tempo = 120;
  system.CursorSound.Name = "Cursor1";
  system.TeleportErase = 3;
  system.TestHero = 0;
  system.SaveCount = 41;
  TLcfTestPlayerItem& member = system.TestParty.GetOrCreate(1);
  member.Level = 10;
  member.Weapon = 3;
  db.Terms.Term(tmCurrency) = "G";
  db.Terms.Term(tmVictory) = kKatakanaName;
  db.Terms.Shop(1).Texts[stBuy] = "Buy";
  db.Terms.Inn(1).Texts[itStay] = "Stay";
}

inline void FillBattleTables(TLctDataBase& db) {
  db.BattleSystem.BattleType = 2;
  db.BattleSystem.DefeatAction = 1;
  db.BattleSystem.Commands.Resize(3);
  db.BattleSystem.Commands.At(0).Name = "Attack";
  db.BattleSystem.Commands.At(2).Type = 4;
  TLcfAnimation2Item& set = db.BattlerAnimationSets.At(0);
  set.Name = "Set";
  set.Poses.At(0).SheetFile = "Hero1";
  set.Weapons.At(3).SheetRow = 2;
  TLcfJobItem& job = db.Classes.At(0);
  job.Name = "Knight";
  job.Learning.GetOrCreate(1).SkillId = 3;
  job.BattleCommands[6] = 4;
}

inline void FillSmallTables(TLctDataBase& db, int32_t count) {
  db.Terrain.Resize(count);
  // Terrain elements are reached through Items() and cast to their concrete type. Each one uses
  // its own Index for its name and its damage.
  for (const auto& item : db.Terrain.Items()) {
    auto& ground = static_cast<TLcfGroundItem&>(*item);
    ground.Name = "Ground " + std::to_string(ground.Index);
    ground.Damage = ground.Index;
    ground.StepSound.Name = "Step";
  }
  db.Attributes.At(0).Name = "Fire";
  db.Attributes.At(0).Kind = TAttributeKind::Magical;
  db.Conditions.At(0).Name = "Poison";
  db.Conditions.At(0).MessageHero = " is poisoned!";
  db.TileSets.At(0).SheetFile = "World";
  db.TileSets.At(0).TerrainIds[5] = 2;
  db.TileSets.At(0).UpperFlags[7] = 0;
  // Switches and Variables get `count` entries, but only the first switch and the last variable
  // are named, so the rest stay at their defaults. With count 3, the named variable is At(2).
  db.Switches.Resize(count);
  db.Switches.At(0).Name = "Door open";
  db.Variables.Resize(count);
  db.Variables.At(count - 1).Name = "Steps";
}

// Resizes the table, then calls fill on each element with the element's Index as the id rather
// than the loop position, so ids follow whatever numbering the table gives its elements.
template <class TTable, class TFill>
void FillTable(TTable& table, int32_t count, TFill&& fill) {
  table.Resize(count);
  for (int32_t position = 0; position < count; ++position) {
    auto& item = table.At(position);
    fill(item, item.Index);
  }
}

// `count` elements in each large table (heroes, skills, items, monsters, groups,
// animations, common events), a handful in the others.
inline void FillDataBase(TLctDataBase& db, int32_t count) {
  FillTable(db.Heroes, count, FillHero);
  FillTable(db.Skills, count, FillSkill);
  FillTable(db.Items, count, FillItem);
  FillTable(db.Monsters, count, FillMonster);
  FillTable(db.MonsterGroups, count, FillMonsterGroup);
  FillTable(db.BattleAnimations, count, FillAnimation);
  FillTable(db.CommonEvents, count, [](TLcfCommonEventItem& event, int32_t id) {
    event.Name = "Common " + std::to_string(id);
    // The trigger cycles through 3, 4 and 5 as ids grow.
    event.Trigger = static_cast<uint8_t>(3 + id % 3);
    event.SwitchId = id;
    FillScript(event.Script, id);
  });
  // The small tables always get three elements, whatever count the caller asked for.
  FillSmallTables(db, 3);
  FillSystemAndTerms(db);
  FillBattleTables(db);
}

}  // namespace sample_db
