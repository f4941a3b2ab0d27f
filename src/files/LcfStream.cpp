/*
 * Provides byte streams over memory and over files, plus the LCF encoding of numbers, counted
 * strings and chunks built on them. TStream keeps a window of pointers (base_, cur_, dataEnd_,
 * writeEnd_) that Read and Write copy through directly, falling back to Refill and WriteOverflow
 * when the window runs out. TMemoryStream's window is its whole storage vector, and TFileStream's
 * is a 64 KiB buffer placed at file offset basePos_. A chunk's body is first serialised into a
 * pooled scratch memory stream, because its length must be written before it.
 */
#include "files/LcfStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "files/SafeWrite.h"
#include "platform/RegularFile.h"

namespace {

// Writes of this many bytes or more go straight to the file instead of through the buffer.
constexpr int64_t kFileBufferSize = 64 * 1024;

std::string PathText(const std::filesystem::path& path) { return path.string(); }

[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& path) {
  throw EGameError("Cannot open file \"" + PathText(path) + "\".");
}

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& path) {
  throw EGameError("Cannot create file \"" + PathText(path) + "\".");
}

// Scratch streams for nested bodies, one per nesting level, so writing a large file
// does not allocate a buffer per record.
class TScratchPool {
 public:
  // Each nesting depth reuses its own stream, and the unique_ptr keeps earlier references valid
  // while the vector grows. Clear keeps the storage, so a grown buffer serves later records
  // without new allocation.
  TMemoryStream& Acquire() {
    if (inUse_ == streams_.size()) streams_.push_back(std::make_unique<TMemoryStream>());
    TMemoryStream& stream = *streams_[inUse_++];
    stream.Clear();
    return stream;
  }
  // Must pair with Acquire in last-in-first-out order; TScratchStream does this through its
  // constructor and destructor.
  void Release() { --inUse_; }

 private:
  std::vector<std::unique_ptr<TMemoryStream>> streams_;
  size_t inUse_ = 0;
};

TScratchPool& ScratchPool() {
  // One pool per thread, so two threads writing files never share a depth counter.
  thread_local TScratchPool pool;
  return pool;
}

class TScratchStream {
 public:
  TScratchStream() : stream_(ScratchPool().Acquire()) {}
  ~TScratchStream() { ScratchPool().Release(); }
  TScratchStream(const TScratchStream&) = delete;
  TScratchStream& operator=(const TScratchStream&) = delete;
  TMemoryStream& operator*() { return stream_; }

 private:
  TMemoryStream& stream_;
};

}  // namespace

// --- TStream ---------------------------------------------------------------------------

void TStream::SetPosition(int64_t position) {
  // Equal to Size() is allowed, which places the stream at its end; anything beyond that throws.
  if (position < 0 || position > Size()) throw EStreamReadError();
  Seek(position);
  UpdateReadEnd();
}

int64_t TStream::RemainingToEnd() const {
  // Clamped at zero. For example, with limit_ 100, Size() 80 and position 90 it returns 0, not
  // -10.
  return std::max<int64_t>(0, std::min(limit_, Size()) - Position());
}

uint8_t TStream::ReadByteSlow() {
  // Stops at limit_ before asking the subclass for more bytes.
  if (Position() >= limit_ || !Refill()) throw EStreamReadError();
  UpdateReadEnd();
  if (cur_ >= readEnd_) throw EStreamReadError();
  return *cur_++;
}

void TStream::Read(void* destination, int64_t count) {
  if (count <= 0) return;
  // The whole count is checked first, so a read that is too long fails before any byte is copied.
  if (count > Remaining()) throw EStreamReadError();
  auto* out = static_cast<uint8_t*>(destination);
  while (count > 0) {
    if (cur_ >= readEnd_) {
      // The window is exhausted, so more bytes are fetched; a refill that yields nothing means the
      // data ended early.
      if (!Refill()) throw EStreamReadError();
      UpdateReadEnd();
      if (cur_ >= readEnd_) throw EStreamReadError();
    }
    const int64_t part = std::min<int64_t>(count, readEnd_ - cur_);
    std::memcpy(out, cur_, static_cast<size_t>(part));
    cur_ += part;
    out += part;
    count -= part;
  }
}

