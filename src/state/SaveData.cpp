#include "state/SaveData.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <utility>

#include "assets/AssetFinder.h"
#include "assets/GameArchive.h"
#include "files/LD_DataBase.h"
#include "files/LD_Dump.h"
#include "files/LD_MapTree.h"
#include "platform/Error.h"
#include "platform/FileSync.h"
#include "platform/Glyphs.h"
#include "gamegfx/GR_System.h"
#include "party/LGD_PartyInfo.h"
#include "state/WorldSaves.h"
#include "world/LGD_Teleport.h"
#include "world/LGD_World.h"
#include "files/LD_TableRecordMembers.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSaveChunkNames[kSaveChunkCount] = {
    "Header", "System",   "Screen",    "Pictures", "PartyWalker", "Boat",        "Ship",        "Airship",
    "Heroes", "Party",    "Teleports", "Map",      "Panorama",    "Interpreter", "CommonEvents"};

// The serialised form of an empty record and of an empty list alike: a record's closing
// 0 or a list's count 0. Written for a chunk nothing is plugged into yet, so that the
// object that later reads it finds a well-formed empty body.
constexpr uint8_t kEmptyBody[] = {0};

constexpr const char* kTemporarySuffix = ".tmp";

using R = TLcfgSaveHeader;
using F = TFieldRows<R>;

constexpr std::array<std::string R::*, R::kFaceSlots> kFaceFiles{&R::Face1File, &R::Face2File, &R::Face3File,
                                                                 &R::Face4File};
constexpr std::array<int32_t R::*, R::kFaceSlots> kFaceIndexes{&R::Face1Index, &R::Face2Index, &R::Face3Index,
                                                               &R::Face4Index};

bool IsFaceSlot(int32_t slot) { return slot >= 0 && slot < R::kFaceSlots; }

// Temporary files of saves that never finished (a crash, a kill, a power cut) are this
// old at least; younger ones may be another player's save in progress. A save is
// written in well under a second.
constexpr auto kStaleTemporaryAge = std::chrono::minutes(1);

bool IsTemporaryOf(const std::string& fileName, const std::string& slotName) {
  return fileName.size() > slotName.size() + std::strlen(kTemporarySuffix) && fileName.starts_with(slotName + ".") &&
         fileName.ends_with(kTemporarySuffix);
}

// Removes the regular temporary files of `slot` that a failed run left behind; links and
// anything else by such a name are left alone.
void RemoveStaleTemporariesOf(const fs::path& slot) {
  std::error_code ec;
  const fs::path folder = slot.parent_path().empty() ? fs::path(".") : slot.parent_path();
  const std::string slotName = slot.filename().string();
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!IsTemporaryOf(name, slotName)) continue;
    std::error_code statusError;
    if (!fs::is_regular_file(it->symlink_status(statusError))) continue;
    const auto written = fs::last_write_time(it->path(), statusError);
    if (statusError || now - written < kStaleTemporaryAge) continue;
    fs::remove(it->path(), statusError);
  }
}

// The object's JSON indented one level, for a member of the whole save's object.
std::string NestedJson(TStreamable& object) {
  std::string json = ObjectToJson(object);
  while (!json.empty() && json.back() == '\n') json.pop_back();
  std::string nested;
  nested.reserve(json.size() + json.size() / 8);
  for (const char c : json) {
    nested += c;
    if (c == '\n') nested += "  ";
  }
  return nested;
}

}  // namespace

// --- Header ----------------------------------------------------------------------------------

const TFieldTable<TLcfgSaveHeader>& TLcfgSaveHeader::Fields() {
  static const TFieldTable<R> table({
      F::Custom(1, "SavedAt", [](R& r, TCatalogVarData& var, bool) { var.SetReal(&r.SavedAt, 0.0); }),
      F::Text<&R::LeaderName>(11, "LeaderName"),
      F::Integer<&R::LeaderLevel>(12, "LeaderLevel", 0),
      F::Integer<&R::LeaderHp>(13, "LeaderHp", 0),
      F::Text<&R::Face1File>(21, "Face1File"),
      F::Integer<&R::Face1Index>(22, "Face1Index", 0),
      F::Text<&R::Face2File>(23, "Face2File"),
      F::Integer<&R::Face2Index>(24, "Face2Index", 0),
      F::Text<&R::Face3File>(25, "Face3File"),
      F::Integer<&R::Face3Index>(26, "Face3Index", 0),
      F::Text<&R::Face4File>(27, "Face4File"),
      F::Integer<&R::Face4Index>(28, "Face4Index", 0),
  });
  return table;
}
template class TTableRecord<TLcfgSaveHeader, TCatalogBaseItem>;

void TLcfgSaveHeader::Clear() {
  TTableRecord::Clear();
  SavedAt = 0.0;  // described by hand: the row table clears only the fields it binds
}

