#pragma once
// Our own mixer: every wave voice and the MP3 stream are voices of one audio source
// that the sound device calls. The game's threads set a voice's level, pan and
// frequency; the device's thread reads them while it mixes, both under one lock.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AudioDevice.h"

// Decoded samples, shared by the voices that play them.
struct TPcmSound {
  int Channels = 1;              // 1 or 2
  std::vector<int16_t> Samples;  // interleaved
  size_t Frames() const { return Samples.size() / static_cast<size_t>(Channels); }
};

class TMixerVoice;

// The player's two volumes: every voice belongs to the music or to the sounds.
enum class TVoiceGroup : uint8_t { Sound, Music };

class TWaveMixer final : public platform::AudioSource {
 public:
  explicit TWaveMixer(platform::AudioDevice& device);
  ~TWaveMixer() override;
  TWaveMixer(const TWaveMixer&) = delete;
  TWaveMixer& operator=(const TWaveMixer&) = delete;

  int OutputRate() const { return rate_; }
  void Render(float* stereo, int frames) override;
  // A factor from 0 to 1 over every voice of the group.
  void SetGroupGain(TVoiceGroup group, float gain);

 private:
  friend class TMixerVoice;
  platform::AudioDevice& device_;
  int rate_;
  std::mutex mutex_;
  std::vector<TMixerVoice*> voices_;
  float groupGains_[2] = {1.0f, 1.0f};
};

// One playing stream with a level (hundredths of a decibel, -10000 silent), a pan
// (hundredths of a decibel taken off the far side) and a frequency in hertz,
// resampled to the output by linear interpolation.
class TMixerVoice {
 public:
  explicit TMixerVoice(TWaveMixer& mixer);
  virtual ~TMixerVoice();
  TMixerVoice(const TMixerVoice&) = delete;
  TMixerVoice& operator=(const TMixerVoice&) = delete;

  void SetVolume(int32_t hundredths);
  void SetPan(int32_t hundredths);
  void SetFrequency(uint32_t hertz);
  void SetGroup(TVoiceGroup group);
  // Plays from the first frame; a looping voice starts over at its end.
  void Restart(bool loop);
  void Stop();
  bool IsPlaying() const { return Read(playing_); }
  // Source frames passed since the last restart.
  uint64_t FramesPlayed() const { return Read(played_); }

  int32_t Volume() const { return Read(volume_); }
  int32_t Pan() const { return Read(pan_); }
  uint32_t Frequency() const { return Read(frequency_); }

 protected:
  struct TFrameSpan {
    const int16_t* Samples = nullptr;
    size_t Frames = 0;
    int Channels = 1;
  };
  // Under the mixer lock: back to the first frame.
  virtual void Rewind() = 0;
  // Audio thread, under the mixer lock: the next frames to read; false at the end.
  virtual bool Refill(TFrameSpan& next, bool loop) = 0;
  // Audio thread, under the mixer lock: the voice has played its last frame.
  virtual void Ended() {}

  std::mutex& Lock() const { return mixer_.mutex_; }
  // Takes the voice out of the mix. A derived voice calls it first in its destructor,
  // so the audio thread never reads members that are already gone.
  void Detach();

 private:
  friend class TWaveMixer;
  struct TFrame {
    float Left = 0;
    float Right = 0;
  };
  void Mix(float* stereo, int frames);
  bool Fetch(TFrame& frame);
  void UpdateGains();
  // A field the audio thread may be changing, read under the lock.
  template <class T>
  T Read(const T& field) const {
    std::lock_guard lock(Lock());
    return field;
  }

  TWaveMixer& mixer_;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  uint32_t frequency_ = 0;
  float gainLeft_ = 1;
  float gainRight_ = 1;
  bool playing_ = false;
  bool loop_ = false;
  TVoiceGroup group_ = TVoiceGroup::Sound;
  // Reading state of the audio thread.
  TFrameSpan span_;
  size_t index_ = 0;
  bool primed_ = false;
  bool lastFrame_ = false;
  TFrame current_;
  TFrame next_;
  double fraction_ = 0;
  uint64_t played_ = 0;
};

// A voice over a whole decoded sound, as the wave player's buffers are.
class TSampleVoice final : public TMixerVoice {
 public:
  TSampleVoice(TWaveMixer& mixer, std::shared_ptr<const TPcmSound> sound);
  ~TSampleVoice() override { Detach(); }
  // The frame playing now, counted from the sound's start (it wraps when looping).
  size_t Cursor() const;

 protected:
  void Rewind() override;
  bool Refill(TFrameSpan& next, bool loop) override;

 private:
  std::shared_ptr<const TPcmSound> sound_;
  bool started_ = false;
};
