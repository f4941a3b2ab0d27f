#pragma once
// Time for the game: a millisecond clock, sleeping, and periodic timers.
// The real clock runs timers on threads; the simulated clock of headless runs and
// tests advances only when someone sleeps and runs due timers on the sleeping thread,
// so a run with the same input gives the same frames.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps like a 32-bit system tick count.
  virtual uint32_t Milliseconds() = 0;
  virtual void Sleep(uint32_t ms) = 0;
};

// A running periodic timer; destroying the handle stops it (and waits for a tick
// in progress to finish).
class TimerHandle {
 public:
  virtual ~TimerHandle() = default;
  // While held the timer calls no tick, and a timer on a thread of its own sleeps until
  // released; released, it starts a fresh period. Never waits for a tick in progress, so
  // a tick may call it, and so may a thread holding a lock that the tick takes. Timers
  // that cost nothing while idle (the simulated clock's) keep ticking.
  virtual void Hold(bool held) { (void)held; }
};

class Timers {
 public:
  virtual ~Timers() = default;
  // Calls tick every periodMs milliseconds until the handle is destroyed.
  virtual std::unique_ptr<TimerHandle> StartPeriodic(uint32_t periodMs, std::function<void()> tick) = 0;
};

std::unique_ptr<Clock> MakeSystemClock();
std::unique_ptr<Timers> MakeThreadTimers();
// Whether those timers tick inside the system clock's sleeps on the main thread (the
// page, which has one thread) rather than on threads of their own (the desktop).
bool TimersTickInClockSleeps();

// Deterministic time: Milliseconds() stands still until Sleep() moves it on.
// Timers fire, in due order, on the thread that calls Sleep().
class SimulatedClock final : public Clock, public Timers {
 public:
  explicit SimulatedClock(uint32_t start = 0) : now_(start) {}
  uint32_t Milliseconds() override { return now_; }
  void Sleep(uint32_t ms) override;
  std::unique_ptr<TimerHandle> StartPeriodic(uint32_t periodMs, std::function<void()> tick) override;
  // Moves time on without running timers, as an update that takes this long would.
  void Advance(uint32_t ms) { now_ += ms; }

 private:
  struct Entry {
    uint64_t id;
    uint32_t period;
    uint64_t due;
    std::function<void()> tick;
  };
  class Handle;
  void Stop(uint64_t id);

  uint32_t now_;
  uint64_t elapsed_ = 0;  // unwrapped time, for ordering timers
  uint64_t nextId_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace platform
