// The SDL sound device on SDL's dummy driver: it opens without a sound card, calls its
// sources with small blocks, and never calls a source again once it is removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/AudioDevice.h"

namespace {

class CountingSource final : public platform::AudioSource {
 public:
  void Render(float*, int frames) override {
    largest = std::max(largest.load(), frames);
    ++calls;
  }
  std::atomic<int> calls{0};
  std::atomic<int> largest{0};
};

// Waits (generously) for the audio thread; the test does not measure time.
bool WaitFor(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return condition();
}

TEST(SdlAudio, MixesItsSourcesInSmallBlocksOnTheDummyDriver) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto device = platform::MakeSdlAudioDevice();
  EXPECT_TRUE(device->SampleRate() == 44100 || device->SampleRate() == 48000) << device->SampleRate();
  CountingSource source;
  device->AddSource(&source);
  ASSERT_TRUE(WaitFor([&] { return source.calls >= 3; }));
  EXPECT_LE(source.largest, 512);
  EXPECT_GT(source.largest, 0);
  device->RemoveSource(&source);
  const int calls = source.calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(source.calls, calls);
}

}  // namespace
