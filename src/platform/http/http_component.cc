/*
 * Turns a request described call by call into an HttpTransfer, runs it, and keeps the response for
 * the getters. Open checks and stores the method and URL, BeginSend copies them with the current
 * settings into a transfer, and Send performs it on the calling thread or on a worker, while
 * SendOn hands it to a transfer loop. Starting anew first aborts and joins the previous worker, so
 * one component has at most one worker. The response, the outcome and the running flag are shared
 * with that worker under mutex_. Failures leave their text in a per-thread slot that LastHttpError
 * reads.
 */
#include "platform/http/http_component.h"

#include <curl/curl.h>

#include <chrono>

#include "platform/encoding/encoding.h"
#include "platform/http/curl_share.h"
#include "platform/http/default_headers.h"
#include "platform/http/host_routing.h"
#include "platform/http/http_transfer.h"
#include "platform/http/transfer_loop.h"
#include "platform/sync/thread_end.h"

namespace tarvik {
namespace {

// A thread's last error (see LastHttpError).
struct LastError {
  std::string text;
};

// Works without the locale and leaves bytes of 0x80 and above alone, so GBK bytes are never
// altered.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// RFC 9110 token characters, the only ones allowed in methods and names.
bool IsToken(std::string_view text) {
  if (text.empty()) return false;
  for (unsigned char c : text) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool HasLineBreak(std::string_view text) {
  // The length is given because the set itself contains a NUL, which would otherwise end the
  // literal early.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// The URL as it goes on the wire: bytes of 0x80 and above and spaces become
// %XX of the byte. Empty when the URL is not usable.
std::string WireUrl(std::string_view url) {
  if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) return {};
  size_t hostStart = url.find("//") + 2;
  if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' ||
      url[hostStart] == '#') {
    return {};
  }
  for (unsigned char c : url) {
    // CR and LF are among these bytes; let through, they could end the request line early and add
    // lines to the request.
    if (c < 0x20 || c == 0x7F) return {};
  }
  // Each byte of 0x80 and above is escaped as itself: a site that writes
  // GBK links recognises only its own escapes.
  std::string wire;
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : url) {
    // Byte 0xD6 becomes "%D6": the high half 13 gives "D", the low half 6 gives "6". A "%" passes
    // unchanged, so escapes already in the URL are not escaped twice.
    if (c >= 0x80 || c == ' ') {
      wire += '%';
      wire += kHex[c >> 4];
      wire += kHex[c & 15];
    } else {
      wire += static_cast<char>(c);
    }
  }
  return wire;
}

// Methods servers know, sent in capitals whatever case the caller used.
std::string WireMethod(std::string_view method) {
  static constexpr std::string_view kKnown[] = {"GET",    "POST",  "HEAD",    "PUT",  "OPTIONS",
                                                "DELETE", "TRACE", "CONNECT", "PATCH"};
  for (std::string_view known : kKnown) {
    if (EqualsIgnoreCase(method, known)) return std::string(known);
  }
  // A method outside the table keeps the caller's spelling, since method names are case-sensitive.
  return std::string(method);
}

// Lower-cased charset name from a Content-Type value, or empty when there is none. For example,
// text/html; Charset="GB2312"; a=b is cut at the semicolon and loses its quotes, giving gb2312.
std::string CharsetOf(std::string_view contentType) {
  std::string lower;
  for (char c : contentType) lower += LowerAscii(c);
  size_t at = lower.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = lower.substr(at + 8);
  size_t end = charset.find_first_of("; \t");
  if (end != std::string::npos) charset.resize(end);
  std::erase(charset, '"');
  std::erase(charset, '\'');
  return charset;
}

}  // namespace

// Another thread's failure is not seen here; that of an asynchronous send reaches the caller
// through WaitForResponse.
std::string LastHttpError() { return ThreadOwn<LastError>().text; }

HttpComponent::HttpComponent() {
  EasyHandle handle = AcquireEasyHandle();
  curl_ = handle.curl;
  cookieEngineOn_ = handle.cookieEngineOn;
  // The object still exists without a handle; Open and the sends then return false.
  if (curl_ == nullptr) Fail("no HTTP handle could be created");
  options_[kOptionUserAgent] = std::string(kDefaultUserAgent);
  options_[kOptionIgnoreCertErrors] = int32_t{0};
  options_[kOptionEnableRedirects] = int32_t{1};
}

