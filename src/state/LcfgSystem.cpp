/*
 * Holds and persists the running game's system state. Fields() maps each saved chunk id to a
 * member; the overrides get generated rows that point into their arrays. Clear and LoadFromStream
 * first reset or read the fields, then bring the outside world in line: the system graphic, the
 * face picture and, on Clear only, the reserved menu sounds. Switches and variables live in byte
 * blocks whose length always matches their count fields. Music, sound and transition getters
 * return the game's override when one is stored, else the database's setting, which they reach
 * through the member-pointer tables below.
 */
#include "state/LcfgSystem.h"

#include <algorithm>
#include <utility>

#include "assets/AssetFinder.h"
#include "audio/AudioTunewell.h"
#include "files/LD_DataBase.h"
#include "gamegfx/GR_Face.h"
#include "gamegfx/GR_System.h"
#include "interpreter/LGD_Scripter.h"
#include "files/LD_TableRecordMembers.h"

namespace {

using R = TLcfgSystem;
using F = TFieldRows<R>;

// The database's system settings the overrides replace, in the overrides' order.
constexpr std::array<TLcfMusic TLcfSystem::*, kSystemMusicCount> kDataBaseMusic{
    &TLcfSystem::TitleMusic, &TLcfSystem::BattleMusic, &TLcfSystem::VictoryMusic,  &TLcfSystem::InnMusic,
    &TLcfSystem::BoatMusic,  &TLcfSystem::ShipMusic,   &TLcfSystem::AirshipMusic, &TLcfSystem::GameOverMusic};
// Same order as TSystemSoundKind and the sound override chunks 91 to 102, so one index picks both
// the override and the database field.
constexpr std::array<TLcfSound TLcfSystem::*, kSystemSoundCount> kDataBaseSound{
    &TLcfSystem::CursorSound,        &TLcfSystem::DecisionSound,      &TLcfSystem::CancelSound,
    &TLcfSystem::BuzzerSound,        &TLcfSystem::BattleStartSound,   &TLcfSystem::EscapeSound,
    &TLcfSystem::MonsterAttackSound, &TLcfSystem::MonsterDamageSound, &TLcfSystem::HeroDamageSound,
    &TLcfSystem::EvadeSound,         &TLcfSystem::MonsterDefeatSound, &TLcfSystem::ItemSound};
// Same order as TTransitionKind and the transition chunks 111 to 116.
constexpr std::array<uint8_t TLcfSystem::*, kTransitionCount> kDataBaseTransition{
    &TLcfSystem::TeleportErase,   &TLcfSystem::TeleportShow,   &TLcfSystem::BattleStartErase,
    &TLcfSystem::BattleStartShow, &TLcfSystem::BattleEndErase, &TLcfSystem::BattleEndShow};

// Chunk ids of the overrides: the music ids are split around the four music slots.
constexpr std::array<int32_t, kSystemMusicCount> kMusicOverrideIds{71, 72, 73, 74, 79, 80, 81, 82};
constexpr int32_t kFirstSoundOverrideId = 91;
constexpr int32_t kFirstTransitionId = 111;

// The four sounds the menus play all the time keep a sound slot of their own.
constexpr std::array<TSystemSoundKind, 4> kReservedSounds{TSystemSoundKind::Cursor, TSystemSoundKind::Decision,
                                                          TSystemSoundKind::Cancel, TSystemSoundKind::Buzzer};

constexpr const char* kMusicOverrideNames[kSystemMusicCount] = {
    "TitleMusic", "BattleMusic", "VictoryMusic", "InnMusic", "BoatMusic", "ShipMusic", "AirshipMusic", "GameOverMusic"};
constexpr const char* kSoundOverrideNames[kSystemSoundCount] = {
    "CursorSound",        "DecisionSound",      "CancelSound",     "BuzzerSound", "BattleStartSound",   "EscapeSound",
    "MonsterAttackSound", "MonsterDamageSound", "HeroDamageSound", "EvadeSound",  "MonsterDefeatSound", "ItemSound"};
constexpr const char* kTransitionNames[kTransitionCount] = {"TeleportErase",   "TeleportShow",   "BattleStartErase",
                                                            "BattleStartShow", "BattleEndErase", "BattleEndShow"};

// One function per array index, because a row can only hold a plain function pointer, so the index
// has to be a template argument; the trailing bool is not used.
template <size_t I>
void DescribeMusicOverride(R& r, TCatalogVarData& var, bool) {
  // A music override is stored as a nested record, like CurrentMusic.
  var.SetData(vdRecord, &r.MusicOverrides[I]);
}
template <size_t I>
void DescribeSoundOverride(R& r, TCatalogVarData& var, bool) {
  var.SetData(vdRecord, &r.SoundOverrides[I]);
}
template <size_t I>
void DescribeTransition(R& r, TCatalogVarData& var, bool) {
  // A transition override is one fixed byte; 255 (kTransitionFromDataBase) means no override.
  var.SetData(vdFixed, static_cast<void*>(&r.TransitionOverrides[I]), 1);
}

// Expands to one row per index. With kSystemMusicCount 8, index 4 gets chunk id
// kMusicOverrideIds[4] = 79 and the name "BoatMusic".
template <size_t... I>
std::vector<TFieldRow<R>> MusicOverrideRows(std::index_sequence<I...>) {
  return {F::Custom(kMusicOverrideIds[I], kMusicOverrideNames[I], &DescribeMusicOverride<I>)...};
}
template <size_t... I>
std::vector<TFieldRow<R>> SoundOverrideRows(std::index_sequence<I...>) {
  // Sound ids run on from 91, so ItemSound (index 11) is chunk 102.
  return {F::Custom(kFirstSoundOverrideId + static_cast<int32_t>(I), kSoundOverrideNames[I], &DescribeSoundOverride<I>)...};
}
template <size_t... I>
std::vector<TFieldRow<R>> TransitionRows(std::index_sequence<I...>) {
  return {F::Custom(kFirstTransitionId + static_cast<int32_t>(I), kTransitionNames[I], &DescribeTransition<I>)...};
}

// Turns an enum class value into an array index; the enums' order matches the arrays.
size_t At(auto kind) { return static_cast<size_t>(kind); }

// The stored value where it lies in [low, high], else the default.
void KeepInRange(int32_t& value, int32_t low, int32_t high, int32_t fallback) {
  if (value < low || value > high) value = fallback;
}

// Clears a block read from a file down to `count` elements of `size` bytes, so that
// the count and the bytes agree from then on.
void FitBlock(TBlockData& block, int32_t& count, int32_t cap, int64_t elementSize) {
  // A stored count of 150000 becomes 100000, and a negative count becomes 0, giving an empty
  // block.
  count = std::clamp(count, 0, cap);
  // The size is worked out in 64 bits so that count times element size cannot overflow; 100000
  // variables need 400000 bytes.
  block.Resize(int64_t{count} * elementSize);
}

// The interpreter holds switch and variable ranges to these ids.
static_assert(TLcfgSystem::kMaxSwitchId == kHighestSwitchId && TLcfgSystem::kMaxVariableId == kHighestVariableId);

// Grows the array to hold element `id` (1-based); false when the id is not allowed.
bool MakeRoom(TBlockData& block, int32_t& count, int32_t id, int32_t cap, int64_t elementSize) {
  // Id 0 or id 100001 is refused, so the caller's write is dropped.
  if (id < 1 || id > cap) return false;
  // Example: SetVariable(5, 7) with a count of 3 raises the count to 5 and the block to 20 bytes.
  // An id at or below the count leaves the size as it is.
  if (id > count) {
    count = id;
    block.Resize(int64_t{id} * elementSize);
  }
  return true;
}

}  // namespace

