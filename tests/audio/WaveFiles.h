/*
 * Builds RIFF/WAVE files as bytes for the audio tests. Samples become little-endian 16-bit PCM,
 * each body is wrapped in a chunk of id and size, and the chunks are joined under a RIFF header,
 * which WriteFile can put on disk. Every size is taken from the data as given, and nothing is
 * checked.
 */
#pragma once
// Wave files built in memory for the audio tests.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "files/ByteWriter.h"

namespace wavefiles {

// The size field counts only the data. With pad set, an odd body gets one zero byte after it, so
// three data bytes make a 12-byte chunk; with pad false the next chunk starts at an odd offset.
inline std::vector<uint8_t> Chunk(const std::string& id, const std::vector<uint8_t>& data, bool pad = true) {
  std::vector<uint8_t> out(id.begin(), id.end());
  AppendU32Le(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (pad && data.size() % 2) out.push_back(0);
  return out;
}

inline std::vector<uint8_t> FormatChunkData(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                            uint16_t blockAlign = 0, uint32_t byteRate = 0) {
  // Zero means derive: two 16-bit channels at 8000 Hz give a block align of 4 and a byte rate of
  // 32000.
  if (blockAlign == 0) blockAlign = static_cast<uint16_t>(channels * bits / 8);
  if (byteRate == 0) byteRate = rate * blockAlign;
  std::vector<uint8_t> out;
  AppendU16Le(out, tag);
  AppendU16Le(out, channels);
  AppendU32Le(out, rate);
  AppendU32Le(out, byteRate);
  AppendU16Le(out, blockAlign);
  AppendU16Le(out, bits);
  return out;
}

// A RIFF/WAVE file of the given chunks, in order.
inline std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const auto& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  // The RIFF size counts "WAVE" and the chunks but not the 8 bytes of id and size before them.
  AppendU32Le(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) AppendU16Le(out, static_cast<uint16_t>(s));
  return out;
}

inline std::vector<uint8_t> MonoWave16(uint32_t rate, const std::vector<int16_t>& samples) {
  return Riff({Chunk("fmt ", FormatChunkData(1, 1, rate, 16)), Chunk("data", Pcm16(samples))});
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace wavefiles
