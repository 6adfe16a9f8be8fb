// PaceEstimate: how fast the crawl fetches pictures now, and how long the
// pictures still to fetch will take at that pace.
//
// The pace is measured over the last kWindowMs only, so a crawl that slows
// down (a host backing off, a slower link) is seen within that time, and
// pictures found already on disk are left out by the caller: they cost no
// time and would make the rest look quick. Any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace tarvik {

class PaceEstimate {
 public:
  static constexpr int64_t kWindowMs = 20'000;
  // A pace measured over less time than this is not shown.
  static constexpr int64_t kMinSpanMs = 2'000;

  // Forgets every sample: a crawl starts or continues after a pause, whose
  // idle time must not count against its pace.
  void Reset();

  // Records that |fetched| pictures (saved or given up after trying, never
  // those skipped) had been fetched by |nowMs|. Times must not go back.
  void Note(int64_t nowMs, int32_t fetched);

  // Pictures fetched per second over the window; nothing before kMinSpanMs
  // of samples.
  std::optional<double> Rate() const;

  // Seconds to fetch |left| more pictures at Rate(); nothing without a pace
  // or when no picture was fetched in the window (the crawl waits).
  std::optional<int64_t> SecondsLeft(int32_t left) const;

 private:
  struct Sample {
    int64_t ms = 0;
    int32_t fetched = 0;
  };

  mutable std::mutex mutex_;
  std::deque<Sample> samples_;  // guarded by mutex_; oldest first
};

}  // namespace tarvik
