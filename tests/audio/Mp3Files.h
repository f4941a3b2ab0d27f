#pragma once
// MP3 data for the audio tests, built by hand: frames of MPEG-1 layer III silence
// (32 kbit/s, 32 kHz, mono: a header and 140 zero bytes of side information and
// main data each).

#include <cstdint>
#include <vector>

namespace mp3files {

inline constexpr int kSilenceRate = 32000;
inline constexpr int kFrameSamples = 1152;

inline std::vector<uint8_t> SilentMp3(int frames) {
  std::vector<uint8_t> out;
  for (int i = 0; i < frames; ++i) {
    const uint8_t header[] = {0xFF, 0xFB, 0x18, 0xC0};
    out.insert(out.end(), std::begin(header), std::end(header));
    out.resize(out.size() + 140, 0);
  }
  return out;
}

}  // namespace mp3files
