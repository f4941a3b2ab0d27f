#pragma once
// The save files: fifteen slots, each the whole runtime state of a game in progress as
// a small header for the save/load screen and one chunk per runtime state object.
//
// The container resets, reads and writes the runtime objects. Objects of other parts of
// the player plug themselves into their chunk (Plug) when they are made; a chunk with
// nothing plugged in is written empty and skipped when read.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "assets/FileSystem.h"
#include "files/LD_Fields.h"
#include "state/LcfgSystem.h"

class TLcfMapTree;

inline constexpr char kSaveMagic[] = "LcfSaveData";

// What the save/load screen shows of a slot without loading the whole game.
class TLcfgSaveHeader : public TTableRecord<TLcfgSaveHeader, TCatalogBaseItem> {
 public:
  static constexpr int32_t kFaceSlots = 4;

  TLcfgSaveHeader() { Clear(); }
  static const TFieldTable<TLcfgSaveHeader>& Fields();
  void Clear() override;

  // Party member slot 0 to 3; "" and 0 outside them.
  const std::string& FaceFile(int32_t slot) const;
  int32_t FaceIndex(int32_t slot) const;
  void SetFace(int32_t slot, const std::string& file, int32_t index);

  double SavedAt = 0.0;  // local time as days since 30 December 1899, the time of day the fraction
  std::string LeaderName;
  int32_t LeaderLevel = 0;
  int32_t LeaderHp = 0;
  std::string Face1File;
  int32_t Face1Index = 0;
  std::string Face2File;
  int32_t Face2Index = 0;
  std::string Face3File;
  int32_t Face3Index = 0;
  std::string Face4File;
  int32_t Face4Index = 0;
};

// The top-level chunks of a save file, in the order they are written.
enum TSaveChunk : int32_t {
  kSaveHeaderChunk = 100,        // TLcfgSaveHeader, here
  kSaveSystemChunk = 101,        // TLcfgSystem, here
  kSaveScreenChunk = 102,        // screen effects
  kSavePicturesChunk = 103,      // pictures
  kSavePartyWalkerChunk = 104,   // the party on the map
  kSaveBoatChunk = 105,          // vehicle 1
  kSaveShipChunk = 106,          // vehicle 2
  kSaveAirshipChunk = 107,       // vehicle 3
  kSaveHeroesChunk = 108,        // the heroes
  kSavePartyChunk = 109,         // party, inventory and counters
  kSaveTeleportsChunk = 110,     // teleport destinations
  kSaveMapChunk = 111,           // the current map and its events
  kSavePanoramaChunk = 112,      // panorama
  kSaveInterpreterChunk = 113,   // the map event interpreter
  kSaveCommonEventsChunk = 114,  // common event states
};
inline constexpr int32_t kFirstSaveChunk = kSaveHeaderChunk;
inline constexpr int32_t kLastSaveChunk = kSaveCommonEventsChunk;
inline constexpr int32_t kSaveChunkCount = kLastSaveChunk - kFirstSaveChunk + 1;

// The name of a top-level chunk in dumps ("System"); null outside 100 to 114.
const char* SaveChunkName(int32_t id);

// Where the slots live: the game folder, or, for a game that cannot be written there
// (from an archive, in a read-only folder, or a program file whose owner-write bit is
// off), a folder of the user's data folder: $XDG_DATA_HOME/Yarrow/saves/<SaveFolderName>/.
struct TSaveFolder {
  std::string gameFolder;  // with or without a trailing separator
  bool useDataFolder = false;
  TEnvironment environment;  // for the data folder; null: the process environment
  // Where the game came from when that is not its folder (the archive it was unpacked
  // from): the data folder's save folder is named after it, so that it stays the same
  // when the archive is unpacked anew. Empty: the game folder.
  std::string place;
};

// The message of a save or a load when the game needs the data folder and there is none.
inline constexpr char kNoSaveFolderText[] = "Saving is not possible: neither XDG_DATA_HOME nor HOME is set.";

// The folder the slots of a game live in, with a trailing separator; throws EGameError
// with kNoSaveFolderText when it would be in a data folder that is not known.
std::string SaveFolderOf(const TSaveFolder& folder);

struct TLcfgSaveDataServices {
  TLcfgSystemServices system;
  TLcfMapTree& mapTree;
  TSaveFolder folder;
  // The header's SavedAt; null: the local time now. Tests and headless runs fix it.
  std::function<double()> now;
};

// The data folder's folder for a game's slots: the game folder's (or archive's) name and
// a short hash of its whole canonical path, so that games of the same name never share
// slots and no name can lead out of the saves folder.
std::string SaveFolderName(const std::string& gameFolder);

