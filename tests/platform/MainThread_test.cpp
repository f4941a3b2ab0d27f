#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(MainThreadQueue, SynchronousCallRunsOnThePumpingThread) {
  platform::MainThreadQueue queue;
  std::thread::id ranOn;
  bool answered = false;
  std::thread caller([&] { answered = queue.Call([&] { ranOn = std::this_thread::get_id(); }); });
  while (ranOn == std::thread::id()) queue.RunPending();
  caller.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainThreadQueue, ShutdownReleasesAWaitingCaller) {
  platform::MainThreadQueue queue;
  bool answered = true;
  std::thread caller([&] { answered = queue.Call([] {}); });
  queue.Shutdown();
  caller.join();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(queue.Call([] {}));
}

TEST(MainThreadTimers, TickWhenDueAndStopWithTheirHandle) {
  platform::SimulatedClock clock;
  platform::MainThreadTimers timers(clock);
  int ticks = 0;
  auto handle = timers.StartPeriodic(50, [&] { ++ticks; });
  clock.Sleep(49);
  timers.RunDue();
  EXPECT_EQ(ticks, 0);
  clock.Sleep(1);
  timers.RunDue();
  EXPECT_EQ(ticks, 1);
  clock.Sleep(500);  // late ticks are not made up
  timers.RunDue();
  EXPECT_EQ(ticks, 2);
  handle.reset();
  clock.Sleep(100);
  timers.RunDue();
  EXPECT_EQ(ticks, 2);
}

}  // namespace
