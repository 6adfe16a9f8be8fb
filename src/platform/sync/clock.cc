/*
 * Builds the stoppable sleep on the two virtual calls, NowMs and WaitUntil, so a clock that
 * overrides both also decides how SleepUntil passes time.
 */
#include "platform/sync/clock.h"

#include <algorithm>
#include <chrono>

#include "platform/sync/monotonic_clock.h"

namespace tarvik {
namespace {

class MonotonicClock final : public Clock {
 public:
  int64_t NowMs() override { return MonotonicMilliseconds(); }

  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                 int64_t deadlineMs) override {
    int64_t left = deadlineMs - NowMs();
    if (left <= 0) return;
    changed.wait_for(lock, std::chrono::milliseconds(left));
  }
};

}  // namespace

bool Clock::SleepUntil(int64_t deadlineMs, const std::atomic<bool>& stop) {
  // No other thread can reach this mutex or condition variable, so a rising |stop| is noticed only
  // between slices: 50 ms are slept towards 20, 40, then 50.
  std::mutex mutex;
  std::condition_variable never;
  std::unique_lock lock(mutex);
  while (!stop.load()) {
    int64_t now = NowMs();
    if (now >= deadlineMs) return true;
    WaitUntil(lock, never, std::min(deadlineMs, now + kStopCheckMs));
  }
  return false;
}

Clock& RealClock() {
  // Never destroyed: threads may still ask it while the program exits.
  static auto* clock = new MonotonicClock;
  return *clock;
}

}  // namespace tarvik
