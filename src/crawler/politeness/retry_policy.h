// How the crawl asks again for a page or a picture that failed in a way that
// may pass (a time-out, a lost connection, 429, 5xx), how long it waits in
// between, and what every request of the crawl carries.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "crawler/network_settings.h"
#include "platform/http/http_component.h"

namespace tarvik {

// The set-up and stall time-outs of every transfer of the crawl; the total
// deadline, minimum speed and size caps are the crawl's limits.
inline constexpr int32_t kResolveTimeoutMs = 10000;
inline constexpr int32_t kConnectTimeoutMs = 10000;
inline constexpr int32_t kStallTimeoutMs = 30000;

// Attempts per page and picture: the crawl's network setting.
int Attempts();

// How one attempt at a page or a picture ended.
struct AttemptResult {
  bool ok = false;
  bool retry = false;  // a failure that may pass a moment later
  TransferOutcome outcome;
  std::string retryAfter;  // the answer's Retry-After, if any
};

// Makes up to Attempts() calls of |attempt| (given its number, from 1) for
// |url|, each in its host's turn at the gate, until one is ok or fails in a
// way that cannot pass, with PauseAfterFailure between two. While a call
// runs, *|busy| (may be null) is one higher. Returns how many calls were
// made: 0 when Stop came before the first.
int RunAttempts(std::string_view url, std::atomic<int32_t>* busy,
                const std::function<AttemptResult(int attempt)>& attempt);

// After attempt |failed| (from 1) ended with |outcome|, before the next one.
// A 429 or 503 makes the whole |host| back off, for everyone: as long as its
// Retry-After (|retryAfter|) says, capped by the gate's rules, or else the
// growing delay. Any other failure waits the growing delay on this thread
// alone: the crawl's retry delay times 2^(failed - 1), 0.75 to 1.25 times
// that at random, capped like a back-off. False as soon as Stop comes, and
// then no attempt follows.
bool PauseAfterFailure(int failed, const std::string& host, const TransferOutcome& outcome,
                       std::string_view retryAfter);

// True once Stop (or closing) has been asked for.
bool StopRequested();

// Puts |network| on |component| for its next Send: proxy (or the
// environment's), certificate checks, the extra cookie. Call after Open.
void ApplyNetwork(HttpComponent& component, const CrawlNetwork& network);

}  // namespace tarvik
