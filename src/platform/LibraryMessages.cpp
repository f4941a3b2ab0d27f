/*
 * A process-wide flag says whether library messages are shown; while it is off, each
 * QuietStandardError points standard error at /dev/null for its lifetime and then restores the
 * saved descriptor.
 */
#include "platform/LibraryMessages.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

std::atomic<bool> gShown{false};

}  // namespace

void ShowLibraryMessages(bool shown) { gShown = shown; }

bool LibraryMessagesShown() { return gShown; }

QuietStandardError::QuietStandardError() {
  if (gShown) return;
  std::fflush(stderr);  // what we wrote before must not be lost with theirs
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere < 0) return;
  // If redirecting fails, the saved copy is dropped so the destructor restores nothing.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0 && dup2(nowhere, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
  close(nowhere);
}

QuietStandardError::~QuietStandardError() {
  if (saved_ < 0) return;
  // Flushing first sends output buffered while quiet to /dev/null, not to the restored stream.
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace platform
