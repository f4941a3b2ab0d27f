// Movies played by the display component on fake decoders and the simulated clock.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "graphics/VesperDraw.h"
#include "platform/Error.h"
#include "platform/Keys.h"
#include "support/FakeMovie.h"

namespace {

// Fills the whole board before each test, so any presented pixel that differs from it came from
// the movie.
constexpr uint16_t kGameColour = 0x7BEF;

// A display that can keep the program in the background for a few waits.
class BackgroundDisplay final : public platform::Display {
 public:
  BackgroundDisplay(platform::InputState& input, platform::SimulatedClock& clock) : input_(input), clock_(clock) {}
  void ShowWindow(int, int) override {}
  bool ShowFullScreen(int, int) override { return true; }
  void Present(const uint16_t*, int, int, int, const platform::Rect&) override {}
  int DesktopBitsPerPixel() override { return 32; }
  void PumpEvents() override {}
  // Each wait moves the simulated clock by its full timeout. The waitsInBackground-th wait since
  // construction makes the program active again, so a stay in the background lasts a set number of
  // waits.
  void WaitEvent(uint32_t timeoutMs) override {
    clock_.Advance(timeoutMs);
    if (++waits == waitsInBackground) input_.SetActive(true);
  }
  void SetTitle(const std::string&) override {}
  void ShowMessage(const std::string&, const std::string&) override {}
  // Counts every WaitEvent call over the display's life, not only the calls made while inactive.
  int waits = 0;
  int waitsInBackground = 3;

 private:
  platform::InputState& input_;
  platform::SimulatedClock& clock_;
};

// Logs "start" when made and "stop" when destroyed, with "pause" and "resume" in between, so the
// log shows the whole life of the movie's sound.
class RecordingSound final : public platform::MovieSound {
 public:
  explicit RecordingSound(std::vector<std::string>& log) : log_(log) { log_.push_back("start"); }
  ~RecordingSound() override { log_.push_back("stop"); }
  void SetPaused(bool paused) override { log_.push_back(paused ? "pause" : "resume"); }

 private:
  std::vector<std::string>& log_;
};

// One presented board: its time counted from the start of Play, and two pixels. The pixel at (15,
// 25) lies inside the 40 × 30 movie rectangle placed at (10, 20); the pixel at (0, 0) lies outside
// it.
struct Shown {
  uint32_t atMs;
  uint16_t inMovie, outside;
};

class MoviePlaybackTest : public testing::Test {
 protected:
  // Wires the display component to the scripted fake decoder, the recording sound and a hook on
  // each presented board. It then writes a small file at moviePath so that the path exists when
  // the movie is opened.
  MoviePlaybackTest() {
    for (int y = 0; y < TVesperDraw::kScreenHeight; ++y) std::fill_n(draw.Screen().Row(y), TVesperDraw::kScreenWidth, kGameColour);
    draw.movies.open = FakeMovieOpener(script);
    draw.movies.startSound = [this](platform::MovieDecoder&) { return std::make_unique<RecordingSound>(soundLog); };
    draw.hooks.presented = [this](const TVesperBoard& board) {
      shown.push_back({draw.Elapsed() - start, board.Row(25)[15], board.Row(0)[0]});
    };
    std::ofstream(moviePath) << "a movie";
  }
  ~MoviePlaybackTest() override { std::filesystem::remove(moviePath); }

  // Start is taken just before playing, so Shown.atMs counts from the movie's start.
  void Play() {
    start = draw.Elapsed();
    draw.PlayMovie(moviePath, 10, 20, 40, 30);
  }

