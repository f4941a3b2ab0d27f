#include "platform/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

bool SyncPath(const std::string& path, int flags) {
  const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC);
  if (descriptor < 0) return false;
  const bool synced = ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && synced;
}

}  // namespace

bool SyncFile(const std::string& path) { return SyncPath(path, O_RDONLY); }

bool SyncFolder(const std::string& path) { return SyncPath(path, O_RDONLY | O_DIRECTORY); }

}  // namespace platform
