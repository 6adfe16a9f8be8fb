// A thread's end work at its exit, through a thread-specific key's
// destructor (the main thread never runs those).
#include <pthread.h>

#include "platform/sync/thread_end_system.h"

namespace tarvik {
namespace {

pthread_key_t EndKey() {
  static const pthread_key_t key = [] {
    pthread_key_t made{};
    pthread_key_create(&made, RunEndWorkAtExit);
    return made;
  }();
  return key;
}

}  // namespace

void WatchThreadEnd(void* list) { pthread_setspecific(EndKey(), list); }

}  // namespace tarvik
