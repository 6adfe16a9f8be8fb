#include "http/url_parts.h"

#include <algorithm>
#include <optional>

#include "text/text.h"

namespace tarvik {

namespace {

// Offset where the host starts: behind a recognised scheme, else 0.
size_t HostStart(std::string_view url, std::string* scheme) {
  if (url.size() >= 8 && StartsWithIgnoreCase(url, "https://")) {
    if (scheme) *scheme = "https://";
    return 8;
  }
  if (url.size() >= 8 && StartsWithIgnoreCase(url, "http://")) {
    if (scheme) *scheme = "http://";
    return 7;
  }
  if (scheme) *scheme = "http://";
  return 0;
}

// The authority of |url| that starts at |hostStart|: user info, host and
// port, up to the first "/", "?" or "#".
struct Authority {
  std::string_view userInfo;             // with its "@"; empty when there is none
  std::string_view host;                 // an IPv6 address keeps its brackets
  std::optional<std::string_view> port;  // the text behind the port's ":"
  size_t end = 0;                        // offset in |url| just behind the authority
};

Authority SplitAuthority(std::string_view url, size_t hostStart) {
  Authority authority;
  authority.end = std::min(url.find_first_of("/?#", hostStart), url.size());
  std::string_view rest = url.substr(hostStart, authority.end - hostStart);
  // The last "@" ends the user info, which may hold ":" of its own.
  size_t at = rest.rfind('@');
  if (at != std::string_view::npos) {
    authority.userInfo = rest.substr(0, at + 1);
    rest.remove_prefix(at + 1);
  }
  size_t colon = std::string_view::npos;
  if (rest.starts_with('[')) {
    // The colons of an IPv6 address are inside its brackets.
    size_t close = rest.find(']');
    if (close != std::string_view::npos && close + 1 < rest.size() && rest[close + 1] == ':') {
      colon = close + 1;
    }
  } else {
    colon = rest.find(':');
  }
  authority.host = rest.substr(0, colon);
  if (colon != std::string_view::npos) authority.port = rest.substr(colon + 1);
  return authority;
}

int32_t DefaultPort(std::string_view scheme) { return scheme == "https://" ? 443 : 80; }

}  // namespace

bool SplitUrl(std::string_view url, UrlParts& parts) {
  if (url.empty()) return false;
  std::string scheme;
  Authority authority = SplitAuthority(url, HostStart(url, &scheme));
  parts.scheme = scheme;
  parts.host = std::string(authority.host);
  if (authority.port) {
    int32_t port = ToInt(*authority.port);
    parts.port = port <= 10 ? 80 : port;
  } else {
    parts.port = DefaultPort(scheme);
  }
  std::string_view rest = url.substr(authority.end);
  parts.path = rest.starts_with('/') ? std::string(rest) : "/" + std::string(rest);
  return true;
}

std::string CompleteUrlScheme(std::string_view url) {
  if (url.size() >= 8 &&
      (StartsWithIgnoreCase(url, "https://") || StartsWithIgnoreCase(url, "http://"))) {
    return std::string(url);
  }
  return "http://" + std::string(url);
}

std::string AbsoluteLocation(std::string_view url, std::string_view location) {
  if (location.empty()) return {};
  if (location.starts_with("//")) {
    std::string scheme;
    HostStart(url, &scheme);
    return scheme + std::string(location.substr(2));
  }
  if (location.starts_with("/")) {
    if (url.empty()) return std::string(location);
    std::string scheme;
    Authority authority = SplitAuthority(url, HostStart(url, &scheme));
    std::string port = authority.port && !authority.port->empty() ? std::string(*authority.port)
                                                                  : ToDecimal(DefaultPort(scheme));
    return scheme + std::string(authority.userInfo) + std::string(authority.host) + ":" + port +
           std::string(location);
  }
  if (StartsWithIgnoreCase(location, "http://") || StartsWithIgnoreCase(location, "https://")) {
    return std::string(location);
  }
  size_t hostStart = HostStart(url, nullptr);
  size_t lastSlash = url.rfind('/');
  if (lastSlash == std::string_view::npos || lastSlash < hostStart) {
    return std::string(url) + "/" + std::string(location);
  }
  return std::string(url.substr(0, lastSlash + 1)) + std::string(location);
}

}  // namespace tarvik
