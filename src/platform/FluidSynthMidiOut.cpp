#include "platform/FluidSynthMidiOut.h"

#include <fluidsynth.h>

#include <array>
#include <system_error>
#include <vector>

#include "platform/LibraryMessages.h"
#include "platform/RegularFile.h"

namespace platform {
namespace {

constexpr char kFallbackSoundFont[] = "/usr/share/sounds/sf2/default-GM.sf2";
// Large sound fonts run to a few hundred megabytes; the synthesiser loads one whole.
constexpr uint64_t kMaxSoundFontBytes = uint64_t{2} << 30;
// The synthesiser's own default is very quiet next to full-scale wave sounds.
constexpr double kSynthGain = 0.4;
constexpr int kRenderChunkFrames = 512;

using ChannelHandler = void (*)(fluid_synth_t* synth, int channel, int data1, int data2);

// Indexed by ChannelCommand.
constexpr ChannelHandler kChannelHandlers[] = {
    [](fluid_synth_t* s, int ch, int d1, int) { fluid_synth_noteoff(s, ch, d1); },
    [](fluid_synth_t* s, int ch, int d1, int d2) { fluid_synth_noteon(s, ch, d1, d2); },
    [](fluid_synth_t* s, int ch, int d1, int d2) { fluid_synth_key_pressure(s, ch, d1, d2); },
    [](fluid_synth_t* s, int ch, int d1, int d2) { fluid_synth_cc(s, ch, d1, d2); },
    [](fluid_synth_t* s, int ch, int d1, int) { fluid_synth_program_change(s, ch, d1); },
    [](fluid_synth_t* s, int ch, int d1, int) { fluid_synth_channel_pressure(s, ch, d1); },
    [](fluid_synth_t* s, int ch, int d1, int) { fluid_synth_pitch_bend(s, ch, d1); },
};

// The synthesiser's log: nothing unless library messages are shown, and then only what
// went wrong, not its running commentary.
void RouteLibraryLog() {
  const bool shown = LibraryMessagesShown();
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN}) {
    fluid_set_log_function(level, shown ? fluid_default_log_function : nullptr, nullptr);
  }
  for (int level : {FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
}

class FluidSynthMidiOut final : public MidiOut, public AudioSource {
 public:
  FluidSynthMidiOut(AudioDevice& device, std::filesystem::path soundFont)
      : device_(device), soundFont_(std::move(soundFont)) {}
  ~FluidSynthMidiOut() override { Close(); }

  int Open() override {
    Close();
    RouteLibraryLog();
    settings_.reset(new_fluid_settings());
    if (!settings_) return kMidiNoMemory;
    fluid_settings_setnum(settings_.get(), "synth.sample-rate", device_.SampleRate());
    fluid_settings_setnum(settings_.get(), "synth.gain", kSynthGain * outputGain_);
    synth_.reset(new_fluid_synth(settings_.get()));
    if (!synth_) return kMidiNoMemory;
    if (!LoadSoundFont()) {
      Close();
      return kMidiNoDriver;
    }
    device_.AddSource(this);
    return kMidiNoError;
  }

  void ShortMessage(uint32_t message) override {
    if (const auto decoded = DecodeChannelMessage(message); decoded && synth_) Play(*decoded);
  }

  void SystemExclusive(std::span<const uint8_t> message) override {
    const std::span<const uint8_t> body = SystemExclusiveBody(message);
    if (!synth_ || body.empty()) return;
    fluid_synth_sysex(synth_.get(), reinterpret_cast<const char*>(body.data()), static_cast<int>(body.size()),
                      nullptr, nullptr, nullptr, 0);
  }

  void Reset() override {
    if (!synth_) return;
    for (const ChannelMessage& message : SilencingMessages()) Play(message);
  }

  void Close() override {
    if (synth_) device_.RemoveSource(this);  // no callback uses the synthesiser after this
    synth_.reset();
    settings_.reset();
  }

  std::string ErrorText(int code) override {
    if (code == kMidiNoDriver) {
      return problem_.empty() ? "Cannot load the sound font " + soundFont_.string() : problem_;
    }
    return "MIDI output error " + std::to_string(code);
  }

  void SetOutputGain(float gain) override {
    outputGain_ = std::clamp(gain, 0.0f, 1.0f);
    if (synth_) fluid_synth_set_gain(synth_.get(), static_cast<float>(kSynthGain * outputGain_));
  }

  void Render(float* stereo, int frames) override {
    for (int done = 0; done < frames; done += kRenderChunkFrames) {
      const int count = std::min(kRenderChunkFrames, frames - done);
      fluid_synth_write_float(synth_.get(), count, scratch_.data(), 0, 2, scratch_.data(), 1, 2);
      float* out = stereo + static_cast<ptrdiff_t>(done) * 2;
      for (int i = 0; i < count * 2; ++i) out[i] += scratch_[i];
    }
  }

 private:
  struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
  };
  struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
  };

  void Play(const ChannelMessage& m) {
    kChannelHandlers[static_cast<size_t>(m.command)](synth_.get(), m.channel, m.data1, m.data2);
  }

  // The synthesiser opens the font by name: it is given the name of the font held open
  // here, checked to be a regular file, so a pipe or a device by the font's name never
  // reaches it.
  bool LoadSoundFont() {
    std::vector<std::filesystem::path> candidates{soundFont_};
    if (soundFont_ == kDefaultSoundFont) candidates.emplace_back(kFallbackSoundFont);
    problem_.clear();
    for (const auto& path : candidates) {
      TCheckedFile font(path.string(), kMaxSoundFontBytes);
      if (!font.IsOpen()) {
        if (font.Status() != TFileOpenStatus::Missing && problem_.empty()) problem_ = font.Problem();
        continue;
      }
      if (fluid_synth_sfload(synth_.get(), font.LibraryPath().c_str(), 1) != FLUID_FAILED) {
        font_ = std::move(font);
        return true;
      }
    }
    return false;
  }

  AudioDevice& device_;
  std::filesystem::path soundFont_;
  TCheckedFile font_;     // the loaded font, held while the synthesiser may read it
  std::string problem_;  // why the font named could not be opened
  std::unique_ptr<fluid_settings_t, SettingsDeleter> settings_;
  std::unique_ptr<fluid_synth_t, SynthDeleter> synth_;
  std::array<float, kRenderChunkFrames * 2> scratch_{};
  float outputGain_ = 1.0f;
};

}  // namespace

std::unique_ptr<MidiOut> MakeFluidSynthMidiOut(AudioDevice& device, const std::filesystem::path& soundFont) {
  return std::make_unique<FluidSynthMidiOut>(device, soundFont);
}

}  // namespace platform
