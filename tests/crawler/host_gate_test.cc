// The gate's decisions on a clock the test drives: the times it grants, never
// how fast this machine is.
#include "crawler/politeness/host_gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "crawler/politeness/retry_policy.h"
#include "support/manual_clock.h"

namespace tarvik {
namespace {

class HostGateTest : public ::testing::Test {
 protected:
  void SetUp() override { gate_.SetClock(clock_); }

  // Asks for |count| turns at |host| one after another; the times granted.
  std::vector<int64_t> Grants(const std::string& host, int count) {
    std::vector<int64_t> times;
    for (int i = 0; i < count; ++i) {
      std::optional<HostGate::Turn> turn = gate_.Wait(host, stop_);
      EXPECT_TRUE(turn);
      times.push_back(clock_.NowMs());
    }
    return times;
  }

  test::ManualClock clock_;
  HostGate gate_;
  std::atomic<bool> stop_{false};
};

TEST_F(HostGateTest, ARateOfFiveNeverGrantsASixthTurnInAnySecond) {
  gate_.SetRules({.requestsPerSecond = 5});
  const int64_t start = clock_.NowMs();
  std::vector<int64_t> times = Grants("img.example.com:80", 23);
  for (size_t i = 0; i < times.size(); ++i) {
    auto inSecond = std::upper_bound(times.begin(), times.end(), times[i] + 999) - times.begin();
    EXPECT_LE(inSecond - static_cast<long>(i), 5) << "from turn " << i;
  }
  // And no slower than the rate: five turns at once, then five a second
  // (with the gate's few percent of margin).
  EXPECT_EQ(times[4], start);
  EXPECT_LE(times.back() - start, 4 * 1100);
  // A rate below one still lets one request through per 1/rate seconds.
  gate_.SetRules({.requestsPerSecond = 0.5});
  times = Grants("h:80", 3);
  EXPECT_GE(times[1] - times[0], 2000);
  EXPECT_GE(times[2] - times[1], 2000);
  // A rate of almost nothing holds the next request back for a day (its
  // interval used to overflow into no limit at all).
  gate_.SetRules({.requestsPerSecond = 1e-17});
  Grants("tiny:80", 1);
  std::atomic<bool> granted{false};
  std::thread second([&] { granted = gate_.Wait("tiny:80", stop_).has_value(); });
  clock_.Advance(3'600'000);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  stop_ = true;
  second.join();
  EXPECT_FALSE(granted.load());
}

TEST_F(HostGateTest, APauseSpacesEachHostsTurnsByHalfToOneAndAHalfTimesIt) {
  gate_.SetRules({.pauseMs = 300});
  for (const char* host : {"a:80", "b:80"}) {
    std::vector<int64_t> times = Grants(host, 12);
    for (size_t i = 1; i < times.size(); ++i) {
      EXPECT_GE(times[i] - times[i - 1], 150) << host << " turn " << i;
      EXPECT_LE(times[i] - times[i - 1], 450 + 100) << host << " turn " << i;
    }
  }
}

TEST_F(HostGateTest, ABackOffHoldsOnlyItsHostAndNoLongerThanTheRulesAllow) {
  gate_.SetRules({.maxBackOffMs = 5000});
  const int64_t start = clock_.NowMs();
  gate_.BackOff("img:80", 2000);
  EXPECT_EQ(Grants("page:80", 1)[0], start);  // another host goes on at once
  ASSERT_EQ(gate_.BackingOff().size(), 1u);
  EXPECT_EQ(gate_.BackingOff()[0].second, 2000);
  EXPECT_GE(Grants("img:80", 1)[0], start + 2000);
  // A site asking for a day is held off only for the longest wait allowed.
  const int64_t asked = clock_.NowMs();
  gate_.BackOff("img:80", 86'400'000);
  EXPECT_EQ(Grants("img:80", 1)[0], asked + 5000);
}

TEST_F(HostGateTest, AConnectionCapHoldsTheNextTurnUntilOneIsGivenBack) {
  gate_.SetRules({.connectionsPerHost = 1});
  std::optional<HostGate::Turn> first = gate_.Wait("h:80", stop_);
  ASSERT_TRUE(first);
  std::atomic<bool> released{false};
  std::atomic<bool> grantedBeforeRelease{false};
  std::thread second([&] {
    std::optional<HostGate::Turn> turn = gate_.Wait("h:80", stop_);
    grantedBeforeRelease = !released.load();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  released = true;
  first.reset();
  second.join();
  EXPECT_FALSE(grantedBeforeRelease.load());
}

TEST_F(HostGateTest, StopEndsEveryWait) {
  gate_.SetRules({.maxBackOffMs = 60'000});
  gate_.BackOff("h:80", 60'000);
  stop_ = true;
  EXPECT_FALSE(gate_.Wait("h:80", stop_));
  EXPECT_FALSE(gate_.Wait("other:80", stop_));
}

// A site asking for a day is not waited for: its host is given up for the
// crawl at the first such answer, and what is left for it fails without a
// request. Other hosts go on; a wait within the rules is waited.
TEST_F(HostGateTest, ARetryAfterBeyondTheLongestWaitGivesTheHostUp) {
  gate_.SetRules({.maxBackOffMs = 5000});
  RetryPolicy retry(gate_, std::make_shared<std::atomic<bool>>(false));
  retry.SetRules(3, 100);
  int calls = 0;
  auto asksForADay = [&](int) {
    ++calls;
    return AttemptResult{
        .retry = true, .outcome = {TransferCode::kCompleted, 429, {}}, .retryAfter = "86400"};
  };
  const std::string reason = "site asked to wait 86400 s (Retry-After)";
  RetryRun first = retry.Run("http://img:80/pic/1/1.jpg", nullptr, asksForADay);
  EXPECT_EQ(first.attempts, 1);
  EXPECT_EQ(first.hostGivenUp, reason);
  RetryRun later = retry.Run("http://img:80/pic/1/2.jpg", nullptr, asksForADay);
  EXPECT_EQ(later.attempts, 0);
  EXPECT_EQ(later.hostGivenUp, reason);
  EXPECT_EQ(calls, 1);

  RetryRun other = retry.Run("http://page:80/x.html", nullptr, [](int) {
    AttemptResult saved;
    saved.ok = true;
    return saved;
  });
  EXPECT_EQ(other.attempts, 1);
  EXPECT_TRUE(other.hostGivenUp.empty());
  int shortCalls = 0;
  RetryRun patient = retry.Run("http://short:80/1.jpg", nullptr, [&](int) {
    ++shortCalls;
    return AttemptResult{.ok = shortCalls == 2,
                         .retry = true,
                         .outcome = {TransferCode::kCompleted, 429, {}},
                         .retryAfter = "4"};
  });
  EXPECT_EQ(patient.attempts, 2);
  EXPECT_TRUE(patient.hostGivenUp.empty());
  // The rules of the next crawl forget it.
  gate_.SetRules({.maxBackOffMs = 5000});
  EXPECT_TRUE(gate_.GivenUp("img:80").empty());
}

TEST_F(HostGateTest, GivingAHostUpLetsItsWaitersGo) {
  gate_.SetRules({.connectionsPerHost = 1});
  std::optional<HostGate::Turn> held = gate_.Wait("h:80", stop_);
  ASSERT_TRUE(held);
  std::atomic<bool> waited{true};
  std::thread waiter([&] { waited = gate_.Wait("h:80", stop_).has_value(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  gate_.GiveUp("h:80", "why");
  waiter.join();
  EXPECT_FALSE(waited.load());
  EXPECT_EQ(gate_.GivenUp("h:80"), "why");
}

// The answers of a caller that does not wait (the picture loop): a turn now,
// or when to ask again, which is when Wait would have granted one.
TEST_F(HostGateTest, TryTakeSaysWhenWaitWouldGrant) {
  gate_.SetRules({.requestsPerSecond = 2, .connectionsPerHost = 2});
  const int64_t start = clock_.NowMs();
  HostGate::Try first = gate_.TryTake("h:80");
  HostGate::Try second = gate_.TryTake("h:80");
  ASSERT_TRUE(first.turn && second.turn);
  HostGate::Try third = gate_.TryTake("h:80");
  EXPECT_FALSE(third.turn);
  EXPECT_FALSE(third.givenUp);
  // Both slots are held: no time on the clock frees one, so it is asked
  // again in a moment.
  EXPECT_GT(third.askAgainAtMs, start);
  first.turn.reset();
  second.turn.reset();
  // The rate's window now decides; at its time the turn comes.
  HostGate::Try held = gate_.TryTake("h:80");
  ASSERT_FALSE(held.turn);
  clock_.Advance(held.askAgainAtMs - clock_.NowMs());
  EXPECT_TRUE(gate_.TryTake("h:80").turn);
  EXPECT_EQ(Grants("other:80", 1)[0], clock_.NowMs());

  gate_.GiveUp("h:80", "why");
  HostGate::Try givenUp = gate_.TryTake("h:80");
  EXPECT_FALSE(givenUp.turn);
  EXPECT_TRUE(givenUp.givenUp);
}

// What follows a failed attempt, as Run and the picture loop both decide it:
// a growing delay for this request alone, the whole host held off by a 429,
// nothing after the last attempt or a failure that cannot pass.
TEST_F(HostGateTest, AfterFailureDelaysRetriesAndHoldsTheHostForA429) {
  gate_.SetRules({.maxBackOffMs = 60'000});
  RetryPolicy retry(gate_, std::make_shared<std::atomic<bool>>(false));
  retry.SetRules(3, 1000);
  const AttemptResult timedOut{
      .ok = false, .retry = true, .outcome = {TransferCode::kTimedOut, 0, {}}, .retryAfter = {}};
  const int64_t now = clock_.NowMs();
  RetryPolicy::Next next = retry.AfterFailure(1, "h:80", timedOut);
  EXPECT_TRUE(next.again);
  EXPECT_GE(next.atMs, now + 750);
  EXPECT_LE(next.atMs, now + 1250);
  next = retry.AfterFailure(2, "h:80", timedOut);
  EXPECT_GE(next.atMs, now + 1500);
  EXPECT_LE(next.atMs, now + 2500);
  EXPECT_TRUE(gate_.TryTake("h:80").turn);  // the delay is the request's, not the host's
  EXPECT_FALSE(retry.AfterFailure(3, "h:80", timedOut).again);
  EXPECT_FALSE(retry
                   .AfterFailure(1, "h:80",
                                 {.ok = false,
                                  .retry = false,
                                  .outcome = {TransferCode::kCompleted, 404, {}},
                                  .retryAfter = {}})
                   .again);

  next = retry.AfterFailure(
      1, "h:80",
      {.retry = true, .outcome = {TransferCode::kCompleted, 429, {}}, .retryAfter = "7"});
  EXPECT_TRUE(next.again);
  EXPECT_EQ(next.atMs, clock_.NowMs());
  HostGate::Try held = gate_.TryTake("h:80");
  EXPECT_FALSE(held.turn);
  EXPECT_EQ(held.askAgainAtMs, clock_.NowMs() + 7000);
}

}  // namespace
}  // namespace tarvik
