// HostGate: every request of a crawl waits here for its host's turn, so a
// site sees no more than its rules allow: a request rate, a connection cap, a
// pause between requests, and a back-off the site asked for (429 or 503 with
// Retry-After) that holds every thread off that host at once.
//
// The rules are fixed while a crawl runs; the state per host is shared by all
// threads. Every time the gate decides on is its clock's, the real one unless
// a test hands it its own. Any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sync/clock.h"

namespace tarvik {

struct PolitenessRules {
  double requestsPerSecond = 0;    // per host; 0: no limit
  int32_t connectionsPerHost = 0;  // requests in flight per host; 0: no cap
  int32_t pauseMs = 0;             // between two requests to a host, times 0.5 to 1.5
  int32_t maxBackOffMs = 120'000;  // the longest wait a site may ask for
};

class HostGate {
 public:
  // The right to send one request to a host; gives the connection slot back
  // when it goes.
  class Turn {
   public:
    Turn(HostGate* gate, std::string host) : gate_(gate), host_(std::move(host)) {}
    Turn(Turn&& other) noexcept
        : gate_(std::exchange(other.gate_, nullptr)), host_(std::move(other.host_)) {}
    Turn& operator=(Turn&&) = delete;
    Turn(const Turn&) = delete;
    ~Turn();

   private:
    HostGate* gate_;
    std::string host_;
  };

  HostGate() = default;
  HostGate(const HostGate&) = delete;
  HostGate& operator=(const HostGate&) = delete;

  // Sets the rules; only while no crawl runs. Forgets every host.
  void SetRules(const PolitenessRules& rules);
  PolitenessRules Rules() const;

  // The clock the gate decides on; |clock| outlives the gate. Only while no
  // crawl runs.
  void SetClock(Clock& clock);
  Clock& GetClock() const { return *clock_.load(); }

  // Waits until |host| may be sent a request: its back-off is over, the rate
  // and the pause allow one, and a connection slot is free. Nothing when
  // |stop| rises meanwhile (checked every tenth of a second) or the host is
  // given up (see GivenUp).
  std::optional<Turn> Wait(const std::string& host, const std::atomic<bool>& stop);

  // Wait's answer without the wait, for a caller that keeps other work
  // moving meanwhile: a turn when |host| may be sent a request now;
  // otherwise no turn, and |askAgainAtMs| (on the gate's clock) says when it
  // may be, or |givenUp| that it never will.
  struct Try {
    std::optional<Turn> turn;
    int64_t askAgainAtMs = 0;
    bool givenUp = false;
  };
  Try TryTake(const std::string& host);

  // No request goes to |host| for |ms| (at most the rules' maxBackOffMs) from
  // now; a longer back-off already running stays.
  void BackOff(const std::string& host, int64_t ms);

  // No request goes to |host| again until the rules are set anew (the next
  // crawl): it asked for a wait longer than the rules allow. |reason| says
  // so for the user; the first one given stays. Threads waiting for the host
  // are let go.
  void GiveUp(const std::string& host, const std::string& reason);

  // Why |host| was given up; empty while it is not.
  std::string GivenUp(const std::string& host) const;

  // The hosts backing off now, each with the milliseconds left.
  std::vector<std::pair<std::string, int64_t>> BackingOff() const;

 private:
  struct HostState {
    int64_t blockedUntil = 0;   // on the gate's clock
    int64_t nextAllowed = 0;    // the pause after the last request
    std::deque<int64_t> sends;  // the latest request times, for the rate
    int32_t inFlight = 0;
    std::string givenUp;  // why no request goes to the host any more
  };

  void Release(const std::string& host);
  // Takes |host|'s turn when it is ready at |now| and has a slot; else
  // nothing, and *|readyAt| says when to look again. Under mutex_.
  std::optional<Turn> TakeIfReady(const std::string& host, HostState& state, int64_t now,
                                  int64_t* readyAt);
  // When |host| may next send, and whether a slot is free; under mutex_.
  int64_t ReadyAt(const HostState& state) const;

  std::atomic<Clock*> clock_{&RealClock()};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  PolitenessRules rules_;                             // guarded by mutex_
  std::unordered_map<std::string, HostState> hosts_;  // guarded by mutex_
  std::mt19937 random_{std::random_device{}()};       // guarded by mutex_
};

}  // namespace tarvik
