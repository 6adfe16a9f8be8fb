#include "crawler/report/crawl_events.h"

#include <utility>

namespace tarvik {

void CrawlEvents::Listen() { listening_.store(true, std::memory_order_relaxed); }

void CrawlEvents::Add(CrawlEvent event) {
  if (!Listening()) return;
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<CrawlEvent> CrawlEvents::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

}  // namespace tarvik
