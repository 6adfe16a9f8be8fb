/*
 * Runs the demo site in the foreground: starts it, prints how to reach it, blocks until a stop
 * request and then prints the request counts. A failed start skips all of that and yields 1.
 */
#include "demo/serve_demo.h"

#include <cstdio>

#include "demo/demo_site.h"
#include "demo/stop_wait.h"
#include "platform/process/process.h"

namespace tarvik {

int ServeDemoUntilInterrupted(const DemoOptions& options, int port) {
  // Declared outside the site's block so that it outlives the site: the site's threads start with
  // the signals already blocked, and the old mask returns only after they have ended.
  StopWait stopWait;
  int result = 0;
  {
    // Nobody reads the log of a site served from the command line, and it
    // would grow without bound.
    DemoOptions served = options;
    served.keepRequestLog = false;
    DemoSite site(served);
    if (!site.Start(port)) {
      PrintText(stderr, "cannot serve the demo site on 127.0.0.1:%d\n", port);
      result = 1;
    } else {
      std::vector<std::string> routes = site.ConnectToArguments();
      PrintText(stdout, "demo site listening on 127.0.0.1:%d\n", site.Port());
      PrintText(stdout, "  pages:    %s\n", kDemoHomeUrl);
      PrintText(stdout, "  pictures: %s<gallery>/<m>.jpg (Referer: the gallery page)\n",
                kDemoImageBase);
      PrintText(stdout, "  %zu categories, %zu galleries, %d pictures\n", site.Categories().size(),
                site.Galleries().size(), site.Catalog().TotalPictures());
      PrintText(stdout, "route both hosts here with:\n");
      for (const std::string& route : routes)
        PrintText(stdout, "  --connect-to %s\n", route.c_str());
      PrintText(stdout, "for example:\n  curl --connect-to %s %s\n", routes[0].c_str(),
                kDemoHomeUrl);
      PrintText(stdout, "press Ctrl-C to stop\n");
      // Piped output is fully buffered, so without this flush a reader would not see the port
      // until the site stops.
      std::fflush(stdout);
      stopWait.Wait();
      // Stopping first lets every worker finish, so the counts read next are final.
      site.Stop();
      // What a client asked for, for benchmarks that count requests.
      DemoRequestKinds kinds = site.RequestKinds();
      PrintText(stdout,
                "demo site stopped; requests: home=%d list=%d gallery=%d pictures=%d other=%d\n",
                kinds.home, kinds.list, kinds.gallery, kinds.pictures, kinds.other);
      std::fflush(stdout);
    }
  }
  return result;
}

}  // namespace tarvik
