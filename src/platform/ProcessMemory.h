#pragma once
// How much memory the program has held at most, for the benchmarks' reports.

#include <cstdint>

namespace platform {

// The largest resident set the process has had so far, in kilobytes (0 where the system
// does not tell).
int64_t PeakResidentKilobytes();

}  // namespace platform
