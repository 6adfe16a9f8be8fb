// HttpRequest: cookie modes, the jar, the system store and the cookies of
// the last response.
#include "http/http_request.h"
#include "http/set_cookie_pairs.h"
#include "http/system_cookie_store.h"
#include "http/text_search.h"
#include "text/text.h"

namespace tarvik {

// Leaves the jar's contents alone, so cookies gathered in one mode are still there when Jar is
// chosen again.
void HttpRequest::SetCookieMode(int32_t mode) {
  cookieMode_ = (mode == 1 || mode == 2) ? static_cast<CookieMode>(mode) : CookieMode::None;
  if (cookieMode_ != CookieMode::None) {
    component_->Option(HttpComponent::kOptionEnableRedirects, int32_t{0});
  } else if (followRedirects_ == 1) {
    // Following goes back to the component only while followRedirects_ is exactly 1; otherwise the
    // option stays as it is.
    component_->Option(HttpComponent::kOptionEnableRedirects, int32_t{1});
  }
}

void HttpRequest::ApplyCookies() {
  if (cookieMode_ == CookieMode::Jar) {
    SendJarCookies();
  } else if (cookieMode_ == CookieMode::System) {
    SendSystemCookies();
  }
}

// An empty jar still sets the header, with an empty value, which is the call ClearRequestHeader
// uses to keep a header off.
void HttpRequest::SendJarCookies() { component_->SetRequestHeader("Cookie", cookieJar_.Joined()); }

// The lookup goes by url_, which each redirect hop replaces, so a hop to another host sends that
// host's cookies.
void HttpRequest::SendSystemCookies() {
  std::string cookies = GetSystemCookies(url_);
  if (!cookies.empty()) component_->SetRequestHeader("Cookie", cookies);
}

void HttpRequest::MergeResponseCookies(int32_t ignoreEmpty) {
  cookieJar_.MergeResponse(GetAllResponseHeaders(), ignoreEmpty == 1);
}

void HttpRequest::StoreResponseCookies(int32_t ignoreEmpty) {
  for (const std::string& pair : SetCookiePairs(GetAllResponseHeaders())) {
    size_t equals = pair.find('=');
    if (equals == std::string::npos) continue;
    std::string name = pair.substr(0, equals);
    if (IsDeletionPair(pair)) {
      // The store has no call to remove one cookie, so a deletion overwrites the value with an
      // empty one and the name stays listed.
      if (ignoreEmpty != 1) SetSystemCookie(url_, name, "");
      continue;
    }
    // SetCookiePairs ends each pair in ";", and the extra 2 drops both "=" and that ";": for
    // "sid=abc;" equals is 3 and the length is 8 - 3 - 2 = 3, giving "abc".
    std::string value = pair.substr(equals + 1, pair.size() - equals - 2);
    // Trimming serves only this test, so a value of blanks counts as empty; other values are
    // stored with their blanks.
    if (ignoreEmpty == 1 && http_text::TrimLeadingBlanks(value).empty()) continue;
    SetSystemCookie(url_, name, value);
  }
}

void HttpRequest::SetCookie(std::string_view text) {
  switch (cookieMode_) {
    case CookieMode::None:
      // Goes straight to the component; SetRequestHeader calls back into this method in the other
      // two modes.
      component_->SetRequestHeader("Cookie", text);
      break;
    case CookieMode::Jar:
      MergeCookies(text);
      break;
    case CookieMode::System:
      StoreCookieText(text);
      break;
  }
}

void HttpRequest::StoreCookieText(std::string_view text) {
  // Pairs are cut bytewise: a value's last byte must not swallow the ";".
  for (std::string_view piece : http_text::Split(text, ";")) {
    std::string part = http_text::TrimLeadingBlanks(piece);
    size_t equals = part.find('=');
    if (equals == std::string::npos) continue;
    // The first "=" splits the part, so "a=1; b=2=3" stores a as "1" and b as "2=3". Attributes
    // get no special treatment: a part "Path=/" would become a cookie named Path.
    SetSystemCookie(url_, part.substr(0, equals), part.substr(equals + 1));
  }
}

std::string HttpRequest::JarCookies(std::optional<std::string_view> text) {
  if (cookieMode_ != CookieMode::Jar) return {};
  if (!text) return cookieJar_.Joined();
  cookieJar_.Replace(*text);
  return std::string(*text);
}

std::string HttpRequest::GetJarCookie(std::string_view name, int32_t withName) const {
  if (cookieMode_ != CookieMode::Jar) return {};
  return cookieJar_.Get(name, withName == 1);
}

// A result of 0 covers another mode, empty text and an unchanged jar alike.
int32_t HttpRequest::MergeCookies(std::string_view text) {
  if (cookieMode_ != CookieMode::Jar || text.empty()) return 0;
  return cookieJar_.Merge(text) ? 1 : 0;
}

int32_t HttpRequest::DeleteCookies(std::string_view names) {
  if (cookieMode_ != CookieMode::Jar || names.empty()) return 0;
  return cookieJar_.Delete(names) ? 1 : 0;
}

// Read afresh from the component in any mode. After followed redirects this is the final response
// only; cookies of earlier hops are in the jar or the store.
std::string HttpRequest::GetResponseCookies() const {
  return ResponseCookies(GetAllResponseHeaders());
}

std::string HttpRequest::GetResponseCookie(std::string_view name) const {
  return ResponseCookie(GetAllResponseHeaders(), name);
}

}  // namespace tarvik
