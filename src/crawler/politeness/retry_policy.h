// RetryPolicy: how the crawl asks again for a page or a picture that failed
// in a way that may pass (a time-out, a lost connection, 429, 5xx), and how
// long it waits in between, on the gate's clock. One loop serves every
// request of the crawl. Any thread; the rules change only while no crawl
// runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "crawler/politeness/host_gate.h"
#include "platform/http/transfer_outcome.h"

namespace tarvik {

// How one attempt at a page or a picture ended.
struct AttemptResult {
  bool ok = false;
  bool retry = false;  // a failure that may pass a moment later
  TransferOutcome outcome;
  std::string retryAfter;  // the answer's Retry-After, if any
};

// How the attempts at one page or picture went, beyond the last result.
struct RetryRun {
  int attempts = 0;  // calls made: 0 when Stop came first or the host was given up
  // Why the host gets no more requests this crawl ("site asked to wait
  // 86400 s (Retry-After)"); empty while it does.
  std::string hostGivenUp;
};

class RetryPolicy {
 public:
  // Attempts wait their turn at |gate| and end when *|stop| rises; both
  // outlive the policy.
  RetryPolicy(HostGate& gate, std::shared_ptr<const std::atomic<bool>> stop)
      : gate_(gate), stop_(std::move(stop)) {}

  // |attempts| per page and picture (at least 1); |retryDelayMs| before a
  // second attempt, twice that before a third, and so on.
  void SetRules(int32_t attempts, int32_t retryDelayMs);
  int32_t Attempts() const { return attempts_.load(); }

  // Makes up to Attempts() calls of |attempt| (given its number, from 1) for
  // |url|, each in its host's turn at the gate, until one is ok or fails in a
  // way that cannot pass, waiting between two as AfterFailure says. While a call
  // runs, *|busy| (may be null) is one higher. A 429 or 503 whose Retry-After
  // asks for longer than the gate's longest wait gives the host up for the
  // rest of the crawl: waiting that long is not crawling, and what is left
  // fails at once so that a later run can retry it.
  RetryRun Run(std::string_view url, std::atomic<int32_t>* busy,
               const std::function<AttemptResult(int attempt)>& attempt);

  // What follows attempt |failed| (from 1) at |url|'s |host| when it ended
  // with |result|, not ok: Run decides with it, and so does a caller that
  // drives its attempts itself. |again| with the time on the gate's clock
  // before which the next attempt must not start (it still waits its turn
  // then); or no attempt at all: the failure cannot pass, the attempts are
  // used up, or the host was given up (see Run).
  //
  // A 429 or 503 makes the whole host back off, for everyone: as long as
  // its Retry-After says, capped by the gate's rules, or else the growing
  // delay. Any other failure waits the growing delay for this request
  // alone: the retry delay times 2^(failed - 1), 0.75 to 1.25 times that at
  // random, capped like a back-off.
  struct Next {
    bool again = false;
    int64_t atMs = 0;
  };
  Next AfterFailure(int failed, const std::string& host, const AttemptResult& result);

 private:
  int64_t GrowingDelayMs(int failed) const;
  // Gives |host| up when |result| asks for a longer wait than the gate
  // allows; true when it did.
  bool GiveUpIfAskedTooLong(const std::string& host, const AttemptResult& result);

  HostGate& gate_;
  std::shared_ptr<const std::atomic<bool>> stop_;
  std::atomic<int32_t> attempts_{3};
  std::atomic<int32_t> retryDelayMs_{1000};
};

}  // namespace tarvik
