#include "crawler/retry.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "crawler/active_task.h"
#include "crawler/crawl_globals.h"
#include "platform/http/retry_after.h"

namespace tarvik {
namespace {

constexpr int32_t kSliceMs = 20;
constexpr int32_t kIgnoreAllCertificateErrors = 0x3300;

int64_t GrowingDelayMs(int failed) {
  CrawlGlobals& g = Globals();
  int64_t base = int64_t{g.limits.retryDelayMs} << std::clamp(failed - 1, 0, 20);
  base = std::min<int64_t>(base, g.gate.Rules().maxBackOffMs);
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_real_distribution<double> jitter(0.75, 1.25);
  return static_cast<int64_t>(static_cast<double>(base) * jitter(random));
}

}  // namespace

int Attempts() { return Globals().network.attempts; }

int RunAttempts(std::string_view url, std::atomic<int32_t>* busy,
                const std::function<AttemptResult(int attempt)>& attempt) {
  CrawlGlobals& g = Globals();
  const std::string host = GateHost(url);
  const int maxAttempts = Attempts();
  int made = 0;
  for (int n = 1; n <= maxAttempts; ++n) {
    // The host's turn: its rate, its back-off; nothing is sent after Stop.
    // Waiting for it is not working: |busy| counts only the request itself.
    std::optional<HostGate::Turn> turn = g.gate.Wait(host, *g.stopFlag);
    if (!turn) break;
    AttemptResult result;
    {
      std::optional<ActiveTask> active;
      if (busy != nullptr) active.emplace(*busy);
      made = n;
      result = attempt(n);
    }
    turn.reset();
    if (result.ok || !result.retry || n == maxAttempts) break;
    if (!PauseAfterFailure(n, host, result.outcome, result.retryAfter)) break;
  }
  return made;
}

bool StopRequested() { return Globals().stopFlag->load(); }

bool PauseAfterFailure(int failed, const std::string& host, const TransferOutcome& outcome,
                       std::string_view retryAfter) {
  CrawlGlobals& g = Globals();
  if (outcome.status == 429 || outcome.status == 503) {
    // The site asked everyone to wait: the gate holds every thread off it.
    std::optional<int64_t> asked = RetryAfterMs(retryAfter);
    g.gate.BackOff(host, asked ? *asked : GrowingDelayMs(failed));
    return !StopRequested();
  }
  int64_t ms = GrowingDelayMs(failed);
  for (int64_t waited = 0; waited < ms; waited += kSliceMs) {
    if (StopRequested()) return false;
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<int64_t>(kSliceMs, ms - waited)));
  }
  return !StopRequested();
}

void ApplyNetwork(HttpComponent& component, const CrawlNetwork& network) {
  if (network.proxy.empty()) {
    component.SetProxy(HttpComponent::kProxyEnvironment);
  } else {
    component.SetProxy(HttpComponent::kProxyNamed, network.proxy);
  }
  component.Option(HttpComponent::kOptionIgnoreCertErrors,
                   int32_t{network.verifyTls ? 0 : kIgnoreAllCertificateErrors});
  if (!network.cookie.empty()) component.SetRequestHeader("Cookie", network.cookie);
}

}  // namespace tarvik
