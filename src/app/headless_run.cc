#include "app/headless_run.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app_setup.h"
#include "app/json_progress.h"
#include "app/progress_line.h"
#include "crawler/control/crawl_control.h"
#include "crawler/report/crawl_report.h"
#include "crawler/state/crawl_estimate.h"
#include "crawler/state/crawl_status.h"
#include "mainwindow/control_ids.h"
#include "mainwindow/main_window.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/language/catalogue.h"
#include "platform/process/process.h"
#include "platform/sync/monotonic_clock.h"
#include "platform/sync/stop_signals.h"
#include "platform/window/headless_toolkit.h"

namespace tarvik {
namespace {

// How often the progress line and the report are brought up to date.
constexpr int32_t kTickMs = 50;

ProgressFigures ReadFigures(const Crawl& crawl, const WindowModel& window) {
  ProgressFigures figures;
  for (int pane = 0; pane < 3; ++pane) figures.status[pane] = GbkToUtf8(window.StatusText(pane));
  CrawlPace pace = PaceNow(crawl);
  figures.rate = pace.rate;
  figures.secondsLeft = pace.secondsLeft;
  figures.lowerBound = pace.lowerBound;
  return figures;
}

// Prints the report's entries from |*next| on, one line each on stderr;
// with |quiet| only those that end or spoil the whole run (settings, site, ledger).
void PrintReport(const Crawl& crawl, size_t* next, bool quiet, ProgressLine& progress) {
  for (const ReportEntry& entry : crawl.report.Since(next)) {
    // What ends or spoils the whole run is said even with --quiet.
    bool runLevel = entry.kind == ReportKind::kSite || entry.kind == ReportKind::kSetting ||
                    entry.kind == ReportKind::kLedger || entry.kind == ReportKind::kWarning;
    if (quiet && !runLevel) continue;
    progress.Finish();
    PrintText(stderr, "tarvik: %s\n", GbkToUtf8(DescribeEntry(entry)).c_str());
  }
}

// How the run ended, for the exit status and the last JSON line.
struct Outcome {
  int exitStatus = kExitOk;
  const char* status = "done";
};

// Called once every task has ended, so the figures match the disk. Says on
// stderr what the figures alone do not.
Outcome Judge(const Crawl& crawl, const CrawlSummary& sum, bool interrupted, bool quiet, bool json,
              bool retryFailed) {
  const CrawlReport& report = crawl.report;
  // Settings the crawl refused (the ledger's folder among them) stop it
  // before it starts: there is nothing to sum up, and the reasons are out.
  if (report.Count(ReportKind::kSetting) > 0 && !interrupted) return {kExitBadArguments, "refused"};
  if (interrupted) return {StopStatus(StopSignal()), "stopped"};
  if (report.Count(ReportKind::kSite) > 0) return {kExitSomeFailed, "incomplete"};  // said why
  if (retryFailed && sum.galleries == 0) {
    PrintText(stderr, "tarvik: %s\n", TrUtf8("the ledger lists no failed picture").c_str());
    return {};
  }
  if (report.Count(ReportKind::kLedger) > 0) return {kExitSomeFailed, "incomplete"};  // said why
  if (sum.galleries == 0 && sum.pagesFailed == 0) {
    PrintText(stderr, "tarvik: %s\n", TrUtf8("no gallery was found on the site").c_str());
    return {kExitSomeFailed, "incomplete"};
  }
  if (crawl.dryRun) {
    // Nothing was to be fetched: only the pages count.
    if (sum.pagesFailed == 0) return {};
    PrintText(stderr, "tarvik: %s\n",
              TrUtf8Args(json ? "%1 pages failed (reasons in the JSON lines)"
                              : "%1 pages failed (reasons above)",
                         {std::to_string(sum.pagesFailed)})
                  .c_str());
    return {kExitSomeFailed, "incomplete"};
  }
  bool complete =
      sum.failed == 0 && sum.pagesFailed == 0 && sum.saved + sum.skipped >= sum.pictures;
  if (int32_t notKept = report.NotKept(); notKept > 0 && !quiet && !json) {
    PrintText(stderr,
              "tarvik: %d more failures are not listed above (the first %zu are); "
              "tarvik --report --out \"%s\" lists every failed picture\n",
              notKept, CrawlReport::kMaxEntries, NativePath(crawl.crawlRoot).c_str());
  }
  if (!complete) {
    PrintText(stderr, "tarvik: %s\n",
              TrUtf8Args(json    ? "%1 pictures and %2 pages failed (reasons in the JSON lines)"
                         : quiet ? "%1 pictures and %2 pages failed (run without --quiet for "
                                   "the reasons)"
                                 : "%1 pictures and %2 pages failed (reasons above)",
                         {std::to_string(sum.failed), std::to_string(sum.pagesFailed)})
                  .c_str());
  }
  return complete ? Outcome{} : Outcome{kExitSomeFailed, "incomplete"};
}

// "estimate: 745 pictures in 54 galleries, 12 on disk, 733 to fetch: about
// 0:02 (9 ms a page, 10 download threads)", then the figures for scripts.
void PrintEstimate(const CrawlEstimate& e) {
  std::string time = "nothing to fetch";
  if (std::optional<int64_t> seconds = e.Seconds(); seconds && e.toFetch > 0) {
    time = "about " + GbkToUtf8(ClockText(*seconds));
    if (e.secondsAtPageSpeed) {
      time += " (" + std::to_string(e.msPerPage) + " ms a page, " +
              std::to_string(e.downloadThreads) + " download threads";
      if (e.HeldBackByPoliteness()) {
        time += "; held back by the configured rate and pause";
      }
      time += ")";
    }
  }
  PrintText(stdout, "estimate: %d pictures in %d galleries, %d on disk, %d to fetch: %s\n",
            e.pictures, e.galleries, e.onDisk, e.toFetch, time.c_str());
  auto orNone = [](const std::optional<int64_t>& value) {
    return value ? std::to_string(*value) : std::string("none");
  };
  PrintText(stdout,
            "estimate: pages_read=%d ms_per_page=%lld seconds_at_page_speed=%s "
            "seconds_at_politeness=%s\n",
            e.pagesRead, static_cast<long long>(e.msPerPage), orNone(e.secondsAtPageSpeed).c_str(),
            orNone(e.secondsAtPoliteness).c_str());
}

CrawlSummary Summarise(const Crawl& crawl, int64_t startMs) {
  const CrawlCounters& c = crawl.counters;
  return {.galleries = c.galleryCount.load(),
          .pictures = c.totalImageCount.load(),
          .saved = c.downloadedCount.load(),
          .skipped = c.skippedImageCount.load(),
          .failed = c.failedImageCount.load(),
          .pagesFailed = c.failedPageCount.load(),
          .seconds = static_cast<double>(MonotonicMilliseconds() - startMs) / 1000.0};
}

// Writes the JSON lines of what happened since the last call, and the
// problems the report has from |*next| on.
void PrintEvents(Crawl& crawl, size_t* next) {
  std::string lines;
  for (const ReportEntry& entry : crawl.report.Since(next)) lines += JsonProblem(entry);
  for (const CrawlEvent& event : crawl.events.Take()) lines += JsonEvent(event);
  if (lines.empty()) return;
  WriteText(stdout, lines);
  std::fflush(stdout);
}

}  // namespace

int RunHeadless(const AppOptions& options) {
  std::unique_ptr<DemoSite> demoSite;
  if (!PrepareNetwork(options, &demoSite)) return kExitBadArguments;

  WindowModel window;
  HeadlessToolkit toolkit;
  toolkit.InstallPump();
  MainWindow mainWindow(window, toolkit, DataDirectory());
  std::unique_ptr<Crawl> crawl = PrepareCrawl(options, mainWindow);
  if (!crawl) return kExitBadArguments;
  if (window.GetText(kEditSiteUrl).empty()) {
    PrintText(stderr, "tarvik: %s\n",
              TrUtf8("no site address (give --site URL, --config FILE or --demo)").c_str());
    return kExitBadArguments;
  }
  const bool json = options.jsonProgress;
  if (json) crawl->events.Listen();
  crawl->retryFailedOnly = options.retryFailed;
  crawl->dryRunOnly = options.dryRun;
  crawl->ledgerInMemory = options.ledgerInMemory;
  InstallStopSignals();

  ProgressLine progress(!options.quiet && !json);
  size_t reported = 0;
  size_t reportedAsJson = 0;
  int64_t startMs = MonotonicMilliseconds();
  if (json) {
    WriteText(stdout, JsonStarted(window.GetText(kEditSiteUrl), crawl->settings.PictureRoot()));
  }
  // Settings that cannot work end the crawl before its first request; the
  // report says which.
  window.Click(kButtonStart);
  bool interrupted = false;
  while (crawl->crawlThread.IsRunning()) {
    if (StopSignal() != 0 && !interrupted) {
      interrupted = true;
      progress.Finish();
      PrintText(stderr, "tarvik: %s\n", TrUtf8("stopping...").c_str());
      window.Click(kButtonStop);  // returns once every task has let go
      break;
    }
    toolkit.RunPending();
    // JSON lines carry every failure; stderr keeps what ends the run.
    PrintReport(*crawl, &reported, options.quiet || json, progress);
    if (json) PrintEvents(*crawl, &reportedAsJson);
    progress.Show(ReadFigures(*crawl, window));
    // Waiting on the crawl thread itself: the run ends the moment the crawl
    // does, not at the next tick.
    crawl->crawlThread.Wait(kTickMs);
  }
  // The pools may still be tearing down after a natural end: the summary
  // waits for the last task so its figures match the disk.
  crawl->StopAndWait();
  RefreshStatusBar(*crawl);
  PrintReport(*crawl, &reported, options.quiet || json, progress);
  progress.Show(ReadFigures(*crawl, window), true);
  progress.Finish();
  const CrawlSummary sum = Summarise(*crawl, startMs);
  const bool ran = crawl->report.Count(ReportKind::kSetting) == 0 || interrupted;
  std::optional<CrawlEstimate> estimate;
  if (crawl->dryRun && ran) estimate = EstimateNow(*crawl);
  if (json) {
    PrintEvents(*crawl, &reportedAsJson);
  } else if (ran) {
    if (estimate) PrintEstimate(*estimate);
    PrintText(stdout,
              "summary: galleries=%d images=%d saved=%d skipped=%d failed=%d seconds=%.1f "
              "pages_failed=%d\n",
              sum.galleries, sum.pictures, sum.saved, sum.skipped, sum.failed, sum.seconds,
              sum.pagesFailed);
  }
  const Outcome outcome = Judge(*crawl, sum, interrupted, options.quiet, json, options.retryFailed);
  if (json) {
    WriteText(stdout, JsonFinished(sum, outcome.status, outcome.exitStatus,
                                   estimate ? &*estimate : nullptr));
  }
  std::fflush(stdout);
  return outcome.exitStatus;
}

}  // namespace tarvik