  platform::SimulatedClock clock;
  platform::InputState input;
  // Declared after clock and input, which it holds by reference, and before draw, which takes all
  // three; members are built in declaration order.
  BackgroundDisplay display{input, clock};
  TVesperDraw draw{clock, display, input};
  FakeMovieScript script;
  std::vector<std::string> soundLog;
  std::vector<Shown> shown;
  uint32_t start = 0;
  std::string moviePath = testing::TempDir() + "yarrow-movie-playback.avi";
};

// Four pictures due at 0, 100, 200 and 300 ms give four boards, each within 10 ms of its time. A
// fifth board comes at 400 ms or later with the game picture back. The decoder is asked for the
// rectangle's 40 × 30 size, and the sound and decoder are gone when PlayMovie returns.
TEST_F(MoviePlaybackTest, ShowsEachPictureInOrderWhenItsTimeComesThenTheGameAgain) {
  script.pictureTimes = {0, 100, 200, 300};
  script.endMs = 400;
  // The movie has no key to skip it: Enter and Escape change nothing.
  script.onPicture = [this](size_t n) {
    if (n == 1) draw.PumpMessages(), input.SetKey(vk::Return, true), input.SetKey(vk::Escape, true);
  };
  Play();
  EXPECT_EQ(script.outWidth, 40);
  EXPECT_EQ(script.outHeight, 30);
  ASSERT_EQ(shown.size(), 5u);
  for (size_t n = 0; n < 4; ++n) {
    EXPECT_EQ(shown[n].inMovie, FakeMovieScript::PictureColour(n)) << n;
    EXPECT_EQ(shown[n].outside, kGameColour) << "the game picture stays around the movie";
    EXPECT_GE(shown[n].atMs, script.pictureTimes[n]) << n;
    EXPECT_LE(shown[n].atMs, script.pictureTimes[n] + 10) << n;
  }
  EXPECT_EQ(shown[4].inMovie, kGameColour) << "the movie is gone at its end";
  EXPECT_GE(shown[4].atMs, 400u);
  EXPECT_EQ(draw.Screen().Row(25)[15], kGameColour) << "the scene's board is untouched";
  EXPECT_FALSE(draw.MoviePlaying());
  EXPECT_EQ(draw.MovieRect(), TRect{});
  EXPECT_EQ(soundLog, (std::vector<std::string>{"start", "stop"}));
  EXPECT_TRUE(script.destroyed);
}

// The first picture holds the clock for 50 ms, so the pictures due at 10 and 20 ms are both past.
// Only the later one is shown, and the movie goes on to the picture due at 300 ms.
TEST_F(MoviePlaybackTest, PicturesThatCameLateAreSkippedNotShownOutOfOrder) {
  script.pictureTimes = {0, 10, 20, 300};
  script.endMs = 350;
  script.onPicture = [this](size_t n) {
    if (n == 0) clock.Advance(50);  // a slow first picture: the next two are late at once
  };
  Play();
  std::vector<uint16_t> colours;
  for (const Shown& s : shown) colours.push_back(s.inMovie);
  EXPECT_EQ(colours, (std::vector<uint16_t>{FakeMovieScript::PictureColour(0), FakeMovieScript::PictureColour(2),
                                            FakeMovieScript::PictureColour(3), kGameColour}));
}

// Going inactive at picture 1 pauses the sound. The display reactivates after its third 100 ms
// wait, so picture 2, due at 200 ms of movie time, shows at about 500 ms of clock time.
TEST_F(MoviePlaybackTest, StandsStillInTheBackgroundWithItsSound) {
  script.pictureTimes = {0, 100, 200};
  script.endMs = 300;
  script.onPicture = [this](size_t n) {
    if (n == 1) input.SetActive(false);
  };
  Play();
  EXPECT_EQ(soundLog, (std::vector<std::string>{"start", "pause", "resume", "stop"}));
  ASSERT_EQ(shown.size(), 4u);
  // Three waits of 100 ms in the background do not count as movie time.
  EXPECT_GE(shown[2].atMs, 200u + 300u);
  EXPECT_LE(shown[2].atMs, 200u + 300u + 10u);
}

// A close request during the movie throws EVesperDrawAbort out of PlayMovie, but the sound has
// stopped and the decoder is destroyed first.
TEST_F(MoviePlaybackTest, ClosingTheWindowEndsTheMovieAndTheRun) {
  script.pictureTimes = {0, 100, 200};
  script.endMs = 300;
  script.onPicture = [this](size_t n) {
    if (n == 1) input.RequestClose();
  };
  EXPECT_THROW(Play(), EVesperDrawAbort);
  EXPECT_FALSE(draw.MoviePlaying());
  EXPECT_EQ(soundLog, (std::vector<std::string>{"start", "stop"}));
  EXPECT_TRUE(script.destroyed);
}

// F12 during a movie started from the main routine unwinds it before its last picture. Idle
// swallows the reset, so nothing escapes the test.
TEST_F(MoviePlaybackTest, TheResetKeyUnwindsAMovieStartedByTheGame) {
  script.pictureTimes = {0, 100, 200};
  script.endMs = 300;
  script.onPicture = [this](size_t n) {
    if (n == 1) input.SetKey(vk::F12, true);
  };
  draw.onMain = [this] { Play(); };
  draw.Idle();  // the reset is swallowed by the idle hook, as any reset is
  EXPECT_FALSE(draw.MoviePlaying());
  EXPECT_LT(shown.size(), 3u);
}

// A rectangle placed at (-20, -20), 40 wide and 40 high, covers (0, 0) but not (15, 25), so only
// the part on the board is drawn. A negative width reaches the decoder as 0, and a height of
// 100000 as 4096.
TEST_F(MoviePlaybackTest, RectanglesOffTheBoardShowOnlyWhatIsOnIt) {
  script.pictureTimes = {0};
  script.endMs = 10;
  draw.PlayMovie(moviePath, -20, -20, 40, 40);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].outside, FakeMovieScript::PictureColour(0));
  EXPECT_EQ(shown[0].inMovie, kGameColour);
  shown.clear();
  draw.PlayMovie(moviePath, 0, 0, -5, 100000);
  EXPECT_EQ(script.outWidth, 0);
  EXPECT_EQ(script.outHeight, 4096);
}

// Each failure throws EDirectShowError with its own message: no opener at all, a path that does
// not exist, and an opener that returns no decoder. In every case nothing is presented and no
// movie is left playing.
TEST_F(MoviePlaybackTest, MoviesThatCannotPlayRaiseTheFrameworksErrors) {
  struct Case {
    const char* name;
    bool withOpener, fileExists, decodable;
    const char* message;
  };
  const Case cases[] = {
      {"no decoder", false, true, true, "Unable to use DirectShow"},
      {"missing file", true, false, true, "DirectShow Error\r(Unspecified error)"},
      {"undecodable file", true, true, false, "DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A default-constructed MovieOpener means there is no decoder at all; the lambda's null result
    // means the file cannot be decoded.
    draw.movies.open = !c.withOpener ? platform::MovieOpener()
                       : c.decodable ? FakeMovieOpener(script)
                                     : [](const std::string&) { return std::unique_ptr<platform::MovieDecoder>(); };
    const std::string path = c.fileExists ? moviePath : moviePath + ".missing";
    try {
      draw.PlayMovie(path, 0, 0, 320, 240);
      ADD_FAILURE() << "played";
    } catch (const EDirectShowError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_FALSE(draw.MoviePlaying());
    EXPECT_TRUE(shown.empty());
  }
}

}  // namespace
