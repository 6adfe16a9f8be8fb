#include "platform/http/curl_share.h"

#include <curl/curl.h>

#include <array>
#include <mutex>
#include <vector>

#include "platform/sync/thread_end.h"

namespace tarvik {
namespace {

// One mutex per kind of shared data, so a DNS lookup never waits behind
// connection bookkeeping.
struct ShareLocks {
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes;
};

void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
  static_cast<ShareLocks*>(user)->mutexes[data].lock();
}

void UnlockShare(CURL*, curl_lock_data data, void* user) {
  static_cast<ShareLocks*>(user)->mutexes[data].unlock();
}

CURLSH* MakeShare() {
  curl_global_init(CURL_GLOBAL_ALL);
  // Deliberately never freed: components on other threads may still be
  // finishing while static destructors run at exit.
  static ShareLocks* locks = new ShareLocks;
  CURLSH* share = curl_share_init();
  if (share == nullptr) return nullptr;
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, LockShare);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, UnlockShare);
  curl_share_setopt(share, CURLSHOPT_USERDATA, locks);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  return share;
}

// Idle handles each thread keeps for its next requests; more are freed. A
// handle stays on its thread, and with it the memory libcurl gave it: a
// process-wide pool passed handles between threads, each request locking
// the pool and freeing memory into another thread's heap.
constexpr size_t kMaxIdleHandles = 4;

struct IdleHandles {
  IdleHandles() = default;
  IdleHandles(const IdleHandles&) = delete;
  IdleHandles& operator=(const IdleHandles&) = delete;
  ~IdleHandles() {
    for (EasyHandle handle : handles) curl_easy_cleanup(handle.curl);
  }
  std::vector<EasyHandle> handles;
};

}  // namespace

CURLSH* CurlShare() {
  static CURLSH* share = MakeShare();
  return share;
}

bool InitHttpLibrary() { return CurlShare() != nullptr; }

EasyHandle AcquireEasyHandle() {
  if (CurlShare() == nullptr) return {};
  IdleHandles& idle = ThreadOwn<IdleHandles>();
  if (!idle.handles.empty()) {
    EasyHandle handle = idle.handles.back();
    idle.handles.pop_back();
    return handle;
  }
  return {.curl = curl_easy_init()};
}

void ReleaseEasyHandle(EasyHandle handle) {
  if (handle.curl == nullptr) return;
  // What the next borrower must not inherit: the cookies of this one's
  // conversation. Its options go with the reset every transfer starts with.
  curl_easy_setopt(handle.curl, CURLOPT_COOKIELIST, "ALL");
  IdleHandles& idle = ThreadOwn<IdleHandles>();
  if (idle.handles.size() < kMaxIdleHandles) {
    idle.handles.push_back(handle);
    return;
  }
  curl_easy_cleanup(handle.curl);
}

}  // namespace tarvik
