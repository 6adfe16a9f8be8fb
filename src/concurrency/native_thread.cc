#include "concurrency/native_thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include "concurrency/os_thread.h"
#include "platform/sync/thread_end.h"

namespace tarvik {
namespace {

constexpr int64_t kWaitAtExitMs = 1000;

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
    OsThread self = OsCurrentThread();
    OsThread previous{};
    bool joinPrevious = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      joinPrevious = hasEnded_;
      previous = ended_;
      ended_ = self;
      hasEnded_ = true;
    }
    if (joinPrevious) OsJoinThread(previous, nullptr);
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
    OsThread last = ended_;
    hasEnded_ = false;
    lock.unlock();
    // It may be stuck in its exit work, or in joining one that is: the
    // limit holds for it too, and then it is let go.
    if (joinLast && !OsJoinThread(last, timeoutMs < 0 ? nullptr : &deadline)) {
      OsDetachThread(last);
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
  OsThread ended_{};       // guarded by mutex_; valid while hasEnded_
  bool hasEnded_ = false;  // guarded by mutex_
  std::atomic<bool> gaveUp_{false};
};

void RunBody(void* argument) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
  (*body)();
  body.reset();  // its captures go before the thread counts as done
  RunThreadEndWork();
  Books::Get().Ending();
}

}  // namespace

bool StartThread(std::function<void()> body, int64_t stackBytes) {
  std::unique_ptr<std::function<void()>> owned;
  try {
    owned = std::make_unique<std::function<void()>>(std::move(body));
  } catch (const std::bad_alloc&) {
    return false;
  }
  size_t bytes = 0;
  if (stackBytes > 0) bytes = static_cast<size_t>(std::max(stackBytes, kMinThreadStackBytes));
  Books& books = Books::Get();
  books.Started();  // before the thread runs, so a wait never misses it
  bool ok = OsStartThread(RunBody, owned.get(), bytes);
  if (ok) {
    static_cast<void>(owned.release());  // the thread owns it now
  } else {
    books.NotStarted();
  }
  return ok;
}

bool WaitForStartedThreads(int64_t timeoutMs) { return Books::Get().WaitForAll(timeoutMs); }

}  // namespace tarvik
