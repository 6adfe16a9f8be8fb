// The system's threads on Windows, by their handles. (MinGW's POSIX threads
// deadlock here when one thread joins another while a third starts.) A
// thread's handle is signalled only after its exit work, thread-local
// destructors included, is over.
#include <process.h>
#include <windows.h>

#include <algorithm>

#include "concurrency/os_thread.h"

namespace tarvik {
namespace {

struct Start {
  void (*run)(void*);
  void* argument;
};

unsigned __stdcall RunStart(void* start) {
  Start copy = *static_cast<Start*>(start);
  delete static_cast<Start*>(start);
  copy.run(copy.argument);
  return 0;
}

}  // namespace

bool OsStartThread(void (*run)(void*), void* argument, size_t stackBytes) {
  auto* start = new Start{run, argument};
  uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stackBytes), RunStart, start,
                                    STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (handle == 0) {
    delete start;
    return false;
  }
  // The thread is joined through the handle it takes of itself.
  CloseHandle(reinterpret_cast<HANDLE>(handle));  // NOLINT(performance-no-int-to-ptr)
  return true;
}

OsThread OsCurrentThread() {
  HANDLE self = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, SYNCHRONIZE,
                  FALSE, 0);
  return reinterpret_cast<OsThread>(self);
}

bool OsJoinThread(OsThread thread, const std::chrono::steady_clock::time_point* deadline) {
  auto handle = reinterpret_cast<HANDLE>(thread);  // NOLINT(performance-no-int-to-ptr)
  DWORD wait = INFINITE;
  if (deadline != nullptr) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *deadline - std::chrono::steady_clock::now());
    wait = static_cast<DWORD>(std::clamp<int64_t>(left.count(), 0, INFINITE - 1));
  }
  if (WaitForSingleObject(handle, wait) != WAIT_OBJECT_0) return false;
  CloseHandle(handle);
  return true;
}

void OsDetachThread(OsThread thread) {
  CloseHandle(reinterpret_cast<HANDLE>(thread));  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace tarvik
