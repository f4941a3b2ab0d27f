#pragma once
// Small helpers for tests that spell out chunk bytes.

#include <cstdint>
#include <string_view>
#include <vector>

#include "files/LcfStream.h"

using TByteVector = std::vector<uint8_t>;

// Bytes from a mix of byte lists and text: Join(TByteVector{0x01, 0x05}, "(OFF)").
inline void AppendPiece(TByteVector& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }
inline void AppendPiece(TByteVector& out, const TByteVector& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

template <class... TPieces>
TByteVector Join(const TPieces&... pieces) {
  TByteVector out;
  (AppendPiece(out, pieces), ...);
  return out;
}

inline TByteVector SaveBytes(TStreamable& object) {
  TMemoryStream stream;
  object.SaveToStream(stream);
  const auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

inline void LoadBytes(TStreamable& object, const TByteVector& bytes) {
  TMemoryStream stream(bytes);
  object.LoadFromStream(stream);
}
