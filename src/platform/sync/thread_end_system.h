// How the system runs a thread's end work when the thread exits without
// RunThreadEndWork. Internal to this folder.
#pragma once

namespace tarvik {

// Asks the system to call RunEndWorkAtExit(|list|) as the calling thread
// exits, where the system can do that safely; null withdraws the request.
void WatchThreadEnd(void* list);

// Runs |list| (registered by WatchThreadEnd) on the exiting thread.
void RunEndWorkAtExit(void* list);

}  // namespace tarvik
