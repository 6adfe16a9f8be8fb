// A process-wide table that sends connections for one host and port to
// another address while URLs (and so Host headers, cookies and TLS names)
// stay unchanged. Used by the command line's --connect-to, the demo site and
// tests. All functions are thread-safe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvik {

// Routes connections for |hostPort| ("HOST:PORT") to |targetHostPort|
// ("HOST2:PORT2"). A later route for the same HOST:PORT replaces the earlier
// one. Returns false, changing nothing, when either text is not HOST:PORT
// with a decimal port, or holds a character that cannot be in a host name.
bool AddHostRoute(const std::string& hostPort, const std::string& targetHostPort);

// The two halves of a route text.
struct HostRoute {
  std::string hostPort;        // HOST:PORT
  std::string targetHostPort;  // HOST2:PORT2
};

// Reads "HOST:PORT:HOST2:PORT2", where each HOST is a name, an IPv4 address
// or a bracketed IPv6 address and each PORT is 1 to 65535. nullopt when the
// text is not of that form.
std::optional<HostRoute> ParseHostRoute(std::string_view route);

// AddHostRoute for a "HOST:PORT:HOST2:PORT2" text; false, changing nothing,
// when ParseHostRoute refuses it.
bool AddHostRoute(std::string_view route);

// Removes every route.
void ClearHostRoutes();

// The routes as "HOST:PORT:HOST2:PORT2" entries, in the order they were added.
std::vector<std::string> HostRoutes();

}  // namespace tarvik
