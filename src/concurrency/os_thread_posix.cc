// The system's threads on Linux: POSIX threads.
#include <pthread.h>
#include <time.h>

#include <algorithm>

#include "concurrency/os_thread.h"

namespace tarvik {
namespace {

// Carries both values through the single pointer pthread_create passes on. It lives on the heap
// because the starter may return before the new thread reads it.
struct Start {
  void (*run)(void*);
  void* argument;
};

void* RunStart(void* start) {
  // Copied and freed before the call, so the block is not held for as long as the thread runs.
  Start copy = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  copy.run(copy.argument);
  return nullptr;
}

}  // namespace

bool OsStartThread(void (*run)(void*), void* argument, size_t stackBytes) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool ok = stackBytes == 0 || pthread_attr_setstacksize(&attributes, stackBytes) == 0;
  auto* start = new Start{run, argument};
  pthread_t thread;
  if (ok) ok = pthread_create(&thread, &attributes, RunStart, start) == 0;
  pthread_attr_destroy(&attributes);
  // Once pthread_create succeeds the new thread owns |start| and may already have freed it; only a
  // failed start leaves it to be deleted here.
  if (!ok) delete start;
  // Joined by whoever OsCurrentThread hands it to, never through this id.
  return ok;
}

OsThread OsCurrentThread() { return static_cast<OsThread>(pthread_self()); }

bool OsJoinThread(OsThread thread, const std::chrono::steady_clock::time_point* deadline) {
  auto id = static_cast<pthread_t>(thread);
#if defined(__GLIBC__)
  if (deadline != nullptr) {
    // The timed join counts on the real-time clock.
    auto left = std::max(*deadline - std::chrono::steady_clock::now(),
                         std::chrono::steady_clock::duration::zero());
    // A deadline already past gives a wait of zero, which still joins a thread that has ended.
    // With 1500 ms left at 10.7 s on the real-time clock, |until| is 12.2 s: tv_sec 12, tv_nsec
    // 200000000.
    auto until = std::chrono::system_clock::now() +
                 std::chrono::duration_cast<std::chrono::system_clock::duration>(left);
    auto since = until.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(seconds.count());
    limit.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return pthread_timedjoin_np(id, nullptr, &limit) == 0;
  }
#else
  static_cast<void>(deadline);  // no bounded join here: the thread is waited for
#endif
  return pthread_join(id, nullptr) == 0;
}

void OsDetachThread(OsThread thread) { pthread_detach(static_cast<pthread_t>(thread)); }

}  // namespace tarvik
