/*
 * Seeds the crawl by turning either the configured site address or the links of the home page's
 * menu into category jobs, each paired with a pool task. In category mode the fetched page is
 * narrowed to its menu, the category pattern runs over that part, and its matches become
 * categories. Those matches travel inside the caller's regex object, so the search has to come
 * before MenuCategories, with no other search on that object in between.
 */
#include "crawler/stages/home_page_stage.h"

#include <string>
#include <vector>

#include "crawler/stages/list_page_stage.h"
#include "crawler/stages/page_fetch.h"
#include "crawler/stages/pattern_search.h"
#include "crawler/state/crawl.h"
#include "platform/language/catalogue.h"
#include "platform/sync/monotonic_clock.h"
#include "site/link_resolver.h"
#include "site/site_address.h"
#include "text/text.h"

namespace tarvik {
namespace {

// The record is queued before its task is posted, so a task that starts at once already finds it
// there.
void QueueCategory(Crawl& g, const std::string& url, const std::string& folder) {
  g.categoryQueue.PushBytes(EncodeCategoryJob({url, folder}));
  g.categoryPool.Post<EnumerateListPagesTask>(g);
}

}  // namespace

std::optional<ByteSpan> FindMenu(const CrawlSettings& settings, std::string_view page) {
  return FindBetween(page, settings.CategoryFrontMarker(), settings.CategoryBackMarker());
}

std::vector<MenuCategory> MenuCategories(const RegexObject& regex, std::string_view siteUrl) {
  std::vector<MenuCategory> categories;
  for (int32_t i = 1; i <= regex.MatchCount(); ++i) {
    std::string url = ResolveLink(siteUrl, regex.SubMatchText(i, 1));
    if (url.empty()) continue;  // no link, or one holding control bytes
    std::string name = regex.SubMatchText(i, 2);
    // Worked out before the moves below, which give away url and name.
    std::string folder = CategoryFolder(url, name);
    // Keeps the match's own number, not its place in the result: if match 2 of 3 has no usable
    // link, the entries carry 1 and 3.
    categories.push_back({i, std::move(url), std::move(name), std::move(folder)});
  }
  return categories;
}

void RunHomePageStage(Crawl& g, HttpRequest& request, RegexObject& regex,
                      std::string_view siteUrl) {
  const CrawlSettings& settings = g.settings;
  if (!settings.CategoryMode()) {
    std::string url = settings.SiteUrl();
    QueueCategory(g, url, CategoryFolder(url, ""));
    return;
  }
  // Taken before the fetch so that a stopped crawl can report its wait in whole seconds: 2900 ms
  // reads as 2 s.
  const int64_t askedAt = MonotonicMilliseconds();
  PageResult home = FetchPage(g, request, siteUrl);
  if (!home.ok) {
    ReportFailedPage(g, siteUrl, home, PageKind::kHome);
    if (!g.StopRequested()) {
      g.report.Add(ReportKind::kSite, std::string(siteUrl),
                   "the home page could not be read: " + PageFailureReason(home));
    } else {
      // A site that never answers is stopped by hand: the log still says why
      // nothing was crawled.
      g.report.Add(ReportKind::kSite, std::string(siteUrl),
                   "stopped while waiting for the home page, which had not been read after " +
                       ToDecimal(static_cast<int32_t>((MonotonicMilliseconds() - askedAt) / 1000)) +
                       " s");
    }
    return;
  }
  std::optional<ByteSpan> menu = FindMenu(settings, home.text);
  // A menu from 100 to 350 gives substr(100, 250); without a menu the area is empty, never the
  // whole page. It is a view into home.text, so home must outlive the search.
  std::string_view area = std::string_view(home.text).substr(menu ? menu->begin : 0,
                                                             menu ? menu->end - menu->begin : 0);
  SearchPage(g, regex, settings.CategoryRegex(), area, Tr(kCategoryRegexCaption), siteUrl);
  // A category's folder is made with its first gallery: one that turns out
  // empty leaves nothing behind.
  for (const MenuCategory& category : MenuCategories(regex, siteUrl)) {
    QueueCategory(g, category.url, category.folder);
  }
}

}  // namespace tarvik
