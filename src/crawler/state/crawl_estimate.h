// What an estimate (a crawl that reads the pages only) found, and how long
// fetching the pictures it did not find on disk would take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "crawler/state/crawl.h"

namespace tarvik {

struct CrawlEstimate {
  int32_t galleries = 0;
  int32_t pictures = 0;  // announced by the galleries
  int32_t onDisk = 0;
  int32_t toFetch = 0;
  int32_t pagesRead = 0;
  int64_t msPerPage = 0;  // the mean exchange of a page; 0 when none was read
  int32_t downloadThreads = 1;
  // The pictures fetched |downloadThreads| at a time, each taking as long as
  // a page did; nothing when no page was read.
  std::optional<int64_t> secondsAtPageSpeed;
  // The least the configured rate and pause per host allow (the pictures
  // come from one host); nothing when neither is set.
  std::optional<int64_t> secondsAtPoliteness;
  // The larger of the two: what to expect.
  std::optional<int64_t> Seconds() const;
  // Whether the configured rate and pause, not the pages' speed, decide it.
  bool HeldBackByPoliteness() const {
    return secondsAtPoliteness && secondsAtPageSpeed && *secondsAtPoliteness > *secondsAtPageSpeed;
  }
};

// The estimate of the crawl that just ended (or is under way), from its
// counters and settings. Any thread.
CrawlEstimate EstimateNow(Crawl& crawl);

// For the status bar: "预估：图集 G，图片 P，已在磁盘 D，待下载 F，约需 m:ss
// （页面实测 N 毫秒/次，T 个下载线程）" (GBK).
std::string EstimateMessage(const CrawlEstimate& estimate);

}  // namespace tarvik
