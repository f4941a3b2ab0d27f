#pragma once
// Figures about the whole process for the benchmarks' reports: the most memory it has
// held, and how often its threads have been switched out (a sleeping thread that wakes
// counts one switch each time it goes back to sleep).

#include <cstdint>

namespace platform {

// The largest resident set the process has had so far, in kilobytes (0 where the system
// does not tell).
int64_t PeakResidentKilobytes();

// Context switches so far, voluntary and forced, of all the process's threads and of the
// calling thread alone (0 where the system does not tell).
int64_t ProcessContextSwitches();
int64_t ThreadContextSwitches();

}  // namespace platform
