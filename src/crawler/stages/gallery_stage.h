// The third stage: the galleries of one list page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger.h"
#include "regex/regex_object.h"
#include "text/text.h"

namespace tarvik {

// Pops one list-page job and, for every gallery entry on the page met for the
// first time in this crawl: a gallery the ledger knows with all its announced
// pictures on disk gets its row and counts as skipped without a request;
// any other has its page read for its picture count ("共<N>页"), its folder
// claimed in the ledger and made, its row added and one download job queued
// per missing picture. In an update walk the next list page follows unless
// every gallery of this one was finished before. Runs on collectPool; counts
// itself in activeCollectTasks while it works.
void CollectGalleriesTask(int32_t unused, int32_t unused2);

// Starts one gallery the ledger has given a folder: makes the folder, adds
// its row (with "K/N" progress), counts its pictures on disk as skipped and
// queues a download job for each missing one; |only|, when not empty, limits
// the pictures considered to those numbers. Any pool thread.
void StartGallery(const LedgerGallery& gallery, std::string_view countText,
                  const std::vector<int32_t>& only);

// How many of pictures 1..|announced| are files in |folder| (GBK). Any thread.
int32_t PicturesOnDisk(const std::string& folder, int32_t announced);

// Writes K into the "已下载" column and "K/N" into the progress column of
// row |row| (from 1): K pictures of N on disk. Any thread.
void SetProgressCell(int32_t row, int32_t onDisk, int32_t announced);

// Adds one row to the results list under sharedLock: number, folder name,
// picture count text and downloaded text. Any thread.
void AddResultRow(int32_t rowNumber, std::string_view title, std::string_view countText,
                  std::string_view downloadedText);

// The category folder name for a URL slug ("xinggan" -> "性感美女"), empty
// for a slug the table does not know. Byte-exact and case-sensitive.
std::string CategoryFolderForSlug(std::string_view slug);

// The category folder of the galleries a list page at |listUrl| lists: the
// folder CategoryFolderForSlug gives for the part between ".com/" and the
// next "/"; empty when the table does not know it.
std::string CategoryFolderForListPage(std::string_view listUrl);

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

// The picture count a gallery page announces, as the crawl believes it.
struct PictureCount {
  std::optional<ByteSpan> announcement;  // where "共<N>页" stands; nothing when missing
  std::string countText;                 // the N as written
  int32_t pictures = 0;                  // 0 to kMaxPicturesPerGallery
};

// Reads the first "共<N>页" of the gallery page |page|. Any thread.
PictureCount ReadPictureCount(std::string_view page);

// Most pictures one gallery may announce; a page claiming more is believed
// only this far, so a broken page cannot queue millions of jobs.
inline constexpr int32_t kMaxPicturesPerGallery = 10000;

}  // namespace tarvik
