// The audio front through its procedural interface, on an offline sound device, a
// recording MIDI output and a simulated clock.
#include "audio/AudioTunewell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>

#include "audio/MidiFixtures.h"
#include "audio/Mp3Files.h"
#include "audio/WaveFiles.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/MidiOut.h"
#include "platform/Mpg123Decoder.h"

namespace {

// The offline device mixes at this rate, so Render(kMixRate) passes one second of sound.
constexpr int kMixRate = 44100;

// A single note, on at tick 0 and off at tick 96, which is why a playing position must lie below
// 96.
std::vector<uint8_t> Song() {
  using namespace midi_fixtures;
  return OneTrackFile(Track().At(0, {0x90, 60, 100}).At(96, {0x80, 60, 0}).End());
}

// 1000 samples at 22050 Hz last about 45 ms, and the constant nonzero value keeps the sound
// audible for the peak checks.
std::vector<uint8_t> ShortWave() { return wavefiles::MonoWave16(22050, std::vector<int16_t>(1000, 1000)); }

// Before TunewellCreate every call fails and the position reads 0. Create succeeds only once, and
// so does Free.
TEST(Tunewell, WithoutTheFrontEveryCallFails) {
  EXPECT_FALSE(TunewellFree());
  EXPECT_FALSE(TunewellOpenWave());
  EXPECT_FALSE(TunewellPlayMusic("x.mid"));
  EXPECT_FALSE(TunewellStopSounds());
  EXPECT_FALSE(TunewellMusicPlaying());
  EXPECT_EQ(TunewellMusicPosition(), 0);

  EXPECT_TRUE(TunewellCreate());
  EXPECT_FALSE(TunewellCreate());
  // No devices handed over: the players cannot open, and nothing breaks.
  EXPECT_FALSE(TunewellOpenMidi());
  EXPECT_FALSE(TunewellOpenWave());
  EXPECT_TRUE(TunewellStopSounds());
  EXPECT_FALSE(TunewellPlaySound("x.wav", 100, 100, 50));
  EXPECT_TRUE(TunewellFree());
  EXPECT_FALSE(TunewellFree());  // the second call at window destruction does nothing
}

class TunewellTest : public testing::Test {
 protected:
  // The devices must be handed over before the players are opened. Without them, as the test above
  // shows, opening fails.
  void SetUp() override {
    ASSERT_TRUE(TunewellCreate());
    ASSERT_TRUE(TunewellSetDevices({&device_, &clock_, &timers_, &midi_, &clock_, &queue_, platform::OpenMpg123Decoder}));
    ASSERT_TRUE(TunewellOpenMidi());
    ASSERT_TRUE(TunewellOpenWave());
    ASSERT_TRUE(TunewellOpenWave());  // already open: nothing changes
  }
  void TearDown() override { TunewellFree(); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + "tunewell_" + name;
    wavefiles::WriteFile(path, bytes);
    return path;
  }
  TAudioTunewell& Front() { return *TunewellObject(); }
  TWaveBuffer& Slot(int slot) { return Front().Wave()->BufferAt(slot); }
  TWaveBuffer& WaveMusic() { return Front().Wave()->MusicBuffer(); }
  // Passes time as the display's message pump would: main-thread timers run when due.
  void Pass(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 10) {
      clock_.Sleep(10);
      timers_.RunDue();
      queue_.RunPending();
    }
  }

  // The clock is declared first because the timers and the MIDI output take it in their
  // initialisers, and members are built in declaration order.
  platform::SimulatedClock clock_;
  platform::MainThreadTimers timers_{clock_};
  platform::MainThreadQueue queue_;
  platform::OfflineAudioDevice device_{kMixRate};
  platform::RecordingMidiOut midi_{clock_};
};

