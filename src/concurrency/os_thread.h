// The system's threads as native_thread.cc needs them: start one with a
// chosen stack, and join or let go of an ended one. A thread counts as ended
// only once its exit work (thread-local destructors) is over. Internal to
// this folder.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tarvik {

// A thread that can be joined or let go of exactly once.
using OsThread = uintptr_t;

// Runs |run|(|argument|) on a new thread with |stackBytes| of stack (0: the
// system's default). False when no thread could be made.
bool OsStartThread(void (*run)(void*), void* argument, size_t stackBytes);

// The calling thread, for another thread to join later.
OsThread OsCurrentThread();

// Waits until |thread| has ended, at most until |deadline| (null: no limit).
// True when it has; the thread is then joined. False on time-out, and the
// thread is still to be joined or let go of.
bool OsJoinThread(OsThread thread, const std::chrono::steady_clock::time_point* deadline);

// Lets go of |thread| without waiting; the system cleans it up when it ends.
void OsDetachThread(OsThread thread);

}  // namespace tarvik
