// Stop signals on Windows: the console's control events. Ctrl-C and
// Ctrl-Break count as SIGINT, a closed console window, logoff and shutdown as
// SIGTERM. For the last three the system ends the process as soon as the
// handler returns, so the handler waits there while the run stops cleanly
// (the system allows a few seconds).
#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "platform/sync/stop_signals.h"

namespace tarvik {
namespace {

std::atomic<int> firstSignal{0};

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const bool closing =
      event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  const int signal = closing ? SIGTERM : SIGINT;
  int none = 0;
  // The first request is the caller's to carry out; a second ends at once.
  if (!firstSignal.compare_exchange_strong(none, signal)) std::_Exit(StopStatus(signal));
  if (closing) Sleep(INFINITE);  // the process ends when the run has stopped
  return TRUE;
}

}  // namespace

void InstallStopSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int StopSignal() { return firstSignal.load(); }

}  // namespace tarvik
