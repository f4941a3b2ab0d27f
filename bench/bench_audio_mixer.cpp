// The mixer's cost per second of audio: 16 voices playing at once, as many as there are
// sound-effect slots, in the device's 512-frame blocks. Once at the output's own rate
// (a straight copy with levels) and once resampled from 22050 Hz at an odd speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/WaveMixer.h"
#include "platform/AudioDevice.h"

namespace {

constexpr int kOutputRate = 44100;
constexpr int kBlockFrames = 512;
constexpr int kVoices = 16;

std::shared_ptr<TPcmSound> Tone(int channels, int frames) {
  auto sound = std::make_shared<TPcmSound>();
  sound->Channels = channels;
  for (int i = 0; i < frames * channels; ++i) sound->Samples.push_back(static_cast<int16_t>(8000 * std::sin(i * 0.01)));
  return sound;
}

void MixOneSecond(benchmark::State& state, int channels, uint32_t frequency) {
  platform::OfflineAudioDevice device(kOutputRate);
  TWaveMixer mixer(device);
  const auto sound = Tone(channels, 22050);
  std::vector<std::unique_ptr<TSampleVoice>> voices;
  for (int v = 0; v < kVoices; ++v) {
    voices.push_back(std::make_unique<TSampleVoice>(mixer, sound));
    voices.back()->SetFrequency(frequency);
    voices.back()->SetVolume(-100 * v);
    voices.back()->SetPan(300 * v - 2400);
    voices.back()->Restart(true);
  }
  std::vector<float> block(2 * kBlockFrames);
  for (auto _ : state) {
    for (int done = 0; done < kOutputRate; done += kBlockFrames) {
      std::fill(block.begin(), block.end(), 0.0f);
      mixer.Render(block.data(), kBlockFrames);
      benchmark::DoNotOptimize(block.data());
    }
  }
  state.SetLabel("per second of audio");
}

void BM_MixAtOutputRateMono(benchmark::State& state) { MixOneSecond(state, 1, kOutputRate); }
void BM_MixAtOutputRateStereo(benchmark::State& state) { MixOneSecond(state, 2, kOutputRate); }
void BM_MixResampledMono(benchmark::State& state) { MixOneSecond(state, 1, 22050 * 137 / 100); }
void BM_MixResampledStereo(benchmark::State& state) { MixOneSecond(state, 2, 22050 * 137 / 100); }

}  // namespace

BENCHMARK(BM_MixAtOutputRateMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixAtOutputRateStereo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixResampledMono)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixResampledStereo)->Unit(benchmark::kMillisecond);
