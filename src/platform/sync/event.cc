/*
 * Takes the mutex only to raise a lowered flag or to sleep; the inline Set and Wait settle other
 * cases on the atomic alone.
 */
#include "platform/sync/event.h"

#include <chrono>

namespace tarvik {

Event::Event(ResetMode mode, bool initiallySet) : mode_(mode), signalled_(initiallySet) {}

void Event::SetSlow() {
  bool wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_.store(true, std::memory_order_release);
    // A waiter counts itself and tests the flag under this mutex, so zero means nobody sleeps.
    wake = waiters_ > 0;
  }
  if (!wake) return;
  if (mode_ == ResetMode::Auto) {
    changed_.notify_one();
  } else {
    changed_.notify_all();
  }
}

void Event::Reset() { signalled_.store(false, std::memory_order_release); }

bool Event::WaitSlow(int64_t timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  ++waiters_;
  bool got;
  if (timeoutMs < 0) {
    while (!(got = TryConsume())) changed_.wait(lock);
  } else {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!(got = TryConsume())) {
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        // A signal may arrive just as time runs out; this last look still takes it.
        got = TryConsume();
        break;
      }
    }
  }
  --waiters_;
  return got;
}

}  // namespace tarvik
