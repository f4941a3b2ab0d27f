#include "platform/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace platform {
namespace {

class SystemClock final : public Clock {
 public:
  uint32_t Milliseconds() override {
    auto since = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Sleeps to absolute deadlines so that the period does not drift with the work done.
class ThreadTimer final : public TimerHandle {
 public:
  ThreadTimer(uint32_t periodMs, std::function<void()> tick) : tick_(std::move(tick)) {
    thread_ = std::thread([this, periodMs] { Run(periodMs); });
  }
  ~ThreadTimer() override {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

  void Hold(bool held) override {
    {
      std::lock_guard lock(mutex_);
      held_ = held;
    }
    wake_.notify_all();
  }

 private:
  void Run(uint32_t periodMs) {
    auto period = std::chrono::milliseconds(periodMs);
    auto next = std::chrono::steady_clock::now() + period;
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (held_) {
        // Asleep until released or stopped: an idle timer costs no wake-ups.
        wake_.wait(lock, [this] { return stop_ || !held_; });
        next = std::chrono::steady_clock::now() + period;
        continue;
      }
      if (wake_.wait_until(lock, next, [this] { return stop_ || held_; })) continue;
      lock.unlock();
      tick_();
      lock.lock();
      next += period;
      auto now = std::chrono::steady_clock::now();
      if (next < now) next = now;  // a stalled machine does not make the timer race afterwards
    }
  }

  std::function<void()> tick_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool held_ = false;
  std::thread thread_;
};

class ThreadTimers final : public Timers {
 public:
  std::unique_ptr<TimerHandle> StartPeriodic(uint32_t periodMs, std::function<void()> tick) override {
    return std::make_unique<ThreadTimer>(std::max<uint32_t>(periodMs, 1), std::move(tick));
  }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<SystemClock>(); }
std::unique_ptr<Timers> MakeThreadTimers() { return std::make_unique<ThreadTimers>(); }

class SimulatedClock::Handle final : public TimerHandle {
 public:
  Handle(SimulatedClock& clock, uint64_t id) : clock_(clock), id_(id) {}
  ~Handle() override { clock_.Stop(id_); }

 private:
  SimulatedClock& clock_;
  uint64_t id_;
};

void SimulatedClock::Sleep(uint32_t ms) {
  uint64_t target = elapsed_ + ms;
  for (;;) {
    auto due = std::min_element(entries_.begin(), entries_.end(),
                                [](const Entry& a, const Entry& b) { return a.due < b.due || (a.due == b.due && a.id < b.id); });
    if (due == entries_.end() || due->due > target) break;
    now_ += static_cast<uint32_t>(due->due - elapsed_);
    elapsed_ = due->due;
    due->due += due->period;
    auto tick = due->tick;  // the callback may stop its own timer
    tick();
  }
  now_ += static_cast<uint32_t>(target - elapsed_);
  elapsed_ = target;
}

std::unique_ptr<TimerHandle> SimulatedClock::StartPeriodic(uint32_t periodMs, std::function<void()> tick) {
  uint32_t period = std::max<uint32_t>(periodMs, 1);
  uint64_t id = nextId_++;
  entries_.push_back({id, period, elapsed_ + period, std::move(tick)});
  return std::make_unique<Handle>(*this, id);
}

void SimulatedClock::Stop(uint64_t id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace platform
