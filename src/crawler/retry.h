// How often the crawl asks again for a page or a picture that failed in a way
// that may pass (a time-out, a lost connection, 429, 5xx), and how long it
// waits in between.
#pragma once

#include <cstdint>

namespace tarvik {

inline constexpr int kAttempts = 3;

// The set-up and stall time-outs of every transfer of the crawl; the total
// deadline, minimum speed and size caps are the crawl's limits.
inline constexpr int32_t kResolveTimeoutMs = 10000;
inline constexpr int32_t kConnectTimeoutMs = 10000;
inline constexpr int32_t kStallTimeoutMs = 30000;

// Waits before attempt |next| (2 or 3): the crawl's retry delay times
// |next| - 1. False as soon as Stop comes, and then no attempt follows.
bool PauseBeforeAttempt(int next);

// True once Stop (or closing) has been asked for.
bool StopRequested();

}  // namespace tarvik
