// The MP3 player: a stream voice in the mixer, on a decoder that counts up (so every
// sample tells where the stream stands) and on the real decoder.
#include "audio/MP3Player.h"

#include <gtest/gtest.h>

#include <string>

#include "audio/Mp3Files.h"
#include "audio/WaveFiles.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Mpg123Decoder.h"

namespace {

// Decoder and output share this rate, so at speed 100 the stream's frequency equals the device's
// and each decoded frame becomes one output frame.
constexpr int kMp3Rate = 44100;

// Mono frames 0, 1, 2, ... up to `frames`, at the output's rate.
class CountingDecoder final : public platform::Mp3Decoder {
 public:
  explicit CountingDecoder(size_t frames) : frames_(frames) {}
  int SampleRate() const override { return kMp3Rate; }
  int Channels() const override { return 1; }
  // Hands out at most the frames still left, each sample being the index of its frame, and returns
  // 0 once all `frames_` are read, which is how the player sees the stream end.
  size_t Read(int16_t* out, size_t frames) override {
    size_t n = std::min(frames, frames_ - next_);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(next_++);
    return n;
  }
  // Restarts the count at 0, so after a loop the samples again tell the position from the start.
  bool Rewind() override {
    next_ = 0;
    return true;
  }

 private:
  size_t frames_;
  size_t next_ = 0;
};

class MP3PlayerTest : public testing::Test {
 protected:
  MP3PlayerTest() {
    // The file only has to exist and be readable; the counting openers ignore its bytes.
    wavefiles::WriteFile(file_, {'I', 'D', '3'});
  }
  static TMp3Opener Counting(size_t frames) {
    return [frames](std::vector<uint8_t>) { return std::make_unique<CountingDecoder>(frames); };
  }
  // Two interleaved floats a frame, so frame n starts at index 2n.
  std::vector<float> Render(int frames) { return device_.Render(frames); }

