#include "crawler/state/crawl_status.h"

#include <cmath>
#include <cstdint>
#include <mutex>
#include <optional>

#include "crawler/state/crawl.h"
#include "crawler/state/crawl_estimate.h"
#include "platform/encoding/encoding.h"
#include "platform/language/catalogue.h"
#include "text/text.h"

namespace tarvik {
namespace {

std::string StateText(CrawlState state) {
  switch (state) {
    case CrawlState::kRunning:
      return Tr("运行中");
    case CrawlState::kPaused:
      return Tr("已暂停");
    case CrawlState::kStopping:
      return Tr("正在停止");
    case CrawlState::kStopped:
      return Tr("已停止");
    case CrawlState::kDone:
      return Tr("完成");
    case CrawlState::kIdle:
      break;
  }
  return {};
}

std::string TwoDigits(int64_t n) {
  std::string digits = ToDecimal(static_cast<int32_t>(n));
  return n < 10 ? "0" + digits : digits;
}

// "12.3 秒", "4 分 05 秒", "1 小时 02 分".
std::string Duration(int64_t ms) {
  int64_t seconds = ms / 1000;
  if (seconds < 60) {
    return TrArgs("%1.%2 秒", {ToDecimal(static_cast<int32_t>(seconds)),
                               ToDecimal(static_cast<int32_t>(ms % 1000 / 100))});
  }
  if (seconds < 3600) {
    return TrArgs("%1 分 %2 秒",
                  {ToDecimal(static_cast<int32_t>(seconds / 60)), TwoDigits(seconds % 60)});
  }
  return TrArgs("%1 小时 %2 分",
                {ToDecimal(static_cast<int32_t>(seconds / 3600)), TwoDigits(seconds / 60 % 60)});
}

int64_t NowMs(const Crawl& g) { return g.gate.GetClock().NowMs(); }

int32_t FetchedCount(const CrawlCounters& c) {
  return c.downloadedCount.load() + c.failedImageCount.load();
}

// "12张/秒", "0.4张/秒": short enough for the pane at the window's first size.
std::string RateText(double rate) {
  std::string text;
  if (rate >= 10) {
    text = ToDecimal(static_cast<int32_t>(std::lround(rate)));
  } else {
    auto tenths = static_cast<int32_t>(std::lround(rate * 10));
    text = ToDecimal(tenths / 10) + "." + ToDecimal(tenths % 10);
  }
  return TrArgs("%1张/秒", {text});
}

// The status bar's fourth pane: the state, and while running the pace of
// the pictures fetched lately and the time the rest will take at it.
std::string StatePane(Crawl& g) {
  CrawlState state = g.state.load();
  std::string text = StateText(state);
  if (state != CrawlState::kRunning) return text;
  CrawlPace pace = PaceNow(g);
  if (!pace.rate) return text;
  text += ' ' + RateText(*pace.rate);
  if (pace.secondsLeft) {
    text += TrArgs(pace.lowerBound ? " 剩余至少 %1" : " 剩余 %1", {ClockText(*pace.secondsLeft)});
  }
  return text;
}

}  // namespace

int64_t CrawlMilliseconds(const Crawl& g) { return NowMs(g) - g.startedMs.load(); }

// "m:ss", or "h:mm:ss" from an hour on.
std::string ClockText(int64_t seconds) {
  std::string text = seconds >= 3600 ? ToDecimal(static_cast<int32_t>(seconds / 3600)) + ":" +
                                           TwoDigits(seconds / 60 % 60)
                                     : ToDecimal(static_cast<int32_t>(seconds / 60));
  return text + ":" + TwoDigits(seconds % 60);
}

CrawlPace PaceNow(const Crawl& g) {
  const CrawlCounters& c = g.counters;
  CrawlPace pace;
  if (g.dryRun) return pace;  // an estimate fetches no picture: no pace
  pace.rate = g.pace.Rate();
  pace.lowerBound = !g.totalSettled.load();
  const int32_t left = c.totalImageCount.load() - FetchedCount(c) - c.skippedImageCount.load();
  if (left > 0) pace.secondsLeft = g.pace.SecondsLeft(left);
  return pace;
}

void NotePace(Crawl& g) { g.pace.Note(NowMs(g), FetchedCount(g.counters)); }

void RefreshStatusBar(Crawl& g) {
  const CrawlCounters& c = g.counters;
  std::lock_guard<CriticalSection> lock(g.sharedLock);
  g.window.SetStatusText(0, Tr("已下载图片：") + ToDecimal(c.downloadedCount.load()) + "/" +
                                ToDecimal(c.totalImageCount.load()));
  g.window.SetStatusText(1, Tr("正在采集任务数：") + ToDecimal(c.activeCollectTasks.load()));
  std::string downloading = Tr("正在下载的任务数：") + ToDecimal(c.activeDownloadTasks.load());
  // A host the site told to wait is said here, so a quiet crawl is explained.
  for (const auto& [host, ms] : g.gate.BackingOff()) {
    downloading += Tr(" 等待 ");
    downloading += host;
    downloading += ' ';
    downloading += ToDecimal(static_cast<int32_t>((ms + 999) / 1000));
    downloading += " s";
  }
  g.window.SetStatusText(2, downloading);
  g.window.SetStatusText(3, StatePane(g));
}

// How the crawl ended, over the whole status bar: "完成：保存 S，跳过 K，失败
// F，用时 …", "已停止：…" after Stop, "结束：…" when the site failed.
std::string EndMessage(Crawl& g, bool stopped) {
  const CrawlCounters& c = g.counters;
  size_t first = 0;
  for (const ReportEntry& entry : g.report.Since(&first)) {
    if (entry.kind == ReportKind::kSite && !stopped) {
      return Tr("结束：") + DescribeEntry(entry);
    }
  }
  if (g.dryRun) {
    // What was found; after Stop, only so far.
    std::string text = EstimateMessage(EstimateNow(g));
    if (stopped) text = Tr("已停止，") + text;
    if (c.failedPageCount.load() > 0) {
      text += TrArgs("，页面失败 %1", {ToDecimal(c.failedPageCount.load())});
    }
    return text;
  }
  std::string text = Tr(stopped ? "已停止：" : "完成：");
  text += TrArgs("保存 %1，跳过 %2，失败 %3",
                 {ToDecimal(c.downloadedCount.load()), ToDecimal(c.skippedImageCount.load()),
                  ToDecimal(c.failedImageCount.load())});
  if (c.failedPageCount.load() > 0) {
    text += TrArgs("，页面失败 %1", {ToDecimal(c.failedPageCount.load())});
  }
  if (g.report.Count(ReportKind::kLedger) > 0) text += Tr("，记录写入失败");
  text += TrArgs("，用时 %1", {Duration(CrawlMilliseconds(g))});
  return text;
}

}  // namespace tarvik
