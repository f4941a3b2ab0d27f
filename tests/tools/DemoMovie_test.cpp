// The demo game's movie through the real decoder: what the encoder wrote comes back,
// the display plays it on the simulated clock, and damaged files are refused or end
// early without harm.
#include <filesystem>
#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "audio/MovieSound.h"
#include "graphics/VesperDraw.h"
#include "platform/AudioDevice.h"
#include "platform/Error.h"
#include "platform/MovieDecoder.h"
#include "tools/demo_movie.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// The movie is encoded once, on the first call, and that one copy is shared by every test in the
// file, so the encoder does not run again for each test.
const Bytes& Movie() {
  static const Bytes movie = demo::IntroMovie();
  return movie;
}

std::string WriteScratch(const std::string& name, const Bytes& bytes) {
  // A number from std::random_device goes into the name, so two runs of the same test do not write
  // the same scratch path; the given name stays at the end of the path.
  const std::string path = testing::TempDir() + "yarrow-movie-" + std::to_string(std::random_device{}()) + "-" + name;
  // The stream is a temporary, so it is flushed and closed at the end of this statement; the file
  // is complete before its path is returned for the decoder to open.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path;
}

// Pictures are kept in the order Read produced them; soundFrames adds up the counts ReadSound
// returned, which for 22050 Hz mono over 2000 ms comes to 44100.
struct Decoded {
  std::vector<platform::MovieFrame> frames;
  size_t soundFrames = 0;
};

// Reads a whole movie as fast as it decodes, taking the sound as it comes.
Decoded DecodeAll(platform::MovieDecoder& decoder) {
  Decoded out;
  // Each ReadSound asks for at most 2048 / channels frames, for example 2048 for mono or 1024 for
  // stereo, so one request never holds more than 2048 samples and fits this 4096-sample buffer.
  std::vector<int16_t> sound(4096);
  // The clock handed to Read moves 10 ms per pass, so the decoder sees time advance; the 600000 ms
  // stop comes after 60000 passes.
  for (int64_t now = 0;; now += 10) {
    platform::MovieFrame frame;
    const platform::MovieRead read = decoder.Read(now, frame);
    while (size_t n = decoder.ReadSound(sound.data(), 2048 / std::max(decoder.Channels(), 1))) out.soundFrames += n;
    // Sound has been drained to empty before End is checked, so samples decoded along with the
    // last picture are still counted; the max with 1 keeps the division defined if Channels
    // reports 0.
    if (read == platform::MovieRead::End) break;
    if (read == platform::MovieRead::Frame) out.frames.push_back(std::move(frame));
    if (now > 600000) break;  // a decoder that never ends fails below
  }
  return out;
}

TEST(DemoMovie, TheDecoderGivesBackEveryPictureAndTheSound) {
  const std::string path = WriteScratch("intro.avi", Movie());
  auto decoder = platform::OpenFfmpegMovie(path);
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->Width(), demo::kIntroMovieWidth);
  EXPECT_EQ(decoder->Height(), demo::kIntroMovieHeight);
  ASSERT_TRUE(decoder->HasSound());
  EXPECT_EQ(decoder->SampleRate(), 22050);
  EXPECT_EQ(decoder->Channels(), 1);
  // The size is set before decoding, so every frame comes back scaled to 80×60, that is 4800
  // pixels, which the checks on each frame below expect.
  decoder->SetOutputSize(80, 60);
  const Decoded decoded = DecodeAll(*decoder);
  ASSERT_EQ(decoded.frames.size(), static_cast<size_t>(demo::kIntroMovieFrames));
  for (size_t n = 0; n < decoded.frames.size(); ++n) {
    const platform::MovieFrame& frame = decoded.frames[n];
    // The half-millisecond tolerance lets a timestamp differ from n × 1000 / fps by rounding.
    EXPECT_NEAR(frame.TimeMs, n * 1000.0 / demo::kIntroMovieFramesPerSecond, 0.5) << n;
    EXPECT_EQ(frame.Width, 80);
    EXPECT_EQ(frame.Height, 60);
    EXPECT_EQ(frame.Pixels.size(), 80u * 60u);
  }
  EXPECT_NE(decoded.frames.front().Pixels, decoded.frames.back().Pixels) << "the moon rises";
  // 44100 frames is 2 s at 22050 Hz mono, which agrees with EndMs of 2000.
  EXPECT_EQ(decoded.soundFrames, 44100u);
  EXPECT_TRUE(decoder->SoundFinished());
  EXPECT_EQ(decoder->EndMs(), 2000);
  fs::remove(path);
}

