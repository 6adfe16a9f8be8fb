/*
 * Exercises ThreadPool from Create to Stop: how parameters are settled, when workers are added and
 * leave, what pausing, draining and dropping do to queued tasks, and which events wake a waiter.
 * Tasks report through shared counters, and a closed gate keeps Block tasks running so that a test
 * can look at a busy pool. The fixture resets this state before each test and opens the gate
 * afterwards. As workers act on their own time, states they bring about are polled with
 * Eventually, while a short sleep is used to show that something does not happen.
 */
#include "concurrency/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sync/event.h"
#include "platform/sync/monotonic_clock.h"
#include "platform/sync/pump_messages.h"
#include "support/eventually.h"

namespace tarvik {
namespace {

// Task routines are plain functions, so they share state through these.
Event gate(Event::ResetMode::Manual, false);
std::atomic<int> ran{0};
std::mutex orderMutex;
std::vector<int> order;  // guarded by orderMutex
// Chain has no parameter for its pool, so a test must set this before posting the first Chain.
ThreadPool* chainPool = nullptr;
std::atomic<int> chainsDone{0};

void Count(int32_t, int32_t) { ++ran; }

// The count goes up only after the gate opens, so ran tells how many tasks have finished, not how
// many have started.
void Block(int32_t, int32_t) {
  gate.Wait();
  ++ran;
}

void Record(int32_t n, int32_t) {
  std::lock_guard<std::mutex> lock(orderMutex);
  order.push_back(n);
  ++ran;
}

void Sleep(int32_t ms, int32_t) {
  SleepMs(ms);
  ++ran;
}

// Posts its follow-up before it returns, as pipeline stages do.
void Chain(int32_t left, int32_t) {
  if (left > 0) {
    chainPool->Post(Chain, left - 1);
  } else {
    ++chainsDone;
  }
}

class ThreadPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gate.Reset();
    ran = 0;
    order.clear();
    chainsDone = 0;
  }
  // Opening the gate lets a worker still held in Block finish after a test has failed early. The
  // pump hook is removed because it refers to a counter local to the test.
  void TearDown() override {
    gate.Set();
    SetPumpMessagesHook(nullptr);
  }
};

TEST_F(ThreadPoolTest, CreateSettlesItsParameters) {
  struct Case {
    std::optional<int32_t> initial, max, idle, stack;
    int32_t threads, maxThreads, idleTimeout, stackSize;
  };
  // Row by row: no values give the defaults; an initial count of 0 becomes 1 and an idle time of
  // 50 becomes 100; 30 initial workers lift the default maximum of 20 to 30; 2 workers lift a
  // maximum of 1 to 2. A stack size of 0 is kept, 5000 is raised to 8192, and 10000 and 20000 are
  // rounded down to 8192 and 16384.
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 5, 20, 10000, 0},
      {0, 1, 50, 0, 1, 1, 100, 0},
      {30, std::nullopt, 300, 5000, 30, 30, 300, 8192},
      {2, 1, 100, 10000, 2, 2, 100, 8192},
      {1, 4, 100, 20000, 1, 4, 100, 16384},
  };
  for (const Case& c : cases) {
    ThreadPool pool;
    ASSERT_EQ(pool.Create(c.initial, c.max, c.idle, false, c.stack), 1);
    EXPECT_EQ(pool.State(), PoolState::Running);
    EXPECT_EQ(pool.ThreadCount(), c.threads);
    EXPECT_EQ(pool.IdleThreadCount(), c.threads);
    EXPECT_EQ(pool.MaxThreadCount(), c.maxThreads);
    EXPECT_EQ(pool.IdleTimeout(), c.idleTimeout);
    EXPECT_EQ(pool.StackSize(), c.stackSize);
    EXPECT_EQ(pool.Create(1, 1), 0) << "a running pool is left as it is";
    EXPECT_EQ(pool.ThreadCount(), c.threads);
    EXPECT_EQ(pool.Stop(), 1);
    EXPECT_EQ(pool.State(), PoolState::Stopped);
    EXPECT_EQ(pool.ThreadCount(), 0);
  }
}

