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
#include <unordered_map>
#include <unordered_set>

namespace tarvik {

struct GalleryEntry {
  std::string url;     // the gallery page; also its pictures' Referer
  std::string folder;  // GBK, backslash-joined, from the picture root's parent down
  int32_t row = 0;     // results-list row number, from 1
  int32_t announced = 0;
  int32_t onDisk = 0;  // of its announced pictures, those known to be on disk
  // Pictures answered 404 since the last one saved: a gallery whose pictures
  // are gone (or whose count is wrong) is not asked for the rest.
  int32_t notFoundInARow = 0;
};

// What a results-list row stands for.
struct GalleryRow {
  std::string url;
  std::string folder;  // GBK, backslash-joined
  int32_t announced = 0;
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
  // (0 for an unknown index). Ends its run of pictures not found.
  int32_t AddOnDisk(int32_t index);

  // Counts one more picture of gallery |index| answered 404 since the last
  // one saved; returns the new count (0 for an unknown index).
  int32_t AddNotFound(int32_t index);

  // Remembers what results-list row |row| (from 1) shows, for the window.
  void NoteRow(int32_t row, GalleryRow gallery);
  // What row |row| (from 1) shows; nothing for a row not noted.
  std::optional<GalleryRow> Row(int32_t row) const;

  // The row (from 1) that shows gallery |url|; nothing when no row does.
  std::optional<int32_t> RowOf(const std::string& url) const;

  // Remembers which galleries the ledger lists failed pictures for, as of
  // the moment it was read; replaces what was known before.
  void NoteFailedGalleries(std::unordered_set<std::string> urls);
  // True when the ledger, as last read, lists a failed picture of the
  // gallery that row |row| (from 1) shows.
  bool RowHasFailures(int32_t row) const;
  // True when the ledger, as last read, lists any failed picture.
  bool AnyFailures() const;

  // Forgets every gallery, row and sighting: a new crawl starts with no task of
  // the last one left.
  void Clear();
  // Forgets the galleries and sightings but keeps the rows: a retry updates
  // the rows of the galleries it fetches and leaves the others as they were.
  void ClearKeepingRows();

 private:
  mutable std::mutex mutex_;
  std::deque<GalleryEntry> entries_;              // guarded by mutex_
  std::unordered_set<std::string> seen_;          // guarded by mutex_
  std::unordered_map<int32_t, GalleryRow> rows_;  // guarded by mutex_
  std::unordered_set<std::string> failed_;        // guarded by mutex_
};

}  // namespace tarvik
