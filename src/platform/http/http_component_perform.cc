// The libcurl side of HttpComponent: one transfer, its callbacks and the
// rules that decide when a transfer counts as complete.
#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/http/curl_share.h"
#include "platform/http/http_component.h"
#include "platform/http/http_transfer.h"
#include "platform/sync/thread_end.h"

namespace tarvik {
namespace {

using Clock = std::chrono::steady_clock;

// How long the transfer loop waits for the network before it looks at the
// abort and cancel flags again.
constexpr int kPollMs = 50;
// Redirects the component follows on its own before giving up.
constexpr long kMaxAutoRedirects = 10;
// libcurl's receive buffer: a picture arrives in a few large pieces, each one
// read and one write to its file, instead of many of 16 KiB.
constexpr long kReceiveBufferBytes = long{64} * 1024;
// Largest body a Content-Length may make us reserve up front.
constexpr size_t kMaxReserveBytes = size_t{16} << 20;

void Append(CurlSlist& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown != nullptr) {
    (void)list.release();
    list.reset(grown);
  }
}

bool NameIs(std::string_view name, std::string_view expected) {
  if (name.size() != expected.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char a = name[i], b = expected[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

std::string Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return std::string(text.substr(begin, end - begin + 1));
}

// One header line of the response as libcurl hands it over. A status line
// starts a new response (a redirect hop, an interim 1xx), so only the final
// response's headers remain.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  auto& response = transfer->response;
  size_t length = size * count;
  std::string line(data, length);
  // Stray CR or LF inside a line would break the CR LF line structure the
  // header text promises.
  std::erase(line, '\r');
  std::erase(line, '\n');
  if (line.starts_with("HTTP/")) {
    response = {};
    transfer->headersEnded = false;
    size_t space = line.find(' ');
    if (space != std::string::npos) {
      response.status = std::atoi(line.c_str() + space + 1);
      size_t textStart = line.find(' ', space + 1);
      if (textStart != std::string::npos) response.statusText = Trim(line.substr(textStart + 1));
    }
  } else if (line.empty()) {
    transfer->headersEnded = true;
  } else if (line[0] == ' ' || line[0] == '\t') {
    if (!response.headers.empty()) {
      std::string& value = response.headers.back().second;
      value += ' ';
      value += Trim(line);
    }
  } else if (size_t colon = line.find(':'); colon != std::string::npos && colon > 0) {
    response.headers.emplace_back(Trim(line.substr(0, colon)), Trim(line.substr(colon + 1)));
    if (!transfer->sink && NameIs(response.headers.back().first, "Content-Length")) {
      size_t length = std::strtoull(response.headers.back().second.c_str(), nullptr, 10);
      response.body.reserve(std::min(length, kMaxReserveBytes));
    }
  }
  return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  size_t length = size * count;
  // A redirect's own body is nobody's business, least of all the sink's.
  if (transfer->manualRedirects && IsRedirectStatus(transfer->response.status)) return length;
  transfer->bodyBytes += static_cast<int64_t>(length);
  if (transfer->bodyBytes > transfer->limits.maxBodyBytes) {
    transfer->bodyTooLarge = true;
    return 0;
  }
  if (transfer->sink) {
    if (transfer->sink(std::string_view(data, length))) return length;
    transfer->sinkFailed = true;
    return 0;
  }
  transfer->response.body.append(data, length);
  return length;
}

int OnConnected(void* user, char*, char*, int, int) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  transfer->connected = true;
  transfer->lastProgress = Clock::now();
  return CURL_PREREQFUNC_OK;
}

// Ends the transfer on Abort, and when no byte moved for longer than the
// send (while uploading) or receive time-out. A transfer that keeps moving
// may take as long as it needs.
int OnProgress(void* user, curl_off_t, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  if (transfer->Cancelled()) return 1;
  if (!transfer->connected) return 0;  // the connect time-out covers set-up
  auto now = Clock::now();
  if (downNow != transfer->lastDown || upNow != transfer->lastUp) {
    transfer->lastDown = downNow;
    transfer->lastUp = upNow;
    transfer->lastProgress = now;
    return 0;
  }
  int32_t limit = (upTotal > 0 && upNow < upTotal) ? transfer->sendMs : transfer->receiveMs;
  if (limit > 0 && now - transfer->lastProgress >= std::chrono::milliseconds(limit)) {
    transfer->stalled = true;
    return 1;
  }
  return 0;
}

// The cookies the handle's engine holds, as Netscape-format lines.
std::vector<std::string> CookieLines(CURL* curl) {
  std::vector<std::string> lines;
  curl_slist* list = nullptr;
  if (curl_easy_getinfo(curl, CURLINFO_COOKIELIST, &list) != CURLE_OK) return lines;
  for (curl_slist* item = list; item != nullptr; item = item->next) lines.emplace_back(item->data);
  curl_slist_free_all(list);
  return lines;
}

struct ThreadMultiHandle {
  ThreadMultiHandle() : multi(NewMultiHandle()) {}
  ThreadMultiHandle(const ThreadMultiHandle&) = delete;
  ThreadMultiHandle& operator=(const ThreadMultiHandle&) = delete;
  ~ThreadMultiHandle() { curl_multi_cleanup(multi); }
  CURLM* multi;
};

// One multi handle per thread that runs transfers: its loop wakes every
// kPollMs to see the flags, so an abort needs no data to arrive. It keeps the
// thread's keep-alive connections: a cache shared by all threads made every
// thread wait on one lock several times a request.
CURLM* ThreadMulti() { return ThreadOwn<ThreadMultiHandle>().multi; }

// Runs the transfer of |curl| to its end or until |transfer| is cancelled.
CURLcode RunTransfer(CURL* curl, HttpTransfer& transfer) {
  CURLM* multi = ThreadMulti();
  if (multi == nullptr || curl_multi_add_handle(multi, curl) != CURLM_OK) {
    return curl_easy_perform(curl);
  }
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running == 0) {
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) result = message->data.result;
      }
      break;
    }
    if (transfer.Cancelled()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }
  curl_multi_remove_handle(multi, curl);
  return result;
}

