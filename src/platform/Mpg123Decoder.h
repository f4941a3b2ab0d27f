#pragma once
// MPEG audio decoding for MP3 music: the music player pulls 16-bit frames from a
// decoder and feeds them to the mixer. The decoder behind it is libmpg123, linked
// only into the programs and the tests that play MP3.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Mp3Decoder {
 public:
  virtual ~Mp3Decoder() = default;
  virtual int SampleRate() const = 0;
  virtual int Channels() const = 0;  // 1 or 2
  // Decodes up to `frames` frames of interleaved 16-bit samples into `out`; returns
  // how many it wrote, fewer only at the end of the stream (or where it breaks off).
  virtual size_t Read(int16_t* out, size_t frames) = 0;
  // Back to the first frame; false when the stream cannot be restarted.
  virtual bool Rewind() = 0;
};

// Null when the bytes hold no MPEG audio stream that can be decoded.
std::unique_ptr<Mp3Decoder> OpenMpg123Decoder(std::vector<uint8_t> bytes);

}  // namespace platform
