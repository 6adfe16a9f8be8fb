/*
 * Checks how a route text is split into the host and port a URL names and the host and port to
 * connect to instead, and that the shared route list takes a text whole or leaves itself
 * unchanged.
 */
#include "platform/http/host_routing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvik {
namespace {

TEST(HostRoutingTest, ParseHostRouteReadsNamesAddressesAndBracketedIpv6) {
  struct Case {
    const char* route;
    const char* from;  // nullptr: refused
    const char* to;
  };
  const Case cases[] = {
      {"www.example.com:80:127.0.0.1:8080", "www.example.com:80", "127.0.0.1:8080"},
      {"[::1]:80:127.0.0.1:81", "[::1]:80", "127.0.0.1:81"},
      {"img.example.com:443:[::1]:8443", "img.example.com:443", "[::1]:8443"},
      {"[2001:db8::2]:80:[::1]:1", "[2001:db8::2]:80", "[::1]:1"},
      {"www.example.com:80", nullptr, nullptr},
      {"www.example.com:80:127.0.0.1", nullptr, nullptr},
      {"www.example.com:x:127.0.0.1:1", nullptr, nullptr},
      {"a:80:b:65536", nullptr, nullptr},
      {"a:0:b:1", nullptr, nullptr},
      {":80:b:1", nullptr, nullptr},
      {"a:80:b:1:2", nullptr, nullptr},
      {"[::1:80:b:1", nullptr, nullptr},
      {"ev il:80:b:1", nullptr, nullptr},
      {"a\r\n:80:b:1", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<HostRoute> route = ParseHostRoute(c.route);
    if (c.from == nullptr) {
      EXPECT_FALSE(route) << c.route;
      continue;
    }
    ASSERT_TRUE(route) << c.route;
    EXPECT_EQ(route->hostPort, c.from) << c.route;
    EXPECT_EQ(route->targetHostPort, c.to) << c.route;
  }
}

TEST(HostRoutingTest, RouteTextAddsOrRefusesWholly) {
  // The list outlives a single test, so it is emptied before counting and again at the end.
  ClearHostRoutes();
  EXPECT_TRUE(AddHostRoute(std::string_view("[::1]:80:127.0.0.1:1")));
  EXPECT_FALSE(AddHostRoute(std::string_view("www.example.com:80")));
  ASSERT_EQ(HostRoutes().size(), 1u);
  EXPECT_EQ(HostRoutes()[0], "[::1]:80:127.0.0.1:1");
  ClearHostRoutes();
}

}  // namespace
}  // namespace tarvik
