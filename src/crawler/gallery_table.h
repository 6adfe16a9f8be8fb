// GalleryTable: the galleries of the running crawl, each stored once. A
// picture's job names its gallery by index, so the queue holds a few bytes
// per picture instead of the gallery's address and folder again and again.
// Any thread.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace tarvik {

struct GalleryEntry {
  std::string url;     // the gallery page; also its pictures' Referer
  std::string folder;  // GBK, backslash-joined
};

class GalleryTable {
 public:
  // Stores a gallery; returns its index, from 0.
  int32_t Add(std::string url, std::string folder);

  // The gallery at |index|; nothing for an index never given out.
  std::optional<GalleryEntry> Get(int32_t index) const;

  // Forgets every gallery: a new crawl starts with no task of the last one left.
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<GalleryEntry> entries_;  // guarded by mutex_
};

}  // namespace tarvik
