#pragma once
// A movie decoder made of data, for tests of movie playback: pictures at given times,
// each a flat colour of its own, and optional sound samples. The script outlives the
// decoder, so a test reads what playback asked of it.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/MovieDecoder.h"

struct FakeMovieScript {
  std::vector<int64_t> pictureTimes;  // milliseconds from the start
  int64_t endMs = 0;
  // Called as picture n is handed out, to act in the middle of a movie.
  std::function<void(size_t n)> onPicture;
  int sampleRate = 0;  // 0: no sound
  int channels = 1;
  std::vector<int16_t> sound;
  size_t soundAvailable = 0;  // samples decoded so far
  bool soundComplete = true;  // decoding has reached the end of the sound
  // What playback asked for.
  int outWidth = -1, outHeight = -1;
  size_t soundRead = 0;
  bool destroyed = false;

  static uint16_t PictureColour(size_t n) { return static_cast<uint16_t>(0x1000 + n); }
};

class FakeMovie final : public platform::MovieDecoder {
 public:
  explicit FakeMovie(FakeMovieScript& script) : script_(script) {}
  ~FakeMovie() override { script_.destroyed = true; }

  int Width() const override { return 64; }
  int Height() const override { return 48; }
  void SetOutputSize(int width, int height) override {
    script_.outWidth = width;
    script_.outHeight = height;
  }
  platform::MovieRead Read(int64_t, platform::MovieFrame& frame) override {
    if (next_ >= script_.pictureTimes.size()) return platform::MovieRead::End;
    const size_t n = next_++;
    frame.TimeMs = script_.pictureTimes[n];
    frame.Width = std::max(script_.outWidth, 0);
    frame.Height = std::max(script_.outHeight, 0);
    frame.Pixels.assign(static_cast<size_t>(frame.Width) * static_cast<size_t>(frame.Height),
                        FakeMovieScript::PictureColour(n));
    if (script_.onPicture) script_.onPicture(n);
    return platform::MovieRead::Frame;
  }
  int64_t EndMs() const override { return script_.endMs; }
  bool HasSound() const override { return script_.sampleRate > 0; }
  int SampleRate() const override { return script_.sampleRate; }
  int Channels() const override { return script_.channels; }
  size_t ReadSound(int16_t* out, size_t frames) override {
    const size_t channels = static_cast<size_t>(script_.channels);
    const size_t n = std::min(frames, (script_.soundAvailable - script_.soundRead) / channels);
    std::copy_n(script_.sound.begin() + static_cast<std::ptrdiff_t>(script_.soundRead), n * channels, out);
    script_.soundRead += n * channels;
    return n;
  }
  bool SoundFinished() const override {
    return script_.soundComplete && script_.soundRead >= script_.soundAvailable;
  }

 private:
  FakeMovieScript& script_;
  size_t next_ = 0;
};

// An opener that plays the script whatever file it is given.
inline platform::MovieOpener FakeMovieOpener(FakeMovieScript& script) {
  return [&script](const std::string&) { return std::make_unique<FakeMovie>(script); };
}
