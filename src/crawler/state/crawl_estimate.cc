/*
 * Works out how long the remaining pictures would take and words it for the user. EstimateNow
 * derives up to two times from the counters and settings, one at the measured page speed and one
 * at the politeness limits. Seconds picks the longer, and EstimateMessage adds it when something
 * is left to fetch.
 */
#include "crawler/state/crawl_estimate.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "crawler/state/crawl_status.h"
#include "platform/language/catalogue.h"
#include "text/text.h"

namespace tarvik {

std::optional<int64_t> CrawlEstimate::Seconds() const {
  // With neither time known, this returns an empty value.
  if (!secondsAtPageSpeed) return secondsAtPoliteness;
  if (!secondsAtPoliteness) return secondsAtPageSpeed;
  return std::max(*secondsAtPageSpeed, *secondsAtPoliteness);
}

CrawlEstimate EstimateNow(Crawl& g) {
  const CrawlCounters& c = g.counters;
  CrawlEstimate e;
  e.galleries = c.galleryCount.load();
  e.pictures = c.totalImageCount.load();
  e.onDisk = c.skippedImageCount.load();
  e.toFetch = std::max(0, e.pictures - e.onDisk);
  e.pagesRead = c.pagesRead.load();
  {
    std::lock_guard<CriticalSection> lock(g.sharedLock);
    // At least 1, since it is a divisor below.
    e.downloadThreads = std::max(1, g.settings.DownloadThreads());
  }
  if (e.pagesRead > 0) {
    e.msPerPage = c.pageMilliseconds.load() / e.pagesRead;
    // Widened before multiplying, so large counts do not overflow 32 bits. 1000 pictures at 300 ms
    // over 4 threads give 300000 / 4 / 1000 = 75 seconds.
    e.secondsAtPageSpeed = static_cast<int64_t>(e.toFetch) * e.msPerPage / e.downloadThreads / 1000;
  }
  const CrawlNetwork& network = g.network;
  double seconds = 0;
  if (network.requestsPerSecond > 0) seconds = e.toFetch / network.requestsPerSecond;
  // The pause lasts 0.5 to 1.5 times its setting: its setting on average.
  seconds = std::max(seconds, e.toFetch * (network.pauseMs / 1000.0));
  if (network.requestsPerSecond > 0 || network.pauseMs > 0) {
    // For 100 pictures, 2 requests per second give 50 s and a pause of 800 ms gives 80 s; 80 is
    // kept, and a part of a second rounds up.
    e.secondsAtPoliteness = static_cast<int64_t>(std::ceil(seconds));
  }
  return e;
}

std::string EstimateMessage(const CrawlEstimate& e) {
  std::string text = TrArgs(
      "预估：图集 %1，图片 %2，已在磁盘 %3，待下载 %4",
      {ToDecimal(e.galleries), ToDecimal(e.pictures), ToDecimal(e.onDisk), ToDecimal(e.toFetch)});
  if (std::optional<int64_t> seconds = e.Seconds(); seconds && e.toFetch > 0) {
    text += TrArgs("，约需 %1", {ClockText(*seconds)});
    if (e.secondsAtPageSpeed) {
      text += TrArgs("（页面实测 %1 毫秒/次，%2 个下载线程",
                     {ToDecimal(static_cast<int32_t>(e.msPerPage)), ToDecimal(e.downloadThreads)});
      if (e.HeldBackByPoliteness()) {
        text += Tr("；请求频率限制下");
      }
      text += Tr("）");
    }
  }
  return text;
}

}  // namespace tarvik
