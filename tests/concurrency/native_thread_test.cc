#include "concurrency/native_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/sync/event.h"
#include "platform/sync/thread_end.h"

namespace tarvik {
namespace {

std::atomic<int> bodiesDone{0};
std::atomic<int> exitWorkDone{0};

// Work a thread does after its body has returned, as the HTTP library's
// per-thread cleanup does.
void SlowExitWork(void*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  ++exitWorkDone;
}

int MappedRegions() {
  std::ifstream maps("/proc/self/maps");
  int lines = 0;
  for (std::string line; std::getline(maps, line);) ++lines;
  return lines;
}

TEST(NativeThreadTest, TheWaitCoversEachThreadsExitWorkAndItsBodysCaptures) {
  bodiesDone = 0;
  exitWorkDone = 0;
  auto token = std::make_shared<int>(0);
  auto exitWork = [token] {
    AtThreadEnd(SlowExitWork, nullptr);
    ++bodiesDone;
  };
  constexpr int kThreads = 8;
  for (int i = 0; i < kThreads; ++i) ASSERT_TRUE(StartThread(exitWork));
  // A thread started by one about to end is waited for as well. (No
  // assertion inside: GoogleTest's per-thread results on Windows would
  // outlive the thread.)
  std::atomic<bool> nestedStarted{false};
  ASSERT_TRUE(StartThread([exitWork, &nestedStarted] { nestedStarted = StartThread(exitWork); }));
  ASSERT_TRUE(WaitForStartedThreads(-1));
  EXPECT_TRUE(nestedStarted);
  EXPECT_EQ(bodiesDone.load(), kThreads + 1);
  EXPECT_EQ(exitWorkDone.load(), kThreads + 1);  // not only the bodies: the threads' exits
  EXPECT_EQ(token.use_count(), 2);               // |exitWork|'s own copy only
}

// Exit work that waits until it is let go.
Event exitRelease(Event::ResetMode::Manual, false);

TEST(NativeThreadTest, TheWaitGivesUpOnABodyOrAnExitThatDoesNotEnd) {
  Event release(Event::ResetMode::Manual, false);
  ASSERT_TRUE(StartThread([&release] { release.Wait(); }, 8192));  // raised to the minimum
  EXPECT_FALSE(WaitForStartedThreads(50));
  release.Set();
  EXPECT_TRUE(WaitForStartedThreads(-1));

  // Stuck after its body, then one more thread that ends behind it: the
  // limit holds for both, and they are let go.
  exitRelease.Reset();
  ASSERT_TRUE(StartThread([] { AtThreadEnd([](void*) { exitRelease.Wait(); }, nullptr); }));
  ASSERT_TRUE(StartThread([] {}));
  EXPECT_FALSE(WaitForStartedThreads(50));
  exitRelease.Set();
  EXPECT_TRUE(WaitForStartedThreads(-1));
  EXPECT_TRUE(WaitForStartedThreads(0));  // nothing left
}

TEST(NativeThreadTest, EndedThreadsGiveBackTheirStacks) {
  // Each unjoined thread would keep its stack and guard page mapped: 400
  // more regions for 200 threads. The thread library caches a few stacks for
  // reuse, and a sanitizer maps its own books for the first threads: a
  // first round warms both up.
  constexpr int kThreads = 200;
  int before = 0;
  for (int round = 0; round < 2; ++round) {
    before = MappedRegions();
    for (int i = 0; i < kThreads; ++i) ASSERT_TRUE(StartThread([] {}));
    ASSERT_TRUE(WaitForStartedThreads(-1));
  }
  EXPECT_LT(MappedRegions() - before, 60);
}

}  // namespace
}  // namespace tarvik