// The worker uses this object and its handle, so it must have ended before the handle goes back to
// the idle ones, where another component may borrow it. The cookie flag goes back with it, because
// the engine's state belongs to the handle.
HttpComponent::~HttpComponent() {
  Abort();
  JoinTransfer();
  ReleaseEasyHandle({.curl = curl_, .cookieEngineOn = cookieEngineOn_});
}

// Returns false so that a caller can record the reason and leave in one statement.
bool HttpComponent::Fail(std::string message) {
  ThreadOwn<LastError>().text = std::move(message);
  return false;
}

// Copies the settings by value, so changes made after a send has begun apply to the next one. An
// option holding another type than expected leaves the transfer's own default in place.
void HttpComponent::CopySettings(HttpTransfer& transfer) {
  transfer.proxySetting = proxySetting_;
  transfer.proxyServer = proxyServer_;
  transfer.proxyBypass = proxyBypass_;
  transfer.serverUser = serverUser_;
  transfer.serverPassword = serverPassword_;
  transfer.proxyUser = proxyUser_;
  transfer.proxyPassword = proxyPassword_;
  transfer.clientCertificate = clientCertificate_;
  if (auto* agent = std::get_if<std::string>(&options_[kOptionUserAgent])) {
    transfer.userAgent = *agent;
  }
  if (auto* flags = std::get_if<int32_t>(&options_[kOptionIgnoreCertErrors])) {
    transfer.ignoreCertFlags = *flags;
  }
  if (auto* follow = std::get_if<int32_t>(&options_[kOptionEnableRedirects])) {
    transfer.followRedirects = *follow != 0;
  }
  transfer.routes = HostRoutes();
}

void HttpComponent::JoinTransfer() {
  // Not joinable when no worker was started or it has already been joined; join would throw then.
  if (worker_.joinable()) worker_.join();
}

// Headers and the sink belong to one request and are dropped here, so they must be set after Open.
// Proxy, credentials, timeouts and options carry over to the next request.
bool HttpComponent::Open(std::string_view method, std::string_view url, bool async) {
  Abort();
  JoinTransfer();
  {
    std::lock_guard lock(mutex_);
    response_ = {};
    outcome_ = {};
    // With nothing sent yet, WaitForResponse returns true at once instead of reporting an earlier
    // failure.
    lastSucceeded_ = true;
  }
  headers_.clear();
  sink_ = nullptr;
  opened_ = false;
  async_ = async;
  // Set ahead of each check, so that after a refused Open the text stays behind and BeginSend can
  // report why there is nothing to send.
  openError_ = "no HTTP handle";
  if (curl_ == nullptr) return Fail(openError_);
  openError_ = "malformed request method";
  if (!IsToken(method)) return Fail(openError_);
  std::string wire = WireUrl(url);
  openError_ = "malformed or unsupported URL";
  if (wire.empty()) return Fail(openError_);
  openError_.clear();
  method_ = WireMethod(method);
  url_ = std::move(wire);
  opened_ = true;
  return true;
}

// Sets, replaces or, with nullopt, removes a header. An empty value is not a removal: it is stored
// as a header with no text. A replaced header keeps its position and the spelling of its first
// name.
bool HttpComponent::SetRequestHeader(std::string_view name, std::optional<std::string_view> value) {
  if (!IsToken(name)) return Fail("malformed header name");
  if (value && HasLineBreak(*value)) return Fail("header value holds a line break");
  for (auto it = headers_.begin(); it != headers_.end(); ++it) {
    if (EqualsIgnoreCase(it->first, name)) {
      if (value) {
        it->second = std::string(*value);
      } else {
        headers_.erase(it);
      }
      return true;
    }
  }
  if (value) headers_.emplace_back(std::string(name), std::string(*value));
  return true;
}

std::shared_ptr<HttpTransfer> HttpComponent::BeginSend(std::optional<std::string_view> body) {
  Abort();
  JoinTransfer();
  {
    std::lock_guard lock(mutex_);
    response_ = {};
    // Until a result is stored, the outcome reads as a failure, so a send that never starts cannot
    // pass for a success.
    lastSucceeded_ = false;
    outcome_ = {TransferCode::kRefusedUrl, 0,
                openError_.empty() ? "no request was opened" : openError_};
  }
  if (curl_ == nullptr || !opened_) {
    Fail(outcome_.detail);
    return nullptr;
  }

  auto transfer = std::make_shared<HttpTransfer>();
  transfer->method = method_;
  transfer->url = url_;
  if (body) transfer->body = std::string(*body);
  transfer->headers = headers_;
  transfer->connectMs = connectMs_;
  transfer->sendMs = sendMs_;
  transfer->receiveMs = receiveMs_;
  // Each send has its own flag: the Abort above set the old one, and reusing it would stop the new
  // transfer at once. It is shared because the transfer may be read on another thread.
  abort_ = std::make_shared<std::atomic<bool>>(false);
  transfer->abort = abort_;
  transfer->cancel = cancel_;
  transfer->limits = limits_;
  // The sink serves a single send; a second send without setting it again has none.
  transfer->sink = std::move(sink_);
  sink_ = nullptr;
  CopySettings(*transfer);
  return transfer;
}