TEST_F(ThreadPoolTest, SettersActOnlyOnARunningPool) {
  ThreadPool pool;
  EXPECT_EQ(pool.SetIdleTimeout(500), 0);
  ASSERT_EQ(pool.Create(1, 1, 1000), 1);
  struct Case {
    int32_t given, stored;
  };
  for (Case c : {Case{50, 100}, Case{700, 700}}) {
    EXPECT_EQ(pool.SetIdleTimeout(c.given), 1);
    EXPECT_EQ(pool.IdleTimeout(), c.stored);
  }
  // Only 0 passes unchanged; a negative size is raised to the minimum just like a small one.
  for (Case c : {Case{1, 8192}, Case{-3, 8192}, Case{0, 0}, Case{20000, 16384}}) {
    EXPECT_EQ(pool.SetStackSize(c.given), 1);
    EXPECT_EQ(pool.StackSize(), c.stored);
  }
  EXPECT_EQ(pool.SetMaxThreadCount(0), 1);
  EXPECT_EQ(pool.MaxThreadCount(), 1);
  pool.Stop();
  // After Stop the setter is refused and the maximum stays at the 1 it was raised to from 0.
  EXPECT_EQ(pool.SetMaxThreadCount(5), 0);
  EXPECT_EQ(pool.MaxThreadCount(), 1);
}

TEST_F(ThreadPoolTest, APoolThatIsNotRunningRefusesWork) {
  ThreadPool pool;
  EXPECT_EQ(pool.State(), PoolState::Stopped);
  // Stopping a pool that was never created counts as success, and such a pool is idle, yet calls
  // that need workers return 0.
  EXPECT_EQ(pool.Stop(), 1);
  EXPECT_EQ(pool.IsIdle(), 1);
  EXPECT_EQ(pool.Post(Count), 0);
  EXPECT_EQ(pool.Pause(), 0);
  EXPECT_EQ(pool.Resume(), 0);
  EXPECT_EQ(pool.WaitUntilResumed(0), 0);
  EXPECT_EQ(pool.WaitForTaskDone(0), 0);
  EXPECT_EQ(pool.SignalTaskDone(), 0);

  ASSERT_EQ(pool.Create(1, 1), 1);
  EXPECT_EQ(pool.Post(nullptr), 0);
  EXPECT_EQ(pool.PostAddress(0), 0);
  EXPECT_EQ(pool.PostAddress(reinterpret_cast<intptr_t>(&Count)), 1);
  EXPECT_EQ(pool.Stop(StopMode::DrainAndWait), 1);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(pool.Post(Count), 0);
}

// Before: a stop packet posted after the last worker had torn the pool down
// stayed in the queue and ended a worker of the next Create at once (with one
// initial worker, Create failed as if no worker had started).
TEST_F(ThreadPoolTest, CreateAfterANoWaitStopAlwaysGetsItsWorkers) {
  ThreadPool pool;
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(pool.Create(8, 8, 5000), 1) << "round " << round;
    ASSERT_EQ(pool.ThreadCount(), 8) << "round " << round;
    ASSERT_EQ(pool.Post(Count), 1);
    // The task must be over before Stop, or the rounds that drop the queue could discard it and
    // ran would end below 200.
    ASSERT_TRUE(Eventually([&] { return pool.IsIdle() == 1; }));
    pool.Stop(round % 2 ? StopMode::DrainNoWait : StopMode::DropNoWait);
    ASSERT_TRUE(Eventually([&] { return pool.State() == PoolState::Stopped; }));
  }
  EXPECT_EQ(ran, 200);
}

