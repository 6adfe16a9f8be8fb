// What one transfer of HttpComponent needs, copied from the component when
// Send runs so that an asynchronous transfer never reads the component's
// fields. Private to the component's implementation files.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "platform/http/http_component.h"

namespace tarvik {

struct HttpTransfer {
  std::string method;
  std::string url;
  std::optional<std::string> body;
  std::vector<std::pair<std::string, std::optional<std::string>>> headers;
  int32_t connectMs = 0, sendMs = 0, receiveMs = 0;
  int32_t proxySetting = HttpComponent::kProxyDirect;
  std::string proxyServer, proxyBypass;
  std::string serverUser, serverPassword, proxyUser, proxyPassword;
  std::string clientCertificate;
  std::string userAgent;
  int32_t ignoreCertFlags = 0;
  bool followRedirects = true;
  // Redirects followed by the component itself, not libcurl: the bodies of
  // the redirect answers are dropped.
  bool manualRedirects = false;
  std::vector<std::string> routes;
  std::shared_ptr<std::atomic<bool>> abort;
  std::shared_ptr<const std::atomic<bool>> cancel;  // may be null
  TransferLimits limits;
  BodySink sink;  // may be empty: the body is kept in |response|

  // Abort or the cancel flag.
  bool Cancelled() const { return abort->load() || (cancel && cancel->load()); }

  // Progress bookkeeping, used on the transferring thread only.
  bool connected = false;
  std::chrono::steady_clock::time_point lastProgress = std::chrono::steady_clock::now();
  curl_off_t lastDown = -1, lastUp = -1;
  bool headersEnded = false;
  bool stalled = false;
  bool bodyTooLarge = false;
  bool sinkFailed = false;
  int64_t bodyBytes = 0;
  HttpResponseData response;

  // Forgets the bookkeeping of the last attempt, before the next hop.
  void ResetProgress() {
    connected = false;
    lastProgress = std::chrono::steady_clock::now();
    lastDown = lastUp = -1;
    headersEnded = stalled = bodyTooLarge = sinkFailed = false;
    bodyBytes = 0;
    response = {};
  }
};

// Connections a connection cache keeps: libcurl's default would close a
// connection after every request to a site with more hosts than that.
inline constexpr long kMaxCachedConnections = 256;

// A multi handle whose connection cache keeps kMaxCachedConnections:
// unless told otherwise libcurl trims it to 4 per easy handle it holds.
// Null when libcurl cannot make one.
inline CURLM* NewMultiHandle() {
  CURLM* multi = curl_multi_init();
  if (multi != nullptr) curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMaxCachedConnections);
  return multi;
}

struct CurlSlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlSlist = std::unique_ptr<curl_slist, CurlSlistDeleter>;

// What the easy handle points at while one hop of a transfer runs, and what
// the hop's end must put back: it lives from Prepare to Finish.
struct PreparedTransfer {
  char errorText[CURL_ERROR_SIZE] = {};
  CurlSlist routes, serverHeaders, proxyHeaders;
  // The handle's own cookies, set aside while a caller's Cookie header
  // stands in for them.
  std::vector<std::string> setAside;
  bool callerCookie = false;
  bool namedProxy = false;
};

// The statuses whose Location the component follows.
inline bool IsRedirectStatus(int32_t status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace tarvik
