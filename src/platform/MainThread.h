#pragma once
// Work handed to the main thread: requests from timer threads (the MIDI sequencer's
// system-exclusive messages and tempo changes) and timers that must tick on the main
// thread (the 50 ms fades of the wave and MP3 players). Both run from the display's
// message pump, so they act between frames and never inside a scene update.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Clock.h"

namespace platform {

class MainThreadQueue {
 public:
  // From any thread: run task on the main thread at its next pump.
  void Post(std::function<void()> task);
  // From another thread: run task on the main thread and wait until it has run.
  // Returns false, without running it, once the queue is shut down, so a timer thread
  // never waits on a main thread that is gone.
  bool Call(std::function<void()> task);
  // Main thread: runs what is pending.
  void RunPending();
  // Main thread, on the real clock: waits until work is posted or the time passes.
  void WaitForWork(uint32_t timeoutMs);
  // Refuses new work and releases every waiting caller.
  void Shutdown();

 private:
  struct Item {
    std::function<void()> task;
    std::shared_ptr<bool> done;  // set for synchronous calls
  };
  std::mutex mutex_;
  std::condition_variable finished_;
  std::condition_variable posted_;
  std::deque<Item> items_;
  bool shutdown_ = false;
};

// Periodic timers run from the main thread's pump at their due times (as window timer
// messages are): never concurrently with the game, and late rather than early.
class MainThreadTimers {
 public:
  explicit MainThreadTimers(Clock& clock) : clock_(clock) {}
  std::unique_ptr<TimerHandle> StartPeriodic(uint32_t periodMs, std::function<void()> tick);
  // Main thread: runs every timer that is due (once each, however late).
  void RunDue();
  // Milliseconds until the next timer is due (0 when one is); none without timers.
  std::optional<uint32_t> UntilNextDue() const;

 private:
  struct Entry {
    uint64_t id;
    uint32_t period;
    uint32_t due;
    std::function<void()> tick;
  };
  class Handle;
  Clock& clock_;
  uint64_t nextId_ = 1;
  std::vector<Entry> entries_;
};

}  // namespace platform
