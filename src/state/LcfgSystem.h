#pragma once
// The runtime system state: the part of a game in progress that is not about maps,
// characters or the party. The current scene and frame counter, switches and
// variables, the message options and the face, the music now and remembered, and the
// game's overrides of the database's system settings.
//
// It is also the single door to music and sound effects, so that "the database's
// choice unless the game changed it" is decided in one place.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "files/LD_Fields.h"
#include "files/LcfMusic.h"
#include "graphics/VesperSheet.h"

class TLctDataBase;
class TAssetFinder;
class TLcfSystemGraphic;

enum TSceneIndex : uint8_t {
  kSceneField = 0,
  kSceneMenu = 1,
  kSceneBattle = 2,
  kSceneShop = 3,
  kSceneName = 4,
  kSceneSaveFile = 5,
  kSceneTitle = 6,
  kSceneGameOver = 7,
  kSceneDebug = 8,
  kSceneCount = 9,
};

// The database's eight system musics, in the order of their save chunks.
enum class TSystemMusicKind : int32_t { Title, Battle, Victory, Inn, Boat, Ship, Airship, GameOver };
// The database's twelve system sound effects, in the order of their save chunks.
enum class TSystemSoundKind : int32_t {
  Cursor,
  Decision,
  Cancel,
  Buzzer,
  BattleStart,
  Escape,
  MonsterAttack,
  MonsterDamage,
  HeroDamage,
  Evade,
  MonsterDefeat,
  Item
};
// The database's six screen transitions.
enum class TTransitionKind : int32_t {
  TeleportErase,
  TeleportShow,
  BattleStartErase,
  BattleStartShow,
  BattleEndErase,
  BattleEndShow
};

inline constexpr int32_t kSystemMusicCount = 8;
inline constexpr int32_t kSystemSoundCount = 12;
inline constexpr int32_t kTransitionCount = 6;

// What the state works with, passed in so that tests can build it on fakes. All
// references must outlive the state.
struct TLcfgSystemServices {
  TLctDataBase& dataBase;
  TAssetFinder& assets;
  TLcfSystemGraphic& graphic;
  // Re-times the frame schedule after something slow (starting a piece of music);
  // the display's Resync in the program, nothing in tests.
  std::function<void()> resync;
  // False where only the saved values matter (dumping a save): the system graphic and
  // the face are then never loaded, so a save naming pictures that are not there reads.
  bool loadPictures = true;
};

class TLcfgSystem : public TTableRecord<TLcfgSystem, TCatalogBaseItem> {
 public:
  // Switch and variable ids above this are ignored: a script or a save file must not be
  // able to make the arrays take gigabytes.
  static constexpr int32_t kMaxSwitchId = 100000;
  static constexpr int32_t kMaxVariableId = 100000;
  static constexpr uint8_t kTransitionFromDataBase = 255;
  static constexpr int32_t kFirstSaveSlot = 1;
  static constexpr int32_t kLastSaveSlot = 15;

  explicit TLcfgSystem(TLcfgSystemServices services);
  TLcfgSystem(const TLcfgSystem&) = delete;
  TLcfgSystem& operator=(const TLcfgSystem&) = delete;

  static const TFieldTable<TLcfgSystem>& Fields();

  // A new game's state, then the system graphic, the reserved sounds and the face.
  void Clear() override;
  // The saved fields, then the system graphic and the face (the sound cache is kept).
  // Values that index something and are out of range fall back to their defaults.
  void LoadFromStream(TStream& stream) override;

  // --- Switches and variables: ids from 1; reading outside 1..count gives 0, writing
  // below 1 or above the cap is ignored, writing above the count grows the array.
  int32_t SwitchCount() const { return SwitchCountField; }
  void SetSwitchCount(int32_t count);
  bool GetSwitch(int32_t id) const;
  void SetSwitch(int32_t id, bool value);
  int32_t VariableCount() const { return VariableCountField; }
  void SetVariableCount(int32_t count);
  int32_t GetVariable(int32_t id) const;
  void SetVariable(int32_t id, int32_t value);

