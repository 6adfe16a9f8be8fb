/*
 * Reads steady_clock, which never goes back, and cuts the reading to whole milliseconds.
 */
#include "platform/sync/monotonic_clock.h"

#include <chrono>

namespace tarvik {

int64_t MonotonicMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace tarvik
