/*
 * Checks the queue that runs work on whichever thread pumps it, and the timers driven from that
 * thread by a clock. Call blocks its own thread until RunPending runs the work, and it returns
 * false once Shutdown has been called. The timers tick only when RunDue is called after a period
 * has passed on the clock.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(MainThreadQueue, SynchronousCallRunsOnThePumpingThread) {
  platform::MainThreadQueue queue;
  std::thread::id ranOn;
  bool answered = false;
  // The caller blocks in Call until this thread runs the work; the loop below keeps pumping until
  // it has.
  std::thread caller([&] { answered = queue.Call([&] { ranOn = std::this_thread::get_id(); }); });
  while (ranOn == std::thread::id()) queue.RunPending();
  caller.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// The frame wait sleeps on the queue: a caller waiting for its answer wakes it at once,
// long before the time-out.
TEST(MainThreadQueue, WaitingForWorkEndsWhenACallArrives) {
  platform::MainThreadQueue queue;
  bool answered = false, ran = false;
  std::thread caller([&] { answered = queue.Call([&] { ran = true; }); });
  const auto start = std::chrono::steady_clock::now();
  // Each pass may sleep up to 60 s, but a posted call wakes the wait at once, so the loop ends
  // well within the 20 s check.
  while (!ran) {
    queue.WaitForWork(60000);
    queue.RunPending();
  }
  caller.join();
  EXPECT_TRUE(answered);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  queue.WaitForWork(1);  // nothing posted: the time-out ends it
}

TEST(MainThreadQueue, ShutdownReleasesAWaitingCaller) {
  platform::MainThreadQueue queue;
  bool answered = true;
  std::thread caller([&] { answered = queue.Call([] {}); });
  // Shutdown may come before or after the caller posts. Either way Call answers false, and so does
  // any later Call.
  queue.Shutdown();
  caller.join();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(queue.Call([] {}));
}

TEST(MainThreadTimers, TickWhenDueAndStopWithTheirHandle) {
  platform::SimulatedClock clock;
  platform::MainThreadTimers timers(clock);
  int ticks = 0;
  EXPECT_EQ(timers.UntilNextDue(), std::nullopt);
  auto handle = timers.StartPeriodic(50, [&] { ++ticks; });
  auto other = timers.StartPeriodic(80, [] {});
  clock.Sleep(49);
  // After 49 of the 50 ms, the nearer timer is 1 ms away; the 80 ms one is further.
  EXPECT_EQ(timers.UntilNextDue(), 1u);
  timers.RunDue();
  EXPECT_EQ(ticks, 0);
  clock.Sleep(1);
  timers.RunDue();
  EXPECT_EQ(ticks, 1);
  clock.Sleep(500);  // late ticks are not made up
  timers.RunDue();
  // Being 500 ms late still gives one tick, not ten.
  EXPECT_EQ(ticks, 2);
  handle.reset();
  clock.Sleep(100);
  timers.RunDue();
  EXPECT_EQ(ticks, 2);
}

}  // namespace
