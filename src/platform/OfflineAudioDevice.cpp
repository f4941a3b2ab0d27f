/*
 * Mixes the registered audio sources into an interleaved stereo float buffer on demand, with no
 * sound card behind it.
 */
#include <algorithm>

#include "platform/AudioDevice.h"

namespace platform {

void OfflineAudioDevice::AddSource(AudioSource* source) {
  // A source added twice is kept once, so it is never mixed twice.
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void OfflineAudioDevice::RemoveSource(AudioSource* source) { std::erase(sources_, source); }

std::vector<float> OfflineAudioDevice::Render(int frames) {
  // Two zeroed floats per frame; a negative count yields an empty buffer.
  std::vector<float> mix(static_cast<size_t>(std::max(frames, 0)) * 2, 0.0f);
  // Sources get the same buffer in the order they were added.
  for (AudioSource* source : sources_) source->Render(mix.data(), frames);
  return mix;
}

}  // namespace platform
