#pragma once
// Movies: pictures and sound decoded from a movie file. The display pulls pictures on
// the main thread as the movie's clock reaches them; the mixer pulls the sound on the
// audio thread. The decoder behind it is FFmpeg, linked only into the programs and the
// tests that play real movies; tests of the playback itself use fakes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One picture, scaled to the size asked for, in 5-6-5 rows top first.
struct MovieFrame {
  int64_t TimeMs = 0;  // when it is due, from the movie's start
  int Width = 0;
  int Height = 0;
  std::vector<uint16_t> Pixels;
};

enum class MovieRead {
  Frame,  // the next picture is in the frame
  Later,  // nothing to show yet: the sound is decoded far enough ahead for now
  End,    // no more pictures
};

class MovieDecoder {
 public:
  virtual ~MovieDecoder() = default;
  // The pictures' own size; 0 x 0 for a movie with sound only.
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // Pictures come scaled to this size; 0 x 0 decodes them without converting.
  virtual void SetOutputSize(int width, int height) = 0;
  // Main thread: decodes on until the next picture is ready, or the sound is far enough
  // ahead of nowMs (the movie's clock), or the file has ended.
  virtual MovieRead Read(int64_t nowMs, MovieFrame& frame) = 0;
  // Once Read has answered End: where the longest stream ends, in milliseconds.
  virtual int64_t EndMs() const = 0;

  virtual bool HasSound() const = 0;
  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;  // 1 or 2
  // Any thread (the mixer's): up to `frames` frames of interleaved 16-bit sound, fewer
  // when no more has been decoded yet.
  virtual size_t ReadSound(int16_t* out, size_t frames) = 0;
  // Every sound frame of the file has been read.
  virtual bool SoundFinished() const = 0;
};

// Null when the file holds no movie that can be decoded (a missing file included).
using MovieOpener = std::function<std::unique_ptr<MovieDecoder>(const std::string& path)>;

// The movie's sound as it plays in the mixer; destroying it takes it out of the mix.
class MovieSound {
 public:
  virtual ~MovieSound() = default;
  // While the program is in the background the movie stands still, its sound too.
  virtual void SetPaused(bool paused) = 0;
};

using MovieSoundStarter = std::function<std::unique_ptr<MovieSound>(MovieDecoder& decoder)>;

std::unique_ptr<MovieDecoder> OpenFfmpegMovie(const std::string& path);

// What a movie is made of, for writing one (the demo game's). Frames are 24-bit RGB,
// rows top first; sound is 16-bit mono.
struct MovieRecipe {
  int Width = 0;
  int Height = 0;
  int FramesPerSecond = 15;
  int FrameCount = 0;
  std::function<void(int index, std::vector<uint8_t>& rgb)> drawFrame;
  int SampleRate = 22050;
  std::vector<int16_t> Sound;
};

// Encodes an AVI file (Microsoft Video 1 pictures, PCM sound) into bytes; the same
// recipe gives the same bytes on every run. Throws EGameError on failure.
std::vector<uint8_t> EncodeAviMovie(const MovieRecipe& recipe);

}  // namespace platform
