// GalleryTable: the galleries of the running crawl, each stored once. A
// picture's job names its gallery by index, so the queue holds a few bytes
// per picture instead of the gallery's address and folder again and again.
// It also remembers every gallery address the crawl has met, so a gallery
// listed on several pages is handled once. Any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace tarvik {

struct GalleryEntry {
  std::string url;     // the gallery page; also its pictures' Referer
  std::string folder;  // GBK, backslash-joined, from the picture root's parent down
  int32_t row = 0;     // results-list row number, from 1
  int32_t announced = 0;
  int32_t onDisk = 0;  // of its announced pictures, those known to be on disk
};

class GalleryTable {
 public:
  // True the first time this crawl meets |url|, false every later time.
  bool FirstSighting(const std::string& url);

  // Stores a gallery; returns its index, from 0.
  int32_t Add(GalleryEntry entry);

  // The gallery at |index|; nothing for an index never given out.
  std::optional<GalleryEntry> Get(int32_t index) const;

  // Counts one more picture of gallery |index| on disk; returns the new count
  // (0 for an unknown index).
  int32_t AddOnDisk(int32_t index);

  // Forgets every gallery and sighting: a new crawl starts with no task of
  // the last one left.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<GalleryEntry> entries_;      // guarded by mutex_
  std::unordered_set<std::string> seen_;  // guarded by mutex_
};

}  // namespace tarvik
