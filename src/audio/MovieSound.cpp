#include "audio/MovieSound.h"

#include <algorithm>

namespace {

constexpr size_t kMovieChunkFrames = 1024;
// While the decoder is behind, this much silence is played before asking again.
constexpr size_t kGapFrames = 256;
constexpr int32_t kSilent = -10000;

}  // namespace

TMovieSoundVoice::TMovieSoundVoice(TWaveMixer& mixer, platform::MovieDecoder& decoder)
    : TMixerVoice(mixer),
      decoder_(decoder),
      buffer_(kMovieChunkFrames * static_cast<size_t>(std::clamp(decoder.Channels(), 1, 2))) {
  SetVolume(0);
  SetPan(0);
  SetFrequency(static_cast<uint32_t>(std::max(decoder.SampleRate(), 1)));
  Restart(false);
}

void TMovieSoundVoice::SetPaused(bool paused) {
  paused_ = paused;
  // The level drops at once; the frames already taken wait until the movie goes on.
  SetVolume(paused ? kSilent : 0);
}

bool TMovieSoundVoice::Refill(TFrameSpan& next, bool) {
  const int channels = std::clamp(decoder_.Channels(), 1, 2);
  size_t frames = 0;
  if (!paused_) {
    frames = decoder_.ReadSound(buffer_.data(), kMovieChunkFrames);
    if (frames == 0 && decoder_.SoundFinished()) return false;
  }
  if (frames == 0) {
    std::fill_n(buffer_.begin(), kGapFrames * static_cast<size_t>(channels), int16_t{0});
    frames = kGapFrames;
  }
  next = {buffer_.data(), frames, channels};
  return true;
}

std::unique_ptr<platform::MovieSound> StartMovieSound(TWaveMixer& mixer, platform::MovieDecoder& decoder) {
  if (!decoder.HasSound() || decoder.SampleRate() <= 0) return nullptr;
  return std::make_unique<TMovieSoundVoice>(mixer, decoder);
}
