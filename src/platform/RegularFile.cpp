#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

struct TOpened {
  int descriptor = -1;
  uint64_t size = 0;
  TFileOpenStatus status = TFileOpenStatus::Missing;
  std::string problem;
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// O_NONBLOCK: opening a named pipe for reading then returns at once instead of waiting
// for a writer; fstat below refuses it before anything is read. A regular file ignores
// the flag.
TOpened OpenChecked(const std::string& path, uint64_t maxBytes) {
  TOpened opened;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    const int error = errno;
    opened.status = error == ENOENT || error == ENOTDIR ? TFileOpenStatus::Missing : TFileOpenStatus::Unreadable;
    opened.problem = Quoted(path) + " cannot be opened: " + std::strerror(error);
    return opened;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    opened.status = TFileOpenStatus::NotRegular;
    opened.problem = Quoted(path) + " is not a regular file";
    return opened;
  }
  opened.size = static_cast<uint64_t>(info.st_size);
  if (opened.size > maxBytes) {
    ::close(descriptor);
    opened.status = TFileOpenStatus::TooLarge;
    opened.problem = Quoted(path) + " is larger than " + std::to_string(maxBytes) + " bytes";
    return opened;
  }
  opened.descriptor = descriptor;
  opened.status = TFileOpenStatus::Opened;
  return opened;
}

// Reads to the end, never past maxBytes: the file may grow after fstat.
bool ReadAll(int descriptor, uint64_t expected, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
  bytes.resize(static_cast<size_t>(expected));
  size_t done = 0;
  for (;;) {
    if (done == bytes.size()) {
      if (bytes.size() >= maxBytes) {
        uint8_t extra = 0;
        ssize_t n = 0;
        do n = ::read(descriptor, &extra, 1);
        while (n < 0 && errno == EINTR);
        if (n > 0) errno = EFBIG;  // it grew past the limit while being read
        return n == 0;
      }
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes, bytes.size() + 65536)));
    }
    const ssize_t n = ::read(descriptor, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return true;
}

}  // namespace

TFileContents ReadRegularFile(const std::string& path, uint64_t maxBytes) {
  TOpened opened = OpenChecked(path, maxBytes);
  TFileContents contents;
  contents.status = opened.status;
  contents.problem = std::move(opened.problem);
  if (opened.status != TFileOpenStatus::Opened) return contents;
  const bool read = ReadAll(opened.descriptor, opened.size, maxBytes, contents.bytes);
  const int error = errno;
  ::close(opened.descriptor);
  if (!read) {
    contents.bytes.clear();
    contents.status = TFileOpenStatus::Unreadable;
    contents.problem = Quoted(path) + " cannot be read: " + std::strerror(error);
  }
  return contents;
}

TCheckedFile::TCheckedFile(const std::string& path, uint64_t maxBytes) : path_(path) {
  TOpened opened = OpenChecked(path, maxBytes);
  descriptor_ = opened.descriptor;
  status_ = opened.status;
  problem_ = std::move(opened.problem);
}

TCheckedFile::~TCheckedFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

TCheckedFile::TCheckedFile(TCheckedFile&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      status_(std::exchange(other.status_, TFileOpenStatus::Missing)),
      problem_(std::move(other.problem_)),
      path_(std::move(other.path_)) {}

TCheckedFile& TCheckedFile::operator=(TCheckedFile&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    status_ = std::exchange(other.status_, TFileOpenStatus::Missing);
    problem_ = std::move(other.problem_);
    path_ = std::move(other.path_);
  }
  return *this;
}

// The process's own view of the descriptor: opening it opens the same file again, even
// when its name now points elsewhere.
std::string TCheckedFile::LibraryPath() const {
  if (descriptor_ < 0) return std::string();
#ifdef __EMSCRIPTEN__
  // The page's file system has no such view; nothing else in the page renames its files.
  return path_;
#else
  return "/proc/self/fd/" + std::to_string(descriptor_);
#endif
}

}  // namespace platform