TEST(DemoMovie, PlaysThroughTheDisplayOnTheSimulatedClockWithItsSound) {
  const std::string path = WriteScratch("intro.avi", Movie());
  platform::SimulatedClock clock;
  platform::InputState input;
  auto display = platform::MakeNullDisplay(input);
  TVesperDraw draw(clock, *display, input);
  platform::OfflineAudioDevice device(22050);
  TWaveMixer mixer(device);
  draw.movies.open = platform::OpenFfmpegMovie;
  // The sound hook feeds the decoder's sound into the mixer, and the mixer plays into the offline
  // device that the presented hook renders from.
  draw.movies.startSound = [&](platform::MovieDecoder& decoder) { return StartMovieSound(mixer, decoder); };
  std::vector<uint32_t> shownAt;
  float loudest = 0;
  const uint32_t start = draw.Elapsed();
  // Runs after each presented picture: it records the ms elapsed since start, then renders 512
  // samples and keeps the largest absolute value.
  draw.hooks.presented = [&](const TVesperBoard&) {
    shownAt.push_back(draw.Elapsed() - start);
    for (float sample : device.Render(512)) loudest = std::max(loudest, std::abs(sample));
  };
  draw.PlayMovie(path, 80, 60, 160, 120);
  ASSERT_EQ(shownAt.size(), static_cast<size_t>(demo::kIntroMovieFrames) + 1) << "every picture, then the game";
  // A last present at 2000 ms or later shows that the pictures were paced by the simulated clock
  // over the movie's full length, not shown back to back.
  EXPECT_GE(shownAt.back(), 2000u);
  EXPECT_GT(loudest, 0.05f) << "the chime plays in the mixer";
  fs::remove(path);
}

TEST(DemoMovie, DamagedFilesAreRefusedOrEndEarly) {
  const Bytes& movie = Movie();
  struct Case {
    const char* name;
    Bytes bytes;
    bool opens;
  };
  // A correct RIFF/AVI signature followed by 0xA5 filler up to 4096 bytes, with no usable chunks;
  // opening it must fail.
  Bytes riffJunk = {'R', 'I', 'F', 'F', 0x10, 0, 0, 0, 'A', 'V', 'I', ' ', 'L', 'I', 'S', 'T'};
  riffJunk.resize(4096, 0xA5);
  Bytes noise(8192);
  // A fixed seed gives the same noise on every run.
  std::mt19937 random(5);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  Bytes flipped = movie;
  // Flipping one byte every 97 bytes from offset 2000 onward damages data all through the file but
  // leaves its first 2000 bytes as written, so it is expected to open.
  for (size_t at = 2000; at < flipped.size(); at += 97) flipped[at] ^= 0x5A;
  // Cases marked as opening may still be refused, because a null decoder is accepted below; if one
  // does open, decoding must stop within DecodeAll's limit with no more pictures than the movie
  // has.
  const Case cases[] = {
      {"empty", {}, false},
      {"text", {'h', 'e', 'l', 'l', 'o'}, false},
      {"noise", noise, false},
      {"riff junk", riffJunk, false},
      {"cut short", Bytes(movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>(movie.size() / 3)), true},
      {"damaged inside", flipped, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = WriteScratch("damaged.avi", c.bytes);
    auto decoder = platform::OpenFfmpegMovie(path);
    if (!c.opens) {
      EXPECT_FALSE(decoder);
    } else if (decoder) {
      decoder->SetOutputSize(160, 120);
      const Decoded decoded = DecodeAll(*decoder);
      EXPECT_LE(decoded.frames.size(), static_cast<size_t>(demo::kIntroMovieFrames));
    }
    fs::remove(path);
  }
  // A path that does not exist is refused in the same way, returning a null decoder.
  EXPECT_FALSE(platform::OpenFfmpegMovie(testing::TempDir() + "yarrow-no-such-movie.avi"));
}

TEST(DemoMovie, TheDisplayRefusesAnUndecodableFileWithTheFrameworksError) {
  // 1000 bytes of 0x11 match no container format.
  const std::string path = WriteScratch("junk.avi", Bytes(1000, 0x11));
  platform::SimulatedClock clock;
  platform::InputState input;
  auto display = platform::MakeNullDisplay(input);
  TVesperDraw draw(clock, *display, input);
  draw.movies.open = platform::OpenFfmpegMovie;
  // PlayMovie must throw; the line after it is reached only if the file played.
  try {
    draw.PlayMovie(path, 0, 0, 320, 240);
    ADD_FAILURE() << "played";
  } catch (const EDirectShowError& e) {
    EXPECT_STREQ(e.what(), "DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)");
  }
  fs::remove(path);
}

}  // namespace
