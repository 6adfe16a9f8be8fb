// The first stage: the picture root, the home page and its categories.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crawler/state/crawl.h"
#include "http/http_request.h"
#include "mainwindow/crawl_settings.h"
#include "regex/regex_object.h"
#include "text/text.h"

namespace tarvik {

// In category mode, fetches |siteUrl| and queues every category link of the
// page's menu with its folder (CategoryFolder); with category mode off it
// queues the site address as the box holds it now. Posts one list-page task
// per queued category; no folder is made here. Runs on |crawl|'s thread
// with the routine's own request and regex objects; a home page that cannot
// be read queues nothing and is reported with its reason.
void RunHomePageStage(Crawl& crawl, HttpRequest& request, RegexObject& regex,
                      std::string_view siteUrl);

// Where the category menu lies in the home page |page|: between the first
// home-page front marker of |settings| and the next back marker; nothing
// when either is missing. Any thread.
std::optional<ByteSpan> FindMenu(const CrawlSettings& settings, std::string_view page);

// A category of the home page's menu, as the crawl takes it.
struct MenuCategory {
  int32_t match = 0;   // the match of the category pattern (from 1) it comes from
  std::string url;     // its link, made absolute against the home page
  std::string name;    // as the menu shows it (GBK)
  std::string folder;  // its folder below the picture root (CategoryFolder)
};

// The categories named by the matches |regex| holds from running the category
// pattern over the menu of the home page at |siteUrl|: group 1 the link,
// group 2 the name. A match without a usable link is left out. Any thread.
std::vector<MenuCategory> MenuCategories(const RegexObject& regex, std::string_view siteUrl);

}  // namespace tarvik