TEST_F(ThreadPoolTest, GrowsToTheMaximumUnderLoadAndNoFurtherThenExtraWorkersLeave) {
  ThreadPool pool;
  ASSERT_EQ(pool.Create(1, 3, 200), 1);
  // Each task holds its worker at the gate, so the single initial worker is not enough and the
  // pool has to add two more.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(pool.Post(Block), 1);
  ASSERT_TRUE(Eventually([&] { return pool.BusyThreadCount() == 3; }));
  EXPECT_EQ(pool.ThreadCount(), 3);

  ASSERT_EQ(pool.Post(Block), 1);
  // Time for a fourth worker to appear if the maximum were not kept; the fourth task has to stay
  // queued instead.
  SleepMs(100);
  EXPECT_EQ(pool.ThreadCount(), 3) << "no worker beyond the maximum";
  EXPECT_EQ(pool.QueuedTaskCount(), 1);
  EXPECT_EQ(pool.IdleThreadCount(), 0);

  EXPECT_EQ(pool.SetMaxThreadCount(4), 1);  // raising the maximum lets it grow again
  ASSERT_TRUE(Eventually([&] { return pool.BusyThreadCount() == 4; }));
  EXPECT_EQ(pool.ThreadCount(), 4);

  gate.Set();
  ASSERT_TRUE(Eventually([&] { return ran == 4 && pool.IsIdle() == 1; }));
  EXPECT_TRUE(Eventually([&] { return pool.ThreadCount() == 1; }))
      << "on-demand workers leave after the idle time-out; the initial one stays";
  EXPECT_EQ(pool.State(), PoolState::Running);
}

TEST_F(ThreadPoolTest, PauseHoldsQueuedTasksUntilResume) {
  ThreadPool pool;
  ASSERT_EQ(pool.Create(1, 1), 1);
  ASSERT_EQ(pool.Post(Block), 1);
  // The only worker must already be inside Block when the pool is paused; otherwise that task
  // would be held back too and ran would never reach 1.
  ASSERT_TRUE(Eventually([&] { return pool.BusyThreadCount() == 1; }));
  ASSERT_EQ(pool.Pause(), 1);
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(pool.Post(Record, i), 1);
  gate.Set();  // the running task finishes; no other starts

  ASSERT_TRUE(Eventually([&] { return ran == 1 && pool.BusyThreadCount() == 0; }));
  SleepMs(50);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(pool.QueuedTaskCount(), 5);
  // No worker is busy, but five queued tasks keep the pool from being idle.
  EXPECT_EQ(pool.IsIdle(), 0);
  EXPECT_EQ(pool.WaitUntilResumed(10), 0);

  ASSERT_EQ(pool.Resume(), 1);
  EXPECT_EQ(pool.WaitUntilResumed(0), 1);
  ASSERT_TRUE(Eventually([&] { return pool.IsIdle() == 1; }));
  std::lock_guard<std::mutex> lock(orderMutex);
  // With a single worker the tasks run one after another, so the order of posting must show here.
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ThreadPoolTest, DrainModesRunEveryQueuedTaskDropModesNone) {
  struct Case {
    StopMode mode;
    int expectedRuns;
  };
  for (Case c : {Case{StopMode::DrainAndWait, 10}, Case{StopMode::DrainNoWait, 10},
                 Case{StopMode::DropAndWait, 0}, Case{StopMode::DropNoWait, 0}}) {
    ran = 0;
    ThreadPool pool;
    ASSERT_EQ(pool.Create(2, 2), 1);
    pool.Pause();  // every task stays queued; workers hold the first ones at the gate
    for (int i = 0; i < 10; ++i) ASSERT_EQ(pool.Post(Count), 1);
    // Nobody resumes the pool, so the drain modes have to run the ten tasks in spite of the pause.
    EXPECT_EQ(pool.Stop(c.mode), 1);
    EXPECT_EQ(pool.Post(Count), 0);
    // The modes that do not wait may return while workers are still ending, so ran is read only
    // once the pool has stopped.
    ASSERT_TRUE(Eventually([&] { return pool.State() == PoolState::Stopped; }));
    EXPECT_EQ(ran, c.expectedRuns) << static_cast<int>(c.mode);
    EXPECT_EQ(pool.IsIdle(), 1);
  }
}

// A task may carry one pointer to its own state instead of two integers; a
// task Stop drops never runs, whatever it carries.
struct Tally {
  std::vector<int> seen;
  int next = 0;
};

void Note(Tally& tally) { tally.seen.push_back(++tally.next); }

