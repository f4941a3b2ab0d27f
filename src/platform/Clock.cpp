/*
 * Runs the simulated clock's timers. Sleep walks unwrapped time forward to each due timer in turn
 * and fires it on the calling thread. Destroying a handle removes its entry by id.
 */
#include "platform/Clock.h"

#include <algorithm>

namespace platform {

class SimulatedClock::Handle final : public TimerHandle {
 public:
  Handle(SimulatedClock& clock, uint64_t id) : clock_(clock), id_(id) {}
  ~Handle() override { clock_.Stop(id_); }

 private:
  SimulatedClock& clock_;
  uint64_t id_;
};

// Example: a 16 ms timer started at elapsed 0, then Sleep(40), fires at 16 and at 32. Time then
// rests at 40, with the next tick due at 48.
void SimulatedClock::Sleep(uint32_t ms) {
  uint64_t target = elapsed_ + ms;
  for (;;) {
    // The earliest timer is searched again each turn, since a tick may add or remove timers; ties
    // go to the lower id, the one started first.
    auto due = std::min_element(entries_.begin(), entries_.end(),
                                [](const Entry& a, const Entry& b) { return a.due < b.due || (a.due == b.due && a.id < b.id); });
    if (due == entries_.end() || due->due > target) break;
    now_ += static_cast<uint32_t>(due->due - elapsed_);
    elapsed_ = due->due;
    // The next due time is set before the tick runs, so a tick that sleeps or checks the schedule
    // sees its timer already moved on.
    due->due += due->period;
    auto tick = due->tick;  // the callback may stop its own timer
    tick();
  }
  now_ += static_cast<uint32_t>(target - elapsed_);
  elapsed_ = target;
}

std::unique_ptr<TimerHandle> SimulatedClock::StartPeriodic(uint32_t periodMs, std::function<void()> tick) {
  // A period of at least 1 keeps a zero period from firing forever without time moving. The first
  // tick comes one period after the current time.
  uint32_t period = std::max<uint32_t>(periodMs, 1);
  uint64_t id = nextId_++;
  entries_.push_back({id, period, elapsed_ + period, std::move(tick)});
  return std::make_unique<Handle>(*this, id);
}

void SimulatedClock::Stop(uint64_t id) {
  std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace platform
