#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Waits up to a generous limit for the count to pass `above`; a loaded machine may be
// slow to schedule the timer's thread, but never takes seconds.
bool TicksPass(const std::atomic<int>& ticks, int above) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (ticks.load() <= above && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ticks.load() > above;
}

TEST(ThreadTimers, AHeldTimerCallsNoTickUntilReleased) {
  auto timers = platform::MakeThreadTimers();
  std::atomic<int> ticks{0};
  auto handle = timers->StartPeriodic(1, [&] { ticks.fetch_add(1); });
  ASSERT_TRUE(TicksPass(ticks, 2));
  handle->Hold(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a tick in progress ends
  const int held = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(ticks.load(), held);
  handle->Hold(false);
  EXPECT_TRUE(TicksPass(ticks, held + 2));
}

TEST(ThreadTimers, AHeldTimerStopsWithItsHandle) {
  auto timers = platform::MakeThreadTimers();
  std::atomic<int> ticks{0};
  auto handle = timers->StartPeriodic(1, [&] { ticks.fetch_add(1); });
  handle->Hold(true);
  handle.reset();  // must not wait for a release that never comes
  SUCCEED();
}

TEST(ThreadTimers, ATickMayHoldItsOwnTimer) {
  auto timers = platform::MakeThreadTimers();
  std::atomic<int> ticks{0};
  std::unique_ptr<platform::TimerHandle> handle;
  std::atomic<platform::TimerHandle*> self{nullptr};
  handle = timers->StartPeriodic(1, [&] {
    if (ticks.fetch_add(1) == 2 && self.load()) self.load()->Hold(true);
  });
  self = handle.get();
  ASSERT_TRUE(TicksPass(ticks, 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  const int held = ticks.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(ticks.load(), held);
}

}  // namespace
