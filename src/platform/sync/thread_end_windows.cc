// Windows runs no end work of its own as a thread exits. The system's hooks
// for that (thread-local storage callbacks, fiber-local slot callbacks) run
// under locks the system also takes to start threads and to allocate
// memory: freeing the HTTP library's handles there stalled other threads
// for good. Every thread the program makes calls RunThreadEndWork as its
// last step instead; a thread that does not keeps its end work (and the
// memory and connections behind it) until the process ends.
#include "platform/sync/thread_end_system.h"

namespace tarvik {

void WatchThreadEnd(void* list) { static_cast<void>(list); }

}  // namespace tarvik
