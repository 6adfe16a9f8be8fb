#include "app/run_without_window.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/check_rules_run.h"
#include "app/headless_run.h"
#include "app/ledger_report.h"
#include "concurrency/native_thread.h"
#include "demo/serve_demo.h"
#include "platform/language/language.h"
#include "platform/process/process.h"

namespace tarvik {
namespace {

int WithTransfers(int (*run)(const AppOptions&), const AppOptions& options) {
  PrepareForTransfers();
  int status = run(options);
  EndTransfers();
  return status;
}

}  // namespace

std::optional<int> RunWithoutWindow(const AppOptions& options) {
  // A command line speaks English unless told or the locale says Chinese.
  if (options.mode != AppMode::kWindow) {
    SetLanguage(options.language.value_or(SystemLanguage().value_or(Language::kEnglish)));
  }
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
      demo.pictureRetryAfterSeconds = options.retryAfterSeconds;
      demo.changedMarkup = options.changedMarkup;
      return ServeDemoUntilInterrupted(demo, options.port);
    }
    case AppMode::kHeadless:
      return WithTransfers(RunHeadless, options);
    case AppMode::kReport:
      return RunReport(options);
    case AppMode::kVerify:
      return RunVerify(options);
    case AppMode::kCheckRules:
      return WithTransfers(RunCheckRules, options);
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
}

void EndTransfers() {
  // A thread that has let go of the crawl may still be in its exit work
  // (its TLS state among it); ending the program under it can abort it.
  // Threads stuck in a transfer that ignores its abort are not waited for
  // longer than this.
  constexpr int64_t kLongestWaitMs = 5000;
  if (!WaitForStartedThreads(kLongestWaitMs)) {
    PrintText(stderr, "tarvik: some threads did not end within %lld s; ending without them\n",
              static_cast<long long>(kLongestWaitMs / 1000));
  }
}

}  // namespace tarvik
