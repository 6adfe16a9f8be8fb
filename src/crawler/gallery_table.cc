/*
 * Stores each gallery's URL and folder under a mutex, so queued picture jobs need only an index.
 */
#include "crawler/gallery_table.h"

#include <utility>

namespace tarvik {

int32_t GalleryTable::Add(std::string url, std::string folder) {
  std::lock_guard lock(mutex_);
  entries_.push_back({std::move(url), std::move(folder)});
  return static_cast<int32_t>(entries_.size() - 1);
}

std::optional<GalleryEntry> GalleryTable::Get(int32_t index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return std::nullopt;
  // Returned as a copy, because Clear may destroy the entry once the lock is released.
  return entries_[static_cast<size_t>(index)];
}

void GalleryTable::Clear() {
  std::lock_guard lock(mutex_);
  // Numbering restarts at 0, so indices handed out earlier become stale.
  entries_.clear();
}

}  // namespace tarvik
