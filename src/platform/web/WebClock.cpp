// The page's clock and timers. A page has one thread, and the browser only runs (draws,
// plays, delivers keys) while the game sleeps, so sleeping yields to the browser and
// the periodic timers (the MIDI sequencer, the input sampler) run on the same thread,
// at their due times, from inside those sleeps.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Clock.h"

namespace platform {
namespace {

double NowMs() { return emscripten_get_now(); }

class PageTimers final : public Timers {
 public:
  std::unique_ptr<TimerHandle> StartPeriodic(uint32_t periodMs, std::function<void()> tick) override;

  // Runs the timers that are due, each at most once, in due order.
  void RunDue() {
    const double now = NowMs();
    std::vector<uint64_t> due;
    for (const Entry& entry : entries_) {
      if (entry.due <= now) due.push_back(entry.id);
    }
    for (uint64_t id : due) {
      auto entry = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
      if (entry == entries_.end()) continue;  // stopped by an earlier tick
      entry->due = std::max(entry->due + entry->period, now);  // a stalled page does not race afterwards
      auto tick = entry->tick;  // the callback may stop its own timer
      tick();
    }
  }

  double NextDue() const {
    double next = 1e300;
    for (const Entry& entry : entries_) next = std::min(next, entry.due);
    return next;
  }

  void Stop(uint64_t id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }

 private:
  struct Entry {
    uint64_t id;
    double period;
    double due;
    std::function<void()> tick;
  };
  uint64_t nextId_ = 1;
  std::vector<Entry> entries_;
};

class PageTimer final : public TimerHandle {
 public:
  PageTimer(PageTimers& timers, uint64_t id) : timers_(timers), id_(id) {}
  ~PageTimer() override { timers_.Stop(id_); }

 private:
  PageTimers& timers_;
  uint64_t id_;
};

std::unique_ptr<TimerHandle> PageTimers::StartPeriodic(uint32_t periodMs, std::function<void()> tick) {
  const double period = std::max<uint32_t>(periodMs, 1);
  const uint64_t id = nextId_++;
  entries_.push_back({id, period, NowMs() + period, std::move(tick)});
  return std::make_unique<PageTimer>(*this, id);
}

// The one set of timers of the page, shared by the clock that sleeps and the timer
// service that starts them.
PageTimers& TheTimers() {
  static PageTimers timers;
  return timers;
}

class PageClock final : public Clock {
 public:
  uint32_t Milliseconds() override { return static_cast<uint32_t>(static_cast<uint64_t>(NowMs() - start_)); }

  // Always yields at least once, so that a loop of short sleeps still lets the page live.
  void Sleep(uint32_t ms) override {
    const double end = NowMs() + ms;
    for (;;) {
      TheTimers().RunDue();
      const double now = NowMs();
      const double wake = std::min(end, TheTimers().NextDue());
      emscripten_sleep(static_cast<unsigned>(std::max(0.0, wake - now)));
      if (NowMs() >= end) break;
    }
    TheTimers().RunDue();
  }

 private:
  double start_ = NowMs();
};

// Every timer service of the page starts its timers in the one shared set.
class SharedTimers final : public Timers {
 public:
  std::unique_ptr<TimerHandle> StartPeriodic(uint32_t periodMs, std::function<void()> tick) override {
    return TheTimers().StartPeriodic(periodMs, std::move(tick));
  }
};

}  // namespace

std::unique_ptr<Clock> MakeSystemClock() { return std::make_unique<PageClock>(); }
std::unique_ptr<Timers> MakeThreadTimers() { return std::make_unique<SharedTimers>(); }
bool TimersTickInClockSleeps() { return true; }

}  // namespace platform
