/*
 * Loads and saves the database through a fixed array of chunk descriptors, each pairing a
 * top-level chunk id with one of the member tables. Every load path ends in Parse, which reads the
 * magic, hands each chunk to the table with the matching id, and resets every table if reading
 * throws. LoadFromFile resets only when the file's size or modification time differs from the file
 * loaded last, so reading the same file again reads over tables that are already filled.
 * LoadFromBytes always resets first, and saving writes the magic and then every table in array
 * order.
 */
#include "files/LD_DataBase.h"

#include <system_error>

namespace {

// The file system's modification time of a file, in its own fixed units; only compared
// for equality.
int64_t ModificationAge(const std::filesystem::path& path) {
  // The error_code overload does not throw. On failure the age is 0, the same value a reset
  // stores, so only the size then tells two files apart.
  std::error_code error;
  const auto time = std::filesystem::last_write_time(path, error);
  return error ? 0 : static_cast<int64_t>(time.time_since_epoch().count());
}

}  // namespace

// Entries are listed in ascending id order, which is the order SaveToStream writes them in. The
// list must fill all kTableCount slots, since every entry's Table is dereferenced.
TLctDataBase::TLctDataBase()
    : chunks_{{
          {11, "Heroes", &Heroes},
          {12, "Skills", &Skills},
          {13, "Items", &Items},
          {14, "Monsters", &Monsters},
          {15, "MonsterGroups", &MonsterGroups},
          {16, "Terrain", &Terrain},
          {17, "Attributes", &Attributes},
          {18, "Conditions", &Conditions},
          {19, "BattleAnimations", &BattleAnimations},
          {20, "TileSets", &TileSets},
          {21, "Terms", &Terms},
          {22, "System", &System},
          {23, "Switches", &Switches},
          {24, "Variables", &Variables},
          {25, "CommonEvents", &CommonEvents},
          {29, "BattleSystem", &BattleSystem},
          {30, "Classes", &Classes},
          {32, "BattlerAnimationSets", &BattlerAnimationSets},
      }} {
  // Only catalogs get the element cap; the other tables are single records with no count.
  for (const auto& chunk : chunks_) {
    if (auto* list = dynamic_cast<TCatalog*>(chunk.Table)) list->SetMaxCount(kMaxTableElements);
  }
  Reset();
}

void TLctDataBase::Reset() {
  for (const auto& chunk : chunks_) {
    // Catalogs are sized to one default element. Any other table is cleared as a single record, so
    // it must derive from TCatalogBaseItem for this cast to hold.
    if (auto* list = dynamic_cast<TCatalog*>(chunk.Table)) list->Resize(1);
    else static_cast<TCatalogBaseItem*>(chunk.Table)->Clear();
  }
  LoadedSize = 0;
  LoadedAge = 0;
}

// A linear search over the array. It returns nullptr for ids with no table, and Parse then loads
// nothing for them.
TStreamable* TLctDataBase::TableById(int32_t id) const {
  for (const auto& chunk : chunks_) {
    if (chunk.Id == id) return chunk.Table;
  }
  return nullptr;
}

void TLctDataBase::Parse(TMemoryStream& stream) {
  try {
    ReadProjectData([&] {
      ReadMagic(stream, kDataBaseMagic);
      ReadChunksToEnd(stream, [&](int32_t id) {
        if (TStreamable* table = TableById(id)) table->LoadFromStream(stream);
        return true;
      });
    });
  } catch (const EGameError&) {
    // Half a database is worse than none: whoever goes on sees every table reset.
    Reset();
    // The exception is rethrown after the reset, so the caller sees the error and all tables are
    // empty.
    throw;
  }
}

void TLctDataBase::LoadFromFile(const std::filesystem::path& path) {
  TMemoryStream stream;
  stream.LoadFromFile(path);
  const int64_t size = stream.Size();
  const int64_t age = ModificationAge(path);
  // With the same size and time, no reset happens: chunks are read over the current contents, and
  // tables the file leaves out keep what they had.
  if (size != LoadedSize || age != LoadedAge) {
    Reset();
    LoadedSize = size;
    LoadedAge = age;
  }
  Parse(stream);
}

void TLctDataBase::Load(const std::filesystem::path& gameFolder) { LoadFromFile(gameFolder / kDataBaseFileName); }

void TLctDataBase::LoadFromBytes(std::span<const uint8_t> bytes) {
  Reset();
  TMemoryStream stream(bytes);
  Parse(stream);
}

void TLctDataBase::SaveToStream(TStream& stream) {
  WriteCountedString(stream, kDataBaseMagic);
  for (const auto& chunk : chunks_) WriteChunk(stream, chunk.Id, *chunk.Table);
}

void TLctDataBase::SaveToFile(const std::filesystem::path& path) {
  // Wraps rather than overflows after 2^31 saves.
  System.SaveCount = static_cast<int32_t>(static_cast<uint32_t>(System.SaveCount) + 1u);
  TMemoryStream stream;
  SaveToStream(stream);
  // SaveCount has already been raised by this point, so it stays raised even if writing the file
  // fails.
  stream.SaveToFile(path);
}
