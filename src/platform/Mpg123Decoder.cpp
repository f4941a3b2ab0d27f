#include "platform/Mpg123Decoder.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <mpg123.h>

#include "platform/LibraryMessages.h"

namespace platform {
namespace {

// The file is read from memory, so decoding never touches the disk on the audio thread.
struct MemoryFile {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

ssize_t ReadMemory(void* handle, void* buffer, size_t count) {
  auto& file = *static_cast<MemoryFile*>(handle);
  size_t n = std::min(count, file.bytes.size() - file.position);
  if (n > 0) std::memcpy(buffer, file.bytes.data() + file.position, n);
  file.position += n;
  return static_cast<ssize_t>(n);
}

off_t SeekMemory(void* handle, off_t offset, int whence) {
  auto& file = *static_cast<MemoryFile*>(handle);
  const int64_t size = static_cast<int64_t>(file.bytes.size());
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(file.position);
  else if (whence == SEEK_END) base = size;
  else if (whence != SEEK_SET) return -1;
  // Both terms are checked first, so the sum cannot overflow.
  if (offset < -size || offset > size) return -1;
  int64_t target = base + offset;
  if (target < 0 || target > size) return -1;
  file.position = static_cast<size_t>(target);
  return static_cast<off_t>(target);
}

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const {
    mpg123_close(handle);
    mpg123_delete(handle);
  }
};

class Mpg123Decoder final : public Mp3Decoder {
 public:
  explicit Mpg123Decoder(std::vector<uint8_t> bytes) { file_.bytes = std::move(bytes); }

  bool Open() {
    int error = MPG123_OK;
    handle_.reset(mpg123_new(nullptr, &error));
    if (!handle_) return false;
    mpg123_handle* h = handle_.get();
    if (!LibraryMessagesShown()) mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_replace_reader_handle(h, ReadMemory, SeekMemory, nullptr) != MPG123_OK) return false;
    if (mpg123_open_handle(h, &file_) != MPG123_OK) return false;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (rate <= 0 || (channels != 1 && channels != 2)) return false;
    // The first frame fixes the output; later frames are converted to it by the library
    // (or end the stream where it cannot).
    mpg123_format_none(h);
    if (mpg123_format(h, rate, channels, MPG123_ENC_SIGNED_16) != MPG123_OK) return false;
    rate_ = static_cast<int>(rate);
    channels_ = channels;
    return true;
  }

  int SampleRate() const override { return rate_; }
  int Channels() const override { return channels_; }

  size_t Read(int16_t* out, size_t frames) override {
    const size_t frameBytes = sizeof(int16_t) * static_cast<size_t>(channels_);
    size_t done = 0;
    int idle = 0;
    while (done < frames) {
      size_t bytes = 0;
      int result = mpg123_read(handle_.get(), out + done * channels_, (frames - done) * frameBytes, &bytes);
      done += bytes / frameBytes;
      if (result == MPG123_NEW_FORMAT) continue;
      if (result != MPG123_OK) break;  // the end, or a stream that breaks off
      // A stream that stops giving samples without saying so must not hold the caller.
      if (bytes == 0 && ++idle > 16) break;
    }
    return done;
  }

  bool Rewind() override { return mpg123_seek(handle_.get(), 0, SEEK_SET) >= 0; }

 private:
  MemoryFile file_;
  std::unique_ptr<mpg123_handle, HandleDeleter> handle_;
  int rate_ = 0;
  int channels_ = 0;
};

}  // namespace

std::unique_ptr<Mp3Decoder> OpenMpg123Decoder(std::vector<uint8_t> bytes) {
  auto decoder = std::make_unique<Mpg123Decoder>(std::move(bytes));
  if (!decoder->Open()) return nullptr;
  return decoder;
}

}  // namespace platform
