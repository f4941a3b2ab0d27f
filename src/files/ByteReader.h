#pragma once
// The one way the hand-written readers of binary formats (pictures, wave chunks, MIDI
// files) take bytes from a file. Every read, at the cursor or at an offset, is checked
// against the end of the data first, in 64 bits, and a short read raises the format's
// own error: the caller names it with its message and, when that error has a class of
// its own, a function that throws it.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>

#include "platform/Error.h"

class TByteReader {
 public:
  // Throws the format's error for `message`; it must not return.
  using TRaise = void (*)(const char* message);

  [[noreturn]] static void RaiseGameError(const char* message) { throw EGameError(message); }

  TByteReader(std::span<const uint8_t> bytes, const char* message, TRaise raise = RaiseGameError)
      : bytes_(bytes), message_(message), raise_(raise) {}

  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  size_t Size() const { return bytes_.size(); }
  bool AtEnd() const { return position_ == bytes_.size(); }

  // ---- At the cursor, which moves past what is read ----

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
    const auto taken = BytesAt(position_, count);
    position_ += taken.size();
    return taken;
  }
  uint8_t U8() { return Bytes(1)[0]; }
  uint16_t U16Le() { return static_cast<uint16_t>(Little(Bytes(2))); }
  uint16_t U16Be() { return static_cast<uint16_t>(Big(Bytes(2))); }
  uint32_t U32Le() { return static_cast<uint32_t>(Little(Bytes(4))); }
  uint32_t U32Be() { return static_cast<uint32_t>(Big(Bytes(4))); }
  int16_t I16Le() { return static_cast<int16_t>(U16Le()); }
  int32_t I32Le() { return static_cast<int32_t>(U32Le()); }

  // ---- At an offset from the start, the cursor left where it is ----

  std::span<const uint8_t> BytesAt(uint64_t offset, uint64_t count) const {
    Require(offset <= bytes_.size() && count <= bytes_.size() - offset);
    return bytes_.subspan(static_cast<size_t>(offset), static_cast<size_t>(count));
  }
  uint8_t U8At(uint64_t offset) const { return BytesAt(offset, 1)[0]; }
  uint16_t U16LeAt(uint64_t offset) const { return static_cast<uint16_t>(Little(BytesAt(offset, 2))); }
  uint16_t U16BeAt(uint64_t offset) const { return static_cast<uint16_t>(Big(BytesAt(offset, 2))); }
  uint32_t U32LeAt(uint64_t offset) const { return static_cast<uint32_t>(Little(BytesAt(offset, 4))); }
  uint32_t U32BeAt(uint64_t offset) const { return static_cast<uint32_t>(Big(BytesAt(offset, 4))); }
  int16_t I16LeAt(uint64_t offset) const { return static_cast<int16_t>(U16LeAt(offset)); }

  // Raises the format's error unless the condition holds.
  void Require(bool condition) const {
    if (!condition) Fail();
  }
  [[noreturn]] void Fail() const {
    raise_(message_);
    // A raiser that returns would let the read go on past the data: never that.
    throw std::logic_error(message_);
  }

 private:
  static uint64_t Little(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | bytes[i];
    return value;
  }
  static uint64_t Big(std::span<const uint8_t> bytes) {
    uint64_t value = 0;
    for (const uint8_t byte : bytes) value = value << 8 | byte;
    return value;
  }

  std::span<const uint8_t> bytes_;
  const char* message_;
  TRaise raise_;
  size_t position_ = 0;
};