const std::string& TLcfgSaveHeader::FaceFile(int32_t slot) const {
  static const std::string kNone;
  return IsFaceSlot(slot) ? this->*kFaceFiles[static_cast<size_t>(slot)] : kNone;
}

int32_t TLcfgSaveHeader::FaceIndex(int32_t slot) const {
  return IsFaceSlot(slot) ? this->*kFaceIndexes[static_cast<size_t>(slot)] : 0;
}

void TLcfgSaveHeader::SetFace(int32_t slot, const std::string& file, int32_t index) {
  if (!IsFaceSlot(slot)) return;
  this->*kFaceFiles[static_cast<size_t>(slot)] = file;
  this->*kFaceIndexes[static_cast<size_t>(slot)] = index;
}

// --- Save data --------------------------------------------------------------------------------

const char* SaveChunkName(int32_t id) {
  if (id < kFirstSaveChunk || id > kLastSaveChunk) return nullptr;
  return kSaveChunkNames[id - kFirstSaveChunk];
}

double LocalTimeAsDays() {
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  const sys_days date = year{local.tm_year + 1900} / month{static_cast<unsigned>(local.tm_mon + 1)} /
                        day{static_cast<unsigned>(local.tm_mday)};
  const sys_days epoch = year{1899} / December / day{30};
  const int64_t seconds = int64_t{local.tm_hour} * 3600 + local.tm_min * 60 + local.tm_sec;
  return static_cast<double>((date - epoch).count()) + static_cast<double>(seconds) / 86400.0;
}

TLcfgSaveData::TLcfgSaveData(TLcfgSaveDataServices services)
    : services_(std::move(services)), system_(std::make_unique<TLcfgSystem>(services_.system)) {
  Plug(kSaveHeaderChunk, &header_, [this] { header_.Clear(); });
  Plug(kSaveSystemChunk, system_.get(), [this] { system_->Clear(); });
}

void TLcfgSaveData::Plug(TSaveChunk chunk, TStreamable* object, std::function<void()> reset,
                         std::function<void()> afterRead) {
  if (chunk < kFirstSaveChunk || chunk > kLastSaveChunk) throw EGameError("No such save chunk");
  PartOf(chunk) = TPart{object, std::move(reset), std::move(afterRead)};
}

void TLcfgSaveData::PlugUnsaved(std::function<void()> reset) { unsavedResets_.push_back(std::move(reset)); }

void TLcfgSaveData::ResetAll() {
  for (const TPart& part : parts_) {
    if (part.reset) part.reset();
  }
  for (const auto& reset : unsavedResets_) reset();
}

std::string SaveFolderName(const std::string& gameFolder) {
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(fs::absolute(gameFolder.empty() ? "." : gameFolder, ec), ec);
  std::string whole = canonical.string();
  while (whole.size() > 1 && whole.back() == '/') whole.pop_back();
  fs::path name = fs::path(whole).filename();
  if (IsGameArchiveName(whole)) name = name.stem();
  return HashedFolderName(name.string(), whole);
}

std::string SaveFolderOf(const TSaveFolder& folder) {
  if (!folder.useDataFolder) return IncludeTrailingDelimiter(folder.gameFolder);
  const std::string data = GetDataFolder(folder.environment ? folder.environment : SystemEnvironment());
  if (data.empty()) throw EGameError(kNoSaveFolderText);
  return data + "Yarrow/saves/" + SaveFolderName(folder.place.empty() ? folder.gameFolder : folder.place) + "/";
}

std::string TLcfgSaveData::SaveFolderPath() const {
  const std::string path = SaveFolderOf(services_.folder);
  // Made before every access; a folder that cannot be made shows as the file error.
  std::error_code ec;
  if (!path.empty()) fs::create_directories(path, ec);
  return path;
}

std::string TLcfgSaveData::SlotPath(int32_t slot) const {
  char name[32];
  std::snprintf(name, sizeof name, "Save%.2d.lsd", slot);
  return SaveFolderPath() + name;
}

TStreamable* TLcfgSaveData::PluggedObject(int32_t id) const {
  return id >= kFirstSaveChunk && id <= kLastSaveChunk ? PartOf(id).object : nullptr;
}

std::optional<std::string> TLcfgSaveData::ExistingSlotPath(int32_t slot) const {
  std::string path;
  try {
    path = SlotPath(slot);
  } catch (const EGameError&) {
    return std::nullopt;  // no save folder: no saves either
  }
  // Only a regular file: a pipe by that name would block the reading for ever.
  if (!platform::IsRegularFile(path)) return std::nullopt;
  return path;
}

