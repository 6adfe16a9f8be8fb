// The second stage: a category's list pages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace tarvik {

// Pops one category URL, reads the category's page count from its last-page
// link ("list_<prefix>_<total>.html" between the page-count markers) and
// queues a job for every list page, posting one gallery task for each. In
// update mode only the first page is queued, as a walk: each page queues the
// next until one holds only finished galleries. A page that holds no count is
// the category's only list page; a page that cannot be read queues nothing
// and is reported. Runs on categoryPool.
void EnumerateListPagesTask(int32_t unused, int32_t unused2);

// One list page of a category, as queued for the gallery stage.
struct ListPageJob {
  std::string categoryUrl;  // also its first list page
  std::string prefix;       // list pages after the first are list_<prefix>_<k>.html
  int32_t page = 1;         // from 1
  int32_t total = 1;
  bool walk = false;  // update mode: this page decides whether the next is read
  // The page itself when the category stage has read it already (the first
  // page gives the count): it is not asked for twice. Empty otherwise.
  std::string pageText;
};

// The address of the job's list page.
std::string ListPageUrl(const ListPageJob& job);

// One queue record (for PushBytes); any bytes in the texts survive.
std::string EncodeListPageJob(const ListPageJob& job);
std::optional<ListPageJob> DecodeListPageJob(std::string_view record);

// The list pages of a category, for a count text such as "6_189" or "12".
// At most kMaxListPages, however large the count a page claims.
struct ListPagePlan {
  std::string prefix;
  int32_t total = 0;
};
ListPagePlan PlanListPages(std::string_view countText);

inline constexpr int32_t kMaxListPages = 100000;

// What a category's first list page says about its list pages.
struct ListPageCount {
  // Where the text between the page-count markers (the last-page link,
  // "list_6_189.html") lies in the page; nothing when a marker is missing.
  std::optional<ByteSpan> link;
  // The count cut from it: what stands between "list_" and ".html", or the
  // whole text between the markers when that holds no such name.
  std::string countText;
  // Always at least one page: a page without a count is the category's only
  // list page, as a category small enough for one page has no pager.
  ListPagePlan plan;
  bool fromPager = false;  // the count came from the page, not the fallback
};

// Reads the count of |page| between the page-count markers |front| and
// |back|, as the category stage does. Any thread.
ListPageCount ReadListPageCount(std::string_view page, std::string_view front,
                                std::string_view back);

}  // namespace tarvik
