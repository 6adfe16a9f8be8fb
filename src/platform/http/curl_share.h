// The process-wide libcurl state every HTTP component uses: the global
// initialisation and one share of DNS answers and TLS sessions. Keep-alive
// connections live in the transfer loop of each thread (see
// http_component_perform.cc), so a component made for a single request still
// reuses the connections of the components before it on its thread, and
// threads never wait for each other's connection bookkeeping.
#pragma once

typedef void CURLSH;
typedef void CURL;

namespace tarvik {

// Initialises libcurl for the process on the first call (thread-safe, once)
// and returns the share. The share lives until the process exits; any
// number of threads may use it at once, each through its own easy handle.
CURLSH* CurlShare();

// Initialises libcurl, and the TLS library under it, on the calling thread;
// call it on the thread that starts the threads making requests, before it
// starts them (later calls cost nothing). Made on a crawl's thread instead,
// the TLS library's per-thread state is that thread's, and the thread's exit
// work can then run after the process's exit has already freed that
// library. False when libcurl cannot start (every request then fails with
// its reason).
bool InitHttpLibrary();

// A libcurl easy handle and whether its cookie engine is on. The engine
// stays on through curl_easy_reset once it has served a transfer, and
// turning it on again would leak libcurl's list of cookie files each time:
// the flag travels with the handle.
struct EasyHandle {
  CURL* curl = nullptr;
  bool cookieEngineOn = false;
};

// An easy handle from the calling thread's idle ones, or a new one (curl is
// nullptr when libcurl cannot make one). Creating a handle per request costs
// as much as a keep-alive request itself, so components borrow them.
EasyHandle AcquireEasyHandle();

// Keeps |handle| for the calling thread's next request with its cookies
// forgotten, or frees it when the thread keeps enough. Its options still
// point at its last transfer: whoever borrows it resets them before a
// transfer (curl_easy_reset).
void ReleaseEasyHandle(EasyHandle handle);

}  // namespace tarvik
