/*
 * Plays MP3 music through a mixer voice that pulls decoded frames from a decoder made by the
 * opener. Play replaces any stream and starts it. A 50 ms timer restarts a stream whose end the
 * audio thread flagged and turns the shared TAudioFade into the stream's volume.
 */
#include "audio/MP3Player.h"

#include <atomic>

#include "assets/Clamp.h"
#include "audio/AudioFile.h"

namespace {

constexpr uint32_t kUpdateMillis = 50;
constexpr size_t kChunkFrames = 1152;  // one MPEG frame

}  // namespace

// Decodes on the audio thread, a frame at a time, as the mixer asks for samples.
class TMP3Player::TStreamVoice final : public TMixerVoice {
 public:
  // One chunk holds 1152 frames of interleaved samples, so a stereo decoder gets 2304 int16
  // values.
  TStreamVoice(TWaveMixer& mixer, std::unique_ptr<platform::Mp3Decoder> decoder)
      : TMixerVoice(mixer),
        decoder_(std::move(decoder)),
        buffer_(kChunkFrames * static_cast<size_t>(decoder_->Channels())) {}
  // Detach runs here, while decoder_ and buffer_ still exist, since members are destroyed only
  // after this body.
  ~TStreamVoice() override { Detach(); }

  uint32_t SourceRate() const { return static_cast<uint32_t>(decoder_->SampleRate()); }
  // exchange clears the flag as it reads it, so each end the audio thread reports gets exactly one
  // restart.
  bool TakeEnded() { return ended_.exchange(false); }

 protected:
  void Rewind() override {
    decoder_->Rewind();
    ended_ = false;
  }
  bool Refill(TFrameSpan& next, bool) override {
    const size_t frames = decoder_->Read(buffer_.data(), kChunkFrames);
    next = {buffer_.data(), frames, decoder_->Channels()};
    return frames > 0;
  }
  void Ended() override { ended_ = true; }

 private:
  std::unique_ptr<platform::Mp3Decoder> decoder_;
  std::vector<int16_t> buffer_;
  std::atomic<bool> ended_{false};
};

TMP3Player::TMP3Player(TWaveMixer& mixer, platform::Clock& clock, platform::MainThreadTimers& timers, TMp3Opener opener)
    : mixer_(mixer), clock_(clock), opener_(std::move(opener)) {
  updateTimer_ = timers.StartPeriodic(kUpdateMillis, [this] {
    // Music that cannot go on must never end the game from a timer.
    try {
      CheckCompletion();
      UpdateVolume();
    } catch (...) {
    }
  });
}

TMP3Player::~TMP3Player() = default;

void TMP3Player::Play(const std::string& fileName) {
  Stop();
  // With no opener, or with one that cannot decode the bytes, this throws and the player stays
  // stopped; an unreadable file throws from ReadAudioFile.
  auto decoder = opener_ ? opener_(ReadAudioFile(fileName)) : nullptr;
  if (!decoder) throw EDirectShowError("DirectShow Error\r(VFW_E_UNSUPPORTED_STREAM)");
  // A new stream starts centred at its own rate, whatever was set for the last one.
  stream_ = std::make_unique<TStreamVoice>(mixer_, std::move(decoder));
  stream_->SetGroup(TVoiceGroup::Music);
  stream_->SetPan(0);
  stream_->SetFrequency(stream_->SourceRate());
  UpdateVolume();
  stream_->Restart(false);
  playing_ = true;
}

void TMP3Player::Stop() {
  stream_.reset();
  playing_ = false;
  looped_ = false;
}

void TMP3Player::CheckCompletion() {
  if (!stream_ || !stream_->TakeEnded()) return;
  // looped_ stays true until Stop, so every pass after the first counts as looped.
  stream_->Restart(false);
  looped_ = true;
}

void TMP3Player::FadeIn(int32_t ms) {
  if (fade_.FadingIn) return;
  fade_.StartIn(ms, clock_.Milliseconds());
  UpdateVolume();
}

void TMP3Player::FadeOut(int32_t ms) {
  if (fade_.FadingOut) return;
  fade_.StartOut(ms, clock_.Milliseconds());
  UpdateVolume();
}

void TMP3Player::UpdateVolume() {
  fade_.Advance(clock_.Milliseconds());
  // Without a stream the fade still advances, so a fade started before Play carries on into the
  // new stream.
  if (stream_) stream_->SetVolume(BufferVolume(volume_, fade_.FadeLevel));
}

void TMP3Player::SetBalance(int32_t value) {
  balance_ = Clamp(value, 0, 100);
  if (stream_) stream_->SetPan(BufferPan(balance_));
}

void TMP3Player::SetVolume(int32_t value) {
  volume_ = Clamp(value, 0, 100);
  UpdateVolume();
}

// The rate moves the pitch with the speed, as a faster playback of the samples.
void TMP3Player::SetSpeed(int32_t value) {
  speed_ = Clamp(value, 1, 10000);
  // Example: speed 150 on a 44100 Hz stream gives 66150 Hz; the product is taken in 64 bits before
  // the division.
  if (stream_) stream_->SetFrequency(static_cast<uint32_t>(uint64_t{stream_->SourceRate()} * speed_ / 100));
}

double TMP3Player::PositionSeconds() const {
  if (!stream_ || stream_->SourceRate() == 0) return 0;
  return static_cast<double>(stream_->FramesPlayed()) / stream_->SourceRate();
}

const TMixerVoice* TMP3Player::Stream() const { return stream_.get(); }
