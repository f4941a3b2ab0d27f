#pragma once
// The one way the picture decoders read bytes from a file: every read is checked
// against the end of the data and fails with the decoder's own message past it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/Error.h"

class TPictureReader {
 public:
  TPictureReader(std::span<const uint8_t> bytes, const char* failure) : bytes_(bytes), failure_(failure) {}

  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  size_t Size() const { return bytes_.size(); }

  // Moves to an absolute offset; the end of the data itself is a valid place.
  void Seek(uint64_t offset) {
    Require(offset <= bytes_.size());
    position_ = static_cast<size_t>(offset);
  }
  void Skip(uint64_t count) {
    Require(count <= Remaining());
    position_ += static_cast<size_t>(count);
  }
  std::span<const uint8_t> Bytes(uint64_t count) {
    Require(count <= Remaining());
    auto result = bytes_.subspan(position_, static_cast<size_t>(count));
    position_ += static_cast<size_t>(count);
    return result;
  }
  uint8_t U8() { return Bytes(1)[0]; }
  uint16_t U16Le() {
    auto b = Bytes(2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint32_t U32Le() {
    auto b = Bytes(4);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  uint32_t U32Be() {
    auto b = Bytes(4);
    return uint32_t{b[3]} | uint32_t{b[2]} << 8 | uint32_t{b[1]} << 16 | uint32_t{b[0]} << 24;
  }
  int32_t I32Le() { return static_cast<int32_t>(U32Le()); }

  // Fails with the decoder's message unless the condition holds.
  void Require(bool condition) const {
    if (!condition) throw EGameError(failure_);
  }

 private:
  std::span<const uint8_t> bytes_;
  const char* failure_;
  size_t position_ = 0;
};
