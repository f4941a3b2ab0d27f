#pragma once
// Wave files built in memory for the audio tests.

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace wavefiles {

inline void PutU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  PutU16(out, value & 0xFFFF);
  PutU16(out, value >> 16);
}

inline std::vector<uint8_t> Chunk(const std::string& id, const std::vector<uint8_t>& data, bool pad = true) {
  std::vector<uint8_t> out(id.begin(), id.end());
  PutU32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  if (pad && data.size() % 2) out.push_back(0);
  return out;
}

inline std::vector<uint8_t> FormatChunkData(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                                            uint16_t blockAlign = 0, uint32_t byteRate = 0) {
  if (blockAlign == 0) blockAlign = static_cast<uint16_t>(channels * bits / 8);
  if (byteRate == 0) byteRate = rate * blockAlign;
  std::vector<uint8_t> out;
  PutU16(out, tag);
  PutU16(out, channels);
  PutU32(out, rate);
  PutU32(out, byteRate);
  PutU16(out, blockAlign);
  PutU16(out, bits);
  return out;
}

// A RIFF/WAVE file of the given chunks, in order.
inline std::vector<uint8_t> Riff(const std::vector<std::vector<uint8_t>>& chunks) {
  std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
  for (const auto& chunk : chunks) body.insert(body.end(), chunk.begin(), chunk.end());
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
  PutU32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) PutU16(out, static_cast<uint16_t>(s));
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