void TStream::Write(const void* source, int64_t count) {
  if (count <= 0) return;
  const auto* in = static_cast<const uint8_t*>(source);
  // Fast path: the bytes fit in the writable window.
  if (count <= writeEnd_ - cur_) {
    std::memcpy(cur_, in, static_cast<size_t>(count));
    cur_ += count;
    return;
  }
  WriteSlow(in, count);
}

void TStream::WriteSlow(const uint8_t* source, int64_t count) {
  WriteOverflow(source, count);
  // WriteOverflow may move or replace the window, so the read end is recomputed after it.
  UpdateReadEnd();
}

// --- TMemoryStream ---------------------------------------------------------------------

TMemoryStream::TMemoryStream() { Clear(); }

TMemoryStream::TMemoryStream(std::span<const uint8_t> bytes)
    : TMemoryStream(std::vector<uint8_t>(bytes.begin(), bytes.end())) {}

TMemoryStream::TMemoryStream(std::vector<uint8_t> bytes) : storage_(std::move(bytes)) {
  size_ = static_cast<int64_t>(storage_.size());
  base_ = cur_ = storage_.data();
  dataEnd_ = base_ + size_;
  // Writable only up to the data, so the first write past it goes through WriteOverflow and
  // Reserve.
  writeEnd_ = base_ + size_;
  UpdateReadEnd();
}

// Writes advance cur_ past size_ before any sync, so the size includes the current position.
int64_t TMemoryStream::Size() const { return std::max(size_, Position()); }

void TMemoryStream::Clear() {
  size_ = 0;
  base_ = cur_ = dataEnd_ = storage_.data();
  // The whole kept storage stays writable even though no data remains.
  writeEnd_ = base_ + storage_.size();
  UpdateReadEnd();
}

std::span<const uint8_t> TMemoryStream::Bytes() const {
  return {storage_.data(), static_cast<size_t>(Size())};
}

void TMemoryStream::LoadFromFile(const std::filesystem::path& path) {
  storage_ = ReadFileBytes(path);
  size_ = static_cast<int64_t>(storage_.size());
  base_ = cur_ = storage_.data();
  dataEnd_ = writeEnd_ = base_ + size_;
  UpdateReadEnd();
}

void TMemoryStream::SaveToFile(const std::filesystem::path& path) const { WriteFileBytes(path, Bytes()); }

void TMemoryStream::SyncSize() {
  size_ = Size();
  dataEnd_ = base_ + size_;
}

// Memory never gains bytes from outside, so a refill only folds written bytes into size_ and
// reports whether data lies ahead.
bool TMemoryStream::Refill() {
  SyncSize();
  return Position() < size_;
}

void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity <= static_cast<int64_t>(storage_.size())) return;
  const int64_t offset = cur_ - base_;
  // Growth is at least double and at least 256 bytes. For example, storage 300 with capacity 310
  // gives 600. The offset is saved first because resize may reallocate.
  const int64_t grown = std::max<int64_t>({capacity, 2 * static_cast<int64_t>(storage_.size()), 256});
  storage_.resize(static_cast<size_t>(grown));
  base_ = storage_.data();
  cur_ = base_ + offset;
  dataEnd_ = base_ + size_;
  writeEnd_ = base_ + grown;
}

void TMemoryStream::WriteOverflow(const uint8_t* source, int64_t count) {
  Reserve(Position() + count);
  std::memcpy(cur_, source, static_cast<size_t>(count));
  cur_ += count;
  SyncSize();
}

void TMemoryStream::Seek(int64_t position) {
  SyncSize();  // keep what was written beyond the new position
  cur_ = base_ + position;
}

// --- TFileStream -----------------------------------------------------------------------

