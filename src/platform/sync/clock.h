// Clock: what every part that waits or measures time asks, so that politeness,
// pauses and back-offs are decided on a time a test can drive by hand. The
// real clock is the process's monotonic one; a test hands its own clock to
// the parts it drives.
//
// Every operation may be called from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarvik {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds on a scale that never goes back.
  virtual int64_t NowMs() = 0;

  // Waits on |changed| (|lock| is held on entry and on return) until it is
  // notified or NowMs() has reached |deadlineMs|; may return earlier, so
  // callers check what they wait for again.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                         int64_t deadlineMs) = 0;

  // Sleeps until NowMs() reaches |deadlineMs|; false as soon as |stop| rises
  // (looked at every kStopCheckMs of the clock's time), true otherwise.
  bool SleepUntil(int64_t deadlineMs, const std::atomic<bool>& stop);

  static constexpr int64_t kStopCheckMs = 20;
};

// The process's monotonic clock (MonotonicMilliseconds). Lives for ever.
Clock& RealClock();

}  // namespace tarvik
