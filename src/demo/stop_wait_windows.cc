// StopWait on Windows: the console's control events, as a headless crawl
// takes them.
#include <windows.h>

#include "demo/stop_wait.h"
#include "platform/sync/stop_signals.h"

namespace tarvik {

StopWait::StopWait() { InstallStopSignals(); }

StopWait::~StopWait() = default;

void StopWait::Wait() {
  while (StopSignal() == 0) Sleep(50);
}

}  // namespace tarvik
