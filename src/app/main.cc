// tarvik: the main window, a headless crawl, a report, a rule check or the demo site.
#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/check_rules_run.h"
#include "app/command_line.h"
#include "app/headless_run.h"
#include "app/ledger_report.h"
#include "app/window_run.h"
#include "demo/serve_demo.h"

namespace {

// Every transfer borrows and gives back a few buffers of 16 to 64 KiB. With
// the allocator's defaults each give-back hands the pages to the kernel and
// the next transfer faults them in again: several page faults per picture,
// which cost more than the picture's own work on a virtual machine. Freed
// memory up to 1 MiB per arena stays for reuse instead.
void KeepFreedBuffersForReuse() {
#if defined(__GLIBC__)
  constexpr int kKeepBytes = 1 << 20;
  mallopt(M_TRIM_THRESHOLD, kKeepBytes);
  mallopt(M_MMAP_THRESHOLD, kKeepBytes);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  tarvik::AppOptions options;
  if (auto status = tarvik::ParseCommandLine(argc, argv, &options)) return *status;
  switch (options.mode) {
    case tarvik::AppMode::kServeDemo: {
      tarvik::DemoOptions demo;
      demo.latencyMs = options.latencyMs;
      demo.categories = options.categories;
      demo.listPagesPerCategory = options.listPages;
      demo.galleriesPerListPage = options.galleries;
      demo.minPictures = options.minPictures;
      demo.maxPictures = std::max(options.minPictures, options.maxPictures);
      demo.pictureWidth = options.pictureWidth;
      demo.pictureHeight = options.pictureWidth * 3 / 4;
      demo.picturePadding = options.picturePadding;
      return tarvik::ServeDemoUntilInterrupted(demo, options.port);
    }
    case tarvik::AppMode::kHeadless:
      KeepFreedBuffersForReuse();
      return tarvik::RunHeadless(options);
    case tarvik::AppMode::kReport:
      return tarvik::RunReport(options);
    case tarvik::AppMode::kCheckRules:
      return tarvik::RunCheckRules(options);
    case tarvik::AppMode::kWindow:
      KeepFreedBuffersForReuse();
      break;
  }
  return tarvik::RunWindow(argc, argv, options);
}
