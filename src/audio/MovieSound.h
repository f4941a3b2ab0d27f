#pragma once
// A movie's sound: a stream voice in the wave mixer that takes what the movie decoder
// has decoded so far. While the decoder is behind it plays silence instead of ending,
// so a slow disk never cuts a movie's sound short.

#include <atomic>
#include <memory>
#include <vector>

#include "audio/WaveMixer.h"
#include "platform/MovieDecoder.h"

class TMovieSoundVoice final : public TMixerVoice, public platform::MovieSound {
 public:
  // Starts at once, at full level, centred, at the decoder's own rate.
  TMovieSoundVoice(TWaveMixer& mixer, platform::MovieDecoder& decoder);
  ~TMovieSoundVoice() override { Detach(); }

  void SetPaused(bool paused) override;
  bool Paused() const { return paused_; }

 protected:
  void Rewind() override {}
  bool Refill(TFrameSpan& next, bool loop) override;

 private:
  platform::MovieDecoder& decoder_;
  std::vector<int16_t> buffer_;
  std::atomic<bool> paused_{false};
};

// Starts a movie's sound in the mixer; null when the decoder has no sound.
std::unique_ptr<platform::MovieSound> StartMovieSound(TWaveMixer& mixer, platform::MovieDecoder& decoder);
