// The crawl's status bar: the counters, the state with the pace and the time
// left, and how a crawl ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "crawler/state/crawl.h"

namespace tarvik {

// Samples the pictures fetched so far (saved or given up, not skipped) for
// the crawl's pace. The crawl's tick calls it about once a second. Any thread.
void NotePace(Crawl& crawl);

// The crawl's pace now: pictures fetched per second lately (skipped ones
// left out), and the time the pictures still to fetch will take at it, a
// lower bound while galleries are still being found. Nothing is known
// until the pace has been sampled for a while.
struct CrawlPace {
  std::optional<double> rate;
  std::optional<int64_t> secondsLeft;  // nothing when nothing is left or no pace
  bool lowerBound = false;
};
CrawlPace PaceNow(const Crawl& crawl);

// How long the current (or last) crawl has run since it passed its checks,
// on the crawl's clock.
int64_t CrawlMilliseconds(const Crawl& crawl);

// "m:ss", or "h:mm:ss" from an hour on.
std::string ClockText(int64_t seconds);

// Writes the three counters and the crawl's state, pace and time left into
// the status bar. Takes sharedLock. Any thread.
void RefreshStatusBar(Crawl& crawl);

// How the crawl ended, for the whole status bar: "完成：保存 S，跳过 K，失败 F，
// 用时 …", "已停止：…" after Stop, "结束：<reason>" when the site failed, the
// estimate after an estimate (GBK).
std::string EndMessage(Crawl& crawl, bool stopped);

}  // namespace tarvik
