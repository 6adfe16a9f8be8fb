#include "crawler/crawl_control.h"

#include <array>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "crawler/crawl_globals.h"
#include "crawler/home_page_stage.h"
#include "crawler/retry_failed_stage.h"
#include "crawler/settings_check.h"
#include "http/http_request.h"
#include "mainwindow/control_ids.h"
#include "platform/sync/monotonic_clock.h"
#include "regex/regex_object.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr char kDownloadedLabel[] =
    "\xD2\xD1\xCF\xC2\xD4\xD8\xCD\xBC\xC6\xAC\xA3\xBA";  // 已下载图片：
constexpr char kCollectingLabel[] =
    "\xD5\xFD\xD4\xDA\xB2\xC9\xBC\xAF\xC8\xCE\xCE\xF1\xCA\xFD\xA3\xBA";  // 正在采集任务数：
constexpr char kDownloadingLabel[] =
    "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8\xB5\xC4\xC8\xCE\xCE\xF1\xCA\xFD\xA3"
    "\xBA";  // 正在下载的任务数：

constexpr char kCannotStart[] = "The crawl cannot start:";
constexpr char kWaitingLabel[] = " \xB5\xC8\xB4\xFD ";  // 等待

constexpr int32_t kPoolIdleTimeoutMs = 5000;
constexpr int32_t kCategoryPoolMaxThreads = 2;
constexpr int32_t kTickMs = 1000;

void SetEnabledLocked(const char* button, bool enabled) {
  CrawlGlobals& g = Globals();
  std::lock_guard<CriticalSection> lock(g.sharedLock);
  g.window.SetEnabled(button, enabled);
}

// Shows |entry| in the first pane of the status bar.
void ShowInStatusBar(const ReportEntry& entry) {
  CrawlGlobals& g = Globals();
  std::lock_guard<CriticalSection> lock(g.sharedLock);
  g.window.SetStatusText(0, DescribeEntry(entry));
}

void EmptyQueue(MemoryQueue& queue) {
  std::string item;
  while (queue.Count() > 0) {
    if (!queue.PopText(&item)) break;
  }
}

// The three pools in pipeline order.
std::array<ThreadPool*, 3> Pools() {
  CrawlGlobals& g = Globals();
  return {&g.categoryPool, &g.collectPool, &g.downloadPool};
}

bool AllPoolsIdle() {
  // Pipeline order matters: a task posts its follow-ups before it ends, so a
  // pool seen idle has already handed all its work to the pools asked later.
  for (ThreadPool* pool : Pools()) {
    if (!pool->IsIdle()) return false;
  }
  return true;
}

bool AllPoolsRunning() {
  for (ThreadPool* pool : Pools()) {
    if (pool->State() != PoolState::Running) return false;
  }
  return true;
}

// Creates the three pools; when one cannot be created the ones this call made
// are stopped again, so that a later Start is not refused for ever.
bool CreatePools(int32_t collectThreads, int32_t downloadThreads) {
  CrawlGlobals& g = Globals();
  if (!g.categoryPool.Create(1, kCategoryPoolMaxThreads, kPoolIdleTimeoutMs)) return false;
  if (!g.collectPool.Create(1, collectThreads, kPoolIdleTimeoutMs)) {
    g.categoryPool.Stop(StopMode::DropNoWait);
    return false;
  }
  if (!g.downloadPool.Create(1, downloadThreads, kPoolIdleTimeoutMs)) {
    g.categoryPool.Stop(StopMode::DropNoWait);
    g.collectPool.Stop(StopMode::DropNoWait);
    return false;
  }
  return true;
}

// A crawl that cannot start says why: the first problem in the status bar,
// all of them in a message box and in the report; Start is enabled again.
void RefuseToStart(std::vector<ReportEntry> problems) {
  CrawlGlobals& g = Globals();
  ShowInStatusBar(problems.front());
  std::string alert = kCannotStart;
  for (const ReportEntry& problem : problems) {
    alert += '\n';
    alert += DescribeEntry(problem);
  }
  g.window.PostAlert(alert);
  for (ReportEntry& problem : problems) {
    g.report.Add(problem.kind, std::move(problem.subject), std::move(problem.reason));
  }
  SetEnabledLocked(kButtonStart, true);
}

