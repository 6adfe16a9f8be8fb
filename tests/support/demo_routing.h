// Serves the demo site for a test: on a free port of 127.0.0.1, with the
// site's host names routed there in place of any earlier routes, as the
// program's --demo does.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "demo/demo_site.h"
#include "platform/http/host_routing.h"

namespace tarvik::test {

// The running site, or null when it could not start or be routed.
inline std::unique_ptr<DemoSite> ServeDemo(DemoOptions options) {
  auto site = std::make_unique<DemoSite>(std::move(options));
  if (!site->Start(0)) return nullptr;
  ClearHostRoutes();
  for (const std::string& route : site->ConnectToArguments()) {
    if (!AddHostRoute(route)) return nullptr;
  }
  return site;
}

}  // namespace tarvik::test
