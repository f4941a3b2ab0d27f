// The runtime system state: switches and variables, the overrides of the database's
// system settings, what a save of it holds, and the music requests as the audio front
// sees them.
#include "state/LcfgSystem.h"

#include <gtest/gtest.h>

#include <set>

#include "audio/AudioTunewell.h"
#include "audio/WaveFiles.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "support/SaveFixture.h"

namespace {

// Builds a music record that has only a name and a volume, 100 unless given.
TLcfMusic Music(const std::string& name, int32_t volume = 100) {
  TLcfMusic music;
  music.Name = name;
  music.Volume = volume;
  return music;
}

// The chunk ids a record writes.
std::set<int32_t> WrittenIds(TCatalogBaseItem& record) {
  TMemoryStream stream;
  record.SaveToStream(stream);
  stream.SetPosition(0);
  std::set<int32_t> ids;
  // Each chunk is an id, a length and a body of that many bytes; the loop skips each body by its
  // length and stops at the zero id that ends a record, so only top-level ids are collected.
  for (int32_t id = ReadNumber(stream); id != 0; id = ReadNumber(stream)) {
    ids.insert(id);
    const int64_t length = ReadLength(stream);
    stream.SetPosition(stream.Position() + length);
  }
  return ids;
}

class LcfgSystemTest : public testing::Test {
 protected:
  SaveFixture fixture_{false};
  // Members initialise in declaration order, so fixture_ exists before these references into it
  // are bound.
  TLcfgSystem& system_ = fixture_.System();
  TLcfSystem& dataBase_ = fixture_.dataBase.System;
};

TEST_F(LcfgSystemTest, MusicOverrideEqualToTheDataBasesIsNoOverride) {
  dataBase_.BattleMusic = Music("Battle1");
  system_.SetSystemMusic(TSystemMusicKind::Battle, Music("Battle1"));
  // An override equal to the database's value is stored as an empty name in slot 1, the Battle
  // slot, so SystemMusic falls back to the database.
  EXPECT_EQ(system_.MusicOverrides[1].Name, "");
  EXPECT_EQ(system_.SystemMusic(TSystemMusicKind::Battle).Name, "Battle1");

  system_.SetSystemMusic(TSystemMusicKind::Battle, Music("Battle2"));
  EXPECT_EQ(system_.MusicOverrides[1].Name, "Battle2");
  dataBase_.BattleMusic = Music("Battle3");  // the override wins over any database value
  EXPECT_EQ(system_.SystemMusic(TSystemMusicKind::Battle).Name, "Battle2");
  // Chunk 72 is written once a music override is held.
  EXPECT_TRUE(WrittenIds(system_).contains(72));
}

TEST_F(LcfgSystemTest, SoundAndTransitionOverridesEqualToTheDataBasesAreNone) {
  dataBase_.ItemSound.Name = "Item1";
  TLcfSound sound = dataBase_.ItemSound;
  system_.SetSystemSound(TSystemSoundKind::Item, sound);
  // Slot 11 holds the Item sound; a copy of the database sound leaves it empty, while a changed
  // volume makes an override.
  EXPECT_EQ(system_.SoundOverrides[11].Name, "");
  sound.Volume = 50;
  system_.SetSystemSound(TSystemSoundKind::Item, sound);
  EXPECT_EQ(system_.SystemSound(TSystemSoundKind::Item).Volume, 50);

  dataBase_.BattleEndShow = 4;
  system_.SetTransition(TTransitionKind::BattleEndShow, 4);
  // Slot 5 holds BattleEndShow; a value equal to the database's stores the kTransitionFromDataBase
  // marker, and setting 4 again after 7 brings the marker back.
  EXPECT_EQ(system_.TransitionOverrides[5], TLcfgSystem::kTransitionFromDataBase);
  system_.SetTransition(TTransitionKind::BattleEndShow, 7);
  EXPECT_EQ(system_.Transition(TTransitionKind::BattleEndShow), 7);
  system_.SetTransition(TTransitionKind::BattleEndShow, 4);
  EXPECT_EQ(system_.TransitionOverrides[5], TLcfgSystem::kTransitionFromDataBase);
}

TEST_F(LcfgSystemTest, SystemGraphicOverrideOnlyWhenItDiffers) {
  dataBase_.SystemFile = "System1";
  // Both name and tiling match the database, so no override is stored.
  system_.SetSystemGraphic("System1", 0, 0);
  EXPECT_EQ(system_.SystemOverride, "");
  system_.SetSystemGraphic("System1", 1, 0);  // the tiling alone makes an override
  EXPECT_EQ(system_.SystemOverride, "System1");
  EXPECT_EQ(system_.TileOverride, 1);
  system_.SetSystemGraphic("System2", 0, 1);
  EXPECT_EQ(system_.SystemGraphicName(), "System2");
}

TEST_F(LcfgSystemTest, SwitchesGrowOnWriteAndReadZeroOutside) {
  system_.SetSwitchCount(100);
  // Writing switch 500 grows the count from 100 to 500; the new switches 101 to 499 read false.
  system_.SetSwitch(100, true);
  system_.SetSwitch(500, true);
  EXPECT_EQ(system_.SwitchCount(), 500);
  for (int32_t id = 101; id < 500; ++id) ASSERT_FALSE(system_.GetSwitch(id)) << id;
  EXPECT_TRUE(system_.GetSwitch(100));
  EXPECT_TRUE(system_.GetSwitch(500));
  EXPECT_FALSE(system_.GetSwitch(501));
  EXPECT_FALSE(system_.GetSwitch(0));

  // Id 0, negative ids and ids past kMaxSwitchId are ignored on write; ByteSize stays 500, one
  // byte per switch.
  system_.SetSwitch(0, true);
  system_.SetSwitch(-3, true);
  system_.SetSwitch(TLcfgSystem::kMaxSwitchId + 1, true);  // beyond the cap: ignored, nothing grows
  EXPECT_EQ(system_.SwitchCount(), 500);
  EXPECT_EQ(system_.Switches.ByteSize(), 500);
}

TEST_F(LcfgSystemTest, VariablesGrowOnWriteAndReadZeroOutside) {
  system_.SetVariable(3, -7);
  EXPECT_EQ(system_.VariableCount(), 3);
  EXPECT_EQ(system_.GetVariable(3), -7);
  // Reads outside 1 to VariableCount return 0 rather than failing.
  EXPECT_EQ(system_.GetVariable(2), 0);
  EXPECT_EQ(system_.GetVariable(4), 0);
  // Id 0 and ids past kMaxVariableId change nothing, while kMaxVariableId itself is stored.
  system_.SetVariable(TLcfgSystem::kMaxVariableId + 1, 1);
  system_.SetVariable(0, 1);
  EXPECT_EQ(system_.VariableCount(), 3);
  system_.SetVariable(TLcfgSystem::kMaxVariableId, 9);
  EXPECT_EQ(system_.GetVariable(TLcfgSystem::kMaxVariableId), 9);
}

TEST_F(LcfgSystemTest, DefaultsWriteNoMessageOptionChunks) {
  const std::set<int32_t> ids = WrittenIds(system_);
  // Chunks 41 to 44 are absent at defaults; setting MessagePosition and MessageAvoidsHero to 0
  // makes 42 and 43 appear, so their defaults are not 0 and default values go unwritten.
  for (int32_t id = 41; id <= 44; ++id) EXPECT_FALSE(ids.contains(id)) << id;
  // Raw fields, transition overrides and the nested music are always written.
  EXPECT_TRUE(ids.contains(1));
  EXPECT_TRUE(ids.contains(111));
  EXPECT_TRUE(ids.contains(75));

  system_.MessagePosition = 0;
  system_.MessageAvoidsHero = 0;
  EXPECT_TRUE(WrittenIds(system_).contains(42));
  EXPECT_TRUE(WrittenIds(system_).contains(43));
}

TEST_F(LcfgSystemTest, ValuesThatIndexSomethingAreCheckedOnLoad) {
  system_.SceneIndex = 42;
  system_.FaceIndex = 99;
  system_.LastSaveSlot = 16;
  system_.SwitchCountField = 2'000'000'000;  // the bytes hold 3 switches only
  system_.Switches.Resize(3);
  system_.Switches.Set<uint8_t>(2, 1);
  TMemoryStream stream;
  system_.SaveToStream(stream);
  stream.SetPosition(0);
  system_.LoadFromStream(stream);

  // On load, out-of-range values are replaced: SceneIndex 42 becomes kSceneField, FaceIndex 99
  // becomes 0, LastSaveSlot 16 becomes 1, and the switch count is capped at kMaxSwitchId.
  EXPECT_EQ(system_.SceneIndex, kSceneField);
  EXPECT_EQ(system_.FaceIndex, 0);
  EXPECT_EQ(system_.LastSaveSlot, 1);
  EXPECT_EQ(system_.SwitchCount(), TLcfgSystem::kMaxSwitchId);
  // Byte 2 set above is switch 3, as ids start at 1; the capped count reaches far past the three
  // stored bytes, and those switches read false.
  EXPECT_TRUE(system_.GetSwitch(3));
  EXPECT_FALSE(system_.GetSwitch(TLcfgSystem::kMaxSwitchId));
}

// The music requests on a silent wave player: a restart shows as the position going
// back to the start.
class LcfgSystemMusicTest : public testing::Test {
 protected:
  static constexpr int kRate = 44100;

