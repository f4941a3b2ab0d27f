// The page's devices. The page's script (web/page.js) owns the canvas, the key and
// gamepad listeners and the Web Audio context; these classes talk to it through a few
// functions of the Module object, so the player's loop stays as on the desktop:
// - Module.yarrowPresent(rgba, width, height) shows a picture;
// - Module.yarrowEvents holds [kind, a, b] events: 1 key (virtual key, down), 2 focus
//   (active), 3 close (another game starts);
// - Module.yarrowGamepad() gives [x, y, buttons] of the first gamepad, or null;
// - Module.yarrowMessage(caption, text) shows a message; Module.yarrowAudioRate is the
//   sound's sample rate, and the page pulls the mix with _yarrow_audio_render(frames);
// - Module.yarrowFrameEnded() is called after every frame of the game;
// - Module.yarrowMidi is the page's synthesiser: play(command, channel, data1, data2),
//   systemExclusive(body), setGain(gain) and render(stereo, frames), which adds to the mix.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/InputState.h"
#include "platform/Keys.h"
#include "platform/ProgramDevices.h"
#include "platform/SidedKeys.h"

namespace platform {
namespace {

// clang-format off
EM_JS(void, PagePresent, (const uint8_t* rgba, int width, int height), {
  if (Module.yarrowPresent) Module.yarrowPresent(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
});
EM_JS(int, PageNextEvent, (int32_t* out), {
  var queue = Module.yarrowEvents;
  if (!queue || queue.length == 0) return 0;
  var event = queue.shift();
  HEAP32[out >> 2] = event[0];
  HEAP32[(out >> 2) + 1] = event[1];
  HEAP32[(out >> 2) + 2] = event[2];
  return 1;
});
EM_JS(int, PageGamepad, (int32_t* out), {
  var pad = Module.yarrowGamepad ? Module.yarrowGamepad() : null;
  if (!pad) return 0;
  HEAP32[out >> 2] = pad[0];
  HEAP32[(out >> 2) + 1] = pad[1];
  HEAP32[(out >> 2) + 2] = pad[2];
  return 1;
});
EM_JS(void, PageSetTitle, (const char* title), {
  if (typeof document != 'undefined') document.title = UTF8ToString(title);
});
EM_JS(void, PageShowMessage, (const char* caption, const char* text), {
  if (Module.yarrowMessage) Module.yarrowMessage(UTF8ToString(caption), UTF8ToString(text));
});
EM_JS(int, PageAudioRate, (), { return Module.yarrowAudioRate || 0; });
EM_JS(void, PageFrameEnded, (), {
  if (Module.yarrowFrameEnded) Module.yarrowFrameEnded();
});
EM_JS(int, PageMidiOpen, (), { return Module.yarrowMidi ? 1 : 0; });
EM_JS(void, PageMidiPlay, (int command, int channel, int data1, int data2), {
  Module.yarrowMidi.play(command, channel, data1, data2);
});
EM_JS(void, PageMidiSystemExclusive, (const uint8_t* body, int size), {
  Module.yarrowMidi.systemExclusive(HEAPU8.slice(body, body + size));
});
EM_JS(void, PageMidiGain, (float gain), { Module.yarrowMidi.setGain(gain); });
EM_JS(void, PageMidiRender, (float* stereo, int frames), {
  Module.yarrowMidi.render(HEAPF32.subarray(stereo >> 2, (stereo >> 2) + frames * 2), frames);
});
// clang-format on

// The web's C library starts with a file mask that takes every permission away (0777),
// so a save written through ReplaceFile, which honours the mask, could not be read back:
// the page's file system checks permissions. The player starts with a desktop's mask.
[[maybe_unused]] const bool kDesktopFileMask = [] {
  ::umask(022);
  return true;
}();

enum PageEvent { kKeyEvent = 1, kFocusEvent = 2, kCloseEvent = 3 };

class CanvasDisplay final : public Display {
 public:
  explicit CanvasDisplay(InputState& input) : input_(input) {}

  void ShowWindow(int, int) override {}
  // Full screen needs the player's own click in a page: the page offers a button.
  bool ShowFullScreen(int, int) override { return true; }
  bool FullScreenHeld() const override { return false; }
  int DesktopBitsPerPixel() override { return 32; }

  // The canvas is the picture itself; the page scales it by whole steps to the window.
  void Present(const uint16_t* pixels, int width, int height, int stride, const Rect&) override {
    rgba_.resize(static_cast<size_t>(width) * height * 4);
    uint8_t* out = rgba_.data();
    for (int y = 0; y < height; ++y) {
      const uint16_t* row = pixels + static_cast<size_t>(y) * stride;
      for (int x = 0; x < width; ++x, out += 4) {
        const uint16_t p = row[x];
        const int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
        out[0] = static_cast<uint8_t>(r << 3 | r >> 2);
        out[1] = static_cast<uint8_t>(g << 2 | g >> 4);
        out[2] = static_cast<uint8_t>(b << 3 | b >> 2);
        out[3] = 255;
      }
    }
    PagePresent(rgba_.data(), width, height);
  }

  void PumpEvents() override {
    int32_t event[3];
    while (PageNextEvent(event)) {
      if (event[0] == kKeyEvent) SetKey(static_cast<uint8_t>(event[1]), event[2] != 0);
      if (event[0] == kFocusEvent) SetActive(event[1] != 0);
      if (event[0] == kCloseEvent) input_.RequestClose();
    }
    PollGamepad();
  }

  void WaitEvent(uint32_t timeoutMs) override {
    emscripten_sleep(std::min<uint32_t>(timeoutMs, 16));
    PumpEvents();
  }

  void SetTitle(const std::string& utf8) override { PageSetTitle(utf8.c_str()); }

  void ShowMessage(const std::string& caption, const std::string& text) override {
    ReportToStderr(caption, text);
    PageShowMessage(caption.c_str(), text.c_str());
  }

 private:
  void SetKey(uint8_t key, bool down) { SetSidedKey(input_, key, down); }

  void SetActive(bool active) {
    // Keys released while another window had the focus never reach the page.
    if (!active) input_.ReleaseAllKeys();
    input_.SetActive(active);
  }

  void PollGamepad() {
    int32_t pad[3];
    const bool present = PageGamepad(pad) != 0;
    if (present != gamepadPresent_) {
      input_.ConnectJoystick(present ? std::optional<JoystickRange>(JoystickRange{}) : std::nullopt);
      gamepadPresent_ = present;
    }
    if (present) {
      input_.SetJoystick(JoystickState{static_cast<uint32_t>(std::clamp(pad[0], 0, 65535)),
                                       static_cast<uint32_t>(std::clamp(pad[1], 0, 65535)),
                                       static_cast<uint32_t>(pad[2])});
    }
  }

  InputState& input_;
  std::vector<uint8_t> rgba_;
  bool gamepadPresent_ = false;
};

// Web Audio pulls the mix from the page's script; every source renders there, on the
// page's one thread, between two of the game's frames.
class PageAudioDevice final : public AudioDevice {
 public:
  explicit PageAudioDevice(int rate) : rate_(rate) {}
  int SampleRate() const override { return rate_; }
  void AddSource(AudioSource* source) override {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
  }
  void RemoveSource(AudioSource* source) override { std::erase(sources_, source); }

  float* Render(int frames) {
    mix_.assign(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
    for (AudioSource* source : sources_) source->Render(mix_.data(), frames);
    return mix_.data();
  }

 private:
  int rate_;
  std::vector<AudioSource*> sources_;
  std::vector<float> mix_;
};

PageAudioDevice* pageAudio = nullptr;

// The page's synthesiser (web/page.js: FluidSynth built for the web, with a General MIDI
// sound font it fetches when sound starts), fed by our sequencer as on the desktop: each
// message goes to it taken apart, and it renders into the mix on the audio callback.
class PageMidiOut final : public MidiOut, public AudioSource {
 public:
  explicit PageMidiOut(AudioDevice& device) : device_(device) {}
  ~PageMidiOut() override { Close(); }

  int Open() override {
    Close();
    if (!PageMidiOpen()) return kMidiNoDriver;
    open_ = true;
    PageMidiGain(kSynthGain * outputGain_);
    device_.AddSource(this);
    return kMidiNoError;
  }

  void ShortMessage(uint32_t message) override {
    if (const auto m = DecodeChannelMessage(message); m && open_) Play(*m);
  }

  void SystemExclusive(std::span<const uint8_t> message) override {
    const std::span<const uint8_t> body = SystemExclusiveBody(message);
    if (open_ && !body.empty()) PageMidiSystemExclusive(body.data(), static_cast<int>(body.size()));
  }

  void Reset() override {
    if (!open_) return;
    for (const ChannelMessage& m : SilencingMessages()) Play(m);
  }

  void Close() override {
    if (!open_) return;
    Reset();
    device_.RemoveSource(this);
    open_ = false;
  }

  std::string ErrorText(int code) override {
    return code == kMidiNoDriver ? "The page has no synthesiser" : "MIDI output error " + std::to_string(code);
  }

  void SetOutputGain(float gain) override {
    outputGain_ = std::clamp(gain, 0.0f, 1.0f);
    if (open_) PageMidiGain(kSynthGain * outputGain_);
  }

  void Render(float* stereo, int frames) override { PageMidiRender(stereo, frames); }

 private:
  // As on the desktop: the synthesiser's own default is very quiet next to wave sounds.
  static constexpr float kSynthGain = 0.4f;

  static void Play(const ChannelMessage& m) { PageMidiPlay(static_cast<int>(m.command), m.channel, m.data1, m.data2); }

  AudioDevice& device_;
  bool open_ = false;
  float outputGain_ = 1.0f;
};

// The page has no movie decoder yet: a movie is skipped, as a movie of no length would
// play, and the game goes on where it would after the movie.
class SkippedMovie final : public MovieDecoder {
 public:
  int Width() const override { return 0; }
  int Height() const override { return 0; }
  void SetOutputSize(int, int) override {}
  MovieRead Read(int64_t, MovieFrame&) override { return MovieRead::End; }
  int64_t EndMs() const override { return 0; }
  bool HasSound() const override { return false; }
  int SampleRate() const override { return 0; }
  int Channels() const override { return 1; }
  size_t ReadSound(int16_t*, size_t) override { return 0; }
  bool SoundFinished() const override { return true; }
};

class PageAudioHandle final : public AudioDevice {
 public:
  explicit PageAudioHandle(int rate) : device_(rate) { pageAudio = &device_; }
  ~PageAudioHandle() override { pageAudio = nullptr; }
  int SampleRate() const override { return device_.SampleRate(); }
  void AddSource(AudioSource* source) override { device_.AddSource(source); }
  void RemoveSource(AudioSource* source) override { device_.RemoveSource(source); }

 private:
  PageAudioDevice device_;
};

}  // namespace

std::unique_ptr<Display> MakeProgramDisplay(InputState& input) { return std::make_unique<CanvasDisplay>(input); }

std::unique_ptr<AudioDevice> MakeProgramAudio() {
  const int rate = PageAudioRate();
  if (rate <= 0) throw std::runtime_error("the page has no Web Audio");
  return std::make_unique<PageAudioHandle>(rate);
}

// The page has one synthesiser with its own sound font: a sound font named to the
// player is not used there.
std::unique_ptr<MidiOut> MakeProgramMidi(AudioDevice& device, const std::string&) {
  return std::make_unique<PageMidiOut>(device);
}

Mp3Opener ProgramMp3Opener() { return {}; }

std::unique_ptr<GlyphRenderer> MakeProgramGlyphs(int codePage) { return MakeGlyphRendererFor(codePage); }

std::function<void()> ProgramFrameCounter() { return [] { PageFrameEnded(); }; }

MovieOpener ProgramMovieOpener() {
  return [](const std::string&) -> std::unique_ptr<MovieDecoder> { return std::make_unique<SkippedMovie>(); };
}

}  // namespace platform

// The page's audio callback: the next `frames` stereo frames of the mix (interleaved),
// or null while no sound device is open.
extern "C" EMSCRIPTEN_KEEPALIVE float* yarrow_audio_render(int frames) {
  return platform::pageAudio ? platform::pageAudio->Render(frames) : nullptr;
}