// A MIDI or RIFF header picks the player whatever the extension. Only data without either falls
// back to the extension, which matches .MP3 without regard to letter case. Three bytes that merely
// start like a MIDI header play nothing. Each case checks that exactly the chosen player, and no
// other, is playing.
TEST_F(TunewellTest, MusicGoesToThePlayerTheHeaderOrTheExtensionNames) {
  enum Player { None, Midi, Wave, Mp3 };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    Player player;
  };
  const Case cases[] = {
      {"song.mid", Song(), Midi},
      {"song_named.mp3", Song(), Midi},  // the header wins over the extension
      {"music.wav", ShortWave(), Wave},
      {"riff_named.mp3", ShortWave(), Wave},
      {"upper.MP3", mp3files::SilentMp3(40), Mp3},
      {"mp3_named.ogg", mp3files::SilentMp3(40), None},
      {"tiny.mp3", {'M', 'T', 'h'}, None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TunewellPlayMusic(Write(c.name, c.bytes)), c.player != None);
    EXPECT_EQ(Front().Midi()->Playing(), c.player == Midi);
    EXPECT_EQ(WaveMusic().IsPlaying(), c.player == Wave);
    EXPECT_EQ(Front().Mp3()->Playing(), c.player == Mp3);
    EXPECT_EQ(TunewellMusicPlaying(), c.player != None);
  }
  // A missing file fails, and a later play still works.
  EXPECT_FALSE(TunewellPlayMusic(testing::TempDir() + "tunewell_missing.mid"));
  EXPECT_TRUE(TunewellPlayMusic(Write("again.wav", ShortWave())));
  EXPECT_TRUE(TunewellStopMusic());
  EXPECT_FALSE(TunewellMusicPlaying());
}

// FadeIn(1000) starts the voice at -10000, and after 500 ms it reads -1750. Volume 50 then gives
// 50 * 50 / 100 * 35 - 3500 = 875 - 3500 = -2625. Tempo 200 doubles the 22050 Hz wave to 44100.
// The fade keeps setting the volume, so 500 ms later it reads -1750 again instead of -2625.
TEST_F(TunewellTest, MusicParametersReachTheWaveMusicAfterThePlay) {
  ASSERT_TRUE(TunewellPlayMusic(Write("params.wav", ShortWave())));
  const TSampleVoice& voice = *WaveMusic().Voice(0);
  EXPECT_TRUE(WaveMusic().Voice(0)->IsPlaying());
  EXPECT_TRUE(TunewellFadeInMusic(1000));
  EXPECT_EQ(voice.Volume(), -10000);
  Pass(500);
  EXPECT_EQ(voice.Volume(), -1750);
  EXPECT_TRUE(TunewellSetMusicVolume(50));
  EXPECT_EQ(voice.Volume(), 50 * 50 / 100 * 35 - 3500);
  EXPECT_TRUE(TunewellSetMusicTempo(200));
  EXPECT_EQ(voice.Frequency(), 44100u);
  EXPECT_TRUE(TunewellSetMusicBalance(0));
  EXPECT_EQ(WaveMusic().Voice(3)->Pan(), -3000);
  Pass(500);
  EXPECT_EQ(voice.Volume(), -1750);
  EXPECT_TRUE(TunewellFadeOutMusic(0));
  EXPECT_EQ(voice.Volume(), -10000);
}

// The position is in MIDI ticks. After 1000 ms the song has passed its end, set the loop flag, and
// is still playing.
TEST_F(TunewellTest, MidiMusicReportsTicksAndItsLoop) {
  ASSERT_TRUE(TunewellPlayMusic(Write("loop.mid", Song())));
  Pass(400);
  EXPECT_GT(TunewellMusicPosition(), 0);
  EXPECT_LT(TunewellMusicPosition(), 96);
  EXPECT_FALSE(TunewellMusicLooped());
  Pass(600);
  EXPECT_TRUE(TunewellMusicLooped());
  EXPECT_TRUE(TunewellMusicPlaying());
}