  void SetUp() override {
    std::filesystem::create_directories(fixture_.gameFolder + "Music");
    // Three seconds, so that a second of playing is well inside it.
    wavefiles::WriteFile(fixture_.gameFolder + "Music/Theme.wav",
                         wavefiles::MonoWave16(22050, std::vector<int16_t>(66150, 0)));
    // Order matters: Tunewell is created, then given its devices, then TunewellOpenWave runs;
    // TearDown frees it after each test.
    ASSERT_TRUE(TunewellCreate());
    TAudioDevices devices;
    devices.Audio = &device_;
    devices.Clock = &clock_;
    devices.MainTimers = &timers_;
    devices.MainQueue = &queue_;
    ASSERT_TRUE(TunewellSetDevices(devices));
    ASSERT_TRUE(TunewellOpenWave());
  }
  void TearDown() override { TunewellFree(); }

  // Plays a second and a quarter of the music.
  void PlayOn() { device_.Render(kRate * 5 / 4); }

  platform::SimulatedClock clock_;
  // timers_ is built on clock_, which is declared first so that it already exists.
  platform::MainThreadTimers timers_{clock_};
  platform::MainThreadQueue queue_;
  platform::OfflineAudioDevice device_{kRate};
  SaveFixture fixture_{false};
  TLcfgSystem& system_ = fixture_.System();
};

TEST_F(LcfgSystemMusicTest, SameNameOnlyAdjustsUnlessForced) {
  system_.PlayMusic(Music("Theme"));
  PlayOn();
  // PlayOn renders 44100 * 5 / 4 = 55125 frames, 1.25 seconds, which the position reports as 1.
  EXPECT_EQ(TunewellMusicPosition(), 1);

  system_.PlayMusic(Music("Theme", 40));
  // Same name with a new volume: playback stays at 1 and only the volume becomes 40; passing true
  // forces a restart at position 0.
  EXPECT_EQ(TunewellMusicPosition(), 1);
  EXPECT_EQ(system_.CurrentMusic.Volume, 40);

  system_.PlayMusic(Music("Theme"), true);
  EXPECT_EQ(TunewellMusicPosition(), 0);
}

TEST_F(LcfgSystemMusicTest, SameNameRestartsAfterAFadeOut) {
  system_.PlayMusic(Music("Theme"));
  PlayOn();
  system_.FadeOutMusic(1000);
  // FadeOutMusic marks the music stopped, so asking for the same name again restarts it from 0
  // instead of only adjusting it.
  EXPECT_EQ(system_.MusicStopped, 1);
  system_.PlayMusic(Music("Theme"));
  EXPECT_EQ(system_.MusicStopped, 0);
  EXPECT_EQ(TunewellMusicPosition(), 0);
  EXPECT_TRUE(TunewellMusicPlaying());
}

TEST_F(LcfgSystemMusicTest, SilenceStopsTheMusic) {
  system_.PlayMusic(Music("Theme"));
  system_.PlayMusic(Music(kSilenceName));
  // kSilenceName stops playback, yet it is still recorded as the current music.
  EXPECT_FALSE(TunewellMusicPlaying());
  EXPECT_EQ(system_.CurrentMusic.Name, kSilenceName);
}

}  // namespace
