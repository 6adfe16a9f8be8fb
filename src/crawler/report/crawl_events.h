// CrawlEvents: what happens during a crawl, one event per gallery found,
// picture saved or failed and page failed, for a program that follows the
// crawl (the command line's JSON progress). Kept only while someone listens,
// so a crawl nobody follows pays one atomic load per event. Any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tarvik {

enum class CrawlEventKind {
  kGallery,        // a gallery's folder and row: its pictures, those already on disk
  kPictureSaved,   // a picture written to |path|
  kPictureFailed,  // a picture given up, with |reason|
  kPageFailed,     // a list, gallery or home page given up, with |reason|
};

// Texts are GBK, as the crawl keeps them.
struct CrawlEvent {
  CrawlEventKind kind = CrawlEventKind::kGallery;
  std::string url;       // the gallery's, the picture's or the page's address
  std::string gallery;   // pictures: their gallery's address
  std::string path;      // galleries: the folder; saved pictures: the file
  std::string title;     // galleries only
  std::string reason;    // failures only
  int32_t picture = 0;   // pictures: the number in the gallery; 0 when unknown
  int32_t pictures = 0;  // galleries: announced
  int32_t skipped = 0;   // galleries: already on disk, so not fetched
};

// The events as the stages make them.
CrawlEvent GalleryEvent(std::string url, std::string folder, std::string title, int32_t pictures,
                        int32_t skipped);
CrawlEvent PictureSavedEvent(std::string url, std::string gallery, int32_t picture,
                             std::string path);
CrawlEvent PictureFailedEvent(std::string url, std::string gallery, int32_t picture,
                              std::string reason);
CrawlEvent PageFailedEvent(std::string url, std::string reason);

class CrawlEvents {
 public:
  // From now on events are kept until taken.
  void Listen();
  bool Listening() const { return listening_.load(std::memory_order_relaxed); }

  // Keeps |event| while someone listens; drops it otherwise.
  void Add(CrawlEvent event);

  // Every event kept, oldest first; forgets them.
  std::vector<CrawlEvent> Take();

 private:
  std::atomic<bool> listening_{false};
  std::mutex mutex_;
  std::vector<CrawlEvent> events_;  // guarded by mutex_
};

}  // namespace tarvik