bool TLcfgSaveData::LoadSlot(int32_t slot) {
  HeaderOnly = false;
  lastError_.clear();
  const std::optional<std::string> path = ExistingSlotPath(slot);
  if (!path) return false;
  try {
    LoadFromFile(*path);
    return true;
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  // A half-loaded game must not be played on.
  ResetAll();
  return false;
}

bool TLcfgSaveData::ReadHeader(int32_t slot) {
  header_.Clear();
  HeaderOnly = true;
  const std::optional<std::string> path = ExistingSlotPath(slot);
  if (!path) return false;
  try {
    LoadFromFile(*path);
    return true;
  } catch (const std::exception&) {
    header_.Clear();  // a damaged file counts as an empty slot
    return false;
  }
}

void TLcfgSaveData::RemoveStaleTemporaries() const {
  try {
    SaveFolderOf(services_.folder);
  } catch (const EGameError&) {
    return;
  }
  for (int32_t slot = TLcfgSystem::kFirstSaveSlot; slot <= TLcfgSystem::kLastSaveSlot; ++slot) {
    RemoveStaleTemporariesOf(SlotPath(slot));
  }
}

bool TLcfgSaveData::SaveSlot(int32_t slot) {
  lastError_.clear();
  try {
    SaveToFile(SlotPath(slot));
    return true;
  } catch (const std::exception& e) {
    lastError_ = e.what();
    return false;
  }
}

void TLcfgSaveData::NewGame() {
  ResetAll();
  const TMapPlace place = services_.mapTree.NewGamePlace();
  if (moveParty) moveParty(place.MapId, place.X, place.Y);
}

void TLcfgSaveData::LoadFromFile(const fs::path& path) {
  if (!HeaderOnly) ResetAll();
  TMemoryStream stream(ReadFileBytes(path));
  Parse(stream);
}

void TLcfgSaveData::LoadFromBytes(std::span<const uint8_t> bytes) {
  if (!HeaderOnly) ResetAll();
  TMemoryStream stream(bytes);
  Parse(stream);
}

void TLcfgSaveData::Parse(TStream& stream) {
  ReadMagic(stream, kSaveMagic);
  bool toTheEnd = true;
  ReadChunksToEnd(stream, [&](int32_t id) { return toTheEnd = ReadChunk(id, stream); });
  if (toTheEnd && afterLoad) afterLoad();
}

bool TLcfgSaveData::ReadChunk(int32_t id, TStream& stream) {
  // Reading a header must never change the live game, whatever order the chunks are in.
  if (HeaderOnly && id != kSaveHeaderChunk) return true;
  if (TStreamable* object = PluggedObject(id)) {
    object->LoadFromStream(stream);
    if (const TPart& part = PartOf(id); part.afterRead) part.afterRead();
  }
  if (id == kSavePicturesChunk && afterPictures) afterPictures();
  return !(HeaderOnly && id == kSaveHeaderChunk);
}

void TLcfgSaveData::FillHeader() {
  header_.Clear();
  header_.SavedAt = services_.now ? services_.now() : LocalTimeAsDays();
  if (describeParty) describeParty(header_);
}

void TLcfgSaveData::SaveToStream(TStream& stream) {
  FillHeader();
  WriteCountedString(stream, kSaveMagic);
  for (int32_t id = kFirstSaveChunk; id <= kLastSaveChunk; ++id) {
    if (TStreamable* object = PluggedObject(id)) WriteChunk(stream, id, *object);
    else WriteChunk(stream, id, kEmptyBody);
  }
}

void TLcfgSaveData::SaveToFile(const fs::path& path) {
  TMemoryStream bytes;
  SaveToStream(bytes);
  RemoveStaleTemporariesOf(path);
  // The old save stays whole until the new one is complete on the disk: a crash or a
  // full disk part way costs the new save, never the old.
  const platform::TReplaceOutcome outcome = platform::ReplaceFile(path.string(), bytes.Bytes(), kTemporarySuffix);
  if (!outcome.Replaced()) throw EGameError(platform::ReplaceFailureText(path.string(), outcome));
  platform::SyncFolder(path.parent_path().empty() ? "." : path.parent_path().string());
}

std::string SaveDataToJson(TLcfgSaveData& saveData) {
  std::string out = "{\n  \"magic\": \"";
  out += kSaveMagic;
  out += '"';
  for (int32_t id = kFirstSaveChunk; id <= kLastSaveChunk; ++id) {
    out += ",\n  \"";
    out += SaveChunkName(id);
    out += "\": ";
    TStreamable* object = saveData.PluggedObject(id);
    out += object ? NestedJson(*object) : "null";
  }
  out += "\n}\n";
  return out;
}

bool IsSaveFile(std::span<const uint8_t> bytes) {
  constexpr size_t kLength = sizeof kSaveMagic - 1;
  return bytes.size() > kLength && bytes[0] == kLength &&
         std::equal(kSaveMagic, kSaveMagic + kLength, bytes.begin() + 1);
}

