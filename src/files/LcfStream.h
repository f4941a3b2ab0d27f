#pragma once
// Byte streams and the pieces every project and save file is made of: variable-length
// numbers, counted strings and chunks (an id, a length and a body).
//
// Reading goes through one bounds-checked window: the inline ReadByte is a pointer
// compare and an increment, and the window's end is already clamped to the end of the
// chunk being read, so a body can never read into its neighbours.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Error.h"

static_assert(std::endian::native == std::endian::little,
              "raw file values are little-endian and are copied to memory as they are");

inline constexpr char kStreamReadErrorMessage[] = "Stream read error";
inline constexpr char kStreamWriteErrorMessage[] = "Stream write error";
// The program's message for a project or save file it cannot make sense of.
inline constexpr char kUnreadableFileMessage[] = "Event script referenced a \"shigunichi\" that does not exist.";

// Reading past the end of a stream or of the chunk being read (a short file).
class EStreamReadError : public EGameError {
 public:
  EStreamReadError() : EGameError(kStreamReadErrorMessage) {}
};

// A file that is not a well-formed project or save file: a wrong magic, a negative
// length, a number too large for 32 bits, nesting beyond any real file's.
class ELcfReadError : public EGameError {
 public:
  ELcfReadError() : EGameError(kUnreadableFileMessage) {}
};

// A seekable byte stream with a position and a size. Positions are 64-bit.
class TStream {
 public:
  // Nested chunks deeper than this are refused: real files nest a handful of levels,
  // and a hostile one must not be able to exhaust the stack.
  static constexpr int kMaxNesting = 64;

  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  int64_t Position() const { return basePos_ + (cur_ - base_); }
  // Any position from 0 to Size(); another is a read error.
  void SetPosition(int64_t position);
  virtual int64_t Size() const = 0;
  // Bytes left before the end of the stream or of the chunk being read.
  int64_t Remaining() const {
    if (limit_ <= basePos_ + (dataEnd_ - base_)) return limit_ > Position() ? limit_ - Position() : 0;
    return RemainingToEnd();
  }
  // SetPosition, without the stream's own work when the position is in the window.
  void MoveTo(int64_t position) {
    // Not after unsynced writes: a memory stream learns its size from the position.
    if (cur_ <= dataEnd_ && position >= basePos_ && position - basePos_ <= dataEnd_ - base_) {
      cur_ = base_ + (position - basePos_);
      return;
    }
    SetPosition(position);
  }

  // Whether a chunk opened now would nest deeper than kMaxNesting.
  bool AtNestingLimit() const { return nesting_ >= kMaxNesting; }

  // Set right before a record is read that is already in its cleared state (an element
  // its list has just made, a record its owner has just cleared): its reader need not
  // clear it again. The record's reader takes the mark first thing; whoever set it drops
  // it once the record is read.
  void MarkRecordCleared(bool cleared) { recordCleared_ = cleared; }
  bool TakeRecordCleared() { return std::exchange(recordCleared_, false); }
  // Sets the mark for the scope and drops it at the scope's end, thrown out of or not.
  class TClearedRecordScope {
   public:
    TClearedRecordScope(TStream& stream, bool cleared) : stream_(stream) { stream_.MarkRecordCleared(cleared); }
    ~TClearedRecordScope() { stream_.MarkRecordCleared(false); }
    TClearedRecordScope(const TClearedRecordScope&) = delete;
    TClearedRecordScope& operator=(const TClearedRecordScope&) = delete;

   private:
    TStream& stream_;
  };

  uint8_t ReadByte() {
    if (cur_ < readEnd_) [[likely]]
      return *cur_++;
    return ReadByteSlow();
  }
  // Reads exactly `count` bytes or throws EStreamReadError without reading any.
  void Read(void* destination, int64_t count);
  // The next `count` bytes where the window already holds them all (within the chunk
  // being read), the position moved past them; none, with nothing read, otherwise.
  // Lets a reader take a small chunk straight from memory.
  std::optional<std::span<const uint8_t>> TakeBuffered(int64_t count) {
    if (count < 0 || cur_ > readEnd_ || count > readEnd_ - cur_) return std::nullopt;
    const uint8_t* start = cur_;
    cur_ += count;
    return std::span<const uint8_t>(start, static_cast<size_t>(count));
  }
  // The bytes the window holds from the position on, within the chunk being read (none
  // when it holds none): a reader may decode them in place, then SkipBuffered past them.
  std::span<const uint8_t> Buffered() const {
    if (cur_ >= readEnd_) return {};
    return {cur_, static_cast<size_t>(readEnd_ - cur_)};
  }
  // Moves past `count` bytes of Buffered(); `count` is at most its size.
  void SkipBuffered(size_t count) { cur_ += count; }
  // Whether `count` bytes are left before the end of the stream or of the chunk.
  bool HasBytes(int64_t count) const { return (cur_ <= readEnd_ && count <= readEnd_ - cur_) || count <= Remaining(); }

