/*
 * Builds crawl events with just the fields their kind uses, leaving the others at their defaults,
 * and queues them for a listener. Listen must come first, since Add drops what arrives before it.
 * Take empties the queue under the mutex Add uses, so an event is handed out once.
 */
#include "crawler/report/crawl_events.h"

#include <utility>

namespace tarvik {

CrawlEvent GalleryEvent(std::string url, std::string folder, std::string title, int32_t pictures,
                        int32_t skipped) {
  CrawlEvent event;
  event.kind = CrawlEventKind::kGallery;
  event.url = std::move(url);
  event.path = std::move(folder);
  event.title = std::move(title);
  event.pictures = pictures;
  event.skipped = skipped;
  return event;
}

CrawlEvent PictureSavedEvent(std::string url, std::string gallery, int32_t picture,
                             std::string path) {
  CrawlEvent event;
  event.kind = CrawlEventKind::kPictureSaved;
  event.url = std::move(url);
  event.gallery = std::move(gallery);
  event.picture = picture;
  event.path = std::move(path);
  return event;
}

CrawlEvent PictureFailedEvent(std::string url, std::string gallery, int32_t picture,
                              std::string reason) {
  CrawlEvent event;
  event.kind = CrawlEventKind::kPictureFailed;
  event.url = std::move(url);
  event.gallery = std::move(gallery);
  event.picture = picture;
  event.reason = std::move(reason);
  return event;
}

CrawlEvent PageFailedEvent(std::string url, std::string reason) {
  CrawlEvent event;
  event.kind = CrawlEventKind::kPageFailed;
  event.url = std::move(url);
  event.reason = std::move(reason);
  return event;
}

void CrawlEvents::Listen() { listening_.store(true, std::memory_order_relaxed); }

void CrawlEvents::Add(CrawlEvent event) {
  // Tested before the lock, so a crawl nobody follows does not contend for the mutex. Relaxed
  // order is enough: the flag publishes no data, and events_ is guarded by mutex_.
  if (!Listening()) return;
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

std::vector<CrawlEvent> CrawlEvents::Take() {
  std::lock_guard lock(mutex_);
  return std::exchange(events_, {});
}

}  // namespace tarvik