// The local time now as days since 30 December 1899 with the time of day as the fraction.
double LocalTimeAsDays();

class TLcfgSaveData {
 public:
  static constexpr int32_t kSlotCount = 15;

  explicit TLcfgSaveData(TLcfgSaveDataServices services);
  TLcfgSaveData(const TLcfgSaveData&) = delete;
  TLcfgSaveData& operator=(const TLcfgSaveData&) = delete;

  TLcfgSaveHeader& Header() { return header_; }
  TLcfgSystem& System() { return *system_; }

  // --- Plugging in the runtime objects of other parts of the player. The object and
  // the functions must live as long as the container (or until unplugged with nulls).
  // `reset` brings the object to a new game's state; ResetAll calls them in chunk order.
  // `afterRead`, when given, runs right after the object's chunk was read (the party's
  // map is loaded there, before the later chunks that depend on it).
  void Plug(TSaveChunk chunk, TStreamable* object, std::function<void()> reset,
            std::function<void()> afterRead = {});
  // Runtime objects that are reset with the others but not saved (the battle's
  // monsters, the battle interpreter); reset after every saved one, in plugging order.
  void PlugUnsaved(std::function<void()> reset);
  // The field scene's move of the party for a new game: (map id, x, y), direction
  // argument 0, carried out at once.
  std::function<void(int32_t mapId, int32_t x, int32_t y)> moveParty;
  // Fills the header's leader and faces from the party; not called when unset.
  std::function<void(TLcfgSaveHeader&)> describeParty;
  // The screen record's steps after the pictures were read and after the whole file.
  std::function<void()> afterPictures;
  std::function<void()> afterLoad;

  // Every runtime object to its new-game state, in chunk order, then the unsaved ones.
  void ResetAll();
  // The folder the slots live in (made when missing), with a trailing separator; throws
  // EGameError when there is none (see SaveFolderOf).
  std::string SaveFolderPath() const;
  // The save folder + "Save%.2d.lsd"; any number is formatted.
  std::string SlotPath(int32_t slot) const;

  // Loads the slot. False when there is no such file, and when it cannot be read or is
  // damaged: then every object is left reset (not half loaded) and LastError tells why.
  bool LoadSlot(int32_t slot);
  // Only the header; false, with the header cleared, when the file is missing or damaged.
  bool ReadHeader(int32_t slot);
  // Writes the slot in full or not at all: false when it cannot be written, and the
  // slot's old file is then left as it was.
  bool SaveSlot(int32_t slot);
  // Removes the temporaries that saves of this game's slots killed part way left in the
  // save folder (those older than a minute: a younger one may be a save in progress).
  void RemoveStaleTemporaries() const;
  // Resets everything and moves the party to the start position; raises "You must set
  // a starting party position." when the map tree has none.
  void NewGame();
  const std::string& LastError() const { return lastError_; }
  // The object plugged into chunk `id`, or null.
  TStreamable* PluggedObject(int32_t id) const;

  // --- The file itself; these raise on failure.
  void LoadFromFile(const std::filesystem::path& path);
  void LoadFromBytes(std::span<const uint8_t> bytes);
  void SaveToStream(TStream& stream);
  // Through a temporary file renamed over the old one once it is complete and on disk.
  void SaveToFile(const std::filesystem::path& path);

  // Only the header is read by the loaders while set.
  bool HeaderOnly = false;

 private:
  struct TPart {
    TStreamable* object = nullptr;
    std::function<void()> reset;
    std::function<void()> afterRead;
  };

  // The slot's path when its file exists.
  std::optional<std::string> ExistingSlotPath(int32_t slot) const;
  void Parse(TStream& stream);
  bool ReadChunk(int32_t id, TStream& stream);
  void FillHeader();
  TPart& PartOf(int32_t id) { return parts_[static_cast<size_t>(id - kFirstSaveChunk)]; }
  const TPart& PartOf(int32_t id) const { return parts_[static_cast<size_t>(id - kFirstSaveChunk)]; }

  TLcfgSaveDataServices services_;
  TLcfgSaveHeader header_;
  std::unique_ptr<TLcfgSystem> system_;
  std::array<TPart, kSaveChunkCount> parts_;
  std::vector<std::function<void()>> unsavedResets_;
  std::string lastError_;
};

// The save data as JSON with named fields: the header, the system state and every
// plugged-in object; null for a chunk nothing is plugged into.
std::string SaveDataToJson(TLcfgSaveData& saveData);

// Whether the bytes begin with a save file's magic.
bool IsSaveFile(std::span<const uint8_t> bytes);
