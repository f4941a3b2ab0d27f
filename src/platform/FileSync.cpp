/*
 * POSIX helpers for writing files so that they survive a crash. ReplaceFile writes the bytes into
 * a fresh temporary file beside the target, syncs it and renames it over the target, and it
 * removes the temporary file on any failure. SyncFile and SyncFolder flush an existing file or
 * folder. The rest answer what a path is and build the failure message.
 */
#include "platform/FileSync.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// Succeeds only when the open, the fsync and the close all succeed.
bool SyncPath(const std::string& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && synced;
}

// Loops over short writes and retries on EINTR; a write that returns 0 counts as failure.
bool WriteAll(int descriptor, std::span<const uint8_t> bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

TReplaceOutcome Failed(TReplaceResult result, int error) { return {result, std::strerror(error)}; }

}  // namespace

bool SyncFile(const std::string& path) { return SyncPath(path, O_RDONLY); }

bool SyncFolder(const std::string& path) { return SyncPath(path, O_RDONLY | O_DIRECTORY); }

TReplaceOutcome ReplaceFile(const std::string& path, std::span<const uint8_t> bytes, const std::string& temporarySuffix) {
  // "save.dat" with suffix ".tmp" gives "save.dat.XXXXXX.tmp". The six X are replaced, and the
  // suffix length tells mkostemps where they end.
  std::string pattern = path + ".XXXXXX" + temporarySuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // O_CREAT | O_EXCL: a name that exists in any form, a link included, is never used.
  const int descriptor = ::mkostemps(name.data(), static_cast<int>(temporarySuffix.size()), O_CLOEXEC);
  if (descriptor < 0) return Failed(TReplaceResult::CannotCreate, errno);
  // The umask can only be read by setting it, so it is set back at once. The fchmod gives 0666
  // less the mask in place of the temporary file's owner-only mode.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(descriptor, 0666 & ~mask);
  bool ok = WriteAll(descriptor, bytes) && ::fsync(descriptor) == 0;
  // Saved before close can overwrite errno.
  int error = errno;
  if (::close(descriptor) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    ::unlink(name.data());
    return Failed(TReplaceResult::CannotWrite, error);
  }
  // The rename stays within the target's own folder, so the target is replaced in one step.
  if (::rename(name.data(), path.c_str()) != 0) {
    error = errno;
    ::unlink(name.data());
    return Failed(TReplaceResult::CannotCreate, error);
  }
  return {};
}

TReplaceOutcome ReplaceRegularFile(const std::string& path, std::span<const uint8_t> bytes,
                                   const std::string& temporarySuffix) {
  struct stat info {};
  // A path that exists as a link or anything else that is not a regular file is refused; a missing
  // path is created.
  if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return {TReplaceResult::NotRegular, "not a regular file"};
  }
  return ReplaceFile(path, bytes, temporarySuffix);
}

std::string ReplaceFailureText(const std::string& path, const TReplaceOutcome& outcome) {
  const char* what = outcome.result == TReplaceResult::CannotWrite ? "Cannot write file" : "Cannot create file";
  return std::string(what) + " \"" + path + "\": " + outcome.reason + ".";
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsWritableFolder(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  // Needs both the owner's write bit and a successful access check for this process.
  return (info.st_mode & S_IWUSR) != 0 && ::access(path.c_str(), W_OK) == 0;
}

}  // namespace platform