TEST_F(ThreadPoolTest, TasksWithStateRunInOrderUnlessDropped) {
  for (StopMode mode : {StopMode::DrainAndWait, StopMode::DropAndWait}) {
    // Declared before the pool, so it is destroyed after it; the queued tasks hold only a pointer
    // to it.
    Tally tally;
    ThreadPool pool;
    ASSERT_EQ(pool.Create(1, 1), 1);
    pool.Pause();
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(pool.Post<Note>(tally), 1);
    EXPECT_EQ(pool.Stop(mode), 1);
    ASSERT_TRUE(Eventually([&] { return pool.State() == PoolState::Stopped; }));
    EXPECT_EQ(tally.seen, mode == StopMode::DrainAndWait ? std::vector<int>({1, 2, 3, 4, 5})
                                                         : std::vector<int>())
        << static_cast<int>(mode);
  }
  Tally tally;
  ThreadPool pool;
  EXPECT_EQ(pool.Post<Note>(tally), 0);  // not running
  ASSERT_EQ(pool.Create(1, 1), 1);
  // The pool runs now, so it is the null routine that is refused.
  EXPECT_EQ(pool.PostContext(nullptr, &tally), 0);
}

TEST_F(ThreadPoolTest, WaitingStopTimesOutWhileATaskRunsAndThePoolStopsLater) {
  std::atomic<int> pumps{0};
  SetPumpMessagesHook([&] { ++pumps; });
  for (bool pump : {false, true}) {
    ran = 0;
    ThreadPool pool;
    ASSERT_EQ(pool.Create(1, 1), 1);
    ASSERT_EQ(pool.Post(Sleep, 1000), 1);
    ASSERT_TRUE(Eventually([&] { return pool.BusyThreadCount() == 1; }));

    int64_t start = MonotonicMilliseconds();
    // The task sleeps for 1000 ms and Stop may wait for 200, so it has to give up with 0. The
    // limit of 900 below tells this from a Stop that sat out the task.
    EXPECT_EQ(pool.Stop(StopMode::DropAndWait, 200, pump), 0);
    int64_t waited = MonotonicMilliseconds() - start;
    EXPECT_GE(waited, 199);
    EXPECT_LT(waited, 900) << "did not wait for the task";
    EXPECT_EQ(pool.State(), PoolState::Stopping);
    EXPECT_EQ(pool.Create(1, 1), 0) << "the old workers are still ending";
    // Until the last worker has left, a further Stop fails as well, even without a new time limit.
    EXPECT_EQ(pool.Stop(), 0);

    ASSERT_TRUE(Eventually([&] { return pool.State() == PoolState::Stopped; }));
    EXPECT_EQ(ran, 1) << "a running task always finishes";
    ASSERT_EQ(pool.Create(1, 1), 1);
    EXPECT_EQ(pool.Post(Count), 1);
    EXPECT_EQ(pool.Stop(StopMode::DrainAndWait), 1);
    // One run is the Sleep that outlived the first Stop, the other the Count of the new pool.
    EXPECT_EQ(ran, 2);
  }
  EXPECT_GT(pumps, 0);
}

TEST_F(ThreadPoolTest, IsIdleStaysFalseWhileTasksPostFollowUps) {
  ThreadPool pool;
  chainPool = &pool;
  ASSERT_EQ(pool.Create(2, 4, 100), 1);
  constexpr int kChains = 4;
  // Each chain is 5001 tasks, counting down from 5000 to 0, which gives many moments where one
  // task ends and its follow-up is about to start.
  for (int i = 0; i < kChains; ++i) ASSERT_EQ(pool.Post(Chain, 5000), 1);
  int64_t polls = 0;
  // Polls without a pause to hit those moments: a single early 1 from IsIdle, with a chain
  // unfinished, fails the test.
  for (;;) {
    ++polls;
    if (pool.IsIdle() == 1) {
      ASSERT_EQ(chainsDone, kChains) << "idle reported after " << polls << " polls";
      break;
    }
  }
  pool.Stop();
}

