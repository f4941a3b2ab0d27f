/*
 * Reads the process's resource usage for reports and gives 0 whenever getrusage fails.
 */
#include "platform/ProcessMemory.h"

#include <sys/resource.h>

namespace platform {

int64_t PeakResidentKilobytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<int64_t>(usage.ru_maxrss);  // kilobytes on Linux
}

namespace {

int64_t ContextSwitches(int who) {
  rusage usage{};
  if (getrusage(who, &usage) != 0) return 0;
  // Voluntary and involuntary switches are added together.
  return static_cast<int64_t>(usage.ru_nvcsw) + static_cast<int64_t>(usage.ru_nivcsw);
}

}  // namespace

int64_t ProcessContextSwitches() { return ContextSwitches(RUSAGE_SELF); }

#ifdef RUSAGE_THREAD
int64_t ThreadContextSwitches() { return ContextSwitches(RUSAGE_THREAD); }
#else
int64_t ThreadContextSwitches() { return 0; }
#endif

}  // namespace platform