// The position is in whole seconds: 1.25 s reads 1. After 1.75 s the 1.44 s song has wrapped, so
// it reads 0. The loop flag appears only after main-thread time has passed.
TEST_F(TunewellTest, Mp3MusicReportsSecondsAndItsLoop) {
  ASSERT_TRUE(TunewellPlayMusic(Write("loop.mp3", mp3files::SilentMp3(40))));  // 1.44 seconds
  TunewellFadeInMusic(0);
  TunewellSetMusicVolume(100);
  device_.Render(kMixRate * 5 / 4);
  EXPECT_EQ(TunewellMusicPosition(), 1);
  EXPECT_FALSE(TunewellMusicLooped());
  device_.Render(kMixRate / 2);
  Pass(50);
  EXPECT_TRUE(TunewellMusicLooped());
  EXPECT_EQ(TunewellMusicPosition(), 0);
}

TEST_F(TunewellTest, WaveMusicReportsSecondsButNeverALoop) {
  // 33075 samples at 22050 Hz make 1.5 s. Two seconds later the position is 0.5 s into the second
  // round and reads 0, and 0.75 s more makes 1.25 s, which reads 1.
  ASSERT_TRUE(TunewellPlayMusic(Write("long.wav", wavefiles::MonoWave16(22050, std::vector<int16_t>(33075, 0)))));
  device_.Render(kMixRate * 2);  // 2 of the sound's 1.5 seconds: wrapped once
  EXPECT_EQ(TunewellMusicPosition(), 0);
  device_.Render(kMixRate * 3 / 4);
  EXPECT_EQ(TunewellMusicPosition(), 1);
  Pass(100);
  EXPECT_FALSE(TunewellMusicLooped());
}

// Playing the same file again reuses slot 0 on its next voice, so slot 1 stays empty. Balance 0
// sets that voice's pan to -3000.
TEST_F(TunewellTest, TheSameSoundPlaysAgainInItsSlotOnAnotherVoice) {
  const std::string sound = Write("same.wav", ShortWave());
  EXPECT_TRUE(TunewellPlaySound(sound, 100, 100, 50));
  EXPECT_TRUE(TunewellPlaySound(sound, 80, 150, 0));
  EXPECT_EQ(Slot(0).FileName(), sound);
  EXPECT_EQ(Slot(0).NextVoice(), 2);
  EXPECT_EQ(Slot(0).Voice(1)->Pan(), -3000);
  EXPECT_FALSE(Slot(1).Loaded());
  EXPECT_FALSE(TunewellPlaySound(testing::TempDir() + "tunewell_missing.wav", 100, 100, 50));
}

// With all 16 slots playing and slot 15 chosen last, the next sound takes slot 0 and the one after
// it slot 1. After one second every 45 ms sound has ended, and the next sound takes slot 0, not
// slot 2.
TEST_F(TunewellTest, WithEverySlotBusyTheOneAfterTheLastChosenGivesWay) {
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(TunewellPlaySound(Write("busy" + std::to_string(i) + ".wav", ShortWave()), 100, 100, 50));
  EXPECT_EQ(Front().LastSlot(), 15);
  const std::string extra = Write("extra.wav", ShortWave());
  EXPECT_TRUE(TunewellPlaySound(extra, 100, 100, 50));
  EXPECT_EQ(Slot(0).FileName(), extra);
  EXPECT_TRUE(TunewellPlaySound(Write("extra2.wav", ShortWave()), 100, 100, 50));
  EXPECT_EQ(Front().LastSlot(), 1);

  // Once a sound has finished, its slot is free again.
  device_.Render(kMixRate);
  EXPECT_TRUE(TunewellPlaySound(Write("after.wav", ShortWave()), 100, 100, 50));
  EXPECT_EQ(Front().LastSlot(), 0);
  EXPECT_TRUE(TunewellStopSounds());
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(Slot(i).IsPlaying());
}

