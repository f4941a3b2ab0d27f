#pragma once
// MP3 music: a stream voice in the wave mixer, fed by a decoder. The stream loops
// forever: its end raises a flag that the player's 50 ms main-thread timer answers by
// starting it over, and from then on the music counts as looped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioFade.h"
#include "audio/WaveMixer.h"
#include "platform/Clock.h"
#include "platform/Error.h"
#include "platform/MainThread.h"
#include "platform/Mpg123Decoder.h"

// Makes a decoder for a file's bytes; null when they cannot be decoded.
using TMp3Opener = std::function<std::unique_ptr<platform::Mp3Decoder>(std::vector<uint8_t> bytes)>;

class TMP3Player {
 public:
  TMP3Player(TWaveMixer& mixer, platform::Clock& clock, platform::MainThreadTimers& timers, TMp3Opener opener);
  ~TMP3Player();
  TMP3Player(const TMP3Player&) = delete;
  TMP3Player& operator=(const TMP3Player&) = delete;

  void Play(const std::string& fileName);
  void Stop();
  void FadeIn(int32_t ms);
  void FadeOut(int32_t ms);
  void SetBalance(int32_t value);
  void SetVolume(int32_t value);
  void SetSpeed(int32_t value);
  // Advances the fade and sets the stream's level (also every 50 ms).
  void UpdateVolume();
  // Starts the stream over when it has reached its end (also every 50 ms).
  void CheckCompletion();

  bool Playing() const { return playing_; }
  bool Looped() const { return looped_; }
  double PositionSeconds() const;
  int32_t Balance() const { return balance_; }
  int32_t Volume() const { return volume_; }
  int32_t Speed() const { return speed_; }
  const TAudioFade& Fade() const { return fade_; }
  // The stream as the mixer plays it (tests); null when stopped.
  const TMixerVoice* Stream() const;

 private:
  class TStreamVoice;

  TWaveMixer& mixer_;
  platform::Clock& clock_;
  TMp3Opener opener_;
  std::unique_ptr<TStreamVoice> stream_;
  bool playing_ = false;
  bool looped_ = false;
  int32_t balance_ = 50;
  int32_t volume_ = 0;
  int32_t speed_ = 100;
  TAudioFade fade_{.FadeLevel = 0};
  std::unique_ptr<platform::TimerHandle> updateTimer_;  // last: stops before the stream goes
};