bool HttpComponent::EndSend(HttpResponseData response, TransferOutcome outcome) {
  std::lock_guard lock(mutex_);
  lastSucceeded_ = outcome.Completed();
  response_ = std::move(response);
  // Copied, not moved, because the detail text is still needed for Fail below.
  outcome_ = outcome;
  return lastSucceeded_ ? true : Fail(std::move(outcome.detail));
}

// In synchronous mode the result tells whether the exchange completed. In asynchronous mode true
// means only that the worker has started; its result comes from WaitForResponse.
bool HttpComponent::Send(std::optional<std::string_view> body) {
  std::shared_ptr<HttpTransfer> transfer = BeginSend(body);
  if (!transfer) return false;
  if (!async_) {
    TransferOutcome outcome;
    HttpResponseData response = Perform(*transfer, outcome);
    return EndSend(std::move(response), std::move(outcome));
  }
  {
    std::lock_guard lock(mutex_);
    // Set before the thread exists; if the worker set it, a WaitForResponse made right after Send
    // could find it false and return too early.
    running_ = true;
  }
  worker_ = std::thread([this, transfer] {
    TransferOutcome outcome;
    HttpResponseData response = Perform(*transfer, outcome);
    std::unique_lock lock(mutex_);
    lastSucceeded_ = outcome.Completed();
    // Fail would write to the worker's own error slot, so the text is kept for WaitForResponse to
    // record on the thread that waits.
    asyncError_ = outcome.detail;
    outcome_ = std::move(outcome);
    response_ = std::move(response);
    running_ = false;
    done_.notify_all();
    // Released first, so that waiting callers can read the response while this thread closes its
    // connections.
    lock.unlock();
    RunThreadEndWork();  // its multi handle and connections end with it
  });
  return true;
}

// Sends without a body on the given loop, whatever async mode Open was given. When BeginSend
// refuses the request, false is returned and done is not called.
bool HttpComponent::SendOn(TransferLoop& loop, std::function<void()> done) {
  std::shared_ptr<HttpTransfer> transfer = BeginSend(std::nullopt);
  if (!transfer) return false;
  return loop.Add(*this, std::move(transfer), std::move(done));
}

// Negative seconds wait without limit, and 0 only asks whether the response is there. Running out
// of time does not stop the transfer, so the call can be repeated.
bool HttpComponent::WaitForResponse(int32_t seconds) {
  std::unique_lock lock(mutex_);
  auto finished = [this] { return !running_; };
  if (seconds < 0) {
    done_.wait(lock, finished);
  } else if (!done_.wait_for(lock, std::chrono::seconds(seconds), finished)) {
    return Fail("the response did not arrive in time");
  }
  if (!lastSucceeded_) return Fail(asyncError_);
  return true;
}

// Only raises the flag and returns at once; code that needs the transfer to be over calls
// JoinTransfer after it.
void HttpComponent::Abort() {
  if (abort_) abort_->store(true);
}

TransferOutcome HttpComponent::Outcome() const {
  std::lock_guard lock(mutex_);
  return outcome_;
}

std::string HttpComponent::ResponseBody() const {
  std::lock_guard lock(mutex_);
  return response_.body;
}

std::u16string HttpComponent::ResponseText() const {
  std::string body = ResponseBody();
  std::string charset = CharsetOf(GetResponseHeader("Content-Type"));
  if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "cp936" ||
      charset == "x-gbk") {
    return GbkToUtf16(body);
  }
  if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii") {
    std::u16string text;
    // Each Latin-1 byte equals its Unicode code point, so 0xE9 becomes U+00E9 without a table.
    for (unsigned char c : body) text += static_cast<char16_t>(c);
    return text;
  }
  // An absent or unlisted charset is read as UTF-8. The byte order mark is dropped so that it does
  // not become the first character of the text.
  if (body.starts_with("\xEF\xBB\xBF")) body.erase(0, 3);
  return Utf8ToUtf16(body);
}

