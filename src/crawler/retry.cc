/*
 * Sleeps between attempts in short slices, checking the global stop flag before each, so a stop
 * does not have to sit out the whole delay.
 */
#include "crawler/retry.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "crawler/crawl_globals.h"

namespace tarvik {
namespace {

constexpr int32_t kSliceMs = 20;

}  // namespace

bool StopRequested() { return Globals().stopFlag->load(); }

bool PauseBeforeAttempt(int next) {
  // At 1000 ms, attempt 3 waits 2000.
  int32_t ms = Globals().limits.retryDelayMs * (next - 1);
  for (int32_t waited = 0; waited < ms; waited += kSliceMs) {
    if (StopRequested()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(kSliceMs, ms - waited)));
  }
  return !StopRequested();
}

}  // namespace tarvik
