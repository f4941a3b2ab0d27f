#pragma once
// The database: every table of the game that does not change while it is played, read
// once at start-up from "Yarrow.ldb" and only read after that. Our tools also write it.
//
// The file is the magic "LctDataBase" as a counted string, then top-level chunks up to
// the end of the file, one per table; ids this program does not know are skipped.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>

#include "files/LD_Animation.h"
#include "files/LD_CommonEvent.h"
#include "files/LD_Hero.h"
#include "files/LD_Monster.h"
#include "files/LD_System.h"
#include "files/LcfStream.h"

inline constexpr char kDataBaseMagic[] = "LctDataBase";
inline constexpr char kDataBaseFileName[] = "Yarrow.ldb";

// One table of the file: its top-level chunk id, a name for dumps, the object.
struct TDataBaseChunk {
  int32_t Id;
  const char* Name;
  TStreamable* Table;
};

class TLctDataBase {
 public:
  static constexpr size_t kTableCount = 18;
  // Elements of one table at most: ten times what the editor lets a game have.
  static constexpr int32_t kMaxTableElements = 50000;

  // Every table reset.
  TLctDataBase();
  TLctDataBase(const TLctDataBase&) = delete;
  TLctDataBase& operator=(const TLctDataBase&) = delete;

  // Every numbered table holds one default element with index 1, the single records
  // their defaults; LoadedSize and LoadedAge become 0.
  void Reset();
  // Reads the file; tables the file leaves out keep what the reset gave them. The
  // tables are reset first unless the file's size and modification time are those of
  // the file loaded last. A missing file raises the file-open error; a file that is no
  // database, or is cut short or malformed, raises ELcfReadError and leaves every
  // table reset.
  void LoadFromFile(const std::filesystem::path& path);
  // "Yarrow.ldb" in the game folder.
  void Load(const std::filesystem::path& gameFolder);
  // Reset, then read a whole database file held in memory; errors as LoadFromFile.
  void LoadFromBytes(std::span<const uint8_t> bytes);

  // The magic and every table, in chunk id order.
  void SaveToStream(TStream& stream);
  // As the editor saves: the system record's SaveCount goes up by one first.
  void SaveToFile(const std::filesystem::path& path);

  // The tables in chunk id order.
  const std::array<TDataBaseChunk, kTableCount>& Chunks() const { return chunks_; }

  TLcfPlayer Heroes;
  TLcfSkill Skills;
  TLcfItem Items;
  TLcfMonster Monsters;
  TLcfMonGroup MonsterGroups;
  TLcfGround Terrain;
  TLcfAttrib Attributes;
  TLcfStatus Conditions;
  TLcfAnimation BattleAnimations;
  TLcfChipSet TileSets;
  TLcfVocabulary Terms;
  TLcfSystem System;
  TLcfSwitch Switches;
  TLcfVariable Variables;
  TLcfCommonEvent CommonEvents;
  TLcfBattle BattleSystem;
  TLcfJob Classes;
  TLcfAnimation2 BattlerAnimationSets;

  // Size in bytes and modification time of the file loaded last; 0 after a reset.
  int64_t LoadedSize = 0;
  int64_t LoadedAge = 0;

 private:
  // The magic and the chunks, without a reset; any failure resets every table.
  void Parse(TMemoryStream& stream);
  TStreamable* TableById(int32_t id) const;

  std::array<TDataBaseChunk, kTableCount> chunks_;
};
