// The second stage: a category's list pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "crawler/state/crawl.h"

namespace tarvik {

// A category as the home page stage queues it.
struct CategoryJob {
  std::string url;     // the category's address, also its first list page
  std::string folder;  // its folder below the picture root, made with its first gallery
};

// One queue record (for PushBytes); any bytes in the texts survive.
std::string EncodeCategoryJob(const CategoryJob& job);
std::optional<CategoryJob> DecodeCategoryJob(std::string_view record);

// Pops one category job of |crawl|, reads the category's page count from its
// last-page link ("list_<prefix>_<total>.html" between the page-count
// markers) and queues a job for every list page, posting one gallery task
// for each. In update mode only the first page is queued, as a walk: each
// page queues the next until one holds only finished galleries. A page that
// holds no count is the category's only list page; a page that cannot be
// read queues nothing and is reported. Runs on categoryPool.
void EnumerateListPagesTask(Crawl& crawl);

// One list page of a category, as queued for the gallery stage.
struct ListPageJob {
  std::string categoryUrl;     // also its first list page
  std::string categoryFolder;  // where its galleries go, below the picture root
  std::string prefix;          // list pages after the first are list_<prefix>_<k>.html
  int32_t page = 1;            // from 1
  int32_t total = 1;
  bool walk = false;  // update mode: this page decides whether the next is read
  // The page itself when the category stage has read it already (the first
  // page gives the count): it is not asked for twice. Empty otherwise.
  std::string pageText;
};

// One queue record (for PushBytes); any bytes in the texts survive.
std::string EncodeListPageJob(const ListPageJob& job);
std::optional<ListPageJob> DecodeListPageJob(std::string_view record);

}  // namespace tarvik