  // --- Music and sound: the only way the game starts them.
  // Restarts the music when forced, when the music was stopped or when the name
  // differs; always applies volume, tempo and balance.
  void PlayMusic(const TLcfMusic& music, bool force = false);
  void FadeOutMusic(int32_t milliseconds);
  void StopMusic();
  void PlaySound(const TLcfSound& sound);
  std::string ResolveMusic(const std::string& name);
  std::string ResolveSound(const std::string& name);

  // --- The system settings: the game's override where it made one, else the database's.
  const TLcfMusic& SystemMusic(TSystemMusicKind kind) const;
  // Setting the database's own music removes the override.
  void SetSystemMusic(TSystemMusicKind kind, const TLcfMusic& music);
  const TLcfSound& SystemSound(TSystemSoundKind kind) const;
  void SetSystemSound(TSystemSoundKind kind, const TLcfSound& sound);
  void PlaySystemSound(TSystemSoundKind kind) { PlaySound(SystemSound(kind)); }
  void PlaySystemMusic(TSystemMusicKind kind, bool force = false) { PlayMusic(SystemMusic(kind), force); }
  uint8_t Transition(TTransitionKind kind) const;
  // Setting the database's own value stores kTransitionFromDataBase.
  void SetTransition(TTransitionKind kind, uint8_t value);

  // Stores the three as overrides unless they are the database's, then reloads the graphics.
  void SetSystemGraphic(const std::string& name, int32_t tile, int32_t font);
  // The system picture in effect: the override or the database's.
  const std::string& SystemGraphicName() const;
  TLcfSystemGraphic& Graphic() { return services_.graphic; }

  // --- The face shown in messages.
  void LoadFace();
  bool FaceShown() const { return !FaceName.empty() && FaceEnabled != 0; }
  TVesperSheet& FaceSheet() { return faceSheet_; }

  // --- Saved fields (chunk id in the comment).
  uint8_t SceneIndex = kSceneField;           // 1, raw byte
  int32_t FrameCounter = 0;                   // 11
  std::string SystemOverride;                 // 21
  int32_t TileOverride = 0;                   // 22
  int32_t FontOverride = 0;                   // 23
  int32_t SwitchCountField = 0;               // 31
  TBlockData Switches;                        // 32, one byte each
  int32_t VariableCountField = 0;             // 33
  TBlockData Variables;                       // 34, 32-bit each
  int32_t MessageTransparent = 0;             // 41
  int32_t MessagePosition = 2;                // 42: 0 top, 1 middle, 2 bottom
  uint8_t MessageAvoidsHero = 1;              // 43
  uint8_t MessageLetsEventsRun = 0;           // 44
  std::string FaceName;                       // 51
  int32_t FaceIndex = 0;                      // 52
  int32_t FaceRight = 0;                      // 53
  uint8_t FaceMirrored = 0;                   // 54
  uint8_t FaceEnabled = 0;                    // 55
  uint8_t MusicStopped = 0;                   // 61
  TLcfMusic CurrentMusic;                     // 75
  TLcfMusic MapMusic;                         // 76
  TLcfMusic MusicBeforeBattle;                // 77
  TLcfMusic MemorisedMusic;                   // 78
  std::array<TLcfMusic, kSystemMusicCount> MusicOverrides;     // 71-74, 79-82
  std::array<TLcfSound, kSystemSoundCount> SoundOverrides;     // 91-102
  std::array<uint8_t, kTransitionCount> TransitionOverrides{};  // 111-116
  uint8_t TeleportAllowed = 1;                // 121
  uint8_t EscapeAllowed = 1;                  // 122
  uint8_t SavingAllowed = 1;                  // 123
  uint8_t MenuAllowed = 1;                    // 124
  std::string BattleBackground;               // 125
  int32_t SaveCount = 0;                      // 131
  int32_t LastSaveSlot = 1;                   // 132
  uint8_t BattleTimeMode = 0;                 // 140

  // Not saved: set with the battle background override.
  int32_t BattleTerrain = 0;

  // Reserves the cursor, decision, cancel and buzzer sounds in the wave slots, as at
  // start and again whenever the wave output was reopened (after a movie).
  void ReserveMenuSounds();

 private:
  void ClearFields();
  void ApplyGraphics();
  void NormaliseLoaded();

  TLcfgSystemServices services_;
  TVesperSheet faceSheet_;
  bool readingFields_ = false;  // the generic reader's clear only resets the fields
};
