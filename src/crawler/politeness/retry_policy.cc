/*
 * Runs one request's attempts in a loop: each waits for its host's turn at the gate, is made by
 * the caller's function, and on failure is judged by AfterFailure, which either ends the loop or
 * names the earliest time for the next try. A 429 or 503 delays the whole host through the gate,
 * while other passing failures delay this request alone. The rules sit in atomics, so a failure is
 * judged by the values in force at that moment.
 */
#include "crawler/politeness/retry_policy.h"

#include <algorithm>
#include <optional>
#include <random>

#include "concurrency/active_task.h"
#include "platform/http/retry_after.h"
#include "site/site_address.h"

namespace tarvik {

void RetryPolicy::SetRules(int32_t attempts, int32_t retryDelayMs) {
  attempts_.store(std::max(attempts, 1));
  retryDelayMs_.store(std::max(retryDelayMs, 0));
}

// With a retry delay of 1000 ms the third failure gives 1000 << 2 = 4000 ms, then 3000 to 5000
// after the jitter. The cap comes before the jitter, so a capped wait can end up to a quarter
// above it.
int64_t RetryPolicy::GrowingDelayMs(int failed) const {
  int64_t base = int64_t{retryDelayMs_.load()} << std::clamp(failed - 1, 0, 20);
  base = std::min<int64_t>(base, gate_.Rules().maxBackOffMs);
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_real_distribution<double> jitter(0.75, 1.25);
  return static_cast<int64_t>(static_cast<double>(base) * jitter(random));
}

RetryRun RetryPolicy::Run(std::string_view url, std::atomic<int32_t>* busy,
                          const std::function<AttemptResult(int attempt)>& attempt) {
  const std::string host = HostKey(url);
  RetryRun run;
  for (int n = 1;; ++n) {
    // The host's turn: its rate, its back-off; nothing is sent after Stop.
    // Waiting for it is not working: |busy| counts only the request itself.
    std::optional<HostGate::Turn> turn = gate_.Wait(host, *stop_);
    if (!turn) break;
    AttemptResult result;
    {
      std::optional<ActiveTask> active;
      if (busy != nullptr) active.emplace(*busy);
      run.attempts = n;
      result = attempt(n);
    }
    // Given back before the wait below, so the turn is not held while this request sleeps.
    turn.reset();
    if (result.ok) return run;
    Next next = AfterFailure(n, host, result);
    if (!next.again || !gate_.GetClock().SleepUntil(next.atMs, *stop_)) break;
  }
  run.hostGivenUp = gate_.GivenUp(host);
  return run;
}

bool RetryPolicy::GiveUpIfAskedTooLong(const std::string& host, const AttemptResult& result) {
  if (result.outcome.status != 429 && result.outcome.status != 503) return false;
  std::optional<int64_t> asked = RetryAfterMs(result.retryAfter);
  if (!asked || *asked <= gate_.Rules().maxBackOffMs) return false;
  // The wait is rounded up to whole seconds: 1500 ms reads as 2 s.
  gate_.GiveUp(host,
               "site asked to wait " + std::to_string((*asked + 999) / 1000) + " s (Retry-After)");
  return true;
}

RetryPolicy::Next RetryPolicy::AfterFailure(int failed, const std::string& host,
                                            const AttemptResult& result) {
  // The give-up test comes first because it acts on the host: that must happen even when this was
  // the last attempt.
  if (GiveUpIfAskedTooLong(host, result) || !result.retry || failed >= Attempts()) return {};
  const int64_t now = gate_.GetClock().NowMs();
  if (result.outcome.status == 429 || result.outcome.status == 503) {
    // The site asked everyone to wait: the gate holds every request off it.
    std::optional<int64_t> asked = RetryAfterMs(result.retryAfter);
    gate_.BackOff(host, asked ? *asked : GrowingDelayMs(failed));
    // Due at once, since the next turn at the gate does the waiting; adding the delay here would
    // count it twice.
    return {.again = true, .atMs = now};
  }
  return {.again = true, .atMs = now + GrowingDelayMs(failed)};
}

}  // namespace tarvik