// The four reserved sounds take slots 0 to 3. Playing one of them uses its own slot, and a new
// sound skips all four and lands in slot 4. Releasing frees the slot but keeps the sound loaded,
// and releasing an unknown name still succeeds.
TEST_F(TunewellTest, ReservedSlotsKeepTheirSounds) {
  std::vector<std::string> reserved;
  for (const char* name : {"cursor", "decision", "cancel", "buzzer"}) {
    reserved.push_back(Write(std::string(name) + ".wav", ShortWave()));
    EXPECT_TRUE(TunewellReserveSound(reserved.back()));
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Front().Reserved(i));
  EXPECT_TRUE(TunewellPlaySound(reserved[2], 100, 100, 50));
  EXPECT_TRUE(Slot(2).IsPlaying());
  EXPECT_TRUE(TunewellPlaySound(Write("step.wav", ShortWave()), 100, 100, 50));
  EXPECT_EQ(Front().LastSlot(), 4);

  EXPECT_TRUE(TunewellReleaseSound(reserved[1]));
  EXPECT_FALSE(Front().Reserved(1));
  EXPECT_EQ(Slot(1).FileName(), reserved[1]);  // still loaded
  EXPECT_TRUE(TunewellReleaseSound("nothing.wav"));

  // Reserving more than there are slots still succeeds: the slot after the last
  // chosen gives way and stays reserved.
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(TunewellReserveSound(Write("r" + std::to_string(i) + ".wav", ShortWave())));
  const int last = Front().LastSlot();
  const std::string late = Write("late.wav", ShortWave());
  EXPECT_TRUE(TunewellReserveSound(late));
  EXPECT_EQ(Front().LastSlot(), (last + 1) % 16);
  EXPECT_EQ(Slot(Front().LastSlot()).FileName(), late);
  EXPECT_TRUE(Front().Reserved(Front().LastSlot()));
}

// Closing the wave output stops the wave music and empties every slot, reservations included, so
// the reserved sound no longer plays. Setting devices is refused while the MIDI player stays open.
// After reopening, the slots are empty, and the sound loads and plays again.
TEST_F(TunewellTest, ClosingTheWaveOutputEmptiesTheSlots) {
  const std::string sound = Write("movie.wav", ShortWave());
  EXPECT_TRUE(TunewellReserveSound(sound));
  EXPECT_TRUE(TunewellPlayMusic(Write("movie_music.wav", ShortWave())));
  EXPECT_TRUE(TunewellCloseWave());
  EXPECT_FALSE(TunewellMusicPlaying());
  EXPECT_FALSE(TunewellPlaySound(sound, 100, 100, 50));
  EXPECT_TRUE(TunewellStopSounds());
  EXPECT_TRUE(TunewellFadeInMusic(100));  // the other players still take it
  EXPECT_FALSE(TunewellSetDevices({}));   // not while a player is open
  EXPECT_TRUE(TunewellOpenWave());
  EXPECT_FALSE(Front().Reserved(0));
  EXPECT_FALSE(Slot(0).Loaded());
  EXPECT_TRUE(TunewellPlaySound(sound, 100, 100, 50));
}

}  // namespace

// The player's own volumes: the music's share of the mix and the sounds' share apart,
// as the square of the percentage, over whatever the game sets.
TEST_F(TunewellTest, ThePlayersVolumesScaleMusicAndSoundsApart) {
  auto loudest = [this] {
    float peak = 0;
    // Each call renders 64 more frames of the mix and returns its largest absolute sample.
    for (float sample : device_.Render(64)) peak = std::max(peak, std::abs(sample));
    return peak;
  };
  ASSERT_TRUE(TunewellPlayMusic(Write("volumes.wav", ShortWave())));
  const float music = loudest();
  ASSERT_GT(music, 0.0f);
  // The music share of 50 is squared: 0.5 * 0.5 = 0.25 of the first peak.
  TunewellSetPlayerVolumes(50, 100);
  EXPECT_NEAR(loudest(), music * 0.25f, music * 0.01f);
  TunewellSetPlayerVolumes(100, 0);
  EXPECT_NEAR(loudest(), music, music * 0.01f);
  EXPECT_TRUE(TunewellStopMusic());
  ASSERT_TRUE(TunewellPlaySound(Write("volumes_sound.wav", ShortWave()), 100, 100, 50));
  // With the sounds' share at 0 from the previous call, the sound is silent until the share is
  // raised.
  EXPECT_EQ(loudest(), 0.0f);
  TunewellSetPlayerVolumes(0, 100);
  EXPECT_GT(loudest(), 0.0f);
}
