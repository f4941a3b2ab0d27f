#pragma once
// Wave sounds: the music buffer and the sound-effect buffers of the audio front. Each
// buffer holds one decoded sound and four voices over it, so one effect can sound up
// to four times at once. Levels follow the sound library's units (hundredths of a
// decibel); fades are stepped by a 50 ms main-thread timer.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "audio/AudioFade.h"
#include "audio/WaveMixer.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/MainThread.h"

class EInvalidWaveFile : public EGameError {
 public:
  EInvalidWaveFile() : EGameError("Invalid wave file") {}
};

class EDirectSoundError : public EGameError {
 public:
  using EGameError::EGameError;
};

// The PCM format a sound plays in, as a wave format chunk gives it.
struct TWaveFormat {
  uint16_t FormatTag = 1;
  uint16_t Channels = 0;
  uint32_t SamplesPerSec = 0;
  uint32_t AvgBytesPerSec = 0;
  uint16_t BlockAlign = 0;
  uint16_t BitsPerSample = 0;  // 8 or 16
};

struct TDecodedWave {
  TWaveFormat Format;
  // 16-bit samples; 8-bit ones are moved up by 8 bits, so (s >> 8) + 128 gives them back.
  std::shared_ptr<TPcmSound> Sound;
};

// A whole wave file, PCM or Microsoft ADPCM (decoded to 16-bit PCM). Throws
// EInvalidWaveFile, EAcmError, or EDirectSoundError for PCM the output cannot take.
TDecodedWave DecodeWaveFile(std::span<const uint8_t> file);

class TWavePlayer;

class TWaveBuffer {
 public:
  static constexpr int kVoiceCount = 4;
  static constexpr int kAllVoices = -1;

  explicit TWaveBuffer(TWavePlayer& owner);
  TWaveBuffer(const TWaveBuffer&) = delete;
  TWaveBuffer& operator=(const TWaveBuffer&) = delete;

  // Releases the previous sound first, so a file that fails leaves the buffer empty.
  void LoadFromFile(const std::string& fileName);
  // Plays the sound once more on the next voice in turn.
  void PlayVoice(int32_t volume, int32_t speed, bool loop, int32_t balance);
  void StopAll();
  void FadeIn(int32_t ms);
  void FadeOut(int32_t ms);
  // voice is 0..3 or kAllVoices.
  void SetPan(int voice, int32_t value);
  void SetVoiceVolume(int voice, int32_t value);
  void SetSpeed(int voice, int32_t value);
  bool IsPlaying() const;
  // Where the first playing voice is, in seconds; 0 when none plays.
  double PlaySeconds() const;
  // One step of fades and volumes.
  void Update();

  bool Loaded() const { return sound_ != nullptr; }
  const std::string& FileName() const { return fileName_; }
  int NextVoice() const { return nextVoice_; }
  const TWaveFormat& Format() const { return format_; }
  uint32_t SampleRate() const { return sampleRate_; }
  // The voice as the mixer plays it (tests); null when nothing is loaded.
  const TSampleVoice* Voice(int voice) const { return voices_.at(static_cast<size_t>(voice)).get(); }
  const TAudioFade& Fade(int voice) const { return states_.at(static_cast<size_t>(voice)).Fade; }

 private:
  struct TVoiceState {
    int32_t Pan = 50;
    int32_t VoiceVolume = 100;
    int32_t Speed = 100;
    TAudioFade Fade;
  };
  void Release();
  template <class Apply>
  void ForVoices(int voice, Apply apply);
  uint32_t Now() const;

  TWavePlayer& owner_;
  std::shared_ptr<const TPcmSound> sound_;
  std::array<std::unique_ptr<TSampleVoice>, kVoiceCount> voices_;
  std::string fileName_;
  int nextVoice_ = 0;
  TWaveFormat format_;
  uint32_t sampleRate_ = 0;
  uint32_t bytesPerSecond_ = 0;
  std::array<TVoiceState, kVoiceCount> states_;
};

class TWavePlayer {
 public:
  TWavePlayer(TWaveMixer& mixer, platform::Clock& clock, platform::MainThreadTimers& timers);
  ~TWavePlayer();
  TWavePlayer(const TWavePlayer&) = delete;
  TWavePlayer& operator=(const TWavePlayer&) = delete;

  // Grows the sound-effect list with empty buffers or frees the surplus.
  void SetBufferCount(int32_t count);
  int32_t BufferCount() const { return static_cast<int32_t>(buffers_.size()); }
  TWaveBuffer& BufferAt(int32_t index) { return *buffers_.at(static_cast<size_t>(index)); }
  TWaveBuffer& MusicBuffer() { return *musicBuffer_; }
  // The timer's step: the music buffer, then every sound-effect buffer.
  void UpdateAll();

  TWaveMixer& Mixer() { return mixer_; }
  platform::Clock& Clock() { return clock_; }

 private:
  TWaveMixer& mixer_;
  platform::Clock& clock_;
  std::unique_ptr<TWaveBuffer> musicBuffer_;
  std::vector<std::unique_ptr<TWaveBuffer>> buffers_;
  std::unique_ptr<platform::TimerHandle> updateTimer_;  // last: stops before the buffers go
};
