// Feeds arbitrary bytes to the wave reader (PCM and ADPCM): it must refuse them with
// its own errors or decode them, never crash, hang or read outside the input. A sound
// it accepts is then mixed for a moment at an odd rate, looping, as music would be.
#include <cstddef>
#include <cstdint>
#include <span>

#include "audio/WavePlayer.h"
#include "platform/AudioDevice.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDecodedWave wave;
  try {
    wave = DecodeWaveFile(std::span<const uint8_t>(data, size));
  } catch (const EGameError&) {
    return 0;
  }
  const size_t expected = wave.Sound->Frames() * static_cast<size_t>(wave.Sound->Channels);
  if (wave.Sound->Samples.size() != expected) __builtin_trap();
  platform::OfflineAudioDevice device(44100);
  TWaveMixer mixer(device);
  TSampleVoice voice(mixer, wave.Sound);
  voice.SetFrequency(30011);
  voice.Restart(true);
  device.Render(512);
  return 0;
}
