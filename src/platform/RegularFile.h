#pragma once
// Opening a file that a name from outside points at (a game's ini, the settings file,
// an input script, a sound font, a movie) only when it is a plain file of a sensible
// size. The kind is checked on the opened descriptor, so a name swapped between a check
// and the opening cannot slip a pipe, a device or a folder past it, and the opening
// never waits: a named pipe with no writer would otherwise hold the player for ever.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class TFileOpenStatus { Opened, Missing, NotRegular, TooLarge, Unreadable };

// Reading a whole file: its bytes when `status` is Opened, else one line naming the
// file and the reason in `problem`.
struct TFileContents {
  TFileOpenStatus status = TFileOpenStatus::Missing;
  std::vector<uint8_t> bytes;
  std::string problem;
};

// Reads `path` whole when it is a regular file (links followed) of at most `maxBytes`.
TFileContents ReadRegularFile(const std::string& path, uint64_t maxBytes);

// A regular file held open for a library that insists on opening files by name: the
// name it gets reaches the very file checked here, whatever happens to `path` later.
class TCheckedFile {
 public:
  TCheckedFile() = default;  // holds nothing
  // Opens and checks `path` as ReadRegularFile does, without reading it.
  TCheckedFile(const std::string& path, uint64_t maxBytes);
  ~TCheckedFile();
  TCheckedFile(TCheckedFile&& other) noexcept;
  TCheckedFile& operator=(TCheckedFile&& other) noexcept;
  TCheckedFile(const TCheckedFile&) = delete;
  TCheckedFile& operator=(const TCheckedFile&) = delete;

  TFileOpenStatus Status() const { return status_; }
  bool IsOpen() const { return status_ == TFileOpenStatus::Opened; }
  const std::string& Problem() const { return problem_; }
  // The name by which the library opens the held file; empty unless IsOpen.
  std::string LibraryPath() const;

 private:
  int descriptor_ = -1;
  TFileOpenStatus status_ = TFileOpenStatus::Missing;
  std::string problem_;
  std::string path_;
};

}  // namespace platform
