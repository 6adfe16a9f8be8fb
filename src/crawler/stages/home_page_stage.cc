#include "crawler/home_page_stage.h"

#include <string>
#include <vector>

#include "crawler/crawl_globals.h"
#include "crawler/link_resolver.h"
#include "crawler/list_page_stage.h"
#include "crawler/page_fetch.h"
#include "crawler/pattern_search.h"
#include "crawler/retry.h"
#include "platform/fs/file_system.h"
#include "platform/sync/monotonic_clock.h"
#include "text/text.h"

namespace tarvik {
namespace {

void QueueCategory(const std::string& url) {
  CrawlGlobals& g = Globals();
  g.categoryQueue.PushText(url);
  g.categoryPool.Post(EnumerateListPagesTask);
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
    std::string folder = SafeFolderName(name);
    categories.push_back({i, std::move(url), std::move(name), std::move(folder)});
  }
  return categories;
}

void RunHomePageStage(HttpRequest& request, RegexObject& regex, std::string_view siteUrl) {
  CrawlGlobals& g = Globals();
  const CrawlSettings& settings = g.settings;

  // The crawl made the root (all levels) when it opened the ledger there.
  const std::string& root = g.crawlRoot;

  if (!settings.CategoryMode()) {
    QueueCategory(settings.SiteUrl());
    return;
  }
  const int64_t askedAt = MonotonicMilliseconds();
  PageResult home = FetchPage(request, siteUrl);
  if (!home.ok) {
    ReportFailedPage(siteUrl, home);
    if (!StopRequested()) {
      g.report.Add(
          ReportKind::kSite, std::string(siteUrl),
          "the home page could not be read: " + FailureReason(home.outcome, home.attempts));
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
  std::string_view area = std::string_view(home.text).substr(menu ? menu->begin : 0,
                                                             menu ? menu->end - menu->begin : 0);
  SearchPage(regex, settings.CategoryRegex(), area, kCategoryRegexCaption, siteUrl);
  for (const MenuCategory& category : MenuCategories(regex, siteUrl)) {
    std::string folder = root + "\\" + category.folder;
    if (!PathExists(folder)) EnsureFolder(folder);
    QueueCategory(category.url);
  }
}

}  // namespace tarvik