const TFieldTable<TLcfgSystem>& TLcfgSystem::Fields() {
  // Built once, on first call. JoinRows appends the generated override rows to the fixed rows. The
  // third argument of a row is the default that Clear restores.
  static const TFieldTable<R> table(JoinRows<R>(
      {
          F::RawByte<&R::SceneIndex>(1, "SceneIndex"),
          F::Integer<&R::FrameCounter>(11, "FrameCounter", 0),
          F::Text<&R::SystemOverride>(21, "SystemOverride"),
          F::Integer<&R::TileOverride>(22, "TileOverride", 0),
          F::Integer<&R::FontOverride>(23, "FontOverride", 0),
          F::Integer<&R::SwitchCountField>(31, "SwitchCount", 0),
          F::Block<&R::Switches, &R::SwitchCountField, uint8_t>(32, "Switches"),
          F::Integer<&R::VariableCountField>(33, "VariableCount", 0),
          F::Block<&R::Variables, &R::VariableCountField, int32_t>(34, "Variables"),
          F::Integer<&R::MessageTransparent>(41, "MessageTransparent", 0),
          F::Integer<&R::MessagePosition>(42, "MessagePosition", 2),
          F::Flag<&R::MessageAvoidsHero>(43, "MessageAvoidsHero", 1),
          F::Flag<&R::MessageLetsEventsRun>(44, "MessageLetsEventsRun", 0),
          F::Text<&R::FaceName>(51, "FaceName"),
          F::Integer<&R::FaceIndex>(52, "FaceIndex", 0),
          F::Integer<&R::FaceRight>(53, "FaceRight", 0),
          F::Flag<&R::FaceMirrored>(54, "FaceMirrored", 0),
          F::Flag<&R::FaceEnabled>(55, "FaceEnabled", 0),
          F::Flag<&R::MusicStopped>(61, "MusicStopped", 0),
          F::Nested<&R::CurrentMusic>(75, "CurrentMusic"),
          F::Nested<&R::MapMusic>(76, "MapMusic"),
          F::Nested<&R::MusicBeforeBattle>(77, "MusicBeforeBattle"),
          F::Nested<&R::MemorisedMusic>(78, "MemorisedMusic"),
          F::Flag<&R::TeleportAllowed>(121, "TeleportAllowed", 1),
          F::Flag<&R::EscapeAllowed>(122, "EscapeAllowed", 1),
          F::Flag<&R::SavingAllowed>(123, "SavingAllowed", 1),
          F::Flag<&R::MenuAllowed>(124, "MenuAllowed", 1),
          F::Text<&R::BattleBackground>(125, "BattleBackground"),
          F::Integer<&R::SaveCount>(131, "SaveCount", 0),
          F::Integer<&R::LastSaveSlot>(132, "LastSaveSlot", 1),
          F::Flag<&R::BattleTimeMode>(140, "BattleTimeMode", 0),
      },
      MusicOverrideRows(std::make_index_sequence<kSystemMusicCount>()),
      SoundOverrideRows(std::make_index_sequence<kSystemSoundCount>()),
      TransitionRows(std::make_index_sequence<kTransitionCount>())));
  return table;
}
// Explicit instantiation of the table record template for this record type.
template class TTableRecord<TLcfgSystem, TCatalogBaseItem>;

