// The movie command's playback: the wave output is closed while the movie plays and
// comes back with the menu sounds and the music afterwards, however the movie ends.
#include "scenes/MovieCommand.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "support/SaveFixture.h"
#include "audio/AudioTunewell.h"
#include "audio/WaveFiles.h"
#include "graphics/VesperDraw.h"
#include "input/MultiInput.h"
#include "platform/AudioDevice.h"
#include "platform/Error.h"
#include "state/GameContext.h"
#include "state/Random.h"
#include "support/FakeMovie.h"

namespace {

class MovieCommandTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string folder = fixture.gameFolder;
    for (const char* sub : {"Music", "Sound", "Movie"}) std::filesystem::create_directories(folder + sub);
    // 66150 samples at 22050 Hz make a three-second theme, long enough to still be playing after
    // the one second rendered below.
    wavefiles::WriteFile(folder + "Music/Theme.wav", wavefiles::MonoWave16(22050, std::vector<int16_t>(66150, 0)));
    // A short sound is enough, since only its reservation as the cursor sound is checked.
    wavefiles::WriteFile(folder + "Sound/Tick.wav", wavefiles::MonoWave16(22050, std::vector<int16_t>(100, 0)));
    wavefiles::WriteFile(folder + "Movie/intro.avi", {'R', 'I', 'F', 'F'});
    ASSERT_TRUE(TunewellCreate());
    TAudioDevices devices;
    devices.Audio = &device;
    devices.Clock = &clock;
    devices.MainTimers = &draw.MainTimers();
    devices.MainQueue = &draw.MainQueue();
    ASSERT_TRUE(TunewellSetDevices(devices));
    ASSERT_TRUE(TunewellOpenWave());
    // The fake opener shows pictures at 0 and 100 ms and ends at 200 ms, calling onPicture for
    // each, so the wave and music state is sampled while the movie runs.
    draw.movies.open = FakeMovieOpener(script);
    script.pictureTimes = {0, 100};
    script.endMs = 200;
    script.onPicture = [this](size_t) {
      waveOpenDuringMovie = TunewellObject()->Wave() != nullptr;
      musicDuringMovie = TunewellMusicPlaying();
    };
    TLcfSound tick;
    tick.Name = "Tick";
    // Setting the cursor sound reserves a wave slot, which CursorSoundReserved looks for before
    // and after the movie.
    system.SetSystemSound(TSystemSoundKind::Cursor, tick);
    TLcfMusic theme;
    theme.Name = "Theme";
    // A fade-in and a volume are set so the test can see the restarted music drop the fade and
    // keep the volume.
    theme.FadeIn = 1500;
    theme.Volume = 80;
    system.PlayMusic(theme);
    device.Render(22050);  // a second into the music
  }
  // Frees the audio object created in SetUp, so each test starts with a new one.
  void TearDown() override { TunewellFree(); }

  bool CursorSoundReserved() {
    // Any reserved slot counts, since the cursor sound is the only one set up.
    for (int32_t slot = 0; slot < TAudioTunewell::kSoundSlots; ++slot) {
      if (TunewellObject()->Reserved(slot)) return true;
    }
    return false;
  }

  platform::SimulatedClock clock;
  platform::InputState devicesInput;
  std::unique_ptr<platform::Display> display = platform::MakeNullDisplay(devicesInput);
  TVesperDraw draw{clock, *display, devicesInput};
  TMultiInput input{devicesInput, clock};
  TRandom random{1};
  platform::OfflineAudioDevice device{22050};
  SaveFixture fixture{false};
  TLcfgSystem& system = fixture.System();
  TGameContext context{draw, input, random, system, fixture.dataBase, fixture.mapTree, *fixture.saveData};
  FakeMovieScript script;
  // Both start true, so a movie that never shows a picture fails the checks made during playback.
  bool waveOpenDuringMovie = true;
  bool musicDuringMovie = true;
};

TEST_F(MovieCommandTest, TheWaveOutputClosesAroundTheMovieAndWaveMusicStartsOver) {
  ASSERT_TRUE(CursorSoundReserved());
  ASSERT_EQ(TunewellMusicPosition(), 1);
  PlayMovieCommand(context, fixture.assets, "intro", 0, 0, 320, 240);
  EXPECT_FALSE(waveOpenDuringMovie);
  EXPECT_FALSE(musicDuringMovie) << "wave music ends with the wave output";
  EXPECT_TRUE(script.destroyed) << "the movie played to its end";
  ASSERT_NE(TunewellObject()->Wave(), nullptr);
  EXPECT_TRUE(CursorSoundReserved()) << "the menu sounds are reserved again";
  EXPECT_TRUE(TunewellMusicPlaying());
  EXPECT_EQ(TunewellMusicPosition(), 0) << "from its beginning";
  EXPECT_EQ(system.CurrentMusic.FadeIn, 0);
  EXPECT_EQ(system.CurrentMusic.Volume, 80);
  EXPECT_EQ(system.MusicStopped, 0);
}

TEST_F(MovieCommandTest, AMovieThatFailsStillBringsTheSoundsBackAndPassesTheErrorOn) {
  // Even though the call throws, the wave output and the cursor sound are back when it returns.
  EXPECT_THROW(PlayMovieCommand(context, fixture.assets, "missing", 0, 0, 320, 240), EDirectShowError);
  ASSERT_NE(TunewellObject()->Wave(), nullptr);
  EXPECT_TRUE(CursorSoundReserved());
}

}  // namespace
