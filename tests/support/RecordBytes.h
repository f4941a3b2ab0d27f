#pragma once
// A record's save bytes for tests: written, read back, and the chunk ids of its body.

#include <cstdint>
#include <vector>

#include "files/LcfStream.h"

namespace testsupport {

using Bytes = std::vector<uint8_t>;

inline Bytes Write(TStreamable& object) {
  TMemoryStream stream;
  object.SaveToStream(stream);
  auto bytes = stream.Bytes();
  return {bytes.begin(), bytes.end()};
}

inline void Read(TStreamable& object, const Bytes& bytes) {
  TMemoryStream stream(bytes);
  object.LoadFromStream(stream);
}

// The chunk ids of a record's body, in file order.
inline std::vector<int32_t> ChunkIds(const Bytes& bytes) {
  TMemoryStream stream(bytes);
  std::vector<int32_t> ids;
  for (int32_t id = ReadNumber(stream); id != 0; id = ReadNumber(stream)) {
    ids.push_back(id);
    const int64_t length = ReadLength(stream);
    stream.SetPosition(stream.Position() + length);
  }
  return ids;
}

}  // namespace testsupport
