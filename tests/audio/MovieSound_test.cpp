// A movie's sound in the mixer, fed by a fake decoder on an offline device.
#include <cmath>

#include <gtest/gtest.h>

#include "audio/AudioTunewell.h"
#include "audio/MovieSound.h"
#include "platform/AudioDevice.h"
#include "support/FakeMovie.h"

namespace {

constexpr int kMovieRate = 8000;

class MovieSoundTest : public testing::Test {
 protected:
  MovieSoundTest() {
    script.sampleRate = kMovieRate;  // the device's own rate: samples come out as they are
    for (int i = 0; i < 100; ++i) script.sound.push_back(static_cast<int16_t>(1000 * (i + 1)));
  }
  // The left channel of the next frames of the mix, in sample units.
  std::vector<int> Mix(int frames) {
    std::vector<int> left;
    const std::vector<float> stereo = device.Render(frames);
    for (int i = 0; i < frames; ++i) left.push_back(static_cast<int>(std::lround(stereo[2 * i] * 32768.0f)));
    return left;
  }

  // The sound of the next frames without the silence.
  std::vector<int> Heard(int frames) {
    std::vector<int> heard;
    for (int sample : Mix(frames)) {
      if (sample != 0) heard.push_back(sample);
    }
    return heard;
  }

  platform::OfflineAudioDevice device{kMovieRate};
  TWaveMixer mixer{device};
  FakeMovieScript script;
  FakeMovie decoder{script};
};

TEST_F(MovieSoundTest, PlaysWhatIsDecodedAndSilenceWhileTheDecoderIsBehind) {
  script.soundAvailable = 3;
  script.soundComplete = false;
  auto sound = StartMovieSound(mixer, decoder);
  ASSERT_TRUE(sound);
  auto& voice = dynamic_cast<TMovieSoundVoice&>(*sound);
  EXPECT_EQ(Mix(3), (std::vector<int>{1000, 2000, 3000}));
  EXPECT_EQ(Mix(4), (std::vector<int>{0, 0, 0, 0})) << "waiting for the decoder, not ended";
  EXPECT_TRUE(voice.IsPlaying());
  script.soundAvailable = 6;
  script.soundComplete = true;
  EXPECT_EQ(Heard(600), (std::vector<int>{4000, 5000, 6000})) << "after the silent gap";
  EXPECT_FALSE(voice.IsPlaying()) << "every frame of the sound was played";
}

TEST_F(MovieSoundTest, APausedMovieTakesNoSoundUntilItGoesOn) {
  script.soundAvailable = 3;
  auto sound = StartMovieSound(mixer, decoder);
  ASSERT_TRUE(sound);
  sound->SetPaused(true);
  EXPECT_EQ(Heard(600), std::vector<int>{});
  EXPECT_EQ(script.soundRead, 0u);
  sound->SetPaused(false);
  EXPECT_EQ(Heard(600), (std::vector<int>{1000, 2000, 3000}));
}

TEST_F(MovieSoundTest, AMovieWithoutSoundOrFrontStartsNone) {
  script.sampleRate = 0;
  EXPECT_FALSE(StartMovieSound(mixer, decoder));
  script.sampleRate = kMovieRate;
  EXPECT_FALSE(TunewellStartMovieSound(decoder)) << "no front";
}

}  // namespace
