// Stop signals on Linux: SIGINT, SIGTERM, SIGHUP, SIGQUIT; SIGPIPE ignored.
#include "platform/sync/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

namespace tarvik {
namespace {

std::atomic<int> firstSignal{0};

void OnStopSignal(int signal) {
  int none = 0;
  // The first request is the caller's to carry out; a second ends at once.
  if (!firstSignal.compare_exchange_strong(none, signal)) _exit(StopStatus(signal));
}

}  // namespace

void InstallStopSignals() {
  struct sigaction action = {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(signal, &action, nullptr);
  // "tarvik ... | head -1": the reader going away must not kill the crawl.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

int StopSignal() { return firstSignal.load(); }

}  // namespace tarvik
