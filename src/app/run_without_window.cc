#include "app/run_without_window.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>

#include "app/check_rules_run.h"
#include "app/headless_run.h"
#include "app/ledger_report.h"
#include "demo/serve_demo.h"
#include "platform/http/curl_share.h"

namespace tarvik {

std::optional<int> RunWithoutWindow(const AppOptions& options) {
  switch (options.mode) {
    case AppMode::kServeDemo: {
      DemoOptions demo;
      demo.latencyMs = options.latencyMs;
      demo.categories = options.categories;
      demo.listPagesPerCategory = options.listPages;
      demo.galleriesPerListPage = options.galleries;
      demo.minPictures = options.minPictures;
      demo.maxPictures = std::max(options.minPictures, options.maxPictures);
      demo.pictureWidth = options.pictureWidth;
      demo.pictureHeight = options.pictureWidth * 3 / 4;
      demo.picturePadding = options.picturePadding;
      return ServeDemoUntilInterrupted(demo, options.port);
    }
    case AppMode::kHeadless:
      PrepareForTransfers();
      return RunHeadless(options);
    case AppMode::kReport:
      return RunReport(options);
    case AppMode::kCheckRules:
      PrepareForTransfers();
      return RunCheckRules(options);
    case AppMode::kWindow:
      break;
  }
  return std::nullopt;
}

void PrepareForTransfers() {
#if defined(__GLIBC__)
  // Page faults cost more than a picture's own work on a virtual machine.
  constexpr int kKeepBytes = 1 << 20;
  mallopt(M_TRIM_THRESHOLD, kKeepBytes);
  mallopt(M_MMAP_THRESHOLD, kKeepBytes);
#endif
  InitHttpLibrary();
}

}  // namespace tarvik