TFileStream::TFileStream(const std::filesystem::path& path, TFileMode mode)
    : buffer_(static_cast<size_t>(kFileBufferSize)), mode_(mode) {
  base_ = cur_ = dataEnd_ = buffer_.data();
  if (mode == TFileMode::Read) {
    // Only regular files: a pipe or device by a game file's name would block or never end.
    // The kind is checked on the opened file, and the stream opens that very file, so a
    // name swapped for a pipe after the check cannot hold the player.
    const platform::TCheckedFile checked(path.string(), std::numeric_limits<uint64_t>::max());
    // The limit argument is the largest unsigned value, and the file is opened through the checked
    // handle's path.
    if (!checked.IsOpen() || !file_.open(checked.LibraryPath(), std::ios::in | std::ios::binary)) {
      ThrowCannotOpen(path);
    }
    // The size comes from seeking to the end. filePos_ records that end so MoveFileTo seeks back
    // before the first read.
    const auto end = file_.pubseekoff(0, std::ios::end, std::ios::in);
    if (end == std::streampos(-1)) ThrowCannotOpen(path);
    size_ = static_cast<int64_t>(end);
    filePos_ = size_;
    writeEnd_ = base_;  // nothing may be written
  } else {
    // Our own window is the buffer; the file writes straight through.
    file_.pubsetbuf(nullptr, 0);
    if (!file_.open(path, std::ios::out | std::ios::trunc | std::ios::binary)) ThrowCannotCreate(path);
    // In create mode the whole buffer is writable.
    writeEnd_ = base_ + kFileBufferSize;
  }
  UpdateReadEnd();
}

TFileStream::~TFileStream() {
  try {
    Flush();
  } catch (const EGameError&) {
    // A destructor cannot report it; writers that care have called Flush themselves.
  }
}

int64_t TFileStream::Size() const { return std::max(size_, Position()); }

void TFileStream::MoveFileTo(int64_t position) {
  // Skips the seek when the file is already positioned there, which is the usual case for
  // sequential access.
  if (filePos_ == position) return;
  const auto which = mode_ == TFileMode::Read ? std::ios::in : std::ios::out;
  if (file_.pubseekpos(std::streampos(position), which) == std::streampos(-1)) {
    if (mode_ == TFileMode::Read) throw EStreamReadError();
    throw EGameError(kStreamWriteErrorMessage);
  }
  filePos_ = position;
}

void TFileStream::EmptyWindowAt(int64_t position) {
  basePos_ = position;
  base_ = cur_ = dataEnd_ = buffer_.data();
  // A read window is never writable, so any Write in read mode reaches WriteOverflow and throws.
  writeEnd_ = mode_ == TFileMode::Read ? base_ : base_ + kFileBufferSize;
}

void TFileStream::WriteAtWindow(const uint8_t* bytes, int64_t count) {
  MoveFileTo(basePos_);
  // The window's bytes belong at basePos_. After writing, the window restarts empty just past
  // them.
  if (file_.sputn(reinterpret_cast<const char*>(bytes), count) != count) {
    throw EGameError(kStreamWriteErrorMessage);
  }
  filePos_ += count;
  size_ = std::max(size_, filePos_);
  EmptyWindowAt(filePos_);
}

void TFileStream::WritePending() {
  // Only create mode has pending bytes, and only when something was written since the last flush.
  if (mode_ != TFileMode::Create || cur_ == base_) return;
  WriteAtWindow(base_, cur_ - base_);
  UpdateReadEnd();
}

void TFileStream::Flush() {
  WritePending();
  // With no library buffer, pubsync mainly reports failures of the underlying file.
  if (mode_ == TFileMode::Create && file_.pubsync() != 0) throw EGameError(kStreamWriteErrorMessage);
}

bool TFileStream::Refill() {
  if (mode_ != TFileMode::Read) return false;
  const int64_t position = Position();
  if (position >= size_) return false;
  MoveFileTo(position);
  EmptyWindowAt(position);
  // Fills up to 64 KiB starting at the current position. A short count near the end of the file is
  // normal.
  const auto got = file_.sgetn(reinterpret_cast<char*>(base_), kFileBufferSize);
  if (got <= 0) return false;
  filePos_ += got;
  dataEnd_ = base_ + got;
  return true;
}

