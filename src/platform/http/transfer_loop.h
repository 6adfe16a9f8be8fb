// TransferLoop runs many HTTP transfers at once on the one thread that drives
// it, over one libcurl multi handle and its cache of keep-alive connections.
// A thread that would block in each transfer in turn keeps all of them moving
// and sleeps only while none of them has anything to do.
//
// Threads: Run, Running and HttpComponent::SendOn on the driving thread only;
// Wake from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

typedef void CURLM;

namespace tarvik {

class HttpComponent;
struct HttpTransfer;

class TransferLoop {
 public:
  TransferLoop();
  // Transfers still running end without their |done|; their components must
  // not be used afterwards, except to be destroyed.
  ~TransferLoop();
  TransferLoop(const TransferLoop&) = delete;
  TransferLoop& operator=(const TransferLoop&) = delete;

  // False when libcurl could not give a multi handle: SendOn then fails.
  bool IsValid() const { return multi_ != nullptr; }

  // Waits up to |maxWaitMs| for the network or Wake, moves every transfer
  // on, and runs the |done| of each one that ended, here. A transfer whose
  // component was aborted or whose cancel flag rose ends in the same call.
  // Returns how many transfers still run.
  int32_t Run(int32_t maxWaitMs);

  // The transfers started and not yet ended.
  int32_t Running() const { return static_cast<int32_t>(running_.size()); }

  // Makes the Run that waits now, or else the next one, return at once.
  void Wake();

 private:
  friend class HttpComponent;
  struct Entry;

  // Starts |transfer| of |component|; false when libcurl refused it (the
  // component's Outcome then says so).
  bool Add(HttpComponent& component, std::shared_ptr<HttpTransfer> transfer,
           std::function<void()> done);
  // Takes the transfers that ended or were cancelled out of the loop.
  std::vector<std::unique_ptr<Entry>> TakeEnded();

  CURLM* multi_;
  std::vector<std::unique_ptr<Entry>> running_;  // a few: searched in turn
};

}  // namespace tarvik
