// The network settings of a crawl: how the site is reached (proxy, user
// agent, an extra cookie, certificate checks) and how hard it is asked
// (requests per second, attempts), read from the settings page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/report/crawl_report.h"
#include "http/cookies_file.h"
#include "mainwindow/crawl_settings.h"
#include "platform/http/http_component.h"

namespace tarvik {

struct CrawlNetwork {
  std::string proxy;      // empty: the environment's proxy variables
  std::string userAgent;  // empty: the built-in ones
  std::string cookie;     // sent with every request; empty: none
  // A browser's cookies (cookies.txt), each sent where it belongs; null for none.
  std::shared_ptr<const CookiesFile> cookiesFile;
  bool verifyTls = false;
  double requestsPerSecond = 0;     // per host; 0: no limit
  int32_t attempts = 3;             // per page and picture
  int32_t pauseMs = 0;              // between two requests to a host, 0.5 to 1.5 times this
  int32_t maxBackOffSeconds = 120;  // the longest wait a site may ask for
};

// The set-up and stall time-outs of every transfer of the crawl; the total
// deadline, minimum speed and size caps are the crawl's limits.
inline constexpr int32_t kResolveTimeoutMs = 10000;
inline constexpr int32_t kConnectTimeoutMs = 10000;
inline constexpr int32_t kStallTimeoutMs = 30000;

inline constexpr int32_t kMaxAttempts = 10;
inline constexpr double kMaxRequestsPerSecond = 1000;
inline constexpr int32_t kMaxPauseMs = 600'000;
inline constexpr int32_t kMaxBackOffSeconds = 3600;

// Reads the network settings into |network|; what cannot work is returned
// as kSetting entries whose subject is the box's caption (GBK): a proxy that
// is not "http://", "https://", "socks5://" or "socks5h://" + [user:password@]
// host[:port], a rate that is not a number from 0 to 1000, attempts that are
// not a whole number from 1 to 10, a pause that is not a whole number of
// milliseconds up to 600000, a longest wait that is not a whole number of
// seconds from 1 to 3600, a cookie or user agent holding a control
// character, a cookies file that cannot be read or has a malformed line
// (its number said). |network| is filled only when nothing is wrong. Any
// thread.
std::vector<ReportEntry> ReadNetworkSettings(const CrawlSettings& settings, CrawlNetwork* network);

// Puts |network|'s proxy (or the environment's) and certificate checks on
// |component|, and the crawl's time-outs; they stay for every later
// exchange. The cookie and user agent go with each request's headers.
void ApplyNetwork(HttpComponent& component, const CrawlNetwork& network);

// The Cookie header text of a request to |url|: the cookies file's cookies
// that match it now, then the extra cookie; empty for none. Any thread.
std::string CookieFor(const CrawlNetwork& network, std::string_view url);

}  // namespace tarvik
