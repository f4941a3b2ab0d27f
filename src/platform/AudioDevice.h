#pragma once
// The one sound output of the program. Every voice (wave sounds, wave and MP3 music,
// the MIDI synthesiser) is a source that the device mixes in its callback.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  // Called on the audio thread: adds `frames` frames of interleaved stereo samples
  // (-1..1) at the device's rate to `stereo`, which already holds the other sources.
  virtual void Render(float* stereo, int frames) = 0;
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual int SampleRate() const = 0;
  // Any thread; takes effect between two callbacks. A removed source is never called
  // again once RemoveSource returns.
  virtual void AddSource(AudioSource* source) = 0;
  virtual void RemoveSource(AudioSource* source) = 0;
};

// No sound card: nothing plays unless someone pulls samples, as tests and headless
// runs do.
class OfflineAudioDevice : public AudioDevice {
 public:
  explicit OfflineAudioDevice(int sampleRate = 44100) : rate_(sampleRate) {}
  int SampleRate() const override { return rate_; }
  void AddSource(AudioSource* source) override;
  void RemoveSource(AudioSource* source) override;
  // Mixes `frames` frames of every source, as the device callback would.
  std::vector<float> Render(int frames);

 private:
  int rate_;
  std::vector<AudioSource*> sources_;
};

// The SDL audio device (stereo, 44.1 or 48 kHz, small buffers so that MIDI events are
// not held back); throws EGameError naming the service when it cannot be opened.
std::unique_ptr<AudioDevice> MakeSdlAudioDevice();

}  // namespace platform
