// The SDL sound output: one device for the whole run, whose callback mixes every
// source. Small buffers keep MIDI events close to their time.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Error.h"
#include "platform/LibraryMessages.h"
#include "platform/SdlMessages.h"

namespace platform {
namespace {

constexpr int kMaxFrames = 512;

std::string SoundFailure() { return std::string("DirectSound Error\r(") + SDL_GetError() + ")"; }

class SdlAudioDevice final : public AudioDevice {
 public:
  SdlAudioDevice() {
    RouteSdlLog();
    OpenQuietly();
    if (device_ == 0) {
      std::string failure = SoundFailure();
      if (initialised_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
      throw EGameError(failure);
    }
    SDL_PauseAudioDevice(device_, 0);
  }

  ~SdlAudioDevice() override {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int SampleRate() const override { return rate_; }

  void AddSource(AudioSource* source) override {
    SDL_LockAudioDevice(device_);
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
    SDL_UnlockAudioDevice(device_);
  }

  // The callback runs under the device lock, so once this returns it has left the source.
  void RemoveSource(AudioSource* source) override {
    SDL_LockAudioDevice(device_);
    std::erase(sources_, source);
    SDL_UnlockAudioDevice(device_);
  }

 private:
  // Without a sound card the sound servers and ALSA each say so on standard error, at
  // length; the caller says it once.
  void OpenQuietly() {
    QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    initialised_ = true;
    device_ = Open(SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ != 0 && rate_ != 44100 && rate_ != 48000) {
      // Any other rate is left to SDL's converter rather than to our resampler.
      SDL_CloseAudioDevice(device_);
      device_ = Open(0);
    }
  }

  SDL_AudioDeviceID Open(int allowedChanges) {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kMaxFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, allowedChanges);
    rate_ = id != 0 ? have.freq : want.freq;
    return id;
  }

  static void Callback(void* userdata, Uint8* stream, int length) {
    static_cast<SdlAudioDevice*>(userdata)->Mix(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
  }

  void Mix(float* out, int frames) {
    std::fill_n(out, static_cast<size_t>(frames) * 2, 0.0f);
    for (AudioSource* source : sources_) source->Render(out, frames);
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }

  SDL_AudioDeviceID device_ = 0;
  bool initialised_ = false;
  int rate_ = 44100;
  std::vector<AudioSource*> sources_;
};

}  // namespace

std::unique_ptr<AudioDevice> MakeSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

}  // namespace platform
