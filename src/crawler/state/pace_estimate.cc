#include "crawler/state/pace_estimate.h"

#include <cmath>

namespace tarvik {

void PaceEstimate::Reset() {
  std::lock_guard lock(mutex_);
  samples_.clear();
}

void PaceEstimate::Note(int64_t nowMs, int32_t fetched) {
  std::lock_guard lock(mutex_);
  samples_.push_back({nowMs, fetched});
  // Keep one sample at or before the window's start, so the pace always
  // spans the whole window once the crawl is that old.
  while (samples_.size() > 2 && samples_[1].ms <= nowMs - kWindowMs) samples_.pop_front();
}

std::optional<double> PaceEstimate::Rate() const {
  std::lock_guard lock(mutex_);
  if (samples_.size() < 2) return std::nullopt;
  const Sample& first = samples_.front();
  const Sample& last = samples_.back();
  const int64_t span = last.ms - first.ms;
  if (span < kMinSpanMs) return std::nullopt;
  return static_cast<double>(last.fetched - first.fetched) * 1000.0 / static_cast<double>(span);
}

std::optional<int64_t> PaceEstimate::SecondsLeft(int32_t left) const {
  std::optional<double> rate = Rate();
  if (!rate || *rate <= 0.0) return std::nullopt;
  if (left <= 0) return 0;
  return std::llround(static_cast<double>(left) / *rate);
}

}  // namespace tarvik
