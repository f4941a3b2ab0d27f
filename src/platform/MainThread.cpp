/*
 * Hands work to the main thread and runs periodic timers there. Post and Call append tasks to a
 * deque under one mutex. Call also waits on `finished_` until RunPending has run its task or
 * Shutdown releases it. RunPending takes the whole deque at once, so a task that posts more work
 * leaves it for the next pump. Timers live in a vector keyed by id, and destroying a timer's
 * handle erases its entry. Due times are 32-bit milliseconds compared by signed difference, so
 * they survive the clock wrapping.
 */
#include "platform/MainThread.h"

#include <algorithm>

namespace platform {

void MainThreadQueue::Post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    // After Shutdown a posted task is dropped without a word.
    if (!shutdown_) items_.push_back({std::move(task), nullptr});
  }
  posted_.notify_all();
}

void MainThreadQueue::WaitForWork(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  // The predicate guards against spurious wakeups. This returns on new work, on shutdown or when
  // the time is up.
  posted_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !items_.empty() || shutdown_; });
}

bool MainThreadQueue::Call(std::function<void()> task) {
  // The flag is shared, so the caller can still read it after Shutdown has cleared the item from
  // the queue.
  auto done = std::make_shared<bool>(false);
  std::unique_lock lock(mutex_);
  if (shutdown_) return false;
  items_.push_back({std::move(task), done});
  posted_.notify_all();
  // Waiting releases the mutex so RunPending can take it. A task that ran before shutdown still
  // reports true.
  finished_.wait(lock, [&] { return *done || shutdown_; });
  return *done;
}

void MainThreadQueue::RunPending() {
  std::deque<Item> batch;
  {
    std::lock_guard lock(mutex_);
    // Tasks run without the lock held, and anything they post lands in the fresh, empty `items_`.
    batch.swap(items_);
  }
  for (auto& item : batch) {
    item.task();
    if (item.done) {
      // The flag is written under the mutex so the waiting Call's predicate sees it.
      std::lock_guard lock(mutex_);
      *item.done = true;
    }
  }
  if (!batch.empty()) finished_.notify_all();
}

void MainThreadQueue::Shutdown() {
  {
    std::lock_guard lock(mutex_);
    shutdown_ = true;
    // Queued synchronous calls are dropped too, and their callers wake with false.
    items_.clear();
  }
  finished_.notify_all();
  posted_.notify_all();
}

class MainThreadTimers::Handle final : public TimerHandle {
 public:
  Handle(MainThreadTimers& owner, uint64_t id) : owner_(owner), id_(id) {}
  ~Handle() override {
    std::erase_if(owner_.entries_, [this](const Entry& e) { return e.id == id_; });
  }

 private:
  MainThreadTimers& owner_;
  uint64_t id_;
};

std::unique_ptr<TimerHandle> MainThreadTimers::StartPeriodic(uint32_t periodMs, std::function<void()> tick) {
  // A period of 0 would keep the timer due on every pump, so it is raised to 1 ms.
  uint32_t period = std::max<uint32_t>(periodMs, 1);
  uint64_t id = nextId_++;
  // The first tick comes one period after the start, not at once.
  entries_.push_back({id, period, clock_.Milliseconds() + period, std::move(tick)});
  return std::make_unique<Handle>(*this, id);
}

std::optional<uint32_t> MainThreadTimers::UntilNextDue() const {
  std::optional<uint32_t> until;
  const uint32_t now = clock_.Milliseconds();
  for (const auto& e : entries_) {
    // The signed difference survives wrapping: with due 5 and now 4294967290, due - now is 11, so
    // 11 ms are left. An overdue timer counts as 0.
    const auto left = static_cast<uint32_t>(std::max<int32_t>(static_cast<int32_t>(e.due - now), 0));
    until = until ? std::min(*until, left) : left;
  }
  return until;
}

void MainThreadTimers::RunDue() {
  uint32_t now = clock_.Milliseconds();
  // Ids, not positions: a tick may start or stop timers.
  std::vector<uint64_t> due;
  for (const auto& e : entries_) {
    if (static_cast<int32_t>(now - e.due) >= 0) due.push_back(e.id);
  }
  for (uint64_t id : due) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    // An earlier tick in this pass may have stopped this timer.
    if (it == entries_.end()) continue;
    // The next due time is reckoned from now, so a late timer ticks once and does not catch up:
    // with period 50 and due 100, a run at 170 next falls due at 220.
    it->due = now + it->period;
    // The tick is copied because it may destroy its own handle or start a timer, and either would
    // move or free the entry it lives in.
    auto tick = it->tick;
    tick();
  }
}

}  // namespace platform
