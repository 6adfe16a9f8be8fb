// The third stage: the galleries of one list page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/state/crawl.h"
#include "ledger/ledger.h"
#include "regex/regex_object.h"

namespace tarvik {

// Pops one list-page job of |crawl| and, for every gallery entry on the page
// met for the first time in this crawl: a gallery the ledger knows with all
// its announced pictures on disk gets its row and counts as skipped without
// a request; any other has its page read for its picture count ("共<N>页"),
// its folder claimed in the ledger under the job's category folder and made,
// its row added and one download job queued per missing picture. In an
// update walk the next list page follows unless every gallery of this one
// was finished before. Runs on collectPool; counts itself in
// activeCollectTasks while it works.
void CollectGalleriesTask(Crawl& crawl);

// Starts one gallery the ledger has given a folder: makes the folder (and
// the category folder above it), adds its row (with "K/N" progress), counts
// its pictures on disk as skipped and queues a download job for each missing
// one; |only|, when not empty, limits the pictures considered to those
// numbers (a retry: the gallery keeps the row it already has). While many pictures wait in the
// queue, it waits for them to be taken first; Stop ends that wait and the gallery is not started.
// Any pool thread.
void StartGallery(Crawl& crawl, const LedgerGallery& gallery, std::string_view countText,
                  const std::vector<int32_t>& only);

// How many of pictures 1..|announced| are files in |folder| (GBK). Any thread.
int32_t PicturesOnDisk(const std::string& folder, int32_t announced);

// Writes K into the "已下载" column and "K/N" into the progress column of
// row |row| (from 1): K pictures of N on disk. Any thread.
void SetProgressCell(Crawl& crawl, int32_t row, int32_t onDisk, int32_t announced);

// A gallery entry of a list page, as the crawl takes it.
struct ListedGallery {
  std::string url;        // its link made absolute; empty when unusable
  std::string title;      // as the list page shows it (GBK)
  std::string safeTitle;  // the title made safe as a folder name
};

// Entry |match| (from 1) of the matches |regex| holds from running the
// gallery pattern over the list page at |listUrl|: group 1 the link, group 4
// the title. Any thread.
ListedGallery ListedGalleryAt(const RegexObject& regex, int32_t match, std::string_view listUrl);

}  // namespace tarvik
