/*
 * Decides when a request may leave, from per-host state under one mutex. Wait and TryTake both go
 * through TakeIfReady, which compares the clock with ReadyAt, checks for a free slot, books the
 * send and returns a Turn. Destroying the Turn calls Release, which frees the slot and wakes the
 * waiters. BackOff and GiveUp change the same state, and waiting threads see it on their next
 * round.
 */
#include "crawler/politeness/host_gate.h"

#include <algorithm>
#include <cmath>

namespace tarvik {
namespace {

constexpr int64_t kCheckStopMs = 100;
// The longest span a rate may spread one request over: a rate of almost
// nothing is one request a day, not an interval past any clock.
constexpr double kMaxRateSpanMs = 86'400'000;

// The rate as "n requests per span": whole requests, the span a little
// longer than exact so that the server never counts one too many in any
// window, whatever the network's jitter.
struct RateWindow {
  size_t count = 0;  // 0: no limit
  int64_t spanMs = 0;
};

// For 2.5 requests a second, whole is 2 and 2 / 2.5 * 1000 * 1.02 + 10 gives 2 requests per 826
// ms. A rate below 1 keeps one request and stretches the span: 0.5 gives 1 per 2050 ms.
RateWindow WindowOf(double requestsPerSecond) {
  if (requestsPerSecond <= 0) return {};
  double whole = std::max(1.0, std::floor(requestsPerSecond));
  double exact = std::ceil(whole / requestsPerSecond * 1000.0 * 1.02) + 10;
  auto span = static_cast<int64_t>(std::min(exact, kMaxRateSpanMs));
  return {static_cast<size_t>(whole), span};
}

}  // namespace

HostGate::Turn::~Turn() {
  if (gate_ != nullptr) gate_->Release(host_);
}

void HostGate::SetRules(const PolitenessRules& rules) {
  std::lock_guard lock(mutex_);
  rules_ = rules;
  hosts_.clear();
}

void HostGate::SetClock(Clock& clock) {
  std::lock_guard lock(mutex_);
  clock_.store(&clock);
  // The stored times are readings of the old clock and mean nothing on the new one.
  hosts_.clear();
}

PolitenessRules HostGate::Rules() const {
  std::lock_guard lock(mutex_);
  return rules_;
}

int64_t HostGate::ReadyAt(const HostState& state) const {
  int64_t ready = std::max(state.blockedUntil, state.nextAllowed);
  RateWindow window = WindowOf(rules_.requestsPerSecond);
  // The front is the oldest of the last count sends. With 2 per 826 ms and sends at 1000 and 1100,
  // the next may go at 1826.
  if (window.count > 0 && state.sends.size() >= window.count) {
    ready = std::max(ready, state.sends.front() + window.spanMs);
  }
  return ready;
}

std::optional<HostGate::Turn> HostGate::TakeIfReady(const std::string& host, HostState& state,
                                                    int64_t now, int64_t* readyAt) {
  int64_t ready = ReadyAt(state);
  bool slot = rules_.connectionsPerHost <= 0 || state.inFlight < rules_.connectionsPerHost;
  if (ready > now || !slot) {
    // A full host frees a slot when a turn ends, which the clock cannot say.
    *readyAt = slot ? ready : now + kCheckStopMs;
    return std::nullopt;
  }
  ++state.inFlight;
  RateWindow window = WindowOf(rules_.requestsPerSecond);
  if (window.count > 0) {
    state.sends.push_back(now);
    while (state.sends.size() > window.count) state.sends.pop_front();
  }
  if (rules_.pauseMs > 0) {
    std::uniform_real_distribution<double> jitter(0.5, 1.5);
    state.nextAllowed = now + static_cast<int64_t>(rules_.pauseMs * jitter(random_));
  }
  // Moving this temporary into the optional nulls its gate_, so its destructor skips Release,
  // which would lock mutex_ again while the caller still holds it.
  return Turn(this, host);
}

std::optional<HostGate::Turn> HostGate::Wait(const std::string& host,
                                             const std::atomic<bool>& stop) {
  std::unique_lock lock(mutex_);
  while (true) {
    if (stop.load()) return std::nullopt;
    HostState& state = hosts_[host];
    if (!state.givenUp.empty()) return std::nullopt;
    int64_t now = GetClock().NowMs();
    int64_t ready = 0;
    if (std::optional<Turn> turn = TakeIfReady(host, state, now, &ready)) return turn;
    // At most 100 ms ahead, so that stop is noticed even when nothing signals changed_; at least 1
    // ms ahead, so that the loop does not spin.
    GetClock().WaitUntil(lock, changed_, std::clamp<int64_t>(ready, now + 1, now + kCheckStopMs));
  }
}

HostGate::Try HostGate::TryTake(const std::string& host) {
  std::lock_guard lock(mutex_);
  HostState& state = hosts_[host];
  if (!state.givenUp.empty()) return Try{.turn = std::nullopt, .askAgainAtMs = 0, .givenUp = true};
  int64_t readyAt = 0;
  std::optional<Turn> turn = TakeIfReady(host, state, GetClock().NowMs(), &readyAt);
  return Try{.turn = std::move(turn), .askAgainAtMs = readyAt};
}

void HostGate::Release(const std::string& host) {
  {
    std::lock_guard lock(mutex_);
    // find adds no entry: a Turn can outlive a SetRules that forgot its host.
    auto it = hosts_.find(host);
    if (it != hosts_.end() && it->second.inFlight > 0) --it->second.inFlight;
  }
  changed_.notify_all();
}

void HostGate::BackOff(const std::string& host, int64_t ms) {
  std::lock_guard lock(mutex_);
  ms = std::clamp<int64_t>(ms, 0, rules_.maxBackOffMs);
  HostState& state = hosts_[host];
  // Nobody is woken: a back-off can only lengthen a wait, and waiters work out their time anew
  // each round.
  state.blockedUntil = std::max(state.blockedUntil, GetClock().NowMs() + ms);
}

void HostGate::GiveUp(const std::string& host, const std::string& reason) {
  {
    std::lock_guard lock(mutex_);
    HostState& state = hosts_[host];
    if (state.givenUp.empty()) state.givenUp = reason.empty() ? "given up" : reason;
  }
  changed_.notify_all();
}

std::string HostGate::GivenUp(const std::string& host) const {
  std::lock_guard lock(mutex_);
  auto it = hosts_.find(host);
  return it == hosts_.end() ? std::string() : it->second.givenUp;
}

std::vector<std::pair<std::string, int64_t>> HostGate::BackingOff() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, int64_t>> hosts;
  int64_t now = GetClock().NowMs();
  for (const auto& [host, state] : hosts_) {
    if (state.blockedUntil > now) hosts.emplace_back(host, state.blockedUntil - now);
  }
  // The map has no fixed order; sorting lists the hosts by name.
  std::sort(hosts.begin(), hosts.end());
  return hosts;
}

}  // namespace tarvik