TLcfgSystem::TLcfgSystem(TLcfgSystemServices services) : services_(std::move(services)) {
  // Set before Clear, which may already load the face into this sheet.
  faceSheet_.transparent = true;
  // readingFields_ is still false here, so a new state also loads graphics, reserves menu sounds
  // and loads the face.
  Clear();
}

void TLcfgSystem::ClearFields() {
  TTableRecord::Clear();  // every row to its default; the overrides are cleared here
  // Empty names mean "no override", so the music and sound getters fall back to the database.
  for (auto& music : MusicOverrides) {
    music.Clear();
    music.Name.clear();
  }
  for (auto& sound : SoundOverrides) {
    sound.Clear();
    sound.Name.clear();
  }
  // Every transition goes back to the database's choice.
  TransitionOverrides.fill(kTransitionFromDataBase);
  BattleTerrain = 0;
}

void TLcfgSystem::Clear() {
  ClearFields();
  // Set only while LoadFromStream runs, so the generic reader's clear leaves pictures and the
  // sound cache alone.
  if (readingFields_) return;
  ApplyGraphics();
  ReserveMenuSounds();
  LoadFace();
}

namespace {

// The generic reader clears the record first; while it reads, that clear must not
// reload pictures or touch the sound cache.
class TFieldsOnlyClear {
 public:
  // The destructor also runs when the read throws, so the flag is never left set.
  explicit TFieldsOnlyClear(bool& flag) : flag_(flag) { flag_ = true; }
  ~TFieldsOnlyClear() { flag_ = false; }
  TFieldsOnlyClear(const TFieldsOnlyClear&) = delete;
  TFieldsOnlyClear& operator=(const TFieldsOnlyClear&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void TLcfgSystem::LoadFromStream(TStream& stream) {
  {
    TFieldsOnlyClear guard(readingFields_);
    // The generic reader calls Clear first, which the guard turns into a fields-only clear.
    TTableRecord::LoadFromStream(stream);
  }
  // Runs before ApplyGraphics and LoadFace so that they only ever see an in-range FaceIndex.
  NormaliseLoaded();
  ApplyGraphics();
  LoadFace();
}

void TLcfgSystem::NormaliseLoaded() {
  // Switches take one byte each and variables four, matching the Get and Set element types.
  FitBlock(Switches, SwitchCountField, kMaxSwitchId, 1);
  FitBlock(Variables, VariableCountField, kMaxVariableId, 4);
  // An unknown scene number from a file starts the game on the field.
  if (SceneIndex >= kSceneCount) SceneIndex = kSceneField;
  KeepInRange(FaceIndex, 0, kFaceCellCount - 1, 0);
  // A last slot of 0 or 16 falls back to slot 1.
  KeepInRange(LastSaveSlot, kFirstSaveSlot, kLastSaveSlot, kFirstSaveSlot);
}

// --- Switches and variables --------------------------------------------------------------

void TLcfgSystem::SetSwitchCount(int32_t count) {
  SwitchCountField = std::clamp(count, 0, kMaxSwitchId);
  // Shrinking drops the switches above the new count; growing adds new ones.
  Switches.Resize(SwitchCountField);
}

// An id outside 1..count reads as off without touching the block; any nonzero byte reads as on.
bool TLcfgSystem::GetSwitch(int32_t id) const { return id >= 1 && id <= SwitchCountField && Switches.Get<uint8_t>(id - 1) != 0; }

void TLcfgSystem::SetSwitch(int32_t id, bool value) {
  if (MakeRoom(Switches, SwitchCountField, id, kMaxSwitchId, 1)) Switches.Set<uint8_t>(id - 1, value ? 1 : 0);
}

void TLcfgSystem::SetVariableCount(int32_t count) {
  VariableCountField = std::clamp(count, 0, kMaxVariableId);
  // Four bytes per variable.
  Variables.Resize(int64_t{VariableCountField} * 4);
}

int32_t TLcfgSystem::GetVariable(int32_t id) const {
  // An unset or out-of-range id reads as 0.
  return id >= 1 && id <= VariableCountField ? Variables.Get<int32_t>(id - 1) : 0;
}

void TLcfgSystem::SetVariable(int32_t id, int32_t value) {
  if (MakeRoom(Variables, VariableCountField, id, kMaxVariableId, 4)) Variables.Set<int32_t>(id - 1, value);
}

// --- Music and sound -----------------------------------------------------------------------

std::string TLcfgSystem::ResolveMusic(const std::string& name) { return services_.assets.FindAsset(kMusicFolder, name); }

std::string TLcfgSystem::ResolveSound(const std::string& name) { return services_.assets.FindAsset(kSoundFolder, name); }

void TLcfgSystem::PlayMusic(const TLcfMusic& music, bool force) {
  // Example: CurrentMusic is "Town" and not stopped, and "Town" is played again without force. The
  // piece keeps playing, and only volume, tempo and balance change.
  if (force || MusicStopped != 0 || music.Name != CurrentMusic.Name) {
    // The silence name stops the music instead of looking up a file.
    if (music.Name == kSilenceName) {
      TunewellStopMusic();
    } else {
      TunewellPlayMusic(ResolveMusic(music.Name));
      TunewellFadeInMusic(music.FadeIn);
    }
  }
  TunewellSetMusicVolume(music.Volume);
  TunewellSetMusicTempo(music.Tempo);
  TunewellSetMusicBalance(music.Balance);
  // Recorded even for silence, so a later call with the same name does not restart it.
  CurrentMusic = music;
  MusicStopped = 0;
  // Opening a piece of music can take longer than a frame.
  if (services_.resync) services_.resync();
}

void TLcfgSystem::FadeOutMusic(int32_t milliseconds) {
  // A second fade, or a fade after StopMusic, does nothing.
  if (MusicStopped != 0) return;
  TunewellFadeOutMusic(milliseconds);
  MusicStopped = 1;
}

void TLcfgSystem::StopMusic() {
  TunewellStopMusic();
  MusicStopped = 1;
}

void TLcfgSystem::PlaySound(const TLcfSound& sound) {
  // Silence plays nothing and skips the asset lookup.
  if (sound.Name == kSilenceName) return;
  TunewellPlaySound(ResolveSound(sound.Name), sound.Volume, sound.Tempo, sound.Balance);
}

void TLcfgSystem::ReserveMenuSounds() {
  for (const TSystemSoundKind kind : kReservedSounds) {
    // Goes through SystemSound, so a game override of these four is what gets reserved.
    const std::string& name = SystemSound(kind).Name;
    if (name != kSilenceName) TunewellReserveSound(ResolveSound(name));
  }
}

// --- System settings ------------------------------------------------------------------------

const TLcfMusic& TLcfgSystem::SystemMusic(TSystemMusicKind kind) const {
  const TLcfMusic& override = MusicOverrides.at(At(kind));
  // The pointer-to-member table picks the database field that matches the kind.
  return override.Name.empty() ? services_.dataBase.System.*kDataBaseMusic[At(kind)] : override;
}

void TLcfgSystem::SetSystemMusic(TSystemMusicKind kind, const TLcfMusic& music) {
  TLcfMusic& override = MusicOverrides.at(At(kind));
  override = music;
  // Example: setting Battle music to exactly the database's battle music clears the override name,
  // so later reads follow the database.
  if (music == services_.dataBase.System.*kDataBaseMusic[At(kind)]) override.Name.clear();
}

const TLcfSound& TLcfgSystem::SystemSound(TSystemSoundKind kind) const {
  const TLcfSound& override = SoundOverrides.at(At(kind));
  return override.Name.empty() ? services_.dataBase.System.*kDataBaseSound[At(kind)] : override;
}

void TLcfgSystem::SetSystemSound(TSystemSoundKind kind, const TLcfSound& sound) {
  // The old reserved sound is released before the override changes, because SystemSound would
  // report the new one afterwards.
  const bool reserved = std::find(kReservedSounds.begin(), kReservedSounds.end(), kind) != kReservedSounds.end();
  if (reserved) TunewellReleaseSound(ResolveSound(SystemSound(kind).Name));
  TLcfSound& override = SoundOverrides.at(At(kind));
  override = sound;
  if (sound == services_.dataBase.System.*kDataBaseSound[At(kind)]) override.Name.clear();
  // Reserves whatever is now in effect, override or database.
  if (reserved) TunewellReserveSound(ResolveSound(SystemSound(kind).Name));
}

uint8_t TLcfgSystem::Transition(TTransitionKind kind) const {
  const uint8_t override = TransitionOverrides.at(At(kind));
  // 255 is the only value treated as "no override".
  return override == kTransitionFromDataBase ? services_.dataBase.System.*kDataBaseTransition[At(kind)] : override;
}

void TLcfgSystem::SetTransition(TTransitionKind kind, uint8_t value) {
  const bool fromDataBase = value == services_.dataBase.System.*kDataBaseTransition[At(kind)];
  // Storing the sentinel rather than the value keeps reads tied to the database's setting.
  TransitionOverrides.at(At(kind)) = fromDataBase ? kTransitionFromDataBase : value;
}

const std::string& TLcfgSystem::SystemGraphicName() const {
  // An empty override name means the database's system file is in use.
  return SystemOverride.empty() ? services_.dataBase.System.SystemFile : SystemOverride;
}

void TLcfgSystem::SetSystemGraphic(const std::string& name, int32_t tile, int32_t font) {
  const TLcfSystem& base = services_.dataBase.System;
  // If any one of the three differs, all three are stored together. If all match the database, the
  // overrides are reset and the game falls back to the database.
  if (name != base.SystemFile || tile != base.WindowBackground || font != base.Font) {
    SystemOverride = name;
    TileOverride = tile;
    FontOverride = font;
  } else {
    SystemOverride.clear();
    TileOverride = 0;
    FontOverride = 0;
  }
  ApplyGraphics();
}

void TLcfgSystem::ApplyGraphics() {
  // A dumped save never touches pictures.
  if (!services_.loadPictures) return;
  const TLcfSystem& base = services_.dataBase.System;
  const bool overridden = !SystemOverride.empty();
  // The tile setting is passed on as a flag, nonzero or not, from the override when a name
  // override exists, else from the database. The frame file is sent only when the database turns
  // the frame on.
  services_.graphic.Apply(TSystemGraphicSettings{
      SystemGraphicName(),
      base.System2File,
      base.ShowFrame != 0 ? base.FrameFile : std::string(),
      (overridden ? TileOverride : base.WindowBackground) != 0,
      overridden ? FontOverride : base.Font,
  });
}

// --- Face -------------------------------------------------------------------------------------

void TLcfgSystem::LoadFace() {
  if (!services_.loadPictures) return;
  // With no face name, the sheet is emptied, so messages show no leftover face.
  if (FaceName.empty()) {
    faceSheet_.Clear();
    return;
  }
  LoadFaceCell(faceSheet_, services_.assets, FaceName, FaceIndex, true);
  // Mirroring is applied after the cell is loaded, to that one cell.
  if (FaceMirrored != 0) faceSheet_.MirrorHorizontally();
}