TransferCode CodeOf(CURLcode result) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      return TransferCode::kTimedOut;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return TransferCode::kRefusedUrl;
    case CURLE_FILESIZE_EXCEEDED:
      return TransferCode::kTooLarge;
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_BAD_CONTENT_ENCODING:
      return TransferCode::kUnusable;
    default:
      return TransferCode::kTransportError;
  }
}

}  // namespace

HttpResponseData HttpComponent::Perform(HttpTransfer& transfer, TransferOutcome& outcome) {
  // libcurl turns a POST answered 301, 302 or 303 into a GET but keeps the
  // caller's Content-Type on it; a request with a body follows its redirects
  // here instead. 307 and 308 repeat the request as it was.
  if (!transfer.body || !transfer.followRedirects) return PerformOnce(transfer, outcome);
  transfer.followRedirects = false;
  transfer.manualRedirects = true;
  for (long hop = 0;; ++hop) {
    HttpResponseData response = PerformOnce(transfer, outcome);
    if (!outcome.Completed() || !IsRedirectStatus(response.status) || hop >= kMaxAutoRedirects) {
      return response;
    }
    char* next = nullptr;
    curl_easy_getinfo(curl_, CURLINFO_REDIRECT_URL, &next);
    if (next == nullptr || *next == '\0') return response;
    transfer.url = next;
    if (response.status != 307 && response.status != 308) {
      if (transfer.method != "HEAD") transfer.method = "GET";
      transfer.body.reset();
      std::erase_if(transfer.headers, [](const auto& header) {
        return NameIs(header.first, "Content-Type") || NameIs(header.first, "Content-Length");
      });
    }
    transfer.ResetProgress();
  }
}

