/*
 * Keeps a crawl's galleries, sightings and result rows under one mutex, which every method holds
 * for its whole body. Add hands out positions in entries_, and the other index-taking methods
 * refuse a position out of range. Lookups return copies, so a caller's value outlives a later
 * clear. An index does not: after a clear, the same number can name another gallery.
 */
#include "crawler/state/gallery_table.h"

#include <utility>

namespace tarvik {

bool GalleryTable::FirstSighting(const std::string& url) {
  std::lock_guard lock(mutex_);
  // Testing and marking are one insert under the lock, so two workers that meet the same address
  // cannot both get true.
  return seen_.insert(url).second;
}

int32_t GalleryTable::Add(GalleryEntry entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
  return static_cast<int32_t>(entries_.size() - 1);
}

std::optional<GalleryEntry> GalleryTable::Get(int32_t index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return std::nullopt;
  return entries_[static_cast<size_t>(index)];
}

int32_t GalleryTable::AddOnDisk(int32_t index) {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return 0;
  GalleryEntry& entry = entries_[static_cast<size_t>(index)];
  // A picture on disk breaks the run: after three calls of AddNotFound and one of this, the next
  // AddNotFound returns 1.
  entry.notFoundInARow = 0;
  return ++entry.onDisk;
}

int32_t GalleryTable::AddNotFound(int32_t index) {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return 0;
  return ++entries_[static_cast<size_t>(index)].notFoundInARow;
}

void GalleryTable::NoteRow(int32_t row, GalleryRow gallery) {
  std::lock_guard lock(mutex_);
  rows_[row] = std::move(gallery);
}

std::optional<GalleryRow> GalleryTable::Row(int32_t row) const {
  std::lock_guard lock(mutex_);
  auto it = rows_.find(row);
  if (it == rows_.end()) return std::nullopt;
  return it->second;
}

std::optional<int32_t> GalleryTable::RowOf(const std::string& url) const {
  std::lock_guard lock(mutex_);
  // Asked once per retried gallery; not worth a second index.
  for (const auto& [row, gallery] : rows_) {
    if (gallery.url == url) return row;
  }
  return std::nullopt;
}

void GalleryTable::NoteFailedGalleries(std::unordered_set<std::string> urls) {
  std::lock_guard lock(mutex_);
  failed_ = std::move(urls);
}

bool GalleryTable::RowHasFailures(int32_t row) const {
  std::lock_guard lock(mutex_);
  auto it = rows_.find(row);
  return it != rows_.end() && failed_.count(it->second.url) > 0;
}

bool GalleryTable::AnyFailures() const {
  std::lock_guard lock(mutex_);
  return !failed_.empty();
}

void GalleryTable::Clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  seen_.clear();
  // failed_ stays, since it mirrors the ledger and not the crawl; NoteFailedGalleries replaces it
  // whole.
  rows_.clear();
}

void GalleryTable::ClearKeepingRows() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  seen_.clear();
}

}  // namespace tarvik
