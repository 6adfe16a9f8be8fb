// ManualClock: a Clock whose time moves only when a test moves it, or when a
// waiter waits for a deadline: the wait then returns at once with the time
// at that deadline, so a test of politeness runs in moments whatever the
// waits, and asserts on the times the parts decided, never on this machine's
// pace. Any thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/sync/clock.h"

namespace tarvik::test {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(int64_t startMs = 1'000'000) : now_(startMs) {}

  int64_t NowMs() override { return now_.load(); }

  // Moves the time |ms| forward.
  void Advance(int64_t ms) { now_.fetch_add(ms); }

  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 int64_t deadlineMs) override {
    // A moment of real time lets another thread that holds what the waiter
    // waits for (a connection slot) get on, so waiters do not spin; a
    // notice means something changed, which the waiter looks at first.
    if (changed.wait_for(lock, std::chrono::milliseconds(1)) == std::cv_status::no_timeout) return;
    int64_t now = now_.load();
    while (now < deadlineMs && !now_.compare_exchange_weak(now, deadlineMs)) {
    }
  }

 private:
  std::atomic<int64_t> now_;
};

}  // namespace tarvik::test
