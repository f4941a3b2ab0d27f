/*
 * Checks TLctDataBase: it writes and reads back byte for byte, loads files holding only the
 * header, skips unknown top-level chunks, refuses broken input with one read error, loads from and
 * saves to files, and raises a message per table for missing elements. Test inputs are built from
 * kMagic followed by top-level chunks, each an id byte, a size byte and a body. After any failed
 * or bare load, ExpectReset requires every numbered table to hold one default element numbered 1,
 * and the whole database to save the same bytes as a freshly built one.
 */
#include "files/LD_DataBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/ChunkBytes.h"
#include "files/SampleDataBase.h"

namespace {

namespace fs = std::filesystem;

// The header starts with 11, the length of the text "LctDataBase" that follows; the map tree
// header below is built the same way, 10 and "LctMapTree".
const TByteVector kMagic = Join(TByteVector{11}, "LctDataBase");

// Copies the stream's bytes into a vector so that whole saves can be compared with EXPECT_EQ.
TByteVector SaveDataBase(TLctDataBase& db) {
  TMemoryStream stream;
  db.SaveToStream(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

// A top-level chunk holding `body`.
TByteVector Chunk(uint8_t id, const TByteVector& body) {
  // The size is written as a single byte, so these tests keep their bodies short.
  return Join(TByteVector{id, static_cast<uint8_t>(body.size())}, body);
}

// Every numbered table holds one default element numbered 1.
void ExpectReset(TLctDataBase& db) {
  // Only tables that are TCatalog are checked for their element numbers. The byte comparison after
  // the loop covers everything else.
  for (const auto& chunk : db.Chunks()) {
    if (auto* list = dynamic_cast<TCatalog*>(chunk.Table)) {
      EXPECT_EQ(Indexes(*list), std::vector<int32_t>{1}) << chunk.Name;
    }
  }
  TLctDataBase fresh;
  EXPECT_EQ(SaveDataBase(db), SaveDataBase(fresh));
}

fs::path TempFile(const std::string& name) { return fs::path(testing::TempDir()) / name; }

void WriteFile(const fs::path& path, const TByteVector& bytes) { TMemoryStream(bytes).SaveToFile(path); }

TEST(DataBaseTest, WrittenDataBaseLoadsAndWritesBackByteForByte) {
  TLctDataBase original;
  // The count given to FillDataBase sets how many elements the sample tables get; a fill of 3
  // gives Heroes.Count() of 3 further down.
  sample_db::FillDataBase(original, 4);
  const TByteVector bytes = SaveDataBase(original);

  TLctDataBase loaded;
  loaded.LoadFromBytes(bytes);
  // Saving the loaded copy must reproduce the original bytes exactly, so a load keeps everything
  // the writer puts out.
  EXPECT_EQ(SaveDataBase(loaded), bytes);
  EXPECT_EQ(loaded.Heroes.ById(3).Name, "Hero 3");
  EXPECT_EQ(loaded.Heroes.ById(3).ParameterCurves[0], 110);
  EXPECT_EQ(loaded.MonsterGroups.ById(2).Pages.ItemAt(0)->Script.LineAt(0).Text, "Message 2");
  EXPECT_EQ(loaded.CommonEvents.At(3).Script.LineAt(1).Param(5), -1);
  EXPECT_EQ(loaded.Terms.Shop(1).Text(stBuy), "Buy");
  EXPECT_EQ(loaded.System.InitialPartyAt(1), 2);
  EXPECT_EQ(loaded.Classes.At(0).BattleCommands[6], 4);
}

TEST(DataBaseTest, FileWithOnlyTheMagicGivesOneDefaultElementPerTable) {
  TLctDataBase db;
  sample_db::FillDataBase(db, 2);
  // Loading into a database that is already filled must discard the sample content, not merge the
  // file into it.
  db.LoadFromBytes(kMagic);
  ExpectReset(db);
  // Default elements carry their default values: a hero's MaxLevel of 99 and hero 1 in the first
  // party slot.
  EXPECT_EQ(db.Heroes.ById(1).MaxLevel, 99);
  EXPECT_EQ(db.System.InitialPartyAt(0), 1);
  EXPECT_EQ(db.BattleSystem.Commands.Count(), 1);
}

TEST(DataBaseTest, UnknownTopLevelChunksAreSkipped) {
  // Chunk 26, then heroes 1, 2 and 5 (empty records).
  const TByteVector bytes = Join(kMagic, Chunk(26, {0x01, 0x02, 0x03}), Chunk(11, {0x03, 0x01, 0x00, 0x02, 0x00, 0x05, 0x00}));
  TLctDataBase db;
  db.LoadFromBytes(bytes);
  // Element numbers come from the records in the file and may leave gaps, so after 2 comes 5 and
  // there is no hero 3.
  EXPECT_EQ(Indexes(db.Heroes), (std::vector<int32_t>{1, 2, 5}));
  try {
    db.Heroes.ById(3);
    FAIL() << "hero 3 was found";
  } catch (const EGameError& error) {
    // A missing element is a lookup error with the script message, not a read error.
    EXPECT_STREQ(error.what(), "Event script referenced a hero that does not exist.");
  }
}

TEST(DataBaseTest, UnreadableFilesRaiseTheReadErrorAndLeaveEveryTableReset) {
  TLctDataBase written;
  sample_db::FillDataBase(written, 2);
  const TByteVector good = SaveDataBase(written);
  const std::vector<std::pair<const char*, TByteVector>> cases = {
      {"map tree magic", Join(TByteVector{10}, "LctMapTree")},
      {"empty file", {}},
      {"cut short", TByteVector(good.begin(), good.end() - 7)},
      {"cut inside a table", TByteVector(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2))},
      {"chunk longer than the file", Join(kMagic, TByteVector{11, 0x7F, 0x00})},
      {"broken script", Join(kMagic, Chunk(25, {0x01, 0x01, 0x16, 0x03, 0x81, 0x80, 0x00, 0x00}))},
      // Each hero is a large record that two bytes of file could describe.
      {"50001 heroes", Join(kMagic, Chunk(11, {0x83, 0x86, 0x51}))},
  };
  // Each case starts from a filled database, so the reset after the failure can be seen.
  for (const auto& [name, bytes] : cases) {
    TLctDataBase db;
    sample_db::FillDataBase(db, 2);
    try {
      db.LoadFromBytes(bytes);
      ADD_FAILURE() << name << ": loaded";
    } catch (const ELcfReadError& error) {
      // Every kind of broken input must raise ELcfReadError with this same message, whatever is
      // wrong with the bytes.
      EXPECT_STREQ(error.what(), "Event script referenced a \"shigunichi\" that does not exist.") << name;
    }
    // A failed load must leave every table reset, never half loaded.
    ExpectReset(db);
  }
}

TEST(DataBaseTest, LoadFromFileKeepsTheFileSizeAndResetsTablesAFileLeavesOut) {
  TLctDataBase source;
  sample_db::FillDataBase(source, 3);
  const fs::path full = TempFile("full.ldb");
  const fs::path bare = TempFile("bare.ldb");
  WriteFile(full, SaveDataBase(source));
  WriteFile(bare, kMagic);

  TLctDataBase db;
  db.LoadFromFile(full);
  // LoadedSize holds the byte count of the file loaded last.
  EXPECT_EQ(db.LoadedSize, static_cast<int64_t>(fs::file_size(full)));
  EXPECT_EQ(db.Heroes.Count(), 3);
  db.LoadFromFile(bare);
  EXPECT_EQ(db.LoadedSize, static_cast<int64_t>(kMagic.size()));
  // Loading the bare file resets Heroes to a single default hero with an empty name, instead of
  // keeping the three heroes from the previous load.
  EXPECT_EQ(db.Heroes.Count(), 1);
  EXPECT_EQ(db.Heroes.ById(1).Name, "");
}

TEST(DataBaseTest, MissingFileRaisesTheFileOpenError) {
  TLctDataBase db;
  try {
    // Load is given a folder; the error names the file Yarrow.ldb, so that name is joined to the
    // folder.
    db.Load(TempFile("no such folder"));
    FAIL() << "loaded";
  } catch (const ELcfReadError&) {
    // The ELcfReadError handler comes first, so a read error cannot pass for the error of a file
    // that fails to open.
    FAIL() << "a missing file is not an unreadable one";
  } catch (const EGameError& error) {
    EXPECT_NE(std::string(error.what()).find("Yarrow.ldb"), std::string::npos) << error.what();
  }
}

TEST(DataBaseTest, SavingToAFileCountsTheSave) {
  TLctDataBase db;
  db.System.SaveCount = 41;
  const fs::path path = TempFile("counted.ldb");
  // SaveToFile writes a SaveCount one higher than the count it held, so 41 reads back as 42.
  db.SaveToFile(path);
  TLctDataBase loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded.System.SaveCount, 42);
}

// Every lookup of the database raises its own message for a missing element.
TEST(DataBaseTest, LookupsOfMissingElementsRaiseTheirTablesMessages) {
  TLctDataBase db;
  // A battler animation set without poses and weapon animations.
  db.LoadFromBytes(Join(kMagic, Chunk(32, {0x01, 0x01, 0x0A, 0x01, 0x00, 0x0B, 0x01, 0x00, 0x00})));
  // ById takes an element number and At takes a position from 0. With one element in each table,
  // ById(2) and At(1) both miss, and ById(0) and ById(-1) miss too.
  const std::vector<std::pair<std::function<void()>, const char*>> cases = {
      {[&] { db.Heroes.ById(2); }, "Event script referenced a hero that does not exist."},
      {[&] { db.Classes.ById(0); }, "Event script referenced a job class that does not exist."},
      {[&] { db.Skills.ById(-1); }, "Event script referenced a skill that does not exist."},
      {[&] { db.Items.ById(2); }, "Event script referenced an item that does not exist."},
      {[&] { db.Monsters.ById(2); }, "Event script referenced a monster that does not exist."},
      {[&] { db.MonsterGroups.ById(2); }, "Event script referenced a monster group that does not exist."},
      {[&] { db.Terrain.ById(2); }, "Event script referenced terrain that does not exist."},
      {[&] { db.Attributes.ById(2); }, "Event script referenced an attribute that does not exist."},
      {[&] { db.Conditions.ById(2); }, "Event script referenced a condition that does not exist."},
      {[&] { db.BattleAnimations.ById(2); }, "Event script referenced a battle animation that does not exist."},
      {[&] { db.BattleAnimations.At(1); }, "Event script referenced a battle animation that does not exist."},
      {[&] { db.TileSets.ById(2); }, "Event script referenced a tileset that does not exist."},
      {[&] { db.Switches.ById(2); }, "Event script referenced a switch that does not exist."},
      {[&] { db.Variables.ById(2); }, "Event script referenced a variable that does not exist."},
      {[&] { db.CommonEvents.ById(2); }, "Event script referenced a common event that does not exist."},
      {[&] { db.CommonEvents.At(-1); }, "Event script referenced a common event that does not exist."},
      {[&] { db.BattlerAnimationSets.ById(2); }, "Event script referenced a battle animation that does not exist."},
      {[&] { db.BattlerAnimationSets.At(1); }, "Event script referenced a battle animation that does not exist."},
      {[&] { db.BattleSystem.Commands.ById(2); }, "Event script referenced a battle command that does not exist."},
      {[&] { db.BattleSystem.Commands.At(1); }, "Event script referenced a battle command that does not exist."},
      {[&] { db.BattlerAnimationSets.At(0).PoseAt(0); }, "Event script referenced a battle pose that does not exist."},
      {[&] { db.BattlerAnimationSets.At(0).WeaponAt(0); },
       "Event script referenced a weapon animation that does not exist."},
      {[&] { db.Items.ById(1).AnimationData.ById(2); },
       "Event script referenced a battle animation that does not exist."},
      {[&] { db.Skills.ById(1).AnimationData.ById(0); },
       "Event script referenced a battle animation that does not exist."},
  };
  // Cases are reported by their index, since the lambdas carry no names.
  for (size_t i = 0; i < cases.size(); ++i) {
    try {
      cases[i].first();
      ADD_FAILURE() << "case " << i << " found an element";
    } catch (const EGameError& error) {
      EXPECT_STREQ(error.what(), cases[i].second) << "case " << i;
    }
  }
  // The default elements are still reached after all the failed lookups: hero 1 by its number and
  // the first battle command at position 0.
  EXPECT_EQ(db.Heroes.ById(1).Index, 1);
  EXPECT_EQ(db.BattleSystem.Commands.At(0).Index, 1);
}

}  // namespace
