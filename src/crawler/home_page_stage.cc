/*
 * Seeds the crawl with category addresses: either the site address alone, or each usable link the
 * category regex finds between the two menu markers of the home page. Every address goes through
 * QueueCategory, which hands it to the list-page stage on categoryPool.
 */
#include "crawler/home_page_stage.h"

#include <string>

#include "crawler/crawl_globals.h"
#include "crawler/link_resolver.h"
#include "crawler/list_page_stage.h"
#include "crawler/page_fetch.h"
#include "crawler/pattern_search.h"
#include "crawler/retry.h"
#include "platform/fs/file_system.h"
#include "text/text.h"

namespace tarvik {
namespace {

// The push comes before the post: the task pops one address and returns when it gets none, so a
// task that ran first would leave this address unread.
void QueueCategory(const std::string& url) {
  CrawlGlobals& g = Globals();
  g.categoryQueue.PushText(url);
  g.categoryPool.Post(EnumerateListPagesTask);
}

}  // namespace

void RunHomePageStage(HttpRequest& request, RegexObject& regex, std::string_view siteUrl) {
  CrawlGlobals& g = Globals();
  const CrawlSettings& settings = g.settings;

  // The crawl made the root (all levels) when it opened the ledger there.
  const std::string& root = g.crawlRoot;

  if (!settings.CategoryMode()) {
    QueueCategory(settings.SiteUrl());
    return;
  }
  PageResult home = FetchPage(request, siteUrl);
  if (!home.ok) {
    ReportFailedPage(siteUrl, home);
    if (!StopRequested()) {
      g.report.Add(
          ReportKind::kSite, std::string(siteUrl),
          "the home page could not be read: " + FailureReason(home.outcome, home.attempts));
    }
    return;
  }
  std::string area =
      TextBetween(home.text, settings.CategoryFrontMarker(), settings.CategoryBackMarker());
  int32_t count = SearchPage(regex, settings.CategoryRegex(), area, kCategoryRegexCaption, siteUrl);
  // Matches and groups count from 1: group 1 of the category regex must be the link, group 2 the
  // folder's name.
  for (int32_t i = 1; i <= count; ++i) {
    std::string url = ResolveLink(siteUrl, regex.SubMatchText(i, 1));
    if (url.empty()) continue;  // no link, or one holding control bytes
    std::string folder = root + "\\" + SafeFolderName(regex.SubMatchText(i, 2));
    if (!PathExists(folder)) EnsureFolder(folder);
    QueueCategory(url);
  }
}

}  // namespace tarvik
