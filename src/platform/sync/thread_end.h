// Work a thread does as it ends, in place of thread-local objects with
// destructors. MinGW runs those destructors from the thread library's exit
// callback, after the thread's thread-local storage may already be freed
// and while the system's loader lock is held: a destructor then reads freed
// memory, and one that waits for another thread can stall every thread that
// starts or ends. Work registered here runs while the thread is still whole.
#pragma once

#include <utility>

namespace tarvik {

// Registers |work|(|argument|) to run when the calling thread ends: at
// RunThreadEndWork, which every thread StartThread made calls after its
// body. A thread of another maker should call it last too: on Linux its
// work otherwise runs as it exits, on Windows not at all (see
// thread_end_windows.cc). The main thread's work is left to the end of the
// process. Work runs last registered first, once; work registered while end
// work runs runs after it. Never throws but for lack of memory.
void AtThreadEnd(void (*work)(void*), void* argument);

// Runs the calling thread's end work now and forgets it. A thread may go on
// after it: what it registers later runs at its next call, or as it exits.
void RunThreadEndWork();

// The calling thread's own T, made on first use and destroyed as the thread
// ends (see AtThreadEnd). Use it in place of a thread_local T; a T used by
// unrelated callers should be a type of the caller's own.
template <typename T>
T& ThreadOwn() {
  thread_local T* own = nullptr;  // trivially destructible: nothing runs at exit
  if (own == nullptr) {
    own = new T();
    AtThreadEnd([](void* slot) { delete std::exchange(*static_cast<T**>(slot), nullptr); }, &own);
  }
  return *own;
}

}  // namespace tarvik
