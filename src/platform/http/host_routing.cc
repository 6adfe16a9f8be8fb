/*
 * Validates "HOST:PORT" texts and keeps a process-wide list of routes, each stored as one
 * "HOST:PORT:HOST2:PORT2" string. A route text is split at the colon after its first port, then
 * both halves pass the same check before the list is touched. One mutex guards the list, and
 * readers receive a copy, so a change affects only those who ask for the routes afterwards.
 */
#include "platform/http/host_routing.h"

#include <mutex>
#include <string_view>

namespace tarvik {
namespace {

std::mutex routesMutex;
std::vector<std::string> routes;  // guarded by routesMutex

// HOST:PORT where HOST is a name, an IPv4 address or a bracketed IPv6
// address and PORT is 1 to 65535.
bool IsHostPort(std::string_view text) {
  // The last colon starts the port, so the colons inside a bracketed IPv6 address stay in the
  // host.
  size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string_view host = text.substr(0, colon);
  std::string_view port = text.substr(colon + 1);
  // Five digits keep the value at 99999 or less, so the sum below cannot overflow before the range
  // test.
  if (port.size() > 5) return false;
  long value = 0;
  for (char c : port) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return false;
  bool bracketed = host.front() == '[' && host.back() == ']';
  for (char c : host) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_' || (bracketed && (c == ':' || c == '[' || c == ']'));
    if (!ok) return false;
  }
  return true;
}

// Index of the colon that ends the HOST:PORT at the front of |text|, or npos.
size_t HostPortEnd(std::string_view text) {
  size_t hostEnd = 0;
  if (text.starts_with('[')) {
    hostEnd = text.find(']');
    if (hostEnd == std::string_view::npos) return hostEnd;
  }
  size_t portColon = text.find(':', hostEnd);
  if (portColon == std::string_view::npos) return portColon;
  return text.find(':', portColon + 1);
}

}  // namespace

std::optional<HostRoute> ParseHostRoute(std::string_view route) {
  size_t cut = HostPortEnd(route);
  if (cut == std::string_view::npos) return std::nullopt;
  std::string_view from = route.substr(0, cut);
  std::string_view to = route.substr(cut + 1);
  if (!IsHostPort(from) || !IsHostPort(to)) return std::nullopt;
  return HostRoute{std::string(from), std::string(to)};
}

bool AddHostRoute(std::string_view route) {
  std::optional<HostRoute> parsed = ParseHostRoute(route);
  return parsed && AddHostRoute(parsed->hostPort, parsed->targetHostPort);
}

bool AddHostRoute(const std::string& hostPort, const std::string& targetHostPort) {
  if (!IsHostPort(hostPort) || !IsHostPort(targetHostPort)) return false;
  // The closing colon keeps a new route for "a:80" from removing the one for "a:8080".
  std::string prefix = hostPort + ":";
  std::lock_guard lock(routesMutex);
  std::erase_if(routes, [&](const std::string& route) { return route.starts_with(prefix); });
  routes.push_back(prefix + targetHostPort);
  return true;
}

void ClearHostRoutes() {
  std::lock_guard lock(routesMutex);
  routes.clear();
}

std::vector<std::string> HostRoutes() {
  std::lock_guard lock(routesMutex);
  return routes;
}

}  // namespace tarvik
