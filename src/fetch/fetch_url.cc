/*
 * Fetches a URL through an HttpComponent in two styles. The long form takes optional settings,
 * returns the whole body and hands back headers, status and cookies through pointers. The streamed
 * forms always GET, pass the body to a sink piece by piece and report a FetchResult, either on
 * return or through a callback on a transfer loop. Both styles complete the caller's header text
 * with defaults before applying it line by line.
 */
#include "fetch/fetch_url.h"

#include <algorithm>

#include "fetch/base64.h"
#include "fetch/cookie_merge.h"
#include "http/text_search.h"
#include "platform/http/default_headers.h"
#include "text/text.h"

namespace tarvik {

namespace {

constexpr int32_t kDefaultTimeoutMs = 15000;

}  // namespace

// The position in the table is the method number, and FetchUrl relies on 1 being POST. Numbers
// outside 0 to 7 mean GET.
std::string_view FetchMethodName(int32_t method) {
  static constexpr std::string_view kMethods[] = {"GET",     "POST",   "HEAD",  "PUT",
                                                  "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return (method < 0 || method > 7) ? kMethods[0] : kMethods[method];
}

// Edits |headers| in place, adding a default only where the caller's text lacks that header. The
// Referer defaults to the requested URL itself.
void CompleteFetchHeaders(std::string& headers, std::string_view url, bool isPost) {
  const std::string accept = "Accept: " + std::string(kDefaultAccept);
  if (headers.empty()) {
    headers = accept;
  } else if (!ContainsText(headers, "Accept:")) {
    headers += "\r\n" + accept;
  }
  if (!ContainsText(headers, "Referer:")) headers += "\r\nReferer: " + std::string(url);
  if (!ContainsText(headers, "Accept-Language:")) {
    headers += "\r\nAccept-Language: " + std::string(kDefaultAcceptLanguage);
  }
  if (!ContainsText(headers, "User-Agent:")) {
    headers += "\r\nUser-Agent: " + std::string(kDefaultUserAgent);
  }
  if (isPost) {
    if (ContainsText(headers, "content-type")) {
      // Rewritten before the check below, so that a content type the caller spelled in lowercase
      // is found and no default is added beside it.
      headers = ReplaceAll(headers, "content-type", "Content-Type");
    }
    if (!ContainsText(headers, "Content-Type:")) {
      headers += "\r\nContent-Type: " + std::string(kDefaultContentType);
    }
  }
}

int32_t ApplyFetchHeaders(HttpComponent& component, std::string_view headers) {
  // Lines are cut bytewise: a raw value may end in a byte that a GBK search
  // would pair with the CR behind it, swallowing the next line.
  int32_t accepted = 0;
  for (std::string_view line : http_text::Split(headers, "\r\n")) {
    // Header text that already ended in a line break gets an empty line when a default is
    // appended; it is skipped here.
    if (line.empty()) continue;
    size_t colon = line.find(':');
    // A line without ":" has an empty name, which the component refuses.
    std::string_view name =
        colon == std::string_view::npos ? "" : http_text::TrimAsciiBlanks(line.substr(0, colon));
    std::string_view value =
        colon == std::string_view::npos ? "" : http_text::TrimAsciiBlanks(line.substr(colon + 1));
    if (component.SetRequestHeader(name, value)) ++accepted;
  }
  return accepted;
}

// Keeps only the pair of each cookie line, without its attributes: "Set-Cookie: a=1; Path=/"
// followed by "Set-Cookie: b=2" gives "a=1; b=2". The marker must match exactly, case and blank
// included.
std::string CollectResponseCookies(std::string_view responseHeaders) {
  // Lines and the ";" behind a pair are found bytewise: a raw value can end
  // in a byte that a GBK search would pair with the CR or ";" behind it.
  std::string collected;
  for (std::string_view line : http_text::Split(responseHeaders, "\r\n")) {
    constexpr std::string_view kMarker = "Set-Cookie: ";
    if (!line.starts_with(kMarker)) continue;
    std::string_view value = line.substr(kMarker.size());
    collected += http_text::TrimAsciiBlanks(value.substr(0, value.find(';')));
    collected += "; ";
  }
  // Removes the separator behind the last pair; the size check keeps the subtraction from wrapping
  // when no cookie was found.
  if (collected.size() >= 2) collected.resize(collected.size() - 2);
  return collected;
}

// |cookies| and |headers| are read and written, the other pointers only written; each may be null.
std::string FetchUrl(std::string_view url, std::optional<int32_t> method,
                     std::optional<std::string_view> bodyText, std::string* cookies,
                     std::string* responseCookies, std::string* headers,
                     std::string* responseHeaders, int32_t* status,
                     std::optional<int32_t> noRedirect, std::optional<std::string_view> bodyBytes,
                     std::optional<std::string_view> proxy, std::optional<int32_t> timeoutSeconds,
                     std::optional<std::string_view> proxyUser,
                     std::optional<std::string_view> proxyPassword,
                     std::optional<int32_t> proxyAuth, std::shared_ptr<HttpComponent> requestObject,
                     std::optional<int32_t> mergeCookies) {
  int32_t methodNumber = method.value_or(0);
  if (methodNumber < 0 || methodNumber > 7) methodNumber = 0;
  std::shared_ptr<HttpComponent> component =
      requestObject ? std::move(requestObject) : std::make_shared<HttpComponent>();
  // Leaves before any output is written, so the caller's strings and status keep their old values.
  if (!component->IsValid()) return {};

  int32_t timeout = timeoutSeconds.value_or(0);
  if (timeout != -1) {
    // -1 leaves the component's timeouts alone, and 0 or any other negative number takes the
    // default. The product is formed in 64 bits and capped: 30 gives 30000 ms, while 3000000 would
    // exceed an int32_t and becomes INT32_MAX.
    int32_t ms = timeout < 1
                     ? kDefaultTimeoutMs
                     : static_cast<int32_t>(std::min<int64_t>(int64_t{timeout} * 1000, INT32_MAX));
    component->SetTimeouts(ms, ms, ms, ms);
  }
  std::string_view proxyServer = proxy.value_or("");
  if (!proxyServer.empty()) component->SetProxy(HttpComponent::kProxyNamed, proxyServer);

  component->Open(FetchMethodName(methodNumber), url, false);
  std::string_view user = proxyUser.value_or("");
  // Credentials go out only with a named proxy and a user; a missing |proxyAuth| counts as 1.
  if (!proxyServer.empty() && !user.empty() && proxyAuth.value_or(1) == 1) {
    std::string credentials = std::string(user) + ":" + std::string(proxyPassword.value_or(""));
    component->SetRequestHeader("Proxy-Authorization", "Basic " + Base64Encode(credentials));
  }
  if (noRedirect.value_or(0) != 0) {
    component->Option(HttpComponent::kOptionEnableRedirects, int32_t{0});
  }
  component->Option(HttpComponent::kOptionIgnoreCertErrors, kIgnoreAllCertificateErrors);

  std::string localHeaders;
  // Bound to the caller's string when there is one, so the caller gets the completed headers back.
  std::string& headerText = headers ? *headers : localHeaders;
  CompleteFetchHeaders(headerText, url, methodNumber == 1);
  if (cookies) component->SetRequestHeader("Cookie", *cookies);
  ApplyFetchHeaders(*component, headerText);

  std::string_view bytes = bodyBytes.value_or("");
  std::string_view text = bodyText.value_or("");
  // Bytes win over text. An empty body counts as none, even for a POST.
  if (!bytes.empty()) {
    component->Send(bytes);
  } else if (!text.empty()) {
    component->Send(text);
  } else {
    component->Send();
  }

  std::string body = component->ResponseBody();
  std::string allHeaders = component->GetAllResponseHeaders();
  std::string collected = CollectResponseCookies(allHeaders);
  if (status) *status = component->Status();
  // Merging stores the result in |cookies| and also returns it, so |responseCookies| then receives
  // the merged text; otherwise it gets just what this response set.
  if (mergeCookies.value_or(1) != 0 && cookies) collected = MergeCookieTexts(*cookies, collected);
  if (responseHeaders) *responseHeaders = std::move(allHeaders);
  if (responseCookies) *responseCookies = std::move(collected);
  return body;
}

namespace {

// What a streamed exchange needs from the start to its result.
struct StreamedFetch {
  FetchResult result;
  BodySink sink;
};

// Opens the GET of |url| on |component| with |headers| completed, its body
// going to |fetch|'s sink and counted in its result.
void OpenStreamed(std::string_view url, std::string headers, HttpComponent& component,
                  StreamedFetch& fetch) {
  // A URL Open refuses makes the send fail with the reason (kRefusedUrl).
  component.Open(FetchMethodName(0), url);
  // A streamed fetch is always a GET, so no content type is added.
  CompleteFetchHeaders(headers, url, false);
  ApplyFetchHeaders(component, headers);
  component.SetBodySink([&fetch](std::string_view piece) {
    // Counted before the sink sees the piece, so the total includes it whatever the sink answers.
    fetch.result.bodyBytes += static_cast<int64_t>(piece.size());
    return fetch.sink(piece);
  });
}

// Fills in what is known once the exchange has ended; bodyBytes was already counted by the sink
// and is left as it is.
void ReadStreamedAnswer(const HttpComponent& component, FetchResult& result) {
  result.outcome = component.Outcome();
  result.contentType = component.GetResponseHeader("Content-Type");
  result.retryAfter = component.GetResponseHeader("Retry-After");
}

}  // namespace

FetchResult FetchUrl(std::string_view url, std::string headers, HttpComponent& component,
                     BodySink sink) {
  // The component's sink refers to this local, which is enough here because Send runs the exchange
  // before the function returns.
  StreamedFetch fetch{.result = {}, .sink = std::move(sink)};
  OpenStreamed(url, std::move(headers), component, fetch);
  component.Send();
  ReadStreamedAnswer(component, fetch.result);
  // The explicit move is needed: a member of a local is not moved by itself on return.
  return std::move(fetch.result);
}

bool FetchUrl(std::string_view url, std::string headers, HttpComponent& component, BodySink sink,
              TransferLoop& loop, std::function<void(FetchResult)> done) {
  // On the heap because the transfer outlasts this call. The completion callback shares ownership,
  // which keeps the object the sink refers to alive.
  auto fetch = std::make_shared<StreamedFetch>();
  fetch->sink = std::move(sink);
  OpenStreamed(url, std::move(headers), component, *fetch);
  // The component is captured by reference, so the caller must keep it alive until |done| has been
  // called.
  return component.SendOn(loop, [fetch, &component, done = std::move(done)] {
    ReadStreamedAnswer(component, fetch->result);
    done(std::move(fetch->result));
  });
}

}  // namespace tarvik
