// RegexSearchWatch: tells a running search when it must end early, because its
// time budget is spent or because another thread raised an interrupt flag.
//
// Belongs to the searching thread; only the flag it reads may be set by other
// threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace tarvik {

// How a search ended.
enum class RegexStop {
  kComplete,     // every match was found
  kLimit,        // cut short by the time budget or one of the engine's limits
  kInterrupted,  // cut short by the interrupt flag
  kTooMany,      // stopped one match past the match cap (see RegexEngine::SetMatchCap)
};

class RegexSearchWatch {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the clock: the search may run for |budget| from now, and must end
  // as soon as *|interrupt| is true (never when |interrupt| is null).
  RegexSearchWatch(Clock::duration budget, const std::atomic<bool>* interrupt);

  // True when the search must end; Stop() then says why. The flag is read at
  // every ask, the clock only at every kAsksPerClockRead-th: asked once per
  // match on pages with many small matches, a clock read would show. After a
  // call that may have taken long (one with a full step limit) the clock is
  // read every time: eight such calls can outlast the budget many times.
  bool ShouldStop(bool afterCostlyCall = false);

  static constexpr uint32_t kAsksPerClockRead = 8;

  // kComplete until ShouldStop() returned true.
  RegexStop Stop() const { return stop_; }

 private:
  Clock::time_point deadline_;
  const std::atomic<bool>* interrupt_;
  uint32_t asks_ = 0;
  RegexStop stop_ = RegexStop::kComplete;
};

}  // namespace tarvik
