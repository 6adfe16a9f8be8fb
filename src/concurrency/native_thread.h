// Starting threads with a chosen stack reservation, which std::thread cannot
// do, and waiting at the end of the program until every one of them has
// exited. Used by ThreadPool and ThreadObject.
//
// Their owners learn that a thread's work is done from an event the thread
// raises; the thread itself still runs its end work after that (AtThreadEnd:
// the HTTP library's connections and handles) and then the system's exit
// work. The program must not end under it: WaitForStartedThreads is the
// last step before it does.
#pragma once

#include <cstdint>
#include <functional>

namespace tarvik {

// Stacks are never made smaller than this: the thread library and the
// libraries tasks call (HTTP, regex) need room of their own.
inline constexpr int64_t kMinThreadStackBytes = int64_t{256} * 1024;

// Runs |body| on a new thread. |stackBytes| 0 takes the system's default
// stack; any other value is raised to kMinThreadStackBytes when smaller.
// Returns false, without running |body|, when no thread could be made.
// Ended threads are joined by the next one to end (and the last by
// WaitForStartedThreads), so at most one ended thread holds its stack.
// Any thread may call.
bool StartThread(std::function<void()> body, int64_t stackBytes = 0);

// Waits until every thread StartThread made has returned from its body and
// has exited, at most |timeoutMs| ms (negative: no limit). True when none
// is left; false on time-out (threads still running, or stuck in their exit
// work, are left alone). The captures of each body are destroyed before its
// thread counts as done. Not from a thread StartThread made: it would wait
// for itself. A program that ends without it still waits up to a second,
// at exit, for its threads; that covers only what was set up before the
// first thread started (later exit handlers and statics go first).
bool WaitForStartedThreads(int64_t timeoutMs);

}  // namespace tarvik
