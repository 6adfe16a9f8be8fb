// HttpRequest: redirects followed by the object in the cookie modes, and the
// Location reader.
#include "http/http_request.h"
#include "http/text_search.h"
#include "http/url_parts.h"

namespace tarvik {

void HttpRequest::SetFollowRedirects(int32_t flag) {
  followRedirects_ = flag;
  component_->Option(HttpComponent::kOptionEnableRedirects, flag);
}

// One hop with cookies and default headers: 307 and 308 repeat the method,
// body and Content-Type at the new place; any other status fetches it with a
// GET, body and Content-Type dropped. The Send runs AfterSend again, which
// takes in that hop's cookies and comes back here, until a response has no
// Location or the chain is too long.
void HttpRequest::FollowRedirect(int32_t ignoreEmpty) {
  std::string location = GetRedirectLocation(1);
  if (location.empty()) {
    redirectCount_ = 0;
    return;
  }
  if (++redirectCount_ > kMaxRedirects) {
    redirectCount_ = 0;
    return;
  }
  int32_t status = component_->Status();
  if (status == 307 || status == 308) {
    std::string method = method_;
    std::optional<std::string> body = body_;
    std::optional<std::string> contentType = contentType_;
    Open(method, location, 0);
    if (contentType) SetRequestHeader("Content-Type", *contentType);
    Send(body ? std::optional<std::string_view>(*body) : std::nullopt, ignoreEmpty);
    return;
  }
  Open(location);
  Send(std::nullopt, ignoreEmpty);
}

std::string HttpRequest::GetRedirectLocation(int32_t absolute) const {
  // Lines are cut bytewise: a raw UTF-8 location can end in a byte that a GBK
  // search would pair with the CR behind it. Only a header named Location
  // counts, never a match inside Content-Location.
  std::string headers = GetAllResponseHeaders();
  for (std::string_view line : http_text::Split(headers, "\r\n")) {
    std::optional<std::string_view> value = http_text::HeaderValue(line, "Location");
    if (!value) continue;
    std::string location(*value);
    if (!location.empty() && absolute == 1) location = AbsoluteLocation(url_, location);
    return location;
  }
  return {};
}

}  // namespace tarvik