int32_t HttpComponent::Status() const {
  std::lock_guard lock(mutex_);
  return response_.status;
}

std::string HttpComponent::StatusText() const {
  std::lock_guard lock(mutex_);
  return response_.statusText;
}

// The first match wins when a header is repeated, and an absent header looks the same as an empty
// one.
std::string HttpComponent::GetResponseHeader(std::string_view name) const {
  std::lock_guard lock(mutex_);
  for (const auto& [headerName, value] : response_.headers) {
    if (EqualsIgnoreCase(headerName, name)) return value;
  }
  return {};
}

std::string HttpComponent::GetAllResponseHeaders() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const auto& [name, value] : response_.headers) {
    text += name;
    text += ": ";
    text += value;
    text += "\r\n";
  }
  return text;
}

// A resolve limit of 5000 and a connect limit of 60000 give 65000 for the set-up; with either at 0
// the result is 0, no limit. The sum is made in 64 bits and capped, so two large values cannot
// wrap to a negative one.
void HttpComponent::SetTimeouts(int32_t resolve, int32_t connect, int32_t send, int32_t receive) {
  // Both phases of the set-up are bounded by their sum; either one alone
  // unbounded leaves the set-up unbounded.
  connectMs_ = (resolve <= 0 || connect <= 0)
                   ? 0
                   : static_cast<int32_t>(std::min<int64_t>(int64_t{resolve} + connect, INT32_MAX));
  sendMs_ = std::max(send, 0);
  receiveMs_ = std::max(receive, 0);
}

// The arguments are checked before any field changes, so a refused call leaves the earlier proxy
// in force.
bool HttpComponent::SetProxy(int32_t setting, std::string_view server, std::string_view bypass) {
  if (setting == kProxyDirect || setting == kProxyEnvironment) {
    proxySetting_ = setting;
    proxyServer_.clear();
    proxyBypass_.clear();
    return true;
  }
  if (setting != kProxyNamed) return Fail("unknown proxy setting");
  if (server.empty() || HasLineBreak(server) || HasLineBreak(bypass)) {
    return Fail("malformed proxy server");
  }
  proxySetting_ = kProxyNamed;
  proxyServer_ = std::string(server);
  // The bypass list may be separated by ";" or spaces; libcurl wants commas.
  proxyBypass_.clear();
  for (char c : bypass) proxyBypass_ += (c == ';' || c == ' ') ? ',' : c;
  return true;
}

// Target 0 stores the pair for the server and 1 for the proxy; any other target changes nothing.
bool HttpComponent::SetCredentials(std::string_view user, std::string_view password,
                                   int32_t target) {
  if (target == 0) {
    serverUser_ = std::string(user);
    serverPassword_ = std::string(password);
  } else if (target == 1) {
    proxyUser_ = std::string(user);
    proxyPassword_ = std::string(password);
  } else {
    return Fail("unknown credentials target");
  }
  return true;
}

void HttpComponent::SetClientCertificate(std::string_view name) {
  clientCertificate_ = std::string(name);
}

void HttpComponent::SetAutoLogonPolicy(int32_t policy) { autoLogonPolicy_ = policy; }

// Reads an option when the value is empty, otherwise sets it and returns what is now stored. A
// refused value leaves the old one, which is returned, and the reason goes to LastHttpError. The
// URL is read-only here and comes back in its escaped form. Indexes without a type rule are stored
// as given.
HttpOptionValue HttpComponent::Option(int32_t index, const HttpOptionValue& value) {
  if (index == kOptionUrl) return url_;
  if (!std::holds_alternative<std::monostate>(value)) {
    bool wantsInt = index == kOptionIgnoreCertErrors || index == kOptionEnableRedirects;
    bool wantsText = index == kOptionUserAgent;
    if ((wantsInt && !std::holds_alternative<int32_t>(value)) ||
        (wantsText && !std::holds_alternative<std::string>(value))) {
      Fail("option value of the wrong type");
    } else if (wantsText && HasLineBreak(std::get<std::string>(value))) {
      Fail("option value holds a line break");
    } else {
      options_[index] = value;
    }
  }
  auto it = options_.find(index);
  return it == options_.end() ? HttpOptionValue{} : it->second;
}

}  // namespace tarvik