void TFileStream::WriteOverflow(const uint8_t* source, int64_t count) {
  if (mode_ != TFileMode::Create) throw EGameError(kStreamWriteErrorMessage);
  WritePending();
  // After WritePending the window is empty, so any count below the buffer size fits.
  if (count < kFileBufferSize) {
    std::memcpy(cur_, source, static_cast<size_t>(count));
    cur_ += count;
    return;
  }
  WriteAtWindow(source, count);  // too large to be worth buffering
}

void TFileStream::Seek(int64_t position) {
  // A position at the end of the loaded data still counts as inside the window. Outside it, or in
  // create mode, pending bytes are flushed and an empty window starts there.
  const bool inWindow = position >= basePos_ && position - basePos_ <= dataEnd_ - base_;
  if (mode_ == TFileMode::Read && inWindow) {
    cur_ = base_ + (position - basePos_);
    return;
  }
  WritePending();
  EmptyWindowAt(position);
}

// --- Numbers, strings, chunks ----------------------------------------------------------

void ThrowNumberOverflow() { throw ELcfReadError(); }

int NumberSize(int32_t value) {
  // Sized as unsigned, at 7 bits per byte. For example, 300 takes 2 bytes, and any negative value
  // takes 5.
  const auto bits = static_cast<uint32_t>(value);
  int size = 1;
  for (uint32_t rest = bits >> 7; rest != 0; rest >>= 7) ++size;
  return size;
}

void WriteNumber(TStream& stream, int32_t value, bool withLength) {
  const auto bits = static_cast<uint32_t>(value);
  const int size = NumberSize(value);
  // One optional length byte plus at most five groups.
  uint8_t bytes[6];
  int n = 0;
  if (withLength) bytes[n++] = static_cast<uint8_t>(size);
  // High groups come first, each with bit 7 set, and the last group has it clear. For example, 300
  // becomes 0x82 0x2C.
  for (int group = size - 1; group > 0; --group) bytes[n++] = static_cast<uint8_t>(0x80u | ((bits >> (7 * group)) & 0x7Fu));
  bytes[n++] = static_cast<uint8_t>(bits & 0x7Fu);
  stream.Write(bytes, n);
}

std::string ReadCountedString(TStream& stream) {
  // The string is sized by the length read from the stream, and Read throws if fewer bytes remain.
  std::string text(static_cast<size_t>(ReadLength(stream)), '\0');
  stream.Read(text.data(), static_cast<int64_t>(text.size()));
  return text;
}

void WriteCountedString(TStream& stream, std::string_view text) {
  WriteNumber(stream, static_cast<int32_t>(text.size()));
  stream.Write(text.data(), static_cast<int64_t>(text.size()));
}

void ReadMagic(TStream& stream, std::string_view magic) {
  // Compare the length first, so a foreign file's first bytes never size a buffer.
  if (ReadNumber(stream) != static_cast<int32_t>(magic.size())) throw ELcfReadError();
  std::string text(magic.size(), '\0');
  stream.Read(text.data(), static_cast<int64_t>(text.size()));
  if (text != magic) throw ELcfReadError();
}

TChunkHeader ReadChunkHeader(TStream& stream) {
  TChunkHeader header;
  header.Id = ReadNumber(stream);
  header.Length = ReadLength(stream);
  return header;
}

void WriteChunk(TStream& stream, int32_t id, TStreamable& body) {
  // The body is serialised first so its length is known. Chunks nested inside it take deeper
  // scratch streams from the pool.
  TScratchStream scratch;
  body.SaveToStream(*scratch);
  WriteChunk(stream, id, (*scratch).Bytes());
}

void WriteChunk(TStream& stream, int32_t id, std::span<const uint8_t> body) {
  // A length is a signed 32-bit number in the file.
  if (body.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    throw EGameError(kStreamWriteErrorMessage);
  }
  // Writes the id, then the body's length, then the body itself.
  WriteNumber(stream, id);
  WriteNumber(stream, static_cast<int32_t>(body.size()));
  stream.Write(body.data(), static_cast<int64_t>(body.size()));
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  TFileStream file(path, TFileMode::Read);
  // Reads the whole file through a read-mode TFileStream, so only regular files are accepted.
  std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
  file.Read(bytes.data(), file.Size());
  return bytes;
}