HttpResponseData HttpComponent::PerformOnce(HttpTransfer& transfer, TransferOutcome& outcome) {
  PreparedTransfer prepared;
  Prepare(transfer, prepared);
  CURLcode result = RunTransfer(curl_, transfer);
  return Finish(transfer, prepared, result, outcome);
}

void HttpComponent::Prepare(HttpTransfer& transfer, PreparedTransfer& prepared) {
  CURL* curl = curl_;
  curl_easy_reset(curl);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, prepared.errorText);
  curl_easy_setopt(curl, CURLOPT_SHARE, CurlShare());
  curl_easy_setopt(curl, CURLOPT_URL, transfer.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // HTTP/1.1 keeps header names in the letter case the server wrote.
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, transfer.followRedirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxAutoRedirects);
  curl_easy_setopt(curl, CURLOPT_MAXCONNECTS, kMaxCachedConnections);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(transfer.connectMs));
  const TransferLimits& limits = transfer.limits;
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(limits.totalMs, 0)));
  if (limits.lowSpeedBytesPerSecond > 0 && limits.lowSpeedSeconds > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT,
                     static_cast<long>(limits.lowSpeedBytesPerSecond));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedSeconds));
  }
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBodyBytes));
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnConnected);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, transfer.userAgent.c_str());
  // The handle keeps cookies of its own between its requests and across the
  // redirects it follows, unless the caller sends a Cookie header itself.
  if (!cookieEngineOn_) {
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");
    cookieEngineOn_ = true;
  }

  // Proxy: "" turns off the environment's proxy variables too; left unset,
  // libcurl reads them.
  const bool named = transfer.proxySetting == HttpComponent::kProxyNamed;
  prepared.namedProxy = named;
  if (transfer.proxySetting != HttpComponent::kProxyEnvironment) {
    curl_easy_setopt(curl, CURLOPT_PROXY, named ? transfer.proxyServer.c_str() : "");
  }
  if (named && !transfer.proxyBypass.empty()) {
    curl_easy_setopt(curl, CURLOPT_NOPROXY, transfer.proxyBypass.c_str());
  }
  if (named && !transfer.proxyUser.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, transfer.proxyUser.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, transfer.proxyPassword.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
  }
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  if (!transfer.serverUser.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, transfer.serverUser.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, transfer.serverPassword.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_ANY);
  }

  // Certificate errors the caller chose to ignore.
  int32_t flags = transfer.ignoreCertFlags;
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, (flags & 0x2300) ? 0L : 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, (flags & 0x1000) ? 0L : 2L);
  if (!transfer.clientCertificate.empty()) {
    curl_easy_setopt(curl, CURLOPT_SSLCERT, transfer.clientCertificate.c_str());
  }

  for (const std::string& route : transfer.routes) Append(prepared.routes, route);
  curl_easy_setopt(curl, CURLOPT_CONNECT_TO, prepared.routes.get());

  // Request headers. An empty value keeps that header off the wire; libcurl's
  // own Accept, Content-Type and Expect go out only when the caller set them.
  CurlSlist& serverHeaders = prepared.serverHeaders;
  CurlSlist& proxyHeaders = prepared.proxyHeaders;
  bool tunnel = named && transfer.url.size() >= 8 && NameIs(transfer.url.substr(0, 8), "https://");
  bool& callerCookie = prepared.callerCookie;
  bool seenAccept = false, seenContentType = false, seenExpect = false, seenEncoding = false;
  for (const auto& [name, value] : transfer.headers) {
    if (!value) continue;
    seenAccept |= NameIs(name, "Accept");
    seenContentType |= NameIs(name, "Content-Type");
    seenExpect |= NameIs(name, "Expect");
    seenEncoding |= NameIs(name, "Accept-Encoding");
    callerCookie |= NameIs(name, "Cookie");
    std::string line = value->empty() ? name + ":" : name + ": " + *value;
    // Through a tunnel the proxy's headers go to the proxy alone.
    bool forProxy = tunnel && name.size() > 6 && NameIs(name.substr(0, 6), "Proxy-");
    Append(forProxy ? proxyHeaders : serverHeaders, line);
  }
  if (!seenAccept) Append(serverHeaders, "Accept:");
  if (!seenContentType) Append(serverHeaders, "Content-Type:");
  if (!seenExpect) Append(serverHeaders, "Expect:");
  // Whatever the request asked for, a compressed answer (gzip, deflate) is
  // decoded on its way in, and the body cap counts the decoded bytes; none
  // is asked for unless the caller says so.
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  if (!seenEncoding) Append(serverHeaders, "Accept-Encoding:");
  curl_easy_setopt(curl, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, serverHeaders.get());
  curl_easy_setopt(curl, CURLOPT_PROXYHEADER, proxyHeaders.get());
  // A Cookie header of the caller's replaces the engine's cookies for this
  // exchange only: they are set aside and come back afterwards.
  if (callerCookie) {
    prepared.setAside = CookieLines(curl);
    curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
  }

  const std::string& method = transfer.method;
  if (transfer.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(transfer.body->size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, transfer.body->data());
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (method == "POST") {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, "");
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
}

