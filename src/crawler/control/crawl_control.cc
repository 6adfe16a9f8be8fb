#include "crawler/control/crawl_control.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "crawler/rules/rule_check.h"
#include "crawler/rules/rule_check_render.h"
#include "crawler/rules/settings_check.h"
#include "crawler/stages/download_stage.h"
#include "crawler/stages/home_page_stage.h"
#include "crawler/stages/library_check.h"
#include "crawler/stages/retry_failed_stage.h"
#include "crawler/state/crawl.h"
#include "crawler/state/crawl_status.h"
#include "http/http_request.h"
#include "mainwindow/control_ids.h"
#include "platform/encoding/encoding.h"
#include "platform/fs/file_system.h"
#include "platform/http/curl_share.h"
#include "platform/language/catalogue.h"
#include "platform/sync/monotonic_clock.h"
#include "regex/regex_object.h"
#include "text/text.h"

namespace tarvik {
namespace {

constexpr char kCannotStart[] = "爬取无法开始：";

constexpr int32_t kPoolIdleTimeoutMs = 5000;
constexpr int32_t kPreviewCandidates = 64;
constexpr int32_t kNoticeMs = 4000;
constexpr int32_t kLastCrawlWaitMs = 2000;
constexpr int32_t kCategoryPoolMaxThreads = 2;
constexpr int32_t kTickMs = 1000;

// Moves the crawl from one of |from| to |to|; false when it was in none of
// them (another thread moved it first: a natural end against Stop or Pause).
bool MoveState(Crawl& g, std::initializer_list<CrawlState> from, CrawlState to) {
  CrawlState now = g.state.load();
  do {
    if (std::find(from.begin(), from.end(), now) == from.end()) return false;
  } while (!g.state.compare_exchange_weak(now, to));
  return true;
}

// Sets the buttons for the state the crawl is in now: idle, only Start;
// running, Pause and Stop; paused, Continue and Stop; stopping, none. The
// state is read under sharedLock, so of two threads showing it the later one
// shows the latest.
void ShowButtons(Crawl& g) {
  {
    std::lock_guard<CriticalSection> lock(g.sharedLock);
    const CrawlState state = g.state.load();
    const bool idle =
        state == CrawlState::kIdle || state == CrawlState::kStopped || state == CrawlState::kDone;
    g.window.SetEnabled(kButtonStart, idle);
    g.window.SetEnabled(kButtonEstimate, idle);
    g.window.SetEnabled(kButtonPause, state == CrawlState::kRunning);
    g.window.SetEnabled(kButtonContinue, state == CrawlState::kPaused);
    g.window.SetEnabled(kButtonStop, state == CrawlState::kRunning || state == CrawlState::kPaused);
  }
  RefreshStatusBar(g);
}

// The crawl has let go: the log, the figures and how it ended. A natural end
// is shown only when neither Stop nor a refusal got there first.
void ShowEnd(Crawl& g, CrawlState state) {
  if (state == CrawlState::kDone) {
    if (!MoveState(g, {CrawlState::kRunning, CrawlState::kPaused}, CrawlState::kDone)) return;
  } else {
    g.state.store(state);
  }
  g.log.Publish(g.report);
  std::string message = EndMessage(g, state == CrawlState::kStopped);
  g.window.SetStatusMessage(message);
  ShowButtons(g);
  if (g.window.GetTicked(kCheckNotify) && CrawlMilliseconds(g) >= g.limits.desktopNoticeAfterMs) {
    g.window.PostDesktopNotice("Tarvik", message);
  }
  if (g.onEnd) g.onEnd(message);
}

void EmptyQueue(MemoryQueue& queue) {
  std::string item;
  while (queue.Count() > 0) {
    if (!queue.PopText(&item)) break;
  }
}

// The three pools in pipeline order.
std::array<ThreadPool*, 3> Pools(Crawl& g) {
  return {&g.categoryPool, &g.collectPool, &g.downloadPool};
}

bool AllPoolsIdle(Crawl& g) {
  // Pipeline order matters: a task posts its follow-ups before it ends, so a
  // pool seen idle has already handed all its work to the pools asked later.
  for (ThreadPool* pool : Pools(g)) {
    if (!pool->IsIdle()) return false;
  }
  return true;
}

bool AllPoolsRunning(Crawl& g) {
  for (ThreadPool* pool : Pools(g)) {
    if (pool->State() != PoolState::Running) return false;
  }
  return true;
}

// Creates the three pools; when one cannot be created the ones this call made
// are stopped again, so that a later Start is not refused for ever.
bool CreatePools(Crawl& g, int32_t collectThreads, int32_t downloadThreads) {
  if (!g.categoryPool.Create(1, kCategoryPoolMaxThreads, kPoolIdleTimeoutMs)) return false;
  if (!g.collectPool.Create(1, collectThreads, kPoolIdleTimeoutMs)) {
    g.categoryPool.Stop(StopMode::DropNoWait);
    return false;
  }
  // Each thread moves many picture transfers at once (a picture loop).
  g.downloadSlots.store(downloadThreads);
  if (!g.downloadPool.Create(1, std::min(downloadThreads, Crawl::kPictureLanes),
                             kPoolIdleTimeoutMs)) {
    g.categoryPool.Stop(StopMode::DropNoWait);
    g.collectPool.Stop(StopMode::DropNoWait);
    return false;
  }
  return true;
}

// A crawl that cannot start says why: the first problem in the status bar,
// all of them in a message box, in the report and in the log; Start is
// enabled again.
void RefuseToStart(Crawl& g, std::vector<ReportEntry> problems) {
  g.window.SetStatusMessage(Tr("未开始：") + DescribeEntry(problems.front()));
  std::string alert = Tr(kCannotStart);
  for (const ReportEntry& problem : problems) {
    alert += '\n';
    alert += DescribeEntry(problem);
  }
  g.window.PostAlert(alert);
  // The report is this start's: its problems only. The log keeps the last
  // crawl's entries and gains these.
  g.report.Clear();
  g.log.ReportCleared();
  for (ReportEntry& problem : problems) {
    g.report.Add(problem.kind, std::move(problem.subject), std::move(problem.reason));
  }
  g.log.Publish(g.report);
  // Unless Stop is under way, which ends the crawl itself.
  MoveState(g, {CrawlState::kRunning, CrawlState::kPaused}, CrawlState::kIdle);
  ShowButtons(g);
}

// The crawl has passed its checks and begins: its figures, report and log
// start from zero (the figures are this crawl's own: a resume that finds
// everything on disk reads "0 saved"), and the last crawl's rows go. A retry
// keeps them: it updates the rows of the galleries it fetches.
void BeginShowingCrawl(Crawl& g, bool retryOnly) {
  g.report.Clear();
  g.log.Clear();
  CrawlCounters& c = g.counters;
  for (std::atomic<int32_t>* counter :
       {&c.downloadedCount, &c.totalImageCount, &c.failedImageCount, &c.skippedImageCount,
        &c.galleryCount, &c.failedPageCount}) {
    counter->store(0);
  }
  if (retryOnly) {
    g.galleries.ClearKeepingRows();
  } else {
    // Row k of this crawl must sit at index k - 1, where the download stage
    // looks for it, so rows of an earlier crawl go.
    g.galleries.Clear();
    c.nextRowNumber.store(1);
    g.window.ListClear(kListResults);
  }
  c.pagesRead.store(0);
  c.pageMilliseconds.store(0);
  g.totalSettled.store(false);
  g.pace.Reset();
  g.startedMs.store(g.gate.GetClock().NowMs());
  g.window.SetStatusMessage("");
  RefreshStatusBar(g);
}

void RunCrawlBody(Crawl& g, HttpRequest& request, RegexObject& regex) {
  // A retry is asked for one crawl only.
  const bool retryOnly = g.retryFailedOnly.exchange(false);
  g.dryRun = g.dryRunOnly.exchange(false) && !retryOnly;
  const std::string retryGallery = std::move(g.retryGalleryUrl);
  g.retryGalleryUrl.clear();
  std::string siteUrl;
  {
    std::lock_guard<CriticalSection> lock(g.sharedLock);
    siteUrl = g.settings.SiteUrl();
  }
  // Settings that cannot work stop the crawl before its first request.
  std::vector<ReportEntry> problems = CheckCrawlSettings(g.settings);
  if (!problems.empty()) {
    RefuseToStart(g, std::move(problems));
    return;
  }
  std::vector<ReportEntry> warnings = SettingsWarnings(g.settings);
  // The picture root is fixed for the whole crawl: its ledger and its lock
  // belong to it. It is made here, by the crawl, not by the check.
  g.crawlRoot = g.settings.PictureRoot();
  // An estimate makes nothing, the picture root included.
  problems = g.dryRun ? std::vector<ReportEntry>() : PreparePictureRoot(g.crawlRoot);
  if (!problems.empty()) {
    RefuseToStart(g, std::move(problems));
    return;
  }
  LedgerOpenResult ledger =
      g.ledger.Open(g.crawlRoot, g.dryRun           ? LedgerAccess::kDryRun
                                 : g.ledgerInMemory ? LedgerAccess::kCrawlInMemory
                                                    : LedgerAccess::kCrawl);
  if (ledger.status != LedgerStatus::kOpen) {
    RefuseToStart(g, {{ReportKind::kSetting, "ledger", std::move(ledger.message)}});
    return;
  }
  BeginShowingCrawl(g, retryOnly);
  for (ReportEntry& warning : warnings) {
    g.report.Add(warning.kind, std::move(warning.subject), std::move(warning.reason));
  }
  g.countersAtStart = g.CountersNow();
  g.ledger.BeginRun();
  // Checked above; fixed for the whole crawl, as the gate's rules are.
  ReadNetworkSettings(g.settings, &g.network);
  g.gate.SetRules({.requestsPerSecond = g.network.requestsPerSecond,
                   .pauseMs = g.network.pauseMs,
                   .maxBackOffMs = g.network.maxBackOffSeconds * 1000});
  g.retry.SetRules(g.network.attempts, g.limits.retryDelayMs);

  EmptyQueue(g.categoryQueue);
  EmptyQueue(g.listPageQueue);
  EmptyQueue(g.imageQueue);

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

  if (!CreatePools(g, collectThreads, downloadThreads)) {
    g.CloseLedger(false);
    RefuseToStart(g,
                  {{ReportKind::kSetting, "threads", "the crawl's threads could not be started"}});
    return;
  }

  if (retryOnly) {
    RunRetryFailedStage(g, retryGallery);
  } else {
    RunHomePageStage(g, request, regex, siteUrl);
  }

  // A pool that runs dry raises poolsIdle, so the end is seen at once; the
  // tick only paces the status bar.
  int64_t lastRefresh = MonotonicMilliseconds();
  while (true) {
    // Stop drops the queued tasks, so the pools look idle: Stop's handler,
    // not this end, closes the ledger (as interrupted) and sets the buttons.
    // A Stop that came before the pools were made could not stop them.
    if (g.stopFlag->load() || !AllPoolsRunning(g)) {
      for (ThreadPool* pool : Pools(g)) pool->Stop(StopMode::DropNoWait);
      return;
    }
    if (AllPoolsIdle(g)) break;
    // In pipeline order, as above: no gallery is left to announce pictures.
    if (!g.totalSettled.load() && g.categoryPool.IsIdle() && g.collectPool.IsIdle()) {
      g.totalSettled.store(true);
    }
    g.poolsIdle.Wait(kTickMs);
    if (MonotonicMilliseconds() - lastRefresh >= kTickMs) {
      NotePace(g);
      RefreshStatusBar(g);
      g.log.Publish(g.report);
      lastRefresh = MonotonicMilliseconds();
    }
  }

  // Idle pools go at once; waiting for them lets a new Start create them.
  for (ThreadPool* pool : Pools(g)) pool->Stop(StopMode::DrainAndWait);
  if (g.stopFlag->load()) return;  // a Stop pressed meanwhile ends the crawl itself
  std::string ledgerError = g.ledger.WriteError();
  g.CloseLedger(false);
  if (!ledgerError.empty()) g.report.Add(ReportKind::kLedger, ShownPath(g.crawlRoot), ledgerError);
  ShowEnd(g, CrawlState::kDone);
}

}  // namespace

void OnStartClicked(Crawl& g) {
  if (IsCrawlBusy(g)) return;
  // The last crawl shows its end just before its thread returns.
  if (g.crawlThread.IsRunning()) g.crawlThread.WaitPumping(kLastCrawlWaitMs);
  g.stopFlag->store(false);
  // The results stay on screen until the crawl has passed its checks: a
  // start that is refused changes nothing but the message.
  g.state.store(CrawlState::kRunning);
  ShowButtons(g);
  // On this thread, not the crawl's: see InitHttpLibrary. Once per process.
  InitHttpLibrary();
  if (!g.crawlThread.Start([&g] { return RunCrawl(g); })) {
    g.retryFailedOnly.store(false);
    g.retryGalleryUrl.clear();
    g.dryRunOnly.store(false);
    g.state.store(CrawlState::kIdle);
    ShowButtons(g);
    g.window.PostAlert(Tr("爬取无法开始：上一次爬取尚未结束。"));
  }
}

void OnPauseClicked(Crawl& g) {
  if (!MoveState(g, {CrawlState::kRunning}, CrawlState::kPaused)) return;
  g.categoryPool.Pause();
  g.collectPool.Pause();
  g.downloadPool.Pause();
  ShowButtons(g);
}

void OnContinueClicked(Crawl& g) {
  if (!MoveState(g, {CrawlState::kPaused}, CrawlState::kRunning)) return;
  // The pause is not part of the pace.
  g.pace.Reset();
  g.categoryPool.Resume();
  g.collectPool.Resume();
  g.downloadPool.Resume();
  ShowButtons(g);
}

void OnStopClicked(Crawl& g) {
  if (!MoveState(g, {CrawlState::kRunning, CrawlState::kPaused}, CrawlState::kStopping)) return;
  ShowButtons(g);
  // Transfers end at once; the figures shown next are final, nothing lands
  // on disk after them.
  g.StopAndWait();
  ShowEnd(g, CrawlState::kStopped);
}

bool IsCrawlBusy(const Crawl& crawl) {
  CrawlState state = crawl.state.load();
  return state == CrawlState::kRunning || state == CrawlState::kPaused ||
         state == CrawlState::kStopping;
}

std::optional<ResultRowInfo> DescribeResultRow(Crawl& g, int32_t row) {
  std::optional<GalleryRow> gallery = g.galleries.Row(row + 1);
  if (!gallery) return std::nullopt;
  ResultRowInfo info{gallery->url, gallery->folder, {}};
  // The first picture on disk, looked for among the first few only: the
  // pointer resting on a row must not wait for a scan of a big gallery.
  const int32_t last = std::min(gallery->announced, kPreviewCandidates);
  for (int32_t m = 1; m <= last; ++m) {
    std::string path = PicturePath(gallery->folder, m);
    if (PathExists(path)) {
      info.firstPicture = std::move(path);
      break;
    }
  }
  return info;
}

bool CanRetryRow(const Crawl& g, int32_t row) {
  return IsCrawlBusy(g) || g.galleries.RowHasFailures(row + 1);
}

bool CanRetryAll(const Crawl& g) { return IsCrawlBusy(g) || g.galleries.AnyFailures(); }

namespace {

// A crawl of the failed pictures of gallery |galleryUrl| (all of them when
// empty). While a crawl runs it only says so.
void StartRetry(Crawl& g, std::string galleryUrl) {
  if (IsCrawlBusy(g)) {
    g.window.PostStatusNotice(Tr("爬取进行中，结束后才能重试"), kNoticeMs);
    return;
  }
  g.retryGalleryUrl = std::move(galleryUrl);
  g.retryFailedOnly.store(true);
  // Through the button, so the session is saved as for any start; a start
  // that did not happen takes its request back.
  g.window.Click(kButtonStart);
  if (!IsCrawlBusy(g)) {
    g.retryFailedOnly.store(false);
    g.retryGalleryUrl.clear();
  }
}

}  // namespace

void OnRetryRowClicked(Crawl& g, int32_t row) {
  std::optional<GalleryRow> gallery = g.galleries.Row(row + 1);
  if (gallery) StartRetry(g, gallery->url);
}

void OnRetryAllClicked(Crawl& g) { StartRetry(g, {}); }

void OnEstimateClicked(Crawl& g) {
  if (IsCrawlBusy(g)) return;
  g.dryRunOnly.store(true);
  // Through Start, so the session is saved as for any crawl; a start that
  // did not happen takes the request back.
  g.window.Click(kButtonStart);
  if (!IsCrawlBusy(g)) g.dryRunOnly.store(false);
}

namespace {

int32_t RunRuleCheckThread(Crawl& g) {
  RuleCheckResult result = RunRuleCheck(g.settings, g.ruleCancel);
  if (!g.ruleCancel->load()) g.window.PostDocument(Tr("测试规则"), RuleCheckHtml(result));
  g.window.SetEnabled(kButtonTestRules, true);
  return 0;
}

// The library check of "校验图片": each picture not whole goes to the log,
// and a message box sums up.
int32_t RunVerifyThread(Crawl& g) {
  const std::string root = g.settings.PictureRoot();
  LibraryCheck check = CheckLibrary(
      root,
      [&g](const std::string& path, const std::string& why) {
        g.report.Add(ReportKind::kPictureFailed, path, why);
        g.log.Publish(g.report);
      },
      [&g] { return g.verifyCancel.load(); });
  if (!check.cannotRun.empty()) {
    g.window.PostAlert(Tr("无法校验图片：") + check.cannotRun);
    g.window.SetEnabled(kButtonVerify, true);
    return 0;
  }
  if (!g.verifyCancel.load()) {
    std::string summary = TrArgs(
        "校验完成：%2 个图集中的 %1 张图片，完好 %3，损坏 %4（已改名为 N.jpg.damaged），缺失 %5",
        {ToDecimal(check.pictures), ToDecimal(check.galleries), ToDecimal(check.whole),
         ToDecimal(check.damaged), ToDecimal(check.missing)});
    if (check.damaged + check.missing > 0) {
      summary +=
          Tr("；日志列出了它们，下次爬取会重新下载（只下载它们：结果列表的“重试全部失败的图片”，或 "
             "--retry-failed）");
    }
    if (!check.ledgerError.empty()) summary += "; " + check.ledgerError;
    // The pictures it recorded as failed can be retried from their rows.
    if (check.damaged + check.missing > 0 && root == g.crawlRoot) g.RememberFailedGalleries();
    g.window.PostAlert(summary);
  }
  g.window.SetEnabled(kButtonVerify, true);
  return 0;
}

}  // namespace

void OnVerifyClicked(Crawl& g) {
  if (IsCrawlBusy(g)) {
    g.window.PostStatusNotice(Tr("爬取进行中，结束后才能校验图片"), kNoticeMs);
    return;
  }
  g.window.SetEnabled(kButtonVerify, false);
  g.window.PostStatusNotice(Tr("正在校验图片……"), kNoticeMs);
  if (!g.verifyThread.Start([&g] { return RunVerifyThread(g); }))
    g.window.SetEnabled(kButtonVerify, true);
}

void OnTestRulesClicked(Crawl& g) {
  g.window.SetEnabled(kButtonTestRules, false);
  g.window.PostStatusNotice(Tr("正在测试规则……"), kNoticeMs);
  InitHttpLibrary();
  if (!g.ruleThread.Start([&g] { return RunRuleCheckThread(g); }))
    g.window.SetEnabled(kButtonTestRules, true);
}

CrawlHandlers WindowCrawlHandlers(Crawl& crawl) {
  Crawl* g = &crawl;
  return {.onStart = [g] { OnStartClicked(*g); },
          .onPause = [g] { OnPauseClicked(*g); },
          .onContinue = [g] { OnContinueClicked(*g); },
          .onStop = [g] { OnStopClicked(*g); },
          .onTestRules = [g] { OnTestRulesClicked(*g); },
          .onVerify = [g] { OnVerifyClicked(*g); },
          .onEstimate = [g] { OnEstimateClicked(*g); },
          .describeRow = [g](int32_t row) { return DescribeResultRow(*g, row); },
          .onRetryRow = [g](int32_t row) { OnRetryRowClicked(*g, row); },
          .canRetryRow = [g](int32_t row) { return CanRetryRow(*g, row); },
          .onRetryAll = [g] { OnRetryAllClicked(*g); },
          .canRetryAll = [g] { return CanRetryAll(*g); },
          .isBusy = [g] { return IsCrawlBusy(*g); }};
}

int32_t RunCrawl(Crawl& crawl) {
  HttpRequest request;
  RegexObject regex;
  RunCrawlBody(crawl, request, regex);
  return 0;
}

}  // namespace tarvik