  void WriteByte(uint8_t value) {
    if (cur_ < writeEnd_) [[likely]] {
      *cur_++ = value;
      return;
    }
    WriteSlow(&value, 1);
  }
  void Write(const void* source, int64_t count);

 protected:
  TStream() = default;

  // Makes the bytes at Position() readable by moving the window; false at the end.
  virtual bool Refill() = 0;
  // Stores `count` bytes at Position() that do not fit the window, leaving the
  // position after them.
  virtual void WriteOverflow(const uint8_t* source, int64_t count) = 0;
  // Moves to a position already checked against Size().
  virtual void Seek(int64_t position) = 0;
  // Call after changing the window or its readable end.
  void UpdateReadEnd() {
    const int64_t toLimit = limit_ > basePos_ ? limit_ - basePos_ : 0;
    readEnd_ = base_ + std::min<int64_t>(dataEnd_ - base_, toLimit);
  }

  // The window: the stream's bytes from basePos_ on sit at base_; those before
  // dataEnd_ are readable and those before writeEnd_ writable.
  uint8_t* base_ = nullptr;
  uint8_t* cur_ = nullptr;
  uint8_t* dataEnd_ = nullptr;
  uint8_t* writeEnd_ = nullptr;
  int64_t basePos_ = 0;

 private:
  friend class TReadLimit;

  uint8_t ReadByteSlow();
  int64_t RemainingToEnd() const;
  void WriteSlow(const uint8_t* source, int64_t count);

  uint8_t* readEnd_ = nullptr;  // dataEnd_ clamped to limit_
  int64_t limit_ = std::numeric_limits<int64_t>::max();
  int nesting_ = 0;
  bool recordCleared_ = false;
};

// A growable stream in memory; reading, writing and seeking mix freely.
class TMemoryStream : public TStream {
 public:
  TMemoryStream();
  explicit TMemoryStream(std::span<const uint8_t> bytes);
  explicit TMemoryStream(std::vector<uint8_t> bytes);

  int64_t Size() const override;
  // Empties the stream; its storage is kept for reuse.
  void Clear();
  std::span<const uint8_t> Bytes() const;
  // Replaces the contents with a whole file and rewinds; throws when it cannot be read.
  void LoadFromFile(const std::filesystem::path& path);
  void SaveToFile(const std::filesystem::path& path) const;

 protected:
  bool Refill() override;
  void WriteOverflow(const uint8_t* source, int64_t count) override;
  void Seek(int64_t position) override;

 private:
  // Takes in the bytes written since the last call.
  void SyncSize();
  void Reserve(int64_t capacity);

  std::vector<uint8_t> storage_;  // its size is the capacity
  int64_t size_ = 0;
};

enum class TFileMode { Read, Create };

// A buffered file: opened for reading, or created (replacing any old file) for writing.
class TFileStream : public TStream {
 public:
  TFileStream(const std::filesystem::path& path, TFileMode mode);
  // Writes out what is buffered; a failure here cannot be reported, so writers call Flush.
  ~TFileStream() override;

  int64_t Size() const override;
  void Flush();

 protected:
  bool Refill() override;
  void WriteOverflow(const uint8_t* source, int64_t count) override;
  void Seek(int64_t position) override;

 private:
  void MoveFileTo(int64_t position);
  // Writes bytes at the window's position and empties the window after them.
  void WriteAtWindow(const uint8_t* bytes, int64_t count);
  void WritePending();
  void EmptyWindowAt(int64_t position);

  std::filebuf file_;
  std::vector<uint8_t> buffer_;
  TFileMode mode_;
  int64_t size_ = 0;
  int64_t filePos_ = 0;  // where the file's own position is
};

// Confines reading to the bytes before `end` while it lives, and counts nesting. Inline:
// every nested record and list read opens one.
class TReadLimit {
 public:
  // Throws ELcfReadError when nested deeper than TStream::kMaxNesting.
  TReadLimit(TStream& stream, int64_t end) : stream_(stream), savedLimit_(stream.limit_) {
    if (stream.nesting_ >= TStream::kMaxNesting) throw ELcfReadError();
    ++stream.nesting_;
    stream.limit_ = std::min(end, savedLimit_);
    stream.UpdateReadEnd();
  }
  ~TReadLimit() {
    --stream_.nesting_;
    stream_.limit_ = savedLimit_;
    stream_.UpdateReadEnd();
  }
  TReadLimit(const TReadLimit&) = delete;
  TReadLimit& operator=(const TReadLimit&) = delete;

 private:
  TStream& stream_;
  int64_t savedLimit_;
};

// Anything that serialises itself: records and numbered lists.
class TStreamable {
 public:
  virtual ~TStreamable() = default;
  virtual void LoadFromStream(TStream& stream) = 0;
  // Not const: some objects bring their encoded form up to date before writing it.
  virtual void SaveToStream(TStream& stream) = 0;