void RunCrawlBody(HttpRequest& request, RegexObject& regex) {
  CrawlGlobals& g = Globals();
  std::string siteUrl;
  {
    std::lock_guard<CriticalSection> lock(g.sharedLock);
    siteUrl = g.settings.SiteUrl();
  }
  // Settings that cannot work stop the crawl before its first request.
  std::vector<ReportEntry> problems = CheckCrawlSettings(g.settings);
  if (!problems.empty()) {
    RefuseToStart(std::move(problems));
    return;
  }
  // The picture root is fixed for the whole crawl: its ledger and its lock
  // belong to it.
  g.crawlRoot = g.settings.PictureRoot();
  LedgerOpenResult ledger = g.ledger.Open(
      g.crawlRoot, g.ledgerInMemory ? LedgerAccess::kCrawlInMemory : LedgerAccess::kCrawl);
  if (ledger.status != LedgerStatus::kOpen) {
    RefuseToStart({{ReportKind::kSetting, "ledger", std::move(ledger.message)}});
    return;
  }
  g.countersAtStart = CountersNow();
  g.ledger.BeginRun();
  // Checked above; fixed for the whole crawl, as the gate's rules are.
  ReadNetworkSettings(g.settings, &g.network);
  g.gate.SetRules({.requestsPerSecond = g.network.requestsPerSecond,
                   .pauseMs = g.network.pauseMs,
                   .maxBackOffMs = g.network.maxBackOffSeconds * 1000});

  EmptyQueue(g.categoryQueue);
  EmptyQueue(g.listPageQueue);
  EmptyQueue(g.imageGalleryQueue);
  EmptyQueue(g.imageFolderQueue);
  EmptyQueue(g.imageRowQueue);

  int32_t collectThreads;
  int32_t downloadThreads;
  {
    std::lock_guard<CriticalSection> lock(g.sharedLock);
    collectThreads = g.settings.CollectThreads();
  }
  {
    std::lock_guard<CriticalSection> lock(g.sharedLock);
    downloadThreads = g.settings.DownloadThreads();
  }

  if (!CreatePools(collectThreads, downloadThreads)) {
    CloseLedger(false);
    SetEnabledLocked(kButtonStart, true);
    return;
  }
  SetEnabledLocked(kButtonStop, true);

  if (g.retryFailedOnly.load()) {
    RunRetryFailedStage();
  } else {
    RunHomePageStage(request, regex, siteUrl);
  }

  // A pool that runs dry raises poolsIdle, so the end is seen at once; the
  // tick only paces the status bar.
  int64_t lastRefresh = MonotonicMilliseconds();
  while (true) {
    if (AllPoolsIdle()) break;
    if (!AllPoolsRunning()) return;  // Stop was pressed; its handler sets the buttons
    g.poolsIdle.Wait(kTickMs);
    if (MonotonicMilliseconds() - lastRefresh >= kTickMs) {
      RefreshStatusBar();
      lastRefresh = MonotonicMilliseconds();
    }
  }

  SetEnabledLocked(kButtonStop, false);
  // Idle pools go at once; waiting for them lets a new Start create them.
  for (ThreadPool* pool : Pools()) pool->Stop(StopMode::DrainAndWait);
  std::string ledgerError = g.ledger.WriteError();
  CloseLedger(false);
  if (!ledgerError.empty()) g.report.Add(ReportKind::kLedger, g.crawlRoot, ledgerError);
  RefreshStatusBar();
  size_t first = 0;
  for (const ReportEntry& entry : g.report.Since(&first)) {
    if (entry.kind == ReportKind::kSite || entry.kind == ReportKind::kLedger) {
      ShowInStatusBar(entry);
    }
  }
  SetEnabledLocked(kButtonStart, true);
}

}  // namespace

void RefreshStatusBar() {
  CrawlGlobals& g = Globals();
  const CrawlCounters& c = g.counters;
  std::lock_guard<CriticalSection> lock(g.sharedLock);
  g.window.SetStatusText(0, std::string(kDownloadedLabel) + ToDecimal(c.downloadedCount.load()) +
                                "/" + ToDecimal(c.totalImageCount.load()));
  g.window.SetStatusText(1, std::string(kCollectingLabel) + ToDecimal(c.activeCollectTasks.load()));
  std::string downloading =
      std::string(kDownloadingLabel) + ToDecimal(c.activeDownloadTasks.load());
  // A host the site told to wait is said here, so a quiet crawl is explained.
  for (const auto& [host, ms] : g.gate.BackingOff()) {
    downloading += kWaitingLabel;
    downloading += host;
    downloading += ' ';
    downloading += ToDecimal(static_cast<int32_t>((ms + 999) / 1000));
    downloading += " s";
  }
  g.window.SetStatusText(2, downloading);
}

void OnStartClicked() {
  CrawlGlobals& g = Globals();
  g.stopFlag->store(false);
  g.report.Clear();
  g.galleries.Clear();
  g.counters.nextRowNumber.store(1);
  // Row k of this crawl must sit at index k - 1, where the download stage
  // looks for it, so rows of an earlier crawl go.
  g.window.ListClear(kListResults);
  g.window.SetEnabled(kButtonStart, false);
  if (!g.crawlThread.Start(RunCrawl)) g.window.SetEnabled(kButtonStart, true);
}

void OnPauseClicked() {
  CrawlGlobals& g = Globals();
  g.window.SetEnabled(kButtonPause, false);
  g.categoryPool.Pause();
  g.collectPool.Pause();
  g.downloadPool.Pause();
}

void OnContinueClicked() {
  CrawlGlobals& g = Globals();
  g.window.SetEnabled(kButtonContinue, false);
  g.categoryPool.Resume();
  g.collectPool.Resume();
  g.downloadPool.Resume();
  g.window.SetEnabled(kButtonPause, true);
  g.window.SetEnabled(kButtonContinue, true);
}

void OnStopClicked() {
  CrawlGlobals& g = Globals();
  g.window.SetEnabled(kButtonStop, false);
  // Transfers end at once; the figures shown next are final, nothing lands
  // on disk after them.
  StopCrawlAndWait();
  RefreshStatusBar();
  g.window.SetEnabled(kButtonStart, true);
  g.window.SetEnabled(kButtonPause, true);
}

int32_t RunCrawl(int32_t /*unused*/) {
  HttpRequest request;
  RegexObject regex;
  RunCrawlBody(request, regex);
  return 0;
}

}  // namespace tarvik
