#include "concurrency/native_thread.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

namespace tarvik {
namespace {

constexpr int64_t kWaitAtExitMs = 1000;

// Joins |thread|, waiting until |deadline| (null: no limit). False when the
// thread had not exited by then.
bool JoinBy(pthread_t thread, const std::chrono::steady_clock::time_point* deadline) {
#if defined(__GLIBC__)
  if (deadline != nullptr) {
    // The timed join counts on the real-time clock.
    auto left = std::max(*deadline - std::chrono::steady_clock::now(),
                         std::chrono::steady_clock::duration::zero());
    auto until = std::chrono::system_clock::now() +
                 std::chrono::duration_cast<std::chrono::system_clock::duration>(left);
    auto since = until.time_since_epoch();
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
    timespec limit{};
    limit.tv_sec = static_cast<time_t>(seconds.count());
    limit.tv_nsec = static_cast<long>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    return pthread_timedjoin_np(thread, nullptr, &limit) == 0;
  }
#else
  static_cast<void>(deadline);  // no bounded join here: the thread is waited for
#endif
  return pthread_join(thread, nullptr) == 0;
}

// The threads StartThread made. Threads may end after static destruction has
// begun, so the books are never destroyed.
class Books {
 public:
  static Books& Get() {
    static auto* books = new Books;
    return *books;
  }

  Books() {
    // A program that returns without WaitForStartedThreads still waits a
    // moment for its threads, and joins the last one to end. After a wait
    // that gave up, the program has already been told; it is not repeated.
    std::atexit([] {
      Books& books = Get();
      books.WaitForAll(books.gaveUp_.load() ? 0 : kWaitAtExitMs);
    });
  }

  void Started() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++live_;
  }

  void NotStarted() { Done(); }

  // Called by an ending thread, last: joins the thread that ended before it
  // (which has nothing left but its exit) and leaves itself to be joined.
  void Ending() {
    pthread_t previous{};
    bool joinPrevious = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      joinPrevious = hasEnded_;
      previous = ended_;
      ended_ = pthread_self();
      hasEnded_ = true;
    }
    if (joinPrevious) pthread_join(previous, nullptr);
    Done();
  }

  bool WaitForAll(int64_t timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(mutex_);
    auto none = [this] { return live_ == 0; };
    bool all = true;
    if (timeoutMs < 0) {
      done_.wait(lock, none);
    } else {
      all = done_.wait_until(lock, deadline, none);
    }
    // The last thread to end is joined here; any thread ending later finds
    // nobody to join.
    bool joinLast = hasEnded_;
    pthread_t last = ended_;
    hasEnded_ = false;
    lock.unlock();
    // It may be stuck in its exit work, or in joining one that is: the
    // limit holds for it too, and then it is let go.
    if (joinLast && !JoinBy(last, timeoutMs < 0 ? nullptr : &deadline)) {
      pthread_detach(last);
      all = false;
    }
    if (!all) gaveUp_ = true;
    return all;
  }

 private:
  void Done() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (--live_ == 0) done_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable done_;
  int64_t live_ = 0;       // guarded by mutex_; started and not yet done
  pthread_t ended_{};      // guarded by mutex_; valid while hasEnded_
  bool hasEnded_ = false;  // guarded by mutex_
  std::atomic<bool> gaveUp_{false};
};

void* RunBody(void* argument) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  (*body)();
  body.reset();  // its captures go before the thread counts as done
  Books::Get().Ending();
  return nullptr;
}

}  // namespace

bool StartThread(std::function<void()> body, int64_t stackBytes) {
  std::unique_ptr<std::function<void()>> owned;
  try {
    owned = std::make_unique<std::function<void()>>(std::move(body));
  } catch (const std::bad_alloc&) {
    return false;
  }
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  bool ok = true;
  if (stackBytes > 0) {
    auto bytes = static_cast<size_t>(std::max(stackBytes, kMinThreadStackBytes));
    ok = pthread_attr_setstacksize(&attributes, bytes) == 0;
  }
  Books& books = Books::Get();
  books.Started();  // before the thread runs, so a wait never misses it
  pthread_t thread;
  if (ok) ok = pthread_create(&thread, &attributes, RunBody, owned.get()) == 0;
  pthread_attr_destroy(&attributes);
  if (ok) {
    static_cast<void>(owned.release());  // the thread owns it now
  } else {
    books.NotStarted();
  }
  return ok;
}

bool WaitForStartedThreads(int64_t timeoutMs) { return Books::Get().WaitForAll(timeoutMs); }

}  // namespace tarvik