 protected:
  TStreamable() = default;
  TStreamable(const TStreamable&) = default;
  TStreamable& operator=(const TStreamable&) = default;
};

// --- Numbers -------------------------------------------------------------------------

[[noreturn]] void ThrowNumberOverflow();

// A number: 7-bit groups, most significant first, the high bit set on every byte but
// the last. Leading zero groups are accepted (the value is the same); a value needing
// more than 32 bits is refused rather than cut, and one that does not end within the
// stream or chunk is a short read.
inline int32_t ReadNumber(TStream& stream) {
  uint32_t value = 0;
  uint8_t byte;
  do {
    byte = stream.ReadByte();
    if (value > 0x01FFFFFFu) ThrowNumberOverflow();
    value = (value << 7) | (byte & 0x7Fu);
  } while (byte & 0x80u);
  return static_cast<int32_t>(value);
}

// ReadNumber for a number that must end before position `end`: one running past it is a
// short read, as it would be with the stream confined to `end` by a TReadLimit.
inline int32_t ReadNumberBefore(TStream& stream, int64_t end) {
  uint32_t value = 0;
  uint8_t byte;
  do {
    if (stream.Position() >= end) throw EStreamReadError();
    byte = stream.ReadByte();
    if (value > 0x01FFFFFFu) ThrowNumberOverflow();
    value = (value << 7) | (byte & 0x7Fu);
  } while (byte & 0x80u);
  return static_cast<int32_t>(value);
}

// ReadNumber over bytes in memory: the number starting at `at` is stored in `value` and
// the byte after it returned, or null, with nothing stored, when it runs past `end`. A
// value needing more than 32 bits is refused as ReadNumber refuses it.
inline const uint8_t* DecodeNumber(const uint8_t* at, const uint8_t* end, int32_t& value) {
  // Most ids, lengths and values take one byte.
  if (at < end && *at < 0x80u) {
    value = *at;
    return at + 1;
  }
  uint32_t bits = 0;
  for (; at < end; ++at) {
    if (bits > 0x01FFFFFFu) ThrowNumberOverflow();
    bits = (bits << 7) | (*at & 0x7Fu);
    if ((*at & 0x80u) == 0) {
      value = static_cast<int32_t>(bits);
      return at + 1;
    }
  }
  return nullptr;
}

// ReadNumberBefore over bytes already in memory, ending at the bytes' end: the same value
// and the same errors.
inline int32_t ReadNumberIn(std::span<const uint8_t> bytes) {
  int32_t value = 0;
  if (!DecodeNumber(bytes.data(), bytes.data() + bytes.size(), value)) throw EStreamReadError();
  return value;
}
// Bytes of a number's encoding: 1 to 5. Negative values take 5.
int NumberSize(int32_t value);
// Writes the fewest bytes that hold the value; withLength puts that byte count first.
void WriteNumber(TStream& stream, int32_t value, bool withLength = false);

// --- Strings, magics and chunks --------------------------------------------------------

// A length read from the file, checked before anything is allocated for it: negative is
// malformed (ELcfReadError), longer than what is left is a short read (EStreamReadError).
inline int64_t ReadLength(TStream& stream) {
  const int64_t length = ReadNumber(stream);
  if (length < 0) throw ELcfReadError();
  if (!stream.HasBytes(length)) throw EStreamReadError();
  return length;
}

std::string ReadCountedString(TStream& stream);
void WriteCountedString(TStream& stream, std::string_view text);
// Reads a file's magic; throws ELcfReadError unless it is `magic`.
void ReadMagic(TStream& stream, std::string_view magic);

struct TChunkHeader {
  int32_t Id = 0;
  int64_t Length = 0;
};

// The id and length of a top-level chunk; the length is checked as ReadLength does.
TChunkHeader ReadChunkHeader(TStream& stream);

// Lets `read` consume the `length` bytes at the position, and only those, then moves
// past them whatever `read` consumed.
template <class TRead>
void ReadChunkBody(TStream& stream, int64_t length, TRead&& read) {
  const int64_t end = stream.Position() + length;
  {
    TReadLimit limit(stream, end);
    read();
  }
  stream.MoveTo(end);
}

// Reads chunks up to the end of the stream, as the database and the saves lay them
// out: `read` (id) reads the body it knows, confined to it, and returns false to stop.
template <class TRead>
void ReadChunksToEnd(TStream& stream, TRead&& read) {
  while (stream.Position() < stream.Size()) {
    const TChunkHeader chunk = ReadChunkHeader(stream);
    bool more = true;
    ReadChunkBody(stream, chunk.Length, [&] { more = read(chunk.Id); });
    if (!more) return;
  }
}

// Writes a chunk: the id, the byte size of the object's serialised form, then that form.
void WriteChunk(TStream& stream, int32_t id, TStreamable& body);
void WriteChunk(TStream& stream, int32_t id, std::span<const uint8_t> body);

// A file's whole contents; throws EGameError when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
