#include "platform/regex/regex_search_watch.h"

namespace tarvik {

RegexSearchWatch::RegexSearchWatch(Clock::duration budget, const std::atomic<bool>* interrupt)
    : deadline_(Clock::now() + budget), interrupt_(interrupt) {}

bool RegexSearchWatch::ShouldStop(bool afterCostlyCall) {
  if (stop_ != RegexStop::kComplete) return true;
  // Only a yes/no signal travels through the flag, no data, so relaxed is enough.
  if (interrupt_ && interrupt_->load(std::memory_order_relaxed)) {
    stop_ = RegexStop::kInterrupted;
  } else if ((afterCostlyCall || asks_++ % kAsksPerClockRead == 0) && Clock::now() >= deadline_) {
    stop_ = RegexStop::kLimit;
  }
  return stop_ != RegexStop::kComplete;
}

}  // namespace tarvik
