// StopWait: waits on the main thread for the user to stop the demo site
// served in the foreground (Ctrl-C or a termination request on Linux, the
// console's control events on Windows).
#pragma once

#include <csignal>

namespace tarvik {

class StopWait {
 public:
  // Starts catching the requests. On Linux it blocks SIGINT and SIGTERM in
  // the calling thread and so in every thread started after it: construct
  // it before the site starts its threads.
  StopWait();
  ~StopWait();
  StopWait(const StopWait&) = delete;
  StopWait& operator=(const StopWait&) = delete;

  // Returns once a request to stop has come (at once when one came before).
  void Wait();

 private:
#if !defined(_WIN32)
  sigset_t stopSignals_{};
  sigset_t previous_{};
#endif
};

}  // namespace tarvik