  std::string file_ = testing::TempDir() + "mp3_player_music.mp3";
  platform::SimulatedClock clock_;
  platform::MainThreadTimers timers_{clock_};
  platform::OfflineAudioDevice device_{kMp3Rate};
  TWaveMixer mixer_{device_};
};

TEST_F(MP3PlayerTest, StartsSilentUntilFadedInAndGivenAVolume) {
  TMP3Player player(mixer_, clock_, timers_, Counting(1000));
  player.Play(file_);
  EXPECT_TRUE(player.Playing());
  // Play alone leaves the stream at -10000, silent, until a fade-in and a volume raise it.
  EXPECT_EQ(player.Stream()->Volume(), -10000);
  player.FadeIn(0);
  player.SetVolume(100);
  EXPECT_EQ(player.Stream()->Volume(), 0);
  auto mix = Render(3);
  // Index 4 is frame 2, whose counted sample is 2, scaled by 1/32768 at full volume.
  EXPECT_FLOAT_EQ(mix[4] * 32768, 2.0f);
}

TEST_F(MP3PlayerTest, VolumeFadesBalanceAndSpeed) {
  TMP3Player player(mixer_, clock_, timers_, Counting(100000));
  player.Play(file_);
  player.SetVolume(80);
  player.FadeIn(1000);
  EXPECT_EQ(player.Stream()->Volume(), -10000);
  clock_.Advance(250);
  timers_.RunDue();
  EXPECT_EQ(player.Fade().FadeLevel, 25);
  // A quarter into the one-second fade the level is 25; volume 80 at level 25 gives 20, mapped as
  // 20 × 35 − 3500 = −2800.
  EXPECT_EQ(player.Stream()->Volume(), 80 * 25 / 100 * 35 - 3500);
  player.FadeOut(0);
  EXPECT_EQ(player.Stream()->Volume(), -10000);

  // Balance 0 and 100 give the two ends of the pan; −1 lies below the range and yields the same
  // pan as 0.
  for (auto [balance, pan] : {std::pair{0, -3000}, {100, 3000}, {-1, -3000}}) {
    player.SetBalance(balance);
    EXPECT_EQ(player.Stream()->Pan(), pan);
  }
  player.SetSpeed(150);
  EXPECT_EQ(player.Stream()->Frequency(), uint32_t{kMp3Rate} * 3 / 2);
  player.SetSpeed(0);
  EXPECT_EQ(player.Speed(), 1);
  // Speed 0 is raised to 1 percent, so the frequency becomes 44100 / 100 = 441.
  EXPECT_EQ(player.Stream()->Frequency(), uint32_t{kMp3Rate} / 100);
}

TEST_F(MP3PlayerTest, SpeedMovesThePitchAndThePosition) {
  TMP3Player player(mixer_, clock_, timers_, Counting(1000000));
  player.Play(file_);
  player.FadeIn(0);
  player.SetVolume(100);
  player.SetSpeed(200);
  auto mix = Render(kMp3Rate);
  // At 200 percent each output frame skips a decoded frame, so frame 10 carries sample 20 and one
  // second of output uses two seconds of stream.
  EXPECT_FLOAT_EQ(mix[2 * 10] * 32768, 20.0f);  // every second frame
  EXPECT_NEAR(player.PositionSeconds(), 2.0, 1e-3);
}

TEST_F(MP3PlayerTest, TheEndStartsTheStreamOverOnTheTimer) {
  TMP3Player player(mixer_, clock_, timers_, Counting(100));
  player.Play(file_);
  // 200 output frames outrun the 100 decoded ones, so the voice stops in the mix; the restart
  // waits for the timer, not for the render.
  Render(200);
  EXPECT_FALSE(player.Looped());
  EXPECT_FALSE(player.Stream()->IsPlaying());
  clock_.Advance(50);
  timers_.RunDue();
  EXPECT_TRUE(player.Looped());
  EXPECT_TRUE(player.Playing());
  EXPECT_TRUE(player.Stream()->IsPlaying());
  EXPECT_EQ(player.PositionSeconds(), 0.0);
  player.Stop();
  EXPECT_FALSE(player.Looped());
  EXPECT_FALSE(player.Playing());
  EXPECT_EQ(player.PositionSeconds(), 0.0);
}

TEST_F(MP3PlayerTest, UndecodableOrMissingFilesAreRefused) {
  // The real decoder refuses 4000 bytes of 0x55, so Play throws and nothing is left playing.
  TMP3Player player(mixer_, clock_, timers_, platform::OpenMpg123Decoder);
  wavefiles::WriteFile(file_, std::vector<uint8_t>(4000, 0x55));
  try {
    player.Play(file_);
    FAIL();
  } catch (const EDirectShowError& e) {
    EXPECT_STREQ(e.what(), "DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)");
  }
  EXPECT_FALSE(player.Playing());
  EXPECT_THROW(player.Play(testing::TempDir() + "mp3_player_missing.mp3"), EGameError);
}

TEST(Mpg123Decoder, DecodesEveryFrameAndRewinds) {
  auto decoder = platform::OpenMpg123Decoder(mp3files::SilentMp3(20));
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->SampleRate(), mp3files::kSilenceRate);
  EXPECT_EQ(decoder->Channels(), 1);
  // Filled with 1 beforehand so the zero check proves each decoded frame was written; the buffer
  // holds all 20 frames, so one Read drains the stream and the next returns 0.
  std::vector<int16_t> samples(40000, 1);
  const size_t frames = decoder->Read(samples.data(), samples.size());
  EXPECT_EQ(frames, size_t{20} * mp3files::kFrameSamples);
  for (size_t i = 0; i < frames; ++i) ASSERT_EQ(samples[i], 0) << i;
  EXPECT_EQ(decoder->Read(samples.data(), samples.size()), 0u);
  EXPECT_TRUE(decoder->Rewind());
  EXPECT_EQ(decoder->Read(samples.data(), 100), 100u);
}

TEST(Mpg123Decoder, RefusesWhatIsNoMpegAudio) {
  EXPECT_EQ(platform::OpenMpg123Decoder({}), nullptr);
  EXPECT_EQ(platform::OpenMpg123Decoder(std::vector<uint8_t>(5000, 0)), nullptr);
  EXPECT_EQ(platform::OpenMpg123Decoder(wavefiles::MonoWave16(8000, std::vector<int16_t>(2000, 5))), nullptr);
}

}  // namespace
