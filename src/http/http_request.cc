// HttpRequest: lifecycle, Open, Send and the response readers.
#include "http/http_request.h"

#include "http/url_parts.h"
#include "platform/encoding/encoding.h"
#include "text/text.h"

namespace tarvik {

namespace {

std::string UpToZero(std::string text) {
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

}  // namespace

// Initialize must come first, because ResetDefaults sets an option on the component.
HttpRequest::HttpRequest() {
  Initialize();
  ResetDefaults();
}

void HttpRequest::Initialize() { component_ = std::make_shared<HttpComponent>(); }

// Puts back this object's own switches and empties the jar. The certificate option is held by the
// component, so a newly made one needs it set again.
void HttpRequest::ResetDefaults() {
  autoDefaultHeaders_ = 1;
  cookieMode_ = CookieMode::None;
  followRedirects_ = 1;
  cookieJar_.Clear();
  component_->Option(HttpComponent::kOptionIgnoreCertErrors, kIgnoreAllCertificateErrors);
}

// Drops only this object's share of the old component; a caller that got it from Component() still
// holds a working one.
void HttpRequest::Recreate() {
  component_.reset();
  Initialize();
  ResetDefaults();
}

// A null argument only reads the current component. A replacement leaves the jar, the cookie mode
// and the other switches of this object as they are.
std::shared_ptr<HttpComponent> HttpRequest::Component(std::shared_ptr<HttpComponent> replacement) {
  if (replacement) component_ = std::move(replacement);
  return component_;
}

std::string HttpRequest::LastError() const { return LastHttpError(); }

void HttpRequest::Open(std::string_view url) { Open("GET", url, 0); }

void HttpRequest::Open(std::string_view method, std::string_view url, int32_t async) {
  async_ = async;
  // In any other mode the flags keep their values from the previous request.
  if (autoDefaultHeaders_ == 1) {
    // Letter case is ignored only for this flag; the component gets the method as written.
    isPost_ = ToLowerAscii(method) == "post" ? 1 : 0;
    userAgentSet_ = 0;
    acceptLanguageSet_ = 0;
    contentTypeSet_ = 0;
  }
  url_ = CompleteUrlScheme(url);
  method_ = std::string(method);
  contentType_.reset();
  // Only exactly 1 means asynchronous, the same test AfterSend uses.
  component_->Open(method, url_, async_ == 1);
}

void HttpRequest::Send(std::optional<std::string_view> body, int32_t ignoreEmpty) {
  // An absent body and an empty one differ: the empty one is stored and counts as a body for the
  // default headers.
  if (body) {
    body_ = std::string(*body);
  } else {
    body_.reset();
  }
  // Cookies and default headers must be in place before the component sends.
  ApplyCookies();
  if (autoDefaultHeaders_ == 1) ApplyDefaultHeaders(body ? 1 : 0);
  component_->Send(body);
  AfterSend(ignoreEmpty);
}

void HttpRequest::SendBytes(std::optional<std::string_view> body, int32_t ignoreEmpty) {
  Send(body, ignoreEmpty);
}

void HttpRequest::AfterSend(int32_t ignoreEmpty) {
  // An asynchronous call may have no response yet, so neither cookies nor redirects are handled.
  // Without a cookie mode, FollowRedirect is not called from here either.
  if (async_ == 1 || cookieMode_ == CookieMode::None) return;
  if (cookieMode_ == CookieMode::Jar) {
    MergeResponseCookies(ignoreEmpty);
  } else {
    StoreResponseCookies(ignoreEmpty);
  }
  // Comes after the cookie step, so the redirect response's own cookies have been processed before
  // FollowRedirect runs.
  if (followRedirects_ == 1) FollowRedirect();
}

// A missing time is passed on as 0. Waiting does not run AfterSend, so it takes in no cookies.
int32_t HttpRequest::WaitForResponse(std::optional<int32_t> seconds) {
  return component_->WaitForResponse(seconds.value_or(0)) ? 1 : 0;
}

void HttpRequest::Abort() { component_->Abort(); }

std::string HttpRequest::GetResponseBody() const { return component_->ResponseBody(); }

// Ends at the first zero byte: "ab", a zero and "cd" give "ab", where GetResponseBody returns all
// five bytes.
std::string HttpRequest::GetResponseBodyText() const { return UpToZero(GetResponseBody()); }

std::string HttpRequest::GetResponseText() const { return Utf16ToGbk(component_->ResponseText()); }

// Decodes the raw body as UTF-8 itself instead of using the component's ResponseText. The cut at
// zero can follow the conversion because no GBK double-byte character contains a zero byte.
std::string HttpRequest::GetResponseTextUtf8() const {
  std::string body = GetResponseBody();
  if (body.empty()) return {};
  std::u16string characters = Utf8ToUtf16(body);
  if (characters.empty()) return {};
  return UpToZero(Utf16ToGbk(characters));
}

std::string HttpRequest::GetResponseStream() const { return GetResponseBody(); }

int32_t HttpRequest::GetStatus() const { return component_->Status(); }

std::string HttpRequest::GetStatusText() const { return component_->StatusText(); }

std::string HttpRequest::GetAllResponseHeaders() const {
  return component_->GetAllResponseHeaders();
}

std::string HttpRequest::GetResponseHeader(std::string_view name) const {
  return component_->GetResponseHeader(name);
}

}  // namespace tarvik