TEST_F(ThreadPoolTest, WaitForTaskDoneWakesOncePerSignal) {
  std::atomic<int> pumps{0};
  SetPumpMessagesHook([&] { ++pumps; });
  ThreadPool pool;
  ASSERT_EQ(pool.Create(1, 1), 1);
  EXPECT_EQ(pool.WaitForTaskDone(20), 0);
  EXPECT_EQ(pool.WaitForTaskDone(50, true), 0);
  EXPECT_GE(pumps, 2);

  ASSERT_EQ(pool.Post(Count), 1);
  EXPECT_EQ(pool.WaitForTaskDone(), 1);
  EXPECT_EQ(pool.WaitForTaskDone(0), 0) << "one finished task, one wake";
  // Nobody is waiting at this point, so the next wait succeeds only if the signal is remembered.
  EXPECT_EQ(pool.SignalTaskDone(), 1);
  EXPECT_EQ(pool.WaitForTaskDone(std::nullopt, true), 1) << "a pending signal is kept";
}

// One waiter watches two pools: the signal comes when a task leaves its pool
// idle (not for every task) and when a pool is torn down.
TEST_F(ThreadPoolTest, IdleSignalComesWhenAPoolRunsDryAndAtTeardown) {
  // Auto-reset, so a successful wait uses the signal up and the next one needs a new event.
  // Declared before the pools, which keep its address and signal it when torn down.
  Event idle(Event::ResetMode::Auto, false);
  ThreadPool first;
  ThreadPool second;
  first.SetIdleSignal(&idle);
  second.SetIdleSignal(&idle);
  ASSERT_EQ(first.Create(1, 1), 1);
  ASSERT_EQ(second.Create(1, 1), 1);
  // Creating the pools leaves them idle but is not a task ending, so no signal may come.
  EXPECT_FALSE(idle.Wait(20));

  ASSERT_EQ(first.Post(Block), 1);
  ASSERT_EQ(first.Post(Count), 1);
  EXPECT_FALSE(idle.Wait(50)) << "nothing ended yet";
  gate.Set();
  ASSERT_TRUE(idle.Wait(5000));
  EXPECT_EQ(ran, 2) << "the signal waited for the queued task too";
  EXPECT_EQ(first.IsIdle(), 1);

  ASSERT_EQ(second.Post(Sleep, 30), 1);
  ASSERT_TRUE(idle.Wait(5000));
  EXPECT_EQ(second.IsIdle(), 1);

  // This pool was idle already, so the signal can come only from its teardown.
  first.Stop(StopMode::DropNoWait);
  ASSERT_TRUE(idle.Wait(5000));
  EXPECT_TRUE(Eventually([&] { return first.State() == PoolState::Stopped; }));
  second.Stop();
}

TEST_F(ThreadPoolTest, ConcurrentPostersLoseNoTask) {
  ThreadPool pool;
  ASSERT_EQ(pool.Create(2, 4, 100), 1);
  constexpr int kPosters = 4, kEach = 5000;
  std::vector<std::thread> posters;
  for (int p = 0; p < kPosters; ++p) {
    posters.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) ASSERT_EQ(pool.Post(Count), 1);
    });
  }
  for (auto& poster : posters) poster.join();
  // Draining makes Stop return only after the queue is empty and the workers are gone, so the
  // total of 20000 can be read at once.
  EXPECT_EQ(pool.Stop(StopMode::DrainAndWait), 1);
  EXPECT_EQ(ran, kPosters * kEach);
}

TEST_F(ThreadPoolTest, DestroyingARunningPoolLetsTheRunningTaskFinishFirst) {
  {
    ThreadPool pool;
    ASSERT_EQ(pool.Create(1, 1), 1);
    ASSERT_EQ(pool.Post(Sleep, 100), 1);
    for (int i = 0; i < 5; ++i) pool.Post(Count);
    // The sleeping task must have started before the pool goes out of scope, or it would be
    // dropped with the five queued behind it and ran would be 0.
    ASSERT_TRUE(Eventually([&] { return pool.BusyThreadCount() == 1; }));
  }
  EXPECT_EQ(ran, 1) << "queued tasks dropped, the running one finished";
}

}  // namespace
}  // namespace tarvik