HttpResponseData HttpComponent::Finish(HttpTransfer& transfer, PreparedTransfer& prepared,
                                       int curlResult, TransferOutcome& outcome) {
  CURL* curl = curl_;
  const auto result = static_cast<CURLcode>(curlResult);
  if (prepared.callerCookie) {
    std::vector<std::string> fresh = CookieLines(curl);  // set by this exchange
    curl_easy_setopt(curl, CURLOPT_COOKIELIST, "ALL");
    // Older first, so a cookie this exchange renewed keeps its new value.
    for (const std::string& line : prepared.setAside)
      curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str());
    for (const std::string& line : fresh) curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str());
  }
  // The handle must not point at this frame's lists and buffers afterwards.
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
  // libcurl takes a connection closed inside the header block as the end of
  // a response; without the blank line that ends it the response is cut.
  if (result == CURLE_OK && transfer.headersEnded) {
    outcome = {TransferCode::kCompleted, transfer.response.status, {}};
    return std::move(transfer.response);
  }

  if (transfer.Cancelled()) {
    outcome = {TransferCode::kAborted, 0, "the request was aborted"};
  } else if (transfer.stalled) {
    outcome = {TransferCode::kTimedOut, 0, "the transfer stalled beyond its time-out"};
  } else if (transfer.bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    outcome = {TransferCode::kTooLarge, 0,
               "the response body is larger than " + std::to_string(transfer.limits.maxBodyBytes) +
                   " bytes"};
  } else if (transfer.sinkFailed) {
    outcome = {TransferCode::kWriteFailed, 0, "the body could not be stored"};
  } else if (result == CURLE_OK) {
    outcome = {TransferCode::kTransportError, 0,
               "the connection closed inside the response headers"};
  } else if (result == CURLE_OUT_OF_MEMORY && !transfer.headersEnded) {
    // libcurl refuses a header line past its limit in these words; the
    // answer will be no smaller next time.
    outcome = {TransferCode::kUnusable, 0,
               "the response headers are larger than libcurl accepts (" +
                   std::to_string(CURL_MAX_HTTP_HEADER / 1024) + " KiB a line)"};
  } else {
    std::string text = curl_easy_strerror(result);
    if (prepared.errorText[0] != '\0') text += std::string(": ") + prepared.errorText;
    // Whose address it was: libcurl names the proxy's like any server's.
    if (prepared.namedProxy) text += " (through the proxy)";
    outcome = {CodeOf(result), 0, std::move(text)};
  }
  return {};
}

}  // namespace tarvik
