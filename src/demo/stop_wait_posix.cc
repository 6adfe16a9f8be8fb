// StopWait on Linux: SIGINT and SIGTERM taken with sigwait.
#include <pthread.h>

#include "demo/stop_wait.h"

namespace tarvik {

StopWait::StopWait() {
  sigemptyset(&stopSignals_);
  sigaddset(&stopSignals_, SIGINT);
  sigaddset(&stopSignals_, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals_, &previous_);
}

StopWait::~StopWait() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }

void StopWait::Wait() {
  int signal = 0;
  sigwait(&stopSignals_, &signal);
}

}  // namespace tarvik
