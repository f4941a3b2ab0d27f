/*
 * Mixes the registered voices into the device's stereo float buffer. A voice adds itself to the
 * mixer's list when it is built and leaves it in Detach. Render walks that list under the mixer's
 * mutex, the same lock the voice setters and readers take, so the audio thread and the game
 * threads take turns. Each voice's Mix pulls frames through Fetch and its subclass's Refill, and
 * steps through them at its frequency over the output rate.
 */
#include "audio/WaveMixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
constexpr int32_t kSilence = -10000;

// Hundredths of a decibel to a factor; the bottom of the scale is true silence.
float DecibelGain(int32_t hundredths) {
  if (hundredths <= kSilence) return 0.0f;
  // Levels above 0 count as 0. For example, -600 gives 10^-0.3, about 0.5, and -2000 gives 0.1.
  return static_cast<float>(std::pow(10.0, std::min(hundredths, 0) / 2000.0));
}

}  // namespace

// Keeping the rate at 1 or more keeps the step division in Mix finite.
TWaveMixer::TWaveMixer(platform::AudioDevice& device) : device_(device), rate_(std::max(device.SampleRate(), 1)) {
  device_.AddSource(this);
}

TWaveMixer::~TWaveMixer() { device_.RemoveSource(this); }

void TWaveMixer::Render(float* stereo, int frames) {
  std::lock_guard lock(mutex_);
  for (TMixerVoice* voice : voices_) voice->Mix(stereo, frames);
}

TMixerVoice::TMixerVoice(TWaveMixer& mixer) : mixer_(mixer) {
  std::lock_guard lock(mixer_.mutex_);
  mixer_.voices_.push_back(this);
}

TMixerVoice::~TMixerVoice() { Detach(); }

void TMixerVoice::Detach() {
  std::lock_guard lock(mixer_.mutex_);
  // Erasing a voice that is not listed changes nothing, so the base destructor may call this again
  // after a derived one has.
  std::erase(mixer_.voices_, this);
}

void TMixerVoice::SetVolume(int32_t hundredths) {
  std::lock_guard lock(Lock());
  volume_ = std::clamp(hundredths, kSilence, 0);
  UpdateGains();
}

void TMixerVoice::SetPan(int32_t hundredths) {
  std::lock_guard lock(Lock());
  pan_ = std::clamp(hundredths, kSilence, -kSilence);
  UpdateGains();
}

void TWaveMixer::SetGroupGain(TVoiceGroup group, float gain) {
  std::lock_guard lock(mutex_);
  groupGains_[static_cast<int>(group)] = std::clamp(gain, 0.0f, 1.0f);
}

void TMixerVoice::SetGroup(TVoiceGroup group) {
  std::lock_guard lock(Lock());
  group_ = group;
}

void TMixerVoice::SetFrequency(uint32_t hertz) {
  std::lock_guard lock(Lock());
  frequency_ = hertz;
}

// Example: volume -600 with pan 600 gives left about 0.25 and right about 0.5.
void TMixerVoice::UpdateGains() {
  const float level = DecibelGain(volume_);
  // A pan takes its decibels off the far side only; the near side keeps the level.
  gainLeft_ = level * DecibelGain(pan_ > 0 ? -pan_ : 0);
  gainRight_ = level * DecibelGain(pan_ < 0 ? pan_ : 0);
}

void TMixerVoice::Restart(bool loop) {
  std::lock_guard lock(Lock());
  // Clearing the fields below sends the next Mix through priming again, so playback starts from
  // the first frame that Refill hands over.
  Rewind();
  span_ = {};
  index_ = 0;
  primed_ = false;
  lastFrame_ = false;
  fraction_ = 0;
  played_ = 0;
  loop_ = loop;
  playing_ = true;
}

void TMixerVoice::Stop() {
  std::lock_guard lock(Lock());
  playing_ = false;
}

bool TMixerVoice::Fetch(TFrame& frame) {
  // A used-up span asks the subclass for more frames; getting none, or an empty span, ends the
  // stream.
  if (index_ >= span_.Frames) {
    if (!Refill(span_, loop_) || span_.Frames == 0) return false;
    index_ = 0;
  }
  const int16_t* sample = span_.Samples + index_ * static_cast<size_t>(span_.Channels);
  frame.Left = sample[0] * kSampleScale;
  frame.Right = span_.Channels == 2 ? sample[1] * kSampleScale : frame.Left;
  ++index_;
  return true;
}

void TMixerVoice::Mix(float* stereo, int frames) {
  if (!playing_) return;
  if (!primed_) {
    if (!Fetch(current_)) {
      playing_ = false;
      Ended();
      return;
    }
    lastFrame_ = !Fetch(next_);
    // When there is no frame after the current one, next_ copies it, so the interpolation holds
    // level until the voice ends.
    if (lastFrame_) next_ = current_;
    primed_ = true;
  }
  // The step is the number of source frames advanced per output frame. A 22050 Hz voice on a 44100
  // Hz output gives 0.5, so each source frame spans two output frames.
  const double step = static_cast<double>(frequency_) / mixer_.rate_;
  const float groupGain = mixer_.groupGains_[static_cast<int>(group_)];
  const float left = gainLeft_ * groupGain, right = gainRight_ * groupGain;
  for (int i = 0; i < frames; ++i) {
    const float weight = static_cast<float>(fraction_);
    stereo[2 * i] += (current_.Left + (next_.Left - current_.Left) * weight) * left;
    stereo[2 * i + 1] += (current_.Right + (next_.Right - current_.Right) * weight) * right;
    fraction_ += step;
    // A step above 1 passes several source frames within one output frame.
    while (fraction_ >= 1.0) {
      fraction_ -= 1.0;
      ++played_;
      if (lastFrame_) {
        playing_ = false;
        Ended();
        return;
      }
      current_ = next_;
      lastFrame_ = !Fetch(next_);
      if (lastFrame_) next_ = current_;
    }
  }
}

TSampleVoice::TSampleVoice(TWaveMixer& mixer, std::shared_ptr<const TPcmSound> sound)
    : TMixerVoice(mixer), sound_(std::move(sound)) {}

size_t TSampleVoice::Cursor() const {
  const size_t frames = sound_->Frames();
  return frames == 0 ? 0 : static_cast<size_t>(FramesPlayed() % frames);
}

void TSampleVoice::Rewind() { started_ = false; }

bool TSampleVoice::Refill(TFrameSpan& next, bool loop) {
  // The sound is handed over once, and again at each end only when looping, which starts it over
  // at frame 0.
  if (started_ && !loop) return false;
  started_ = true;
  next = {sound_->Samples.data(), sound_->Frames(), sound_->Channels};
  return true;
}
