#include "platform/ProcessMemory.h"

#include <sys/resource.h>

namespace platform {

int64_t PeakResidentKilobytes() {
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return static_cast<int64_t>(usage.ru_maxrss);  // kilobytes on Linux
}

}  // namespace platform
