// Every fact about the shapes of the site's pages that the crawl reads
// without the user's patterns: how a gallery page announces its picture
// count and how a category's pager names its list pages. All texts are GBK;
// every function is pure and any thread may call it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/text.h"

namespace tarvik {

// Most pictures one gallery may announce; a page claiming more is believed
// only this far, so a broken page cannot queue millions of jobs.
inline constexpr int32_t kMaxPicturesPerGallery = 10000;

// Most list pages one category may have.
inline constexpr int32_t kMaxListPages = 100000;

// Most gallery entries one list page may have; real ones list a few dozen.
inline constexpr int32_t kMaxGalleriesPerListPage = 1000;

// The picture count a gallery page announces, as the crawl believes it.
struct PictureCount {
  std::optional<ByteSpan> announcement;  // where "共<N>页" stands; nothing when missing
  std::string countText;                 // the N as written
  int32_t pictures = 0;                  // 0 to kMaxPicturesPerGallery
  bool beyondCap = false;                // the page claims more than kMaxPicturesPerGallery
};

// Reads the first "共<N>页" of the gallery page |page|.
PictureCount ReadPictureCount(std::string_view page);

// The list pages of a category, for a count text such as "6_189" or "12".
// At most kMaxListPages, however large the count a page claims.
struct ListPagePlan {
  std::string prefix;
  int32_t total = 0;
  bool beyondCap = false;  // the count claims more than kMaxListPages
};
ListPagePlan PlanListPages(std::string_view countText);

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
// |back|, as the category stage does.
ListPageCount ReadListPageCount(std::string_view page, std::string_view front,
                                std::string_view back);

}  // namespace tarvik
