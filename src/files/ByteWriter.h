#pragma once
// Numbers appended to a file's bytes, the writing side of ByteReader.h: the picture
// encoders, the demo maker's sounds, songs and bitmaps, and the tests' hand-made files.
// Byte by byte: g++ 12 at -O3 warns falsely about inserting a short list into a small
// vector.

#include <cstdint>
#include <vector>

inline void AppendU16Le(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void AppendU32Le(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

inline void AppendU32Be(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}
